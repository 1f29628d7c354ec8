#include "strokeOptionText.h"

#include <hevra/HGlobal.h>

HString strokeOptionText(const std::vector<strokeGuardedStatement>& statements)
{
    const char* const before = "             ";    // 13
    const char* const guard = "                ";  // 16
    HString text;
    for (const strokeGuardedStatement& s : statements) {
        text += before;
        if (s.first[0]) {
            text += s.first;
            text += guard;
        }
        text += s.second;
    }
    text += "           ";  // 11
    return text;
}

bool strokeContextExists(const char* contextName)
{
    int exists = 0;
    HGlobal::executeCommand(HString("contextInfo -ex ") + contextName, exists);
    return exists != 0;
}

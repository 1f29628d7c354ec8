/*
 * Writes a tool's reset texts from its option table and runs them through the host.
 * strokeDefaultsText turns each default row into an optionVar statement and passes them to
 * strokeOptionText, which lays statements out on one line. strokeResetOptions runs the defaults
 * text and then the window texts.
 */
#include "strokeOptionText.h"

#include <hevra/HGlobal.h>

#include <string>
#include <vector>

HString strokeOptionText(strokeTableRange<strokeGuardedStatement> statements)
{
    const char* const before = "             ";    // 13
    const char* const guard = "                ";  // 16
    HString text;
    for (const strokeGuardedStatement& s : statements) {
        text += before;
        // An empty test marks an unguarded statement, which gets no if test and no 16-blank gap.
        if (s.test[0]) {
            text += s.test;
            text += guard;
        }
        text += s.statement;
    }
    text += "           ";  // 11
    return text;
}

HString strokeDefaultsText(const strokeToolOptions& tool)
{
    // The strings are all built before any c_str is taken, so the pointers in statements stay
    // valid until the text is written.
    std::vector<std::string> lines;
    for (const strokeOptionDefault& option : tool.defaults)
        lines.push_back(std::string("optionVar -") + option.kind + "v ZR_" + tool.className + option.setting + " " +
                        option.value + ";");
    std::vector<strokeGuardedStatement> statements;
    for (const std::string& line : lines) statements.push_back({"", line.c_str()});
    return strokeOptionText({statements.data(), statements.size()});
}

void strokeResetOptions(const strokeToolOptions& tool)
{
    int exists = 0;
    HGlobal::executeCommand(HString("contextInfo -ex ") + tool.contextName, exists);
    if (!exists) return;
    HGlobal::executeCommand(strokeDefaultsText(tool));
    // The reduce tool's second window text has count 0 and is skipped.
    for (const auto& text : tool.windowTexts)
        if (text.count) HGlobal::executeCommand(strokeOptionText(text));
}

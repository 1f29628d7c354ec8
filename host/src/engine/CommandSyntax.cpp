/*
 * Answers questions about a declared syntax: how many argument words a flag takes, which flag a
 * name stands for, and which words name argument types.
 */
#include "engine/CommandSyntax.h"

#include <sstream>

namespace hevra::engine {

size_t FlagSyntax::argCount() const
{
    // Counts whitespace-separated words: "string name" gives 2, "" gives 0.
    std::istringstream words(args);
    size_t n = 0;
    for (std::string w; words >> w;) ++n;
    return n;
}

const FlagSyntax* CommandSyntax::find(const std::string& name) const
{
    for (const FlagSyntax& f : flags)
        if (name == f.shortName || name == f.longName) return &f;
    return nullptr;
}

bool isArgumentType(const std::string& word)
{
    for (const char* t : {"int", "float", "bool", "string", "name", "path"})
        if (word == t) return true;
    return false;
}

}  // namespace hevra::engine

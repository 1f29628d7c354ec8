// The texts a stroke tool's context command runs to reset its options: each
// statement preceded by 13 blanks, 16 blanks between an if test and the
// statement it guards, 11 blanks after the last statement.
#pragma once

#include <hevra/HString.h>

#include <utility>
#include <vector>

// A statement with its guard ("" for none).
using strokeGuardedStatement = std::pair<const char*, const char*>;

HString strokeOptionText(const std::vector<strokeGuardedStatement>& statements);
// "contextInfo -ex " + name: whether the tool's first context exists.
bool strokeContextExists(const char* contextName);

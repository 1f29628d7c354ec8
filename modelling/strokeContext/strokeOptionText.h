// The texts a stroke tool's context command runs to reset its options,
// written from the tool's table (strokeOptionTable.h): each statement
// preceded by 13 blanks, 16 blanks between an if test and the statement it
// guards, 11 blanks after the last statement.
#pragma once

#include "strokeOptionTable.h"

#include <hevra/HString.h>

HString strokeOptionText(strokeTableRange<strokeGuardedStatement> statements);
// "optionVar -iv ZR_drawSplitMinSampleSize 25;" and so on, laid out as above.
HString strokeDefaultsText(const strokeToolOptions& tool);
// The reset: when the tool's first context exists ("contextInfo -ex"), the
// defaults text, then each property-window text.
void strokeResetOptions(const strokeToolOptions& tool);

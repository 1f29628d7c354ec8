// The arithmetic of the table's precision: rounding a weight to a number of
// decimal places, renormalising a vertex row, and the counts behind the
// row colours (the sum and the maximum number of influences).
#pragma once

#include "WeightRows.h"

#include <functional>

namespace weighttable {

// 10^-precision, by repeated squaring (its reciprocal for a negative one).
double tolerance(int precision);
// ceil(scale x v - 0.49) / scale: a weight rounds up when its part beyond
// the last place exceeds 0.49 of a unit.
double roundValue(double v, double scale);
// Rounds every element from 1 on that is above 0 (markers and zeros stay).
void roundPositive(Row row, int precision);

// The sum of a row's elements from 1 on that are not kNoInfluence.
double rowSum(ConstRow row);
// The number of a row's elements from 1 on that are above 0.
int positiveCount(ConstRow row);
// More weights above 0 than `maximum`: the row header is yellow.
inline bool tooManyInfluences(ConstRow row, int maximum)
{
    return positiveCount(row) > maximum;
}
// Whether a vertex row with `positive` weights above 0 is pruned by the
// maximum rule: at least 2 and more than the maximum; the number of passes.
inline int prunePasses(int positive, int maximum)
{
    return positive >= 2 && positive > maximum ? positive - maximum : 0;
}

enum class Normalised { done, noWeight };
// The row's last positive weight takes 1 minus the others when the row
// sums to 1 within 1.1 units of the last place (a remainder below 0 is
// never written).
Normalised normaliseToLast(Row row, int precision);
// The remainder goes to the first positive weight whose column is neither
// `column` nor locked (`locked(column)`), else to the first one; cells are
// found by value, so of two equal weights the left one takes it. False
// when the chosen cell cannot be found.
bool normaliseAround(Row row, int column, const std::function<bool(int)>& locked);

// Rounds every row, then renormalises the vertex rows top to bottom up to
// the first vertex row without a weight above 0, which stops the pass (the
// rows after it stay rounded only). Returns that row, or -1.
int roundTable(WeightRows& rows, int precision);
// The first vertex row without a weight above 0, or -1.
int firstRowWithoutWeight(const WeightRows& rows);

}  // namespace weighttable

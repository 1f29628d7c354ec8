// The arithmetic of the table's precision: rounding a weight to a number of
// decimal places, renormalising a vertex row, and the counts behind the
// row colours (the sum and the maximum number of influences).
#pragma once

#include "WeightRows.h"

#include <cmath>

namespace weighttable {

// 10^-precision, by repeated squaring (its reciprocal for a negative one).
double tolerance(int precision);
// ceil(scale x v - 0.49) / scale: a weight rounds up when its part beyond
// the last place exceeds 0.49 of a unit.
inline double roundValue(double v, double scale)
{
    return std::ceil(scale * v - 0.49) / scale;
}

// The numbers of a precision, worked out once for a pass over many rows.
struct Precision {
    explicit Precision(int places);
    int places;
    double scale;      // 10^places
    double tolerance;  // 10^-places (tolerance())
    double window;     // 11 / 10^(places + 1): 1.1 units of the last place
};

// Rounds every element from 1 on that is above 0 (markers and zeros stay).
void roundPositive(Row row, const Precision& precision);
inline void roundPositive(Row row, int precision)
{
    roundPositive(row, Precision(precision));
}

// The sum of a row's elements from 1 on that are not kNoInfluence.
double rowSum(ConstRow row);
// The number of a row's elements from 1 on that are above 0.
int positiveCount(ConstRow row);
// Both in one pass.
struct RowStats {
    double sum = 0.0;
    int positive = 0;
};
RowStats rowStats(ConstRow row);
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
Normalised normaliseToLast(Row row, const Precision& precision);
inline Normalised normaliseToLast(Row row, int precision)
{
    return normaliseToLast(row, Precision(precision));
}
// The remainder goes to the first positive weight whose column is neither
// `column` nor locked (`locked(column)`), else to the first one; cells are
// found by value, so of two equal weights the left one takes it. False
// when the chosen cell cannot be found.
template <typename Locked>
bool normaliseAround(Row row, int column, const Locked& locked)
{
    // The first element equal to `value`, from element 0.
    auto locate = [&row](double value) {
        for (int i = 0; i < row.size(); ++i)
            if (row[i] == value) return i;
        return -1;
    };
    int positives = 0, chosen = -1, first = -1;
    for (int i = 1; i < row.size(); ++i) {
        if (!(row[i] > 0)) continue;
        ++positives;
        if (first < 0) first = i;
        if (chosen < 0) {
            const int c = locate(row[i]) - 1;
            if (c != column && !locked(c)) chosen = i;
        }
    }
    if (positives < 2) return true;
    if (chosen < 0) chosen = first;
    // The sum of the others, in column order.
    double sum = 0.0;
    for (int i = 1; i < row.size(); ++i)
        if (row[i] > 0 && i != chosen) sum += row[i];
    const int at = locate(row[chosen]);
    if (at <= 0) return false;
    if (sum <= 1.0) row[at] = 1.0 - sum;  // a remainder below zero would write a negative weight
    return true;
}

// Rounds every row, then renormalises the vertex rows top to bottom up to
// the first vertex row without a weight above 0, which stops the pass (the
// rows after it stay rounded only). Returns that row, or -1. Rows marked in
// `keep` (one mark a row) are rounded only, but count for the stop.
int roundTable(WeightRows& rows, int precision, const char* keep = nullptr);
// The first vertex row without a weight above 0, or -1.
int firstRowWithoutWeight(const WeightRows& rows);

}  // namespace weighttable

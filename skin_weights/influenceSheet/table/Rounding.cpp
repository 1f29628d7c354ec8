/*
 * Rounds a row's weights from element 1 only where they are above 0, and renormalises a row by
 * giving its last positive weight the remainder up to 1 when the total lies within the precision's
 * window; roundTable applies both to a whole table and reports the first vertex row left without a
 * weight.
 */
#include "Rounding.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace weighttable {

double tolerance(int precision)
{
    double result = 1.0, base = 0.1;
    // Computes 10 to the minus |precision| by squaring: for 3, result takes 0.1 then 0.001.
    for (unsigned int n = static_cast<unsigned int>(std::abs(precision)); n; n >>= 1) {
        if (n & 1) result *= base;
        base *= base;
    }
    return precision < 0 ? 1.0 / result : result;
}

// The window is 1.1 over 10 to the places: 0.0011 for 3 places.
Precision::Precision(int p)
    : places(p), scale(std::pow(10.0, p)), tolerance(weighttable::tolerance(p)), window(11.0 / std::pow(10.0, p + 1))
{}

void roundPositive(Row row, const Precision& precision)
{
    for (int i = 1; i < row.size(); ++i)
        if (row[i] > 0) row[i] = roundValue(row[i], precision.scale);
}

double rowSum(ConstRow row)
{
    return rowStats(row).sum;
}

int positiveCount(ConstRow row)
{
    int n = 0;
    for (int i = 1; i < row.size(); ++i) n += row[i] > 0;
    return n;
}

RowStats rowStats(ConstRow row)
{
    RowStats stats;
    for (int i = 1; i < row.size(); ++i) {
        const double x = row[i];
        if (x != kNoInfluence) stats.sum += x;
        if (x > 0) ++stats.positive;
    }
    return stats;
}

Normalised normaliseToLast(Row row, const Precision& precision)
{
    const double d = precision.window;
    double sum = 0.0;
    int last = -1;
    for (int i = 1; i < row.size(); ++i)
        if (row[i] > 0) {
            if (last >= 0) sum += row[last];
            last = i;
        }
    if (last < 0) return Normalised::noWeight;
    const double total = sum + row[last];
    // With 3 places, 0.333, 0.333 and 0.335 total 1.001, inside the window of 0.0011, so the last
    // becomes 0.334; a total outside it leaves the row as it is.
    if (1.0 - d < total && total < 1.0 + d && 1.0 - sum >= 0.0) row[last] = 1.0 - sum;
    return Normalised::done;
}

int roundTable(WeightRows& rows, int places, const char* keep)
{
    const Precision precision(places);
    const double scale = precision.scale;
    double* v = rows.data();
    const int width = rows.width(), n = rows.size();
    for (int r = 0; r < n; ++r, v += width)
        for (int i = 1; i < width; ++i)
            if (v[i] > 0) v[i] = roundValue(v[i], scale);
    for (int r = 0; r < n; ++r) {
        Row row = rows[r];
        if (!row.isVertex()) continue;
        // Rows marked in keep are rounded but not renormalised; the first vertex row without a
        // positive weight ends the pass, so the rows after it are only rounded.
        if (keep && keep[r]) {
            if (positiveCount(row) == 0) return r;
        } else if (normaliseToLast(row, precision) == Normalised::noWeight) {
            return r;
        }
    }
    return -1;
}

int firstRowWithoutWeight(const WeightRows& rows)
{
    for (int r = 0; r < rows.size(); ++r) {
        ConstRow row = rows[r];
        if (row.isVertex() && positiveCount(row) == 0) return r;
    }
    return -1;
}

}  // namespace weighttable

/*
 * Copies one read from a WeightSource into table rows: the k-th vertex's n weights go to row
 * rows[k], each into element column + 1 of the column that columns(shape) gives its influence.
 */
#include "WeightSource.h"

#include <algorithm>

namespace weighttable {

bool readRows(WeightSource& source, int shape, const std::vector<int>& vertices, const std::vector<int>& rows,
              WeightRows& table)
{
    if (vertices.size() != rows.size()) return false;
    if (vertices.empty()) return true;
    std::vector<double> weights;
    int n = 0;
    // The table is untouched when the read fails or returns fewer than vertices x n weights.
    if (!source.read(shape, vertices, weights, n) || n < 0 || weights.size() < vertices.size() * size_t(n))
        return false;
    const std::vector<int> columnOf = source.columns(shape);
    // Influences beyond the column list are skipped.
    const int count = std::min(n, static_cast<int>(columnOf.size()));
    const int width = table.width();
    for (size_t k = 0; k < rows.size(); ++k) {
        // A row index outside the table is skipped while the others are still written and true is
        // returned.
        if (rows[k] < 0 || rows[k] >= table.size()) continue;
        Row row = table[rows[k]];
        const double* w = weights.data() + k * size_t(n);
        for (int i = 0; i < count; ++i) {
            const int c = columnOf[size_t(i)];
            if (c >= 0 && c + 1 < width) row[c + 1] = w[i];
        }
    }
    return true;
}

}  // namespace weighttable

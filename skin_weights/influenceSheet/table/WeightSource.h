// Where the table's weights come from: the skin clusters of the loaded
// shapes in the editor, a table of numbers in the core's tests.
#pragma once

#include "WeightRows.h"

#include <vector>

namespace weighttable {

// Vertices whose weights are read from (or written to) the host at once: a
// big shape goes in slices, so that its weights are never copied whole. At
// 32 influences a slice is 256 KB: the allocator hands the same memory back
// for the next one, and it stays in the cache.
constexpr size_t kVerticesAtOnce = 1024;

class WeightSource {
public:
    virtual ~WeightSource() = default;
    // The weights of `vertices` of shape number `shape`, vertex after
    // vertex, `influenceCount` per vertex; false when they cannot be read.
    virtual bool read(int shape, const std::vector<int>& vertices, std::vector<double>& weights,
                      int& influenceCount) = 0;
    // The table column of each influence of the shape (-1 for none).
    virtual std::vector<int> columns(int shape) = 0;
};

// Reads the weights of `vertices` of `shape` into rows `rows` (one row per
// vertex, the same order), each influence into its column; elements of
// columns without an influence of the shape keep their value. False when
// the source cannot read them (the rows are left as they were).
bool readRows(WeightSource& source, int shape, const std::vector<int>& vertices, const std::vector<int>& rows,
              WeightRows& table);

}  // namespace weighttable

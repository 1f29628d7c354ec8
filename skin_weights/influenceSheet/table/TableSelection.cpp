/*
 * Keeps a table selection as a list of blocks and answers questions about it. select clips each
 * block to the table and appends it in the order given, and every query walks that list, so a cell
 * in two overlapping blocks is counted and listed twice. wholeRows and wholeColumns both rest on
 * covers, which checks that a list of closed intervals leaves no gap from 0 to a last index.
 * wholeRows first uses running sums over the rows to settle most rows without gathering their
 * spans, while wholeColumns gathers the spans of every column directly; both report each line
 * once, in the order the blocks first reach it.
 */
#include "TableSelection.h"

#include <QItemSelection>

#include <algorithm>
#include <utility>

namespace weighttable {

namespace {

// Whether the intervals [first, second] cover 0 .. last (they are sorted
// here).
bool covers(std::vector<std::pair<int, int>>& intervals, int last)
{
    // Sorting by start lets one sweep find a gap: `next` is the first index not yet covered.
    std::sort(intervals.begin(), intervals.end());
    int next = 0;
    for (const auto& [from, to] : intervals) {
        // For example, intervals [0,2] and [4,5] with last 5 leave next at 3 after the first, and
        // 4 > 3 shows that index 3 is uncovered.
        if (from > next) return false;
        next = std::max(next, to + 1);
        // Returns early once the reach passes `last`; later intervals cannot change the answer.
        if (next > last) return true;
    }
    return next > last;
}

}  // namespace

// Invalid ranges are skipped, and valid ones still go through select, which cuts them to rows x
// columns.
TableSelection TableSelection::fromItemSelection(const QItemSelection& selection, int rows, int columns)
{
    TableSelection out(rows, columns);
    for (const QItemSelectionRange& range : selection)
        if (range.isValid()) out.select(range.top(), range.left(), range.bottom(), range.right());
    return out;
}

void TableSelection::select(int top, int left, int bottom, int right)
{
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, m_rows - 1);
    right = std::min(right, m_columns - 1);
    // A block wholly outside the table is dropped, as is every block when the table has no rows or
    // columns, so each stored range lies inside the table with width and height of at least 1.
    if (top > bottom || left > right) return;
    m_ranges.push_back({top, left, bottom, right});
}

qint64 TableSelection::cellCount() const
{
    qint64 n = 0;
    // The product is taken in 64 bits, so a table of, say, 100000 rows by 40000 columns does not
    // overflow int.
    for (const Range& r : m_ranges) n += qint64(r.height()) * r.width();
    return n;
}

bool TableSelection::contains(int row, int column) const
{
    return std::any_of(m_ranges.begin(), m_ranges.end(),
                       [row, column](const Range& r) { return r.contains(row, column); });
}

bool TableSelection::onlyInColumn(int column) const
{
    return std::all_of(m_ranges.begin(), m_ranges.end(),
                       [column](const Range& r) { return r.left == column && r.right == column; });
}

std::vector<Cell> TableSelection::cells() const
{
    std::vector<Cell> out;
    // The reservation is capped at 2^28 cells so a huge count does not ask for all its memory up
    // front; push_back still grows past the cap.
    out.reserve(static_cast<size_t>(std::min<qint64>(cellCount(), qint64(1) << 28)));
    for (const Range& r : m_ranges)
        for (int row = r.top; row <= r.bottom; ++row)
            for (int column = r.left; column <= r.right; ++column) out.push_back({row, column});
    return out;
}

std::vector<int> TableSelection::wholeRows() const
{
    std::vector<int> out;
    if (m_columns == 0 || m_ranges.empty()) return out;
    // How wide the ranges over each row are together, and how many span the
    // table from side to side: a row they cover less than the table's width
    // is not whole, one a full range covers is; only the others gather the
    // column spans over them.
    const size_t rows = static_cast<size_t>(m_rows);
    // Difference arrays: a range adds its width at its top and takes it off one past its bottom,
    // so the running sum at a row is the total width of the ranges over it; the extra slot holds
    // the removal after the last row.
    std::vector<qint64> width(rows + 1, 0), full(rows + 1, 0);
    for (const Range& r : m_ranges) {
        width[size_t(r.top)] += r.width();
        width[size_t(r.bottom) + 1] -= r.width();
        if (r.width() == m_columns) {
            ++full[size_t(r.top)];
            --full[size_t(r.bottom) + 1];
        }
    }
    std::vector<char> whole(rows, 0);
    std::vector<int> spanOf(rows, -1);
    std::vector<std::vector<std::pair<int, int>>> spans;
    qint64 widthSum = 0, fullSum = 0;
    for (size_t row = 0; row < rows; ++row) {
        widthSum += width[row];
        fullSum += full[row];
        // A range as wide as the table over this row makes it whole without further checks.
        if (fullSum > 0) {
            whole[row] = 1;
        } else if (widthSum >= m_columns) {
            spanOf[row] = static_cast<int>(spans.size());
            spans.emplace_back();
        }
    }
    if (!spans.empty()) {
        for (const Range& r : m_ranges)
            for (int row = r.top; row <= r.bottom; ++row)
                if (spanOf[size_t(row)] >= 0) spans[size_t(spanOf[size_t(row)])].push_back({r.left, r.right});
        for (size_t row = 0; row < rows; ++row)
            if (spanOf[row] >= 0) whole[row] = covers(spans[size_t(spanOf[row])], m_columns - 1);
    }
    // Rows are reported in the order the ranges first reach them, each once through `seen`.
    std::vector<char> seen(rows, 0);
    for (const Range& r : m_ranges)
        for (int row = r.top; row <= r.bottom; ++row) {
            if (seen[size_t(row)]) continue;
            seen[size_t(row)] = 1;
            if (whole[size_t(row)]) out.push_back(row);
        }
    return out;
}

std::vector<int> TableSelection::wholeColumns() const
{
    std::vector<int> out;
    if (m_rows == 0 || m_ranges.empty()) return out;
    // One interval list per column; for example, column 2 selected in rows 0..3 and 5..9 of a
    // 10-row table leaves row 4 uncovered, so it is not whole.
    std::vector<std::vector<std::pair<int, int>>> spans(static_cast<size_t>(m_columns));
    for (const Range& r : m_ranges)
        for (int column = r.left; column <= r.right; ++column) spans[size_t(column)].push_back({r.top, r.bottom});
    std::vector<char> seen(static_cast<size_t>(m_columns), 0);
    for (const Range& r : m_ranges)
        for (int column = r.left; column <= r.right; ++column) {
            if (seen[size_t(column)]) continue;
            seen[size_t(column)] = 1;
            if (covers(spans[size_t(column)], m_rows - 1)) out.push_back(column);
        }
    return out;
}

}  // namespace weighttable

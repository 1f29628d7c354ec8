// The cells selected in the table, as the window's view holds them: blocks
// of cells (ranges) in the order they were selected. Every operation of the
// table that works on the selection is given one; the answers and their
// order are those of Qt's item selection model (selected indexes, rows
// whose every column is selected, columns whose every row is selected).
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <vector>

class QItemSelection;

namespace weighttable {

struct Cell {
    int row = 0;
    int column = 0;
    bool operator==(const Cell& other) const { return row == other.row && column == other.column; }
    bool operator!=(const Cell& other) const { return !(*this == other); }
};

class TableSelection {
public:
    struct Range {
        int top = 0, left = 0, bottom = -1, right = -1;
        int height() const { return bottom - top + 1; }
        int width() const { return right - left + 1; }
        bool contains(int row, int column) const
        {
            return row >= top && row <= bottom && column >= left && column <= right;
        }
    };

    TableSelection() = default;
    // Nothing selected in a table of `rows` x `columns` cells.
    TableSelection(int rows, int columns) : m_rows(std::max(rows, 0)), m_columns(std::max(columns, 0)) {}
    // The ranges of a view's selection (QItemSelectionModel::selection()).
    static TableSelection fromItemSelection(const QItemSelection& selection, int rows, int columns);

    // Adds the block from (top, left) to (bottom, right), cut to the table.
    void select(int top, int left, int bottom, int right);
    void selectCell(int row, int column) { select(row, column, row, column); }
    void selectRow(int row) { select(row, 0, row, m_columns - 1); }
    void selectColumn(int column) { select(0, column, m_rows - 1, column); }

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    const std::vector<Range>& ranges() const { return m_ranges; }
    bool isEmpty() const { return m_ranges.empty(); }
    // The number of selected cells (a cell in two ranges counts twice, as
    // the selected indexes list it twice).
    qint64 cellCount() const;
    bool contains(int row, int column) const;
    // Whether every selected cell lies in `column`.
    bool onlyInColumn(int column) const;

    // Every selected cell: range after range, each row by row from the top,
    // left to right.
    std::vector<Cell> cells() const;
    // The rows whose every cell is selected, each once, in the order the
    // ranges first reach them.
    std::vector<int> wholeRows() const;
    // The columns whose every cell is selected, likewise.
    std::vector<int> wholeColumns() const;

private:
    int m_rows = 0, m_columns = 0;
    std::vector<Range> m_ranges;
};

}  // namespace weighttable

// The three lock lists of the table (whole columns, whole rows, single
// cells), in the order their locks were made, an entry possibly more than
// once; beside them counts for answering "is this cell locked" at once.
#pragma once

#include "WeightRows.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace weighttable {

class LockLists {
public:
    // The lists as the lock operations and the command read them. Change
    // them only through the members below, which keep the counts in step.
    const QList<int>& columns() const { return m_columns; }
    const QList<int>& rows() const { return m_rows; }
    const QList<QList<int>>& cells() const { return m_cells; }

    bool isEmpty() const { return m_columns.isEmpty() && m_rows.isEmpty() && m_cells.isEmpty(); }
    // A cell is locked when its row or its column is listed or an entry
    // names it.
    bool isLocked(int row, int column) const
    {
        return columnLocked(column) || rowLocked(row) || cellLocked(row, column);
    }
    bool columnLocked(int column) const { return m_columnCount.contains(column); }
    bool rowLocked(int row) const { return m_rowCount.contains(row); }
    bool cellLocked(int row, int column) const { return m_cellCount.contains(key(row, column)); }
    // Some locked cell entry lies in `column` / in `row`.
    bool cellInColumn(int column) const;
    bool cellInRow(int row) const;
    // The rows in which some locked cell entry lies.
    QSet<int> rowsWithCells() const;
    // The maximum rule leaves a row alone when the row is locked, or a
    // locked cell or column of it holds a weight above 0.
    bool protects(int r, ConstRow row) const;

    void appendColumn(int column);
    void removeColumn(int column);  // every occurrence
    void appendRow(int row);
    void removeRow(int row);  // every occurrence
    void appendCell(int row, int column);
    bool appendCellIfAbsent(int row, int column);
    bool removeFirstCell(int row, int column);
    void clearColumns();
    void clearRows();
    void clearCells();
    void clear();

private:
    static quint64 key(int row, int column)
    {
        return (static_cast<quint64>(static_cast<quint32>(row)) << 32) | static_cast<quint32>(column);
    }
    QList<int> m_columns, m_rows;
    QList<QList<int>> m_cells;
    QHash<int, int> m_columnCount, m_rowCount;
    QHash<quint64, int> m_cellCount;
};

}  // namespace weighttable

/*
 * Keeps the lock lists and their lookup counts in step: each append lists the entry and counts it,
 * removing a column or row drops every occurrence with its count, and a cell's count falls by one
 * per removed entry, so a cell stays locked while any entry for it remains.
 */
#include "Locks.h"

namespace weighttable {

bool LockLists::cellInColumn(int column) const
{
    // Cell entries are two-element lists of row then column; others are skipped.
    for (const QList<int>& cell : m_cells)
        if (cell.size() == 2 && cell[1] == column) return true;
    return false;
}

bool LockLists::cellInRow(int row) const
{
    for (const QList<int>& cell : m_cells)
        if (cell.size() == 2 && cell[0] == row) return true;
    return false;
}

QSet<int> LockLists::rowsWithCells() const
{
    QSet<int> rows;
    for (const QList<int>& cell : m_cells)
        if (cell.size() == 2) rows.insert(cell[0]);
    return rows;
}

bool LockLists::protects(int r, ConstRow row) const
{
    if (rowLocked(r)) return true;
    // Weights sit from element 1, so column c's weight is row[c + 1].
    for (int c = 0; c + 1 < row.size(); ++c)
        if (row[c + 1] > 0.0 && isLocked(r, c)) return true;
    return false;
}

void LockLists::appendColumn(int column)
{
    m_columns.append(column);
    ++m_columnCount[column];
}

void LockLists::removeColumn(int column)
{
    m_columns.removeAll(column);
    m_columnCount.remove(column);
}

void LockLists::appendRow(int row)
{
    m_rows.append(row);
    ++m_rowCount[row];
}

void LockLists::removeRow(int row)
{
    m_rows.removeAll(row);
    m_rowCount.remove(row);
}

void LockLists::appendCell(int row, int column)
{
    m_cells.append(QList<int>{row, column});
    ++m_cellCount[key(row, column)];
}

bool LockLists::appendCellIfAbsent(int row, int column)
{
    // Only a cell entry counts here; a locked row or column still lets the entry be added.
    if (cellLocked(row, column)) return false;
    appendCell(row, column);
    return true;
}

bool LockLists::removeFirstCell(int row, int column)
{
    const int at = m_cells.indexOf(QList<int>{row, column});
    if (at < 0) return false;
    m_cells.removeAt(at);
    const quint64 k = key(row, column);
    // Dropping the key at zero keeps cellLocked false once no entry names the cell.
    if (--m_cellCount[k] <= 0) m_cellCount.remove(k);
    return true;
}

void LockLists::clearColumns()
{
    m_columns.clear();
    m_columnCount.clear();
}

void LockLists::clearRows()
{
    m_rows.clear();
    m_rowCount.clear();
}

void LockLists::clearCells()
{
    m_cells.clear();
    m_cellCount.clear();
}

void LockLists::clear()
{
    clearColumns();
    clearRows();
    clearCells();
}

}  // namespace weighttable

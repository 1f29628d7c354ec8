// Reading rows of the table again after a write, and rounding them. One
// pass does both re-reads that follow a write of influenceSheetCmd: the
// reload (the rows rounded as a load rounds them: the last weight of a row
// takes the remainder, down to the first vertex row without a weight) and,
// when one of the model's edits ran the command, the re-read of the cells
// it touched (each row rounded around its cell's column, so that another
// weight takes the remainder). An edit whose command wrote nothing reads
// its cells all the same.
//
// The reload reads only the rows whose values can differ from what a
// reload of the whole table gives: those of the vertices the command
// wrote, and those that an earlier edit rounded around a column to other
// values. A table whose rows were not read from the scene as it stands (a
// change of precision, a step of the window's history, a write-back) is
// read whole, and so is one whose first row without a weight moved.
// Vertices are read from the host a thousand at a time, one read per shape.
#include "HostWeightSource.h"
#include "VertexComponent.h"

#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnSkinCluster.h>
#include <hevra/HGlobal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <utility>

using weighttable::Cell;
using weighttable::kVerticesAtOnce;

namespace {

// Why a row is read: for the reload, for an edit's cell.
constexpr char kForReload = 1;
constexpr char kForCell = 2;

}  // namespace

bool weightTableModel::HostSource::read(int shape, const std::vector<int>& vertices, std::vector<double>& weights,
                                        int& count)
{
    if (shape < 0 || shape >= static_cast<int>(m_model.skinClusters.length())) return false;
    const HObject component = vertexComponent(vertices);
    HDoubleArray read;
    unsigned int n = 0;
    if (!HFnSkinCluster(m_model.skinClusters[shape]).getWeights(m_model.shapePaths[shape], component, read, n))
        return false;
    if (read.length() < vertices.size() * n) return false;
    weights.swap(read.vector());
    count = static_cast<int>(n);
    return true;
}

std::vector<int> weightTableModel::HostSource::columns(int shape)
{
    return columnsOf(shape);
}

const std::vector<int>& weightTableModel::HostSource::columnsOf(int shape)
{
    auto found = m_columns.find(shape);
    if (found == m_columns.end()) found = m_columns.emplace(shape, m_model.influenceColumns(shape)).first;
    return found->second;
}

std::vector<int> weightTableModel::influenceColumns(int shape) const
{
    HDagPathArray influences;
    HFnSkinCluster(skinClusters[shape]).influenceObjects(influences);
    std::vector<int> columnOf(influences.length());
    for (unsigned int i = 0; i < influences.length(); ++i) columnOf[i] = getInfluenceColumn(influences[i]);
    return columnOf;
}

void weightTableModel::applyVertexWeights(const std::vector<int>& columnOf, const double* weights, int count, int row)
{
    weighttable::Row values = weightRows()[row];
    const int n = std::min(count, static_cast<int>(columnOf.size()));
    for (int i = 0; i < n; ++i) {
        const int c = columnOf[size_t(i)];
        if (c >= 0 && c + 1 < values.size()) values[c + 1] = weights[i];
    }
}

// ---------------------------------------------------------------------------
// Re-reading rows after a write: the command's reloads and the edits' reads
// of their cells all go through rereadRows.

void weightTableModel::reloadWeightRows()
{
    rereadRows(Reread::wholeReload, nullptr, editCells());
}

void weightTableModel::reloadWeightRows(quint64 table, const WrittenVertices& written)
{
    rereadRows(table == m_tableId ? Reread::reload : Reread::wholeReload, &written, editCells());
}

void weightTableModel::updateWeightRow(const QModelIndex& index)
{
    updateWeightCells({index});
}

void weightTableModel::updateWeightCells(const QList<QModelIndex>& indexes)
{
    rereadRows(Reread::cells, nullptr, cellsOf(indexes));
}

std::vector<Cell> weightTableModel::cellsOf(const QList<QModelIndex>& indexes) const
{
    std::vector<Cell> cells;
    cells.reserve(static_cast<size_t>(indexes.size()));
    for (const QModelIndex& index : indexes)
        cells.push_back(index.isValid() && index.model() == this ? Cell{index.row(), index.column()} : Cell{-1, -1});
    return cells;
}

const std::vector<Cell>& weightTableModel::editCells()
{
    static const std::vector<Cell> none;
    if (!m_edit) return none;
    m_edit->read = true;
    return m_edit->cells;
}

void weightTableModel::runEdit(const char* text, std::vector<Cell> cells)
{
    RunningEdit edit;
    edit.cells = std::move(cells);
    RunningEdit* outer = m_edit;
    m_edit = &edit;
    HGlobal::executeCommand(HString(text), true, true);
    m_edit = outer;
    if (!edit.read) rereadRows(Reread::cells, nullptr, edit.cells);
}

int weightTableModel::shapeOfRow(int row) const
{
    return m_shapeOfRow.value(row, -1);
}

// Reads the rows that have a reason from the scene, shape by shape in
// table order, and rounds their weights above 0; false when a vertex could
// not be read (its row is left as it was).
bool weightTableModel::readRows(const std::vector<char>& reason, const weighttable::Precision& places)
{
    const int shapes = static_cast<int>(skinClusters.length());
    HostSource source(*this);
    std::vector<int> rows, vertices;
    std::vector<double> weights, one;
    bool all = true;
    auto flush = [&](int shape) {
        if (rows.empty()) return;
        const std::vector<int>& columnOf = source.columnsOf(shape);
        int count = 0;
        const bool together = source.read(shape, vertices, weights, count);
        for (size_t k = 0; k < rows.size(); ++k) {
            const double* w = nullptr;
            int n = count;
            if (together) {
                w = weights.data() + k * size_t(count);
            } else if (source.read(shape, {vertices[k]}, one, n)) {
                w = one.data();  // a vertex the shape no longer has spoils a read of many
            } else {
                all = false;
            }
            const int r = rows[k];
            if (w) applyVertexWeights(columnOf, w, n, r);
            const weighttable::Row row = weightRows()[r];
            weighttable::roundPositive(row, places);
            // The rule of the first row without a weight asks how many the
            // rounding left; the row's caches follow once it is renormalised.
            m_rowPositive[r] = weighttable::positiveCount(row);
        }
        rows.clear();
        vertices.clear();
    };
    int shape = -1;
    for (int r = 0; r < static_cast<int>(reason.size()); ++r) {
        if (!reason[size_t(r)]) continue;
        const int s = shapeOfRow(r), v = vertexOfRow(r);
        if (s < 0 || s >= shapes || v < 0) continue;
        if (s != shape || rows.size() == kVerticesAtOnce) flush(shape);
        shape = s;
        rows.push_back(r);
        vertices.push_back(v);
    }
    flush(shape);
    return all;
}

// The reload of the whole table: every row read afresh; false when the
// shapes have another number of vertices than the rows (the table is then
// loaded anew, with a reset).
bool weightTableModel::readWholeTable()
{
    WeightRows previous;
    previous.swap(weightRows());
    buildRows(false);
    if (weightRows().size() != previous.size()) {
        // The scene lost vertices since the load: announce the new count.
        beginResetModel();
        rowNames.clear();
        weightRows().clear();
        for (int n = 0; n < static_cast<int>(skinClusters.length()); ++n) readShapeRows(n, true);
        rebuildRowCaches();
        if (!weightRows().isEmpty()) roundWeightRows();
        m_aroundRows.clear();
        m_readAll = false;
        endResetModel();
        return false;
    }
    return true;
}

void weightTableModel::rereadRows(Reread how, const WrittenVertices* written, const std::vector<Cell>& cells)
{
    const int n = weightRows().size();
    if (n == 0 && cells.empty()) return;
    const weighttable::Precision places(precision);
    const int shapes = static_cast<int>(skinClusters.length());
    auto validRow = [&](int r) {
        const int s = shapeOfRow(r);
        return s >= 0 && s < shapes && vertexOfRow(r) >= 0;
    };
    std::vector<char> reason(size_t(n), 0);
    for (const Cell& cell : cells)
        if (validRow(cell.row)) reason[size_t(cell.row)] = kForCell;

    int stop = m_stopRow;
    const bool reload = how != Reread::cells && n > 0;
    bool whole = false;
    if (reload) {
        whole = how == Reread::wholeReload || m_readAll || !written || weightRows().width() < 2;
        // The rows of the vertices written (a shape the table has not: the
        // whole table).
        if (!whole)
            for (auto it = written->constBegin(); it != written->constEnd(); ++it) {
                if (it.key() < 0 || it.key() >= shapes) {
                    whole = true;
                    break;
                }
                for (int v : it.value())
                    forEachRowOfVertex(it.key(), v, [&](int r) {
                        if (!reason[size_t(r)]) reason[size_t(r)] = kForReload;
                    });
            }
        if (!whole) {
            for (int r : m_aroundRows)
                if (r < n && !reason[size_t(r)] && validRow(r)) reason[size_t(r)] = kForReload;
            whole = !readRows(reason, places);
        }
        if (!whole) {
            // The first row without a weight, from the rows read: the rows
            // not read are as the last reload left them.
            bool moved = false;
            for (int r = 0; r < n; ++r) {
                if (!reason[size_t(r)]) continue;
                if (m_rowPositive[r] == 0 && (stop < 0 || r < stop)) stop = r;
                if (r == m_stopRow && m_rowPositive[r] > 0) moved = true;
            }
            whole = moved || stop != m_stopRow;
        }
        if (whole) {
            if (weightRows().width() < 2) {
                // No column: nothing to read or round per row.
                roundWeightRows();
                m_readAll = false;
                return;
            }
            // A table loaded anew (vertices lost) has other rows: the
            // edit's cells are not its own.
            if (!readWholeTable()) return;
            // Rounded as a load rounds it, the rows of the edit's cells
            // left to be rounded around their columns.
            for (char& why : reason)
                if (why != kForCell) why = 0;
            stop = weighttable::roundTable(weightRows(), precision, reason.data());
            for (int r = 0; r < n; ++r) refreshRowCache(r);
        }
    } else {
        readRows(reason, places);
        // A row whose weights came or went may move the first row without
        // a weight: the next reload reads the whole table.
        for (const Cell& cell : cells)
            if (cell.row >= 0 && cell.row < n && reason[size_t(cell.row)] &&
                (m_rowPositive[cell.row] == 0 || cell.row == m_stopRow))
                m_readAll = true;
    }

    int first = n, last = -1;
    auto touched = [&](int r) {
        first = std::min(first, r);
        last = std::max(last, r);
    };
    if (reload) {
        if (whole) {
            first = 0;
            last = n - 1;
        }
        // The reload's rounding of the other rows read: the last weight
        // takes the remainder, above the first row without a weight; a
        // reload marks no shape's header.
        for (int r = 0; r < n && !whole; ++r) {
            if (reason[size_t(r)] != kForReload) continue;
            if (stop < 0 || r < stop) weighttable::normaliseToLast(weightRows()[r], places);
            refreshRowCache(r);
            touched(r);
        }
        if (stop >= 0) HGlobal::displayError("There is something wrong accessing weight data.");
        for (int h : m_shapeHeader) {
            if (h >= n || std::as_const(m_table.rows)[h][0] == weighttable::kHeader) continue;
            weightRows()[h][0] = weighttable::kHeader;
            touched(h);
        }
        m_readAll = false;
        m_stopRow = stop;
        m_aroundRows.clear();
    }

    // The edit's cells in order, each row rounded around its cell's column
    // from what was read (a row with several cells afresh for each); the
    // rows that end other than a reload leaves them are read by the next.
    if (!cells.empty()) roundCells(cells, places, touched);
    if (last < 0) return;
    const QModelIndex from = index(first, 0), to = index(last, columnCount() - 1);
    if (from.isValid() && to.isValid()) emit dataChanged(from, to, {});
    emit headerDataChanged(Qt::Vertical, first, last);
}

void weightTableModel::roundCells(const std::vector<Cell>& cells, const weighttable::Precision& places,
                                  const std::function<void(int)>& touched)
{
    const int n = weightRows().size();
    const int shapes = static_cast<int>(skinClusters.length());
    std::unordered_map<int, std::vector<double>> asRead;
    std::vector<char> counted(size_t(n), 0);
    for (const Cell& cell : cells)
        if (cell.row >= 0 && cell.row < n && counted[size_t(cell.row)]++ == 1) {
            const weighttable::ConstRow row = weightRows()[cell.row];
            asRead.emplace(cell.row, std::vector<double>(row.begin(), row.end()));
        }
    std::vector<char> done(size_t(n), 0), differs(size_t(n), 0);
    for (const Cell& cell : cells) {
        const int r = cell.row;
        if (r < 0) {
            HGlobal::displayError("The passed in index is not valid. The weight list is not updated correctly.");
            continue;
        }
        const int shape = shapeOfRow(r);
        if (shape < 0) {
            HGlobal::displayError("There is an error passing in the index.");
            continue;
        }
        if (vertexOfRow(r) < 0) {
            HGlobal::displayError("There is some error with parsing the vertex index value.");
            continue;
        }
        if (shape >= shapes) {
            HGlobal::displayError("There is an error passing in the index.");
            continue;
        }
        const weighttable::Row row = weightRows()[r];
        if (done[size_t(r)]++) {
            const std::vector<double>& read = asRead[r];
            std::copy(read.begin(), read.end(), row.begin());
        }
        // What a reload leaves in the row (the last weight takes the
        // remainder, above the first row without a weight) and the edit's
        // rounding differ at most where each writes.
        int last = -1, chosen = -1;
        double reloaded = 0.0;
        if (m_stopRow < 0 || r < m_stopRow) {
            int at = row.size() - 1;
            while (at > 0 && !(row[at] > 0)) --at;
            const double read = row[at];
            weighttable::normaliseToLast(row, places, &last);
            if (last >= 0) {
                reloaded = row[last];
                row[last] = read;
            }
        }
        normaliseRowAround(r, cell.column, &chosen);
        differs[size_t(r)] = chosen < 0 ? last >= 0 && row[last] != reloaded : chosen != last || row[last] != reloaded;
        refreshRowCache(r);
        touched(r);
        if (markHeaderBySum(r, places)) touched(m_headerOfRow.value(r, -1));
    }
    for (int r = 0; r < n; ++r)
        if (differs[size_t(r)]) m_aroundRows.push_back(r);
    std::sort(m_aroundRows.begin(), m_aroundRows.end());
    m_aroundRows.erase(std::unique(m_aroundRows.begin(), m_aroundRows.end()), m_aroundRows.end());
}

bool weightTableModel::markHeaderBySum(int row, const weighttable::Precision& places)
{
    const int header = m_headerOfRow.value(row, -1);
    if (header < 0 || header >= weightRows().size() || weightRows()[header].isEmpty()) {
        HGlobal::displayError("There is problem getting shape row number.");
        return false;
    }
    // The row's cached sum: its elements from 1 that are not -2, which in a
    // vertex row are those of 0 or more.
    weightRows()[header][0] = std::fabs(m_rowSums.value(row) - 1.0) >= places.tolerance ? -5.0 : -1.0;
    return true;
}

void weightTableModel::roundWeightRow(int precisionNum, int row, int column)
{
    if (precisionNum != precision) m_readAll = true;
    precision = precisionNum;
    if (row < 0) {
        HGlobal::displayError("The passed-in row number is negative.");
        return;
    }
    if (row >= weightRows().size()) return;
    if (!weightRows()[row].isVertex()) {
        HGlobal::displayError("You can't set precision on shape row.");
        return;
    }
    weighttable::roundPositive(weightRows()[row], weighttable::Precision(precision));
    normaliseRowAround(row, column);
    m_aroundRows.push_back(row);  // rounded from the table, not read: the next reload reads it
    refreshRowCache(row);
    QModelIndex from = index(row, 0), to = index(row, weightRows()[row].size() - 2);
    if (from.isValid() && to.isValid()) emit dataChanged(from, to, {});
}

// The remainder goes to the first positive weight that is neither the
// edited cell nor locked.
void weightTableModel::normaliseRowAround(int row, int column, int* written)
{
    if (written) *written = -1;
    const weighttable::Row values = weightRows()[row];
    if (values.size() < 2) {
        HGlobal::displayError("This row doesn't have more than 2 columns.");
        return;
    }
    auto locked = [this, row](int c) { return locks.columnLocked(c) || locks.cellLocked(row, c); };
    if (!weighttable::normaliseAround(values, column, locked, written))
        HGlobal::displayError("Could not find proper cell to deduct weight.");
}

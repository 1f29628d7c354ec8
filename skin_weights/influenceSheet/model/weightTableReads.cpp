// Reading rows of the table again after a write, and rounding them: an
// edit of the model reads its touched cells and rounds each row around the
// edited column (another cell takes the rounding remainder); a write the
// model did not start (a host undo or redo) has its vertices' rows read as
// a whole reload reads them. Vertices are read from the host a few
// thousand at a time, one read per shape.
#include "HostWeightSource.h"
#include "VertexComponent.h"

#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnSkinCluster.h>
#include <hevra/HGlobal.h>

#include <algorithm>
#include <cmath>
#include <map>

using weighttable::Cell;
using weighttable::kVerticesAtOnce;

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
// After an edit: rows read again and rounded around their edited column

void weightTableModel::updateWeightRow(const QModelIndex& index)
{
    updateWeightCells({index});
}

void weightTableModel::updateWeightCells(const QList<QModelIndex>& indexes)
{
    std::vector<Cell> cells;
    cells.reserve(static_cast<size_t>(indexes.size()));
    for (const QModelIndex& index : indexes)
        cells.push_back(index.isValid() && index.model() == this ? Cell{index.row(), index.column()} : Cell{-1, -1});
    updateCells(cells);
}

void weightTableModel::updateCells(const std::vector<Cell>& cells)
{
    const weighttable::Precision places(precision);
    auto shapeOf = [this](int r) {
        if (r < 0 || r >= weightRows().size()) return -1;
        const weighttable::ConstRow row = static_cast<const weightTableModel*>(this)->weightRows()[r];
        return row.isEmpty() || row[0] < 0 ? -1 : static_cast<int>(row[0]);
    };
    const int shapes = static_cast<int>(skinClusters.length());
    HostSource source(*this);
    // The vertices of some cells of one shape, read in one call (false:
    // read them one by one).
    struct Read {
        std::vector<int> vertices;
        std::vector<double> weights;
        int count = 0;
        bool together = false;
    };
    std::map<int, Read> reads;
    std::vector<int> place;
    int first = weightRows().size(), last = -1, firstHeader = weightRows().size();
    for (size_t from = 0; from < cells.size(); from += kVerticesAtOnce) {
        const size_t to = std::min(cells.size(), from + kVerticesAtOnce);
        for (auto& [shape, read] : reads) read.vertices.clear();
        place.assign(to - from, -1);
        for (size_t k = from; k < to; ++k) {
            const int s = shapeOf(cells[k].row), v = vertexOfRow(cells[k].row);
            if (cells[k].row < 0 || s < 0 || v < 0 || s >= shapes) continue;
            Read& read = reads[s];
            place[k - from] = static_cast<int>(read.vertices.size());
            read.vertices.push_back(v);
        }
        for (auto& [shape, read] : reads)
            read.together = !read.vertices.empty() && source.read(shape, read.vertices, read.weights, read.count);
        int readShape = -1;
        const Read* read = nullptr;
        const std::vector<int>* columnOf = nullptr;
        for (size_t k = from; k < to; ++k) {
            const int r = cells[k].row;
            if (r < 0) {
                HGlobal::displayError("The passed in index is not valid. The weight list is not updated correctly.");
                continue;
            }
            const int shape = shapeOf(r);
            if (shape < 0) {
                HGlobal::displayError("There is an error passing in the index.");
                continue;
            }
            const int vertex = vertexOfRow(r);
            if (vertex < 0) {
                HGlobal::displayError("There is some error with parsing the vertex index value.");
                continue;
            }
            if (shape >= shapes) {
                HGlobal::displayError("There is an error passing in the index.");
                continue;
            }
            if (shape != readShape) {
                readShape = shape;
                read = &reads[shape];
                columnOf = &source.columnsOf(shape);
            }
            if (read->together) {
                applyVertexWeights(*columnOf, read->weights.data() + size_t(place[k - from]) * size_t(read->count),
                                   read->count, r);
            } else {
                // A vertex the shape no longer has spoils a read of many.
                std::vector<double> one;
                int count = 0;
                if (source.read(shape, {vertex}, one, count)) applyVertexWeights(*columnOf, one.data(), count, r);
            }
            roundRowAround(r, cells[k].column, places);
            refreshRowCache(r);
            first = std::min(first, r);
            last = std::max(last, r);
            // The header's marker is element 0, which its cached sums leave out.
            if (markHeaderBySum(r, places)) firstHeader = std::min(firstHeader, m_headerOfRow.value(r, -1));
        }
    }
    if (last < 0) return;
    const QModelIndex from = index(first, 0), to = index(last, columnCount() - 1);
    if (from.isValid() && to.isValid()) emit dataChanged(from, to, {});
    emit headerDataChanged(Qt::Vertical, std::min(firstHeader, first), last);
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
    precision = precisionNum;
    if (row < 0) {
        HGlobal::displayError("The passed-in row number is negative.");
        return;
    }
    if (row >= weightRows().size()) return;
    if (!roundRowAround(row, column, weighttable::Precision(precision))) return;
    refreshRowCache(row);
    QModelIndex from = index(row, 0), to = index(row, weightRows()[row].size() - 2);
    if (from.isValid() && to.isValid()) emit dataChanged(from, to, {});
}

bool weightTableModel::roundRowAround(int row, int column, const weighttable::Precision& places)
{
    weighttable::Row values = weightRows()[row];
    if (!values.isVertex()) {
        HGlobal::displayError("You can't set precision on shape row.");
        return false;
    }
    weighttable::roundPositive(values, places);
    if (values.size() < 2) {
        HGlobal::displayError("This row doesn't have more than 2 columns.");
        return true;
    }
    // The remainder goes to the first positive weight that is neither the
    // edited cell nor locked.
    auto locked = [this, row](int c) { return locks.columnLocked(c) || locks.cellLocked(row, c); };
    if (!weighttable::normaliseAround(values, column, locked))
        HGlobal::displayError("Could not find proper cell to deduct weight.");
    return true;
}

// ---------------------------------------------------------------------------
// After a write the model did not start: rows read as a reload reads them

bool weightTableModel::roundRowToLast(int r, const weighttable::Precision& places)
{
    weighttable::Row row = weightRows()[r];
    if (row.size() < 2) {
        HGlobal::displayError("This row doesn't have more than 2 columns.");
        HGlobal::displayError("There is something wrong accessing weight data.");
        return false;
    }
    if (weighttable::normaliseToLast(row, places) == weighttable::Normalised::noWeight) {
        HGlobal::displayError("There is something wrong accessing weight data.");
        return false;
    }
    return true;
}

bool weightTableModel::updateWeightRows(int shape, const std::vector<int>& vertices)
{
    if (shape < 0 || shape >= static_cast<int>(skinClusters.length()) || shape >= m_vertexRows.size()) return false;
    // The loaded vertices, each once, in order.
    const VertexRows& rowsOf = m_vertexRows[shape];
    std::vector<char> seen(rowsOf.first.size(), 0);
    std::vector<int> loaded;
    loaded.reserve(vertices.size());
    for (int v : vertices) {
        if (v < 0 || size_t(v) >= rowsOf.first.size() || rowsOf.first[size_t(v)] < 0 || seen[size_t(v)]) continue;
        seen[size_t(v)] = 1;
        loaded.push_back(v);
    }
    const weighttable::Precision places(precision);
    HostSource source(*this);
    const std::vector<int>& columnOf = source.columnsOf(shape);
    std::vector<int> touched, part;
    std::vector<double> weights;
    for (size_t from = 0; from < loaded.size(); from += kVerticesAtOnce) {
        const size_t to = std::min(loaded.size(), from + kVerticesAtOnce);
        part.assign(loaded.begin() + long(from), loaded.begin() + long(to));
        int count = 0;
        if (!source.read(shape, part, weights, count)) return false;
        for (size_t k = 0; k < part.size(); ++k)
            forEachRowOfVertex(shape, part[k], [&](int r) {
                applyVertexWeights(columnOf, weights.data() + k * size_t(count), count, r);
                const weighttable::Row row = weightRows()[r];
                weighttable::roundPositive(row, places);
                // The rule below asks how many weights the rounding left;
                // the sum is cached once the row is renormalised.
                if (r < m_rowPositive.size()) m_rowPositive[r] = weighttable::positiveCount(row);
                touched.push_back(r);
            });
    }
    if (touched.empty()) return true;
    // As the whole table's rounding does: rows below the first vertex row
    // without a positive weight are not renormalised, and header rows are
    // not marked.
    const WeightRows& rows = m_table.rows;
    const int* positive = m_rowPositive.constData();
    int stop = rows.size();
    for (int r = 0; r < rows.size() && r < m_rowPositive.size(); ++r)
        if (rows[r][0] >= 0 && positive[r] == 0) {
            stop = r;
            break;
        }
    int first = weightRows().size(), lastRow = -1, firstHeader = weightRows().size();
    bool stopped = false;
    for (int r : touched) {
        if (r < stop)
            roundRowToLast(r, places);
        else
            stopped = true;
        refreshRowCache(r);
        const int header = m_headerOfRow.value(r, -1);
        if (header >= 0 && header < weightRows().size() && !weightRows()[header].isEmpty()) {
            weightRows()[header][0] = -1.0;
            firstHeader = std::min(firstHeader, header);
        }
        first = std::min(first, r);
        lastRow = std::max(lastRow, r);
    }
    if (stopped) HGlobal::displayError("There is something wrong accessing weight data.");
    QModelIndex from = index(first, 0), to = index(lastRow, columnCount() - 1);
    if (from.isValid() && to.isValid()) emit dataChanged(from, to, {});
    emit headerDataChanged(Qt::Vertical, std::min(firstHeader, first), lastRow);
    return true;
}

void weightTableModel::weightsWritten(quint64 table, const QHash<int, std::vector<int>>& vertices)
{
    if (m_editRunning) return;
    bool done = table == m_tableId;
    for (auto it = vertices.constBegin(); it != vertices.constEnd() && done; ++it)
        done = updateWeightRows(it.key(), it.value());
    if (!done) reloadWeightRows();
}

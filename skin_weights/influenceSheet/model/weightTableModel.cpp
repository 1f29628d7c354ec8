/*
 * Shows the skin weights of selected mesh shapes as a Qt table model and keeps it in step with the
 * host scene. Each skinCluster/shape pair gets a header row, followed by one row per vertex, and
 * each influence gets a column. refreshSkinClusterData walks the active selection to the
 * skinClusters connected to each shape, merges their influences into columns, reads weights
 * through HostSource and rounds them. rebuildRowCaches then derives the per-row sums, positive
 * counts and vertex lookups that data, headerData and the selection code read. Entry 0 of each row
 * holds the shape index or a header marker, so view column c is row entry c + 1. Undo and redo
 * restore rows, headers and scene objects from histories tagged with a load id, and write the rows
 * back to the scene through writeRows.
 */
#include "weightTableModel.h"

#include "HostWeightSource.h"

#include <hevra/HEventMessage.h>
#include <hevra/HFnDagNode.h>
#include <hevra/HFnDependencyNode.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnSkinCluster.h>
#include <hevra/HGlobal.h>
#include <hevra/HItGeometry.h>
#include <hevra/HItMeshVertex.h>
#include <hevra/HItSelectionList.h>
#include <hevra/HMath.h>
#include <hevra/HPlug.h>
#include <hevra/HQtUtil.h>

#include <QSet>

#include <algorithm>
#include <map>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Shared by all model instances. When set, a host selection change reloads the table instead of
// selecting rows, and a load with an empty selection keeps the current table.
bool weightTableModel::autoUpdate = false;
// Set only while setActiveSelectionQuiet changes the selection, so the selection callback ignores
// changes the model makes itself.
bool weightTableModel::muteSelectionCallback = false;

namespace {

const char* const kNoTable = "There is no weight list displayed in the window.";
// Shown when an undo or redo step was kept for a load other than the table now shown.
const char* const kOtherTable = "The table was reloaded since this step; nothing was changed.";

QString toQ(const HString& s)
{
    return QString::fromUtf8(s.asChar());
}

HString nodeName(const HDagPath& path)
{
    return HFnDependencyNode(path.node()).name();
}

// "vtx[12]" -> 12; -1 when the text is not of that form.
int parseVertex(const HString& name)
{
    const std::string& s = name.str();
    // The shortest text accepted is "vtx[0]". An empty bracket pair, a missing prefix or a missing
    // closing bracket gives -1.
    if (s.size() < 6 || s.compare(0, 4, "vtx[") != 0 || s.back() != ']') return -1;
    long v = 0;
    for (size_t i = 4; i + 1 < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
        // Values above the int range give -1 instead of a wrapped int.
        if (v > 0x7fffffffL) return -1;
    }
    return static_cast<int>(v);
}

}  // namespace

weightTableModel::weightTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Each callback gets this model as client data. The ids are kept so the destructor can remove
    // them, because the static callbacks cast client data back to the model.
    selectionChangedCallbackId =
        HEventMessage::addEventCallback("SelectionChanged", &weightTableModel::selectionChangedCallback, this);
    sceneOpenedCallbackId =
        HEventMessage::addEventCallback("SceneOpened", &weightTableModel::sceneOpenedCallback, this);
    // A reset empties the view's selection without a word.
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_selection = TableSelection(); });
}

weightTableModel::~weightTableModel()
{
    HMessage::removeCallback(selectionChangedCallbackId);
    HMessage::removeCallback(sceneOpenedCallbackId);
}

// ---------------------------------------------------------------------------
// Numbers of the precision

double weightTableModel::tolerance() const
{
    // Computes 10 to the power -precision by repeated squaring. For precision 3: n = 3 gives
    // result 0.1 and base 0.01, then n = 1 gives result 0.001, so the tolerance is 0.001. A
    // negative precision such as -2 returns the reciprocal, 100.
    double result = 1.0, base = 0.1;
    for (unsigned int n = static_cast<unsigned int>(std::abs(precision)); n; n >>= 1) {
        if (n & 1) result *= base;
        base *= base;
    }
    return precision < 0 ? 1.0 / result : result;
}

// ---------------------------------------------------------------------------
// Qt model interface

// Cells have no children: a valid parent has no rows or columns.
int weightTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || weightRows().isEmpty() ? 0 : weightRows().size();
}

int weightTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columnNames.length());
}

quint64 weightTableModel::cellKey(int row, int column)
{
    // Puts the row in the high 32 bits and the column in the low 32 bits. Going through quint32
    // stops negative values from sign-extending. Row 2, column 5 gives 0x0000000200000005.
    return (static_cast<quint64>(static_cast<quint32>(row)) << 32) | static_cast<quint32>(column);
}

bool weightTableModel::isLocked(int row, int column) const
{
    // A cell counts as locked when its column, its row or the cell itself is locked. data, flags
    // and getTopRightIndex all use this test.
    return locks.columnLocked(column) || locks.rowLocked(row) || locks.cellLocked(row, column);
}

QVariant weightTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || weightRows().isEmpty()) return QVariant();
    int r = index.row(), c = index.column();
    // View column c reads row entry c + 1 because entry 0 holds the shape index or header marker.
    // A row too short for the column gives no data.
    if (r < 0 || r >= weightRows().size() || c < 0 || c + 1 >= weightRows()[r].size()) return QVariant();
    double v = weightRows()[r][c + 1];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Entries of -1.0 and -2.0 show as empty cells; showsValue applies the same test.
            if (v == -1.0 || v == -2.0) return QString();
            // The text follows the current precision, so 0.12345 at precision 3 shows as 0.123.
            return QString::number(v, 'f', precision);
        case Qt::BackgroundRole:
            // A -1.0 entry is painted in its influence's dormant colour from columnColors, before
            // the lock and value colours are considered.
            if (v == -1.0) return c < columnColors.size() ? QVariant(columnColors[c]) : QVariant();
            if (isLocked(r, c)) return QColor(Qt::gray);
            // Any value at or above half the tolerance gets the cyan background; at precision 3
            // that is 0.0005 and up.
            if (v >= 0.5 * tolerance()) return QColor(Qt::darkCyan);
            return QVariant();
        case Qt::ForegroundRole:
            if (v == -1.0) return QVariant();
            // Every cell of a row whose cached sum misses 1.0 by the tolerance or more is drawn in
            // red, before the lock colour is checked. This relies on m_rowSums being current.
            if (std::fabs(m_rowSums.value(r) - 1.0) >= tolerance()) return QColor(Qt::red);
            if (isLocked(r, c)) return QColor(Qt::black);
            return QVariant();
        default:
            return QVariant();
    }
}

QVariant weightTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // No headers are given while the table is empty, which also covers a load that found no
    // skinCluster.
    if (weightRows().isEmpty() || section < 0) return QVariant();
    if (orientation == Qt::Horizontal) {
        if (section >= static_cast<int>(columnNames.length())) return QVariant();
        switch (role) {
            case Qt::DisplayRole:
                return toQ(columnNames[section]);
            case Qt::BackgroundRole:
                // Locked columns get a gray background and black text, the same as locked cells.
                return locks.columnLocked(section) ? QVariant(QColor(Qt::gray)) : QVariant();
            case Qt::ForegroundRole:
                return locks.columnLocked(section) ? QVariant(QColor(Qt::black)) : QVariant();
            default:
                return QVariant();
        }
    }
    if (section >= weightRows().size()) return QVariant();
    weighttable::ConstRow row = weightRows()[section];
    // Compares the row's count of positive weights with maxInfluences.
    bool tooMany = m_rowPositive.value(section) > maxInfluences;
    switch (role) {
        case Qt::DisplayRole:
            return section < static_cast<int>(rowNames.length()) ? QVariant(toQ(rowNames[section])) : QVariant();
        case Qt::BackgroundRole:
            // The order of the checks sets precedence: a -5.0 marker is red, other header rows
            // stay plain, a sum off by the tolerance is red, too many influences is yellow, and a
            // row lock is gray.
            if (row.isEmpty()) return QVariant();
            if (row[0] == -5.0) return QColor(Qt::red);
            if (row[0] < 0) return QVariant();
            if (std::fabs(m_rowSums.value(section) - 1.0) >= tolerance()) return QColor(Qt::red);
            if (tooMany) return QColor(Qt::yellow);
            if (locks.rowLocked(section)) return QColor(Qt::gray);
            return QVariant();
        case Qt::ForegroundRole:
            if (tooMany || locks.rowLocked(section)) return QColor(Qt::black);
            return QVariant();
        default:
            return QVariant();
    }
}

Qt::ItemFlags weightTableModel::flags(const QModelIndex& index) const
{
    // Indices past the current table get no flags, so a stale index held by a view cannot edit.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return Qt::NoItemFlags;
    // Locked cells stay selectable but lose ItemIsEditable.
    if (isLocked(index.row(), index.column())) return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// ---------------------------------------------------------------------------
// Caches beside the rows

void weightTableModel::refreshRowCache(int r)
{
    const WeightRows& rows = m_table.rows;  // read: no copy of a shared table
    // Also bounded by m_rowSums, so a row added after the last rebuildRowCaches is ignored until
    // the caches are resized.
    if (r < 0 || r >= rows.size() || r >= m_rowSums.size()) return;
    const weighttable::RowStats stats = weighttable::rowStats(rows[r]);
    m_rowSums[r] = stats.sum;
    m_rowPositive[r] = stats.positive;
}

void weightTableModel::rebuildRowCaches()
{
    // Every cache is resized to the row count and refilled from scratch. This must run after any
    // change in the number or order of rows, because data and headerData index the caches by row.
    const int n = weightRows().size();
    m_rowSums.fill(0.0, n);
    m_rowPositive.fill(0, n);
    m_headerOfRow.fill(-1, n);
    m_vertexOfRow.fill(-1, n);
    m_shapeOfRow.fill(-1, n);
    m_shapeHeader.clear();
    m_vertexRows.clear();
    // m_vertexRows has one entry per shape path, each mapping a vertex number to the rows that
    // show it.
    const int shapes = static_cast<int>(shapePaths.length());
    m_vertexRows.resize(shapes);
    // The header index carries forward, so each vertex row takes the nearest header row above it,
    // or -1 before the first header.
    int header = -1;
    for (int r = 0; r < n; ++r) {
        refreshRowCache(r);
        weighttable::ConstRow row = weightRows()[r];
        // A non-vertex row is its own header; the n-th header row found becomes m_shapeHeader[n].
        if (!row.isVertex()) {
            header = r;
            m_headerOfRow[r] = r;
            m_shapeHeader.append(r);
            continue;
        }
        m_headerOfRow[r] = header;
        // The vertex number comes from the row name, so "vtx[12]" gives 12. Rows without a
        // parsable name keep -1 and are left out of the vertex index.
        const int v = r < static_cast<int>(rowNames.length()) ? parseVertex(rowNames[r]) : -1;
        m_vertexOfRow[r] = v;
        const int s = row.shape();
        m_shapeOfRow[r] = s;
        if (v < 0 || s >= shapes) continue;
        VertexRows& rows = m_vertexRows[s];
        // first grows on demand, padded with -1; vertex 40 on a fresh shape resizes it to 41
        // entries.
        if (static_cast<size_t>(v) >= rows.first.size()) rows.first.resize(static_cast<size_t>(v) + 1, -1);
        // The first row for a vertex goes into the flat vector and later rows for the same vertex
        // go into more, so rowsOfVertex returns them in table order.
        if (rows.first[static_cast<size_t>(v)] < 0)
            rows.first[static_cast<size_t>(v)] = r;
        else
            rows.more[v].append(r);
    }
}

// ---------------------------------------------------------------------------
// Lookups

int weightTableModel::getInfluenceIndex(const HObject& skinCluster, const HString& name) const
{
    HDagPathArray paths;
    // Returns the position in this skinCluster's own influence list, matched by short node name,
    // not the model's column number. Gives -1 when the cluster lacks the influence.
    HFnSkinCluster(skinCluster).influenceObjects(paths);
    for (unsigned int i = 0; i < paths.length(); ++i)
        if (nodeName(paths[i]) == name) return static_cast<int>(i);
    return -1;
}

int weightTableModel::getInfluenceColumn(const HDagPath& influence) const
{
    return getInfluenceColumn(influence.fullPathName());
}

int weightTableModel::getInfluenceColumn(const HString& fullPathName) const
{
    // Looks up the column fixed at load time by the influence's full path; gives -1 for an
    // influence not in the table.
    return influenceColumnHash.value(toQ(fullPathName), -1);
}

int weightTableModel::getShapeIndex(const HDagPath& shape) const
{
    HString name = nodeName(shape);
    // Searches from the last shape path backwards, so when several entries share a node name the
    // last one wins.
    for (int n = static_cast<int>(shapePaths.length()) - 1; n >= 0; --n)
        if (nodeName(shapePaths[n]) == name) return n;
    return -1;
}

int weightTableModel::getShapeRow(const HDagPath& shape) const
{
    HString name = nodeName(shape);
    // Compares the shape's node name only with the names of header rows.
    for (int h : m_shapeHeader)
        if (h < static_cast<int>(rowNames.length()) && rowNames[h] == name) return h;
    return -1;
}

int weightTableModel::getShapeHeaderRow(int shape) const
{
    return shape >= 0 && shape < m_shapeHeader.size() ? m_shapeHeader[shape] : -1;
}

int weightTableModel::findShapeHeaderRow(int row) const
{
    // An out-of-range row returns -1 silently; an in-range header row also returns -1 but reports
    // an error.
    if (row < 0 || row >= weightRows().size()) return -1;
    if (!isVertexRow(row)) {
        HGlobal::displayError("There is an error passing in the index.");
        return -1;
    }
    return m_headerOfRow.value(row, -1);
}

bool weightTableModel::isVertexRow(int row) const
{
    // A row is a vertex row when entry 0 holds a shape index of 0 or more.
    return row >= 0 && row < weightRows().size() && !weightRows()[row].isEmpty() && weightRows()[row][0] >= 0;
}

bool weightTableModel::isVertexRow(const QModelIndex& index) const
{
    return index.isValid() && isVertexRow(index.row());
}

bool weightTableModel::showsValue(int row, int column) const
{
    if (row < 0 || row >= weightRows().size() || column < 0 || column + 1 >= weightRows()[row].size()) return false;
    double v = weightRows()[row][column + 1];
    return v != -1.0 && v != -2.0;
}

int weightTableModel::vertexOfRow(int row) const
{
    return m_vertexOfRow.value(row, -1);
}

QVector<int> weightTableModel::rowsOfVertex(int shape, int vertex) const
{
    if (shape < 0 || shape >= m_vertexRows.size() || vertex < 0) return {};
    const VertexRows& rows = m_vertexRows[shape];
    if (static_cast<size_t>(vertex) >= rows.first.size() || rows.first[static_cast<size_t>(vertex)] < 0) return {};
    QVector<int> out{rows.first[static_cast<size_t>(vertex)]};
    // more.value gives an empty list when the vertex has no further rows, so the result then holds
    // only the first row.
    if (!rows.more.isEmpty()) out += rows.more.value(vertex);
    return out;
}

// ---------------------------------------------------------------------------
// Loading

void weightTableModel::clearEditParameters()
{
    // Clears any edit in progress. It runs on each fresh load and on scene open, because the
    // indexes and values kept here refer to the old rows.
    replaceWeight = 0.0;
    replaceRows.clear();
    numMaxRows.clear();
    columnSliderValue = columnShiftValue = 0.0;
    columnAbsoluteMode = false;
    editValues.clear();
    editIndexes.clear();
    paintSmoothLockedColumns.clear();
    targetShapes.clear();
    targetColumn = 0;
    paintSmoothOpacity = 0.0;
    smoothCommandText.clear();
}

void weightTableModel::refreshSkinClusterData()
{
    // The backups are taken inside the reset and before anything is cleared, so the previous load
    // stays available to undoLoad.
    beginResetModel();
    backupHeaderData();
    backupSceneObjects();
    backupWeightRows();
    HSelectionList list;
    HGlobal::getActiveSelectionList(list, false);
    // With autoUpdate on, an empty selection keeps the current table, but the column names, caches
    // and rounding below still run.
    bool load = !autoUpdate || !list.isEmpty();
    if (load) {
        skinClusters.clear();
        shapePaths.clear();
        shapeComponents.clear();
        rowNames.clear();
        influencePaths.clear();
        influenceColumnHash.clear();
        weightRows().clear();
        for (HItSelectionList it(list); !it.isDone(); it.next()) {
            HDagPath path;
            HObject component;
            // Selection items that are not DAG objects are skipped.
            if (!it.getDagPath(path, component)) continue;
            bool vertexSelection = !component.isNull() && component.apiType() == HFn::typeMeshVertexComponent;
            // Only whole objects and mesh vertex selections are kept.
            if (!component.isNull() && !vertexSelection) continue;  // faces, edges: nothing
            // A selected transform is extended to its shape so that instObjGroups is found on the
            // shape node.
            if (path.hasFn(HFn::typeTransform)) path.extendToShape();
            HFnDependencyNode shapeFn(path.node());
            // Walks from the shape's instance groups through their object group connections to
            // object sets. From each set's usedBy plug it follows incoming connections to
            // skinCluster nodes.
            HPlug groups = shapeFn.findPlug("instObjGroups");
            HIntArray instances;
            groups.getExistingArrayAttributeIndices(instances);
            for (int i : instances) {
                HPlug objectGroups = groups.elementByLogicalIndex(static_cast<unsigned int>(i)).child(0);
                HIntArray members;
                objectGroups.getExistingArrayAttributeIndices(members);
                for (int j : members) {
                    HPlug color = objectGroups.elementByLogicalIndex(static_cast<unsigned int>(j)).child(2);
                    HPlugArray sources;
                    color.connectedTo(sources, true, false);
                    for (const HPlug& source : sources) {
                        HObject set = source.node();
                        if (!set.hasFn(HFn::typeObjectSet)) continue;
                        HPlug usedBy = HFnDependencyNode(set).findPlug("usedBy");
                        HIntArray users;
                        usedBy.getExistingArrayAttributeIndices(users);
                        for (int k : users) {
                            HPlugArray feeds;
                            usedBy.elementByLogicalIndex(static_cast<unsigned int>(k)).connectedTo(feeds, true, false);
                            for (const HPlug& feed : feeds) {
                                HObject skin = feed.node();
                                if (!skin.hasFn(HFn::typeSkinCluster)) continue;
                                // Each skinCluster found adds one entry to the parallel lists
                                // skinClusters, shapePaths and shapeComponents. A shape can
                                // therefore appear more than once, and the index into these lists
                                // is what rows store in entry 0.
                                skinClusters.append(skin);
                                shapePaths.append(path);
                                shapeComponents.append(component);
                                HDagPathArray influences;
                                HFnSkinCluster(skin).influenceObjects(influences);
                                // Influences from all clusters merge into one column set keyed by
                                // full path, in first-seen order. Clusters with influences A, B
                                // and B, C give columns A, B, C.
                                for (const HDagPath& influence : influences) {
                                    QString full = toQ(influence.fullPathName());
                                    if (influenceColumnHash.contains(full)) continue;
                                    influenceColumnHash.insert(full, static_cast<int>(influencePaths.length()));
                                    influencePaths.append(influence);
                                }
                            }
                        }
                    }
                }
            }
        }
        // Each load gets a new id; history entries tagged with an older id are refused by
        // tableMatches.
        m_tableId = ++m_loadCounter;
        // When no skinCluster is found, the row table stays cleared.
        if (skinClusters.length() > 0) buildRows(true);
        clearEditParameters();
    }
    columnNames.clear();
    columnColors.clear();
    // Column names are short node names, and writeRows maps columns back to cluster influences by
    // these names.
    for (const HDagPath& influence : influencePaths) {
        HFnDagNode fn(influence);
        columnNames.append(fn.name());
        HColor color = fn.dormantColor();
        QColor q;
        q.setRgbF(color.r, color.g, color.b, 1.0);
        columnColors.append(q);
    }
    // Tags the rows now shown with the table id, including when the load was skipped.
    m_rowsTable = m_tableId;
    rebuildRowCaches();
    // Rounding runs after the caches are rebuilt and refreshes each row's sum and count itself.
    if (!weightRows().isEmpty()) roundWeightRows();
    if (load) {
        // Read from the scene as a reload reads it.
        m_readAll = false;
        m_aroundRows.clear();
    }
    endResetModel();
}

void weightTableModel::buildRows(bool markSums)
{
    // The width is one more than the influence count because entry 0 of every row holds the shape
    // index or header marker.
    weightRows().reset(static_cast<int>(influencePaths.length()) + 1);
    for (int n = 0; n < static_cast<int>(skinClusters.length()); ++n) readShapeRows(n, markSums);
}

void weightTableModel::readShapeRows(int n, bool markSums)
{
    const HDagPath& path = shapePaths[n];
    // The header row is named after the shape's node name; the vertex names follow once all slices
    // are read.
    if (markSums) rowNames.append(nodeName(path));
    const int header = weightRows().size();
    weightRows().appendRow(weighttable::kHeader);

    // The vertices in table order: the component's elements that the shape
    // has, or every vertex of the shape.
    std::vector<int> vertices;
    const HObject& component = shapeComponents[n];
    // A whole-object selection reads every vertex the geometry iterator gives. A vertex selection
    // keeps its elements in component order and drops any index not below the mesh's vertex count.
    if (component.isNull()) {
        for (HItGeometry it(path); !it.isDone(); it.next()) vertices.push_back(it.index());
    } else {
        int count = 0;
        // Counts the mesh's vertices to get the upper bound for the component's elements.
        for (HItMeshVertex it(path); !it.isDone(); it.next()) ++count;
        HFnSingleIndexedComponent fn(component);
        const int elements = fn.elementCount();
        vertices.reserve(static_cast<size_t>(elements));
        for (int k = 0; k < elements; ++k) {
            const int v = fn.element(k);
            if (v >= 0 && v < count) vertices.push_back(v);
        }
    }
    if (markSums) rowNames.vector().reserve(rowNames.vector().size() + vertices.size());
    weightRows().reserve(weightRows().size() + static_cast<int>(vertices.size()));

    // Read in slices, so that the weights of a big shape are never held
    // twice at once.
    HostSource source(*this);
    const double tol = tolerance();
    bool offSum = false;
    // 20000 vertices, for example, are read as slices of 8192, 8192 and 3616 rows.
    const size_t slice = 8192;
    std::vector<int> part, rows;
    for (size_t from = 0; from < vertices.size(); from += slice) {
        const size_t to = std::min(vertices.size(), from + slice);
        part.assign(vertices.begin() + static_cast<long>(from), vertices.begin() + static_cast<long>(to));
        rows.clear();
        const int first = weightRows().size();
        // New rows start filled with kNoInfluence. Entry 0 is then set to the shape index n so
        // they count as vertex rows of this shape.
        weightRows().appendRows(static_cast<int>(to - from), weighttable::kNoInfluence);
        for (int r = first; r < weightRows().size(); ++r) {
            rows.push_back(r);
            weightRows()[r][0] = n;
        }
        // When a slice fails to read, its rows keep their starting values and are left out of the
        // offSum check.
        if (!weighttable::readRows(source, n, part, rows, weightRows())) continue;
        for (int r : rows)
            if (std::fabs(weighttable::rowSum(weightRows()[r]) - 1.0) >= tol) offSum = true;
    }
    if (markSums) {
        std::vector<HString>& names = rowNames.vector();
        // 24 characters hold "vtx[", any int, the closing bracket and the terminator.
        char text[24];
        for (int v : vertices) {
            // Names are appended in row order, so rowNames[r] names row r.
            std::snprintf(text, sizeof text, "vtx[%d]", v);
            names.emplace_back(text);
        }
    }
    // The header of a shape with an off-sum vertex gets kMarkedHeader in entry 0.
    if (markSums && offSum) weightRows()[header][0] = weighttable::kMarkedHeader;
}

// ---------------------------------------------------------------------------
// Rounding

void weightTableModel::roundWeightRows()
{
    m_stopRow = -1;
    // With fewer than two entries a row has no influence column, so nothing is rounded.
    if (weightRows().width() < 2) {
        HGlobal::displayError("This row doesn't have more than 2 columns.");
        HGlobal::displayError("There is something wrong accessing weight data.");
    } else if ((m_stopRow = weighttable::roundTable(weightRows(), precision)) >= 0) {
        HGlobal::displayError("There is something wrong accessing weight data.");
    }
    // Rounding changes sums and positive counts, so every row's cache is refreshed even when
    // rounding stopped early.
    for (int r = 0; r < weightRows().size(); ++r) refreshRowCache(r);
}

// ---------------------------------------------------------------------------
// History

void weightTableModel::backupWeightRows()
{
    // Each backup keeps one earlier state of its part; undoLoad and redoLoad restore the three
    // parts together.
    history.backup(m_table);
}

void weightTableModel::backupHeaderData()
{
    headerHistory.backup(m_headers);
}

void weightTableModel::backupSceneObjects()
{
    objectHistory.backup(m_objects);
}

bool weightTableModel::tableMatches(quint64 table) const
{
    // A step recorded for the table now shown is accepted; otherwise the user is told and nothing
    // changes.
    if (table == m_tableId) return true;
    HGlobal::displayError(kOtherTable);
    return false;
}

void weightTableModel::notifyAllRows()
{
    // With fewer than two rows only a layout change is announced.
    if (weightRows().size() < 2) {
        emit layoutAboutToBeChanged();
        emit layoutChanged();
        return;
    }
    int last = weightRows().size() - 1;
    // The last row's width sets the right-most view column, n - 2, because entry 0 is not shown.
    int n = weightRows()[last].size();
    if (n == 0) {
        HGlobal::displayError("Nothing to undo, there is something wrong with getting the bottomRight Index!");
        return;
    }
    QModelIndex from = index(0, 0), to = index(last, n - 2);
    // An empty role list tells views that every role may have changed, so colours refresh along
    // with text.
    if (from.isValid() && to.isValid()) emit dataChanged(from, to, {});
    emit headerDataChanged(Qt::Vertical, 0, last);
    if (n >= 2 && n - 2 < columnCount()) emit headerDataChanged(Qt::Horizontal, 0, n - 2);
}

// Puts the undo side (or the redo side) of the one-step history into the
// table and announces it: a change of the row count as a reset.
void weightTableModel::stepHistory(bool undo)
{
    const Snapshot& from = undo ? history.undoSide() : history.redoSide();
    // When an outer undoLoad or redoLoad already holds a reset, no nested reset is started.
    const bool reset = !m_inReset && from.rows.size() != weightRows().size();
    if (reset) beginResetModel();
    undo ? history.undo(m_table) : history.redo(m_table);
    m_readAll = true;  // rows kept, not read from the scene as it stands
    // Caches are rebuilt for the restored rows before the reset ends, so views read current sums.
    rebuildRowCaches();
    if (reset) endResetModel();
}

void weightTableModel::undoWeightRows()
{
    if (!tableMatches(undoRows.table)) return;
    // Decided before the step. notifyAllRows runs only when neither an outer reset nor a change in
    // row count took place, because a reset already refreshes the views.
    bool reset = m_inReset || undoRows.rows.size() != weightRows().size();
    stepHistory(true);
    // Restored rows are written back to the scene, unlike in undoDisplayedRows.
    if (!weightRows().isEmpty()) writeWeightRows();
    if (!reset) notifyAllRows();
}

void weightTableModel::redoWeightRows()
{
    if (!tableMatches(redoRows.table)) return;
    bool reset = m_inReset || redoRows.rows.size() != weightRows().size();
    stepHistory(false);
    if (!weightRows().isEmpty()) writeWeightRows();
    if (!reset) notifyAllRows();
}

void weightTableModel::undoDisplayedRows()
{
    if (!tableMatches(undoRows.table)) return;
    // Only the table changes here, not the scene. With an unchanged row count the step is
    // announced as a layout change around it.
    bool reset = undoRows.rows.size() != weightRows().size();
    if (!reset) emit layoutAboutToBeChanged();
    stepHistory(true);
    if (weightRows().isEmpty()) HGlobal::displayError("There is a problem with restoring weight data.");
    if (!reset) emit layoutChanged();
}

void weightTableModel::redoDisplayedRows()
{
    if (!tableMatches(redoRows.table)) return;
    bool reset = redoRows.rows.size() != weightRows().size();
    if (!reset) emit layoutAboutToBeChanged();
    stepHistory(false);
    if (weightRows().isEmpty()) HGlobal::displayError("There is a problem with restoring weight data.");
    if (!reset) emit layoutChanged();
}

void weightTableModel::undoHeaderData()
{
    headerHistory.undo(m_headers);
}

void weightTableModel::redoHeaderData()
{
    headerHistory.redo(m_headers);
}

void weightTableModel::undoSceneObjects()
{
    objectHistory.undo(m_objects);
    m_readAll = true;
}

void weightTableModel::redoSceneObjects()
{
    objectHistory.redo(m_objects);
    m_readAll = true;
}

// A load's undo and redo: the three steps as one reset, refused when the
// rows kept belong to another load than the objects kept.
void weightTableModel::undoLoad()
{
    // Refused when the kept rows come from a different load than the kept scene objects, since
    // restoring both would mix two tables.
    if (undoRows.table != objectHistory.undoSide().table) {
        HGlobal::displayError(kOtherTable);
        return;
    }
    beginResetModel();
    // m_inReset makes stepHistory skip its own reset and undoWeightRows skip notifyAllRows,
    // because this outer reset covers both.
    m_inReset = true;
    undoHeaderData();
    undoSceneObjects();
    // The weight step runs last because it writes to the scene using the lists as the header and
    // object steps left them.
    undoWeightRows();
    m_inReset = false;
    endResetModel();
}

void weightTableModel::redoLoad()
{
    if (redoRows.table != objectHistory.redoSide().table) {
        HGlobal::displayError(kOtherTable);
        return;
    }
    beginResetModel();
    m_inReset = true;
    redoHeaderData();
    redoSceneObjects();
    redoWeightRows();
    m_inReset = false;
    endResetModel();
}

void weightTableModel::writeWeightRows()
{
    writeRows(weightRows());
}

void weightTableModel::writeRows(const WeightRows& rows)
{
    // The scene takes rows that were not read from it: the next reload
    // reads the whole table.
    m_readAll = true;
    const int columns = static_cast<int>(columnNames.length());
    const int shapes = static_cast<int>(skinClusters.length());
    // The influence of each column in each skinCluster, looked up once.
    QVector<QVector<int>> influenceOf(shapes);
    // Consecutive rows of one shape with the same influences are written in
    // one call, vertex after vertex, as row after row would write them.
    struct Batch {
        int shape = -1;
        HIntArray influences;
        HDoubleArray values;
        QVector<int> vertices;
        QSet<int> seen;
    } batch;
    // Builds a vertex component from the given numbers and sets their weights for the listed
    // influences in one call. values holds count entries, laid out vertex after vertex.
    auto write = [this](int shape, const QVector<int>& vertices, const HIntArray& influences, const double* values,
                        size_t count) {
        HFnSingleIndexedComponent fn;
        HObject component = fn.create(HFn::typeMeshVertexComponent);
        for (int v : vertices) fn.addElement(v);
        HDoubleArray written;
        written.vector().assign(values, values + count);
        return HFnSkinCluster(skinClusters[shape])
            .setWeights(shapePaths[shape], component, influences, written, true, nullptr);
    };
    auto flush = [&] {
        // A shape of -1 marks an empty batch, so flush does nothing before the first row or right
        // after a flush.
        if (batch.shape < 0) return;
        const double* all = batch.values.vector().data();
        if (!write(batch.shape, batch.vertices, batch.influences, all, batch.values.length())) {
            // A vertex the shape no longer has: each row on its own.
            const size_t n = batch.influences.length();
            // Vertex i's values start at i times the influence count; with 3 influences, the
            // second vertex uses entries 3 to 5.
            for (int i = 0; i < batch.vertices.size(); ++i)
                write(batch.shape, {batch.vertices[i]}, batch.influences, all + static_cast<size_t>(i) * n, n);
        }
        batch.shape = -1;
    };
    HIntArray influences;
    HDoubleArray values;
    for (int r = 0; r < rows.size(); ++r) {
        weighttable::ConstRow row = rows[r];
        // Header rows, whose entry 0 is below 0, carry no weights and are skipped.
        if (row.isEmpty() || static_cast<int>(row[0]) < 0 || row[0] < 0) continue;
        int s = static_cast<int>(row[0]);
        // A shape index past the lists stops the whole write after flushing the rows batched so
        // far; earlier calls stay written.
        if (s >= shapes || s >= static_cast<int>(shapePaths.length())) {
            flush();
            HGlobal::displayInfo("Weight list length and Joint list length doesn't match for this component.");
            return;
        }
        int vertex = r < static_cast<int>(rowNames.length()) ? parseVertex(rowNames[r]) : -1;
        if (vertex < 0) {
            flush();
            HGlobal::displayError("There is some error with parsing the vertex index value.");
            return;
        }
        // Each cluster's column-to-influence map is built on its first row, with -1 for a column
        // whose influence the cluster lacks.
        if (influenceOf[s].isEmpty()) {
            influenceOf[s].fill(-1, columns);
            for (int c = 0; c < columns; ++c) influenceOf[s][c] = getInfluenceIndex(skinClusters[s], columnNames[c]);
        }
        influences.clear();
        values.clear();
        // Negative entries are not written. A non-negative value in a column the cluster lacks
        // leaves the two lists with different lengths, which stops the write below.
        for (int c = 0; c < columns && c + 1 < row.size(); ++c) {
            if (row[c + 1] < 0) continue;
            values.append(row[c + 1]);
            if (influenceOf[s][c] >= 0) influences.append(influenceOf[s][c]);
        }
        if (influences.length() != values.length()) {
            flush();
            HGlobal::displayInfo("Weight list length and Joint list length doesn't match for this component.");
            return;
        }
        // A new batch starts on a change of shape or influence list, or on a vertex already in the
        // batch. For example, vtx[0] and vtx[1] of shape 0 with influences {0, 2} go out as one
        // call with four values, while vtx[2] with {0, 1} starts a new batch.
        if (batch.shape != s || batch.influences.vector() != influences.vector() || batch.seen.contains(vertex)) {
            flush();
            batch.shape = s;
            batch.influences = influences;
            batch.values.clear();
            batch.vertices.clear();
            batch.seen.clear();
        }
        batch.vertices.append(vertex);
        batch.seen.insert(vertex);
        batch.values.vector().insert(batch.values.vector().end(), values.vector().begin(), values.vector().end());
    }
    // Writes the last batch after the loop.
    flush();
}

// ---------------------------------------------------------------------------
// Selection

HString weightTableModel::selectionItem(int row) const
{
    if (!isVertexRow(row) || row >= static_cast<int>(rowNames.length())) return HString();
    // Builds "shape.vtx[N]" from the row's shape node name and its row name.
    int s = static_cast<int>(weightRows()[row][0]);
    if (s >= static_cast<int>(shapePaths.length())) return HString();
    HString item = nodeName(shapePaths[s]);
    item += ".";
    item += rowNames[row];
    return item;
}

void weightTableModel::selectionChangedCallback(void* clientData)
{
    auto* model = static_cast<weightTableModel*>(clientData);
    // The first selection change after a scene open is ignored, and the flag is cleared.
    if (model->sceneJustOpened) {
        model->sceneJustOpened = false;
        return;
    }
    // Skipped while skin paint smooth mode is on or while setActiveSelectionQuiet is changing the
    // selection.
    if (model->skinPaintSmoothMode || muteSelectionCallback) return;
    if (autoUpdate) {
        model->refreshSkinClusterData();
    } else {
        // The rows of the vertices the host selected, each once, in the
        // order of the host's selection.
        HSelectionList list;
        HGlobal::getActiveSelectionList(list, true);
        QList<int> rows;
        QSet<int> taken;
        for (HItSelectionList it(list); !it.isDone(); it.next()) {
            HDagPath path;
            HObject component;
            it.getDagPath(path, component);
            // Only components on mesh shapes are mapped to rows.
            if (component.isNull() || !path.hasFn(HFn::typeMesh)) continue;
            HIntArray elements;
            HFnSingleIndexedComponent(component).getElements(elements);
            // The shape is found by node name, so the last shape path with that name is used.
            int n = model->getShapeIndex(path);
            // Nothing is collected for a shape not in the table or for a table with no columns.
            if (n < 0 || model->columnCount() == 0) continue;
            for (int e : elements)
                for (int r : model->rowsOfVertex(n, e))
                    if (!taken.contains(r)) {
                        taken.insert(r);
                        rows.append(r);
                    }
        }
        // Emitted even when no rows were found.
        emit model->rowsToSelect(rows);
    }
    // Both branches end by running the host's refresh command.
    HGlobal::executeCommand("refresh");
}

void weightTableModel::sceneOpenedCallback(void* clientData)
{
    auto* model = static_cast<weightTableModel*>(clientData);
    // Empties the table inside a reset and gives it a new id, so undo steps kept from the previous
    // scene fail tableMatches.
    model->beginResetModel();
    model->skinClusters.clear();
    model->shapePaths.clear();
    model->shapeComponents.clear();
    model->influencePaths.clear();
    model->columnNames.clear();
    model->weightRows().clear();
    model->m_tableId = model->m_rowsTable = ++model->m_loadCounter;
    model->clearEditParameters();
    model->m_aroundRows.clear();
    model->rebuildRowCaches();
    model->endResetModel();
    // Set after the reset so that the next selection change is ignored by
    // selectionChangedCallback.
    model->sceneJustOpened = true;
}

HStatus weightTableModel::setActiveSelectionQuiet(const HSelectionList& list)
{
    // An empty list leaves the host selection unchanged and reports success.
    if (list.isEmpty()) return HStatus::statusSuccess;
    bool keep = autoUpdate;
    // autoUpdate is cleared and the callback muted, so a selection callback that runs during the
    // change neither reloads the table nor selects rows. autoUpdate is restored afterwards.
    autoUpdate = false;
    muteSelectionCallback = true;
    HStatus status = HGlobal::setActiveSelectionList(list, HGlobal::listAdjustReplace);
    muteSelectionCallback = false;
    autoUpdate = keep;
    return status;
}

void weightTableModel::mirrorRows(const std::vector<int>& rows)
{
    // Clears the hilite list so that influences hilited by a column selection do not stay on.
    HGlobal::setHiliteList(HSelectionList());
    HSelectionList list;
    // Header rows are skipped; only vertex rows add shape.vtx[N] items.
    for (int r : rows)
        if (isVertexRow(r)) {
            HString item = selectionItem(r);
            if (!item.isEmpty()) list.add(item);
        }
    setActiveSelectionQuiet(list);
    HGlobal::executeCommand("refresh");
}

void weightTableModel::cellSelected(QModelIndex)
{
    if (!hilightOn) return;
    std::vector<int> rows;
    // The index argument is ignored; the rows of all cells in the current selection are mirrored,
    // one item per cell.
    for (const weighttable::Cell& cell : m_selection.cells()) rows.push_back(cell.row);
    mirrorRows(rows);
}

void weightTableModel::multiCellSelected()
{
    // Mirrors the selection, then takes the top-right counting cell's value as the original value.
    cellSelected(QModelIndex());
    updateOrigValue();
}

void weightTableModel::rowHeaderSelected(int)
{
    // Only rows selected whole are mirrored.
    if (hilightOn) mirrorRows(m_selection.wholeRows());
    updateOrigValue();
}

void weightTableModel::columnHeaderSelected(int)
{
    if (hilightOn) {
        // The hilite list is rebuilt from empty. Each wholly selected column's influence name is
        // added in turn by reading the list, adding the name and writing it back.
        HGlobal::setHiliteList(HSelectionList());
        for (int column : m_selection.wholeColumns()) {
            if (column >= static_cast<int>(columnNames.length())) continue;
            HSelectionList hilite;
            HGlobal::getHiliteList(hilite);
            hilite.add(columnNames[column]);
            HGlobal::setHiliteList(hilite);
        }
    }
    updateOrigValue();
}

void weightTableModel::updateOrigValue()
{
    QModelIndex r = getTopRightIndex();
    // Returns without change when no cell counts or the cell lies outside its row.
    if (!r.isValid() || r.row() >= weightRows().size() || r.column() + 1 >= weightRows()[r.row()].size()) return;
    // Reads entry column + 1 because entry 0 is not shown.
    setOrigValue(weightRows()[r.row()][r.column() + 1]);
}

QModelIndex weightTableModel::getTopRightIndex() const
{
    // The first counting cell, then the right-most column (its first cell
    // on ties), then the top-most cell of that column.
    const QSet<int> hidden = filterOn ? QSet<int>(zeroColumns.begin(), zeroColumns.end()) : QSet<int>();
    bool found = false;
    weighttable::Cell best;
    auto counts = [&](const weighttable::Cell& cell) {
        if (isLocked(cell.row, cell.column) || hidden.contains(cell.column)) return false;
        return showsValue(cell.row, cell.column);
    };
    for (const weighttable::TableSelection::Range& range : m_selection.ranges())
        for (int r = range.top; r <= range.bottom; ++r)
            for (int c = range.left; c <= range.right; ++c) {
                const weighttable::Cell cell{r, c};
                if (!counts(cell)) continue;
                // For example, counting cells (0,1), (3,2) and (1,2) give (1,2): column 2 beats
                // column 1, then row 1 beats row 3.
                if (!found || c > best.column || (c == best.column && r < best.row)) best = cell;
                found = true;
            }
    return found ? index(best.row, best.column) : QModelIndex();
}

void weightTableModel::setUpColumn()
{
    if (weightRows().isEmpty()) return;
    zeroColumns.clear();
    const WeightRows& rows = m_table.rows;
    // View columns leave out entry 0, so a table of width 4 has 3 columns.
    const int columns = std::max(rows.width() - 1, 0);
    // Rows are looked at, a few hundred at a time, until every column has
    // shown a weight above 0.
    std::vector<char> positive(size_t(columns), 0);
    char* seen = positive.data();
    for (int r = 0; r < rows.size();) {
        // Scans blocks of 256 rows and stops after the first block by which every column has shown
        // a value above 0. A column is listed as zero only when no scanned row gives it a weight
        // above 0.
        for (const int end = std::min(rows.size(), r + 256); r < end; ++r) {
            // The pointer starts past entry 0; entries of -1.0, -2.0 and 0 all count as not
            // positive.
            const double* v = rows[r].begin() + 1;
            for (int c = 0; c < columns; ++c) seen[c] |= v[c] > 0.0;
        }
        // With no columns, all_of is true at once, so the scan ends after the first block.
        if (std::all_of(positive.begin(), positive.end(), [](char p) { return p != 0; })) break;
    }
    for (int c = 0; c < columns; ++c)
        if (!positive[size_t(c)]) zeroColumns.append(c);
    // With the filter off an empty list is sent, so no column is hidden.
    emit columnsToHide(filterOn ? zeroColumns : QList<int>());
}

void weightTableModel::toggleFilter(bool checked)
{
    // The filter state is kept even when no table is shown.
    filterOn = checked;
    if (weightRows().isEmpty()) {
        HGlobal::displayError(kNoTable);
        return;
    }
    setUpColumn();
}

void weightTableModel::toggleHilight(bool checked)
{
    // The hilite and the host selection below are rebuilt from this copy of the view's selection.
    const TableSelection selection = m_selection;
    hilightOn = checked;
    if (weightRows().isEmpty()) {
        HGlobal::displayError(kNoTable);
        return;
    }
    // Turning hilite off refreshes and empties the hilite list; the host selection is left as it
    // is.
    if (!checked) {
        HGlobal::executeCommand("refresh");
        HGlobal::setHiliteList(HSelectionList());
        return;
    }
    const std::vector<int> rows = selection.wholeRows(), columns = selection.wholeColumns();
    // Hilites the influences of all wholly selected columns; columnHeaderSelected does not use its
    // argument.
    if (!columns.empty()) columnHeaderSelected(columns.front());
    const QSet<int> rowSet(rows.begin(), rows.end()), columnSet(columns.begin(), columns.end());
    HSelectionList list;
    for (int r : rows)
        if (isVertexRow(r)) list.add(selectionItem(r));
    // A single cell adds its vertex only when neither its row nor its column was selected whole.
    // Whole-row vertices are therefore not added twice, and cells in a whole column add no vertex.
    for (const weighttable::Cell& cell : selection.cells())
        if (!rowSet.contains(cell.row) && !columnSet.contains(cell.column) && isVertexRow(cell.row))
            list.add(selectionItem(cell.row));
    setActiveSelectionQuiet(list);
    HGlobal::executeCommand("refresh");
}

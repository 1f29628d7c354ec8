// The data behind the skin-weight table editor: one column per influence of
// the loaded skinClusters, one row per loaded vertex with a header row in
// front of each shape's vertices. It loads the table from the host's active
// selection, rounds it, answers the view, keeps a one-step history of the
// table, follows the host selection and keeps the lock lists.
//
// Layout of weightRows (C columns, every row C + 1 doubles): a header row
// holds -1.0 everywhere (element 0 is -5.0 when a vertex of the shape did
// not sum to 1 at load); a vertex row holds the shape number in element 0
// and in element c + 1 the weight of column c, or -2.0 when that influence
// does not drive the shape's skinCluster.
//
// Every snapshot (undo, redo, cached and rounded rows, the unlocked lists)
// remembers the table it was taken from (a load counter); a step that would
// apply a snapshot to another table is refused.
//
// The model never looks at a view. Every operation on the selection works
// on the selection the view reported last (setSelection: the window's link
// reports each change). What the view should select or hide the model says
// through signals (rowsToSelect, columnsToHide).
#pragma once

#include "table/History.h"
#include "table/Locks.h"
#include "table/Rounding.h"
#include "table/TableSelection.h"
#include "table/WeightRows.h"

#include <hevra/HArrays.h>
#include <hevra/HDagPath.h>
#include <hevra/HMessage.h>
#include <hevra/HObject.h>
#include <hevra/HSelectionList.h>
#include <hevra/HString.h>

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QSet>
#include <QVector>

#include <functional>
#include <vector>

// A row copied out of the table; the table itself (one block of doubles).
using WeightRow = QVector<double>;
using WeightRows = weighttable::WeightRows;
using TableSelection = weighttable::TableSelection;

class weightTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit weightTableModel(QObject* parent = nullptr);
    ~weightTableModel() override;

    // Qt model interface.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Loading and rounding.
    // The rows read again from the loaded shapes and rounded as a load
    // rounds them (same rows, same columns): what the command runs after
    // every write and undo. While one of the model's edits runs the command,
    // the same pass reads the edit's cells and rounds each of their rows
    // around its cell's column.
    void reloadWeightRows();
    // The same, told which vertices (by shape number) the command wrote on
    // the table of load `table`: only the rows that can differ from a whole
    // reload are read.
    using WrittenVertices = QHash<int, std::vector<int>>;
    void reloadWeightRows(quint64 table, const WrittenVertices& written);
    void roundWeightRows();
    void roundWeightRow(int precisionNum, int row, int column);
    // Re-reads the row of `index` from its skinCluster and rounds it around
    // the index's column (another cell takes the rounding remainder).
    void updateWeightRow(const QModelIndex& index);
    // updateWeightRow for every index in order, with one weight read per
    // shape and one change notice for the rows touched.
    void updateWeightCells(const QList<QModelIndex>& indexes);

    // Lookups.
    int getInfluenceIndex(const HObject& skinCluster, const HString& name) const;
    int getInfluenceColumn(const HDagPath& influence) const;
    int getInfluenceColumn(const HString& fullPathName) const;
    int getShapeIndex(const HDagPath& shape) const;
    // The first header row whose text is the shape's node name. Two loads of
    // one shape share the name: address a shape by its number instead.
    int getShapeRow(const HDagPath& shape) const;
    // The header row of shape number `shape`; -1 when there is none.
    int getShapeHeaderRow(int shape) const;
    int findShapeHeaderRow(int row) const;
    bool isVertexRow(const QModelIndex& index) const;
    bool isVertexRow(int row) const;
    // The vertex index of a vertex row (its header text), -1 for none.
    int vertexOfRow(int row) const;
    // The rows of vertex `vertex` of shape number `shape`, in table order.
    QVector<int> rowsOfVertex(int shape, int vertex) const;

    // Accessors for the command and the window.
    HObjectArray getSkinClusters() const { return skinClusters; }
    HDagPathArray getShapePaths() const { return shapePaths; }
    HObjectArray getShapeComponents() const { return shapeComponents; }
    HDagPathArray getInfluencePaths() const { return influencePaths; }
    WeightRows& getWeightRows() { return m_table.rows; }
    const HStringArray& getRowNames() const { return rowNames; }
    const HStringArray& getColumnNames() const { return columnNames; }
    int getPrecision() const { return precision; }
    int getLastPrecision() const { return lastPrecision; }
    int getMaxInfluences() const { return maxInfluences; }
    static bool getAutoUpdate() { return autoUpdate; }
    // The selection of the window's view, reported by the window whenever
    // it changes: what the operations without a selection work on.
    void setSelection(const TableSelection& selection) { m_selection = selection; }
    const TableSelection& getSelection() const { return m_selection; }
    const QList<int>& getLockedColumns() const { return lockedColumns; }
    const QList<QList<int>>& getLockedCells() const { return lockedCells; }
    const QList<int>& getLockedRows() const { return lockedRows; }
    const weighttable::LockLists& getLocks() const { return locks; }
    double getReplaceWeight() const { return replaceWeight; }
    // The rows the replace floods: the vertex rows of its shape that no
    // lock keeps.
    const QList<int>& getReplaceRows() const { return replaceRows; }
    QList<int> getNumMaxRows() const { return numMaxRows; }
    double getColumnSliderValue() const { return columnSliderValue; }
    double getColumnShiftValue() const { return columnShiftValue; }
    bool getColumnAbsoluteMode() const { return columnAbsoluteMode; }
    QList<double>& getEditValues() { return editValues; }
    QList<QModelIndex>& getEditIndexes() { return editIndexes; }
    QList<int> getPaintSmoothLockedColumns() const { return paintSmoothLockedColumns; }
    QList<int>& getTargetShapes() { return targetShapes; }
    int getTargetColumn() const { return targetColumn; }
    double getPaintSmoothOpacity() const { return paintSmoothOpacity; }
    HString getSmoothCommandText() const { return smoothCommandText; }
    double getOrigValue() const { return origValue; }
    void setOrigValue(double value) { origValue = value; }
    bool getFilterOn() const { return filterOn; }
    bool getHilightOn() const { return hilightOn; }
    const QList<int>& getZeroColumns() const { return zeroColumns; }
    // The load counter of the table shown.
    quint64 tableId() const { return m_tableId; }

    // Whether cell (row, column) is locked by a column, row or cell lock.
    bool isLocked(int row, int column) const;
    // Number formats and thresholds of the precision.
    double tolerance() const;

    // History (one step).
    void backupWeightRows();
    void backupHeaderData();
    void backupSceneObjects();
    void undoWeightRows();
    void redoWeightRows();
    void undoDisplayedRows();
    void redoDisplayedRows();
    void undoHeaderData();
    void redoHeaderData();
    void undoSceneObjects();
    void redoSceneObjects();
    void writeWeightRows();
    // The window's undo and redo of a load: the three steps as one reset.
    void undoLoad();
    void redoLoad();

    // Selection.
    HStatus setActiveSelectionQuiet(const HSelectionList& list);
    QModelIndex getTopRightIndex() const;
    static void selectionChangedCallback(void* clientData);
    static void sceneOpenedCallback(void* clientData);

    // Locks: again what the last newUnlockAll unlocked.
    void relockAll();
    const QList<int>& getUnlockedColumns() const { return unlockedColumns; }
    const QList<int>& getUnlockedRows() const { return unlockedRows; }
    const QList<QList<int>>& getUnlockedCells() const { return unlockedCells; }

signals:
    void topRightCellDataChanged(double newValue, double lastValue, double origValue);
    // The rows of the vertices selected in the host, each once: the view
    // selects them whole in place of its selection, the first one becoming
    // its current row (none: the view's selection is cleared).
    void rowsToSelect(const QList<int>& rows);
    // The columns the view hides; it shows every other one at the header's
    // default section size.
    void columnsToHide(const QList<int>& columns);

public slots:
    void refreshSkinClusterData();
    void cellSelected(QModelIndex index);
    void multiCellSelected();
    void columnHeaderSelected(int logicalIndex);
    void rowHeaderSelected(int logicalIndex);
    void toggleFilter(bool checked);
    void toggleHilight(bool checked);
    void lockSelected();
    void unlockSelected();
    void unlockAll();
    void newLockSelected();
    void newUnlockSelected();
    void newUnlockAll();
    void lockCell();
    void unlockCell();
    void checkLockAttr();
    void setUpColumn();
    void setSkinPaintSmoothMode(bool mode) { skinPaintSmoothMode = mode; }
    bool getSkinPaintSmoothMode() const { return skinPaintSmoothMode; }
    void setSmoothSkinWeightsMode(bool mode) { smoothSkinWeightsMode = mode; }
    bool getSmoothSkinWeightsMode() const { return smoothSkinWeightsMode; }
    void setAutoUpdate(bool value) { autoUpdate = value; }

    // Weight edits (each runs one influenceSheetCmd through the host's undo
    // queue, then re-reads the table).
    void setSelectedCellsValue(double x, bool absolute);
    void setColumnValue(double x, bool absolute);
    void replaceValue(double value);
    void setMaxValue(int maxNum);
    void applyMaxInfluence();
    void applyMaxInfluenceToRows();
    void applyPrecision();
    void applySmoothSkinWeights(double value, int numIter);
    void applySkinPaintSmooth(double value);
    void setPrecision(int precisionNum);
    void undoPrecision();
    void undoApplyPrecision();
    void redoApplyPrecision();
    void undoMaxInfluence();
    void storePrecision(int value);
    void cacheWeightData();

private:
    using Snapshot = weighttable::Snapshot;
    class HostSource;
    void buildRows(bool markSums);
    void readShapeRows(int shape, bool markSums);
    void rebuildRowCaches();
    void refreshRowCache(int row);
    // Re-reading after a write (weightTableReads.cpp). `how`: the cells
    // alone, a reload of the rows that can have changed (`written`), or of
    // the whole table; the cells (a row of -1: an index that is not valid)
    // are rounded around their columns after the reload.
    enum class Reread { cells, reload, wholeReload };
    void rereadRows(Reread how, const WrittenVertices* written, const std::vector<weighttable::Cell>& cells);
    bool readRows(const std::vector<char>& reason, const weighttable::Precision& places);
    bool readWholeTable();
    // The cells in order, each row rounded around its cell's column from
    // what was read; `touched` hears of every row changed.
    void roundCells(const std::vector<weighttable::Cell>& cells, const weighttable::Precision& places,
                    const std::function<void(int)>& touched);
    std::vector<weighttable::Cell> cellsOf(const QList<QModelIndex>& indexes) const;
    int shapeOfRow(int row) const;
    // Renormalises one rounded vertex row, the remainder going to the first
    // positive weight outside `column` and the locks; `written` receives
    // the element written (-1 for none).
    void normaliseRowAround(int row, int column, int* written = nullptr);
    // Writes one vertex's weights as read (`count` influences, each into
    // its column) into row `row`.
    void applyVertexWeights(const std::vector<int>& columnOf, const double* weights, int count, int row);
    // Marks the header row of `row` by whether `row` (its cache refreshed)
    // sums to 1.
    bool markHeaderBySum(int row, const weighttable::Precision& places);
    // Calls f(row) for every row of vertex `vertex` of shape number `shape`.
    template <typename F>
    void forEachRowOfVertex(int shape, int vertex, F f) const
    {
        if (shape < 0 || shape >= m_vertexRows.size() || vertex < 0) return;
        const VertexRows& rows = m_vertexRows[shape];
        if (static_cast<size_t>(vertex) >= rows.first.size() || rows.first[static_cast<size_t>(vertex)] < 0) return;
        f(rows.first[static_cast<size_t>(vertex)]);
        if (rows.more.isEmpty()) return;
        const auto more = rows.more.constFind(vertex);
        if (more != rows.more.constEnd())
            for (int r : *more) f(r);
    }
    // Column of each influence of shape number `shape`'s skinCluster.
    std::vector<int> influenceColumns(int shape) const;
    // Lock lists with their hash sets kept in step.
    bool isShapeRow(int row) const;
    bool isColumn(int column) const;
    void appendLockedColumn(int column);
    void removeLockedColumn(int column);
    void appendLockedRow(int row);
    void removeLockedRow(int row);
    void appendLockedCell(int row, int column);
    bool appendLockedCellIfAbsent(int row, int column);
    bool removeFirstLockedCell(int row, int column);
    // Scene steps and change notices of the locks.
    HString jointPath(int column) const;
    bool jointLockedOnScene(int column) const;
    void jointLockOnScene(int column, bool lock);
    void rowLockOnScene(int row, bool lock);
    void cellLockOnScene(int row, int column, bool always);
    void cellUnlockOnScene(int row, int column);
    void unlockOneCell(int row, int column, const QSet<quint64>* keep);
    void columnNotification(int column, bool headerToo);
    void rowNotification(int row, bool headerToo);
    void cellNotification(int row, int column);
    HString vertexAttribute(int row) const;
    void readLocks(int shape);
    void notifyAllRows();
    void clearEditParameters();
    bool tableMatches(quint64 table) const;
    void announceRows(int oldRows, int oldColumns);
    void stepHistory(bool undo);
    void writeRows(const WeightRows& rows);
    void mirrorRows(const std::vector<int>& rows);
    void updateOrigValue();
    HString selectionItem(int row) const;
    bool showsValue(int row, int column) const;
    static quint64 cellKey(int row, int column);

    // What a load puts in place besides the rows: the loaded scene objects
    // (with the load they belong to) and the header texts and colours. The
    // one-step history keeps each whole, as it keeps the rows.
    struct LoadedObjects {
        HObjectArray skinClusters;
        HDagPathArray shapePaths;
        HObjectArray shapeComponents;
        HDagPathArray influencePaths;
        QHash<QString, int> influenceColumnHash;
        quint64 table = 0;
    };
    struct HeaderData {
        HStringArray rowNames;
        HStringArray columnNames;
        QList<QColor> columnColors;
    };

    bool sceneJustOpened = false;
    LoadedObjects m_objects;
    HObjectArray& skinClusters = m_objects.skinClusters;
    HDagPathArray& shapePaths = m_objects.shapePaths;
    HObjectArray& shapeComponents = m_objects.shapeComponents;
    HDagPathArray& influencePaths = m_objects.influencePaths;
    QHash<QString, int>& influenceColumnHash = m_objects.influenceColumnHash;
    HeaderData m_headers;
    HStringArray& rowNames = m_headers.rowNames;
    HStringArray& columnNames = m_headers.columnNames;
    QList<QColor>& columnColors = m_headers.columnColors;
    // The table shown, with the load it belongs to. It is written through
    // weightRows() and read through weightRows() const, so that reading it
    // never copies a table it shares with a snapshot.
    Snapshot m_table;
    WeightRows& weightRows() { return m_table.rows; }
    const WeightRows& weightRows() const { return m_table.rows; }
    weighttable::OneStepHistory<Snapshot> history;
    weighttable::OneStepHistory<LoadedObjects> objectHistory;
    weighttable::OneStepHistory<HeaderData> headerHistory;
    const Snapshot& undoRows = history.undoSide();
    const Snapshot& redoRows = history.redoSide();
    Snapshot cachedRows, roundedRows;
    int precision = 3;
    int lastPrecision = 3;
    int maxInfluences = 4;
    int lastMaxInfluences = 4;
    bool filterOn = false;
    bool hilightOn = false;
    double origValue = 0.0;
    double replaceWeight = 0.0;
    QList<int> replaceRows;
    QList<int> numMaxRows;
    double columnSliderValue = 0.0, columnShiftValue = 0.0;
    bool columnAbsoluteMode = false;
    QList<double> editValues;
    QList<QModelIndex> editIndexes;
    QList<int> paintSmoothLockedColumns;
    QList<int> targetShapes;
    int targetColumn = 0;
    double paintSmoothOpacity = 0.0;
    HString smoothCommandText;
    bool skinPaintSmoothMode = false;
    bool smoothSkinWeightsMode = false;
    TableSelection m_selection;
    // The lock lists, read through the names the lock operations use.
    weighttable::LockLists locks;
    const QList<int>& lockedColumns = locks.columns();
    const QList<int>& lockedRows = locks.rows();
    const QList<QList<int>>& lockedCells = locks.cells();
    QList<int> zeroColumns;
    QList<int> unlockedColumns, unlockedRows;
    QList<QList<int>> unlockedCells;
    HCallbackId selectionChangedCallbackId = 0, sceneOpenedCallbackId = 0;

    static bool autoUpdate;
    static bool muteSelectionCallback;
    // An edit runs its command: the reload after the command's write reads
    // the edit's cells too (`read`); a command that wrote nothing leaves
    // them to the edit.
    struct RunningEdit {
        std::vector<weighttable::Cell> cells;
        bool read = false;
    };
    RunningEdit* m_edit = nullptr;
    void runEdit(const char* text, std::vector<weighttable::Cell> cells);
    const std::vector<weighttable::Cell>& editCells();
    // What the next reload reads besides the vertices written: every row
    // (the rows shown were not all read from the scene as it stands: a new
    // precision, a step of the window's history, a write-back), or the rows
    // an edit rounded around a column to other values than a reload gives.
    bool m_readAll = true;
    std::vector<int> m_aroundRows;
    // The first vertex row without a weight above 0 as the last reload
    // rounded the table (no row below it is renormalised); -1 for none.
    int m_stopRow = -1;

    // Beside the lists: what the view reads per cell, in O(1).
    quint64 m_loadCounter = 0;
    quint64& m_tableId = m_objects.table;  // the table of the loaded objects and headers
    quint64& m_rowsTable = m_table.table;  // the load weightRows belongs to
    quint64 m_unlockedTable = 0;
    bool m_inReset = false;
    QVector<double> m_rowSums;   // sum of a row's elements from 1 that are not -2
    QVector<int> m_rowPositive;  // count of a row's elements from 1 above 0
    QVector<int> m_headerOfRow;  // the header row of each row (itself for a header)
    QVector<int> m_shapeHeader;  // header row of each shape number
    QVector<int> m_vertexOfRow;  // vertex index of each row, -1 for a header
    QVector<int> m_shapeOfRow;   // shape number of each row, -1 for a header
    // Per shape, the rows of each vertex: the first one by vertex index, the
    // others (a vertex listed twice) aside.
    struct VertexRows {
        std::vector<int> first;
        QHash<int, QVector<int>> more;
    };
    QVector<VertexRows> m_vertexRows;
};

// Locks of the weight table: the lists in table coordinates (with hash sets
// beside them for the view), the lock attributes on the loaded skinClusters
// (joint paths in lockedJointNames, vertex rows in lockedVertexIndices, cells
// in lockedCellIndices[v].lockedLocalJoints) and the joints' own
// lockInfluenceWeights, and the lock and unlock operations.
//
// Entries that do not denote a vertex row and a column of the table shown
// (kept from another table, or read from attributes edited by hand) are
// passed over and never used as indexes.
#include "weightTableModel.h"

#include <hevra/HFnCompoundAttribute.h>
#include <hevra/HFnDependencyNode.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnStringArrayData.h>
#include <hevra/HFnStringData.h>
#include <hevra/HFnTypedAttribute.h>
#include <hevra/HGlobal.h>
#include <hevra/HPlug.h>

#include <QSet>

namespace {

// Keeps the model's lock lists and the scene in step for joint columns, vertex rows and single
// cells. Each operation first checks indexes with isColumn, isVertexRow and isShapeRow. It then
// changes the list through the locks wrappers and writes the scene, either through the *OnScene
// helpers or, in the older slots, through getAttr/setAttr command strings. Last, it emits the
// model's change notices so views repaint. checkLockAttr rebuilds the lists from the skinCluster
// attributes after a load. newUnlockAll stores what it cleared, tagged with the table id, so
// relockAll can restore it on that same table; in most operations a shape row ends the call where
// it stands, with earlier steps left done.
const char* const kJointLocked = "This joint has already been locked.";
const char* const kShapeRowLock = "A shape row is selected for locking. Please only select vertex row for locking.";
const char* const kShapeRowUnlock = "A shape row is selected for unlocking. Please select the vertex row to unlock.";
const char* const kNothingToLock = "There is nothing to lock. Please select joint column or vertex row to lock.";
const char* const kNothingToUnlockSelected =
    "There is nothing to unlock. Please select locked joint column or vertex row to unlock.";
const char* const kNothingToUnlock = "There is nothing to unlock.";

// Gives an empty string when the plug has no value or holds null data, so callers can compare the
// result against a path directly.
HString plugString(const HPlug& plug)
{
    HObject data;
    if (!plug.getValue(data) || data.isNull()) return HString();
    return HFnStringData(data).string();
}

// Same rule as plugString: no value or null data gives an empty array.
HStringArray plugStrings(const HPlug& plug)
{
    HObject data;
    if (!plug.getValue(data) || data.isNull()) return HStringArray();
    return HFnStringArrayData(data).array();
}

// Builds a new string-array data object and sets it on the plug, replacing the whole array it
// held.
void setPlugStrings(HPlug& plug, const HStringArray& strings)
{
    HFnStringArrayData fn;
    HObject data = fn.create(strings);
    plug.setValue(data);
}

}  // namespace

// ---------------------------------------------------------------------------
// Lists

bool weightTableModel::isShapeRow(int row) const
{
    // Gives false for rows outside weightRows, so an out-of-range row is neither a shape row nor a
    // vertex row here.
    return row >= 0 && row < weightRows().size() && !isVertexRow(row);
}

bool weightTableModel::isColumn(int column) const
{
    // Bounded by both influencePaths and columnCount, so an index kept from another table is
    // refused if either is shorter.
    return column >= 0 && column < static_cast<int>(influencePaths.length()) && column < columnCount();
}

// These wrappers only forward to locks and touch neither the scene nor the views; callers pair
// them with a scene step and a notification.
void weightTableModel::appendLockedColumn(int column)
{
    locks.appendColumn(column);
}

void weightTableModel::removeLockedColumn(int column)
{
    locks.removeColumn(column);
}

void weightTableModel::appendLockedRow(int row)
{
    locks.appendRow(row);
}

void weightTableModel::removeLockedRow(int row)
{
    locks.removeRow(row);
}

void weightTableModel::appendLockedCell(int row, int column)
{
    locks.appendCell(row, column);
}

bool weightTableModel::appendLockedCellIfAbsent(int row, int column)
{
    return locks.appendCellIfAbsent(row, column);
}

bool weightTableModel::removeFirstLockedCell(int row, int column)
{
    return locks.removeFirstCell(row, column);
}

// ---------------------------------------------------------------------------
// Scene steps

HString weightTableModel::jointPath(int column) const
{
    // Full path of the column's joint, or empty for a non-column; jointLockOnScene and the cell
    // helpers return early on an empty path.
    return isColumn(column) ? influencePaths[column].fullPathName() : HString();
}

bool weightTableModel::jointLockedOnScene(int column) const
{
    int result = 0;
    // Only a result of exactly 1 counts as locked.
    HGlobal::executeCommand("getAttr " + jointPath(column).str() + ".lockInfluenceWeights", result, false, true);
    return result == 1;
}

void weightTableModel::jointLockOnScene(int column, bool lock)
{
    HString path = jointPath(column);
    if (path.isEmpty()) return;
    // The joint attribute is set first; then the lockedJointNames list of each skinCluster is made
    // to follow it.
    HGlobal::executeCommand("setAttr " + path.str() + ".lockInfluenceWeights " + (lock ? "1" : "0"), false, true);
    for (const HObject& skin : skinClusters) {
        HPlug plug = HFnDependencyNode(skin).findPlug("lockedJointNames");
        if (plug.isNull()) continue;
        HStringArray names = plugStrings(plug);
        if (lock) {
            // Locking appends the path to every skinCluster that has the attribute, without
            // looking for an equal entry first.
            names.append(path);
        } else {
            bool found = false;
            // Unlocking removes only the first equal entry; a list without the path is not written
            // back.
            for (unsigned int i = 0; i < names.length() && !found; ++i)
                if (names[i] == path) {
                    names.remove(i);
                    found = true;
                }
            if (!found) continue;
        }
        setPlugStrings(plug, names);
    }
}

void weightTableModel::rowLockOnScene(int row, bool lock)
{
    int vertex = vertexOfRow(row);
    if (!isVertexRow(row) || vertex < 0) return;
    // Entry 0 of a vertex row holds the index of its skinCluster in skinClusters.
    int s = static_cast<int>(weightRows()[row][0]);
    if (s >= static_cast<int>(skinClusters.length())) return;
    HPlug plug = HFnDependencyNode(skinClusters[s]).findPlug("lockedVertexIndices");
    if (plug.isNull()) return;
    // Moves the plug onto element [vertex] of the array; if that fails, nothing is written.
    if (!plug.selectAncestorLogicalIndex(static_cast<unsigned int>(vertex), plug.attribute())) return;
    plug.setValue(lock);
}

void weightTableModel::cellLockOnScene(int row, int column, bool always)
{
    int vertex = vertexOfRow(row);
    HString path = jointPath(column);
    if (!isVertexRow(row) || vertex < 0 || path.isEmpty()) return;
    int s = static_cast<int>(weightRows()[row][0]);
    if (s >= static_cast<int>(skinClusters.length())) return;
    HFnDependencyNode fn(skinClusters[s]);
    HPlug cells = fn.findPlug("lockedCellIndices");
    HPlug names = fn.findPlug("lockedLocalJoints");
    if (cells.isNull() || names.isNull()) return;
    // Ties the lockedLocalJoints child to the lockedCellIndices element of this vertex, so the
    // names read below belong to that vertex only.
    if (!names.selectAncestorLogicalIndex(static_cast<unsigned int>(vertex), cells.attribute())) return;
    HIntArray existing;
    names.getExistingArrayAttributeIndices(existing);
    // The new element goes after the highest existing logical index, so none is overwritten even
    // when indices are sparse: existing {0, 5} gives next 6, and existing {0, 1} gives 2.
    int next = static_cast<int>(existing.length());
    for (int index : existing) {
        // Without always, a path already listed for this vertex ends the call, so repeated locks
        // add no equal name; with always, an equal name is added again.
        if (!always && plugString(names.elementByLogicalIndex(static_cast<unsigned int>(index))) == path) return;
        if (index >= next) next = index + 1;  // never over an element kept by hand
    }
    HPlug element = names.elementByLogicalIndex(static_cast<unsigned int>(next));
    element.setValue(path);
}

void weightTableModel::cellUnlockOnScene(int row, int column)
{
    int vertex = vertexOfRow(row);
    HString path = jointPath(column);
    if (!isVertexRow(row) || vertex < 0 || path.isEmpty()) return;
    int s = static_cast<int>(weightRows()[row][0]);
    if (s >= static_cast<int>(skinClusters.length())) return;
    HFnDependencyNode fn(skinClusters[s]);
    HPlug cells = fn.findPlug("lockedCellIndices");
    HPlug names = fn.findPlug("lockedLocalJoints");
    if (cells.isNull() || names.isNull()) return;
    if (!names.selectAncestorLogicalIndex(static_cast<unsigned int>(vertex), cells.attribute())) return;
    HIntArray existing;
    names.getExistingArrayAttributeIndices(existing);
    for (int index : existing) {
        HPlug element = names.elementByLogicalIndex(static_cast<unsigned int>(index));
        // Every element equal to the path is cleared with a null object, not only the first one.
        if (plugString(element) == path) element.setValue(HObject::kNullObj);
    }
}

// ---------------------------------------------------------------------------
// Change notices: only of sections that exist

void weightTableModel::columnNotification(int column, bool headerToo)
{
    // Nothing is emitted for an invalid column or an empty table, since the range would start or
    // end on an invalid index.
    if (!isColumn(column) || rowCount() == 0) return;
    emit dataChanged(index(0, column), index(rowCount() - 1, column), {});
    if (headerToo) emit headerDataChanged(Qt::Horizontal, column, column);
}

void weightTableModel::rowNotification(int row, bool headerToo)
{
    if (row < 0 || row >= rowCount()) return;
    // The last column is the row's entry count minus two; a row of 5 entries gives columns 0 to 3.
    // A row too short for that gives an invalid index and no data notice, though the header notice
    // is still sent.
    QModelIndex from = index(row, 0), to = index(row, weightRows()[row].size() - 2);
    if (from.isValid() && to.isValid()) emit dataChanged(from, to, {});
    if (headerToo) emit headerDataChanged(Qt::Vertical, row, row);
}

void weightTableModel::cellNotification(int row, int column)
{
    QModelIndex at = index(row, column);
    if (at.isValid() && row < rowCount() && column < columnCount()) emit dataChanged(at, at, {});
}

// ---------------------------------------------------------------------------
// Reading the locks back after a load

void weightTableModel::checkLockAttr()
{
    // The lists are rebuilt from scratch, so locks held only in the model before the load are
    // dropped.
    locks.clear();
    for (int i = 0; i < static_cast<int>(skinClusters.length()); ++i) readLocks(i);
}

void weightTableModel::readLocks(int shape)
{
    HFnDependencyNode fn(skinClusters[shape]);
    HStatus status;
    fn.attribute("lockedJointNames", &status);
    // A missing attribute is created empty and nothing is read from it; the next load finds it and
    // reads it.
    if (status.statusCode() == HStatus::statusAttributeNotFound) {
        HFnTypedAttribute typed;
        fn.addAttribute(typed.create("lockedJointNames", "lockedJointNames", HFnData::dataStringArray));
    } else {
        HStringArray names = plugStrings(fn.findPlug("lockedJointNames"));
        for (const HString& name : names) {
            int c = getInfluenceColumn(name);
            // Names that match no column of this table are passed over.
            if (isColumn(c)) appendLockedColumn(c);
        }
    }

    fn.attribute("lockedVertexIndices", &status);
    if (status.statusCode() == HStatus::statusAttributeNotFound) {
        HFnNumericAttribute numeric;
        HObject a = numeric.create("lockedVertexIndices", "lockedVertexIndices", HNumericTypes::numericBoolean, 0.0);
        numeric.setArray(true);
        fn.addAttribute(a);
    } else {
        // Rows are read only when the shape has a header row; otherwise the call ends here, and
        // the cell attribute is neither read nor created.
        if (getShapeHeaderRow(shape) < 0) {
            HGlobal::displayError("There is something wrong finding the shape in the weightList.");
            return;
        }
        HPlug plug = fn.findPlug("lockedVertexIndices");
        HIntArray indices;
        plug.getExistingArrayAttributeIndices(indices);
        for (int v : indices) {
            // Only elements set to true lock their vertex, and every row rowsOfVertex gives for it
            // is appended.
            if (!plug.elementByLogicalIndex(static_cast<unsigned int>(v)).asBool()) continue;
            for (int r : rowsOfVertex(shape, v)) appendLockedRow(r);
        }
    }

    fn.attribute("lockedCellIndices", &status);
    if (status.statusCode() == HStatus::statusAttributeNotFound) {
        HFnTypedAttribute typed;
        // The cell attribute is a compound array indexed by vertex, each element holding a string
        // array of joint paths.
        HObject joints = typed.create("lockedLocalJoints", "lockedLocalJoints", HFnData::dataString, HObject::kNullObj);
        typed.setArray(true);
        HFnCompoundAttribute compound;
        HObject cells = compound.create("lockedCellIndices", "lockedCellIndices");
        compound.addChild(joints);
        compound.setArray(true);
        fn.addAttribute(cells);
        return;
    }
    if (getShapeHeaderRow(shape) < 0) {
        HGlobal::displayError("There is something wrong finding the shape in the weightList.");
        return;
    }
    HPlug cells = fn.findPlug("lockedCellIndices");
    HIntArray vertices;
    cells.getExistingArrayAttributeIndices(vertices);
    for (int v : vertices) {
        // Selecting an ancestor index changes the plug it is called on, so a fresh child plug is
        // taken for each vertex.
        HPlug names = fn.findPlug("lockedLocalJoints");
        if (!names.selectAncestorLogicalIndex(static_cast<unsigned int>(v), cells.attribute())) continue;
        HIntArray elements;
        names.getExistingArrayAttributeIndices(elements);
        const QVector<int> rows = rowsOfVertex(shape, v);
        for (int k : elements) {
            int c = getInfluenceColumn(plugString(names.elementByLogicalIndex(static_cast<unsigned int>(k))));
            if (!isColumn(c)) continue;
            // Every row of the vertex gets the cell, with no check for an equal entry.
            for (int r : rows) appendLockedCell(r, c);
        }
    }
}

// ---------------------------------------------------------------------------
// Lock and unlock operations

void weightTableModel::newLockSelected()
{
    const TableSelection selection = m_selection;
    const std::vector<int> columns = selection.wholeColumns(), rows = selection.wholeRows();
    if (selection.isEmpty()) {
        HGlobal::displayError(kNothingToLock);
        return;
    }
    // These sets let the cell loop skip cells that a whole selected column or row already covers.
    const QSet<int> columnSet(columns.begin(), columns.end()), rowSet(rows.begin(), rows.end());
    for (int c : columns) {
        if (!isColumn(c)) continue;
        if (locks.columnLocked(c)) {
            HGlobal::displayInfo(kJointLocked);
            continue;
        }
        // The column enters the list before the scene check, so a joint locked only in the scene
        // is taken into the list without a second setAttr or a notice.
        appendLockedColumn(c);
        if (jointLockedOnScene(c)) {
            HGlobal::displayInfo(kJointLocked);
            continue;
        }
        jointLockOnScene(c, true);
        columnNotification(c, true);
    }
    for (int r : rows) {
        if (isShapeRow(r)) {
            HGlobal::displayInfo(kShapeRowLock);
            // A shape row ends the whole call: columns and rows handled before it stay locked, and
            // no cell is handled.
            return;
        }
        if (!isVertexRow(r)) continue;
        if (locks.rowLocked(r)) {
            HGlobal::displayInfo("This row has already been locked.");
            continue;
        }
        appendLockedRow(r);
        rowLockOnScene(r, true);
        rowNotification(r, true);
    }
    for (const weighttable::Cell& at : selection.cells()) {
        const int r = at.row, c = at.column;
        if (columnSet.contains(c) || rowSet.contains(r)) continue;
        if (isShapeRow(r)) {
            HGlobal::displayInfo(kShapeRowLock);
            return;
        }
        if (!isVertexRow(r) || !isColumn(c)) continue;
        // always is false, so the joint name is not added twice to the vertex.
        cellLockOnScene(r, c, false);
        cellNotification(r, c);
        appendLockedCellIfAbsent(r, c);
    }
}

void weightTableModel::newUnlockSelected()
{
    const TableSelection selection = m_selection;
    if (selection.isEmpty()) {
        HGlobal::displayError(kNothingToUnlockSelected);
        return;
    }
    for (int c : selection.wholeColumns()) {
        // Only locked, valid columns are freed; others are passed over silently.
        if (!locks.columnLocked(c) || !isColumn(c)) continue;
        removeLockedColumn(c);
        jointLockOnScene(c, false);
        columnNotification(c, true);
    }
    for (int r : selection.wholeRows()) {
        if (!locks.rowLocked(r)) continue;
        // Only a locked shape row stops the call, because unlocked rows are passed over first.
        if (isShapeRow(r)) {
            HGlobal::displayInfo(kShapeRowUnlock);
            return;
        }
        if (!isVertexRow(r)) continue;
        removeLockedRow(r);
        rowLockOnScene(r, false);
        rowNotification(r, true);
    }
    const std::vector<weighttable::Cell> cells = selection.cells();
    // Keys of all selected cells, which unlockOneCell leaves out when it splits a lock. For
    // example, with cells (1,0) and (1,1) selected in locked row 1, the first call turns row 1
    // into cell locks on its other cells with a value except (1,1), and the second then finds no
    // lock on (1,1).
    QSet<quint64> selected;
    for (const weighttable::Cell& at : cells) selected.insert(cellKey(at.row, at.column));
    for (const weighttable::Cell& at : cells) {
        const int r = at.row, c = at.column;
        bool asCell = locks.cellLocked(r, c);
        // A cell covered by no cell, row or column lock is passed over; rows and columns freed
        // above no longer cover their cells.
        if (!asCell && !locks.rowLocked(r) && !locks.columnLocked(c)) continue;
        if (isShapeRow(r)) {
            HGlobal::displayInfo(kShapeRowUnlock);
            return;
        }
        if (!isVertexRow(r) || !isColumn(c)) continue;
        unlockOneCell(r, c, &selected);
    }
}

// Frees cell (r, c): its first cell entry goes, and a row or column lock
// over it lives on as cell locks on the other cells that show a value. With
// `keep` (the selected cells) those are left out and no equal entry or name
// is added twice; without it every other cell is locked, appending.
void weightTableModel::unlockOneCell(int r, int c, const QSet<quint64>* keep)
{
    const bool always = keep == nullptr;
    auto lockAsCell = [&](int row, int column) {
        if (keep && keep->contains(cellKey(row, column))) return;
        cellLockOnScene(row, column, always);
        if (always)
            appendLockedCell(row, column);
        else
            appendLockedCellIfAbsent(row, column);
    };
    // The cell's own entry and its scene names go first, before any row or column lock is split.
    removeFirstLockedCell(r, c);
    cellUnlockOnScene(r, c);
    cellNotification(r, c);
    // A row lock becomes cell locks on every other column of the row that shows a value; the bound
    // k + 1 < size keeps k inside the row's entries, so a row of 4 entries allows columns 0 to 2.
    if (locks.rowLocked(r)) {
        removeLockedRow(r);
        rowLockOnScene(r, false);
        for (int k = 0; k < columnCount() && k + 1 < weightRows()[r].size(); ++k)
            if (k != c && showsValue(r, k)) lockAsCell(r, k);
        rowNotification(r, false);
    }
    // A column lock is spread the same way over the other vertex rows with a value. If both row
    // and column were locked, cell (r, c) is skipped by both loops and ends fully unlocked.
    if (locks.columnLocked(c)) {
        removeLockedColumn(c);
        jointLockOnScene(c, false);
        for (int q = 0; q < weightRows().size(); ++q)
            if (q != r && isVertexRow(q) && showsValue(q, c)) lockAsCell(q, c);
        columnNotification(c, false);
    }
}

void weightTableModel::newUnlockAll()
{
    // The lists and the table id are stored before the empty check, so an empty snapshot is kept
    // too, and relockAll then has nothing to restore.
    unlockedColumns = lockedColumns;
    unlockedRows = lockedRows;
    unlockedCells = lockedCells;
    m_unlockedTable = m_tableId;
    if (lockedColumns.isEmpty() && lockedRows.isEmpty() && lockedCells.isEmpty()) {
        HGlobal::displayError(kNothingToUnlock);
        return;
    }
    // Each list is walked in full before its clear call, so every entry gets its scene step and
    // notice.
    for (int c : lockedColumns) {
        if (!isColumn(c)) continue;
        jointLockOnScene(c, false);
        columnNotification(c, true);
    }
    locks.clearColumns();
    for (int r : lockedRows) {
        // Unlike the cell loop, a shape row here is reported and passed over, not a reason to
        // stop.
        if (isShapeRow(r)) {
            HGlobal::displayError("A shape was mistakenly added into locked vertices array.");
            continue;
        }
        if (!isVertexRow(r)) continue;
        rowLockOnScene(r, false);
        rowNotification(r, true);
    }
    locks.clearRows();
    // Entries of any size other than two are passed over. Cells only lose their scene names, since
    // row and column scene locks were cleared above; a shape row returns before clearCells,
    // leaving the cell list as it was.
    for (const QList<int>& cell : lockedCells) {
        if (cell.size() != 2) continue;
        if (isShapeRow(cell[0])) {
            HGlobal::displayInfo(kShapeRowUnlock);
            return;
        }
        if (!isVertexRow(cell[0]) || !isColumn(cell[1])) continue;
        cellUnlockOnScene(cell[0], cell[1]);
        cellNotification(cell[0], cell[1]);
    }
    locks.clearCells();
}

void weightTableModel::relockAll()
{
    // Restoring is refused only when the table was reloaded and the snapshot holds something; an
    // empty snapshot passes and changes nothing.
    if (m_unlockedTable != m_tableId &&
        !(unlockedColumns.isEmpty() && unlockedRows.isEmpty() && unlockedCells.isEmpty())) {
        HGlobal::displayError("The table was reloaded since this step; nothing was changed.");
        return;
    }
    // Columns are replayed as in newLockSelected: the column enters the list even when the scene
    // already has the joint locked. The snapshot is not cleared afterwards.
    for (int c : unlockedColumns) {
        if (!isColumn(c)) continue;
        appendLockedColumn(c);
        if (jointLockedOnScene(c)) {
            HGlobal::displayInfo(kJointLocked);
            continue;
        }
        jointLockOnScene(c, true);
        columnNotification(c, true);
    }
    for (int r : unlockedRows) {
        if (isShapeRow(r)) {
            HGlobal::displayInfo(kShapeRowLock);
            return;
        }
        if (!isVertexRow(r)) continue;
        appendLockedRow(r);
        rowLockOnScene(r, true);
        rowNotification(r, true);
    }
    for (const QList<int>& cell : unlockedCells) {
        if (cell.size() != 2) continue;
        if (isShapeRow(cell[0])) {
            HGlobal::displayInfo(kShapeRowLock);
            return;
        }
        if (!isVertexRow(cell[0]) || !isColumn(cell[1])) continue;
        // always is false and the append is if-absent, so replaying adds no equal name or entry
        // for a cell that is already locked.
        cellLockOnScene(cell[0], cell[1], false);
        cellNotification(cell[0], cell[1]);
        appendLockedCellIfAbsent(cell[0], cell[1]);
    }
}

void weightTableModel::lockCell()
{
    const TableSelection selection = m_selection;
    // Every selected cell is locked with always, even inside locked rows or columns, so locking a
    // cell twice adds a second name and a second entry.
    for (const weighttable::Cell& at : selection.cells()) {
        const int r = at.row, c = at.column;
        if (isShapeRow(r)) {
            HGlobal::displayInfo(kShapeRowLock);
            return;
        }
        if (!isVertexRow(r) || !isColumn(c)) continue;
        cellLockOnScene(r, c, true);
        cellNotification(r, c);
        appendLockedCell(r, c);
    }
}

void weightTableModel::unlockCell()
{
    const TableSelection selection = m_selection;
    // Each cell is freed without a keep set, so a row or column lock over it is split into cell
    // locks on all its other cells with a value, selected ones included; the loop frees those
    // again when it reaches them.
    for (const weighttable::Cell& at : selection.cells()) {
        const int r = at.row, c = at.column;
        bool asCell = locks.cellLocked(r, c);
        if (!asCell && !locks.rowLocked(r) && !locks.columnLocked(c)) {
            // Reports each selected cell that no lock covers and goes on with the rest.
            HGlobal::displayError("The selected cell is not in the locked list.");
            continue;
        }
        if (isShapeRow(r)) {
            HGlobal::displayInfo(kShapeRowUnlock);
            return;
        }
        if (!isVertexRow(r) || !isColumn(c)) continue;
        unlockOneCell(r, c, nullptr);
    }
}

// ---------------------------------------------------------------------------
// The older lock slots: columns and rows only, joints by node name, vertices
// by the skinCluster's lockVertex attribute.

HString weightTableModel::vertexAttribute(int row) const
{
    // Builds the node name plus .lockVertex[v] from the row's skinCluster; for example, vertex 12
    // on a node named skinA gives skinA.lockVertex[12]. Anything else gives an empty string.
    int vertex = vertexOfRow(row);
    if (!isVertexRow(row) || vertex < 0) return HString();
    int s = static_cast<int>(weightRows()[row][0]);
    if (s >= static_cast<int>(skinClusters.length())) return HString();
    return HFnDependencyNode(skinClusters[s]).name().str() + ".lockVertex[" + std::to_string(vertex) + "]";
}

void weightTableModel::lockSelected()
{
    const TableSelection selection = m_selection;
    const std::vector<int> columns = selection.wholeColumns(), rows = selection.wholeRows();
    if (columns.empty() && rows.empty()) {
        HGlobal::displayError(kNothingToLock);
        return;
    }
    for (int c : columns) {
        if (!isColumn(c)) continue;
        // Uses the column's node name from columnNames, not the full path from jointPath, and
        // writes no lockedJointNames entry.
        const std::string name = columnNames[c].str();
        int locked = 0;
        HGlobal::executeCommand("getAttr " + name + ".lockInfluenceWeights", locked, false, true);
        if (locked == 1) {
            HGlobal::displayInfo(kJointLocked);
            continue;
        }
        HGlobal::executeCommand("setAttr " + name + ".lockInfluenceWeights 1", false, true);
        // The list is extended only after the scene was set here, and only if the column is not in
        // it yet.
        if (!locks.columnLocked(c)) appendLockedColumn(c);
        columnNotification(c, true);
    }
    for (int r : rows) {
        if (isShapeRow(r)) {
            HGlobal::displayInfo(kShapeRowLock);
            return;
        }
        HString attribute = vertexAttribute(r);
        if (attribute.isEmpty()) continue;
        int locked = 0;
        HGlobal::executeCommand("getAttr " + attribute.str(), locked, false, true);
        // A vertex already locked in the scene is reported and not added to the list.
        if (locked == 1) {
            HGlobal::displayInfo("This vertex has already been locked.");
            continue;
        }
        HGlobal::executeCommand("setAttr " + attribute.str() + " 1", false, true);
        if (!locks.rowLocked(r)) appendLockedRow(r);
        rowNotification(r, true);
    }
}

void weightTableModel::unlockSelected()
{
    const TableSelection selection = m_selection;
    const std::vector<int> columns = selection.wholeColumns(), rows = selection.wholeRows();
    if (columns.empty() && rows.empty()) {
        HGlobal::displayError(kNothingToUnlockSelected);
        return;
    }
    for (int c : columns) {
        // A selected column missing from the list is reported before the range check and passed
        // over.
        if (!locks.columnLocked(c)) {
            HGlobal::displayError("The selected joint is not in the locked list.");
            continue;
        }
        if (!isColumn(c)) continue;
        HGlobal::executeCommand("setAttr " + columnNames[c].str() + ".lockInfluenceWeights 0", false, true);
        removeLockedColumn(c);
        columnNotification(c, true);
    }
    for (int r : rows) {
        if (!locks.rowLocked(r)) {
            HGlobal::displayError("The selected vertex is not in the locked list.");
            continue;
        }
        if (isShapeRow(r)) {
            HGlobal::displayInfo(kShapeRowUnlock);
            return;
        }
        HString attribute = vertexAttribute(r);
        if (attribute.isEmpty()) continue;
        HGlobal::executeCommand("setAttr " + attribute.str() + " 0", false, true);
        removeLockedRow(r);
        rowNotification(r, true);
    }
}

void weightTableModel::unlockAll()
{
    // Only columns and rows count here; cell locks are neither checked nor cleared.
    if (lockedColumns.isEmpty() && lockedRows.isEmpty()) {
        HGlobal::displayError(kNothingToUnlock);
        return;
    }
    for (int c : lockedColumns) {
        if (!isColumn(c)) continue;
        HGlobal::executeCommand("setAttr " + columnNames[c].str() + ".lockInfluenceWeights 0", false, true);
        columnNotification(c, true);
    }
    locks.clearColumns();
    for (int r : lockedRows) {
        // A shape row in the list is reported and passed over; the remaining rows are still
        // unlocked.
        if (isShapeRow(r)) {
            HGlobal::displayError("A shape was mistakenly added into locked vertices array.");
            continue;
        }
        HString attribute = vertexAttribute(r);
        if (attribute.isEmpty()) continue;
        HGlobal::executeCommand("setAttr " + attribute.str() + " 0", false, true);
        rowNotification(r, true);
    }
    locks.clearRows();
}

// Locks of the weight table: the attributes on the skinClusters, the lists
// read back after each load, and the lock and unlock operations on
// selections made through the view's selection model.
#include "WeightTableFixture.h"

#include <hevra/HFnAttribute.h>
#include <hevra/HFnDependencyNode.h>
#include <hevra/HFnStringArrayData.h>
#include <hevra/HFnStringData.h>
#include <hevra/HPlug.h>

namespace hevra::testing {
namespace {

// Adds helpers that read lock state two ways: straight from the skinCluster's attributes, and
// through the model and the view's selection model. A test can then check that what is stored on
// the node and what the table shows agree.
class WeightLockTest : public WeightTableTest {
protected:
    // Looks the name up through a one-element selection list and returns the dependency node at
    // index 0 of that list.
    static HObject node(const char* name)
    {
        HSelectionList l;
        l.add(HString(name));
        HObject n;
        l.getDependNode(0, n);
        return n;
    }
    static Strings jointNames(const char* cluster)
    {
        HObject data;
        // The data object stays null when nothing has been stored on lockedJointNames, so that
        // case yields an empty list and no string-array function set is built on null.
        HFnDependencyNode(node(cluster)).findPlug("lockedJointNames").getValue(data);
        Strings out;
        if (!data.isNull())
            for (const HString& s : HFnStringArrayData(data).array()) out.push_back(s.str());
        return out;
    }
    static bool vertexLocked(const char* cluster, int vertex)
    {
        HPlug p = HFnDependencyNode(node(cluster)).findPlug("lockedVertexIndices");
        // The vertex number is used directly as the logical index, so the array is sparse and an
        // element never written reads as false.
        return p.elementByLogicalIndex(static_cast<unsigned int>(vertex)).asBool();
    }
    static HPlug cellPlug(const char* cluster, int vertex)
    {
        HFnDependencyNode fn(node(cluster));
        HPlug names = fn.findPlug("lockedLocalJoints");
        // lockedLocalJoints sits under the lockedCellIndices array, so pointing its ancestor at
        // logical index vertex makes later element reads and writes address that vertex's cell
        // names.
        names.selectAncestorLogicalIndex(static_cast<unsigned int>(vertex), fn.attribute("lockedCellIndices"));
        return names;
    }
    // Whether the host keeps arrays inside the elements of an array (the
    // names under lockedCellIndices[v]) for any v; where it does not, the
    // stored names and their reading back after a load are not checked.
    static bool cellNamesStored(const char* cluster = "bodySkin")
    {
        // Vertex 5 is only a probe: if the ancestor index took hold, the plug reports 5 as its
        // logical index.
        HPlug names = cellPlug(cluster, 5);
        return !names.isNull() && names.logicalIndex() == 5u;
    }
    // The names stored for a vertex's cells (cleared elements as "").
    static Strings cellNames(const char* cluster, int vertex)
    {
        HPlug names = cellPlug(cluster, vertex);
        HIntArray existing;
        // Only logical indices that exist are visited, so gaps in the names array do not show up
        // as entries.
        names.getExistingArrayAttributeIndices(existing);
        Strings out;
        for (int i : existing) {
            HObject data;
            names.elementByLogicalIndex(static_cast<unsigned int>(i)).getValue(data);
            out.push_back(data.isNull() ? std::string() : HFnStringData(data).string().str());
        }
        return out;
    }
    void selectCells(std::initializer_list<std::pair<int, int>> cells)
    {
        // Select, not ClearAndSelect, so each cell adds to what is already selected, in the order
        // given.
        for (auto [r, c] : cells) view->selectionModel()->select(model->index(r, c), QItemSelectionModel::Select);
    }
    void selectRow(int r)
    {
        // The Rows flag widens the anchor cell in column 0 to the whole row.
        view->selectionModel()->select(model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void selectColumn(int c)
    {
        // The Columns flag widens the anchor cell in row 0 to the whole column.
        view->selectionModel()->select(model->index(0, c), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    }
    void clear() { view->selectionModel()->clearSelection(); }
    std::vector<std::pair<int, int>> cells() const
    {
        std::vector<std::pair<int, int>> out;
        // Each entry is a [row, column] list; value() falls back to 0 for a missing element
        // instead of asserting.
        for (const QList<int>& c : model->getLockedCells()) out.emplace_back(c.value(0), c.value(1));
        return out;
    }
    // A cell counts as locked exactly when the model drops ItemIsEditable from its flags, which is
    // how the view is stopped from editing it.
    bool locked(int r, int c) const { return !(model->flags(model->index(r, c)) & Qt::ItemIsEditable); }
};

using Cells = std::vector<std::pair<int, int>>;

// Checks that the first load creates the four lock attributes on the cluster, and that this
// creates no locks and posts no messages.
TEST_F(WeightLockTest, TheFirstLoadAddsTheAttributes)
{
    grid("body", 1, 1, 2);
    engine::clearMessages();
    load("body");
    HFnDependencyNode fn(node("bodySkin"));
    for (const char* name : {"lockedJointNames", "lockedVertexIndices", "lockedCellIndices", "lockedLocalJoints"})
        EXPECT_TRUE(fn.hasAttribute(name)) << name;
    // The joint names are one string-array value, while the vertex, cell and cell-name attributes
    // are multis indexed by vertex.
    EXPECT_FALSE(HFnAttribute(fn.attribute("lockedJointNames")).isArray());
    EXPECT_TRUE(HFnAttribute(fn.attribute("lockedVertexIndices")).isArray());
    EXPECT_TRUE(HFnAttribute(fn.attribute("lockedCellIndices")).isArray());
    EXPECT_TRUE(HFnAttribute(fn.attribute("lockedLocalJoints")).isArray());
    EXPECT_FALSE(vertexLocked("bodySkin", 3));
    EXPECT_TRUE(model->getLockedColumns().isEmpty());
    EXPECT_TRUE(model->getLockedRows().isEmpty());
    EXPECT_TRUE(engine::messages().empty());
    load("body");  // a second load finds them and adds nothing
    EXPECT_TRUE(engine::messages().empty());
}

// body's 3 by 3 grid has 16 vertices, so vertex v sits at row 11 + v and row 18 is vertex 7.
TEST_F(WeightLockTest, RowLocksReadBackAtTheirRows)
{
    // "a" gives rows 0 to 9, so body's header row is 10.
    grid("a", 2, 2, 2);
    grid("body", 3, 3, 2);
    load("a body");
    ASSERT_EQ(model->getShapeHeaderRow(1), 10);
    selectRow(18);
    model->newLockSelected();
    EXPECT_TRUE(vertexLocked("bodySkin", 7));
    struct Case {
        const char* selection;
        QList<int> rows;
    } cases[] = {{"a body", {18}}, {"a body.vtx[3] body.vtx[7] body.vtx[9]", {12}}, {"a body.vtx[3]", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        load(c.selection);
        EXPECT_EQ(model->getLockedRows(), c.rows);
    }
    HPlug p = HFnDependencyNode(node("bodySkin")).findPlug("lockedVertexIndices");
    // Clearing the element by hand shows that the next load reads the attribute itself.
    p.elementByLogicalIndex(7).setValue(false);
    load("a body");
    EXPECT_TRUE(model->getLockedRows().isEmpty());
}

// Rows are header 0, vertices 0 to 3 at rows 1 to 4, a second header at 5 and vertex 3 again at 6.
TEST_F(WeightLockTest, AShapeLoadedTwiceReadsItsLocksIntoEachBlock)
{
    grid("body", 1, 1, 2);
    load("body body.vtx[3]");
    ASSERT_EQ(model->rowCount(), 7);
    selectRow(4);  // vertex 3 in the whole shape's block
    model->newLockSelected();
    clear();
    load("body body.vtx[3]");
    // The lock is stored per vertex, so both blocks that show vertex 3 read it back.
    EXPECT_EQ(model->getLockedRows(), QList<int>({4, 6}));
    EXPECT_TRUE(locked(6, 0));
    EXPECT_FALSE(locked(1, 0));
}

// j1 drives only a, yet the column lock is stored in both loaded clusters and also sets j1's own
// lockInfluenceWeights.
TEST_F(WeightLockTest, AJointLockedWithTwoClustersLoadedIsStoredInBoth)
{
    Ran r =
        run("gridMesh -n a -sx 1 -sy 1; gridMesh -n b -sx 1 -sy 1;"
            "createNode joint -n j1; createNode joint -n j2 -p j1; createNode joint -n j3;"
            "skinCluster -n aSkin j1 j2 a; skinCluster -n bSkin j3 b;",
            false);
    ASSERT_TRUE(r.ok) << r.error;
    load("a b");
    selectColumn(0);
    model->newLockSelected();
    EXPECT_EQ(jointNames("aSkin"), Strings({"|j1"}));
    EXPECT_EQ(jointNames("bSkin"), Strings({"|j1"}));
    EXPECT_EQ(value("getAttr j1.lockInfluenceWeights").toString(), "1");
    load("a b");
    // The reload reads the name once from each cluster, so column 0 is listed twice.
    EXPECT_EQ(model->getLockedColumns(), QList<int>({0, 0}));
    engine::clearMessages();
    // Loaded alone, b's column 0 is j3; bSkin's stored |j1 matches no column there, so nothing
    // locks and nothing is reported.
    load("b");
    EXPECT_TRUE(model->getLockedColumns().isEmpty());
    EXPECT_TRUE(engine::messages().empty());
}

TEST_F(WeightLockTest, LockWithNothingOrOneCellSelected)
{
    grid("body", 1, 1, 2);
    load("body");
    model->newLockSelected();
    EXPECT_EQ(lastMessage(), "There is nothing to lock. Please select joint column or vertex row to lock.");
    EXPECT_TRUE(cells().empty());
    // Cell (2, 1) is vertex 1 under the second joint, whose stored name is its full path under
    // bodyJoint1.
    selectCells({{2, 1}});
    model->newLockSelected();
    EXPECT_EQ(cells(), Cells({{2, 1}}));
    if (cellNamesStored("bodySkin")) {
        EXPECT_EQ(cellNames("bodySkin", 1), Strings({"|bodyJoint1|bodyJoint2"}));
    }
    EXPECT_TRUE(locked(2, 1));
    EXPECT_EQ(model->data(model->index(2, 1), Qt::BackgroundRole), QVariant(QColor(Qt::gray)));
    if (cellNamesStored()) {
        load("body");
        EXPECT_EQ(cells(), Cells({{2, 1}}));
    }
}

// The column shows as locked for the session, but nothing goes into lockedJointNames. After the
// reload it is no longer listed, even though the joint attribute is still 1.
TEST_F(WeightLockTest, AJointLockedAlreadyIsNotStored)
{
    grid("body", 1, 1, 2);
    load("body");
    ASSERT_TRUE(run("setAttr bodyJoint1.lockInfluenceWeights 1", false).ok);
    selectColumn(0);
    model->newLockSelected();
    EXPECT_EQ(lastMessage(), "This joint has already been locked.");
    EXPECT_EQ(model->getLockedColumns(), QList<int>({0}));
    EXPECT_TRUE(locked(1, 0));
    EXPECT_TRUE(jointNames("bodySkin").empty());
    load("body");
    EXPECT_TRUE(model->getLockedColumns().isEmpty());
}

TEST_F(WeightLockTest, ARowAndACellElsewhere)
{
    grid("body", 1, 1, 2);
    load("body");
    // Row 1 is vertex 0 and cell (3, 0) is vertex 2 under bodyJoint1; each is stored in its own
    // attribute.
    selectRow(1);
    selectCells({{3, 0}});
    model->newLockSelected();
    EXPECT_EQ(model->getLockedRows(), QList<int>({1}));
    EXPECT_EQ(cells(), Cells({{3, 0}}));
    EXPECT_TRUE(vertexLocked("bodySkin", 0));
    if (cellNamesStored("bodySkin")) {
        EXPECT_EQ(cellNames("bodySkin", 2), Strings({"|bodyJoint1"}));
    }
    EXPECT_EQ(model->headerData(1, Qt::Vertical, Qt::BackgroundRole), QVariant(QColor(Qt::gray)));
}

// Column 1 is locked before the shape header row 0 is met. That row stops the rest, so row 2 gets
// no row lock and no cells are locked.
TEST_F(WeightLockTest, AShapeRowEndsTheLockAfterTheColumns)
{
    grid("body", 1, 1, 2);
    load("body");
    selectColumn(1);
    selectRow(0);
    selectRow(2);
    model->newLockSelected();
    EXPECT_EQ(lastMessage(), "A shape row is selected for locking. Please only select vertex row for locking.");
    EXPECT_EQ(model->getLockedColumns(), QList<int>({1}));
    EXPECT_TRUE(model->getLockedRows().isEmpty());
    EXPECT_TRUE(cells().empty());
}

TEST_F(WeightLockTest, UnlockingOneCellOfALockedRowLeavesCellLocks)
{
    // Five joints drive a, a sixth drives b: a's rows show no value there.
    Ran r =
        run("gridMesh -n a -sx 1 -sy 1; gridMesh -n b -sx 1 -sy 1;"
            "createNode joint -n j1; createNode joint -n j2; createNode joint -n j3; createNode joint -n j4;"
            "createNode joint -n j5; createNode joint -n j6;"
            "skinCluster -n aSkin j1 j2 j3 j4 j5 a; skinCluster -n bSkin j6 b;",
            false);
    ASSERT_TRUE(r.ok) << r.error;
    load("a b");
    // Row 1 is a's vertex 0, locked across all six columns.
    selectRow(1);
    model->newLockSelected();
    clear();
    // Unlocking column 2 turns the row lock into cell locks on the row's other cells that show a
    // value. Column 5 (j6, which drives only b) gets none.
    selectCells({{1, 2}});
    model->newUnlockSelected();
    EXPECT_TRUE(model->getLockedRows().isEmpty());
    EXPECT_FALSE(vertexLocked("aSkin", 0));
    EXPECT_EQ(cells(), Cells({{1, 0}, {1, 1}, {1, 3}, {1, 4}}));
    EXPECT_FALSE(locked(1, 2));
    EXPECT_FALSE(locked(1, 5));
    if (cellNamesStored("aSkin")) {
        EXPECT_EQ(cellNames("aSkin", 0), Strings({"|j1", "|j2", "|j4", "|j5"}));
    }
}

// Rows are a's header 0 and vertices at 1 to 4, then b's header 5 and vertices at 6 to 9; column 0
// is aJoint1.
TEST_F(WeightLockTest, UnlockingOneCellOfALockedColumn)
{
    grid("a", 1, 1, 2);
    grid("b", 1, 1, 2);
    load("a b");
    selectColumn(0);
    model->newLockSelected();
    ASSERT_EQ(jointNames("aSkin"), Strings({"|aJoint1"}));
    ASSERT_EQ(jointNames("bSkin"), Strings({"|aJoint1"}));
    clear();
    selectCells({{2, 0}});
    // One cell unlocks the whole column: the joint attribute goes back to 0 and the name leaves
    // both clusters.
    model->newUnlockSelected();
    EXPECT_TRUE(model->getLockedColumns().isEmpty());
    EXPECT_EQ(value("getAttr aJoint1.lockInfluenceWeights").toString(), "0");
    EXPECT_TRUE(jointNames("aSkin").empty());
    EXPECT_TRUE(jointNames("bSkin").empty());
    // Every other row of a shows a value in that column; b's rows do not.
    EXPECT_EQ(cells(), Cells({{1, 0}, {3, 0}, {4, 0}}));
}

TEST_F(WeightLockTest, UnlockingWhatNothingLocks)
{
    grid("body", 1, 1, 2);
    load("body");
    // Cell (1, 1) is covered by no lock.
    selectCells({{1, 1}});
    engine::clearMessages();
    // Through the selection, an uncovered cell is passed over silently.
    model->newUnlockSelected();
    EXPECT_TRUE(engine::messages().empty());
    // unlockCell reports the same cell instead.
    model->unlockCell();
    EXPECT_EQ(lastMessage(), "The selected cell is not in the locked list.");
    clear();
    model->newUnlockSelected();
    EXPECT_EQ(lastMessage(), "There is nothing to unlock. Please select locked joint column or vertex row to unlock.");
}

TEST_F(WeightLockTest, UnlockAllAndItsUndo)
{
    grid("body", 1, 1, 2);
    load("body");
    // This gives a column lock, a row lock on vertex 1 (row 2) and a cell lock on vertex 2 (cell
    // (3, 0)), all saved before newUnlockAll.
    selectColumn(1);
    selectRow(2);
    selectCells({{3, 0}});
    model->newLockSelected();
    clear();
    QList<int> columns = model->getLockedColumns(), rows = model->getLockedRows();
    Cells locks = cells();
    model->newUnlockAll();
    EXPECT_TRUE(model->getLockedColumns().isEmpty());
    EXPECT_TRUE(cells().empty());
    EXPECT_FALSE(vertexLocked("bodySkin", 1));
    if (cellNamesStored("bodySkin")) {
        // The cleared cell name stays as an empty element rather than being removed.
        EXPECT_EQ(cellNames("bodySkin", 2), Strings({""}));
    }
    // relockAll restores all three lists and writes the vertex lock back to the node.
    model->relockAll();
    EXPECT_EQ(model->getLockedColumns(), columns);
    EXPECT_EQ(model->getLockedRows(), rows);
    EXPECT_EQ(cells(), locks);
    EXPECT_TRUE(vertexLocked("bodySkin", 1));
    // Twice: the second press has nothing and empties the unlocked lists.
    model->newUnlockAll();
    model->newUnlockAll();
    EXPECT_EQ(lastMessage(), "There is nothing to unlock.");
    model->relockAll();
    EXPECT_TRUE(model->getLockedColumns().isEmpty());
    EXPECT_TRUE(model->getLockedRows().isEmpty());
}

TEST_F(WeightLockTest, RelockAfterAReloadIsRefused)
{
    grid("body", 1, 1, 2);
    load("body");
    // Row 2 is vertex 1. After the reload the saved unlock belongs to another table, so relockAll
    // changes neither the list nor the node.
    selectRow(2);
    model->newLockSelected();
    model->newUnlockAll();
    load("body.vtx[3] body.vtx[2]");
    model->relockAll();
    EXPECT_EQ(lastMessage(), "The table was reloaded since this step; nothing was changed.");
    EXPECT_TRUE(model->getLockedRows().isEmpty());
    EXPECT_FALSE(vertexLocked("bodySkin", 1));
}

TEST_F(WeightLockTest, LockCellTwiceStoresTwice)
{
    grid("body", 1, 1, 2);
    load("body");
    selectCells({{2, 0}});
    // The second lockCell appends a duplicate both in the list and in the stored names.
    model->lockCell();
    model->lockCell();
    EXPECT_EQ(cells(), Cells({{2, 0}, {2, 0}}));
    if (cellNamesStored("bodySkin")) {
        EXPECT_EQ(cellNames("bodySkin", 1), Strings({"|bodyJoint1", "|bodyJoint1"}));
    }
    // One entry leaves the list, so the cell stays locked through the other. Both stored names for
    // vertex 1 are cleared, though, so after a reload nothing is locked.
    model->unlockCell();
    EXPECT_EQ(cells(), Cells({{2, 0}}));
    EXPECT_TRUE(locked(2, 0));
    if (cellNamesStored("bodySkin")) {
        EXPECT_EQ(cellNames("bodySkin", 1), Strings({"", ""}));
    }
    if (cellNamesStored()) {
        load("body");
        EXPECT_TRUE(cells().empty());
    }
}

// Stored locks that match nothing in the table are ignored on load without messages: vertex 99 and
// vertex 50 do not exist on this 4-vertex grid, the second entry names no joint, and the last name
// holds command text.
TEST_F(WeightLockTest, LocksEditedByHandLockNothing)
{
    grid("body", 1, 1, 2);
    load("body");
    HFnDependencyNode fn(node("bodySkin"));
    fn.findPlug("lockedVertexIndices").elementByLogicalIndex(99).setValue(true);
    HPlug names = cellPlug("bodySkin", 1);
    names.elementByLogicalIndex(0).setValue(HString("|noSuchJoint"));
    HPlug beyond = cellPlug("bodySkin", 50);
    beyond.elementByLogicalIndex(0).setValue(HString("|bodyJoint1"));
    HStringArray joints;
    joints.append(HString("|nothing; print \"x\""));
    HFnStringArrayData data;
    fn.findPlug("lockedJointNames").setValue(data.create(joints));
    engine::clearMessages();
    load("body");
    EXPECT_TRUE(model->getLockedRows().isEmpty());
    EXPECT_TRUE(model->getLockedColumns().isEmpty());
    EXPECT_TRUE(cells().empty());
    EXPECT_TRUE(engine::messages().empty());
    // The output staying empty shows that the stored joint name is not run as script.
    EXPECT_TRUE(output.empty());
}

TEST_F(WeightLockTest, UndoOfALoadRereadsTheLocksOfTheRestoredTable)
{
    grid("a", 1, 1, 2);
    grid("b", 2, 2, 2);
    load("a");
    // a has 4 vertices, so row 3 is its vertex 2.
    selectRow(3);
    model->newLockSelected();
    // b's 2 by 2 grid gives 10 rows; row 8 and cell (9, 1) lie past a's table.
    load("b");
    selectRow(8);
    selectCells({{9, 1}});
    model->newLockSelected();
    ASSERT_EQ(model->getLockedRows(), QList<int>({8}));
    // undoLoad rereads a's locks from aSkin. b's cell lock has no place there, and the selection
    // is trimmed to the 5 restored rows.
    model->undoLoad();
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->getLockedRows(), QList<int>({3}));
    EXPECT_TRUE(cells().empty());
    expectNoSelectionPastTable();
}

}  // namespace
}  // namespace hevra::testing

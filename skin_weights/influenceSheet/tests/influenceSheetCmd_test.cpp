// influenceSheetCmd through the host: the plug-in is loaded by the host's
// loader, the window opened by the flagless command, the table loaded from a
// host selection, the edits made on a real view selection, and the host's
// undo queue undoes and redoes them. Weights are read through HFnSkinCluster.
#include "InfluenceSheetHostFixture.h"
#include "table/Rounding.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <algorithm>
#include <functional>

namespace hevra::testing {
namespace {

// Empty subclass, so every case below runs on the host fixture and uses its helpers (open, grid,
// load, select, selectColumns, weights, run, expectUndoRedo) under one suite name.
class InfluenceSheetCmdTest : public InfluenceSheetHostTest {};

// A flagged run before the window exists must fail, post the error naming the flagless command,
// and put nothing on the host's undo queue.
TEST_F(InfluenceSheetCmdTest, AFlaggedRunNeedsTheWindow)
{
    // No open() has run in this case, so the command finds no window to act on.
    Ran r = run("influenceSheetCmd -numMax");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(
        hasMessage(engine::MessageKind::error, "The influence sheet window is not open. Run influenceSheetCmd first."));
    // A failed run adds no entry, so the queue stays as empty as the fresh fixture left it.
    EXPECT_TRUE(engine::undoQueue().empty());
}

// The window is made once per plug-in load: hiding and reopening returns the same object, and
// after an unload and reload a new window still edits weights.
TEST_F(InfluenceSheetCmdTest, OneWindowAcrossRunsAndReloads)
{
    open();
    QMainWindow* first = window;
    EXPECT_EQ(window->windowTitle(), "Influence Sheet");
    // Placed at 200, 200 with 500 x 700 asked for: the rows of controls may
    // need more width than 500, and the window takes it.
    EXPECT_EQ(window->geometry().topLeft(), QPoint(200, 200));
    EXPECT_EQ(window->geometry().height(), 700);
    EXPECT_GE(window->geometry().width(), 500);
    // The width is the larger of the asked 500 and the layout's minimum hint: a hint of 620 gives
    // 620, a hint of 400 gives 500.
    EXPECT_EQ(window->geometry().width(), std::max(500, window->minimumSizeHint().width()));
    window->hide();
    open();
    // Pointer equality proves open() showed the hidden window again instead of building another.
    EXPECT_EQ(window, first) << "a hidden window is shown again, never a second one";
    // The tester is reset before the unload. Plain host commands here are run with false as the
    // second argument, as elsewhere in this file.
    tester.reset();
    ASSERT_TRUE(run("unloadPlugin influenceSheet", false).ok);
    ASSERT_TRUE(run("loadPlugin influenceSheet", false).ok);
    open();
    // A 1 by 1 grid has four vertices; with two influences the eight values are vertex-major
    // pairs, so weights()[v * 2 + i] is vertex v, influence i.
    grid("body", 1, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    load("body");
    // Table row 0 is the header, so cell {1, 0} is vtx[0] under the first joint.
    select({{1, 0}});
    // The bool picks absolute (true) or relative (false) for the value row; 0.25 written
    // absolutely must reach the scene as exactly 0.25.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "setSelectedCellsValue", Q_ARG(double, 0.25), Q_ARG(bool, true)));
    EXPECT_EQ(weights("bodySkin", "bodyShape")[0], 0.25) << "the plug-in works after being loaded again";
}

// The value row on cells: absolute, with both normalizeWeights values.
TEST_F(InfluenceSheetCmdTest, CellDragWritesUndoesAndRedoes)
{
    // Each pass builds a skin with normalizeWeights set to the loop value, passed as grid's last
    // argument, and checks that the edit and its undo/redo leave that attribute as it was.
    for (int normalize : {1, 0}) {
        SCOPED_TRACE(normalize);
        open();
        // A distinct name per pass keeps both grids side by side in one scene.
        const std::string name = "n" + std::to_string(normalize);
        // vertex 1 does not sum to 1: its undo must not renormalise it.
        grid(name, 1, 1, 3, {0.2, 0.3, 0.5, 0.3, 0.3, 0.3, 0.1, 0.1, 0.8, 0.4, 0.4, 0.2}, normalize);
        load(name);
        const std::vector<double> before = weights(name + "Skin", name + "Shape");
        // Column 0 of vtx[0] and vtx[1] are set together to 0.6.
        select({{1, 0}, {2, 0}});
        ASSERT_TRUE(QMetaObject::invokeMethod(model, "setSelectedCellsValue", Q_ARG(double, 0.6), Q_ARG(bool, true)));
        EXPECT_EQ(lastJournal(), "influenceSheetCmd -dragSlider");
        const std::vector<double> after = weights(name + "Skin", name + "Shape");
        EXPECT_DOUBLE_EQ(after[0], 0.6);
        EXPECT_DOUBLE_EQ(after[3], 0.6);
        // Even with normalizeWeights 0 the edited row is refilled to 1: vtx[0]'s 0.3 and 0.5 share
        // the remaining 0.4, giving 0.15 and 0.25.
        EXPECT_NEAR(after[0] + after[1] + after[2], 1.0, 1e-12);
        // Indices 6 to 11 are vertices 2 and 3, which were not selected and must be bit-for-bit
        // unchanged.
        EXPECT_EQ(std::vector<double>(after.begin() + 6, after.end()),
                  std::vector<double>(before.begin() + 6, before.end()));
        // The table shows three decimals after the edit.
        EXPECT_EQ(model->data(model->index(1, 0)).toString().toStdString(), "0.600");
        // The skin node is looked up so its normalizeWeights plug can be read once undo and redo
        // have run.
        HSelectionList list;
        list.add(HString(name + "Skin"));
        HObject skin;
        list.getDependNode(0, skin);
        // Hands the before and after weight vectors to the fixture's undo/redo check for this skin
        // and shape.
        expectUndoRedo(name + "Skin", name + "Shape", before, after);
        EXPECT_EQ(HFnDependencyNode(skin).findPlug("normalizeWeights").asInt(), normalize);
    }
}

// Typed text in one cell is applied to every selected cell of column 0 (vertices 0, 1 and 2 start
// at 0.2, 0.5 and 0.95), with out-of-range results clamped and invalid entries refused.
TEST_F(InfluenceSheetCmdTest, TypedValuesAndExpressions)
{
    open();
    grid("body", 1, 1, 2, {0.2, 0.8, 0.5, 0.5, 0.95, 0.05, 0.3, 0.7});
    load("body");
    // Expected column-0 results per text, traced from 0.2, 0.5, 0.95: +=0.1 gives 0.3, 0.6 and
    // 1.05 clamped to 1.0; *=2 gives 0.4, 1.0 and 1.9 clamped to 1.0; -=1 clamps all to 0. abc and
    // =0.5 are accepted and write 0. Refused texts carry no column.
    struct Case {
        const char* text;
        bool accepted;
        std::vector<double> column0;  // of vertices 0, 1, 2
    } cases[] = {
        {"+=0.1", true, {0.3, 0.6, 1.0}},
        {"*=2", true, {0.4, 1.0, 1.0}},
        {"-=1", true, {0.0, 0.0, 0.0}},
        {"abc", true, {0.0, 0.0, 0.0}},
        {"=0.5", true, {0.0, 0.0, 0.0}},
        {"0.25", true, {0.25, 0.25, 0.25}},
        {"1.5", false, {}},
        {"-0.1", false, {}},
        {"nan", false, {}},
        {"x=0.5", false, {}},
        {"/=0", false, {}},
    };
    // Each case starts from a fresh load, because the previous case's undo changed the scene
    // behind the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        load("body");
        const std::vector<double> before = weights("bodySkin", "bodyShape");
        select({{1, 0}, {2, 0}, {3, 0}});
        // Cleared so lastMessage() can only be this case's message.
        engine::clearMessages();
        // setData on one index, but the value goes to all three selected cells; the return value
        // is whether the text was accepted.
        const bool ok = model->setData(model->index(1, 0), QString(c.text), Qt::EditRole);
        EXPECT_EQ(ok, c.accepted);
        const std::vector<double> w = weights("bodySkin", "bodyShape");
        if (!c.accepted) {
            EXPECT_EQ(lastMessage(), "The value entered has to be between 0.0 and 1.0.");
            // A refused entry writes nothing, so there is nothing to undo and the loop moves on.
            EXPECT_EQ(w, before);
            continue;
        }
        // w[v * 2] is column 0 of vertex v in the two-influence layout.
        for (int v = 0; v < 3; ++v) EXPECT_NEAR(w[static_cast<size_t>(v * 2)], c.column0[v], 1e-9) << v;
        // Host undo of the typed edit restores the weights exactly, not just within tolerance.
        ASSERT_TRUE(run("undo").ok);
        EXPECT_EQ(weights("bodySkin", "bodyShape"), before);
    }
}

// A relative drag on a whole column moves each cell by the same step; a joint locked through the
// host attribute keeps its weights, so unlocked columns absorb the change.
TEST_F(InfluenceSheetCmdTest, RelativeColumnDragKeepsLockedJoints)
{
    open();
    grid("body", 1, 1, 3, {0.2, 0.3, 0.5, 0.1, 0.6, 0.3, 0.4, 0.4, 0.2, 0.0, 0.5, 0.5});
    load("body");
    // bodyJoint3 is the third influence, column 2 in the table.
    ASSERT_TRUE(run("setAttr bodyJoint3.lockInfluenceWeights 1", false).ok);
    const std::vector<double> before = weights("bodySkin", "bodyShape");
    selectColumns({0});
    // origValue 0 and the top cell at 0.2: a slider at 0.3 moves every cell by 0.1.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "setSelectedCellsValue", Q_ARG(double, 0.3), Q_ARG(bool, false)));
    EXPECT_EQ(lastJournal(), "influenceSheetCmd -dragSliderColumn");
    const std::vector<double> after = weights("bodySkin", "bodyShape");
    for (int v = 0; v < 4; ++v) {
        // Each cell gains 0.1, clamped at 1. The locked third weight stays, so the middle weight
        // pays: vtx[0] goes from 0.2, 0.3, 0.5 to 0.3, 0.2, 0.5.
        EXPECT_NEAR(after[static_cast<size_t>(v * 3)], std::min(1.0, before[static_cast<size_t>(v * 3)] + 0.1), 1e-9);
        EXPECT_EQ(after[static_cast<size_t>(v * 3 + 2)], before[static_cast<size_t>(v * 3 + 2)]) << "locked joint";
    }
    // The lock attribute must still be on after the edit.
    EXPECT_EQ(number("getAttr bodyJoint3.lockInfluenceWeights"), 1.0) << "the lock stays on";
    expectUndoRedo("bodySkin", "bodyShape", before, after);
}

// Pruning zeroes the smallest weights of each row that has more nonzero weights than the maximum
// and renormalises the rest; rows at or under the maximum are left alone.
TEST_F(InfluenceSheetCmdTest, NumMaxPrunesSmallestWeights)
{
    open();
    // Five influences per vertex. vtx[0] has five nonzero weights, vtx[1] four and vtx[2] two;
    // only vtx[0] changing shows the maximum in effect lets four stay.
    grid("body", 1, 1, 5,
         {0.1, 0.4, 0.1, 0.2, 0.2, 0.5, 0.3, 0.15, 0.05, 0.0, 0.2, 0.8, 0.0, 0.0, 0.0, 0.2, 0.2, 0.2, 0.2, 0.2});
    load("body");
    const std::vector<double> before = weights("bodySkin", "bodyShape");
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "applyMaxInfluence"));
    EXPECT_EQ(lastJournal(), "influenceSheetCmd -numMax");
    std::vector<double> after = weights("bodySkin", "bodyShape");
    // Ties go by column order: of the two 0.1 weights, the one in column 0 is removed.
    EXPECT_EQ(after[0], 0.0) << "the first of the two smallest";
    // The other 0.1 survives and is rescaled, so it is strictly positive.
    EXPECT_GT(after[2], 0.0);
    // Indices 5 to 14 are vertices 1 and 2, unchanged since neither is over the maximum.
    EXPECT_EQ(std::vector<double>(after.begin() + 5, after.begin() + 15),
              std::vector<double>(before.begin() + 5, before.begin() + 15));
    expectUndoRedo("bodySkin", "bodyShape", before, after);

    // The maximum is lowered to 2, the earlier prune undone, and the table reloaded so the next
    // run starts from the original weights.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "setMaxValue", Q_ARG(int, 2)));
    ASSERT_TRUE(run("undo").ok);
    load("body");
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "applyMaxInfluence"));
    after = weights("bodySkin", "bodyShape");
    // vtx[1] keeps its two largest, 0.5 and 0.3; they renormalise to 0.625 and 0.375, so the first
    // stays larger and both sum to 1.
    EXPECT_EQ(after[7], 0.0);
    EXPECT_EQ(after[8], 0.0);
    EXPECT_NEAR(after[5] + after[6], 1.0, 1e-12);
    EXPECT_GT(after[5], after[6]);
    expectUndoRedo("bodySkin", "bodyShape", before, after);

    // Nothing over the maximum: nothing written, nothing queued.
    ASSERT_TRUE(run("undo").ok);
    // With five influences, no vertex can exceed a maximum of 5.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "setMaxValue", Q_ARG(int, 5)));
    load("body");
    const size_t queued = engine::undoQueue().size();
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "applyMaxInfluence"));
    // The queue size is taken right before the run so any new entry would show.
    EXPECT_EQ(engine::undoQueue().size(), queued);
    EXPECT_EQ(weights("bodySkin", "bodyShape"), before);
}

// A run with nothing to prune (no row over the maximum, or every listed row
// protected) is no failure: it says so in one line, writes nothing and
// stays off the undo queue, from the window and from a script alike.
TEST_F(InfluenceSheetCmdTest, NothingToPruneSucceeds)
{
    // Both the window's button and the scripted flag must post exactly this line.
    const char* const nothing = "No vertex has more influences than the maximum: no weight was changed.";
    struct Case {
        const char* what;
        int maximum;
        bool lockColumn;
    };
    // With maximum 3 each row has three nonzero weights, so none is over. With maximum 1 every row
    // is over, but every row holds a weight in the locked column 0, so every row is protected.
    const Case cases[] = {{"no row over the maximum", 3, false}, {"every row protected", 1, true}};
    open();
    grid("body", 1, 1, 3, {0.5, 0.3, 0.2, 0.6, 0.3, 0.1, 0.7, 0.2, 0.1, 0.4, 0.4, 0.2});
    load("body");
    const std::vector<double> before = weights("bodySkin", "bodyShape");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lock is made only in the second case, which is last, so it does not leak into the
        // first.
        if (c.lockColumn) {
            selectColumns({0});
            ASSERT_TRUE(QMetaObject::invokeMethod(model, "newLockSelected"));
        }
        // The column selection used for locking is cleared before pruning.
        view->selectionModel()->clearSelection();
        ASSERT_TRUE(QMetaObject::invokeMethod(model, "setMaxValue", Q_ARG(int, c.maximum)));
        const size_t queued = engine::undoQueue().size();
        engine::clearMessages();
        ASSERT_TRUE(QMetaObject::invokeMethod(model, "applyMaxInfluence"));
        EXPECT_EQ(lastMessage(), nothing);
        // No message of error kind may appear, whatever info lines the run posts.
        for (const engine::Message& m : engine::messages()) EXPECT_NE(m.kind, engine::MessageKind::error) << m.text;
        // The same run from a script succeeds, since the window is open and the table loaded.
        Ran r = run("influenceSheetCmd -numMax");
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(lastMessage(), nothing);
        EXPECT_EQ(engine::undoQueue().size(), queued);
        EXPECT_EQ(weights("bodySkin", "bodyShape"), before);
    }
}

// A normalised vertex never changes its sum without a message: a typed
// value is limited to what the vertex's locked weights leave, and a vertex
// left with nothing unlocked to take the rest is named.
TEST_F(InfluenceSheetCmdTest, LockedWeightsLimitATypedValue)
{
    // The row is capped by what its locked weights leave, and any vertex whose sum cannot return
    // to 1 gets a warning naming it.
    open();
    // vtx[0] holds 0.331, 0.3, 0.369; vtx[2] holds 0.5, 0.5, 0.0.
    grid("body", 1, 1, 3, {0.331, 0.3, 0.369, 0.2, 0.3, 0.5, 0.5, 0.5, 0.0, 0.4, 0.4, 0.2});
    load("body");
    // The wrist column (2) locked: vtx[0] holds 0.369 there.
    selectColumns({2});
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "newLockSelected"));
    select({{1, 0}});
    engine::clearMessages();
    // 0.9 is asked for, but 1 − 0.369 = 0.631 is all that is left, so column 0 gets 0.631 and
    // column 1 drops to 0.
    ASSERT_TRUE(model->setData(model->index(1, 0), "0.9"));
    std::vector<double> w = weights("bodySkin", "bodyShape");
    EXPECT_NEAR(w[0] + w[1] + w[2], 1.0, 1e-12);
    EXPECT_NEAR(w[2], 0.369, 1e-12) << "the locked weight stays";
    EXPECT_NEAR(w[0], 0.631, 1e-12);
    EXPECT_TRUE(hasMessage(engine::MessageKind::warning,
                           "bodyShape.vtx[0]: the weight is limited to 0.631, what its locked weights leave."));
    // Locks are cleared so the second part edits freely.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "newUnlockAll"));

    // vtx[2] typed to zeros in both columns that hold its weight, then
    // given 0.3: nothing is left to take the rest, and each write says so.
    select({{3, 0}, {3, 1}});
    engine::clearMessages();
    ASSERT_TRUE(model->setData(model->index(3, 0), "0"));
    w = weights("bodySkin", "bodyShape");
    EXPECT_EQ(w[6] + w[7] + w[8], 0.0);
    EXPECT_TRUE(hasMessage(engine::MessageKind::warning,
                           "bodyShape.vtx[2]: its weights sum to 0, not 1: no unlocked weight is left to take the "
                           "rest."));
    // With every other weight at 0 there is nothing to scale, so the typed 0.3 stays and the row
    // sums to 0.3, with a warning again.
    select({{3, 1}});
    engine::clearMessages();
    ASSERT_TRUE(model->setData(model->index(3, 1), "0.3"));
    EXPECT_NEAR(weights("bodySkin", "bodyShape")[7], 0.3, 1e-12);
    EXPECT_TRUE(hasMessage(engine::MessageKind::warning,
                           "bodyShape.vtx[2]: its weights sum to 0.3, not 1: no unlocked weight is left to take "
                           "the rest."));
}

// Host undo re-reads the rows it wrote as a load of the whole table would:
// below a vertex without any weight nothing is renormalised.
TEST_F(InfluenceSheetCmdTest, HostUndoGivesTheTableOfAReload)
{
    open();
    // normalizeWeights 0; vtx[0] has no weight at all, and vtx[2] holds 0.9605 and 0.0395.
    grid("body", 1, 1, 2, {0.0, 0.0, 0.5, 0.5, 0.9605, 0.0395, 0.5, 0.5}, 0);
    load("body");
    // Row 3 is vtx[2]; its second weight shows rounded to three places, not refilled to 1.
    ASSERT_EQ(model->data(model->index(3, 1)).toString(), "0.040") << "rounded, not renormalised at load";
    // Editing vtx[2] and undoing it through the host must re-read the rows exactly as a fresh load
    // would.
    select({{3, 0}});
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "setSelectedCellsValue", Q_ARG(double, 0.25), Q_ARG(bool, true)));
    ASSERT_TRUE(run("undo").ok);
    // Every cell's text, header row included, row-major with two columns.
    QStringList undone;
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) undone << model->data(model->index(r, c)).toString();
    load("body");
    QStringList reloaded;
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) reloaded << model->data(model->index(r, c)).toString();
    EXPECT_EQ(undone, reloaded);
    // Index 7 is row 3, column 1: vtx[2]'s 0.0395, shown 0.040 again after the undo.
    EXPECT_EQ(undone[7].toStdString(), "0.040");
}

TEST_F(InfluenceSheetCmdTest, RoundWritesTheShownWeights)
{
    open();
    grid("body", 1, 1, 3, {0.3333, 0.3333, 0.3334, 0.12345, 0.5, 0.37655, 1, 0, 0, 0, 0.5, 0.5}, 0);
    load("body");
    const std::vector<double> before = weights("bodySkin", "bodyShape");
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "applyPrecision"));
    EXPECT_EQ(lastJournal(), "influenceSheetCmd -round");
    const std::vector<double> after = weights("bodySkin", "bodyShape");
    EXPECT_NEAR(after[3], 0.123, 1e-12);
    EXPECT_NEAR(after[5], 0.377, 1e-12);
    // Rounding must not switch the skin's normalizeWeights on.
    EXPECT_EQ(number("getAttr bodySkin.normalizeWeights"), 0.0);
    expectUndoRedo("bodySkin", "bodyShape", before, after);
}

// Replace fills one whole joint column with a value, refusing a selection of more than one column
// and touching only the shape that column belongs to.
TEST_F(InfluenceSheetCmdTest, ReplaceFloodsTheUpperShapeOnly)
{
    open();
    grid("upper", 1, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    grid("lower", 1, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    // Two shapes in one table, each with two influences, so four joint columns.
    load("upper lower");
    const std::vector<double> lower = weights("lowerSkin", "lowerShape");
    selectColumns({0, 1});
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "replaceValue", Q_ARG(double, 0.9)));
    // Two columns selected: refused with this message, and the column count shows the table was
    // not rebuilt.
    EXPECT_EQ(lastMessage(), "You can only do floor operation on one joint. Please select only one joint column");
    ASSERT_EQ(model->columnCount(), 4);
    selectColumns({0});
    const std::vector<double> before = weights("upperSkin", "upperShape");
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "replaceValue", Q_ARG(double, 0.9)));
    EXPECT_EQ(lastJournal(), "influenceSheetCmd -replace");
    const std::vector<double> after = weights("upperSkin", "upperShape");
    // Column 0 is the upper shape's first joint; every vertex gets 0.9 there.
    for (int v = 0; v < 4; ++v) EXPECT_DOUBLE_EQ(after[static_cast<size_t>(v * 2)], 0.9);
    // The lower shape is untouched.
    EXPECT_EQ(weights("lowerSkin", "lowerShape"), lower);
    expectUndoRedo("upperSkin", "upperShape", before, after);
}

// Smoothing builds host command text from the selected cells and runs it, queuing the plug-in
// command for undo; cells from two shapes are refused before anything runs.
TEST_F(InfluenceSheetCmdTest, SmoothingRunsThePreparedText)
{
    open();
    grid("body", 1, 1, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0.5, 0});
    grid("other", 1, 1, 3, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0});
    load("body other");
    // Cells of two shapes are refused, nothing run.
    select({{1, 0}, {6, 0}});
    const size_t queued = engine::undoQueue().size();
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "applySmoothSkinWeights", Q_ARG(double, 0.5), Q_ARG(int, 2)));
    EXPECT_TRUE(hasMessage(engine::MessageKind::error,
                           "The vertices are not on the same skinCluster. You can only smooth vertices on the same "
                           "SkinCluster one at a time. Please only select vertices on the same shape."));
    EXPECT_EQ(engine::undoQueue().size(), queued);

    const std::vector<double> before = weights("bodySkin", "bodyShape");
    // Three cells of the same row, vtx[0].
    select({{1, 0}, {1, 1}, {1, 2}});
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "applySmoothSkinWeights", Q_ARG(double, 0.5), Q_ARG(int, 2)));
    // The journal is scanned for the exact text: select repeats the vertex once per selected cell,
    // and 0.5 and 2 appear as -sw and -swi.
    bool ran = false;
    for (const engine::JournalEntry& e : engine::journal())
        if (e.text == "select -r body.vtx[0] body.vtx[0] body.vtx[0] ;skinCluster -e -sw 0.5 -swi 2 -omi 1 bodySkin;")
            ran = true;
    EXPECT_TRUE(ran) << "one vertex three times in the select text";
    ASSERT_FALSE(engine::undoQueue().empty());
    // The queued entry is the plug-in command, so one undo takes the whole smoothing back.
    EXPECT_EQ(engine::undoQueue().back(), "influenceSheetCmd -smoothSkinWeights");
    const std::vector<double> after = weights("bodySkin", "bodyShape");
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(weights("bodySkin", "bodyShape"), before);
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(weights("bodySkin", "bodyShape"), after);
}

// The plug-in's smoothing must give bit-for-bit the weights the host's own skinCluster smoothing
// gives on an identical grid.
TEST_F(InfluenceSheetCmdTest, SmoothingChangesTheWeightsAsTheHostSmooths)
{
    open();
    grid("body", 1, 1, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0.5, 0});
    grid("twin", 1, 1, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0.5, 0});
    // The host's own smoothing of vertex 0 on an identical grid.
    ASSERT_TRUE(run("select -r twin.vtx[0]; skinCluster -e -sw 0.5 -swi 2 -omi 1 twinSkin;", false).ok)
        << lastMessage();
    const std::vector<double> expected = weights("twinSkin", "twinShape");
    load("body");
    const std::vector<double> before = weights("bodySkin", "bodyShape");
    // The host's smoothing must actually change vertex 0, or equality below would prove nothing.
    ASSERT_NE(std::vector<double>(expected.begin(), expected.begin() + 3),
              std::vector<double>(before.begin(), before.begin() + 3));
    select({{1, 0}, {1, 1}, {1, 2}});
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "applySmoothSkinWeights", Q_ARG(double, 0.5), Q_ARG(int, 2)));
    const std::vector<double> after = weights("bodySkin", "bodyShape");
    EXPECT_EQ(after, expected) << "vertex 0 smoothed, the others unchanged";
    // Two iterations over the neighbours 1 and 2, then the change fell below 0.5.
    EXPECT_NEAR(after[0], 1.0 / 9.0, 1e-12);
    EXPECT_NEAR(after[1], 4.0 / 9.0, 1e-12);
    EXPECT_NEAR(after[2], 4.0 / 9.0, 1e-12);
    EXPECT_EQ(std::vector<double>(after.begin() + 3, after.end()),
              std::vector<double>(before.begin() + 3, before.end()));
    // The table shows the smoothed row.
    EXPECT_EQ(model->data(model->index(1, 0)).toString().toStdString(), "0.111");
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), "1.000");
    expectUndoRedo("bodySkin", "bodyShape", before, after);
}

// Pruning skips every protected row with one info line each, and still prunes and queues the
// unprotected rows.
TEST_F(InfluenceSheetCmdTest, TwoProtectedRowsAreReportedTwice)
{
    open();
    grid("body", 1, 1, 3, {0.5, 0.3, 0.2, 0.6, 0.3, 0.1, 0.7, 0.2, 0.1, 0.4, 0.4, 0.2});
    load("body");
    // Vertex 0 by a row lock, vertex 2 by a locked cell with a weight.
    view->selectionModel()->select(model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "newLockSelected"));
    select({{3, 1}});
    // lockCell locks the single selected cell, vtx[2] under the second joint, which holds 0.2.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "lockCell"));
    view->selectionModel()->clearSelection();
    // Selection cleared and the maximum set to 2, so each of the four three-weight rows is over.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "setMaxValue", Q_ARG(int, 2)));
    const std::vector<double> before = weights("bodySkin", "bodyShape");
    engine::clearMessages();
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "applyMaxInfluence"));
    int reported = 0;
    for (const engine::Message& m : engine::messages())
        if (m.kind == engine::MessageKind::info &&
            m.text == "This row is locked or has locked cell, and its number of influence can not be changed.")
            ++reported;
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(lastJournal(), "influenceSheetCmd -numMax");
    const std::vector<double> after = weights("bodySkin", "bodyShape");
    // vtx[0] (row-locked) and vtx[2] (with a locked cell) are unchanged.
    EXPECT_EQ(std::vector<double>(after.begin(), after.begin() + 3),
              std::vector<double>(before.begin(), before.begin() + 3));
    EXPECT_EQ(std::vector<double>(after.begin() + 6, after.begin() + 9),
              std::vector<double>(before.begin() + 6, before.begin() + 9));
    // vtx[1] and vtx[3] lose their smallest weight, 0.1 and 0.2 in column 2.
    for (int v : {1, 3}) EXPECT_EQ(after[static_cast<size_t>(v * 3 + 2)], 0.0) << "vertex " << v << " pruned";
    expectUndoRedo("bodySkin", "bodyShape", before, after);
}

// A flood writes the rows no lock keeps and says in one warning how many it
// left out and why; with nothing left it changes nothing and says so.
TEST_F(InfluenceSheetCmdTest, AFloodLeavesOutLockedRowsAndSaysHowMany)
{
    // Each case locks rows and possibly a cell, selects a column or four cells, runs one flood,
    // and checks the warning text and which vertices changed.
    struct Case {
        const char* what;
        std::vector<int> lockedRows;       // table rows locked whole
        bool lockedCell;                   // vtx[2] (row 3) has its cell under the third joint locked
        std::vector<int> column;           // the joint column selected whole (replace), else none
        std::function<bool(QObject*)> apply;
        const char* warning;               // "" for none
        std::vector<int> changed;          // the vertices whose weights change
    };
    // Replace floods 0.9; smooth uses 0.0001 and 5 iterations; the per-influence paint smooth uses
    // 1.0.
    auto replace = [](QObject* m) { return QMetaObject::invokeMethod(m, "replaceValue", Q_ARG(double, 0.9)); };
    auto smooth = [](QObject* m) {
        return QMetaObject::invokeMethod(m, "applySmoothSkinWeights", Q_ARG(double, 0.0001), Q_ARG(int, 5));
    };
    auto paint = [](QObject* m) { return QMetaObject::invokeMethod(m, "applySkinPaintSmooth", Q_ARG(double, 1.0)); };
    const Case cases[] = {
        {"replace, a locked row and a locked cell", {2}, true, {0}, replace,
         "Replace(Per Influence) left out 2 of 4 vertices of bodyShape (1 in a locked row, 1 with a locked cell).",
         {0, 3}},
        {"replace, every row locked or with a locked cell", {1, 2, 4}, true, {0}, replace,
         "Replace(Per Influence) left out 4 of 4 vertices of bodyShape (3 in locked rows, 1 with a locked cell): "
         "nothing was changed.",
         {}},
        {"smoothing, a locked row and a locked cell", {2}, true, {}, smooth,
         "Smooth Skin Weight left out 2 of 4 selected vertices (1 in a locked row, 1 with a locked cell).", {0, 3}},
        {"smoothing, every row locked or with a locked cell", {1, 2, 4}, true, {}, smooth,
         "Smooth Skin Weight left out 4 of 4 selected vertices (3 in locked rows, 1 with a locked cell): nothing was "
         "changed.",
         {}},
        {"smoothing per influence, a locked row", {2}, true, {}, paint,
         "Smooth(Per Influence) left out 1 of 4 selected cells (1 in a locked row).", {0, 2, 3}},
        {"replace, nothing locked", {}, false, {1}, replace, "", {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        // A new scene per case, so locks and weights from the last case are gone before the grid
        // is rebuilt.
        ASSERT_TRUE(run("file -f -new", false).ok);
        grid("body", 1, 1, 3, {0.5, 0.3, 0.2, 0.6, 0.3, 0.1, 0.7, 0.2, 0.1, 0.4, 0.4, 0.2});
        load("body");
        // The locked cell is vtx[2] under the third joint; it is selected in every case but locked
        // only when the case asks.
        select({{3, 2}});
        if (c.lockedCell) {
            ASSERT_TRUE(QMetaObject::invokeMethod(model, "lockCell"));
        }
        // Each listed table row is selected whole and locked in turn.
        for (int r : c.lockedRows) {
            view->selectionModel()->select(model->index(r, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            ASSERT_TRUE(QMetaObject::invokeMethod(model, "newLockSelected"));
        }
        // Without a column, column 0 of all four vertices is selected.
        if (c.column.empty())
            select({{1, 0}, {2, 0}, {3, 0}, {4, 0}});
        else
            selectColumns({c.column[0]});
        const std::vector<double> before = weights("bodySkin", "bodyShape");
        const size_t queued = engine::undoQueue().size();
        engine::clearMessages();
        ASSERT_TRUE(c.apply(model));
        std::vector<std::string> warnings;
        for (const engine::Message& m : engine::messages())
            if (m.kind != engine::MessageKind::info) warnings.push_back(m.text);
        // A case with a warning expects exactly that one message; otherwise none at all.
        if (*c.warning)
            EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
        else
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        const std::vector<double> after = weights("bodySkin", "bodyShape");
        for (int v = 0; v < 4; ++v) {
            // A vertex counts as changed if any of its three weights differs.
            const bool changed = !std::equal(after.begin() + v * 3, after.begin() + v * 3 + 3, before.begin() + v * 3);
            const bool expected = std::find(c.changed.begin(), c.changed.end(), v) != c.changed.end();
            EXPECT_EQ(changed, expected) << "vertex " << v;
        }
        // When nothing changed the flood must not have queued anything.
        if (c.changed.empty()) {
            EXPECT_EQ(engine::undoQueue().size(), queued) << "nothing ran";
            continue;
        }
        // Otherwise exactly one entry is queued for the whole flood.
        EXPECT_EQ(engine::undoQueue().size(), queued + 1);
        expectUndoRedo("bodySkin", "bodyShape", before, after);
    }
}

// A command run by hand with nothing prepared for it says what is missing
// before the run fails.
TEST_F(InfluenceSheetCmdTest, ARunWithNothingPreparedSaysWhatIsMissing)
{
    struct Case {
        const char* text;
        bool loaded;  // a table loaded first
        const char* reason;
    };
    // -re gives the same reason as -replace, as its short form. loaded says whether a table exists
    // before the run.
    const Case cases[] = {
        {"influenceSheetCmd -replace", true,
         "There is no joint column to flood: select one joint column in the Influence Sheet, then Apply "
         "Replace(Per Influence)."},
        {"influenceSheetCmd -re", false,
         "There is no joint column to flood: select one joint column in the Influence Sheet, then Apply "
         "Replace(Per Influence)."},
        {"influenceSheetCmd -round", false, "There is no weight list displayed in the window."},
        {"influenceSheetCmd -dragSliderColumn", false,
         "Data was not set up properly before executing this command. Please reload data into influence sheet."},
        {"influenceSheetCmd -setData", true,
         "Data was not set up properly before executing this command. Please reload data into influence sheet."},
        {"influenceSheetCmd -skinPaintSmooth", true,
         "Data was not set up properly before executing this command. Please reload data into influence sheet."},
        {"influenceSheetCmd -smoothSkinWeights", true, "Smooth skin weights command is not properly setup."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Tester reset, plug-in unloaded and reloaded into a new scene, so no state from an
        // earlier case prepares the command.
        tester.reset();
        ASSERT_TRUE(run("unloadPlugin influenceSheet", false).ok);
        ASSERT_TRUE(run("file -f -new; loadPlugin influenceSheet", false).ok);
        open();
        if (c.loaded) {
            grid("body", 1, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
            load("body");
        }
        engine::clearMessages();
        const size_t queued = engine::undoQueue().size();
        EXPECT_FALSE(run(c.text).ok);
        ASSERT_FALSE(engine::messages().empty());
        // The reason must be the first message, before any generic failure.
        EXPECT_EQ(engine::messages().front().text, c.reason);
        EXPECT_EQ(engine::undoQueue().size(), queued);
    }
}

// A column edit that crosses a locked row is refused as a whole: no row is written, not even the
// unlocked ones, and nothing is queued.
TEST_F(InfluenceSheetCmdTest, ALockedRowRefusesAColumnEdit)
{
    open();
    grid("body", 1, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    load("body");
    // Table row 2 is vtx[1].
    view->selectionModel()->select(model->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "newLockSelected"));
    const std::vector<double> before = weights("bodySkin", "bodyShape");
    const size_t queued = engine::undoQueue().size();
    selectColumns({0});
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "setSelectedCellsValue", Q_ARG(double, 0.9), Q_ARG(bool, true)));
    EXPECT_TRUE(hasMessage(engine::MessageKind::info, "Can not set weight on this joint, since it is locked."));
    EXPECT_EQ(weights("bodySkin", "bodyShape"), before);
    EXPECT_EQ(engine::undoQueue().size(), queued);
}

// setPrecision re-rounds from the weights cached by cacheWeightData; applyPrecision writes the
// shown values, and any lock refuses a precision change.
TEST_F(InfluenceSheetCmdTest, PrecisionRoundsFromTheSceneAndRoundWritesIt)
{
    open();
    // normalizeWeights 0, so vtx[1] can sum to 1.8.
    grid("body", 1, 1, 3, {0.333, 0.333, 0.334, 0.6, 0.6, 0.6, 1, 0, 0, 0.25, 0.25, 0.5}, 0);
    load("body");
    const std::vector<double> before = weights("bodySkin", "bodyShape");
    // The weights are cached before the precision changes, as every setPrecision call here does.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "cacheWeightData"));
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "setPrecision", Q_ARG(int, 2)));
    EXPECT_EQ(model->data(model->index(1, 0)).toString().toStdString(), "0.33");
    EXPECT_EQ(model->data(model->index(1, 2)).toString().toStdString(), "0.34");
    // vtx[1] sums to 1.8, so the 1 − 1.8 remainder would be negative; it is not applied and each
    // weight shows 0.60.
    EXPECT_EQ(model->data(model->index(2, 2)).toString(), "0.60") << "no negative remainder";
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "applyPrecision"));
    const std::vector<double> after = weights("bodySkin", "bodyShape");
    EXPECT_NEAR(after[0], 0.33, 1e-12);
    EXPECT_NEAR(after[2], 0.34, 1e-12);
    // Indices 3 to 5 are vtx[1], written as 0.6 each.
    for (int i = 3; i < 6; ++i) EXPECT_NEAR(after[static_cast<size_t>(i)], 0.6, 1e-12);
    expectUndoRedo("bodySkin", "bodyShape", before, after);

    // Locks refuse a precision change.
    view->selectionModel()->select(model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "newLockSelected"));
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "cacheWeightData"));
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "setPrecision", Q_ARG(int, 1)));
    EXPECT_TRUE(hasMessage(engine::MessageKind::error,
                           "There is locked joint or vertex, please unlock all and then set precision."));
    EXPECT_EQ(model->data(model->index(1, 0)).toString().toStdString(), "0.33");
}

// Paint smoothing switches selection mode, selection and tool, and must put all three back after
// running, while queuing one plug-in entry.
TEST_F(InfluenceSheetCmdTest, PaintSmoothRestoresToolAndSelection)
{
    open();
    grid("body", 1, 1, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0.5, 0});
    load("body");
    ASSERT_TRUE(run("select -r bodyJoint1", false).ok);
    // Selection-mode flags and the joint selection are recorded before the smoothing.
    const double alc = number("selectType -q -ocm -alc");
    const double vertex = number("selectType -q -ocm -vertex");
    const std::vector<double> before = weights("bodySkin", "bodyShape");
    select({{1, 1}, {2, 1}});
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "applySkinPaintSmooth", Q_ARG(double, 0.5)));
    ASSERT_FALSE(engine::undoQueue().empty());
    EXPECT_EQ(engine::undoQueue().back(), "influenceSheetCmd -skinPaintSmooth");
    EXPECT_EQ(number("selectType -q -ocm -alc"), alc);
    EXPECT_EQ(number("selectType -q -ocm -vertex"), vertex);
    EXPECT_EQ(value("ls -sl").toString(), value("ls bodyJoint1").toString()) << "selection restored";
    bool toolBack = false;
    for (const engine::JournalEntry& e : engine::journal())
        if (e.text.rfind("setToolTo ", 0) == 0) toolBack = true;
    EXPECT_TRUE(toolBack) << "the tool before the smoothing is made current again";
    const std::vector<double> after = weights("bodySkin", "bodyShape");
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(weights("bodySkin", "bodyShape"), before);
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(weights("bodySkin", "bodyShape"), after);

    // With the paint context current, no setToolTo is run.
    ASSERT_TRUE(run("setToolTo kroAttrSkinContext", false).ok);
    engine::clearJournal();
    select({{1, 1}});
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "applySkinPaintSmooth", Q_ARG(double, 0.5)));
    for (const engine::JournalEntry& e : engine::journal())
        EXPECT_EQ(e.text.rfind("setToolTo", 0), std::string::npos) << e.text;
}

// A value on a block of cells writes the right-hand cell of each row; the other weights of the row
// share the remainder.
TEST_F(InfluenceSheetCmdTest, ABlockWritesTheRightHandCellOfEachRow)
{
    open();
    grid("body", 1, 1, 3, {0.2, 0.3, 0.5, 0.1, 0.6, 0.3, 0.4, 0.4, 0.2, 0.0, 0.5, 0.5});
    load("body");
    const std::vector<double> before = weights("bodySkin", "bodyShape");
    // Columns 0 and 1 of vertices 0 to 2 are selected.
    select({{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}});
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "setSelectedCellsValue", Q_ARG(double, 0.3), Q_ARG(bool, true)));
    const std::vector<double> after = weights("bodySkin", "bodyShape");
    for (int v = 0; v < 3; ++v) {
        EXPECT_DOUBLE_EQ(after[static_cast<size_t>(v * 3 + 1)], 0.3) << v;
        // Column 1 gets 0.3, so columns 0 and 2 together hold 0.7.
        EXPECT_NEAR(after[static_cast<size_t>(v * 3)] + after[static_cast<size_t>(v * 3 + 2)], 0.7, 1e-12) << v;
    }
    // vtx[3] was outside the block.
    EXPECT_EQ(std::vector<double>(after.begin() + 9, after.end()),
              std::vector<double>(before.begin() + 9, before.end()));
    expectUndoRedo("bodySkin", "bodyShape", before, after);
}

// After an edit the edit reads its rows again: the rounding remainder of a
// row goes to the first positive weight outside the edited column, so the
// edited cell shows what was entered.
TEST_F(InfluenceSheetCmdTest, EditsGiveTheRemainderToAnotherCell)
{
    open();
    // Vertex 0 rounds to 0.201, 0.301, 0.399, 0.100: 0.001 over.
    grid("body", 1, 1, 4,
         {0.2006, 0.3006, 0.3988, 0.1, 0.25, 0.25, 0.25, 0.25, 0.4, 0.3, 0.2, 0.1, 0.1, 0.2, 0.3, 0.4});
    struct Case {
        const char* name;
        std::function<void()> edit;
        const char* journal;
    } cases[] = {
        {"typed value",
         [&] {
             select({{1, 3}});
             ASSERT_TRUE(model->setData(model->index(1, 3), QString("0.1"), Qt::EditRole));
         },
         "influenceSheetCmd -setData"},
        {"value row on a cell",
         [&] {
             select({{1, 3}});
             ASSERT_TRUE(
                 QMetaObject::invokeMethod(model, "setSelectedCellsValue", Q_ARG(double, 0.1), Q_ARG(bool, true)));
         },
         "influenceSheetCmd -dragSlider"},
        {"value row on a column",
         [&] {
             // A whole-column value row also writes the other vertices' column 3, but only row 1
             // is checked.
             selectColumns({3});
             ASSERT_TRUE(
                 QMetaObject::invokeMethod(model, "setSelectedCellsValue", Q_ARG(double, 0.1), Q_ARG(bool, true)));
         },
         "influenceSheetCmd -dragSliderColumn"},
        {"replace",
         [&] {
             selectColumns({3});
             ASSERT_TRUE(QMetaObject::invokeMethod(model, "replaceValue", Q_ARG(double, 0.1)));
         },
         "influenceSheetCmd -replace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh load per case; the previous case's undo changed the scene.
        load("body");
        const std::vector<double> before = weights("bodySkin", "bodyShape");
        engine::clearMessages();
        c.edit();
        EXPECT_EQ(lastJournal(), c.journal);
        EXPECT_EQ(lastMessage(), "");
        EXPECT_EQ(model->data(model->index(1, 3)).toString().toStdString(), "0.100") << "the edited cell";
        // The rounded row sums to 1.001, so 0.001 comes off column 0, 0.201 becoming 0.200.
        EXPECT_EQ(model->data(model->index(1, 0)).toString().toStdString(), "0.200")
            << "the first other weight takes 0.001";
        EXPECT_EQ(model->data(model->index(1, 1)).toString().toStdString(), "0.301");
        EXPECT_EQ(model->data(model->index(1, 2)).toString().toStdString(), "0.399");
        // No background brush on the vertical header entry is taken as the row summing to 1.
        EXPECT_EQ(model->headerData(0, Qt::Vertical, Qt::BackgroundRole), QVariant()) << "the row sums to 1";
        ASSERT_TRUE(run("undo").ok) << lastMessage();
        EXPECT_EQ(weights("bodySkin", "bodyShape"), before);
    }
}

// Every edit leaves the rows it did not touch as a reload rounds them from
// the scene: a row that an earlier edit rounded around its column (the
// remainder on its first other weight) gets it back on its last weight.
// Round and the window's write-back write that table.
TEST_F(InfluenceSheetCmdTest, RowsAnEditDidNotTouchAreRoundedAsAReloadRoundsThem)
{
    open();
    // vtx[0] doubled in column 1 gets 0.706 there; the others scale to
    // 0.23743, 0.04739 and 0.00918, which round to 0.237, 0.047 and 0.009.
    grid("body", 1, 1, 4,
         {0.5225, 0.353, 0.1043, 0.0202, 0.25, 0.25, 0.25, 0.25, 0.4, 0.3, 0.2, 0.1, 0.1, 0.2, 0.3, 0.4});
    load("body");
    // Joins one table row's cell texts with spaces.
    auto row = [&](int r) {
        QStringList texts;
        for (int c = 0; c < model->columnCount(); ++c) texts << model->data(model->index(r, c)).toString();
        return texts.join(" ").toStdString();
    };
    select({{1, 1}});
    ASSERT_TRUE(model->setData(model->index(1, 1), "*=2"));
    // The remainder goes outside the edited column: column 0 shows 0.238, not 0.237.
    EXPECT_EQ(row(1), "0.238 0.706 0.047 0.009") << "the edited row: the remainder outside the edited column";
    select({{2, 0}});
    ASSERT_TRUE(model->setData(model->index(2, 0), ".1"));
    // Once another row is edited, row 1 is re-read as a reload rounds it, and the remainder moves
    // to the last weight, 0.010.
    EXPECT_EQ(row(1), "0.237 0.706 0.047 0.010") << "untouched since: as a reload rounds it";
    // vtx[1]'s 0.25s: column 0 set to 0.1, the other three scaled by 0.9/0.75 to 0.3.
    EXPECT_EQ(row(2), "0.100 0.300 0.300 0.300");
    const std::vector<double> shown = {0.237, 0.706, 0.047, 0.010};

    // The window's Ctrl+Z after the value row writes back the table kept
    // before it.
    clickCell(3, 0);
    auto* valueEdit = named<QLineEdit>("valueEdit");
    ASSERT_NE(valueEdit, nullptr);
    valueEdit->setText("0.1");
    QTest::keyClick(valueEdit, Qt::Key_Return);
    ASSERT_EQ(row(3), "0.500 0.250 0.167 0.083");
    // The window's own undo restores row 3 by writing back the whole kept table, so vtx[0] reaches
    // the scene as its shown values.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(row(3), "0.400 0.300 0.200 0.100");
    std::vector<double> w = weights("bodySkin", "bodyShape");
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(w[i], shown[i], 1e-12) << "window write-back, influence " << i;

    // Round writes the same shown table, so vtx[0] reads the same values afterwards.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "applyPrecision"));
    w = weights("bodySkin", "bodyShape");
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(w[i], shown[i], 1e-12) << "Round, influence " << i;

    // A new precision renormalises every row from the weights cached, in
    // its own way; the next edit's reload rounds them from the scene again:
    // vtx[0], summing to 0.9, keeps its weights.
    grid("low", 1, 1, 3, {0.3, 0.3, 0.3, 0.5, 0.5, 0.0, 0.5, 0.5, 0.0, 0.5, 0.5, 0.0}, 0);
    load("low");
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "cacheWeightData"));
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "setPrecision", Q_ARG(int, 2)));
    // Precision 2 refills vtx[0] to 1, with the remainder on its last weight.
    ASSERT_EQ(row(1), "0.30 0.30 0.40");
    select({{2, 0}});
    ASSERT_TRUE(model->setData(model->index(2, 0), "0.4"));
    // The zero third weight stays zero; column 1 takes the rest.
    EXPECT_EQ(row(2), "0.40 0.60 0.00");
    // The edit's reload re-reads vtx[0] from the scene, where it still sums to 0.9.
    EXPECT_EQ(row(1), "0.30 0.30 0.30");
}

// After every step the rows that no edit of that step touched read as a
// reload of the whole table reads them from the scene, whatever came
// before: edits of other rows rounded around their columns, host undo and
// redo, a new precision, a vertex without any weight (no row below it is
// renormalised) that gets one and loses it again.
TEST_F(InfluenceSheetCmdTest, RowsOutsideAnEditReadAsAWholeReloadReadsThem)
{
    open();
    std::vector<double> start;
    for (int v = 0; v < 9; ++v) {
        // Each vertex gets distinct weights summing to 1; for v = 8: 0.20992, 0.43328, 0.20936 and
        // 0.14744. vtx[4] is all zero.
        const double a = 0.1 + 0.01374 * v, b = 0.2 + 0.02916 * v, c = 0.3 - 0.01133 * v;
        const std::vector<double> w =
            v == 4 ? std::vector<double>(4, 0.0) : std::vector<double>{a, b, c, 1 - a - b - c};
        start.insert(start.end(), w.begin(), w.end());
    }
    // A 2 by 2 grid gives nine vertices, with four influences and normalizeWeights 0.
    grid("body", 2, 2, 4, start, 0);
    load("body");
    // The decimal places the expected rows are rounded to, changed by the precision step.
    int places = 3;
    // Skips cell 0 of the row, which holds no influence weight, and prints the four weights at p
    // places.
    auto rowText = [](weighttable::ConstRow row, int p) {
        QStringList texts;
        for (int c = 1; c < row.size(); ++c) texts << QString::number(row[c], 'f', p);
        return texts.join(" ").toStdString();
    };
    // The vertex rows as a reload rounds the weights in the scene.
    auto reloaded = [&] {
        HSelectionList nodes;
        nodes.add("bodySkin");
        nodes.add("bodyShape");
        HObject skin;
        HDagPath path;
        nodes.getDependNode(0, skin);
        nodes.getDagPath(1, path);
        HDoubleArray all;
        unsigned int n = 0;
        HFnSkinCluster(skin).getWeights(path, HObject(), all, n);
        // Five cells per row: the leading cell plus four influences, filled at row[i + 1].
        weighttable::WeightRows rows(5);
        rows.appendRow(weighttable::kHeader);
        for (int v = 0; v < 9; ++v) {
            weighttable::Row row = rows.appendRow(0.0);
            for (int i = 0; i < 4; ++i) row[i + 1] = all[static_cast<unsigned int>(v * 4 + i)];
        }
        // Rounded with the same table routine at the current places.
        weighttable::roundTable(rows, places);
        std::vector<std::string> texts;
        for (int r = 1; r < rows.size(); ++r) texts.push_back(rowText(rows[r], places));
        return texts;
    };
    auto shown = [&] {
        std::vector<std::string> texts;
        // Starts at 1 to skip the header row, matching the reloaded rows.
        for (int r = 1; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c) cells << model->data(model->index(r, c)).toString();
            texts.push_back(cells.join(" ").toStdString());
        }
        return texts;
    };
    // Selects the single cell, then types into it.
    auto type = [&](int row, int column, const char* text) {
        select({{row, column}});
        ASSERT_TRUE(model->setData(model->index(row, column), text));
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<int> touched;  // table rows
    } steps[] = {
        {"*=1.7 on vtx[0]", [&] { type(1, 1, "*=1.7"); }, {1}},
        {".05 on vtx[2]", [&] { type(3, 3, ".05"); }, {3}},
        {"the value row on vtx[6] and vtx[7]",
         [&] {
             select({{7, 2}, {8, 2}});
             ASSERT_TRUE(
                 QMetaObject::invokeMethod(model, "setSelectedCellsValue", Q_ARG(double, 0.3), Q_ARG(bool, true)));
         },
         {7, 8}},
        {"host undo", [&] { ASSERT_TRUE(run("undo").ok); }, {}},
        {"host redo", [&] { ASSERT_TRUE(run("redo").ok); }, {}},
        {"a weight for vtx[4]", [&] { type(5, 0, "0.5"); }, {5}},
        {"+=0.02 on vtx[8]", [&] { type(9, 0, "+=0.02"); }, {9}},
        {"host undo of both", [&] { ASSERT_TRUE(run("undo; undo").ok); }, {}},
        {"two places",
         [&] {
             ASSERT_TRUE(QMetaObject::invokeMethod(model, "cacheWeightData"));
             ASSERT_TRUE(QMetaObject::invokeMethod(model, "setPrecision", Q_ARG(int, 2)));
             places = 2;
         },
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"/=2 on vtx[1]", [&] { type(2, 2, "/=2"); }, {2}},
        {"-=0.01 on vtx[5]", [&] { type(6, 1, "-=0.01"); }, {6}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const std::vector<std::string> now = shown(), expected = reloaded();
        ASSERT_EQ(now.size(), expected.size());
        for (size_t v = 0; v < now.size(); ++v) {
            // Entry v is vtx[v], which sits in table row v + 1.
            if (std::find(step.touched.begin(), step.touched.end(), static_cast<int>(v) + 1) != step.touched.end())
                continue;
            EXPECT_EQ(now[v], expected[v]) << "vtx[" << v << "]";
        }
    }
}

// Opening the window changes nothing in the scene and stays off the undo
// queue: an undo right after it takes back what came before.
TEST_F(InfluenceSheetCmdTest, OpeningTheWindowStaysOffTheUndoQueue)
{
    grid("body", 1, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    // Named run_ so the fixture's run() stays visible; pass 0 builds the window, pass 1 shows it
    // again.
    for (int run_ = 0; run_ < 2; ++run_) {
        SCOPED_TRACE(run_ ? "the window shown again" : "the window made");
        // Clears the selection first so the undo's target is exactly the select in the script.
        ASSERT_TRUE(run("select -cl", false).ok);
        engine::clearMessages();
        Ran r = run("select -r body; influenceSheetCmd; undo;");
        EXPECT_TRUE(r.ok) << r.error << lastMessage();
        EXPECT_EQ(value("ls -sl").toStringArray(), std::vector<std::string>()) << "the undo took back the select";
        for (const engine::Message& m : engine::messages()) EXPECT_NE(m.kind, engine::MessageKind::error) << m.text;
    }
}

// The relative value row measures from the value the reference cell had
// when the cells were selected: with 0.4 there, the cell already moved to
// 0.5 and the row now at +0.3, every cell moves by the 0.2 still to go.
TEST_F(InfluenceSheetCmdTest, RelativeValuesMeasureFromTheSelectionAnchor)
{
    open();
    // Column 0 holds 0.4, 0.2, 0.7 and 0.5 for vertices 0 to 3.
    grid("body", 1, 1, 2, {0.4, 0.6, 0.2, 0.8, 0.7, 0.3, 0.5, 0.5});
    load("body");
    // Records each signal's three values: the reference cell's new value, its value before this
    // move, and the anchor.
    QSignalSpy spy(model, SIGNAL(topRightCellDataChanged(double, double, double)));
    select({{1, 0}, {2, 0}, {3, 0}});
    // Records the anchor, the reference cell's 0.4, for the relative moves that follow.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "multiCellSelected"));
    // The first move: +0.1 from the anchor 0.4.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "setSelectedCellsValue", Q_ARG(double, 0.1), Q_ARG(bool, false)));
    std::vector<double> w = weights("bodySkin", "bodyShape");
    EXPECT_NEAR(w[0], 0.5, 1e-12);
    EXPECT_NEAR(w[2], 0.3, 1e-12);
    EXPECT_NEAR(w[4], 0.8, 1e-12);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_NEAR(spy[0][0].toDouble(), 0.5, 1e-12);
    EXPECT_NEAR(spy[0][1].toDouble(), 0.4, 1e-12);
    EXPECT_NEAR(spy[0][2].toDouble(), 0.4, 1e-12) << "the anchor stays";
    // The second: +0.3 in all, so 0.2 more; the last cell clamps at 1.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "setSelectedCellsValue", Q_ARG(double, 0.3), Q_ARG(bool, false)));
    // A total of +0.3 from 0.4: 0.4 → 0.7 and 0.2 → 0.5, while 0.7 reaches 1.0 and clamps there.
    const std::vector<double> after = weights("bodySkin", "bodyShape");
    EXPECT_NEAR(after[0], 0.7, 1e-12);
    EXPECT_NEAR(after[2], 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(after[4], 1.0);
    EXPECT_EQ(after[6], 0.5) << "a vertex not selected";
    ASSERT_EQ(spy.size(), 2);
    EXPECT_NEAR(spy[1][0].toDouble(), 0.7, 1e-12);
    // The value before this move is 0.5, what the first move left.
    EXPECT_NEAR(spy[1][1].toDouble(), 0.5, 1e-12);
    EXPECT_NEAR(spy[1][2].toDouble(), 0.4, 1e-12);
    // Undo then redo must land exactly on the second move's result.
    ASSERT_TRUE(run("undo").ok);
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(weights("bodySkin", "bodyShape"), after);
}

}  // namespace
}  // namespace hevra::testing

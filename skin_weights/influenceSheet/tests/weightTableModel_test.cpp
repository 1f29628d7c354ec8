// The weight table model on skinned grids: loading, rounding, colours, the
// one-step history, selection sync.
#include "WeightTableFixture.h"

#include <QSignalSpy>

namespace hevra::testing {
namespace {

// ---------------------------------------------------------------------------
// Loading

TEST_F(WeightTableTest, TransformAndShapeLoadTheSameRows)
{
    // A 2 by 1 grid has 6 vertices, giving a shape header row plus six vertex rows and one column
    // per joint.
    grid("body", 2, 1, 3);
    load("body");
    ASSERT_EQ(model->rowCount(), 7);
    EXPECT_EQ(rowName(0), "bodyShape");
    EXPECT_EQ(rowName(1), "vtx[0]");
    EXPECT_EQ(rowName(6), "vtx[5]");
    EXPECT_EQ(columnNames(), QStringList({"bodyJoint1", "bodyJoint2", "bodyJoint3"}));
    // The whole grid of cell texts is collected so the transform and shape loads can be compared
    // cell by cell.
    QStringList viaTransform;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 3; ++c) viaTransform << text(r, c);
    load("bodyShape");
    QStringList viaShape;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 3; ++c) viaShape << text(r, c);
    EXPECT_EQ(viaTransform, viaShape);
    EXPECT_EQ(text(0, 0), "") << "a header row shows no weight";
}

// Vertex rows keep the order of the selection. A face or a joint loads nothing, and the column
// count then drops to 0 as well.
TEST_F(WeightTableTest, WhatASelectionLoads)
{
    struct Case {
        const char* selection;
        QStringList rows;
    } cases[] = {
        {"body.vtx[4] body.vtx[1]", {"bodyShape", "vtx[4]", "vtx[1]"}},
        {"body.vtx[5]", {"bodyShape", "vtx[5]"}},
        {"body.f[0]", {}},
        {"bodyJoint1", {}},
    };
    grid("body", 2, 1, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        load(c.selection);
        QStringList rows;
        for (int r = 0; r < model->rowCount(); ++r) rows << rowName(r);
        EXPECT_EQ(rows, c.rows);
        if (c.rows.isEmpty()) {
            EXPECT_EQ(model->columnCount(), 0);
        }
    }
}

TEST_F(WeightTableTest, TwoMeshesSharingJointsGiveTheUnionOfColumns)
{
    Ran r =
        run("gridMesh -n a -sx 1 -sy 1; gridMesh -n b -sx 1 -sy 1;"
            "createNode joint -n j1; createNode joint -n j2 -p j1; createNode joint -n j3;"
            "skinCluster -n aSkin j2 j1 a; skinCluster -n bSkin j3 j1 b;");
    ASSERT_TRUE(r.ok) << r.error;
    load("a b");
    // Columns are the union of both clusters' influences in first-seen order: aSkin's j2 and j1,
    // then j3 from bSkin, with j1 not repeated.
    EXPECT_EQ(columnNames(), QStringList({"j2", "j1", "j3"}));
    ASSERT_EQ(model->rowCount(), 10);
    // a's 4 vertices fill rows 1 to 4, so b's header is row 5.
    EXPECT_EQ(rowName(5), "bShape");
    // j2 does not drive b, j3 not a: no text, no background.
    EXPECT_EQ(text(1, 2), "");
    EXPECT_FALSE(color(1, 2, Qt::BackgroundRole).isValid());
    EXPECT_EQ(text(6, 0), "");
    EXPECT_FALSE(color(6, 0, Qt::BackgroundRole).isValid());
    EXPECT_NE(text(6, 2), "");
}

// ---------------------------------------------------------------------------
// Rounding and colours

TEST_F(WeightTableTest, RoundingAtThePrecision)
{
    // At three places the shown values still add up to 1. For example 0.0005 rounds up to 0.001
    // and the larger weight shows 0.999, not 1.000; 0.00049 rounds down and the larger shows
    // 1.000.
    struct Case {
        std::vector<double> weights;
        QStringList shown;
    } cases[] = {
        {{0.1234, 0.8766, 0.0}, {"0.123", "0.877", "0.000"}},
        {{0.0004, 0.9996, 0.0}, {"0.000", "1.000", "0.000"}},
        {{0.00049, 0.99951, 0.0}, {"0.000", "1.000", "0.000"}},
        {{0.0005, 0.9995, 0.0}, {"0.001", "0.999", "0.000"}},
    };
    for (const Case& c : cases) {
        // The session is reset on each pass before the same grid name is built again.
        engine::resetSession();
        grid("body", 1, 1, 3, weightsWith(4, 3, c.weights), 0);
        load("body");
        QStringList shown;
        for (int col = 0; col < 3; ++col) shown << text(1, col);
        EXPECT_EQ(shown, c.shown) << c.weights[0];
    }
}

TEST_F(WeightTableTest, RoundingAtTwoPlacesAndARowWithoutWeights)
{
    // Vertex 0 has no weight at all; vertex 1 would renormalise.
    grid("body", 1, 1, 2, weightsWith(4, 2, {0.0, 0.0, 0.5004, 0.4994}), 0);
    engine::clearMessages();
    load("body");
    // The zero row on vertex 0 is reported once.
    EXPECT_EQ(lastMessage(), "There is something wrong accessing weight data.");
    // Vertex 1 sums to 0.9998 and its 0.4994 shows as 0.499, with no scaling up to 1.
    EXPECT_EQ(text(2, 1), "0.499") << "rows after it are rounded, not renormalised";
    WeightRows& rows = model->getWeightRows();
    rows[3] = {0, 0.125, 0.875};
    // With precision 2 the column-0 value 0.125 shows as 0.13, and the other cell is set to 1 -
    // 0.13 = 0.87. The call also changes the model's precision to 2.
    model->roundWeightRow(2, 3, 0);  // 0.125 rounds up; the other cell takes the rest
    EXPECT_EQ(model->getPrecision(), 2);
    EXPECT_EQ(text(3, 0), "0.13");
    EXPECT_EQ(text(3, 1), "0.87");
}

TEST_F(WeightTableTest, ColoursOfRowsAndHeaders)
{
    // Vertex 0 sums to 0.9, vertex 1 to 0.999 (raw), vertex 2 has five
    // weights, vertex 3 is whole.
    std::vector<double> w(4 * 5, 0.0);
    // Five joints with one row per vertex, as the comment above describes.
    double rows[4][5] = {{0.4, 0.5, 0, 0, 0}, {0.5, 0.499, 0, 0, 0}, {0.2, 0.2, 0.2, 0.2, 0.2}, {1, 0, 0, 0, 0}};
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < 5; ++i) w[static_cast<size_t>(v * 5 + i)] = rows[v][i];
    grid("body", 1, 1, 5, w, 0);
    load("body");
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->getWeightRows()[0][0], -5.0);
    EXPECT_EQ(rowColor(0, Qt::BackgroundRole), QVariant(QColor(Qt::red)));
    // Sum 0.9: the whole row red, its header red.
    EXPECT_EQ(color(1, 0, Qt::ForegroundRole), QVariant(QColor(Qt::red)));
    EXPECT_EQ(color(1, 3, Qt::ForegroundRole), QVariant(QColor(Qt::red)));
    EXPECT_EQ(rowColor(1, Qt::BackgroundRole), QVariant(QColor(Qt::red)));
    // 0.5 + 0.499 renormalises: 0.500 and 0.500, not red.
    EXPECT_EQ(text(2, 1), "0.500");
    EXPECT_FALSE(color(2, 0, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(rowColor(2, Qt::BackgroundRole).isValid());
    // A nonzero weight gets a darkCyan background.
    EXPECT_EQ(color(2, 0, Qt::BackgroundRole), QVariant(QColor(Qt::darkCyan)));
    EXPECT_FALSE(color(2, 2, Qt::BackgroundRole).isValid()) << "a zero has no background";
    // Five weights over a maximum of four: yellow with black text.
    EXPECT_EQ(rowColor(3, Qt::BackgroundRole), QVariant(QColor(Qt::yellow)));
    EXPECT_EQ(rowColor(3, Qt::ForegroundRole), QVariant(QColor(Qt::black)));
    // Vertex 3 sums exactly to 1 with one weight, so its header has no colour.
    EXPECT_FALSE(rowColor(4, Qt::BackgroundRole).isValid());
    // Header cells take the column colours.
    EXPECT_TRUE(color(0, 0, Qt::BackgroundRole).isValid());
    // Every cell is editable while nothing is locked.
    for (int r = 0; r < model->rowCount(); ++r) EXPECT_TRUE(model->flags(model->index(r, 0)) & Qt::ItemIsEditable);
}

// A 1 by 1 grid with two joints gives 5 rows and 2 columns, so every index used here is out of
// range.
TEST_F(WeightTableTest, BoundsGiveInvalidValues)
{
    grid("body", 1, 1, 2);
    load("body");
    EXPECT_FALSE(model->headerData(5, Qt::Vertical).isValid());
    EXPECT_FALSE(model->headerData(2, Qt::Horizontal).isValid());
    EXPECT_FALSE(model->headerData(-1, Qt::Vertical).isValid());
    EXPECT_FALSE(model->data(model->index(9, 9)).isValid());
    // Only one shape block is loaded, so shape number 1 has no header row and rowsOfVertex(3, 0)
    // finds nothing.
    EXPECT_EQ(model->getShapeHeaderRow(1), -1);
    EXPECT_EQ(model->findShapeHeaderRow(99), -1);
    EXPECT_TRUE(model->rowsOfVertex(0, 99).isEmpty());
    EXPECT_TRUE(model->rowsOfVertex(3, 0).isEmpty());
}

TEST_F(WeightTableTest, RoundingOneRowNeverWritesANegativeRemainder)
{
    grid("body", 1, 1, 3);
    load("body");
    WeightRows& rows = model->getWeightRows();
    // The other cells already exceed 1 (locked or raw rows): keep them.
    rows[1] = {0, 0.7, 0.6, 0.5};
    // The cells other than column 0 already sum to 1.1, so the remainder would be negative and the
    // row is left untouched.
    model->roundWeightRow(3, 1, 0);
    EXPECT_EQ(rows[1], WeightRow({0, 0.7, 0.6, 0.5}));
    // Otherwise the first other positive cell takes the remainder.
    rows[2] = {0, 0.3, 0.2, 0};
    // Column 0 keeps 0.3, and 1 - 0.3 = 0.7 goes to the first other positive cell (0.2 becomes
    // 0.7). The trailing 0 stays.
    model->roundWeightRow(3, 2, 0);
    EXPECT_NEAR(rows[2][2], 0.7, 1e-12);
    EXPECT_EQ(rows[2][1], 0.3);
    EXPECT_FALSE(color(2, 0, Qt::ForegroundRole).isValid()) << "the row sum is read again";
    engine::clearMessages();
    // Row 0 is a header and -1 is negative; each is refused with its own message.
    model->roundWeightRow(3, 0, 0);
    EXPECT_EQ(lastMessage(), "You can't set precision on shape row.");
    model->roundWeightRow(3, -1, 0);
    EXPECT_EQ(lastMessage(), "The passed-in row number is negative.");
}

TEST_F(WeightTableTest, ReloadReadsTheSceneInPlace)
{
    SkinnedGrid g = grid("body", 1, 1, 2);
    load("body");
    int changes = 0;
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    // Normalisation is turned on so the written pair is stored as given.
    ASSERT_TRUE(run("setAttr bodySkin.normalizeWeights 1", false).ok);
    write("bodySkin", "bodyShape", 2, {0, 1}, {0.25, 0.75});
    // A full reload updates cells in place, with a single dataChanged and the row names kept.
    model->reloadWeightRows();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(text(3, 0), "0.250");
    EXPECT_EQ(text(3, 1), "0.750");
    EXPECT_EQ(rowName(3), "vtx[2]");
}

// A reload told which vertices were written reads only their rows; told of
// a shape the table does not have, it reads the whole table.
TEST_F(WeightTableTest, UpdateReadsOnlyTheGivenRows)
{
    SkinnedGrid g = grid("body", 1, 1, 2);
    load("body");
    const QString untouched = text(3, 0);
    ASSERT_TRUE(run("setAttr bodySkin.normalizeWeights 1", false).ok);
    write("bodySkin", "bodyShape", 0, {0, 1}, {0.7, 0.3});
    write("bodySkin", "bodyShape", 1, {0, 1}, {0.6, 0.4});
    write("bodySkin", "bodyShape", 2, {0, 1}, {0.25, 0.75});
    write("bodySkin", "bodyShape", 3, {0, 1}, {0.1, 0.9});
    // Row 4 is vertex 3; only that row is read.
    model->updateWeightRow(model->index(4, 0));
    EXPECT_EQ(text(4, 0), "0.100");
    EXPECT_EQ(text(4, 1), "0.900");
    EXPECT_EQ(text(3, 0), untouched) << "vertex 2 is not read yet";
    // Shape number 0 with vertices 2 and 1 rereads rows 3 and 2 only.
    model->reloadWeightRows(model->tableId(), {{0, {2, 1}}});
    EXPECT_EQ(text(3, 0), "0.250");
    EXPECT_EQ(text(3, 1), "0.750");
    EXPECT_EQ(text(2, 0), "0.600");
    EXPECT_NE(text(1, 0), "0.700") << "vertex 0 is not read";
    // The table has no shape number 1, so the whole table is read and vertex 0's 0.7 appears.
    model->reloadWeightRows(model->tableId(), {{1, {0}}});
    EXPECT_EQ(text(1, 0), "0.700");
    // Row 0 is a header, so the index is refused.
    model->updateWeightRow(model->index(0, 0));
    EXPECT_EQ(lastMessage(), "There is an error passing in the index.");
}

// Re-reading the cells an edit touched: each row is rounded around its
// cell's column (another weight takes the remainder), header cells and bad
// indexes are reported one by one, and the view hears of it once.
TEST_F(WeightTableTest, UpdatingCellsRoundsAroundTheirColumns)
{
    grid("body", 1, 1, 3);
    load("body");
    ASSERT_TRUE(run("setAttr bodySkin.normalizeWeights 1", false).ok);
    // Both round to 0.201, 0.301, 0.499: 0.001 over.
    write("bodySkin", "bodyShape", 0, {0, 1, 2}, {0.2006, 0.3006, 0.4988});
    write("bodySkin", "bodyShape", 1, {0, 1, 2}, {0.2006, 0.3006, 0.4988});
    int changes = 0, headers = 0;
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, [&] { ++headers; });
    engine::clearMessages();
    // The list holds vertex 0 edited in column 2, a header cell, an invalid index, and vertex 1
    // edited in column 0. Each of the two bad entries posts its own error, and the valid ones are
    // still processed.
    model->updateWeightCells({model->index(1, 2), model->index(0, 1), QModelIndex(), model->index(2, 0)});
    // Row 1 keeps column 2's 0.499, and the surplus 0.001 comes off column 0.
    EXPECT_EQ(text(1, 0), "0.200") << "the edited last column keeps its value";
    EXPECT_EQ(text(1, 2), "0.499");
    EXPECT_EQ(text(2, 0), "0.201") << "edited in the first column: the next one takes it";
    EXPECT_EQ(text(2, 1), "0.300");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(headers, 1);
    std::vector<std::string> texts;
    for (const engine::Message& m : engine::messages())
        if (m.kind == engine::MessageKind::error) texts.push_back(m.text);
    EXPECT_EQ(texts, std::vector<std::string>({"There is an error passing in the index.",
                                               "The passed in index is not valid. The weight list is not updated "
                                               "correctly."}));
    // One row at a time gives the same.
    model->updateWeightRow(model->index(1, 0));
    EXPECT_EQ(text(1, 0), "0.201");
    EXPECT_EQ(text(1, 1), "0.300");
}

// The maximum-influence Apply takes the selected rows in the order they
// were selected.
TEST_F(WeightTableTest, MaximumInfluencesTakeRowsInSelectionOrder)
{
    grid("body", 1, 1, 3);
    load("body");
    // Rows are selected in the order 3, 1 and then the header 0.
    view->selectionModel()->select(model->index(3, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    model->applyMaxInfluence();
    EXPECT_EQ(model->getNumMaxRows(), QList<int>({3, 1})) << "the header row left out";
    view->selectionModel()->clearSelection();
    model->applyMaxInfluence();
    EXPECT_EQ(model->getNumMaxRows(), QList<int>({1, 2, 3, 4})) << "no row selected: every vertex row";
}

// ---------------------------------------------------------------------------
// Shapes loaded twice are told apart by number

TEST_F(WeightTableTest, AShapeLoadedTwiceIsAddressedByItsNumber)
{
    // Rows are header 0, vertices 0 to 3 at rows 1 to 4, header 5 and vertex 3 at row 6; the two
    // blocks are shape numbers 0 and 1.
    grid("body", 1, 1, 2);
    load("body body.vtx[3]");
    ASSERT_EQ(model->rowCount(), 7);
    EXPECT_EQ(model->getShapeHeaderRow(0), 0);
    EXPECT_EQ(model->getShapeHeaderRow(1), 5);
    // findShapeHeaderRow returns the header of the block that contains the given row.
    EXPECT_EQ(model->findShapeHeaderRow(6), 5);
    // rowsOfVertex takes a shape number and a vertex, so vertex 3 is found at a different row in
    // each block.
    EXPECT_EQ(model->rowsOfVertex(1, 3), QVector<int>({6}));
    EXPECT_EQ(model->rowsOfVertex(0, 3), QVector<int>({4}));
}

// ---------------------------------------------------------------------------
// History

TEST_F(WeightTableTest, UndoAndRedoOfAnEditWriteTheSnapshots)
{
    grid("body", 1, 1, 2, weightsWith(4, 2, {0.25, 0.75}), 1);
    load("body");
    // The snapshot must be taken before the write, because undo writes this snapshot back to the
    // scene.
    model->backupWeightRows();
    // What the command does: write, then re-read.
    write("bodySkin", "bodyShape", 0, {0, 1}, {0.9, 0.1});
    model->reloadWeightRows();
    EXPECT_EQ(text(1, 0), "0.900");

    model->undoWeightRows();
    EXPECT_EQ(text(1, 0), "0.250");
    // Undo changes the cluster's stored weights as well as the table.
    EXPECT_NEAR(stored("bodySkin", 0)[0], 0.25, 1e-9);
    model->redoWeightRows();
    EXPECT_EQ(text(1, 0), "0.900");
    EXPECT_NEAR(stored("bodySkin", 0)[0], 0.9, 1e-9);
    model->undoWeightRows();
    EXPECT_EQ(text(1, 0), "0.250");
    // A second undo keeps the table; the redo side now holds that table.
    model->undoWeightRows();
    EXPECT_EQ(text(1, 0), "0.250");
    model->redoWeightRows();
    EXPECT_EQ(text(1, 0), "0.250");
    EXPECT_NEAR(stored("bodySkin", 0)[0], 0.25, 1e-9);
}

// The write-back covers every vertex row of every shape, a shape loaded
// twice included, normalised as each row alone would be.
TEST_F(WeightTableTest, TheWriteBackWritesEveryRowOfEveryShape)
{
    // Per-vertex weights are given raw, three per vertex for body and two for other.
    grid("body", 1, 1, 3, {0.2, 0.3, 0.5, 0.1, 0.1, 0.8, 0.6, 0.2, 0.2, 0.3, 0.3, 0.4});
    grid("other", 1, 1, 2, {0.5, 0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8});
    // The rows are 5 for body, 5 for other and 2 for the second body block, 12 in all.
    load("body other body.vtx[1]");
    ASSERT_EQ(model->rowCount(), 12);
    std::vector<std::vector<double>> body, other;
    for (int v = 0; v < 4; ++v) {
        body.push_back(stored("bodySkin", v));
        other.push_back(stored("otherSkin", v));
    }
    model->backupWeightRows();
    ASSERT_TRUE(run("setAttr bodySkin.normalizeWeights 1; setAttr otherSkin.normalizeWeights 1", false).ok);
    for (int v = 0; v < 4; ++v) {
        write("bodySkin", "bodyShape", v, {0, 1, 2}, {1, 0, 0});
        write("otherSkin", "otherShape", v, {0, 1}, {0, 1});
    }
    model->reloadWeightRows();
    model->undoWeightRows();
    for (int v = 0; v < 4; ++v) {
        // Every vertex of both clusters comes back to its value from before the writes, within
        // 1e-12.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(stored("bodySkin", v)[i], body[v][i], 1e-12) << v << " " << i;
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(stored("otherSkin", v)[i], other[v][i], 1e-12) << v << " " << i;
    }
    model->redoWeightRows();
    EXPECT_EQ(stored("bodySkin", 3), std::vector<double>({1, 0, 0}));
    EXPECT_EQ(stored("otherSkin", 2), std::vector<double>({0, 1}));
}

TEST_F(WeightTableTest, UndoOfALoadRestoresTheOldTableAndWritesItsShapes)
{
    grid("a", 1, 1, 2, weightsWith(4, 2, {0.25, 0.75}), 1);
    grid("b", 2, 1, 3);
    load("a");
    load("b");
    ASSERT_EQ(model->rowCount(), 7);
    // Cell (6, 2) lies past the 5-row table that undo restores.
    view->selectionModel()->select(model->index(6, 2), QItemSelectionModel::Select);
    int resets = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // The table is restored with a single reset, and the old table's weights are written back to
    // aSkin.
    model->undoLoad();
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(columnNames(), QStringList({"aJoint1", "aJoint2"}));
    EXPECT_EQ(rowName(0), "aShape");
    EXPECT_EQ(text(1, 0), "0.250");
    EXPECT_NEAR(stored("aSkin", 0)[0], 0.25, 1e-9);
    expectNoSelectionPastTable();
    model->redoLoad();
    EXPECT_EQ(model->rowCount(), 7);
    EXPECT_EQ(rowName(0), "bShape");
    EXPECT_EQ(columnNames().size(), 3);
}

TEST_F(WeightTableTest, UndoWithNothingDoneEmptiesTheTableAndWritesNothing)
{
    grid("body", 1, 1, 2, weightsWith(4, 2, {0.25, 0.75}), 1);
    load("body");
    // The load's undo side is the empty table before it.
    model->undoLoad();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
    // The undo writes nothing back to bodySkin.
    EXPECT_NEAR(stored("bodySkin", 0)[0], 0.25, 1e-9);
}

TEST_F(WeightTableTest, ASnapshotOfAnotherTableIsRefused)
{
    grid("body", 1, 1, 2, weightsWith(4, 2, {0.25, 0.75}), 1);
    load("body.vtx[0] body.vtx[1]");
    // The snapshot belongs to the table showing vertices 0 and 1.
    model->backupWeightRows();
    // Auto Update reloads the table on a selection change.
    model->setAutoUpdate(true);
    ASSERT_TRUE(run("select -r body.vtx[2] body.vtx[3]", false).ok);
    model->setAutoUpdate(false);
    ASSERT_EQ(rowName(1), "vtx[2]");
    engine::clearMessages();
    // The rows changed since the snapshot, so the undo is refused and neither the table nor the
    // stored weights change.
    model->undoWeightRows();
    EXPECT_EQ(lastMessage(), "The table was reloaded since this step; nothing was changed.");
    EXPECT_EQ(rowName(1), "vtx[2]");
    EXPECT_NEAR(stored("bodySkin", 2)[0], 0.5, 1e-9);
    // The displayed-rows undo is refused for the same reason.
    model->undoDisplayedRows();
    EXPECT_EQ(lastMessage(), "The table was reloaded since this step; nothing was changed.");
}

TEST_F(WeightTableTest, ASceneOpeningEmptiesTheTableWithAReset)
{
    grid("body", 1, 1, 2);
    load("body");
    model->backupWeightRows();
    view->selectionModel()->select(model->index(4, 1), QItemSelectionModel::Select);
    int resets = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Opening a scene empties the table with exactly one reset and trims the selection.
    engine::newScene();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
    expectNoSelectionPastTable();
    engine::clearMessages();
    // The snapshot taken before the scene opened is refused, and the edit indexes are cleared.
    model->undoWeightRows();
    EXPECT_EQ(lastMessage(), "The table was reloaded since this step; nothing was changed.");
    EXPECT_TRUE(model->getEditIndexes().isEmpty());
}

// ---------------------------------------------------------------------------
// Selection sync

TEST_F(WeightTableTest, HostSelectionsSelectTheirRows)
{
    struct Case {
        const char* loaded;
        const char* selected;
        std::vector<int> rows;
    } cases[] = {
        {"body", "body.vtx[3] body.vtx[7]", {4, 8}},
        {"body.vtx[9] body.vtx[4]", "body.vtx[4]", {2}},
        {"body", "body", {}},
        {"body", "other.vtx[1]", {}},
    };
    // A 3 by 3 grid has 16 vertices, so vertex v is row v + 1 in a full load.
    grid("body", 3, 3, 2);
    grid("other", 1, 1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        load(c.loaded);
        ASSERT_TRUE(run(std::string("select -r ") + c.selected, false).ok);
        EXPECT_EQ(selectedRows(), c.rows);
    }
}

TEST_F(WeightTableTest, AutoUpdateReloadsAndAnEmptySelectionKeepsTheTable)
{
    grid("body", 2, 2, 2);
    load("body.vtx[1]");
    model->setAutoUpdate(true);
    // With auto-update on, the new selection reloads the table as a header plus two rows.
    ASSERT_TRUE(run("select -r body.vtx[2] body.vtx[3]", false).ok);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(rowName(2), "vtx[3]");
    // An empty selection leaves the loaded table as it was.
    ASSERT_TRUE(run("select -cl", false).ok);
    EXPECT_EQ(model->rowCount(), 3);
    model->setAutoUpdate(false);
}

TEST_F(WeightTableTest, TheFirstSelectionAfterASceneOpeningIsIgnored)
{
    model->setAutoUpdate(true);
    engine::newScene();
    grid("body", 1, 1, 2);
    // The first selection after a new scene is passed over; the same command run again loads the 5
    // rows.
    ASSERT_TRUE(run("select -r body", false).ok);
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_TRUE(run("select -r body", false).ok);
    EXPECT_EQ(model->rowCount(), 5);
    model->setAutoUpdate(false);
}

TEST_F(WeightTableTest, PaintSmoothingIgnoresSelections)
{
    grid("body", 2, 2, 2);
    load("body");
    // While paint smoothing is on, host selections select no rows; once it is off, vertex 3
    // selects row 4.
    model->setSkinPaintSmoothMode(true);
    ASSERT_TRUE(run("select -r body.vtx[3]", false).ok);
    EXPECT_TRUE(selectedRows().empty());
    model->setSkinPaintSmoothMode(false);
    ASSERT_TRUE(run("select -r body.vtx[3]", false).ok);
    EXPECT_EQ(selectedRows(), std::vector<int>({4}));
}

TEST_F(WeightTableTest, HighlightMirrorsTheTableWithoutReacting)
{
    grid("body", 3, 3, 2);
    load("body");
    ASSERT_TRUE(run("select -cl", false).ok);
    // With highlight on, multiCellSelected pushes the selected rows to the host as shape vertices:
    // rows 4 and 8 become vtx[3] and vtx[7].
    model->toggleHilight(true);
    QItemSelectionModel* sel = view->selectionModel();
    sel->select(model->index(4, 0), QItemSelectionModel::Select);
    sel->select(model->index(8, 1), QItemSelectionModel::Select);
    model->multiCellSelected();
    EXPECT_EQ(value("ls -sl").toStringArray(), Strings({"bodyShape.vtx[3]", "bodyShape.vtx[7]"}));
    // The table kept its own selection: no reaction to the mirrored one.
    EXPECT_EQ(sel->selectedIndexes().size(), 2);
    model->toggleHilight(false);
}

TEST_F(WeightTableTest, FilterHidesColumnsWithoutWeights)
{
    std::vector<double> w(4 * 3, 0.0);
    // Only the first joint of each vertex carries weight, so columns 1 and 2 are all zero.
    for (int v = 0; v < 4; ++v) w[static_cast<size_t>(v * 3)] = 1.0;
    grid("body", 1, 1, 3, w, 1);
    load("body");
    model->toggleFilter(true);
    EXPECT_EQ(model->getZeroColumns(), QList<int>({1, 2}));
    EXPECT_TRUE(view->isColumnHidden(1));
    EXPECT_FALSE(view->isColumnHidden(0));
    // Column 0 is widened while the filter is on. Turning the filter off sets its width to 40, not
    // 90.
    view->horizontalHeader()->resizeSection(0, 90);
    model->toggleFilter(false);
    EXPECT_FALSE(view->isColumnHidden(1));
    EXPECT_EQ(view->horizontalHeader()->sectionSize(0), 40);
    engine::clearMessages();
    // After a new scene there is no table, so the filter reports instead of hiding anything.
    engine::newScene();
    model->toggleFilter(true);
    EXPECT_EQ(lastMessage(), "There is no weight list displayed in the window.");
}

TEST_F(WeightTableTest, TheTopRightCellOfASelection)
{
    // A 2 by 2 grid gives 10 rows, with four joint columns.
    grid("body", 2, 2, 4);
    load("body");
    QItemSelectionModel* sel = view->selectionModel();
    for (auto [r, c] : {std::pair{2, 1}, {5, 3}, {1, 3}}) sel->select(model->index(r, c), QItemSelectionModel::Select);
    // Of the selected cells, column 3 is rightmost and row 1 is the top row in that column, so (1,
    // 3) is chosen.
    EXPECT_EQ(model->getTopRightIndex(), model->index(1, 3));
    model->setOrigValue(-7);
    model->multiCellSelected();
    // The weight row vector is offset by one from the columns, so column 3 is element 4.
    EXPECT_EQ(model->getOrigValue(), model->getWeightRows()[1][4]);
    // Header-row cells show nothing and never count.
    sel->clearSelection();
    sel->select(model->index(0, 2), QItemSelectionModel::Select);
    // With only a header-row cell selected there is no top-right cell.
    EXPECT_FALSE(model->getTopRightIndex().isValid());
}

// A model shown in no view works on the selection it is given and says
// through its signals what a view should select and hide.
TEST_F(WeightTableTest, WithoutAViewTheSelectionIsGiven)
{
    std::vector<double> w(4 * 3, 0.0);
    // Each vertex is split 0.5 and 0.5 over the first two joints, so only column 2 is empty.
    for (int v = 0; v < 4; ++v) w[static_cast<size_t>(v * 3)] = w[static_cast<size_t>(v * 3 + 1)] = 0.5;
    grid("body", 1, 1, 3, w, 1);
    ASSERT_TRUE(run("select -r body", false).ok);
    weightTableModel bare;
    // The bare model loads from the host selection itself.
    bare.refreshSkinClusterData();
    ASSERT_EQ(bare.rowCount(), 5);
    QSignalSpy hidden(&bare, &weightTableModel::columnsToHide), rows(&bare, &weightTableModel::rowsToSelect);
    bare.toggleFilter(true);
    ASSERT_EQ(hidden.size(), 1);
    // With no view, the hidden column comes out through columnsToHide instead.
    EXPECT_EQ(hidden.first().first().value<QList<int>>(), QList<int>({2}));
    ASSERT_TRUE(run("select -r body.vtx[2] body.vtx[0]", false).ok);
    ASSERT_EQ(rows.size(), 1);
    // Rows to select are signalled in host selection order, so vertex 2 (row 3) comes before
    // vertex 0 (row 1).
    EXPECT_EQ(rows.first().first().value<QList<int>>(), QList<int>({3, 1}));
    // The selection given, as a view's link reports it.
    weighttable::TableSelection column(bare.rowCount(), bare.columnCount());
    column.selectColumn(1);
    // setSelection hands the model its selection, so lock and unlock work without a view.
    bare.setSelection(column);
    bare.newLockSelected();
    EXPECT_EQ(bare.getLockedColumns(), QList<int>({1}));
    bare.newUnlockSelected();
    EXPECT_TRUE(bare.getLockedColumns().isEmpty());
    bare.toggleFilter(false);
}

}  // namespace
}  // namespace hevra::testing

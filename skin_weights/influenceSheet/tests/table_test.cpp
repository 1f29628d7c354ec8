// The table core on its own: rounding, renormalising, the maximum rule, the
// lock lists, the one-step history and reading rows from a weight source,
// with a source made of numbers (no host, no window).
#include "table/History.h"
#include "table/Locks.h"
#include "table/Rounding.h"
#include "table/TableSelection.h"
#include "table/WeightRows.h"
#include "table/WeightSource.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace weighttable {
namespace {

// Weights per shape, vertex-major, and each influence's column.
class FakeSource : public WeightSource {
public:
    struct Shape {
        int influences = 0;
        std::vector<double> weights;  // vertex after vertex
        std::vector<int> columns;
    };
    std::map<int, Shape> shapes;
    int reads = 0;

    // Looks up the shape and sets count to its influence count. It then appends each listed
    // vertex's block of weights in the order the vertices are given. It returns false for an
    // unknown shape, or for a vertex that is negative or has no full block; in that case the
    // earlier blocks stay in weights.
    bool read(int shape, const std::vector<int>& vertices, std::vector<double>& weights, int& count) override
    {
        ++reads;
        auto it = shapes.find(shape);
        if (it == shapes.end()) return false;
        const Shape& s = it->second;
        count = s.influences;
        weights.clear();
        for (int v : vertices) {
            // The bound is worked out in size_t. Vertex v needs (v + 1) * influences weights, so
            // vertex 7 of a three-influence shape asks for 24 of 6 and fails.
            if (v < 0 || size_t(v + 1) * size_t(s.influences) > s.weights.size()) return false;
            weights.insert(weights.end(), s.weights.begin() + v * s.influences,
                           s.weights.begin() + (v + 1) * s.influences);
        }
        return true;
    }
    std::vector<int> columns(int shape) override { return shapes[shape].columns; }
};

// Each row is appended filled with 0.0, then the given values are copied over the first entries. A
// shorter initializer leaves trailing zeros.
WeightRows table(int width, std::initializer_list<std::vector<double>> rows)
{
    WeightRows t(width);
    for (const std::vector<double>& r : rows) {
        Row to = t.appendRow(0.0);
        for (size_t i = 0; i < r.size(); ++i) to[int(i)] = r[i];
    }
    return t;
}

// Gives EXPECT_EQ a comparable, printable copy of a row.
QVector<double> values(ConstRow row)
{
    return row.toVector();
}

TEST(TableRounding, AWeightAtThePrecision)
{
    struct Case {
        double weight;
        int precision;
        double rounded;
    };
    // Halves round up at the precision: 0.0005 at 3 becomes 0.001, while 0.00049 drops to 0.
    // Precision 2 uses a scale of 100, so 0.006 becomes 0.01.
    const Case cases[] = {{0.1234, 3, 0.123}, {0.8766, 3, 0.877}, {0.0004, 3, 0.0}, {0.00049, 3, 0.0},
                          {0.0005, 3, 0.001}, {0.004, 2, 0.0},    {0.006, 2, 0.01}, {0.3334, 2, 0.33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        EXPECT_DOUBLE_EQ(roundValue(c.weight, std::pow(10.0, c.precision)) + 0.0, c.rounded);
    }
    // The tolerance is ten to the minus precision, so a negative precision gives a large value: -2
    // gives 100.
    EXPECT_DOUBLE_EQ(tolerance(3), 0.001);
    EXPECT_DOUBLE_EQ(tolerance(-2), 100.0);
}

TEST(TableRounding, TheLastWeightTakesTheRemainderInsideTheWindow)
{
    // The -2 entries are no-influence markers and keep their value through rounding and
    // renormalising.
    WeightRows t = table(4, {{0, 0.1234, 0.8766, -2}, {0, 0.5, 0.4, -2}, {0, 0.333, 0.333, 0.334}});
    for (Row row : t) roundPositive(row, 3);
    for (Row row : t) EXPECT_EQ(normaliseToLast(row, 3), Normalised::done);
    // 0.1234 and 0.8766 round to 0.123 and 0.877; the last positive weight is then reset to 1 -
    // 0.123.
    EXPECT_EQ(values(t[0]), QVector<double>({0, 0.123, 1 - 0.123, -2}));
    EXPECT_EQ(values(t[1]), QVector<double>({0, 0.5, 0.4, -2})) << "0.9 is outside the window";
    // 0.333 + 0.333 + 0.334 already sums to 1; the last weight is still rewritten as the
    // remainder.
    EXPECT_DOUBLE_EQ(t[2][3], 1 - (0.333 + 0.333));
    Row empty = t.appendRow(0.0);
    // An all-zero row has no positive weight to take the remainder, so it reports noWeight.
    EXPECT_EQ(normaliseToLast(empty, 3), Normalised::noWeight);
}

TEST(TableRounding, ARowWithoutWeightStopsTheTablesPass)
{
    // The all -1 row does not count as a row without weight; the all-zero row at index 2 does.
    WeightRows t = table(3, {{-1, -1, -1}, {0, 0.9605, 0.0395}, {0, 0, 0}, {0, 0.9605, 0.0395}});
    EXPECT_EQ(firstRowWithoutWeight(t), 2);
    // roundTable reports the stopping row. Row 1 becomes 0.961 and 1 - 0.961. Row 3 is only
    // rounded, to 0.961 and 0.040, which sums to 1.001.
    EXPECT_EQ(roundTable(t, 3), 2);
    EXPECT_DOUBLE_EQ(t[1][2], 1 - 0.961) << "renormalised above the stop";
    EXPECT_DOUBLE_EQ(t[3][2], 0.040) << "rounded only below it";
    EXPECT_EQ(values(t[0]), QVector<double>({-1, -1, -1}));
}

TEST(TableRounding, AroundAnEditedColumnPastTheLocks)
{
    struct Case {
        std::vector<double> row;
        std::vector<int> locked;
        std::vector<double> after;
    };
    // Column 0 edited; the remainder goes past it and the locked columns.
    const Case cases[] = {
        {{0, 0.25, 0.5, 0.3}, {}, {0, 0.25, 0.45, 0.3}},
        {{0, 0.25, 0.5, 0.3}, {1}, {0, 0.25, 0.5, 0.25}},
        {{0, 0.25, 0.5, 0}, {1}, {0, 0.5, 0.5, 0}},
        {{0, 0.7, 0.6, 0.5}, {}, {0, 0.7, 0.6, 0.5}},  // no negative remainder
    };
    // With no locks, the 0.05 excess of 1.05 comes off the 0.5. With 1 locked, it comes off the
    // 0.3 instead. With 1 locked and a sum of 0.75, the 0.25 shortfall lifts the 0.25 to 0.5. A
    // sum of 1.8 leaves the row as it was.
    for (const Case& c : cases) {
        WeightRows t(int(c.row.size()));
        Row row = t.appendRow(0.0);
        std::copy(c.row.begin(), c.row.end(), row.begin());
        // The lock test is a lambda over the column, so any predicate can stand for the lock
        // lists.
        auto locked = [&c](int column) { return std::count(c.locked.begin(), c.locked.end(), column) > 0; };
        EXPECT_TRUE(normaliseAround(row, 0, locked));
        // Subtraction leaves rounding error, hence the 1e-12 margin.
        for (int i = 0; i < row.size(); ++i) EXPECT_NEAR(row[i], c.after[size_t(i)], 1e-12) << i;
    }
}

TEST(TableRounding, SumsAndTheMaximumRule)
{
    // Row 1 sums 1.0 + 0 + 0 + 0 + 0 once the -2 is skipped.
    WeightRows t = table(6, {{0, 0.1, 0.4, 0.1, 0.2, 0.2}, {0, 1.0, -2, 0, 0, 0}});
    EXPECT_DOUBLE_EQ(rowSum(t[0]), 1.0);
    EXPECT_DOUBLE_EQ(rowSum(t[1]), 1.0) << "no-influence markers do not count";
    // The leading 0 is not positive, so five of the six entries count.
    EXPECT_EQ(positiveCount(t[0]), 5);
    EXPECT_TRUE(tooManyInfluences(t[0], 4));
    EXPECT_FALSE(tooManyInfluences(t[1], 0) && positiveCount(t[1]) != 1);
    // The pass count is the excess over the maximum: 5 - 4 = 1 and 5 - 2 = 3. With a maximum of 0,
    // one weight is still kept.
    EXPECT_EQ(prunePasses(5, 4), 1);
    EXPECT_EQ(prunePasses(5, 2), 3);
    EXPECT_EQ(prunePasses(1, 0), 0) << "a single weight is never pruned";
    EXPECT_EQ(prunePasses(3, 3), 0);
}

TEST(TableLocks, ListsCountsAndProtection)
{
    LockLists locks;
    EXPECT_TRUE(locks.isEmpty());
    // Appends keep duplicates, as columns() shows with {2, 2}. appendCellIfAbsent refuses a cell
    // already listed.
    locks.appendColumn(2);
    locks.appendColumn(2);
    locks.appendRow(5);
    locks.appendCell(1, 0);
    locks.appendCell(1, 0);
    EXPECT_FALSE(locks.appendCellIfAbsent(1, 0));
    EXPECT_EQ(locks.columns(), QList<int>({2, 2}));
    // isLocked takes (row, column). Row 0 is caught by the column 2 lock, row 5 by its row lock at
    // any column, and (1, 0) by the cell lock.
    EXPECT_TRUE(locks.isLocked(0, 2));
    EXPECT_TRUE(locks.isLocked(5, 0));
    EXPECT_TRUE(locks.isLocked(1, 0));
    EXPECT_FALSE(locks.isLocked(1, 1));
    EXPECT_TRUE(locks.cellInColumn(0));
    EXPECT_TRUE(locks.cellInRow(1));
    // Each call drops a single entry, so a cell listed twice needs two removals. A third removal
    // finds none and returns false.
    EXPECT_TRUE(locks.removeFirstCell(1, 0));
    EXPECT_TRUE(locks.isLocked(1, 0)) << "the second entry still locks it";
    EXPECT_TRUE(locks.removeFirstCell(1, 0));
    EXPECT_FALSE(locks.isLocked(1, 0));
    EXPECT_FALSE(locks.removeFirstCell(1, 0));
    // One removeColumn call clears both duplicate column entries.
    locks.removeColumn(2);
    EXPECT_TRUE(locks.columns().isEmpty());
    EXPECT_FALSE(locks.columnLocked(2));

    // The maximum rule: a locked row, or a locked cell with a weight.
    WeightRows t = table(4, {{0, 0.5, 0.5, 0}, {0, 0.5, 0.5, 0}, {0, 0.5, 0.5, 0}});
    // The locks still hold row 5, column entries are gone and cell (1, 0) is removed. Only these
    // two new cells lock cells now.
    locks.appendCell(1, 2);  // holds 0
    locks.appendCell(2, 0);  // holds 0.5
    // Row 5 is protected by its row lock whatever its values; row 1's locked cell holds 0, so it
    // gives no protection.
    EXPECT_TRUE(locks.protects(5, t[0]));
    EXPECT_FALSE(locks.protects(1, t[1]));
    EXPECT_TRUE(locks.protects(2, t[2]));
    locks.clear();
    EXPECT_TRUE(locks.isEmpty());
    EXPECT_FALSE(locks.rowLocked(5));
}

TEST(TableHistory, OneStepSwapsWholeTables)
{
    // The snapshot carries a table id, 7, next to the rows; the checks at the end show it survives
    // undo and redo.
    Snapshot current{table(2, {{0, 0.5}}), 7};
    OneStepHistory<Snapshot> history;
    // The backup copies the current table to the undo side, so later edits to current leave it
    // untouched.
    history.backup(current);
    current.rows[0][1] = 0.25;  // the edit
    EXPECT_DOUBLE_EQ(history.undoSide().rows[0][1], 0.5) << "a snapshot is its own copy";
    // Undo puts the undo side into current and the replaced table on the redo side. The undo side
    // keeps its copy, so a second undo yields 0.5 again and pushes 0.5 to redo.
    history.undo(current);
    EXPECT_DOUBLE_EQ(current.rows[0][1], 0.5);
    EXPECT_DOUBLE_EQ(history.redoSide().rows[0][1], 0.25);
    history.undo(current);  // again: the same table, the edit no longer on the redo side
    EXPECT_DOUBLE_EQ(current.rows[0][1], 0.5);
    EXPECT_DOUBLE_EQ(history.redoSide().rows[0][1], 0.5);
    current.rows[0][1] = 0.75;
    history.backup(current);
    history.undo(current);
    // Redo brings back 0.75, and the undo side then holds 0.75 as well.
    history.redo(current);
    EXPECT_DOUBLE_EQ(current.rows[0][1], 0.75);
    EXPECT_DOUBLE_EQ(history.undoSide().rows[0][1], 0.75);
    EXPECT_EQ(current.table, 7u);
}

// Big tables: an edit after each backup writes into the block the history
// let go of at the backup before, which still holds that older table.
TEST(TableHistory, EditsOfABigTableOneAfterAnother)
{
    Snapshot current{WeightRows(33), 1};
    // 20000 rows of 33 doubles take about 5.3 MB. Column 1 numbers each row so a partial copy
    // would show.
    current.rows.appendRows(20000, 0.0);  // 5 MB
    for (int r = 0; r < current.rows.size(); ++r) current.rows[r][1] = r;
    OneStepHistory<Snapshot> history;
    for (int edit = 1; edit <= 4; ++edit) {
        // Each pass checks that the undo side has the value before the edit, 0 on the first pass,
        // and that the far end of current is intact.
        history.backup(current);
        current.rows[7][2] = edit;
        EXPECT_EQ(history.undoSide().rows[7][2], edit - 1);
        EXPECT_EQ(current.rows[19999][1], 19999);
        EXPECT_EQ(current.rows[19999][2], 0.0);
    }
    // After four edits, undo gives back 3 and moves 4 to the redo side.
    history.undo(current);
    EXPECT_EQ(current.rows[7][2], 3);
    EXPECT_EQ(history.redoSide().rows[7][2], 4);
}

TEST(TableSource, RowsReadIntoTheirColumns)
{
    FakeSource source;
    // Shape 0 has three influences; the second has no column.
    source.shapes[0] = {3, {0.2, 0.3, 0.5, 0.6, 0.3, 0.1}, {1, -1, 0}};
    WeightRows t = table(3, {{-1, -1, -1}, {0, -2, -2}, {0, -2, -2}});
    // Vertices {1, 0} fill table rows {1, 2}. Vertex 1 is 0.6, 0.3, 0.1: the influence with column
    // 1 lands at index 2 (0.6), the one with column 0 at index 1 (0.1), and the one with column -1
    // is dropped.
    ASSERT_TRUE(readRows(source, 0, {1, 0}, {1, 2}, t));
    EXPECT_EQ(values(t[1]), QVector<double>({0, 0.1, 0.6}));
    EXPECT_EQ(values(t[2]), QVector<double>({0, 0.5, 0.2}));
    EXPECT_EQ(source.reads, 1) << "one read for all the vertices";
    const WeightRows before = t;
    // Vertex 7 needs 24 weights of 6, and shape 3 is missing. Both reads fail, and the table
    // compares equal to its copy afterwards.
    EXPECT_FALSE(readRows(source, 0, {7}, {1}, t)) << "a vertex the shape has not";
    EXPECT_FALSE(readRows(source, 3, {0}, {1}, t)) << "a shape the source has not";
    EXPECT_EQ(t, before);
}

// A table of empty cells for Qt's selection model.
class CellsModel : public QAbstractTableModel {
public:
    CellsModel(int rows, int columns) : m_rows(rows), m_columns(columns) {}
    // A valid parent gets no rows or columns, which keeps the model a flat table.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }
    // The selection model only needs indexes, so every cell is empty.
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }

private:
    int m_rows, m_columns;
};

// Blocks, whole rows and whole columns selected, deselected and toggled at
// random on Qt's selection model: the table's selection answers as the
// model does, in its order.
TEST(TableSelectionTest, AnswersAsQtsSelectionModel)
{
    const int rows = 9, columns = 5;
    CellsModel cells(rows, columns);
    QItemSelectionModel qt(&cells);
    // The fixed seed makes the 400 rounds the same on every run.
    std::mt19937 random(31);
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // Select appears twice, so two picks in five select.
    const QItemSelectionModel::SelectionFlags commands[] = {QItemSelectionModel::Select, QItemSelectionModel::Select,
                                                            QItemSelectionModel::Deselect, QItemSelectionModel::Toggle,
                                                            QItemSelectionModel::ClearAndSelect};
    // NoUpdate adds no flag, leaving the block as drawn. Rows and Columns widen it to whole rows
    // or whole columns.
    const QItemSelectionModel::SelectionFlags spans[] = {QItemSelectionModel::NoUpdate, QItemSelectionModel::Rows,
                                                         QItemSelectionModel::Columns};
    for (int round = 0; round < 400; ++round) {
        int r0 = pick(rows), r1 = pick(rows), c0 = pick(columns), c1 = pick(columns);
        QItemSelection block(cells.index(std::min(r0, r1), std::min(c0, c1)),
                             cells.index(std::max(r0, r1), std::max(c0, c1)));
        qt.select(block, commands[pick(5)] | spans[pick(3)]);
        // The table's selection is rebuilt from Qt's ranges each round. Cells must come out in the
        // same order as selectedIndexes, not just as the same set.
        const TableSelection s = TableSelection::fromItemSelection(qt.selection(), rows, columns);
        SCOPED_TRACE(round);
        std::vector<Cell> expected;
        for (const QModelIndex& i : qt.selectedIndexes()) expected.push_back({i.row(), i.column()});
        ASSERT_EQ(s.cells(), expected);
        EXPECT_EQ(s.cellCount(), qint64(expected.size()));
        EXPECT_EQ(s.isEmpty(), !qt.hasSelection());
        std::vector<int> wholeRows, wholeColumns;
        // selectedRows(0) and selectedColumns(0) list only rows and columns selected from end to
        // end.
        for (const QModelIndex& i : qt.selectedRows(0)) wholeRows.push_back(i.row());
        for (const QModelIndex& i : qt.selectedColumns(0)) wholeColumns.push_back(i.column());
        ASSERT_EQ(s.wholeRows(), wholeRows);
        ASSERT_EQ(s.wholeColumns(), wholeColumns);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) ASSERT_EQ(s.contains(r, c), qt.isSelected(cells.index(r, c)));
    }
}

TEST(TableSelectionTest, BlocksAreCutToTheTable)
{
    TableSelection s(4, 3);
    // On a 4 by 3 table, rows -2..9 and columns 1..7 are cut to rows 0..3 and columns 1..2. The
    // block at rows 5..6 is dropped, leaving one range.
    s.select(-2, 1, 9, 7);
    s.select(5, 0, 6, 0);  // below the table
    ASSERT_EQ(s.ranges().size(), 1u);
    EXPECT_EQ(s.wholeColumns(), std::vector<int>({1, 2}));
    EXPECT_TRUE(s.wholeRows().empty());
    // Column 2 is selected as well, so the selection is not confined to column 1.
    EXPECT_FALSE(s.onlyInColumn(1));
    TableSelection column(4, 3);
    column.selectColumn(2);
    EXPECT_TRUE(column.onlyInColumn(2));
    EXPECT_TRUE(TableSelection(0, 3).wholeRows().empty());
}

}  // namespace
}  // namespace weighttable

// The table's weight edits: typed values, the value row on cells and on a
// whole column, the replace flood, the maximum influences and the rounding.
// Each fills the command's inputs and runs one influenceSheetCmd with undo
// on, naming the cells it touches: the reload that follows the command's
// write reads them too, each row rounded so that its remainder goes to a
// cell other than the edited one (weightTableReads.cpp). Each works on the
// selection the view reported last.
#include "weightTableModel.h"

#include <hevra/HFnDependencyNode.h>
#include <hevra/HGlobal.h>
#include <hevra/HQtUtil.h>

#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const char* const kNoList = "There is no weight list displayed in the window.";
const char* const kRange = "The value entered has to be between 0.0 and 1.0.";

// Clamps to [0, 1], so 1.3 gives 1.0 and -0.2 gives 0.0. Callers check std::isfinite before
// calling it.
double clamp01(double x)
{
    return std::min(1.0, std::max(0.0, x));
}

// Runs a command text that names no cells. The -numMax and -round edits use it, while edits that
// name their cells go through runEdit.
void runCommand(const char* text)
{
    HGlobal::executeCommand(HString(text), true, true);
}

// What a flood leaves out for one reason: how many, and the reason as said
// of one and of several.
struct LeftOut {
    int count;
    const char* one;
    const char* many;
};

// The one warning of a flood that left out some of its `total` rows or
// cells (`one` and `many` name them) for their locks: how many and why;
// when it left out all of them, that nothing was changed. Nothing is said
// when nothing was left out.
void warnLeftOut(const QString& flood, int total, const QString& one, const QString& many,
                 std::initializer_list<LeftOut> reasons)
{
    // Example: total 5 with the reasons 2 in locked rows and 1 with a locked cell gives
    // "Replace(Per Influence) left out 3 of 5 vertices of X (2 in locked rows, 1 with a locked
    // cell)." Had the counts reached 5, the text would end in ": nothing was changed." instead.
    int out = 0;
    QStringList why;
    for (const LeftOut& r : reasons) {
        // A reason with no count is dropped from the list, so "0 locked" is never shown.
        if (r.count <= 0) continue;
        out += r.count;
        why.append(QString("%1 %2").arg(r.count).arg(r.count == 1 ? r.one : r.many));
    }
    if (out == 0) return;
    QString text = QString("%1 left out %2 of %3 %4 (%5)")
                       .arg(flood)
                       .arg(out)
                       .arg(total)
                       .arg(total == 1 ? one : many)
                       .arg(why.join(", "));
    text += out >= total ? ": nothing was changed." : ".";
    HGlobal::displayWarning(HQtUtil::toHString(text));
}

}  // namespace

bool weightTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Roles other than EditRole are accepted without any write.
    if (role != Qt::EditRole) return true;
    if (!index.isValid()) return false;
    // The command's inputs are cleared first, so a rejected entry leaves no values from an earlier
    // edit behind.
    editValues.clear();
    editIndexes.clear();
    const QString text = value.toString().trimmed();
    // An entry is an expression when it has at least three characters and '=' is the second one.
    // "+=0.2" gives op "+=" and number 0.2, while "0.5" is a plain value.
    const bool expression = text.size() >= 3 && text.indexOf('=') == 1;
    bool converts = false;
    double number = (expression ? text.mid(2) : text).toDouble(&converts);
    // Text that does not parse counts as 0.0. A plain "abc" sets the cells to 0, "+=x" adds 0, and
    // "/=x" is rejected below as division by zero.
    if (!converts) number = 0.0;
    const QString op = text.left(2);
    // Rejected entries are a non-finite number, an unknown two-character operator such as "a=",
    // division by zero, and a plain value outside [0, 1]. Expression results are clamped instead.
    if (!std::isfinite(number) || (expression && op != "+=" && op != "-=" && op != "*=" && op != "/=") ||
        (expression && op == "/=" && number == 0.0) || (!expression && (number < 0.0 || number > 1.0))) {
        HGlobal::displayError(kRange);
        return false;
    }
    QList<QModelIndex> selected;
    // The entry goes to every selected cell, not only to the edited index.
    for (const weighttable::Cell& cell : m_selection.cells()) selected.append(this->index(cell.row, cell.column));
    QList<double> values;
    QList<QModelIndex> targets;
    for (const QModelIndex& cell : selected) {
        // Locked cells keep their weights.
        if (data(cell).toString().isEmpty() || isLocked(cell.row(), cell.column())) continue;
        double x = number;
        if (expression) {
            // The old weight is read back from the cell's display text. Example: old 0.8 with
            // "+=0.3" gives 1.1, clamped to 1.0.
            const double old = data(cell).toString().toDouble();
            if (op == "+=")
                x = old + number;
            else if (op == "-=")
                x = old - number;
            else if (op == "*=")
                x = old * number;
            else
                x = old / number;
            if (!std::isfinite(x)) {
                HGlobal::displayError(kRange);
                return false;
            }
            x = clamp01(x);
        }
        values.append(x);
        targets.append(cell);
    }
    // When every selected cell was empty or locked, nothing is written.
    if (targets.isEmpty()) return false;
    editValues = values;
    editIndexes = targets;
    // All selected cells are named, skipped ones included, so the reload reads every cell in the
    // selection.
    runEdit("influenceSheetCmd -setData", cellsOf(selected));
    // Each row of weightRows() starts with the row's shape index, negative for rows that are not
    // vertices, so table column c sits at element c + 1. The edited cell's new weight becomes
    // origValue, the base that later slider offsets are measured from.
    if (index.row() < weightRows().size() && index.column() + 1 < weightRows()[index.row()].size())
        origValue = weightRows()[index.row()][index.column() + 1];
    setUpColumn();
    return true;
}

void weightTableModel::setSelectedCellsValue(double x, bool absolute)
{
    const TableSelection selection = m_selection;
    if (weightRows().isEmpty()) {
        HGlobal::displayError(kNoList);
        return;
    }
    if (!std::isfinite(x)) {
        HGlobal::displayError(kRange);
        return;
    }
    // When the selection holds whole columns and all of its cells lie in the highest of them, the
    // whole-column path takes over.
    const std::vector<int> columns = selection.wholeColumns();
    if (!columns.empty()) {
        const int c = *std::max_element(columns.begin(), columns.end());
        if (selection.onlyInColumn(c)) {
            setColumnValue(x, absolute);
            return;
        }
    }
    QMap<int, QModelIndex> perRow;
    bool any = false;
    for (const weighttable::Cell& at : selection.cells()) {
        const int r = at.row, c = at.column;
        const QModelIndex cell = index(r, c);
        if (r < 0 || r >= weightRows().size() || c < 0 || c + 1 >= weightRows()[r].size()) continue;
        // Locked cells, and columns in zeroColumns while the filter is on, are neither written nor
        // counted in any.
        if (isLocked(r, c) || (filterOn && zeroColumns.contains(c))) continue;
        any = true;
        // A cell in a row without a shape, or with a negative weight, counts toward any but is not
        // written. When no other cell remains, this leads to the error below.
        if (weightRows()[r][0] < 0 || weightRows()[r][c + 1] < 0.0) continue;
        // Only the rightmost eligible cell of each row is written: selected cells in columns 1 and
        // 4 of one row leave only column 4.
        if (!perRow.contains(r) || perRow[r].column() < c) perRow[r] = cell;
    }
    // When every cell was locked or filtered, the call ends silently.
    if (!any) return;
    if (perRow.isEmpty()) {
        HGlobal::displayError("There is no cell with valid data");
        return;
    }
    // QMap keeps its keys sorted, so the reference cell is the one in the lowest row, and R is its
    // current weight.
    const QModelIndex reference = perRow.first();
    const double R = weightRows()[reference.row()][reference.column() + 1];
    backupWeightRows();
    editValues.clear();
    const QList<QModelIndex> targets = perRow.values();
    editIndexes = targets;
    for (const QModelIndex& cell : targets) {
        const double own = weightRows()[cell.row()][cell.column() + 1];
        // Relative mode adds only the part of x not yet applied since origValue. Example:
        // origValue 0.3, R 0.4 after an earlier step, and x 0.25 give each cell own + 0.25 - 0.1 =
        // own + 0.15, clamped to [0, 1].
        editValues.append(clamp01(absolute ? x : own + x - (R - origValue)));
    }
    runEdit("influenceSheetCmd -dragSlider", cellsOf(targets));
    // The reference weight is read again after the command's reload. The slider then gets the new
    // value, the value before, and origValue.
    double now = R;
    if (reference.row() < weightRows().size() && reference.column() + 1 < weightRows()[reference.row()].size())
        now = weightRows()[reference.row()][reference.column() + 1];
    emit topRightCellDataChanged(now, R, origValue);
    setUpColumn();
}

void weightTableModel::setColumnValue(double x, bool absolute)
{
    const TableSelection selection = m_selection;
    if (weightRows().isEmpty()) return;
    if (!std::isfinite(x)) {
        HGlobal::displayError(kRange);
        return;
    }
    int c = 0;
    // The highest whole selected column is the target, and c stays 0 when the selection holds
    // none.
    for (int column : selection.wholeColumns()) c = std::max(c, column);
    if (c >= columnCount()) return;
    // Any lock at all blocks the column edit: this column locked, or any locked row or cell
    // anywhere.
    if (lockedColumns.contains(c) || !lockedRows.isEmpty() || !lockedCells.isEmpty()) {
        HGlobal::displayInfo("Can not set weight on this joint, since it is locked.");
        return;
    }
    int reference = -1;
    // The first vertex row with a weight in the column is the reference for the relative offset.
    for (int r = 0; r < weightRows().size() && reference < 0; ++r)
        if (weightRows()[r][0] >= 0 && weightRows()[r][c + 1] >= 0.0) reference = r;
    if (reference < 0) return;
    const double R = weightRows()[reference][c + 1];
    backupWeightRows();
    targetColumn = c;
    // This is the same relative shift as in setSelectedCellsValue, the part of x not applied since
    // origValue, stored for the -dragSliderColumn run.
    columnShiftValue = x - (R - origValue);
    columnSliderValue = x;
    columnAbsoluteMode = absolute;
    std::vector<weighttable::Cell> cells;
    cells.reserve(static_cast<size_t>(weightRows().size()));
    // Every vertex row in column c is named for the reload.
    for (int r = 0; r < weightRows().size(); ++r)
        if (isVertexRow(r)) cells.push_back({r, c});
    runEdit("influenceSheetCmd -dragSliderColumn", std::move(cells));
    const double now = reference < weightRows().size() ? weightRows()[reference][c + 1] : R;
    emit topRightCellDataChanged(now, R, origValue);
    setUpColumn();
}

void weightTableModel::replaceValue(double value)
{
    const TableSelection selection = m_selection;
    if (weightRows().isEmpty()) {
        HGlobal::displayError(kNoList);
        return;
    }
    // The rows are backed up before the input checks, so the backup is taken even when the replace
    // stops below.
    backupWeightRows();
    if (!std::isfinite(value)) {
        HGlobal::displayError(kRange);
        return;
    }
    value = clamp01(value);
    targetShapes.clear();
    const std::vector<int> columns = selection.wholeColumns();
    // The replace needs exactly one whole selected column. Having no column or several stops it
    // with a message.
    if (columns.empty()) {
        HGlobal::displayInfo(
            "No joint has been selected for flood operation. Please select a joint column first, "
            "then click on replace button.");
        return;
    }
    if (columns.size() > 1) {
        HGlobal::displayInfo("You can only do floor operation on one joint. Please select only one joint column");
        return;
    }
    const int c = columns.front();
    if (lockedColumns.contains(c)) {
        HGlobal::displayInfo("This joint column has some locked cells. Please unlock those cells.");
        return;
    }
    int first = -1;
    // Only the shape of the first vertex row with a weight in the column is flooded, and rows of
    // other shapes are skipped.
    for (int r = 0; r < weightRows().size() && first < 0; ++r)
        if (weightRows()[r][0] >= 0 && weightRows()[r][c + 1] >= 0.0) first = r;
    if (first < 0) return;
    const int s = static_cast<int>(weightRows()[first][0]);
    // The flood writes the rows of the shape that no lock keeps: a locked
    // row, and a row with a locked cell (its weight in the column, or one
    // that the normalisation would move), are left out.
    const QSet<int> withLockedCells = locks.rowsWithCells();
    QList<int> rows;
    int total = 0, inLockedRows = 0, withLockedCell = 0;
    std::vector<weighttable::Cell> cells;
    for (int r = first; r < weightRows().size(); ++r) {
        if (!isVertexRow(r) || static_cast<int>(weightRows()[r][0]) != s) continue;
        ++total;
        if (locks.rowLocked(r)) {
            ++inLockedRows;
        } else if (withLockedCells.contains(r)) {
            ++withLockedCell;
        } else {
            rows.append(r);
            cells.push_back({r, c});
        }
    }
    // The shape's node name is used only in the warning text.
    const QString shape = HQtUtil::toQString(HFnDependencyNode(shapePaths[s].node()).name());
    warnLeftOut("Replace(Per Influence)", total, "vertex of " + shape, "vertices of " + shape,
                {{inLockedRows, "in a locked row", "in locked rows"},
                 {withLockedCell, "with a locked cell", "with locked cells"}});
    // Nothing runs when every row of the shape was left out, and the warning above has already
    // said so.
    if (rows.isEmpty()) return;
    // These fields are the replace's inputs for the -replace run: shape, column, clamped value and
    // rows to write.
    targetShapes = {s};
    targetColumn = c;
    replaceWeight = value;
    replaceRows = rows;
    runEdit("influenceSheetCmd -replace", std::move(cells));
    setUpColumn();
}

void weightTableModel::setMaxValue(int maxNum)
{
    // The previous count is kept for undoMaxInfluence. Every row header is then marked changed, so
    // views redraw them.
    lastMaxInfluences = maxInfluences;
    maxInfluences = maxNum;
    if (!weightRows().isEmpty()) emit headerDataChanged(Qt::Vertical, 0, weightRows().size() - 1);
}

void weightTableModel::applyMaxInfluence()
{
    const TableSelection selection = m_selection;
    if (weightRows().isEmpty()) {
        HGlobal::displayError(kNoList);
        return;
    }
    backupWeightRows();
    numMaxRows.clear();
    // The whole selected vertex rows are pruned. With none selected, every vertex row of the table
    // is pruned.
    for (int r : selection.wholeRows())
        if (isVertexRow(r)) numMaxRows.append(r);
    if (numMaxRows.isEmpty())
        for (int r = 0; r < weightRows().size(); ++r)
            if (isVertexRow(r)) numMaxRows.append(r);
    applyMaxInfluenceToRows();
    setUpColumn();
}

void weightTableModel::applyMaxInfluenceToRows()
{
    QList<int> rows;
    for (int r : numMaxRows) {
        if (r < 0 || r >= weightRows().size()) continue;
        // A row is protected when it is locked or has a locked cell holding a positive weight; a
        // locked cell at zero does not protect it. Each protected row shows its own message.
        bool protectedRow = locks.rowLocked(r);
        for (int c = 0; c + 1 < weightRows()[r].size() && !protectedRow; ++c)
            if (weightRows()[r][c + 1] > 0.0 && isLocked(r, c)) protectedRow = true;
        if (protectedRow)
            HGlobal::displayInfo(
                "This row is locked or has locked cell, and its number of influence can not be "
                "changed.");
        else
            rows.append(r);
    }
    // numMaxRows is narrowed to the rows the command may change before the command runs, and only
    // those headers are marked changed afterwards.
    numMaxRows = rows;
    runCommand("influenceSheetCmd -numMax");
    for (int r : numMaxRows)
        if (r >= 0 && r < weightRows().size()) emit headerDataChanged(Qt::Vertical, r, r);
}

void weightTableModel::applyPrecision()
{
    // The weights as they stand before the round are what Ctrl+Z writes
    // back, whether or not the precision was changed first.
    if (skinClusters.length() > 0) cacheWeightData();
    // The table as it stands now is kept as roundedRows for redoApplyPrecision.
    roundedRows = m_table;
    runCommand("influenceSheetCmd -round");
}

// The window's Ctrl+Z and Ctrl+Y of Round: the unrounded weights read at
// the last precision change, or the rounded table that Round wrote, go
// straight back to the skinClusters; the table is left as it is.
void weightTableModel::undoApplyPrecision()
{
    // Nothing happens unless a cache exists and its table id matches the table now loaded.
    if (cachedRows.rows.isEmpty() || !tableMatches(cachedRows.table)) return;
    writeRows(cachedRows.rows);
}

void weightTableModel::redoApplyPrecision()
{
    if (roundedRows.rows.isEmpty() || !tableMatches(roundedRows.table)) return;
    writeRows(roundedRows.rows);
}

void weightTableModel::undoMaxInfluence()
{
    // This steps back only once. lastMaxInfluences is not changed here, so a second undo sets the
    // same count again.
    maxInfluences = lastMaxInfluences;
    if (weightRows().isEmpty()) {
        HGlobal::displayError("Nothing to undo, there is something wrong with getting the bottomRight Index!");
        return;
    }
    emit headerDataChanged(Qt::Vertical, 0, weightRows().size() - 1);
}

void weightTableModel::applySmoothSkinWeights(double value, int numIter)
{
    const TableSelection selection = m_selection;
    if (weightRows().isEmpty()) {
        HGlobal::displayInfo("There is no weight list created yet.");
        return;
    }
    backupWeightRows();
    if (!std::isfinite(value)) {
        HGlobal::displayError(kRange);
        return;
    }
    QModelIndexList selected, rows;
    for (const weighttable::Cell& cell : selection.cells()) selected.append(index(cell.row, cell.column));
    for (int r : selection.wholeRows()) rows.append(index(r, 0));
    // The shapes are gathered only to stop early when no selected cell has a shape. The shape to
    // smooth is chosen next.
    QList<int> shapes;
    for (const QModelIndex& i : selected) {
        if (i.row() < 0 || i.row() >= weightRows().size()) continue;
        const int s = static_cast<int>(weightRows()[i.row()][0]);
        if (s != -1 && !shapes.contains(s)) shapes.append(s);
    }
    if (shapes.isEmpty()) return;
    // s is the shape of the first selected vertex cell or, failing that, of the first whole
    // selected row.
    int s = -1;
    for (const QModelIndex& i : selected)
        if (s < 0 && isVertexRow(i.row())) s = static_cast<int>(weightRows()[i.row()][0]);
    for (const QModelIndex& i : rows)
        if (s < 0 && isVertexRow(i.row())) s = static_cast<int>(weightRows()[i.row()][0]);
    if (s < 0) {
        HGlobal::displayError("There is no valid vertex cell selected for smoothing.");
        return;
    }
    QModelIndexList all = selected;
    all.append(rows);
    // Every selected cell and whole row must be a vertex row of s. A single one outside s stops
    // the whole smooth with an error.
    for (const QModelIndex& i : all) {
        if (i.row() < 0 || i.row() >= weightRows().size()) {
            HGlobal::displayError("The selected cell row number is invalid.");
            return;
        }
        if (!isVertexRow(i.row()) || static_cast<int>(weightRows()[i.row()][0]) != s) {
            HGlobal::displayError(
                "The vertices are not on the same skinCluster. You can only smooth vertices on the "
                "same SkinCluster one at a time. Please only select vertices on the same shape.");
            return;
        }
    }
    if (s >= static_cast<int>(skinClusters.length())) {
        HGlobal::displayError("Can not find valid shape for smoothing.");
        return;
    }
    // Vertices of locked rows and rows with a locked cell keep their
    // weights: the smoothing leaves them out.
    const QSet<int> withLockedCells = locks.rowsWithCells();
    QSet<int> vertexRows, inLockedRows, withLockedCell;
    const HString transform = HFnDependencyNode(shapePaths[s].transform()).name();
    HString selectText = "select -r ";
    QList<QModelIndex> kept;
    // A row can appear twice, once as a cell and once as a whole row. vertexRows and the two lock
    // sets count it once, but its name is appended to the select text each time.
    for (const QModelIndex& i : all) {
        const int r = i.row();
        vertexRows.insert(r);
        if (locks.rowLocked(r)) {
            inLockedRows.insert(r);
            continue;
        }
        if (withLockedCells.contains(r)) {
            withLockedCell.insert(r);
            continue;
        }
        kept.append(i);
        selectText += transform;
        selectText += ".";
        // Each kept vertex is named as the transform's name, a dot, and the row's header text.
        selectText += HQtUtil::toHString(headerData(r, Qt::Vertical).toString());
        selectText += " ";
    }
    warnLeftOut("Smooth Skin Weight", vertexRows.size(), "selected vertex", "selected vertices",
                {{int(inLockedRows.size()), "in a locked row", "in locked rows"},
                 {int(withLockedCell.size()), "with a locked cell", "with locked cells"}});
    if (kept.isEmpty()) return;
    selectText += ";";
    // The smooth is built as command text: the value after -sw, the iteration count after -swi,
    // and then the shape's skinCluster name.
    HString smoothText = "skinCluster -e -sw ";
    smoothText += value;
    smoothText += " -swi ";
    smoothText += numIter;
    smoothText += " -omi 1 ";
    smoothText += HFnDependencyNode(skinClusters[s]).name();
    smoothText += ";";
    editIndexes = kept;
    targetShapes = {s};
    // Auto update is off and smoothSkinWeightsMode is on only while the command runs. The earlier
    // autoUpdate value comes back afterwards.
    const bool saved = autoUpdate;
    autoUpdate = false;
    smoothSkinWeightsMode = true;
    smoothCommandText = selectText + smoothText;
    // All selected cells are named for the reload, including rows left out for their locks.
    runEdit("influenceSheetCmd -smoothSkinWeights", cellsOf(all));
    autoUpdate = saved;
    smoothSkinWeightsMode = false;
    setUpColumn();
}

void weightTableModel::cacheWeightData()
{
    // The cache is emptied first, so a call with no skinClusters leaves no stale rows behind.
    cachedRows = Snapshot();
    if (skinClusters.length() == 0) {
        HGlobal::displayError("There is no weight to be cached.");
        return;
    }
    // The rows read afresh from the scene, not rounded.
    WeightRows shown;
    // Three swaps and no copy: the shown rows are set aside, buildRows(false) reads fresh rows
    // into weightRows(), those move into the cache, and the shown rows come back.
    shown.swap(weightRows());
    buildRows(false);
    cachedRows.rows.swap(weightRows());
    weightRows().swap(shown);
    // The table id ties the cache to this table, and tableMatches checks it before the cache is
    // used.
    cachedRows.table = m_tableId;
}

void weightTableModel::setPrecision(int precisionNum)
{
    // Beyond about 308 places 10^precision is no finite double, and the
    // rounding would turn every weight into "nan".
    if (precisionNum <= 0 || !std::isfinite(std::pow(10.0, precisionNum))) {
        HGlobal::displayError("The precision value is not set up correctly.");
        return;
    }
    if (cachedRows.rows.isEmpty() || weightRows().isEmpty()) {
        HGlobal::displayError("There is no weight list data.");
        return;
    }
    // A cache from another table is ignored without a message.
    if (!tableMatches(cachedRows.table)) return;
    if (cachedRows.rows.size() != weightRows().size()) {
        HGlobal::displayError("There is no weight list data.");
        return;
    }
    // Any lock blocks the rounding, because the last weight of every row is rewritten below.
    if (!lockedColumns.isEmpty() || !lockedRows.isEmpty() || !lockedCells.isEmpty()) {
        HGlobal::displayError("There is locked joint or vertex, please unlock all and then set precision.");
        return;
    }
    lastPrecision = precision;
    precision = precisionNum;
    const double scale = std::pow(10.0, precision);
    // Each positive cached weight is rounded into the shown row by ceil(scale*x - 0.49)/scale,
    // which rounds up once the fraction passes 0.49. At 3 places, 0.12345 gives ceil(122.96) =
    // 123, so 0.123, and 0.1235 gives ceil(123.01) = 124, so 0.124. Zero and negative entries keep
    // the shown value.
    for (int i = 0; i < cachedRows.rows.size(); ++i) {
        weighttable::ConstRow cached = cachedRows.rows[i];
        weighttable::Row row = weightRows()[i];
        for (int j = 1; j < cached.size() && j < row.size(); ++j)
            if (cached[j] > 0.0) row[j] = std::ceil(scale * cached[j] - 0.49) / scale;
    }
    emit layoutAboutToBeChanged();
    for (int i = 0; i < weightRows().size(); ++i) {
        weighttable::Row row = weightRows()[i];
        if (row.isEmpty() || row[0] < 0) continue;
        if (row.size() < 2) {
            HGlobal::displayError("This row doesn't have more than 2 columns.");
            continue;
        }
        // The last positive weight takes the remainder, so the row sums to 1. Example at 3 places:
        // 0.3333, 0.3333 and 0.3334 each round to 0.333, and the last becomes 1 - 0.666 = 0.334.
        int last = -1;
        double others = 0.0;
        for (int j = 1; j < row.size(); ++j)
            if (row[j] > 0.0) {
                if (last >= 0) others += row[last];
                last = j;
            }
        if (last < 0) continue;  // a vertex without weight keeps its zeros
        // A remainder below zero would write a negative weight: the row
        // keeps its rounded values.
        if (1.0 - others >= 0.0) row[last] = 1.0 - others;
    }
    rebuildRowCaches();
    m_readAll = true;  // renormalised in its own way, from the cache
    emit layoutChanged();
}

// The rows stay as they are, rounded at another precision than the new one:
// the next reload reads them all.
void weightTableModel::storePrecision(int value)
{
    // lastPrecision holds one step back, for undoPrecision.
    lastPrecision = precision;
    precision = value;
    m_readAll = true;
}

void weightTableModel::undoPrecision()
{
    precision = lastPrecision;
    // m_readAll makes the next reload read every row, as after storePrecision.
    m_readAll = true;
}

void weightTableModel::applySkinPaintSmooth(double value)
{
    const TableSelection selection = m_selection;
    if (weightRows().isEmpty()) {
        HGlobal::displayInfo("There is no weight list created yet.");
        return;
    }
    backupWeightRows();
    if (!std::isfinite(value)) {
        HGlobal::displayError(kRange);
        return;
    }
    QModelIndexList selected;
    for (const weighttable::Cell& cell : selection.cells()) selected.append(index(cell.row, cell.column));
    const std::vector<int> columns = selection.wholeColumns();
    int c = -1;
    // The target column is the first whole selected column. Without one, every selected cell must
    // share a column, and that column becomes the target.
    if (!columns.empty()) {
        c = columns.front();
    } else {
        if (selected.isEmpty()) {
            HGlobal::displayInfo(
                "No joint has been selected for Smooth Operation. Please select a joint, or select "
                "cells under same joint");
            return;
        }
        c = selected.first().column();
        for (const QModelIndex& i : selected)
            if (i.column() != c) {
                HGlobal::displayInfo("Please select cells under same joint.");
                return;
            }
    }
    // A locked target column stops the smooth.
    if (lockedColumns.contains(c)) {
        HGlobal::displayInfo("This joint has been locked. Please unlock the joint to do smooth.");
        return;
    }
    QList<QModelIndex> cells, weighted;
    QList<int> lockColumns, shapes;
    int inLockedRows = 0, lockedOnes = 0;
    for (const QModelIndex& i : selected) {
        const int r = i.row();
        if (r < 0 || r >= weightRows().size()) continue;
        // Cells in locked rows and locked cells are counted for the warning and left out.
        if (locks.rowLocked(r)) {
            ++inLockedRows;
            continue;
        }
        if (isLocked(r, i.column())) {
            ++lockedOnes;
            continue;
        }
        cells.append(i);
        // lockedCells entries are [row, column] pairs. For each kept cell, the columns of its
        // row's locked cells are gathered and passed on as paintSmoothLockedColumns.
        for (const QList<int>& cell : lockedCells)
            if (cell.size() == 2 && cell[0] == r && !lockColumns.contains(cell[1])) lockColumns.append(cell[1]);
        // Only cells in column c of a vertex row with a non-negative weight count as weighted and
        // supply the shapes. With a whole column selected, kept cells in other columns go into
        // editIndexes but are not named for the reload.
        if (i.column() == c && weightRows()[r][0] >= 0 && weightRows()[r][c + 1] >= 0.0) {
            const int s = static_cast<int>(weightRows()[r][0]);
            if (!shapes.contains(s)) shapes.append(s);
            weighted.append(i);
        }
    }
    warnLeftOut("Smooth(Per Influence)", selected.size(), "selected cell", "selected cells",
                {{inLockedRows, "in a locked row", "in locked rows"}, {lockedOnes, "locked", "locked"}});
    // Nothing runs when no cell survived or none lies in the target column.
    if (cells.isEmpty() || shapes.isEmpty()) return;
    paintSmoothLockedColumns = lockColumns;
    skinPaintSmoothMode = true;
    paintSmoothOpacity = value;
    editIndexes = cells;
    targetShapes = shapes;
    targetColumn = c;
    runEdit("influenceSheetCmd -skinPaintSmooth", cellsOf(weighted));
    setUpColumn();
    // skinPaintSmoothMode stays on only through the run and the column setup that follows it.
    skinPaintSmoothMode = false;
}

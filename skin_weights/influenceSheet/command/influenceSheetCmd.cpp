/*
 * Runs the influence sheet command. With no flag it shows the shared editor window, creating it on
 * the first run. With a flag it copies the editor model's table, lets one prepare handler turn
 * that table into a plan and a mode, then carries the plan out in redoIt. Every redo path first
 * keeps the current weights of the vertices it touches in oldWeights. undoIt writes those back,
 * latest first, and a failing redo calls it to restore what was already written. After both redo
 * and undo the model reloads the kept vertices' rows, with auto update off while the writes run.
 */
#include "influenceSheetCmd.h"

#include "VertexComponent.h"
#include "influenceSheetWindow.h"
#include "weightTableModel.h"

#include <hevra/HArgParser.h>
#include <hevra/HFnDagNode.h>
#include <hevra/HFnDependencyNode.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnSkinCluster.h>
#include <hevra/HGlobal.h>
#include <hevra/HPlug.h>
#include <hevra/HQtUtil.h>
#include <hevra/HSelectionList.h>

#include <QMainWindow>

#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

// Shared by every run of the command: handlers read the table and its settings from editorModel,
// which stays set once the window is made.
influenceSheetWindow* editorWindow = nullptr;
weightTableModel* editorModel = nullptr;

namespace {

const char* const kNotSetUp =
    "Data was not set up properly before executing this command. Please reload data into influence sheet.";
const char* const kRange = "The value entered has to be between 0.0 and 1.0.";
const char* const kNoList = "There is no weight list displayed in the window.";

// Sets the skinCluster's "normalizeWeights" to 1 while it lives when it is 0.
class NormalizeGuard {
public:
    // The plug is changed only when it exists and reads 0, and only then is m_reset set, so the
    // destructor never turns off a normalisation that was on before.
    NormalizeGuard(const HObject& skin, bool active)
    {
        if (!active) return;
        m_plug = HFnDependencyNode(skin).findPlug("normalizeWeights");
        if (!m_plug.isNull() && m_plug.asInt() == 0) {
            m_plug.setValue(1);
            m_reset = true;
        }
    }
    ~NormalizeGuard()
    {
        if (m_reset) m_plug.setValue(0);
    }

private:
    HPlug m_plug;
    bool m_reset = false;
};

}  // namespace

void* influenceSheetCmd::creator()
{
    return new influenceSheetCmd();
}

// Every flag takes no argument; the handler a flag selects reads its values from the editor model.
HSyntax influenceSheetCmd::newSyntax()
{
    HSyntax syntax;
    const HSyntax::ArgType n = HSyntax::argNone;
    syntax.addFlag("-nm", "-numMax", n, n, n, n, n, n);
    syntax.addFlag("-r", "-round", n, n, n, n, n, n);
    syntax.addFlag("-re", "-replace", n, n, n, n, n, n);
    syntax.addFlag("-sd", "-setData", n, n, n, n, n, n);
    syntax.addFlag("-ds", "-dragSlider", n, n, n, n, n, n);
    syntax.addFlag("-dsc", "-dragSliderColumn", n, n, n, n, n, n);
    syntax.addFlag("-sm", "-skinPaintSmooth", n, n, n, n, n, n);
    syntax.addFlag("-ssw", "-smoothSkinWeights", n, n, n, n, n, n);
    syntax.enableQuery(false);
    syntax.enableEdit(false);
    return syntax;
}

HStatus influenceSheetCmd::doIt(const HArgList& args)
{
    HArgParser parser(syntax(), args);
    // A run without flags only shows the window; mode Mode::nothing makes doIt return before
    // redoIt.
    if (parser.numberOfFlagsUsed() == 0) {
        // Opening the window changes nothing in the scene: the run stays
        // off the undo queue, so that an undo after it takes back what came
        // before.
        mode = Mode::nothing;
        if (!editorWindow) {
            editorWindow = new influenceSheetWindow(HQtUtil::mainWindow());
            editorModel = editorWindow->tableModel();
        }
        editorWindow->show();
        return HStatus::statusSuccess;
    }
    // Every flagged run needs the model made by an earlier run without flags.
    if (!editorModel) {
        HGlobal::displayError("The influence sheet window is not open. Run influenceSheetCmd first.");
        return HStatus::statusFailure;
    }
    copyModel();

    // The chain starts from a failure, and each next flag is tried only while status is still a
    // failure. The first set flag, in this order, whose handler succeeds decides the mode; a
    // handler that fails lets the next set flag try.
    HStatus status = HStatus::statusFailure;
    if (parser.isFlagSet("numMax")) status = prepareNumMax();
    if (!status && parser.isFlagSet("round")) status = prepareRound();
    if (!status && parser.isFlagSet("replace")) status = prepareReplace();
    if (!status && (parser.isFlagSet("setData") || parser.isFlagSet("dragSlider"))) status = prepareCellEdit();
    if (!status && parser.isFlagSet("dragSliderColumn")) status = prepareDragSliderColumn();
    if (!status && parser.isFlagSet("skinPaintSmooth")) status = prepareSkinPaintSmooth();
    if (!status && parser.isFlagSet("smoothSkinWeights")) status = prepareSmoothSkinWeights();
    // The handlers have resolved what the writes need: the command on the
    // undo queue keeps no table.
    m_rows = weighttable::WeightRows();
    // A handler that failed has said why: the run fails, nothing written.
    if (!status) return HStatus::statusFailure;
    // Set by prepareNumMax when no vertex needs pruning: success with nothing written.
    if (mode == Mode::nothing) return HStatus::statusSuccess;
    return redoIt();
}

// Besides copying the model's lists, builds influenceOfColumn. For each shape it maps every table
// column to that shape's skinCluster influence index, or to -1 when the column's influence is not
// one of that skinCluster's. influenceCounts holds each skinCluster's influence count, in shape
// order.
HStatus influenceSheetCmd::copyModel()
{
    skinClusters = editorModel->getSkinClusters();
    shapePaths = editorModel->getShapePaths();
    m_rows = editorModel->getWeightRows();
    influencePaths = editorModel->getInfluencePaths();
    shapeComponents = editorModel->getShapeComponents();
    lockedCells = editorModel->getLockedCells();
    lockedColumns = editorModel->getLockedColumns();
    tableId = editorModel->tableId();
    influenceOfColumn.clear();
    influenceCounts.clear();
    const int columns = static_cast<int>(influencePaths.length());
    for (unsigned int s = 0; s < skinClusters.length(); ++s) {
        HFnSkinCluster fn(skinClusters[s]);
        HDagPathArray influences;
        const unsigned int n = fn.influenceObjects(influences);
        QVector<int> byColumn(columns, -1);
        for (unsigned int i = 0; i < n; ++i) {
            const int c = editorModel->getInfluenceColumn(influences[i]);
            // When two influences map to one column, the first in the skinCluster's order keeps
            // it.
            if (c >= 0 && c < columns && byColumn[c] < 0) byColumn[c] = static_cast<int>(i);
        }
        influenceOfColumn.append(byColumn);
        influenceCounts.append(n);
    }
    return HStatus::statusSuccess;
}

// Fails, leaving index at -1, for a shape or column out of range and for a column whose influence
// the shape's skinCluster lacks.
bool influenceSheetCmd::resolveInfluence(int shape, int column, int& index)
{
    index = -1;
    if (shape < 0 || shape >= influenceOfColumn.size()) return false;
    if (column < 0 || column >= influenceOfColumn[shape].size()) return false;
    index = influenceOfColumn[shape][column];
    return index >= 0;
}

// Collects a shape's rows and vertices: the rows after the shape's header row, up to the first row
// whose first value is negative or names another shape. On any bad row it reports kNotSetUp and
// returns false.
bool influenceSheetCmd::shapeRows(int shape, QVector<int>& rows, std::vector<int>& vertices) const
{
    rows.clear();
    vertices.clear();
    // The header row is asked for only for a shape below the skinCluster count; a negative shape
    // is caught by the test below.
    const int h = shape < static_cast<int>(skinClusters.length()) ? editorModel->getShapeHeaderRow(shape) : -1;
    if (shape < 0 || h < 0 || h >= weightRows.size()) {
        HGlobal::displayInfo(kNotSetUp);
        return false;
    }
    for (int r = h + 1; r < weightRows.size() && weightRows[r][0] >= 0 && static_cast<int>(weightRows[r][0]) == shape;
         ++r) {
        const int vertex = vertexOfRow(r);
        if (vertex < 0) {
            HGlobal::displayInfo(kNotSetUp);
            return false;
        }
        rows.append(r);
        vertices.push_back(vertex);
    }
    return true;
}

int influenceSheetCmd::vertexOfRow(int row) const
{
    if (row < 0 || row >= weightRows.size()) return -1;
    return editorModel->vertexOfRow(row);
}

// ---------------------------------------------------------------------------
// Handlers

HStatus influenceSheetCmd::prepareNumMax()
{
    // Each listed row is checked, and only vertices that have both at least two positive weights
    // and more of them than the maximum are kept as Pruned entries.
    maxInfluenceRows = editorModel->getNumMaxRows();
    maxInfluences = editorModel->getMaxInfluences();
    prunedRows.clear();
    for (int r : maxInfluenceRows) {
        if (r < 0 || r >= weightRows.size() || weightRows[r].isEmpty()) {
            HGlobal::displayInfo(kNotSetUp);
            return HStatus::statusFailure;
        }
        const int s = static_cast<int>(weightRows[r][0]);
        if (s < 0 || s >= static_cast<int>(skinClusters.length())) {
            HGlobal::displayError("There is an error accessing shape index.");
            return HStatus::statusFailure;
        }
        const int vertex = vertexOfRow(r);
        if (vertex < 0) {
            HGlobal::displayError("There is some error with parsing the vertex index value.");
            return HStatus::statusFailure;
        }
        int positive = 0;
        for (int k = 1; k < weightRows[r].size(); ++k)
            if (weightRows[r][k] > 0.0) ++positive;
        // For example, 5 positive weights with a maximum of 3 give 2 passes, and redoNumMax zeroes
        // the smallest weight once per pass.
        if (positive >= 2 && positive > maxInfluences) {
            Pruned p;
            p.shape = s;
            p.vertex = vertex;
            // The one-vertex component is built here, once, and is used by every pass of
            // redoNumMax.
            p.component = vertexComponent({vertex});
            p.influenceByColumn = influenceOfColumn[s];
            p.passes = positive - maxInfluences;
            prunedRows.append(p);
        }
    }
    if (prunedRows.isEmpty()) {
        HGlobal::displayInfo("No vertex has more influences than the maximum: no weight was changed.");
        mode = Mode::nothing;
        return HStatus::statusSuccess;
    }
    mode = Mode::numMax;
    return HStatus::statusSuccess;
}

// Plans a write for every shape of every influence that has a column, taking the table values as
// they stand, with negatives raised to 0. normalizeGuard is off, so the skinCluster's own
// normalizeWeights setting is left as it is.
HStatus influenceSheetCmd::prepareRound()
{
    writes.clear();
    for (int s = 0; s < static_cast<int>(skinClusters.length()); ++s) {
        QVector<int> rows;
        std::vector<int> vertices;
        if (!shapeRows(s, rows, vertices)) return HStatus::statusFailure;
        Write w;
        w.shape = s;
        w.normalizeGuard = false;
        QVector<int> columns;
        for (int c = 0; c < influenceOfColumn[s].size(); ++c)
            if (influenceOfColumn[s][c] >= 0) {
                columns.append(c);
                w.influences.append(influenceOfColumn[s][c]);
            }
        // Values are appended row by row and column by column within a row: vertex-major, the
        // order that setWeights takes with several influences.
        for (int r : rows)
            for (int c : columns) w.values.append(std::max(0.0, weightRows[r][c + 1]));
        // A shape with no rows or no mapped column adds no write, though its rows are still
        // checked above.
        if (vertices.empty() || columns.isEmpty()) continue;
        w.vertices = std::make_shared<const std::vector<int>>(std::move(vertices));
        writes.push_back(std::move(w));
    }
    if (writes.empty()) {
        HGlobal::displayError(kNoList);
        return HStatus::statusFailure;
    }
    mode = Mode::writes;
    return HStatus::statusSuccess;
}

HStatus influenceSheetCmd::prepareReplace()
{
    writes.clear();
    const double value = editorModel->getReplaceWeight();
    // The flood value must be finite and within 0 to 1; a NaN fails isfinite, so it never gets to
    // the range test.
    if (!std::isfinite(value) || value < 0.0 || value > 1.0) {
        HGlobal::displayError(kRange);
        return HStatus::statusFailure;
    }
    const int column = editorModel->getTargetColumn();
    // The rows the flood writes: those of its shapes that no lock keeps.
    std::vector<char> free(static_cast<size_t>(weightRows.size()), 0);
    // Rows outside the table are dropped; only rows both listed here and belonging to a target
    // shape are flooded.
    for (int r : editorModel->getReplaceRows())
        if (r >= 0 && r < weightRows.size()) free[static_cast<size_t>(r)] = 1;
    for (int s : editorModel->getTargetShapes()) {
        int e = -1;
        QVector<int> rows;
        std::vector<int> vertices;
        if (!shapeRows(s, rows, vertices)) return HStatus::statusFailure;
        // Every target shape must have an influence for the target column, otherwise the whole
        // replace fails.
        if (!resolveInfluence(s, column, e)) {
            HGlobal::displayInfo(kNotSetUp);
            return HStatus::statusFailure;
        }
        std::vector<int> flooded;
        for (int k = 0; k < rows.size(); ++k)
            if (free[static_cast<size_t>(rows[k])]) flooded.push_back(vertices[static_cast<size_t>(k)]);
        Write w;
        w.shape = s;
        w.influences.append(e);
        w.values.vector().assign(flooded.size(), value);
        // A shape with no flooded row adds no write; if no shape has one, the error below names
        // the column to select.
        if (flooded.empty()) continue;
        w.vertices = std::make_shared<const std::vector<int>>(std::move(flooded));
        writes.push_back(std::move(w));
    }
    if (writes.empty()) {
        HGlobal::displayError(
            "There is no joint column to flood: select one joint column in the Influence Sheet, then Apply "
            "Replace(Per Influence).");
        return HStatus::statusFailure;
    }
    mode = Mode::writes;
    return HStatus::statusSuccess;
}

// Plans one write for each edited cell: one vertex, one influence, one value.
HStatus influenceSheetCmd::prepareCellEdit()
{
    writes.clear();
    const QList<double> values = editorModel->getEditValues();
    const QList<QModelIndex> cells = editorModel->getEditIndexes();
    // Every cell needs its own value, so the two lists must be the same length.
    if (cells.isEmpty() || values.size() != cells.size()) {
        HGlobal::displayInfo(kNotSetUp);
        return HStatus::statusFailure;
    }
    for (int i = 0; i < cells.size(); ++i) {
        const int r = cells[i].row();
        const int c = cells[i].column();
        if (r < 0 || r >= weightRows.size()) {
            HGlobal::displayInfo("There is an error getting row number");
            return HStatus::statusFailure;
        }
        const int s = static_cast<int>(weightRows[r][0]);
        if (weightRows[r][0] < 0 || s >= static_cast<int>(skinClusters.length())) {
            HGlobal::displayInfo("This is not a valid cell to edit.");
            return HStatus::statusFailure;
        }
        const int vertex = vertexOfRow(r);
        if (vertex < 0) {
            HGlobal::displayInfo("There is something wrong accessing the vertex number.");
            return HStatus::statusFailure;
        }
        int e = -1;
        if (!resolveInfluence(s, c, e)) {
            HGlobal::displayInfo("There is something wrong getting the joint index.");
            return HStatus::statusFailure;
        }
        if (!std::isfinite(values[i]) || values[i] < 0.0 || values[i] > 1.0) {
            HGlobal::displayError(kRange);
            return HStatus::statusFailure;
        }
        Write w;
        w.shape = s;
        w.vertices = std::make_shared<const std::vector<int>>(1, vertex);
        w.influences.append(e);
        w.values.append(values[i]);
        // Locks kept for the write: the other locked cells on the edited row and every locked
        // column other than the edited one, each listed once. writeOne locks them during the write
        // so that the normalisation does not change them.
        for (const QList<int>& cell : lockedCells)
            if (cell.size() == 2 && cell[0] == r && cell[1] != c && !w.lockColumns.contains(cell[1]))
                w.lockColumns.append(cell[1]);
        for (int lc : lockedColumns)
            if (lc != c && !w.lockColumns.contains(lc)) w.lockColumns.append(lc);
        writes.push_back(std::move(w));
    }
    mode = Mode::writes;
    return HStatus::statusSuccess;
}

// Sets the target column for every shape whose skinCluster has that influence. In absolute mode
// each vertex gets the slider value; otherwise the shift is added to the table value. Each result
// is clamped to 0 to 1; for example 0.8 + 0.3 gives 1.0.
HStatus influenceSheetCmd::prepareDragSliderColumn()
{
    writes.clear();
    const int column = editorModel->getTargetColumn();
    const double v = editorModel->getColumnSliderValue();
    const double d = editorModel->getColumnShiftValue();
    const bool absolute = editorModel->getColumnAbsoluteMode();
    if (column < 0 || column >= static_cast<int>(influencePaths.length())) {
        HGlobal::displayInfo(kNotSetUp);
        return HStatus::statusFailure;
    }
    // Only the value the current mode uses has to be finite.
    if (!std::isfinite(absolute ? v : d)) {
        HGlobal::displayError(kRange);
        return HStatus::statusFailure;
    }
    for (int s = 0; s < static_cast<int>(skinClusters.length()); ++s) {
        int e = -1;
        // A shape without the column's influence is skipped, not failed.
        if (!resolveInfluence(s, column, e)) continue;
        QVector<int> rows;
        std::vector<int> vertices;
        if (!shapeRows(s, rows, vertices)) return HStatus::statusFailure;
        Write w;
        w.shape = s;
        w.influences.append(e);
        for (int lc : lockedColumns)
            if (lc != column && !w.lockColumns.contains(lc)) w.lockColumns.append(lc);
        std::vector<double>& values = w.values.vector();
        values.reserve(static_cast<size_t>(rows.size()));
        for (int r : rows) {
            const double x = absolute ? v : weightRows[r][column + 1] + d;
            values.push_back(std::min(1.0, std::max(0.0, x)));
        }
        if (vertices.empty()) continue;
        w.vertices = std::make_shared<const std::vector<int>>(std::move(vertices));
        writes.push_back(std::move(w));
    }
    if (writes.empty()) {
        HGlobal::displayInfo(kNotSetUp);
        return HStatus::statusFailure;
    }
    mode = Mode::writes;
    return HStatus::statusSuccess;
}

// Plans a smooth by the host's paint tool. It gathers the target column's influence name and the
// edited cells' vertices of the target shapes, and builds a select command naming each vertex as
// transform.vtx[n].
HStatus influenceSheetCmd::prepareSkinPaintSmooth()
{
    smoothLockColumns = editorModel->getPaintSmoothLockedColumns();
    targetColumn = editorModel->getTargetColumn();
    smoothOpacity = editorModel->getPaintSmoothOpacity();
    if (targetColumn < 0 || targetColumn >= static_cast<int>(influencePaths.length()) ||
        !std::isfinite(smoothOpacity)) {
        HGlobal::displayInfo(kNotSetUp);
        return HStatus::statusFailure;
    }
    influenceName = HFnDependencyNode(influencePaths[targetColumn].node()).name();
    const QList<int> shapes = editorModel->getTargetShapes();
    vertexShapes.clear();
    vertexIndices.clear();
    selectText = "select -r ";
    for (const QModelIndex& cell : editorModel->getEditIndexes()) {
        const int r = cell.row();
        if (cell.column() != targetColumn || r < 0 || r >= weightRows.size()) continue;
        // Cells whose table value is negative are skipped.
        if (weightRows[r][targetColumn + 1] < 0.0) continue;
        const int vertex = vertexOfRow(r);
        for (int s : shapes) {
            if (s != static_cast<int>(weightRows[r][0]) || weightRows[r][0] < 0) continue;
            if (s >= static_cast<int>(shapePaths.length()) || vertex < 0) {
                HGlobal::displayInfo("There is something wrong accessing the vertex number.");
                return HStatus::statusFailure;
            }
            vertexShapes.append(s);
            vertexIndices.append(vertex);
            selectText += HFnDependencyNode(shapePaths[s].transform()).name();
            selectText += ".vtx[";
            selectText += vertex;
            selectText += "] ";
        }
    }
    if (vertexShapes.isEmpty()) {
        HGlobal::displayInfo(kNotSetUp);
        return HStatus::statusFailure;
    }
    // The select command is finished only once at least one vertex has been added.
    selectText += ";\n";
    mode = Mode::skinPaintSmooth;
    return HStatus::statusSuccess;
}

// Plans a smooth by a command text from the model, run after the old weights of the edited cells'
// vertices of the target shapes are kept.
HStatus influenceSheetCmd::prepareSmoothSkinWeights()
{
    smoothCommandText = editorModel->getSmoothCommandText();
    const QList<int> shapes = editorModel->getTargetShapes();
    vertexShapes.clear();
    vertexIndices.clear();
    for (const QModelIndex& cell : editorModel->getEditIndexes()) {
        const int r = cell.row();
        if (r < 0 || r >= weightRows.size() || weightRows[r][0] < 0) continue;
        const int vertex = vertexOfRow(r);
        for (int s : shapes) {
            if (s != static_cast<int>(weightRows[r][0])) continue;
            if (s >= static_cast<int>(shapePaths.length()) || vertex < 0) {
                HGlobal::displayInfo("There is something wrong accessing the vertex number.");
                return HStatus::statusFailure;
            }
            vertexShapes.append(s);
            vertexIndices.append(vertex);
        }
    }
    // The command text is checked only after the cells are gathered, so a bad cell is reported
    // before an empty command.
    if (smoothCommandText.length() == 0) {
        HGlobal::displayError("Smooth skin weights command is not properly setup.");
        return HStatus::statusFailure;
    }
    if (vertexShapes.isEmpty()) {
        HGlobal::displayInfo(kNotSetUp);
        return HStatus::statusFailure;
    }
    mode = Mode::smoothSkinWeights;
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Redo

HStatus influenceSheetCmd::redoIt()
{
    // The static auto update setting is saved and turned off while the writes run, then restored
    // after the rows are reloaded, whatever the result.
    const bool saved = weightTableModel::getAutoUpdate();
    if (editorModel) editorModel->setAutoUpdate(false);
    HStatus result = HStatus::statusFailure;
    switch (mode) {
        case Mode::numMax:
            result = redoNumMax();
            break;
        case Mode::writes:
            result = redoWrites();
            break;
        case Mode::skinPaintSmooth:
            result = redoSkinPaintSmooth();
            break;
        case Mode::smoothSkinWeights:
            result = redoSmoothSkinWeights();
            break;
        case Mode::none:
        case Mode::nothing:
            HGlobal::displayInfo(kNotSetUp);
            break;
    }
    // Kept objects that this redo did not reuse are dropped here.
    reusable.clear();
    if (editorModel) {
        reloadModelRows();
        editorModel->setUpColumn();
        editorModel->setAutoUpdate(saved);
    }
    return result;
}

// The model reads its rows again after every write and undo, told which
// vertices were written (those whose weights are kept for undo).
void influenceSheetCmd::reloadModelRows()
{
    // Vertex lists are grouped by shape; a shape kept by several writes gets all their lists one
    // after another, repeats included.
    weightTableModel::WrittenVertices vertices;
    for (const KeptWeights& k : oldWeights) {
        std::vector<int>& list = vertices[k.shape()];
        list.insert(list.end(), k.vertices().begin(), k.vertices().end());
    }
    editorModel->reloadWeightRows(tableId, vertices);
}

// The previous run's kept weights become a pool: keep reuses their objects, whose storage is
// already allocated, before making new ones.
void influenceSheetCmd::startKeeping()
{
    reusable.swap(oldWeights);
    oldWeights.clear();
    reused = 0;
}

HStatus influenceSheetCmd::keep(int shape, VertexList vertices, const KeptWeights::Visit& visit)
{
    // Objects are taken from the pool in order; once it runs out, new empty ones are added.
    if (reused < reusable.size())
        oldWeights.push_back(std::move(reusable[reused++]));
    else
        oldWeights.emplace_back();
    HStatus st = oldWeights.back().read(shape, skinClusters[shape], shapePaths[shape], std::move(vertices), visit);
    // A failed read is dropped, so undoIt writes back only weights that were fully read.
    if (!st) oldWeights.pop_back();
    return st;
}

// Writes back everything kept so far, which also takes back what the failing redo wrote, and
// passes the original failure on.
HStatus influenceSheetCmd::restoreKept(HStatus failure)
{
    undoIt();
    return failure;
}

// previous gets one entry for each column: 1 when it was locked already, 0 when this call locked
// it, -1 when the column is out of range and left alone.
HStatus influenceSheetCmd::lockColumnsFor(const QList<int>& columns, QList<int>& previous)
{
    previous.clear();
    for (int c : columns) {
        int was = 0;
        if (c < 0 || c >= static_cast<int>(influencePaths.length())) {
            previous.append(-1);
            continue;
        }
        HString attr = influencePaths[c].fullPathName() + ".lockInfluenceWeights";
        HGlobal::executeCommand(HString("getAttr ") + attr, was, false, false);
        previous.append(was);
        if (!was) HGlobal::executeCommand(HString("setAttr ") + attr + " 1", false, false);
    }
    return HStatus::statusSuccess;
}

void influenceSheetCmd::unlockColumns(const QList<int>& columns, const QList<int>& previous)
{
    for (int i = 0; i < columns.size() && i < previous.size(); ++i) {
        // Only entries of 0 are unlocked, so a lock the user had set stays on.
        if (previous[i] != 0) continue;  // was locked (or not ours): left as it was
        HString attr = influencePaths[columns[i]].fullPathName() + ".lockInfluenceWeights";
        HGlobal::executeCommand(HString("setAttr ") + attr + " 0", false, false);
    }
}

namespace {

// "arm.vtx[12]" for vertex 12 of the shape at `path`.
HString vertexName(const HDagPath& path, int vertex)
{
    HString name = HFnDependencyNode(path.node()).name();
    name += ".vtx[";
    name += vertex;
    name += "]";
    return name;
}

// Six significant digits, so a limited weight such as 1/3 is shown as 0.333333.
HString number(double x)
{
    return HQtUtil::toHString(QString::number(x, 'g', 6));
}

// Warnings of one write, at most a screenful, then how many more there were.
class WarningLines {
public:
    // Every warning is counted, but only the first kShown are shown. With 25 warnings, 20 are
    // shown and the destructor adds "... and 5 more vertices."
    void add(const HString& text)
    {
        if (++m_count <= kShown) HGlobal::displayWarning(text);
    }
    ~WarningLines()
    {
        if (m_count <= kShown) return;
        HString rest = "... and ";
        rest += m_count - kShown;
        rest += " more vertices.";
        HGlobal::displayWarning(rest);
    }

private:
    static constexpr int kShown = 20;
    int m_count = 0;
};

}  // namespace

// The influences of the write's skinCluster that a normalisation keeps as
// they are (lockInfluenceWeights on), the written ones left out.
std::vector<char> influenceSheetCmd::lockedInfluences(const Write& w, unsigned int n) const
{
    // A vertex whose influence has no lockInfluenceWeights plug counts as unlocked.
    HDagPathArray influences;
    HFnSkinCluster(skinClusters[w.shape]).influenceObjects(influences);
    std::vector<char> locked(n, 0);
    for (unsigned int i = 0; i < n && i < influences.length(); ++i) {
        HPlug lock = HFnDependencyNode(influences[i].node()).findPlug("lockInfluenceWeights");
        locked[i] = !lock.isNull() && lock.asInt() != 0;
    }
    // Written influences are cleared here, so that they count as written, not as locked.
    for (int e : w.influences)
        if (e >= 0 && static_cast<unsigned int>(e) < n) locked[static_cast<size_t>(e)] = 0;
    return locked;
}

// Keeps what the write overwrites, then writes it. Under normalisation, as
// the kept weights are read: a write of one influence can give it at most
// what the vertex's locked influences leave (more would leave the vertex
// summing to more than 1), and the vertices that the normalisation cannot
// bring to a sum of 1 (what is written and locked reaches 1 or more, or
// nothing else is left to scale) are noted, to be named after the write.
HStatus influenceSheetCmd::writeOne(const Write& w)
{
    if (!w.vertices) return HStatus::statusFailure;
    // A shape with no influence count gives n = 0, and then no influence is marked written or
    // locked.
    const unsigned int n = w.shape < influenceCounts.size() ? influenceCounts[w.shape] : 0;
    const unsigned int m = w.influences.length();
    std::vector<char> written(n, 0);
    for (int e : w.influences)
        if (e >= 0 && static_cast<unsigned int>(e) < n) written[static_cast<size_t>(e)] = 1;
    QList<int> previous;
    // The columns are locked before the guard, keep and write, and unlocked after them even when
    // one of these fails.
    lockColumnsFor(w.lockColumns, previous);
    HStatus st;
    std::vector<int> offSums;
    {
        // The guard's scope ends before unlockColumns, so normalizeWeights is back as it was
        // before the columns are unlocked.
        NormalizeGuard guard(skinClusters[w.shape], w.normalizeGuard);
        HPlug normalize = HFnDependencyNode(skinClusters[w.shape]).findPlug("normalizeWeights");
        // Limiting and sum checks are done only when the skinCluster normalises; without it,
        // locked is empty and the visitor is never set.
        const bool normalizing = !normalize.isNull() && normalize.asInt() != 0;
        const std::vector<char> locked = normalizing ? lockedInfluences(w, n) : std::vector<char>();
        // Limiting applies only to a one-influence write while some other influence is locked.
        const bool limit = m == 1 && std::find(locked.begin(), locked.end(), 1) != locked.end();
        HDoubleArray limited;
        if (limit) limited = w.values;
        // values points into the limited copy when limiting, so the sum check below sees the
        // weights once they are limited.
        const double* values = (limit ? limited : w.values).vector().data();
        WarningLines warnings;
        KeptWeights::Visit visit;
        // The influences the write leaves, locked and free.
        std::vector<unsigned int> lockedOthers, freeOthers;
        for (unsigned int i = 0; normalizing && i < n; ++i)
            if (!written[i]) (locked[i] ? lockedOthers : freeOthers).push_back(i);
        if (normalizing)
            visit = [&](size_t k, const double* before) {
                // A vertex with fewer planned values than the write's influences is skipped.
                if ((k + 1) * m > w.values.length()) return;
                double lockedSum = 0.0;
                for (unsigned int i : lockedOthers) lockedSum += std::max(0.0, before[i]);
                // Whether a free influence is left to take the rest.
                bool rest = false;
                for (size_t j = 0; j < freeOthers.size() && !rest; ++j) rest = before[freeOthers[j]] > 0.0;
                if (limit) {
                    // For example, locked weights summing to 0.7 leave room 0.3, so a written 0.5
                    // becomes 0.3 and a warning names the vertex. Written and locked then sum to
                    // 1.0 and the vertex is not noted.
                    const double room = std::max(0.0, 1.0 - lockedSum);
                    if (limited[static_cast<unsigned int>(k)] > room + 1e-12) {
                        limited[static_cast<unsigned int>(k)] = room;
                        warnings.add(vertexName(shapePaths[w.shape], (*w.vertices)[k]) + ": the weight is limited to " +
                                     number(room) + ", what its locked weights leave.");
                    }
                }
                double fixed = lockedSum;
                for (unsigned int q = 0; q < m; ++q) fixed += std::max(0.0, values[k * m + q]);
                // With a free influence that has weight and a total below 1, the normalisation is
                // taken to make up the rest. Otherwise the total stands: locked 0.2 plus written
                // 0.5 with no free weight stays 0.7 and is noted.
                const double sum = rest && fixed < 1.0 ? 1.0 : fixed;
                if (std::fabs(sum - 1.0) > 1e-9) offSums.push_back(static_cast<int>(k));
            };
        // The visitor runs on each vertex while its old weights are read, so limiting and noting
        // happen before the write they affect.
        st = keep(w.shape, w.vertices, visit);
        if (st)
            st = HFnSkinCluster(skinClusters[w.shape])
                     .setWeights(shapePaths[w.shape], vertexComponent(*w.vertices), w.influences,
                                 limit ? limited : w.values, true);
    }
    // The columns are unlocked even when keeping or writing failed.
    unlockColumns(w.lockColumns, previous);
    // oldWeights.back() is this write's kept weights, since keep succeeded whenever st is a
    // success.
    if (st && !offSums.empty()) reportSums(w, oldWeights.back(), offSums);
    return st;
}

// After the write: each vertex of `places` whose sum the write changed to
// something other than 1, read back from the skinCluster.
void influenceSheetCmd::reportSums(const Write& w, const KeptWeights& before, const std::vector<int>& places) const
{
    std::vector<int> vertices;
    for (int k : places) vertices.push_back((*w.vertices)[static_cast<size_t>(k)]);
    HDoubleArray after;
    unsigned int n = 0;
    if (!HFnSkinCluster(skinClusters[w.shape]).getWeights(shapePaths[w.shape], vertexComponent(vertices), after, n))
        return;
    // If the influence count changed or the read came back short, nothing is reported.
    if (n != before.influenceCount() || after.length() != places.size() * n) return;
    WarningLines warnings;
    for (size_t j = 0; j < places.size(); ++j) {
        double now = 0.0;
        for (unsigned int i = 0; i < n; ++i) now += after[static_cast<unsigned int>(j) * n + i];
        const double was = before.sum(static_cast<size_t>(places[j]));
        // A vertex is named only if it now sums to something other than 1 and its sum also differs
        // from before, so a vertex that was already off and was left as it was stays quiet.
        if (std::fabs(now - 1.0) <= 1e-9 || std::fabs(now - was) <= 1e-12) continue;
        warnings.add(vertexName(shapePaths[w.shape], vertices[j]) + ": its weights sum to " + number(now) +
                     ", not 1: no unlocked weight is left to take the rest.");
    }
}

HStatus influenceSheetCmd::redoWrites()
{
    startKeeping();
    if (writes.empty()) {
        HGlobal::displayInfo(kNotSetUp);
        return HStatus::statusFailure;
    }
    // The writes run in order; the first one that fails undoes all the earlier ones.
    for (const Write& w : writes) {
        if (w.shape < 0 || w.shape >= static_cast<int>(skinClusters.length()))
            return restoreKept(HStatus::statusFailure);
        HStatus st = writeOne(w);
        if (!st) return restoreKept(st);
    }
    return HStatus::statusSuccess;
}

HStatus influenceSheetCmd::redoNumMax()
{
    startKeeping();
    if (prunedRows.isEmpty()) {
        HGlobal::displayInfo(kNotSetUp);
        return HStatus::statusFailure;
    }
    for (const Pruned& p : prunedRows) {
        // The vertex's whole old weights are kept once, before its first pass.
        HStatus st = keep(p.shape, std::make_shared<const std::vector<int>>(1, p.vertex));
        if (!st) return restoreKept(st);
        HFnSkinCluster fn(skinClusters[p.shape]);
        // Weights are read again each pass, because the normalisation after each zeroing changes
        // the others.
        for (int pass = 0; pass < p.passes; ++pass) {
            HDoubleArray w;
            unsigned int n = 0;
            st = fn.getWeights(shapePaths[p.shape], p.component, w, n);
            if (!st) return restoreKept(st);
            // The smallest positive weight is searched among the influences that have columns;
            // influences without a column are never zeroed.
            int smallest = -1;
            double x = 0.0;
            for (int c = 0; c < p.influenceByColumn.size(); ++c) {
                const int e = p.influenceByColumn[c];
                if (e < 0 || static_cast<unsigned int>(e) >= w.length() || !(w[e] > 0.0)) continue;
                if (smallest < 0 || w[e] < x) {
                    smallest = e;
                    x = w[e];
                }
            }
            // No positive weight is left, so the remaining passes have nothing to zero.
            if (smallest < 0) break;
            // Each pass forces normalisation on for its single setWeights call, so the zeroed
            // weight is spread over the others.
            NormalizeGuard guard(skinClusters[p.shape], true);
            st = fn.setWeights(shapePaths[p.shape], p.component, static_cast<unsigned int>(smallest), 0.0, true);
            if (!st) return restoreKept(st);
        }
    }
    return HStatus::statusSuccess;
}

HStatus influenceSheetCmd::redoSkinPaintSmooth()
{
    startKeeping();
    for (int i = 0; i < vertexIndices.size(); ++i) {
        HStatus st = keep(vertexShapes[i], std::make_shared<const std::vector<int>>(1, vertexIndices[i]));
        if (!st) return restoreKept(st);
    }
    // The current tool, the select types and the selection are saved here and restored after the
    // paint, so the scene is left as it was before.
    const HString ctx = HGlobal::executeCommandStringResult("currentCtx", false, false);
    int alc = 0, vertex = 0;
    HGlobal::executeCommand("selectType -q -ocm -alc", alc, false, false);
    HGlobal::executeCommand("selectType -q -ocm -vertex", vertex, false, false);
    HSelectionList selection;
    HGlobal::getActiveSelectionList(selection);

    QList<int> previous;
    // The chosen columns stay locked only while the paint script and the paint run.
    lockColumnsFor(smoothLockColumns, previous);
    HString script = "selectType -ocm -alc false;\n";
    script += "selectType -ocm -vertex true;\n";
    script += selectText;
    script += "KroPaintSkinWeightsTool;\n";
    script += "kroAttrSkinToolScript 4;\n";
    script += "kroAttrSkinJointMenu(\"kroJoinListPopupMenu\", \"kroAttrSkinPaintCtx\" );\n";
    script += "kroAttrPaintOperation kroAttrSkinPaintCtx Smooth;\n";
    script += "kroAttrSkinPaintCtx -e -skinPaintMode 1 kroAttrSkinContext;\n";
    script += "kroSkinSelectInfluence kroAttrSkinPaintCtx ";
    script += influenceName;
    script += ";\n";
    HStatus result = HGlobal::executeCommand(script, false, false);
    // The paint runs only if the tool set up; both use the influence named by influenceName.
    if (result) {
        HString paint = "kroAttrSkinPaintCtx -e -opacity ";
        paint += smoothOpacity;
        paint += " `currentCtx`;\n";
        paint += "kroAttrSkinPaintCtx -e -clear `currentCtx`;\n";
        result = HGlobal::executeCommand(paint, false, false);
    }
    unlockColumns(smoothLockColumns, previous);
    // The tool is restored only when the previous one was not the paint context itself.
    if (!(ctx == HString("kroAttrSkinContext"))) {
        HStatus st = HGlobal::executeCommand(HString("setToolTo ") + ctx + ";\n", false, false);
        if (result) result = st;
    }
    // Every restore step runs even after a failure; the result keeps the first failure.
    HString types = "selectType -ocm -alc ";
    types += alc;
    types += ";\nselectType -ocm -vertex ";
    types += vertex;
    types += ";\n";
    HStatus st = HGlobal::executeCommand(types, false, false);
    if (result) result = st;
    st = HGlobal::setActiveSelectionList(selection, HGlobal::listAdjustReplace);
    if (result) result = st;
    // Any failure restores the kept weights of all the gathered vertices.
    if (!result) return restoreKept(result);
    return result;
}

HStatus influenceSheetCmd::redoSmoothSkinWeights()
{
    startKeeping();
    for (int i = 0; i < vertexIndices.size(); ++i) {
        HStatus st = keep(vertexShapes[i], std::make_shared<const std::vector<int>>(1, vertexIndices[i]));
        if (!st) return restoreKept(st);
    }
    // The command text is run as the model gave it; if it fails, the kept weights are restored.
    HStatus st = HGlobal::executeCommand(smoothCommandText, true, false);
    if (!st) return restoreKept(st);
    return st;
}

// ---------------------------------------------------------------------------
// Undo: the kept weights go back as they were (no normalisation), latest
// first, so that two writes of one vertex end on the first one's old values.

HStatus influenceSheetCmd::undoIt()
{
    // With nothing kept the undo reports failure, but the model still reloads its rows.
    HStatus result = oldWeights.empty() ? HStatus::statusFailure : HStatus::statusSuccess;
    for (auto k = oldWeights.rbegin(); k != oldWeights.rend(); ++k) {
        const int s = k->shape();
        // A kept shape out of range fails the undo but does not stop the other shapes being
        // written back.
        if (s < 0 || s >= static_cast<int>(skinClusters.length())) {
            if (result) result = HStatus::statusFailure;
            continue;
        }
        HStatus st = k->writeBack(skinClusters[s], shapePaths[s]);
        if (!st && result) result = st;
    }
    // The reload follows the same order as in redoIt, with the auto update setting restored
    // afterwards.
    if (editorModel) {
        const bool saved = weightTableModel::getAutoUpdate();
        editorModel->setAutoUpdate(false);
        reloadModelRows();
        editorModel->setUpColumn();
        editorModel->setAutoUpdate(saved);
    }
    return result;
}

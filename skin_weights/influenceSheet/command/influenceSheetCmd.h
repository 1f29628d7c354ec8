// influenceSheetCmd: without a flag it opens the editor window; with one of
// its flags it writes one weight edit that the table model prepared and
// keeps the overwritten weights, so that the host's undo queue can put them
// back. Everything a redo needs (vertices, influence indices, values) is
// resolved in doIt: a redo after the table was reloaded writes the same
// weights to the same vertices.
#pragma once

#include "KeptWeights.h"
#include "table/WeightRows.h"

#include <hevra/HArgList.h>
#include <hevra/HArrays.h>
#include <hevra/HDagPath.h>
#include <hevra/HObject.h>
#include <hevra/HPxCommand.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>
#include <hevra/HSyntax.h>

#include <QList>
#include <QModelIndex>
#include <QVector>

#include <vector>

class influenceSheetWindow;
class weightTableModel;

// The editor window and its model; null until the first flagless run.
extern influenceSheetWindow* editorWindow;
extern weightTableModel* editorModel;

class influenceSheetCmd : public HPxCommand {
public:
    influenceSheetCmd() = default;
    ~influenceSheetCmd() override = default;

    HStatus doIt(const HArgList& args) override;
    HStatus undoIt() override;
    HStatus redoIt() override;
    // False for a run that had nothing to do (opening the window, nothing
    // to prune): it stays off the undo queue.
    bool isUndoable() const override { return mode != Mode::nothing; }

    static void* creator();
    static HSyntax newSyntax();

    // Operation handlers (read the model) and their redo routines (read only
    // what the handler kept and the scene).
    HStatus prepareNumMax();
    HStatus prepareRound();
    HStatus prepareReplace();
    HStatus prepareCellEdit();
    HStatus prepareDragSliderColumn();
    HStatus prepareSkinPaintSmooth();
    HStatus prepareSmoothSkinWeights();
    HStatus redoNumMax();
    HStatus redoWrites();
    HStatus redoSkinPaintSmooth();
    HStatus redoSmoothSkinWeights();

    // One write: influences of some vertices of one shape (the component
    // made of them) set to values (vertex after vertex, one value per
    // influence), with the influences of `lockColumns` held locked around it.
    struct Write {
        int shape = -1;
        VertexList vertices;
        HIntArray influences;
        HDoubleArray values;
        QList<int> lockColumns;
        bool normalizeGuard = true;
    };

private:
    // nothing: the handler found nothing to change (the run succeeds).
    enum class Mode { none, nothing, numMax, writes, skinPaintSmooth, smoothSkinWeights };

    HStatus copyModel();
    bool resolveInfluence(int shape, int column, int& index);
    int vertexOfRow(int row) const;
    // The rows and vertices of one shape, in table order; false (and the
    // message shown) when the table does not hold the shape.
    bool shapeRows(int shape, QVector<int>& rows, std::vector<int>& vertices) const;
    // Keeps the weights of `vertices` of the shape for undo.
    HStatus keep(int shape, VertexList vertices, const KeptWeights::Visit& visit = KeptWeights::Visit());
    HStatus restoreKept(HStatus failure);
    // Has the model read its rows again (the vertices kept for undo written).
    void reloadModelRows();
    // Keeps what `w` overwrites, then writes it.
    HStatus writeOne(const Write& w);
    std::vector<char> lockedInfluences(const Write& w, unsigned int n) const;
    void reportSums(const Write& w, const KeptWeights& before, const std::vector<int>& places) const;
    HStatus lockColumnsFor(const QList<int>& columns, QList<int>& previous);
    void unlockColumns(const QList<int>& columns, const QList<int>& previous);

    // Copies of the model, taken by doIt.
    HObjectArray skinClusters;
    HDagPathArray shapePaths;
    HObjectArray shapeComponents;
    HDagPathArray influencePaths;
    // The model's table, shared with it and only read here (a write would
    // copy it).
    weighttable::WeightRows m_rows;
    const weighttable::WeightRows& weightRows = m_rows;
    QList<QList<int>> lockedCells;
    QList<int> lockedColumns;
    quint64 tableId = 0;

    Mode mode = Mode::none;
    // Per shape: column -> influence index in the shape's skinCluster (-1
    // none), built once per command.
    QVector<QVector<int>> influenceOfColumn;
    QVector<unsigned int> influenceCounts;

    std::vector<Write> writes;
    std::vector<KeptWeights> oldWeights;
    // A redo's keeping takes the kept weights of the run before (their
    // memory) in order.
    void startKeeping();
    std::vector<KeptWeights> reusable;
    size_t reused = 0;

    // -numMax
    QList<int> maxInfluenceRows;
    int maxInfluences = 4;
    struct Pruned {
        int shape = -1;
        int vertex = -1;
        HObject component;
        QVector<int> influenceByColumn;  // columns in table order, -1 where none
        int passes = 0;
    };
    QList<Pruned> prunedRows;

    // Smoothing
    QList<int> smoothLockColumns;
    double smoothOpacity = 0.0;
    int targetColumn = 0;
    HString influenceName;
    QList<int> vertexShapes;
    QList<int> vertexIndices;
    HString selectText;
    HString smoothCommandText;
};

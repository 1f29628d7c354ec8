// The weight table at the sizes the editor meets: loading 100,000 vertices x
// 32 influences from the selection, painting one screen of cells of that
// table, re-reading it after a write, following a host selection of 10,000
// vertices, and writing the whole table back for the one-step undo and redo.
#include "weightTableModel.h"
#include "weightTableView.h"

#include "engine/Engine.h"
#include "scene/Scene.h"
#include "scene/Skin.h"
#include "ui/QtHost.h"

#include <hevra/HGlobal.h>

#include <QHeaderView>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <string>

using namespace hevra;

namespace {

// 400 x 250 vertices (399 x 249 quads) on 32 joints, 4 per vertex, loaded.
struct BigTable {
    scene::SkinnedGrid grid;
    weightTableView view;
    weightTableModel model;
    BigTable()
    {
        engine::resetSession();
        scene::SkinnedGridSettings setup;
        setup.name = "big";
        setup.columns = 399;
        setup.rows = 249;
        setup.influences = 32;
        setup.maxInfluences = 4;
        setup.normalizeWeights = 1;
        std::string error;
        if (!scene::makeSkinnedGrid(scene::Scene::active(), setup, grid, &error)) std::abort();
        view.setModel(&model);
        model.setTableView(&view);
        view.verticalHeader()->setDefaultSectionSize(21);
        view.horizontalHeader()->setDefaultSectionSize(40);
        view.resize(1600, 1000);
        HGlobal::executeCommand("select -r big");
        model.refreshSkinClusterData();
    }
};

BigTable& big()
{
    static BigTable* b = new BigTable;
    return *b;
}

void LoadTable(benchmark::State& state)
{
    BigTable& b = big();
    HGlobal::executeCommand("select -r big");
    for (auto _ : state) {
        b.model.refreshSkinClusterData();
        benchmark::DoNotOptimize(b.model.rowCount());
    }
    state.counters["rows"] = b.model.rowCount();
    state.counters["columns"] = b.model.columnCount();
}
BENCHMARK(LoadTable)->Unit(benchmark::kMillisecond);

void ReloadRows(benchmark::State& state)
{
    BigTable& b = big();
    for (auto _ : state) b.model.reloadWeightRows();
}
BENCHMARK(ReloadRows)->Unit(benchmark::kMillisecond);

void PaintScreen(benchmark::State& state)
{
    BigTable& b = big();
    b.view.scrollTo(b.model.index(50000, 0));
    for (auto _ : state) {
        QPixmap p = b.view.grab();
        benchmark::DoNotOptimize(p.width());
    }
    int rows = 1000 / 21, columns = 1600 / 40;
    state.counters["cells"] = rows * columns;
    state.SetItemsProcessed(state.iterations() * rows * columns);
}
BENCHMARK(PaintScreen)->Unit(benchmark::kMillisecond);

void FollowSelection(benchmark::State& state)
{
    BigTable& b = big();
    std::string text = "select -r";
    for (int v = 0; v < 100000; v += 10) text += " big.vtx[" + std::to_string(v) + "]";
    for (auto _ : state) {
        HGlobal::executeCommand(text.c_str());
        benchmark::DoNotOptimize(b.view.selectionModel()->hasSelection());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(FollowSelection)->Unit(benchmark::kMillisecond);

// The window's one-step undo and redo of a table edit: every vertex row of
// the snapshot written back to its skinCluster.
void UndoWriteBack(benchmark::State& state)
{
    BigTable& b = big();
    for (auto _ : state) {
        state.PauseTiming();
        b.model.backupWeightRows();
        state.ResumeTiming();
        b.model.undoWeightRows();
    }
    state.counters["rows"] = b.model.rowCount();
    state.SetItemsProcessed(state.iterations() * b.model.rowCount());
}
BENCHMARK(UndoWriteBack)->Unit(benchmark::kMillisecond);

void RedoWriteBack(benchmark::State& state)
{
    BigTable& b = big();
    for (auto _ : state) {
        state.PauseTiming();
        b.model.backupWeightRows();
        b.model.undoWeightRows();
        state.ResumeTiming();
        b.model.redoWeightRows();
    }
    state.SetItemsProcessed(state.iterations() * b.model.rowCount());
}
BENCHMARK(RedoWriteBack)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    hevra::ui::ensureApplication(&argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

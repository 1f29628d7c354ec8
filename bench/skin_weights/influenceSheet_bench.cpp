// The weight table at the sizes the editor meets: loading 100,000 vertices x
// 32 influences from the selection, loading 1,000,000 x 32 with the memory
// it takes at its peak, painting one screen of cells of that
// table, re-reading it after a write, following a host selection of 10,000
// vertices, and writing the whole table back for the one-step undo and redo.
#include "TableViewLink.h"
#include "weightTableModel.h"
#include "weightTableView.h"

#include "engine/Engine.h"
#include "scene/Scene.h"
#include "scene/Skin.h"
#include "testing/SkinnedGrid.h"
#include "ui/QtHost.h"

#include <hevra/HGlobal.h>

#include <QHeaderView>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

using namespace hevra;

namespace {

// 400 x 250 vertices (399 x 249 quads) on 32 joints, 4 per vertex, loaded.
struct BigTable {
    testing::SkinnedGrid grid;
    weightTableView view;
    weightTableModel model;
    std::unique_ptr<TableViewLink> link;
    BigTable()
    {
        engine::resetSession();
        testing::SkinnedGridSettings setup;
        setup.name = "big";
        setup.columns = 399;
        setup.rows = 249;
        setup.influences = 32;
        setup.maxInfluences = 4;
        setup.normalizeWeights = 1;
        std::string error;
        if (!testing::makeSkinnedGrid(scene::Scene::active(), setup, grid, &error)) std::abort();
        view.setModel(&model);
        link = std::make_unique<TableViewLink>(&model, &view);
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

// The process's resident memory (VmRSS) or its peak (VmHWM), in bytes.
double residentBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size() + 1)) * 1024.0;
    return 0.0;
}

// 1000 x 1000 vertices (999 x 999 quads) on 32 joints, loaded into a fresh
// model each time; the peak is measured from the memory before the load
// and given as a multiple of the table's weights (vertices x 32 doubles).
void LoadMillion(benchmark::State& state)
{
    static testing::SkinnedGrid* grid = [] {
        auto* g = new testing::SkinnedGrid;
        testing::SkinnedGridSettings setup;
        setup.name = "huge";
        setup.columns = 999;
        setup.rows = 999;
        setup.influences = 32;
        setup.maxInfluences = 4;
        setup.normalizeWeights = 1;
        std::string error;
        if (!testing::makeSkinnedGrid(scene::Scene::active(), setup, *g, &error)) std::abort();
        return g;
    }();
    HGlobal::executeCommand("select -r huge");
    double peak = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<weightTableModel>();
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        const double before = residentBytes("VmRSS:");
        state.ResumeTiming();
        model->refreshSkinClusterData();
        state.PauseTiming();
        peak = std::max(peak, residentBytes("VmHWM:") - before);
        benchmark::DoNotOptimize(model->rowCount());
        model.reset();
        state.ResumeTiming();
    }
    const double weights = double(grid->vertexCount) * 32 * sizeof(double);
    state.counters["vertices"] = grid->vertexCount;
    state.counters["peakOverWeights"] = peak / weights;
}
BENCHMARK(LoadMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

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

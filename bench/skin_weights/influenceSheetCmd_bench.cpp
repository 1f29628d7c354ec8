// influenceSheetCmd on 100,000 vertices x 32 influences: a relative drag of
// one whole column (the model's call, the command's write and the table's
// re-read), the host's undo and redo of it, a relative drag of one cell, the
// window's Ctrl+Z writing the whole table back after a flood, and a host
// selection of 10,000 vertices followed by the window's table. The
// plug-in is loaded by the host's loader and its window opened by the
// flagless command. The window on the same table: drawing it whole and a
// click on a column header.
#include "engine/Engine.h"
#include "engine/Plugins.h"
#include "scene/Scene.h"
#include "scene/Skin.h"
#include "testing/SkinnedGrid.h"
#include "ui/QtHost.h"

#include <hevra/HGlobal.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace hevra;

namespace {

struct Sheet {
    QAbstractItemModel* model = nullptr;
    QTableView* view = nullptr;
    QMainWindow* window = nullptr;
    Sheet()
    {
        engine::resetSession();
        engine::plugins().setSearchPath({HEVRA_TEST_PLUGIN_DIR});
        if (!HGlobal::executeCommand("loadPlugin influenceSheet")) std::abort();
        testing::SkinnedGridSettings setup;
        setup.name = "big";
        setup.columns = 399;
        setup.rows = 249;
        setup.influences = 32;
        setup.maxInfluences = 4;
        setup.normalizeWeights = 1;
        testing::SkinnedGrid grid;
        std::string error;
        if (!testing::makeSkinnedGrid(scene::Scene::active(), setup, grid, &error)) std::abort();
        if (!HGlobal::executeCommand("influenceSheetCmd")) std::abort();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == "Influence Sheet") {
                window = qobject_cast<QMainWindow*>(w);
                view = w->findChild<QTableView*>();
            }
        if (!view) std::abort();
        model = view->model();
        HGlobal::executeCommand("select -r big");
        QMetaObject::invokeMethod(model, "refreshSkinClusterData");
        view->selectionModel()->select(model->index(0, 3),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    }
    void drag(double x)
    {
        QMetaObject::invokeMethod(model, "setSelectedCellsValue", Q_ARG(double, x), Q_ARG(bool, false));
    }
};

Sheet& sheet()
{
    static Sheet* s = new Sheet;
    return *s;
}

void RelativeColumnDrag(benchmark::State& state)
{
    Sheet& s = sheet();
    int i = 0;
    for (auto _ : state) s.drag((i++ % 2) ? 0.05 : -0.05);
    state.counters["rows"] = s.model->rowCount();
    state.counters["columns"] = s.model->columnCount();
}
BENCHMARK(RelativeColumnDrag)->Unit(benchmark::kMillisecond);

void HostUndoOfColumnDrag(benchmark::State& state)
{
    Sheet& s = sheet();
    for (auto _ : state) {
        state.PauseTiming();
        s.drag(0.05);
        state.ResumeTiming();
        HGlobal::executeCommand("undo", false, false);
    }
}
BENCHMARK(HostUndoOfColumnDrag)->Unit(benchmark::kMillisecond);

void HostRedoOfColumnDrag(benchmark::State& state)
{
    Sheet& s = sheet();
    for (auto _ : state) {
        state.PauseTiming();
        s.drag(0.05);
        HGlobal::executeCommand("undo", false, false);
        state.ResumeTiming();
        HGlobal::executeCommand("redo", false, false);
    }
}
BENCHMARK(HostRedoOfColumnDrag)->Unit(benchmark::kMillisecond);

// One cell of the same table: the re-read covers the one row written.
void RelativeCellDrag(benchmark::State& state)
{
    Sheet& s = sheet();
    s.view->selectionModel()->select(s.model->index(1, 3), QItemSelectionModel::ClearAndSelect);
    int i = 0;
    for (auto _ : state) s.drag((i++ % 2) ? 0.05 : -0.05);
    s.view->selectionModel()->select(s.model->index(0, 3),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
}
BENCHMARK(RelativeCellDrag)->Unit(benchmark::kMillisecond);

// The whole window drawn into an image: only the rows on screen are painted.
void WindowPaint(benchmark::State& state)
{
    Sheet& s = sheet();
    s.window->show();
    for (auto _ : state) benchmark::DoNotOptimize(s.window->grab());
}
BENCHMARK(WindowPaint)->Unit(benchmark::kMillisecond);

// A click on a column header: the view selects 100,000 cells, the window's
// selection and header slots follow.
void WindowColumnHeaderClick(benchmark::State& state)
{
    Sheet& s = sheet();
    int c = 0;
    for (auto _ : state) {
        c = (c + 1) % 8;
        s.view->selectColumn(c);
        QMetaObject::invokeMethod(s.view->horizontalHeader(), "sectionClicked", Q_ARG(int, c));
    }
    s.view->selectionModel()->select(s.model->index(0, 3),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
}
BENCHMARK(WindowColumnHeaderClick)->Unit(benchmark::kMillisecond);

// The window's Ctrl+Z after a flood Apply: the key, sent to the table as a
// user types it, writes the table from before the flood back to every
// vertex of the skinCluster (outside the host's undo queue).
void WindowCtrlZWriteBack(benchmark::State& state)
{
    Sheet& s = sheet();
    QWidget* window = s.view->window();
    auto* operation = window->findChild<QComboBox*>("floodOperationBox");
    auto* value = window->findChild<QLineEdit*>("floodEdit");
    auto* apply = window->findChild<QPushButton*>("Apply");
    if (!operation || !value || !apply) std::abort();
    operation->setCurrentIndex(2);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::clearUndoQueues();
        value->setText((i++ % 2) ? "0.4" : "0.6");
        apply->click();
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::sendEvent(s.view, &press);
    }
    state.counters["rows"] = s.model->rowCount();
}
BENCHMARK(WindowCtrlZWriteBack)->Unit(benchmark::kMillisecond);

// A host selection of 10,000 vertices followed by the table with the
// window open: the model selects their rows, the window's selection slot
// looks at the selection once.
void WindowFollowsSelection(benchmark::State& state)
{
    Sheet& s = sheet();
    std::string text = "select -r";
    for (int v = 0; v < 100000; v += 10) text += " big.vtx[" + std::to_string(v) + "]";
    for (auto _ : state) {
        HGlobal::executeCommand(text.c_str());
        benchmark::DoNotOptimize(s.view->selectionModel()->hasSelection());
    }
    s.view->selectionModel()->select(s.model->index(0, 3),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(WindowFollowsSelection)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    hevra::ui::ensureApplication(&argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// The influenceSheet plug-in through the host: loaded by the host's loader
// for each test, its window opened by the flagless command and found among
// the top-level widgets, a model tester on the window's table, skinned 1 x 1
// grids made by the scene, their weights read through HFnSkinCluster.
#pragma once

#include "testing/EngineFixture.h"
#include "engine/CommandDoor.h"
#include "scene/Scene.h"
#include "scene/Skin.h"
#include "testing/SkinnedGrid.h"

#include <hevra/HDagPath.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnSkinCluster.h>
#include <hevra/HQtUtil.h>
#include <hevra/HSelectionList.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QSlider>
#include <QTest>
#include <QTableView>

#include <memory>

namespace hevra::testing {

using scene::Scene;

class InfluenceSheetHostTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Ran r = run("loadPlugin influenceSheet", false);
        ASSERT_TRUE(r.ok) << r.error << lastMessage();
    }
    void TearDown() override
    {
        tester.reset();
        run("unloadPlugin influenceSheet", false);
        EngineTest::TearDown();
    }

    // Opens the window through the command and finds its table.
    void open()
    {
        Ran r = run("influenceSheetCmd", false);
        ASSERT_TRUE(r.ok) << r.error;
        window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == "Influence Sheet" && w->isVisible()) window = qobject_cast<QMainWindow*>(w);
        ASSERT_NE(window, nullptr);
        view = window->findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        model = view->model();
        tester =
            std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // Opens the window and shows it as the active window with the table
    // focused.
    void openActive()
    {
        open();
        if (HasFatalFailure()) return;
        window->activateWindow();
        QApplication::setActiveWindow(window);
        view->setFocus();
        QApplication::processEvents();
    }
    void grid(const std::string& name, int columns, int rows, int influences, std::vector<double> weights,
              int normalize = 1)
    {
        SkinnedGridSettings setup;
        setup.name = name;
        setup.columns = columns;
        setup.rows = rows;
        setup.influences = influences;
        setup.weights = std::move(weights);
        setup.normalizeWeights = normalize;
        SkinnedGrid g;
        std::string error;
        ASSERT_TRUE(makeSkinnedGrid(Scene::active(), setup, g, &error)) << error;
    }
    void load(const std::string& selection)
    {
        ASSERT_TRUE(run("select -r " + selection, false).ok);
        ASSERT_TRUE(QMetaObject::invokeMethod(model, "refreshSkinClusterData"));
    }
    // The stored weights of every vertex of a shape, vertex-major.
    static std::vector<double> weights(const std::string& cluster, const std::string& shape)
    {
        HSelectionList nodes;
        nodes.add(HString(cluster));
        nodes.add(HString(shape));
        HObject skin;
        HDagPath path;
        nodes.getDependNode(0, skin);
        nodes.getDagPath(1, path);
        HFnSkinCluster fn(skin);
        HFnSingleIndexedComponent c;
        HObject all = c.create(HFn::typeMeshVertexComponent);
        for (int v = 0; v < 4; ++v) c.addElement(v);  // the 1 x 1 grids
        HDoubleArray one;
        unsigned int n = 0;
        fn.getWeights(path, all, one, n);
        return one.vector();
    }
    void select(std::initializer_list<std::pair<int, int>> cells)
    {
        QItemSelection s;
        for (auto [r, c] : cells) s.select(model->index(r, c), model->index(r, c));
        view->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
    }
    void selectColumns(std::initializer_list<int> columns)
    {
        view->selectionModel()->clearSelection();
        for (int c : columns)
            view->selectionModel()->select(model->index(0, c),
                                           QItemSelectionModel::Select | QItemSelectionModel::Columns);
    }
    // Host undo and redo restore the weights bit for bit.
    void expectUndoRedo(const std::string& cluster, const std::string& shape, const std::vector<double>& before,
                        const std::vector<double>& after)
    {
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(run("undo").ok) << lastMessage();
            EXPECT_EQ(weights(cluster, shape), before) << "undo, round " << round;
            ASSERT_TRUE(run("redo").ok) << lastMessage();
            EXPECT_EQ(weights(cluster, shape), after) << "redo, round " << round;
        }
    }
    static double number(const std::string& text)
    {
        double d = -1;
        value(text).toNumber(d);
        return d;
    }
    static bool hasMessage(engine::MessageKind kind, const std::string& text)
    {
        for (const engine::Message& m : engine::messages())
            if (m.kind == kind && m.text == text) return true;
        return false;
    }
    std::string lastJournal() const
    {
        return engine::journal().empty() ? std::string() : engine::journal().back().text;
    }
    // The weights of the 1 x 1 grid "body".
    std::vector<double> body() const { return weights("bodySkin", "bodyShape"); }
    template <typename T>
    T* named(const char* name) const
    {
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A left click on a cell of the table, as a user gives it.
    void clickCell(int row, int column)
    {
        const QRect r = view->visualRect(model->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    // Moves a slider as a user drags it, then lets it go.
    static void release(QSlider* slider, int position)
    {
        slider->setSliderDown(true);
        slider->setValue(position);
        slider->setSliderDown(false);
    }

    QMainWindow* window = nullptr;
    QTableView* view = nullptr;
    QAbstractItemModel* model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

}  // namespace hevra::testing

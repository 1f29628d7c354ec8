// A weight table on skinned grids as the editor window wires it: a real
// table view shows the model, a link gives the model the view's selection
// and does what the model asks of the view, the model's reset runs
// setUpColumn and then checkLockAttr, and a model tester watches every
// change.
#pragma once

#include "TableViewLink.h"
#include "weightTableModel.h"
#include "weightTableView.h"

#include "testing/EngineFixture.h"
#include "scene/Scene.h"
#include "scene/Skin.h"
#include "testing/SkinnedGrid.h"

#include <hevra/HDagPath.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnSkinCluster.h>
#include <hevra/HSelectionList.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>
#include <memory>

namespace hevra::testing {

using scene::Scene;

class WeightTableTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        view = std::make_unique<weightTableView>();
        // The model is a raw pointer owned by the fixture and deleted in TearDown after the view
        // that shows it.
        model = new weightTableModel();
        view->setModel(model);
        link = std::make_unique<TableViewLink>(model, view.get());
        view->horizontalHeader()->setDefaultSectionSize(40);
        // Qt calls slots in connection order, so on each reset setUpColumn runs before
        // checkLockAttr.
        QObject::connect(model, &QAbstractItemModel::modelReset, model, &weightTableModel::setUpColumn);
        QObject::connect(model, &QAbstractItemModel::modelReset, model, &weightTableModel::checkLockAttr);
        // Fatal mode stops the test at the first model rule the tester sees broken.
        tester =
            std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model->setAutoUpdate(false);
    }
    void TearDown() override
    {
        // Teardown runs in reverse of setup: the tester and the link refer to the model and view,
        // so they go first, then the view, then the model it displays.
        tester.reset();
        link.reset();
        view.reset();
        delete model;
        model = nullptr;
        EngineTest::TearDown();
    }

    // A grid of columns x rows quads on `influences` joints; weights are
    // per vertex, vertex-major.
    SkinnedGrid grid(const std::string& name, int columns, int rows, int influences, std::vector<double> weights = {},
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
        // EXPECT rather than ASSERT because the helper returns a value; after a failure the test
        // carries on with the default grid.
        EXPECT_TRUE(makeSkinnedGrid(Scene::active(), setup, g, &error)) << error;
        return g;
    }
    // Weights of every vertex: `first` for vertex 0 and the rest evenly on
    // the first two joints.
    static std::vector<double> weightsWith(int vertices, int influences, std::vector<double> first)
    {
        // For example, weightsWith(4, 3, {1, 0, 0}) gives 1, 0, 0 for vertex 0 and 0.5, 0.5, 0 for
        // vertices 1 to 3.
        std::vector<double> w(static_cast<size_t>(vertices * influences), 0.0);
        for (int v = 0; v < vertices; ++v) {
            w[static_cast<size_t>(v * influences)] = 0.5;
            w[static_cast<size_t>(v * influences + 1)] = 0.5;
        }
        // `first` is written from element 0 on, so a longer list also overwrites the weights of
        // the following vertices.
        for (size_t i = 0; i < first.size(); ++i) w[i] = first[i];
        return w;
    }
    void load(const std::string& selection)
    {
        Ran r = run("select -r " + selection, false);
        ASSERT_TRUE(r.ok) << r.error;
        model->refreshSkinClusterData();
    }
    QString text(int row, int column) const { return model->data(model->index(row, column)).toString(); }
    QString rowName(int row) const { return model->headerData(row, Qt::Vertical).toString(); }
    QVariant color(int row, int column, int role) const { return model->data(model->index(row, column), role); }
    QVariant rowColor(int row, int role) const { return model->headerData(row, Qt::Vertical, role); }
    QStringList columnNames() const
    {
        QStringList out;
        for (int c = 0; c < model->columnCount(); ++c) out << model->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    std::vector<int> selectedRows() const
    {
        std::vector<int> out;
        // selectedRows(0) lists rows whose every column is selected; sorting makes the result
        // independent of selection order.
        for (const QModelIndex& i : view->selectionModel()->selectedRows(0)) out.push_back(i.row());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The stored weights of one vertex.
    static std::vector<double> stored(const std::string& cluster, int vertex)
    {
        lang::Value v = value("skinCluster -q -vw " + std::to_string(vertex) + " " + cluster);
        std::vector<double> out;
        for (size_t i = 0; i < v.arraySize(); ++i) {
            double d = 0;
            // An element that does not parse as a number is stored as 0.
            v.element(i).toNumber(d);
            out.push_back(d);
        }
        return out;
    }
    // Writes one vertex's weights as the command does (normalised).
    static void write(const char* cluster, const char* shapeName, int vertex, std::vector<int> influences,
                      std::vector<double> weights)
    {
        HSelectionList nodes;
        nodes.add(HString(cluster));
        nodes.add(HString(shapeName));
        HObject skin;
        HDagPath shape;
        nodes.getDependNode(0, skin);
        nodes.getDagPath(1, shape);
        HFnSingleIndexedComponent fn;
        HObject c = fn.create(HFn::typeMeshVertexComponent);
        fn.addElement(vertex);
        HIntArray ids;
        ids.vector() = influences;
        HDoubleArray values;
        values.vector() = weights;
        // The final true asks the skin cluster to normalise the weights it writes.
        HFnSkinCluster(skin).setWeights(shape, c, ids, values, true);
    }
    void expectNoSelectionPastTable() const
    {
        // After rows or columns are removed, every selected index must still lie inside the
        // model's current size.
        for (const QModelIndex& i : view->selectionModel()->selectedIndexes()) {
            EXPECT_LT(i.row(), model->rowCount());
            EXPECT_LT(i.column(), model->columnCount());
        }
    }

    std::unique_ptr<weightTableView> view;
    weightTableModel* model = nullptr;
    std::unique_ptr<TableViewLink> link;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

}  // namespace hevra::testing

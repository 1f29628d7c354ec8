// Skin clusters through the SDK: weights and their normalisation, refused
// writes, the plug walk from a mesh to its cluster, iterators, the merged
// active selection and the hilite list, DAG path names.
#include "testing/CellLocks.h"
#include "testing/SessionFixture.h"
#include "testing/SkinnedGrid.h"
#include "scene/Edit.h"
#include "scene/Scene.h"
#include "scene/SceneWrites.h"
#include "scene/SdkAccess.h"
#include "scene/Skin.h"

#include <hevra/HDagPath.h>
#include <hevra/HFnDagNode.h>
#include <hevra/HFnDependencyNode.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnSkinCluster.h>
#include <hevra/HFnStringArrayData.h>
#include <hevra/HFnStringData.h>
#include <hevra/HGlobal.h>
#include <hevra/HItGeometry.h>
#include <hevra/HItSelectionList.h>
#include <hevra/HSelectionList.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace hevra::scene;
using hevra::testing::makeSkinnedGrid;
using hevra::testing::SkinnedGrid;
using hevra::testing::SkinnedGridSettings;

namespace {

// Fixture whose helpers build a skinned grid in the active scene and read or write its weights.
// The helpers report failures with EXPECT or ASSERT, so a failed build or read still returns
// whatever the call left behind, and the test carries on with it.
class SkinTest : public hevra::testing::SessionTest {
protected:
    // A 2 x 1 grid (6 vertices) on four joints with the weights given.
    SkinnedGrid grid(std::vector<double> weights, int normalize = 1, int influences = 4)
    {
        // Two columns by one row gives 3 x 2 = 6 vertices. The weights are read in vertex-major
        // order, `influences` values per vertex, so four influences take 24 values.
        SkinnedGridSettings setup;
        setup.name = "body";
        setup.columns = 2;
        setup.rows = 1;
        setup.influences = influences;
        setup.weights = std::move(weights);
        setup.normalizeWeights = normalize;
        SkinnedGrid g;
        std::string error;
        EXPECT_TRUE(makeSkinnedGrid(Scene::active(), setup, g, &error)) << error;
        return g;
    }
    // Concatenates `times` copies of one vertex's weights. For example, four weights repeated 6
    // times gives the 24 values that a six-vertex grid on four joints needs.
    static std::vector<double> repeat(const std::vector<double>& one, int times)
    {
        std::vector<double> out;
        for (int i = 0; i < times; ++i) out.insert(out.end(), one.begin(), one.end());
        return out;
    }
    // The ids go into the component in the order given. That order matters, because getWeights
    // returns rows in component order, not in index order.
    static HObject vertices(std::initializer_list<int> ids)
    {
        HFnSingleIndexedComponent fn;
        HObject c = fn.create(HFn::typeMeshVertexComponent);
        for (int i : ids) fn.addElement(i);
        return c;
    }
    static HDagPath pathOf(const Node* n) { return HDagPath::getAPathTo(n->handle()); }
    // Reads one vertex's weights, one value per influence. `n` receives the influence count, and
    // only the weights are returned.
    static std::vector<double> weightsOf(const SkinnedGrid& g, int vertex)
    {
        HFnSkinCluster fn(g.skin->self()->handle());
        HDoubleArray w;
        unsigned int n = 0;
        EXPECT_TRUE(fn.getWeights(pathOf(g.shape), vertices({vertex}), w, n));
        return w.vector();
    }
    // Stores 1.0 or 0.0 on the joint's lockInfluenceWeights. An ASSERT failure here returns only
    // from this helper, not from the calling test.
    static void setLock(const SkinnedGrid& g, int joint, bool on)
    {
        ASSERT_TRUE(writeNumbers(g.joints[static_cast<size_t>(joint)], "lockInfluenceWeights", {on ? 1.0 : 0.0}));
    }
};

// The size check is an ASSERT so the loop never indexes past the shorter vector. The 1e-12
// tolerance absorbs rounding from divisions such as 0.5 / 0.95.
void expectNear(const std::vector<double>& got, const std::vector<double>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << what << " [" << i << "]";
}

TEST_F(SkinTest, NormalisationKeepsWrittenAndLockedAndScalesTheRest)
{
    // `influences` and `values` pair up one to one for the write to vertex 2. `locked` lists the
    // joints whose lockInfluenceWeights is set before the write.
    struct Case {
        const char* what;
        std::vector<double> start;
        std::vector<int> influences;
        std::vector<double> values;
        std::vector<int> locked;
        std::vector<double> want;
    } cases[] = {
        {"zero the smallest", {0.5, 0.3, 0.15, 0.05}, {3}, {0.0}, {}, {0.5 / 0.95, 0.3 / 0.95, 0.15 / 0.95, 0.0}},
        {"one written, one locked", {0.4, 0.3, 0.2, 0.1}, {0}, {0.6}, {1}, {0.6, 0.3, 0.1 * 2.0 / 3.0, 0.1 / 3.0}},
        {"written plus locked exceed 1", {0.4, 0.3, 0.2, 0.1}, {0}, {0.9}, {1}, {0.9, 0.3, 0.0, 0.0}},
        {"others summing to 0 stay", {1.0, 0.0, 0.0, 0.0}, {0}, {0.25}, {}, {0.25, 0.0, 0.0, 0.0}},
        {"negative written becomes 0", {0.5, 0.5, 0.0, 0.0}, {0}, {-0.5}, {}, {0.0, 1.0, 0.0, 0.0}},
        {"many influences", {0.25, 0.25, 0.25, 0.25}, {0, 1}, {0.1, 0.2}, {}, {0.1, 0.2, 0.35, 0.35}},
    };
    // A fresh session per case keeps the locks and weights of one case from leaking into the next.
    for (const Case& c : cases) {
        hevra::testing::freshSession();
        SkinnedGrid g = grid(repeat(c.start, 6));
        for (int j : c.locked) setLock(g, j, true);
        HFnSkinCluster fn(g.skin->self()->handle());
        HIntArray infl;
        for (int i : c.influences) infl.append(i);
        HDoubleArray values;
        for (double v : c.values) values.append(v);
        HDoubleArray old;
        // Normalisation is on, and `old` receives every influence of vertex 2 as it was before the
        // write, not only the ones written.
        ASSERT_TRUE(fn.setWeights(pathOf(g.shape), vertices({2}), infl, values, true, &old)) << c.what;
        expectNear(old.vector(), c.start, std::string(c.what) + " (old)");
        expectNear(weightsOf(g, 2), c.want, c.what);
        // Vertex 3 holds the same starting weights, so any change to it would show that the write
        // reached beyond the listed vertex.
        expectNear(weightsOf(g, 3), c.start, std::string(c.what) + " (other vertex)");
    }
}

TEST_F(SkinTest, TheIssuesExampleZeroingTwiceGivesFiveEighthsAndThreeEighths)
{
    SkinnedGrid g = grid(repeat({0.5, 0.3, 0.15, 0.05}, 6));
    HFnSkinCluster fn(g.skin->self()->handle());
    ASSERT_TRUE(fn.setWeights(pathOf(g.shape), vertices({0}), 3, 0.0));
    ASSERT_TRUE(fn.setWeights(pathOf(g.shape), vertices({0}), 2, 0.0));
    expectNear(weightsOf(g, 0), {0.625, 0.375, 0.0, 0.0}, "after two writes");
}

TEST_F(SkinTest, WithoutNormalisationWeightsStayAsWritten)
{
    // normalizeWeights 0 (the grid helper's default), or normalize false.
    SkinnedGrid g = grid(repeat({0.5, 0.3, 0.15, 0.05}, 6), 0);
    HFnSkinCluster fn(g.skin->self()->handle());
    // With normalizeWeights 0 the vertex is left summing to 1.45, because nothing rescales it.
    ASSERT_TRUE(fn.setWeights(pathOf(g.shape), vertices({1}), 3, 0.5, true));
    expectNear(weightsOf(g, 1), {0.5, 0.3, 0.15, 0.5}, "normalizeWeights 0");
    // The cluster attribute is now on, but the false argument on the next write still skips
    // rescaling, leaving a sum of 1.15.
    writeNumbers(g.skin->self(), "normalizeWeights", {1.0});
    ASSERT_TRUE(fn.setWeights(pathOf(g.shape), vertices({1}), 0, 0.2, false));
    expectNear(weightsOf(g, 1), {0.2, 0.3, 0.15, 0.5}, "normalize false");
}

// Each case must return a failed status and leave the cluster's whole weight array exactly as it
// was, so no partial write survives.
TEST_F(SkinTest, FailedWritesChangeNothing)
{
    SkinnedGrid g = grid(repeat({0.4, 0.3, 0.2, 0.1}, 6));
    // A second grid with default settings and its own cluster. Its shape is not deformed by `g`'s
    // cluster, and the result of building it is not checked.
    SkinnedGrid other = [&] {
        SkinnedGridSettings setup;
        setup.name = "other";
        SkinnedGrid o;
        makeSkinnedGrid(Scene::active(), setup, o, nullptr);
        return o;
    }();
    HFnSkinCluster fn(g.skin->self()->handle());
    HDagPath shape = pathOf(g.shape);
    double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<HStatus()> write;
    } cases[] = {
        {"influence out of range", [&] { return fn.setWeights(shape, vertices({0}), 4, 0.5); }},
        {"influence -1", [&] { return fn.setWeights(shape, vertices({0}), static_cast<unsigned int>(-1), 0.5); }},
        {"listed influence -1",
         [&] {
             // The second listed influence is -1, so a bad entry anywhere in the list refuses the
             // whole write.
             return fn.setWeights(shape, vertices({0}), HIntArray{0, -1}, HDoubleArray{0.1, 0.2});
         }},
        {"length mismatch",
         [&] {
             // Two vertices with one influence would need two values but get one.
             return fn.setWeights(shape, vertices({0, 1}), HIntArray{0}, HDoubleArray{0.1});
         }},
        {"shape not deformed", [&] { return fn.setWeights(pathOf(other.shape), vertices({0}), 0, 0.5); }},
        {"element outside",
         [&] {
             // The grid's vertex ids run from 0 to 5, so id 6 lies outside the mesh even though
             // vertex 0 is valid.
             return fn.setWeights(shape, vertices({0, 6}), 0, 0.5);
         }},
        {"not a number", [&] { return fn.setWeights(shape, vertices({0}), HIntArray{0}, HDoubleArray{nan}); }},
        {"infinite",
         [&] {
             // The infinite value belongs to vertex 1, and vertex 0's finite 0.1 must not be
             // applied either.
             return fn.setWeights(shape, vertices({0, 1}), HIntArray{1}, HDoubleArray{0.1, inf});
         }},
        {"face component",
         [&] {
             // Only vertex components carry weights, so a face component is refused.
             HFnSingleIndexedComponent f;
             HObject faces = f.create(HFn::typeMeshFaceComponent);
             f.addElement(0);
             return fn.setWeights(shape, faces, 0, 0.5);
         }},
    };
    // Because every case fails, one snapshot serves as the reference for all of them.
    std::vector<double> before = g.skin->weights();
    for (const Case& c : cases) {
        EXPECT_FALSE(c.write()) << c.what;
        EXPECT_EQ(g.skin->weights(), before) << c.what;
    }
}

// Vertex v is given weights (v * 0.1, 1 - v * 0.1, 0, 0). Asking for vertices {4, 1} must return
// vertex 4's row first: 0.4, 0.6 and then 0.1, 0.9.
TEST_F(SkinTest, GetWeightsIsVertexMajorInComponentOrder)
{
    std::vector<double> w;
    for (int v = 0; v < 6; ++v) w.insert(w.end(), {v * 0.1, 1.0 - v * 0.1, 0.0, 0.0});
    SkinnedGrid g = grid(w, 0);
    HFnSkinCluster fn(g.skin->self()->handle());
    HDoubleArray got;
    unsigned int n = 0;
    // A path to the transform is accepted as well as a path to the shape.
    ASSERT_TRUE(fn.getWeights(pathOf(g.transform), vertices({4, 1}), got, n));
    EXPECT_EQ(n, 4u);
    expectNear(got.vector(), {0.4, 0.6, 0.0, 0.0, 0.1, 0.9, 0.0, 0.0}, "component order");
    // A null component means every vertex: 6 vertices x 4 influences = 24 values.
    ASSERT_TRUE(fn.getWeights(pathOf(g.shape), HObject::kNullObj, got, n));
    EXPECT_EQ(got.length(), 24u);
    HDagPathArray influences;
    EXPECT_EQ(fn.influenceObjects(influences), 4u);
    // The path of influence 1 shows that each joint is parented under the one before it.
    EXPECT_EQ(influences[1].fullPathName().str(), "|bodyJoint1|bodyJoint2");
}

// The cluster is reached from the mesh through its objectGroupColor plug of
// instObjGroups[0].objectGroups[0], which is connected from an object set. The set's usedBy[0] is
// in turn connected from the skin cluster.
TEST_F(SkinTest, TheWalkFromTheMeshFindsTheClusterThroughPlugs)
{
    SkinnedGrid g = grid({});
    HFnDependencyNode mesh(g.shape->handle());
    HPlug groups = mesh.findPlug("instObjGroups");
    ASSERT_FALSE(groups.isNull());
    ASSERT_EQ(groups.numElements(), 1u);
    // child(0) of an instObjGroups element is objectGroups, and child(2) of an objectGroups
    // element is objectGroupColor, as the name check below confirms.
    HPlug objectGroups = groups.elementByLogicalIndex(0).child(0);
    ASSERT_TRUE(objectGroups.isArray());
    ASSERT_EQ(objectGroups.numElements(), 1u);
    HPlugArray from;
    ASSERT_TRUE(objectGroups.elementByLogicalIndex(0).child(2).connectedTo(from, true, false));
    ASSERT_EQ(from.length(), 1u);
    HObject set = from[0].node();
    EXPECT_TRUE(set.hasFn(HFn::typeObjectSet));
    HPlug usedBy = HFnDependencyNode(set).findPlug("usedBy");
    ASSERT_EQ(usedBy.numElements(), 1u);
    HPlugArray clusters;
    ASSERT_TRUE(usedBy.elementByLogicalIndex(0).connectedTo(clusters, true, false));
    ASSERT_EQ(clusters.length(), 1u);
    EXPECT_EQ(clusters[0].node(), g.skin->self()->handle());
    EXPECT_TRUE(clusters[0].node().hasFn(HFn::typeSkinCluster));
    EXPECT_EQ(objectGroups.elementByLogicalIndex(0).child(2).name().str(),
              "bodyShape.instObjGroups[0].objectGroups[0].objectGroupColor");
}

// Joints are plain transforms, so extendToShape fails on their paths. Their four dormant colours
// must all differ, their locks start at 0, and the cluster is built with normalizeWeights 1.
TEST_F(SkinTest, JointsAreTransformsWithDistinctColoursAndLocks)
{
    SkinnedGrid g = grid({}, 1, 4);
    std::set<std::tuple<float, float, float>> colours;
    for (Node* j : g.joints) {
        HObject o = j->handle();
        EXPECT_TRUE(o.hasFn(HFn::typeTransform));
        HDagPath p = HDagPath::getAPathTo(o);
        EXPECT_FALSE(p.extendToShape());
        HColor c = HFnDagNode(o).dormantColor();
        colours.insert({c.r, c.g, c.b});
        std::vector<double> lock;
        ASSERT_TRUE(readNumbers(j, "lockInfluenceWeights", lock));
        EXPECT_EQ(lock, std::vector<double>{0.0});
    }
    EXPECT_EQ(colours.size(), 4u);
    std::vector<double> normalize;
    ASSERT_TRUE(readNumbers(g.skin->self(), "normalizeWeights", normalize));
    EXPECT_EQ(normalize, std::vector<double>{1.0});
}

TEST_F(SkinTest, BoundMeshesAndJointsAreNotDeleted)
{
    SkinnedGrid g = grid({});
    std::string error;
    // The mesh's transform cannot be deleted while the cluster binds it, and the error message
    // says so.
    EXPECT_FALSE(hevra::scene::edit::deleteNode(g.transform, &error));
    EXPECT_NE(error.find("bound"), std::string::npos) << error;
    EXPECT_FALSE(hevra::scene::edit::deleteNode(g.joints[1], &error));
    EXPECT_FALSE(hevra::scene::edit::deleteNode(g.joints[0], &error));  // the joint below is bound
    // Deleting the cluster first releases the binding, after which the mesh transform can be
    // deleted.
    ASSERT_TRUE(hevra::scene::edit::deleteNode(g.skin->self(), &error)) << error;
    EXPECT_TRUE(hevra::scene::edit::deleteNode(g.transform, &error)) << error;
}

TEST_F(SkinTest, IteratorsWalkListsAndPoints)
{
    SkinnedGrid g = grid({});
    HSelectionList list;
    ASSERT_TRUE(list.add(g.joints[0]->handle()));
    ASSERT_TRUE(list.add(HString("body.vtx[4]")));
    ASSERT_TRUE(list.add(g.skin->self()->handle()));
    std::vector<std::string> seen;
    // The iterator yields items in insertion order. "body.vtx[4]" resolves to the shape node and
    // carries a component, which is why it is marked "+c".
    for (HItSelectionList it(list); !it.isDone(); it.next()) {
        HObject n;
        it.getDependNode(n);
        seen.push_back(HFnDependencyNode(n).name().str() + (it.hasComponents() ? "+c" : ""));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"bodyJoint1", "bodyShape+c", "bodySkin"}));
    // Filtering by mesh type yields only the vertex item, whose path reaches the shape under
    // `body`.
    HItSelectionList meshes(list, HFn::typeMesh);
    ASSERT_FALSE(meshes.isDone());
    HDagPath path;
    HObject component;
    ASSERT_TRUE(meshes.getDagPath(path, component));
    EXPECT_EQ(path.fullPathName().str(), "|body|bodyShape");
    meshes.next();
    EXPECT_TRUE(meshes.isDone());
    HItSelectionList vertexItems(list, HFn::typeMeshVertexComponent);
    EXPECT_FALSE(vertexItems.isDone());

    std::vector<int> indices;
    // A geometry iterator on the transform's path walks all six vertices in index order.
    for (HItGeometry it(pathOf(g.transform)); !it.isDone(); it.next()) indices.push_back(it.index());
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Given a component, the iterator starts at the first listed element, 5, not at the lowest
    // one.
    HItGeometry one(pathOf(g.shape), vertices({5, 2}));
    EXPECT_EQ(one.index(), 5);
    EXPECT_DOUBLE_EQ(one.position().x, 1.0);
    EXPECT_DOUBLE_EQ(one.position().y, 0.5);
}

// The active list merges vertices of one shape into a single item in first-seen order and drops
// the repeated vtx[3], so {3, 1, 3, 0} becomes {3, 1, 0}. Together with the joint and the face
// item, that makes three entries.
TEST_F(SkinTest, SelectionMergesVerticesOfOneShapeAndTheHiliteListIsApart)
{
    SkinnedGrid g = grid({});
    HSelectionList list;
    list.add(HString("body.vtx[3]"));
    list.add(HString("body.vtx[1]"));
    list.add(HString("bodyJoint1"));
    list.add(HString("body.vtx[3]"));
    list.add(HString("body.vtx[0]"));
    list.add(HString("body.f[1]"));
    ASSERT_TRUE(HGlobal::setActiveSelectionList(list));
    HSelectionList active;
    HGlobal::getActiveSelectionList(active);
    ASSERT_EQ(active.length(), 3u);
    HDagPath path;
    HObject comp;
    active.getDagPath(0, path, comp);
    HIntArray elements;
    HFnSingleIndexedComponent(comp).getElements(elements);
    EXPECT_EQ(elements.vector(), (std::vector<int>{3, 1, 0}));
    HObject second;
    active.getDependNode(1, second);
    EXPECT_EQ(HFnDependencyNode(second).name().str(), "bodyJoint1");

    HSelectionList hilite;
    hilite.add(HString("bodyJoint2"));
    // The hilite list is kept apart from the active list: setting it leaves the active length at
    // 3, and setting an empty list clears it.
    ASSERT_TRUE(HGlobal::setHiliteList(hilite));
    HSelectionList back;
    HGlobal::getHiliteList(back);
    ASSERT_EQ(back.length(), 1u);
    HGlobal::getActiveSelectionList(active);
    EXPECT_EQ(active.length(), 3u);
    HGlobal::setHiliteList(HSelectionList());
    HGlobal::getHiliteList(back);
    EXPECT_EQ(back.length(), 0u);

    // Deselecting takes out single vertices.
    HSelectionList some;
    some.add(HString("body.vtx[1]"));
    // With listAdjustRemove only vertex 1 leaves the merged vertex item, so {3, 1, 0} becomes {3,
    // 0}.
    HGlobal::setActiveSelectionList(some, HGlobal::listAdjustRemove);
    HGlobal::getActiveSelectionList(active);
    active.getDagPath(0, path, comp);
    HFnSingleIndexedComponent(comp).getElements(elements);
    EXPECT_EQ(elements.vector(), (std::vector<int>{3, 0}));
}

// A leading "|" anchors the name at the root, while a name without it matches the end of a path.
// "|bodyJoint2" finds nothing because bodyJoint2 sits under bodyJoint1. Reversed parents, an
// unknown parent, or a trailing "|" also find nothing.
TEST_F(SkinTest, DagPathNamesFindNodes)
{
    SkinnedGrid g = grid({});
    Scene& s = Scene::active();
    struct Case {
        const char* name;
        Node* want;
    } cases[] = {
        {"|bodyJoint1|bodyJoint2", g.joints[1]},
        {"bodyJoint1|bodyJoint2", g.joints[1]},
        {"|bodyJoint1|bodyJoint2|bodyJoint3", g.joints[2]},
        {"bodyJoint2|bodyJoint3", g.joints[2]},
        {"|bodyJoint2", nullptr},
        {"bodyJoint3|bodyJoint2", nullptr},
        {"|body|bodyShape", g.shape},
        {"|nothing|bodyShape", nullptr},
        {"bodyJoint1|", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(s.findNode(c.name), c.want) << c.name;
    HSelectionList list;
    // Selection names accept full paths, including a path followed by a component suffix.
    EXPECT_TRUE(list.add(HString("|bodyJoint1|bodyJoint2")));
    EXPECT_TRUE(list.add(HString("|body|bodyShape.vtx[2]")));
    EXPECT_EQ(list.length(), 2u);
}

}  // namespace

namespace {

TEST_F(SkinTest, PlugsByPositionAncestorIndexAndDataObjects)
{
    SkinnedGrid g = grid({});
    HFnDependencyNode skin(g.skin->self()->handle());
    HStatus st;
    // The lockVertex array plug starts with no elements. The last argument receives the lookup's
    // status.
    HPlug lock = skin.findPlug("lockVertex", true, &st);
    ASSERT_TRUE(st);
    for (unsigned int v : {7u, 2u}) {
        // Each pass works on a copy, so `lock` stays the whole array plug. Setting a value creates
        // the element at logical index 7 and then at 2.
        HPlug one = lock;
        ASSERT_TRUE(one.selectAncestorLogicalIndex(v, one.attribute()));
        EXPECT_EQ(one.logicalIndex(), v);
        ASSERT_TRUE(one.setValue(true));
    }
    ASSERT_EQ(lock.numElements(), 2u);
    // Physical order follows logical order, not the order of creation: element 2 is physical 0,
    // element 7 is physical 1, and a third physical element does not exist.
    EXPECT_EQ(lock[0].logicalIndex(), 2u);
    EXPECT_EQ(lock.elementByPhysicalIndex(1).logicalIndex(), 7u);
    EXPECT_TRUE(lock[1].asBool());
    EXPECT_TRUE(lock[2].isNull());
    // instObjGroups belongs to another node and is not an ancestor of lockVertex, so the selection
    // fails.
    EXPECT_FALSE(lock.selectAncestorLogicalIndex(1, HFnDependencyNode(g.shape->handle()).attribute("instObjGroups")));

    // Each element of the outer array of a nested one holds its own inner arrays.
    HPlug color = HFnDependencyNode(g.shape->handle()).findPlug("objectGroupColor");
    ASSERT_TRUE(color.selectAncestorLogicalIndex(0));
    HObject outer = HFnDependencyNode(g.shape->handle()).attribute("instObjGroups");
    EXPECT_TRUE(color.selectAncestorLogicalIndex(0, outer));
    // Choosing outer index 3 keeps the inner objectGroups index at 0, as the name shows.
    EXPECT_TRUE(color.selectAncestorLogicalIndex(3, outer));
    EXPECT_EQ(color.name().str(), g.shape->name() + ".instObjGroups[3].objectGroups[0].objectGroupColor");
    EXPECT_FALSE(color.selectAncestorLogicalIndex(3, skin.attribute("lockVertex")));

    Node* file = nullptr;
    // A file node supplies a plug whose value is string data rather than a plain number.
    ASSERT_TRUE(hevra::scene::edit::createNode("file", "tex", &file));
    HPlug name = HFnDependencyNode(file->handle()).findPlug("fileTextureName");
    ASSERT_FALSE(name.isNull());
    HObject data;
    ASSERT_TRUE(HFnStringData().create("a.png").isNull() == false);
    ASSERT_TRUE(name.setValue(HFnStringData().create("joint7")));
    ASSERT_TRUE(name.getValue(data));
    EXPECT_EQ(HFnStringData(data).string().str(), "joint7");
    // Setting a null object succeeds and leaves an empty string. String-array data, however, is
    // refused on this string plug.
    ASSERT_TRUE(name.setValue(HObject::kNullObj));  // keeps the plug, with no name
    EXPECT_EQ(name.asString().str(), "");
    EXPECT_FALSE(name.setValue(HFnStringArrayData().create(HStringArray())));
}

// The weight editor's cell locks and notes (strings in arrays inside the
// elements of other arrays): removing an outer element takes its inner
// arrays and strings with it, and leaves its neighbours as they were.
TEST_F(SkinTest, RemovingAnOuterElementTakesWhatIsInsideIt)
{
    SkinnedGrid g = grid({});
    const std::string skin = g.skin->self()->name();
    HFnDependencyNode fn(g.skin->self()->handle());
    // Adds the nested lock and note attributes to the cluster. `cells` is the outer array
    // attribute, used later as the ancestor to select.
    const hevra::testing::CellLocks locks = hevra::testing::addCellLocks(fn);
    ASSERT_TRUE(locks.added);
    const HObject cells = locks.cells;

    Scene& sc = Scene::active();
    // Plug paths are relative to the cluster's name. `set` writes a typed value with a string and
    // an optional list of strings, and `get` reads the value back through the scene's evaluation.
    auto plug = [&](const std::string& path) {
        PlugRef ref;
        EXPECT_TRUE(sc.findPlug(skin + "." + path, &ref)) << path;
        return ref;
    };
    auto set = [&](const std::string& path, const char* text, std::vector<const char*> texts = {}) {
        PlugValue v;
        v.kind = PlugValue::kTyped;
        v.data.str = HString(text);
        for (const char* t : texts) v.data.strings.append(HString(t));
        std::string error;
        EXPECT_TRUE(edit::setValue(plug(path), v, &error)) << path << ": " << error;
    };
    auto get = [&](const std::string& path) {
        PlugValue v;
        std::string error;
        EXPECT_TRUE(sc.evaluate(plug(path), v, &error)) << path << ": " << error;
        return v;
    };
    set("lockedCellIndices[3].lockedLocalJoints[0]", "|root");
    set("lockedCellIndices[7].lockedLocalJoints[0]", "|root|joint2");
    set("lockedCellIndices[7].lockedLocalJoints[1]", "x");
    set("lockedCellIndices[12].lockedLocalJoints[0]", "|root");
    set("lockNotes[4].noteNames", "", {"a", "b c"});
    set("lockNotes[4].noteText", "four");
    set("lockNotes[9].noteText", "nine");
    // Outer elements 3, 7 and 12 were written, so three exist.
    HPlug outer = fn.findPlug("lockedCellIndices", false);
    ASSERT_EQ(outer.numElements(), 3u);
    EXPECT_EQ(get("lockedCellIndices[7].lockedLocalJoints[1]").data.str.str(), "x");

    // Removing element 7 must clear both of its inner strings and its inner array, while element 3
    // keeps "|root".
    ASSERT_TRUE(SceneWrites(sc).removeElement(plug("lockedCellIndices[7]")));
    EXPECT_EQ(outer.numElements(), 2u);
    EXPECT_EQ(get("lockedCellIndices[7].lockedLocalJoints[1]").data.str.str(), "");
    HPlug gone = fn.findPlug("lockedLocalJoints", false);
    ASSERT_TRUE(gone.selectAncestorLogicalIndex(7, cells));
    EXPECT_EQ(gone.numElements(), 0u);
    EXPECT_EQ(get("lockedCellIndices[3].lockedLocalJoints[0]").data.str.str(), "|root");

    // Removing through element 4's noteText child must also clear its noteNames list, while
    // element 9 is left as it was.
    ASSERT_TRUE(SceneWrites(sc).removeElement(plug("lockNotes[4].noteText")));
    EXPECT_EQ(get("lockNotes[4].noteText").data.str.str(), "");
    EXPECT_EQ(get("lockNotes[4].noteNames").data.strings.length(), 0u);
    EXPECT_EQ(get("lockNotes[9].noteText").data.str.str(), "nine");
}

}  // namespace

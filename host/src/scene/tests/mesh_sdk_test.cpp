// The mesh iterators and mesh function set over shapes in a scene.
#include "engine/Engine.h"
#include "scene/MeshShape.h"
#include "scene/SdkAccess.h"

#include <hevra/HDagPath.h>
#include <hevra/HFnMesh.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnTransform.h>
#include <hevra/HItMeshVertex.h>

#include <gtest/gtest.h>

using namespace hevra::scene;

namespace {

class MeshSdkTest : public ::testing::Test {
protected:
    void SetUp() override { hevra::engine::resetSession(); }
    void TearDown() override { hevra::engine::resetSession(); }

    // A unit cube, faces outwards: bottom, top, front, right, back, left.
    // Returns the transform; `path` gets the shape's path.
    static HObject makeCube(HDagPath* path = nullptr)
    {
        HPointArray p = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
        HIntArray counts = {4, 4, 4, 4, 4, 4};
        HIntArray ids = {0, 1, 2, 3, 4, 7, 6, 5, 3, 2, 6, 7, 2, 1, 5, 6, 1, 0, 4, 5, 0, 3, 7, 4};
        HFnMesh fn;
        HStatus st;
        HObject t = fn.create(8, 6, p, counts, ids, HObject::kNullObj, &st);
        EXPECT_TRUE(st);
        if (path) *path = fn.dagPath();
        return t;
    }

    static HObject component(HFn::Type type, const HIntArray& elements)
    {
        HFnSingleIndexedComponent c;
        HObject o = c.create(type);
        c.addElements(elements);
        return o;
    }
};

std::vector<int> visit(HItMeshVertex& it)
{
    std::vector<int> order;
    for (; !it.isDone(); it.next()) order.push_back(it.index());
    return order;
}

TEST_F(MeshSdkTest, VertexIteratorOrderAndNeighbours)
{
    HDagPath path;
    HObject transform = makeCube(&path);
    HStatus st;
    HItMeshVertex all(path, HObject::kNullObj, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(all.count(), 8);
    EXPECT_EQ(visit(all), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(all.isDone());
    EXPECT_FALSE(all.next());
    all.position(HSpace::spaceObject, &st);
    EXPECT_FALSE(st);

    // A component goes in its own order; the transform stands for its shape.
    HDagPath transformPath = HDagPath::getAPathTo(transform);
    HItMeshVertex some(transformPath, component(HFn::typeMeshVertexComponent, {6, 2, 6}), &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(some.count(), 3);
    EXPECT_EQ(visit(some), (std::vector<int>{6, 2, 6}));
    ASSERT_TRUE(some.reset());
    EXPECT_EQ(some.index(), 6);

    // Neighbours in edge order; edges ascending.
    struct Row {
        int vertex;
        std::vector<int> vertices, edges, faces;
    };
    const std::vector<Row> table = {
        {0, {1, 3, 4}, {0, 3, 11}, {0, 4, 5}},
        {6, {7, 5, 2}, {5, 6, 8}, {1, 2, 3}},
        {2, {1, 3, 6}, {1, 2, 8}, {0, 2, 3}},
    };
    for (const Row& r : table) {
        int previous = -1;
        ASSERT_TRUE(all.setIndex(r.vertex, previous)) << r.vertex;
        HIntArray v, e, f;
        ASSERT_TRUE(all.getConnectedVertices(v));
        ASSERT_TRUE(all.getConnectedEdges(e));
        ASSERT_TRUE(all.getConnectedFaces(f));
        EXPECT_EQ(v.vector(), r.vertices) << r.vertex;
        EXPECT_EQ(e.vector(), r.edges) << r.vertex;
        EXPECT_EQ(f.vector(), r.faces) << r.vertex;
        EXPECT_FALSE(all.onBoundary());
    }

    // World space goes through the transform.
    HFnTransform(transform).setTranslation(HVector(10, 0, -2), HSpace::spaceTransform);
    ASSERT_TRUE(all.reset());
    int previous = -1;
    all.setIndex(6, previous);
    HPoint w = all.position(HSpace::spaceWorld), o = all.position();
    EXPECT_EQ(w, HPoint(11, 1, -1));
    EXPECT_EQ(o, HPoint(1, 1, 1));
}

TEST_F(MeshSdkTest, VertexIteratorRefusesWhatIsNoMesh)
{
    HDagPath path;
    HObject transform = makeCube(&path);
    HStatus st;
    HFnTransform t;
    HObject empty = t.create();
    HItMeshVertex a(HDagPath::getAPathTo(empty), HObject::kNullObj, &st);
    EXPECT_FALSE(st);
    EXPECT_TRUE(a.isDone());
    HItMeshVertex b(HObject::kNullObj, &st);
    EXPECT_FALSE(st);
    // An element beyond the mesh, and a component of another kind.
    HItMeshVertex c(path, component(HFn::typeMeshVertexComponent, {1, 8}), &st);
    EXPECT_FALSE(st);
    EXPECT_TRUE(c.isDone());
    HItMeshVertex d(path, component(HFn::typeMeshFaceComponent, {1}), &st);
    EXPECT_FALSE(st);
    HItMeshVertex e(path, HObject::kNullObj, &st);
    int previous = 0;
    EXPECT_FALSE(e.setIndex(8, previous));
    EXPECT_FALSE(e.setIndex(-1, previous));
    // The shape is deleted under the iterator.
    Scene::active().deleteNode(liveNode(transform));
    EXPECT_FALSE(e.reset());
    EXPECT_TRUE(e.isDone());
}

}  // namespace

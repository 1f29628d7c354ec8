// The mesh iterators and mesh function set over shapes in a scene.
#include "testing/SessionFixture.h"
#include "scene/MeshShape.h"
#include "scene/NodeWrites.h"
#include "scene/SdkAccess.h"

#include <hevra/HDagPath.h>
#include <hevra/HFnMesh.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnTransform.h>
#include <hevra/HFnGeometryData.h>
#include <hevra/HFnMeshData.h>
#include <hevra/HItMeshEdge.h>
#include <hevra/HItMeshPolygon.h>
#include <hevra/HItMeshVertex.h>
#include <hevra/HQuaternion.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

using namespace hevra::scene;

namespace {

// Fixture for the mesh tests; its two static helpers build the scene objects that the TEST_F
// bodies below iterate over, and each test builds its own meshes.
class MeshSdkTest : public hevra::testing::SessionTest {
protected:
    // A unit cube, faces outwards: bottom, top, front, right, back, left.
    // Returns the transform; `path` gets the shape's path.
    static HObject makeCube(HDagPath* path = nullptr)
    {
        // Points 0 to 3 form the y = 0 square and points 4 to 7 the same square at y = 1, so
        // vertex 6 is (1, 1, 1), the point the later world-space checks move.
        HPointArray p = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
        HIntArray counts = {4, 4, 4, 4, 4, 4};
        // Faces in order: bottom 0 1 2 3, top 4 7 6 5, front 3 2 6 7, right 2 1 5 6, back 1 0 4 5,
        // left 0 3 7 4. The tests' edge ids follow the order in which edges first appear walking
        // these faces: 0-1 is 0, 1-2 is 1, 2-3 is 2, 3-0 is 3, 4-7 is 4, 7-6 is 5, 6-5 is 6, 5-4
        // is 7, 2-6 is 8, 7-3 is 9, 1-5 is 10, 0-4 is 11.
        HIntArray ids = {0, 1, 2, 3, 4, 7, 6, 5, 3, 2, 6, 7, 2, 1, 5, 6, 1, 0, 4, 5, 0, 3, 7, 4};
        HFnMesh fn;
        HStatus st;
        // A null parent makes create return a new transform, while fn stays on the shape, which is
        // why the shape's path is read from fn and not from t.
        HObject t = fn.create(8, 6, p, counts, ids, HObject::kNullObj, &st);
        EXPECT_TRUE(st);
        if (path) *path = fn.dagPath();
        return t;
    }

    // Keeps the elements in the given order with duplicates, so {6, 2, 6} yields a three-element
    // component that the iterators walk as given.
    static HObject component(HFn::Type type, const HIntArray& elements)
    {
        HFnSingleIndexedComponent c;
        HObject o = c.create(type);
        c.addElements(elements);
        return o;
    }
};

// Walks from wherever the iterator stands to its end, so the iterator is left done; callers reset
// or setIndex before reusing it.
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
    // A null component object means every vertex of the mesh.
    HItMeshVertex all(path, HObject::kNullObj, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(all.count(), 8);
    EXPECT_EQ(visit(all), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(all.isDone());
    // Past the last element next() reports failure and position() fails through the status instead
    // of reading a vertex.
    EXPECT_FALSE(all.next());
    all.position(HSpace::spaceObject, &st);
    EXPECT_FALSE(st);

    // A component goes in its own order; the transform stands for its shape.
    HDagPath transformPath = HDagPath::getAPathTo(transform);
    // The duplicate 6 is kept, and a path to the transform is accepted in place of the shape's own
    // path.
    HItMeshVertex some(transformPath, component(HFn::typeMeshVertexComponent, {6, 2, 6}), &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(some.count(), 3);
    EXPECT_EQ(visit(some), (std::vector<int>{6, 2, 6}));
    // reset() goes back to the component's first element, 6, not to vertex 0.
    ASSERT_TRUE(some.reset());
    EXPECT_EQ(some.index(), 6);

    // Neighbours in edge order; edges ascending.
    struct Row {
        int vertex;
        std::vector<int> vertices, edges, faces;
    };
    // Vertex 6 meets edges 5 (7-6), 6 (6-5) and 8 (2-6), so its neighbours in edge order are 7, 5,
    // 2, and its faces are top, front and right (1, 2, 3).
    const std::vector<Row> table = {
        {0, {1, 3, 4}, {0, 3, 11}, {0, 4, 5}},
        {6, {7, 5, 2}, {5, 6, 8}, {1, 2, 3}},
        {2, {1, 3, 6}, {1, 2, 8}, {0, 2, 3}},
    };
    for (const Row& r : table) {
        // setIndex writes the index it moved away from into this variable, so the variable must be
        // an lvalue.
        int previous = -1;
        // `all` is done after visit(); setIndex still repositions it, which this loop relies on.
        ASSERT_TRUE(all.setIndex(r.vertex, previous)) << r.vertex;
        HIntArray v, e, f;
        ASSERT_TRUE(all.getConnectedVertices(v));
        ASSERT_TRUE(all.getConnectedEdges(e));
        ASSERT_TRUE(all.getConnectedFaces(f));
        EXPECT_EQ(v.vector(), r.vertices) << r.vertex;
        EXPECT_EQ(e.vector(), r.edges) << r.vertex;
        EXPECT_EQ(f.vector(), r.faces) << r.vertex;
        // Every cube edge has two faces, so no vertex lies on a boundary.
        EXPECT_FALSE(all.onBoundary());
    }

    // World space goes through the transform.
    HFnTransform(transform).setTranslation(HVector(10, 0, -2), HSpace::spaceTransform);
    // reset() is called first because the earlier loop left `all` on vertex 2.
    ASSERT_TRUE(all.reset());
    int previous = -1;
    all.setIndex(6, previous);
    // Translation (10, 0, -2) added to vertex 6 at (1, 1, 1) gives (11, 1, -1); position() with no
    // space stays in object space.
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
    // A transform made with no arguments has no shape under it, so a path to it does not lead to a
    // mesh.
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
    // A face component given to a vertex iterator is rejected, not converted.
    HItMeshVertex d(path, component(HFn::typeMeshFaceComponent, {1}), &st);
    EXPECT_FALSE(st);
    HItMeshVertex e(path, HObject::kNullObj, &st);
    int previous = 0;
    // Both one past the end and negative indices are refused.
    EXPECT_FALSE(e.setIndex(8, previous));
    EXPECT_FALSE(e.setIndex(-1, previous));
    // The shape is deleted under the iterator.
    edit::deleteNode(liveNode(transform));
    // Once the node is deleted, reset() fails and the iterator reports done rather than reading
    // the old mesh.
    EXPECT_FALSE(e.reset());
    EXPECT_TRUE(e.isDone());
}

// Same walk as visit(), generic so vertex, edge and polygon iterators share it; it also consumes
// the iterator.
template <typename It>
std::vector<int> walk(It& it)
{
    std::vector<int> order;
    for (; !it.isDone(); it.next()) order.push_back(it.index());
    return order;
}

TEST_F(MeshSdkTest, IteratorOrders)
{
    HDagPath path;
    makeCube(&path);
    struct Case {
        const char* what;
        HFn::Type type;  // typeNone: no component
        HIntArray elements;
        std::vector<int> vertices, edges, faces;
    };
    const std::vector<int> v8 = {0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<int> e12 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<int> f6 = {0, 1, 2, 3, 4, 5};
    // Each row lists what each of the three iterators should yield; an empty list is never
    // compared, because that iterator must fail on a component of another kind.
    const std::vector<Case> table = {
        {"whole", HFn::typeNone, {}, v8, e12, f6},
        {"vertices", HFn::typeMeshVertexComponent, {5, 0, 3}, {5, 0, 3}, {}, {}},
        {"edges", HFn::typeMeshEdgeComponent, {11, 2}, {}, {11, 2}, {}},
        {"faces", HFn::typeMeshFaceComponent, {4, 1, 4}, {}, {}, {4, 1, 4}},
    };
    for (const Case& c : table) {
        // A default-constructed HObject stands for no component and gives the whole-mesh walks v8,
        // e12 and f6.
        HObject comp = c.type == HFn::typeNone ? HObject() : component(c.type, c.elements);
        HStatus st;
        // st is reused; each constructor overwrites it, so each check reads the status of the
        // iterator just built.
        HItMeshVertex vi(path, comp, &st);
        if (c.type == HFn::typeNone || c.type == HFn::typeMeshVertexComponent)
            EXPECT_EQ(walk(vi), c.vertices) << c.what;
        else
            EXPECT_FALSE(st) << c.what;
        HItMeshEdge ei(path, comp, &st);
        if (c.type == HFn::typeNone || c.type == HFn::typeMeshEdgeComponent)
            EXPECT_EQ(walk(ei), c.edges) << c.what;
        else
            EXPECT_FALSE(st) << c.what;
        HItMeshPolygon fi(path, comp, &st);
        if (c.type == HFn::typeNone || c.type == HFn::typeMeshFaceComponent)
            EXPECT_EQ(walk(fi), c.faces) << c.what;
        else
            EXPECT_FALSE(st) << c.what;
    }
}

TEST_F(MeshSdkTest, PolygonAndEdgeIterators)
{
    HDagPath path;
    HObject transform = makeCube(&path);
    HStatus st;
    HItMeshPolygon it(path, HObject::kNullObj, &st);
    ASSERT_TRUE(st);
    int previous = -1;
    // The iterator starts on face 0, so moving to face 2 reports 0 as the previous index.
    ASSERT_TRUE(it.setIndex(2, previous));  // front: 3 2 6 7
    EXPECT_EQ(previous, 0);
    HIntArray v, e;
    ASSERT_TRUE(it.getVertices(v));
    ASSERT_TRUE(it.getEdges(e));
    EXPECT_EQ(v.vector(), (std::vector<int>{3, 2, 6, 7}));
    // Front face edges in corner order: 3-2 is edge 2, 2-6 is 8, 6-7 is 5 and 7-3 is 9.
    EXPECT_EQ(e.vector(), (std::vector<int>{2, 8, 5, 9}));
    EXPECT_EQ(it.vertexIndex(2), 6);
    // A quad has corners 0 to 3, so corner 4 fails through the status.
    it.vertexIndex(4, &st);
    EXPECT_FALSE(st);
    int tris = 0;
    // A quad gives two triangles, here {3, 2, 6} and {3, 6, 7}; triangle 1's middle point is
    // vertex 6, (1, 1, 1), and index 2 is past the last triangle.
    ASSERT_TRUE(it.numTriangles(tris));
    EXPECT_EQ(tris, 2);
    HPointArray tp;
    HIntArray tv;
    ASSERT_TRUE(it.getTriangle(1, tp, tv));
    EXPECT_EQ(tv.vector(), (std::vector<int>{3, 6, 7}));
    EXPECT_EQ(tp[1], HPoint(1, 1, 1));
    EXPECT_FALSE(it.getTriangle(2, tp, tv));
    EXPECT_FALSE(it.onBoundary());

    // World space: points through the world matrix, normals through its
    // inverse transpose.
    HFnTransform xf(transform);
    xf.setTranslation(HVector(0, 5, 0), HSpace::spaceTransform);
    const double scale[3] = {2, 1, 1};
    // The scale is applied before the translation: vertex 6 at (1, 1, 1) scales to (2, 1, 1) and
    // moves to (2, 6, 1), which both getPoints and point() must return.
    xf.setScale(scale);
    HPointArray pts;
    ASSERT_TRUE(it.getPoints(pts, HSpace::spaceWorld));
    EXPECT_EQ(pts[2], HPoint(2, 6, 1));
    EXPECT_EQ(it.point(2, HSpace::spaceWorld), HPoint(2, 6, 1));
    ASSERT_TRUE(it.setIndex(3, previous));  // right: x = 1
    HVectorArray normals;
    // The right face's normal is (1, 0, 0). The inverse transpose of the x scale of 2 halves it to
    // (0.5, 0, 0), and normalising brings it back to unit length.
    ASSERT_TRUE(it.getNormals(normals, HSpace::spaceWorld));
    ASSERT_EQ(normals.length(), 4u);
    EXPECT_NEAR(normals[0].x, 1.0, 1e-12);
    EXPECT_NEAR(normals[0].length(), 1.0, 1e-12);
    // A slanted face: the normal of the face x + y = const after scaling x by 2.
    HVector n;
    // These four points lie on the plane x + y = 0, so the object normal is plus or minus (1, 1,
    // 0) normalised; through the inverse transpose of scale (2, 1, 1) that becomes (0.5, 1, 0)
    // before normalising.
    HPointArray slantP = {{0, 0, 0}, {1, -1, 0}, {1, -1, 1}, {0, 0, 1}};
    HFnMesh slant;
    HObject st2 = slant.create(4, 1, slantP, HIntArray{4}, HIntArray{0, 1, 2, 3});
    HFnTransform(st2).setScale(scale);
    HItMeshPolygon s(slant.dagPath());
    ASSERT_TRUE(s.getNormal(n, HSpace::spaceWorld));
    HVector expected = HVector(-0.5, -1, 0).normal();
    HVector o;
    s.getNormal(o);
    // The winding fixes the sign of the normal, so the expected world normal takes the sign of the
    // object-space normal's x.
    if (o.x > 0) expected = -expected;
    EXPECT_NEAR((n - expected).length(), 0.0, 1e-12);

    HItMeshEdge edges(path);
    // Edge 8 joins vertices 2 and 6, so ends 0 and 1 are 2 and 6, point(1) is vertex 6, and end 2
    // does not exist.
    ASSERT_TRUE(edges.setIndex(8, previous));  // 2-6
    EXPECT_EQ(edges.index(0), 2);
    EXPECT_EQ(edges.index(1), 6);
    edges.index(2, &st);
    EXPECT_FALSE(st);
    EXPECT_EQ(edges.point(1), HPoint(1, 1, 1));
    HIntArray faces;
    // getConnectedFaces returns the count as well as filling the array: the front and right faces,
    // 2 and 3.
    EXPECT_EQ(edges.getConnectedFaces(faces), 2);
    EXPECT_EQ(faces.vector(), (std::vector<int>{2, 3}));
    EXPECT_FALSE(edges.onBoundary());
    HItMeshEdge open(slant.dagPath());
    // The single-face mesh has only open edges, so its first edge is on the boundary.
    EXPECT_TRUE(open.onBoundary());
}

TEST_F(MeshSdkTest, WorldNormalsFollowEachShapesTransform)
{
    // Two slanted faces under different scales, read in turn, then one
    // scale changed under a live iterator: each read uses its shape's
    // transform as it is at that moment.
    HPointArray slantP = {{0, 0, 0}, {1, -1, 0}, {1, -1, 1}, {0, 0, 1}};
    HFnMesh a, b;
    HObject ta = a.create(4, 1, slantP, HIntArray{4}, HIntArray{0, 1, 2, 3});
    HObject tb = b.create(4, 1, slantP, HIntArray{4}, HIntArray{0, 1, 2, 3});
    const double scaleA[3] = {2, 1, 1}, scaleB[3] = {1, 3, 1}, scaleA2[3] = {1, 2, 1};
    HFnTransform(ta).setScale(scaleA);
    HFnTransform(tb).setScale(scaleB);
    HItMeshPolygon ia(a.dagPath()), ib(b.dagPath());
    HVector o;
    ASSERT_TRUE(ia.getNormal(o));
    // Both meshes share the same points, so the one object normal o serves for both. Dividing each
    // component by the scale is the inverse transpose of a diagonal scale; for example, scale (2,
    // 1, 1) maps (a, b, c) to (a/2, b, c) before normalising.
    auto expected = [&](const double s[3]) { return HVector(o.x / s[0], o.y / s[1], o.z / s[2]).normal(); };
    auto near = [](const HVector& x, const HVector& y) { return (x - y).length() < 1e-12; };
    HVectorArray n;
    // Two rounds with the two shapes read alternately check that a read of b leaves nothing from
    // b's transform in a's next read.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(ia.getNormals(n, HSpace::spaceWorld));
        EXPECT_TRUE(near(n[0], expected(scaleA))) << round;
        ASSERT_TRUE(ib.getNormals(n, HSpace::spaceWorld));
        // Every corner of the single slanted face carries the face normal, so corner 3 is compared
        // like corner 0.
        EXPECT_TRUE(near(n[3], expected(scaleB))) << round;
    }
    // The scale changes after ia was built, so the next read must use the new transform.
    HFnTransform(ta).setScale(scaleA2);
    HVector one;
    ASSERT_TRUE(ia.getNormal(one, HSpace::spaceWorld));
    EXPECT_TRUE(near(one, expected(scaleA2)));
    ASSERT_TRUE(ib.getNormal(one, HSpace::spaceWorld));
    EXPECT_TRUE(near(one, expected(scaleB)));
}

TEST_F(MeshSdkTest, WorldNormalsOfAFaceAreThoseOfItsNormalBitForBit)
{
    // Hard edges: every corner of a face has the face's normal, so the
    // corners read in world space are the face normal read in world space,
    // bit for bit. Pentagons of scattered points and a flat triangle of
    // zero normal.
    HPointArray p;
    HIntArray counts, ids;
    unsigned seed = 12345;
    auto next = [&] {
        // A linear congruential step in unsigned arithmetic, which wraps modulo 2 to the 32, so
        // the jitter is the same on every run.
        seed = seed * 1103515245u + 12345u;
        // (seed >> 8) % 10000 lies in 0 to 9999, so each draw lies in [0, 0.9999].
        return double((seed >> 8) % 10000) / 10000.0;
    };
    const int pentagons = 40;
    for (int f = 0; f < pentagons; ++f) {
        counts.append(5);
        for (int k = 0; k < 5; ++k) {
            const double angle = 2 * M_PI * k / 5;
            // Each corner gets a fresh point index, so no two faces share vertices; there are 40
            // times 5 plus 3, that is 203, points.
            ids.append(static_cast<int>(p.length()));
            // Pentagon f is centred at x = 3f with radius 1, so neighbours do not touch; the x and
            // y jitter of up to 0.2 and the z in [0, 1) bend it off a plane.
            p.append(HPoint(3 * f + std::cos(angle) + 0.2 * next(), std::sin(angle) + 0.2 * next(), next()));
        }
    }
    counts.append(3);
    for (int k = 0; k < 3; ++k) {
        ids.append(static_cast<int>(p.length()));
        // The points (-3, 0, 0), (-4, 0, 0) and (-5, 0, 0) are collinear, so this triangle has
        // zero area and a zero normal.
        p.append(HPoint(-3 - k, 0, 0));
    }
    HFnMesh fn;
    HObject t = fn.create(static_cast<int>(p.length()), pentagons + 1, p, counts, ids);
    const double scale[3] = {2, 0.5, 3};
    HFnTransform(t).setScale(scale);
    HFnTransform(t).setRotation(HQuaternion(0.3, HVector(1, 2, 0.5)));
    HItMeshPolygon it(fn.dagPath());
    // The loop runs pentagons + 1 times, one round for each of the 41 faces, advancing the
    // iterator in step with f.
    for (int f = 0; f <= pentagons; ++f, it.next()) {
        HVector face;
        ASSERT_TRUE(it.getNormal(face, HSpace::spaceWorld));
        HVectorArray corners;
        ASSERT_TRUE(it.getNormals(corners, HSpace::spaceWorld));
        ASSERT_EQ(corners.length(), f < pentagons ? 5u : 3u);
        for (unsigned k = 0; k < corners.length(); ++k) {
            // Exact equality is intended: the corners must be computed exactly as the face normal
            // is, not merely close to it.
            EXPECT_EQ(corners[k].x, face.x) << f << " " << k;
            EXPECT_EQ(corners[k].y, face.y) << f << " " << k;
            EXPECT_EQ(corners[k].z, face.z) << f << " " << k;
        }
        // Pentagon normals come out at unit length, while the degenerate triangle's stays short of
        // 0.5 instead of being scaled up.
        EXPECT_EQ(face.length() > 0.5, f < pentagons);
    }
}

TEST_F(MeshSdkTest, WorldNormalsOfSoftCornersBitForBit)
{
    // A bumpy 4 x 4 grid, every edge soft, moved, turned and stretched:
    // each corner's world normal is its object normal through the inverse
    // transpose of the world matrix, normalised, bit for bit.
    HPointArray p;
    HIntArray counts, ids;
    // The 5 by 5 points are numbered j * 5 + i; the sine on z keeps the neighbouring faces out of
    // one plane so that soft normals differ.
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 4; ++i) p.append(HPoint(i, j, 0.3 * std::sin(1.7 * i + 0.9 * j)));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            counts.append(4);
            // Corners go counterclockwise around each cell: the point, its right neighbour, the
            // one above that, and the one above the start.
            for (int c : {j * 5 + i, j * 5 + i + 1, j * 5 + i + 6, j * 5 + i + 5}) ids.append(c);
        }
    HFnMesh fn;
    HObject t = fn.create(25, 16, p, counts, ids);
    // Smoothing every edge makes each corner's normal depend on the faces around it, not only on
    // its own face.
    for (int e = 0; e < fn.numEdges(); ++e) ASSERT_TRUE(fn.setEdgeSmoothing(e, true));
    const double scale[3] = {1.5, 0.25, 2};
    HFnTransform(t).setScale(scale);
    HFnTransform(t).setRotation(HQuaternion(-0.7, HVector(0.2, 1, 0.4)));
    HFnTransform(t).setTranslation(HVector(3, -1, 2), HSpace::spaceTransform);
    // The reference is built independently of the iterator: the inverse transpose of the full
    // world matrix, applied to row vectors below.
    const HMatrix normalMatrix = fn.dagPath().inclusiveMatrix().inverse().transpose();
    HItMeshPolygon it(fn.dagPath());
    int distinct = 0;
    for (; !it.isDone(); it.next()) {
        HVectorArray object, world;
        ASSERT_TRUE(it.getNormals(object, HSpace::spaceObject));
        ASSERT_TRUE(it.getNormals(world, HSpace::spaceWorld));
        ASSERT_EQ(world.length(), object.length());
        for (unsigned k = 0; k < object.length(); ++k) {
            HVector w = object[k] * normalMatrix;
            const double length = w.length();
            // Zero or non-finite lengths are left as they are, so zero normals stay zero instead
            // of becoming NaN.
            if (length > 0.0 && std::isfinite(length)) w = w / length;
            EXPECT_EQ(world[k].x, w.x) << it.index() << " " << k;
            EXPECT_EQ(world[k].y, w.y) << it.index() << " " << k;
            EXPECT_EQ(world[k].z, w.z) << it.index() << " " << k;
            // Counts corners that differ from the previous corner of the same face; more than 16,
            // one per face, shows the soft normals really vary.
            distinct += k > 0 && !(object[k] == object[k - 1]);
        }
    }
    EXPECT_GT(distinct, 16);  // the corners of a face differ

    // Faces of other sizes: a bent pentagon (four corners at once, then
    // one) and, on its edge along the x axis, a quad of points on that
    // axis, whose own normal is zero: its corners on the pentagon's edge
    // take the pentagon's normal, the two others stay zero.
    HPointArray q = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0.5}, {1.5, 2.5, 1}, {-0.5, 1, 0.2}, {3, 0, 0}, {-1, 0, 0}};
    HFnMesh other;
    // Parented under t, this shape shares the first mesh's world matrix, so normalMatrix still
    // applies. Quad 1, 0, 6, 5 has all its points on the x axis, and its corners 0 and 1 are the
    // pentagon's vertices 1 and 0.
    other.create(7, 2, q, HIntArray{5, 4}, HIntArray{0, 1, 2, 3, 4, 1, 0, 6, 5}, t);
    for (int e = 0; e < other.numEdges(); ++e) ASSERT_TRUE(other.setEdgeSmoothing(e, true));
    HItMeshPolygon faces(other.dagPath());
    for (; !faces.isDone(); faces.next()) {
        HVectorArray object, world;
        ASSERT_TRUE(faces.getNormals(object, HSpace::spaceObject));
        ASSERT_TRUE(faces.getNormals(world, HSpace::spaceWorld));
        ASSERT_EQ(world.length(), faces.index() == 0 ? 5u : 4u);
        for (unsigned k = 0; k < object.length(); ++k) {
            HVector w = object[k] * normalMatrix;
            const double length = w.length();
            if (length > 0.0 && std::isfinite(length)) w = w / length;
            EXPECT_EQ(world[k].x, w.x) << faces.index() << " " << k;
            EXPECT_EQ(world[k].y, w.y) << faces.index() << " " << k;
            EXPECT_EQ(world[k].z, w.z) << faces.index() << " " << k;
            // Only corners 2 and 3 of the quad, vertices 6 and 5, which touch no other face, stay
            // zero.
            EXPECT_EQ(w.length() == 0.0, faces.index() == 1 && k >= 2) << k;
        }
    }
}

TEST_F(MeshSdkTest, TrianglesFollowPointsMovedUnderALiveIterator)
{
    // A convex quad splits along 0-2; once point 1 moves inside, the quad
    // is concave at 1 and the split must avoid that diagonal. The iterator
    // asked before the move answers for the quad as it is after it.
    HPointArray quad = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    HFnMesh fn;
    fn.create(4, 1, quad, HIntArray{4}, HIntArray{0, 1, 2, 3});
    HItMeshPolygon it(fn.dagPath());
    HPointArray points;
    HIntArray ids;
    ASSERT_TRUE(it.getTriangle(0, points, ids));
    // Before the move the quad splits as the fan 0-1-2, 0-2-3.
    EXPECT_EQ(ids.vector(), (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(it.getTriangle(1, points, ids));
    EXPECT_EQ(ids.vector(), (std::vector<int>{0, 2, 3}));

    MeshShapeNode* shape = MeshShapeNode::of(liveNode(fn.object()));
    ASSERT_NE(shape, nullptr);
    // The point is written through NodeWrites, bypassing the function set, so the live iterator
    // learns of the change only through the shape itself.
    NodeWrites::writableMesh(*shape).points()[1] = HPoint(1, 1.5, 0);
    std::vector<int> corners;
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(it.getTriangle(k, points, ids));
        corners.insert(corners.end(), ids.vector().begin(), ids.vector().end());
        // The triangle's points are read from the moved mesh, not from the iterator's state before
        // the move.
        EXPECT_EQ(points[0], shape->mesh().point(ids[0]));
    }
    std::vector<int> expected;
    // The mesh's own triangulation of face 0 is the reference order the iterator must match.
    shape->mesh().triangulate(0, expected);
    EXPECT_EQ(corners, expected);
    for (int k = 0; k < 2; ++k)
        EXPECT_FALSE(corners[3 * k] == 0 && corners[3 * k + 1] == 1 && corners[3 * k + 2] == 2)
            << "the triangle across the concave corner";
}

TEST_F(MeshSdkTest, ReaderGivesWhatTheIteratorGivesFromSeveralThreads)
{
    // A moved, turned and stretched mesh: a bent pentagon, a concave quad
    // (not split as a fan), a triangle, a quad missing a uv; soft and hard
    // edges.
    HPointArray p = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0.5}, {1.5, 2.5, 1}, {-0.5, 1, 0.2}, {3, 1.5, 0},
                     {4, 2, 0}, {2, 2, 0}, {4, 2, 1},   {5, 0, 0},     {6, 1, 1}};
    HIntArray counts = {5, 4, 3, 4};
    // Faces: pentagon 0 to 4, quad 1 5 6 7, triangle 2 8 9, and quad 9 5 8 10.
    HIntArray ids = {0, 1, 2, 3, 4, 1, 5, 6, 7, 2, 8, 9, 9, 5, 8, 10};
    HFnMesh fn;
    HObject t = fn.create(11, 4, p, counts, ids);
    // Only even-numbered edges are smoothed, so the normals mix soft and hard corners.
    for (int e = 0; e < fn.numEdges(); e += 2) ASSERT_TRUE(fn.setEdgeSmoothing(e, true));
    HFloatArray us, vs;
    // One uv per point, derived from its position, so uv ids can equal vertex ids in the
    // assignment below.
    for (unsigned i = 0; i < p.length(); ++i) {
        us.append(static_cast<float>(p[i].x * 0.1));
        vs.append(static_cast<float>(p[i].y * 0.3 + p[i].z));
    }
    ASSERT_TRUE(fn.setUVs(us, vs));
    // The -1 leaves the last face's third corner without a uv.
    ASSERT_TRUE(fn.assignUVs(counts, HIntArray{0, 1, 2, 3, 4, 1, 5, 6, 7, 2, 8, 9, 9, 5, -1, 10}));
    const double scale[3] = {1.5, 0.25, 2};
    HFnTransform(t).setScale(scale);
    HFnTransform(t).setRotation(HQuaternion(-0.7, HVector(0.2, 1, 0.4)));

    struct Face {
        bool uvs;
        HFloatArray u, v;
        HVectorArray normals;
        // Positions rather than vertex ids let the reader's getTriangleCorners be compared
        // directly; the search gives the first match, which is enough because no face repeats a
        // vertex.
        std::vector<int> corners;  // the triangles' corners as places in the face
    };
    // Reads from the iterator's current face to its end, so an iterator that skipped faces yields
    // faces in the same order the reader covers.
    auto byIterator = [](HItMeshPolygon& it, HSpace::Space space) {
        std::vector<Face> faces;
        for (; !it.isDone(); it.next()) {
            Face f;
            // Whether getUVs succeeded is recorded; when it fails, the uv contents are not
            // compared.
            f.uvs = static_cast<bool>(it.getUVs(f.u, f.v));
            EXPECT_TRUE(it.getNormals(f.normals, space));
            HPointArray points;
            HIntArray tri, vertices;
            EXPECT_TRUE(it.getTriangles(points, tri));
            EXPECT_TRUE(it.getVertices(vertices));
            for (int id : tri.vector())
                f.corners.push_back(static_cast<int>(std::find(vertices.vector().begin(), vertices.vector().end(), id) -
                                                     vertices.vector().begin()));
            faces.push_back(f);
        }
        return faces;
    };
    auto same = [](const HVectorArray& a, const HVectorArray& b) {
        if (a.length() != b.length()) return false;
        for (unsigned k = 0; k < a.length(); ++k)
            if (!(a[k].x == b[k].x && a[k].y == b[k].y && a[k].z == b[k].z)) return false;
        return true;
    };
    struct Case {
        const char* what;
        HIntArray faces;  // empty: the whole mesh
        int skip;         // faces the iterator has walked when the reader is made
        HSpace::Space space;
    };
    const std::vector<Case> table = {
        {"whole, world", {}, 0, HSpace::spaceWorld},
        {"whole, object", {}, 0, HSpace::spaceObject},
        {"component from its second face", {3, 0, 3, 1, 2}, 1, HSpace::spaceWorld},
        {"whole from its third face", {}, 2, HSpace::spaceWorld},
    };
    const HDagPath path = fn.dagPath();
    {
        // The normals a face's first read works out are kept.
        const HItMeshPolygonReader reader(HItMeshPolygon(path), HSpace::spaceWorld);
        HVectorArray normals;
        // Normals are worked out on a face's first read and kept afterwards; reading face 2 leaves
        // face 3 untouched.
        EXPECT_FALSE(reader.normalsKept(2));
        ASSERT_TRUE(reader.getNormals(2, normals));
        EXPECT_TRUE(reader.normalsKept(2));
        EXPECT_FALSE(reader.normalsKept(3));
    }
    {
        // Those of a component's faces, kept at once: of those faces alone.
        const HItMeshPolygonReader reader(HItMeshPolygon(path, component(HFn::typeMeshFaceComponent, {3, 0, 3})));
        // keepNormals works out every face of the component at once, here faces 3 and 0, and
        // leaves the others alone.
        ASSERT_TRUE(reader.keepNormals());
        for (int k = 0; k < reader.count(); ++k) EXPECT_TRUE(reader.normalsKept(k)) << k;
        const HItMeshPolygonReader whole(HItMeshPolygon(path), HSpace::spaceWorld);
        // A new whole-mesh reader reports faces 0 and 3 as kept and 1 as not, so kept normals
        // outlive the reader that worked them out.
        EXPECT_TRUE(whole.normalsKept(0));
        EXPECT_FALSE(whole.normalsKept(1));
        EXPECT_TRUE(whole.normalsKept(3));
    }
    for (const Case& c : table) {
        const HObject comp = c.faces.length() ? component(HFn::typeMeshFaceComponent, c.faces) : HObject();
        HItMeshPolygon it(path, comp);
        // The reader covers only the faces from the iterator's position on: with component {3, 0,
        // 3, 1, 2} and skip 1, reader face 0 is mesh face 0.
        for (int k = 0; k < c.skip; ++k) it.next();
        const HItMeshPolygonReader reader(it, c.space);
        // Every face read on each of four threads at once (the first
        // reads of a face's normals and triangles work them out), then
        // by the iterator.
        std::vector<std::vector<Face>> read(4);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                std::vector<Face>& faces = read[static_cast<size_t>(t)];
                HIntArray corners;
                for (int k = 0; k < reader.count(); ++k) {
                    Face f;
                    f.uvs = static_cast<bool>(reader.getUVs(k, f.u, f.v));
                    EXPECT_TRUE(reader.getNormals(k, f.normals));
                    EXPECT_TRUE(reader.getTriangleCorners(k, corners));
                    f.corners = corners.vector();
                    faces.push_back(f);
                }
            });
        // All threads are joined before the results, or the iterator, are read.
        for (std::thread& thread : threads) thread.join();
        // The iterator is read only after the threads, so every face the reader returned was first
        // worked out concurrently.
        const std::vector<Face> expected = byIterator(it, c.space);
        for (int t = 0; t < 4; ++t) {
            const std::vector<Face>& faces = read[static_cast<size_t>(t)];
            ASSERT_EQ(faces.size(), expected.size()) << c.what;
            for (size_t k = 0; k < faces.size(); ++k) {
                const Face &f = faces[k], &e = expected[k];
                EXPECT_EQ(f.uvs, e.uvs) << c.what << " face " << k;
                EXPECT_TRUE(!e.uvs || (f.u == e.u && f.v == e.v)) << c.what << " face " << k;
                EXPECT_TRUE(same(f.normals, e.normals)) << c.what << " face " << k;
                EXPECT_EQ(f.corners, e.corners) << c.what << " face " << k;
            }
        }
        if (c.skip == 0 && c.faces.length() == 0) {
            // Only when the walk starts at face 0 is expected[1] the concave quad, whose corners
            // must not be the fan 0 1 2, 0 2 3.
            EXPECT_NE(expected[1].corners, (std::vector<int>{0, 1, 2, 0, 2, 3})) << "the concave quad's split";
        }
    }
    HItMeshPolygon done(path);
    while (!done.isDone()) done.next();
    // An iterator walked to its end leaves the reader nothing, so the reader's count is zero.
    EXPECT_EQ(HItMeshPolygonReader(done).count(), 0);
}

TEST_F(MeshSdkTest, ReaderOfAMeshWithoutSoftEdgesWorksOutWhatItReadsKeepingNothing)
{
    // Hard edges alone: a bent pentagon, a concave quad, a triangle, turned
    // and stretched. Each read works out its face's normal and triangles,
    // so no read waits on a lock and nothing is there to keep; what it
    // reads is what the iterator reads (and keeps).
    HPointArray p = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0.5}, {1.5, 2.5, 1}, {-0.5, 1, 0.2}, {3, 1.5, 0},
                     {4, 2, 0}, {2, 2, 0},  {4, 2, 1}};
    HIntArray counts = {5, 4, 3};
    HIntArray ids = {0, 1, 2, 3, 4, 1, 5, 6, 7, 2, 8, 6};
    HFnMesh fn;
    const HObject t = fn.create(9, 3, p, counts, ids);
    const double scale[3] = {1.5, 0.25, 2};
    HFnTransform(t).setScale(scale);
    HFnTransform(t).setRotation(HQuaternion(-0.7, HVector(0.2, 1, 0.4)));
    const HDagPath path = fn.dagPath();
    for (HSpace::Space space : {HSpace::spaceWorld, HSpace::spaceObject}) {
        const HItMeshPolygonReader reader(HItMeshPolygon(path), space);
        ASSERT_EQ(reader.count(), 3);
        // With no soft edges every face counts as kept from the start, before any read.
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(reader.normalsKept(k)) << k;
        EXPECT_TRUE(reader.keepNormals());
        HItMeshPolygon it(path);
        HVectorArray normals, expected;
        HIntArray corners, tri, vertices;
        HPointArray points;
        for (int k = 0; !it.isDone(); it.next(), ++k) {
            ASSERT_TRUE(reader.getNormals(k, normals));
            ASSERT_TRUE(it.getNormals(expected, space));
            ASSERT_EQ(normals.length(), expected.length()) << k;
            for (unsigned j = 0; j < normals.length(); ++j)
                EXPECT_TRUE(normals[j].x == expected[j].x && normals[j].y == expected[j].y &&
                            normals[j].z == expected[j].z)
                    << k;
            ASSERT_TRUE(reader.getTriangleCorners(k, corners));
            ASSERT_TRUE(it.getTriangles(points, tri));
            ASSERT_TRUE(it.getVertices(vertices));
            ASSERT_EQ(corners.length(), tri.length()) << k;
            // Each reader corner is a position in the face's vertex list, so looking it up must
            // give the iterator's triangle vertex at the same place.
            for (unsigned j = 0; j < tri.length(); ++j) EXPECT_EQ(vertices[static_cast<unsigned>(corners[j])], tri[j]) << k;
        }
    }
}

TEST_F(MeshSdkTest, IntersectFindsEveryHitNearestFirst)
{
    HDagPath path;
    HObject transform = makeCube(&path);
    HFnMesh fn(path);
    HPointArray hits;
    HIntArray faces;
    HStatus st;
    struct Case {
        const char* what;
        HPoint source;
        HVector direction;
        std::vector<int> faces;
        std::vector<double> y;
    };
    // Hits come nearest first. From above, the ray meets the top at y = 1 (face 1), then the
    // bottom at y = 0 (face 0). The ray along y = 1 meets the left (5) and right (3) faces, while
    // the top face, lying in the ray's plane, is not reported.
    const std::vector<Case> table = {
        {"from outside, down", {0.25, 3, 0.5}, {0, -1, 0}, {1, 0}, {1, 0}},
        {"from inside, up", {0.25, 0.5, 0.5}, {0, 1, 0}, {1}, {1}},
        {"along the top face", {-1, 1, 0.5}, {1, 0, 0}, {5, 3}, {1, 1}},
        {"missing", {3, 3, 3}, {0, 1, 0}, {}, {}},
        {"behind the source", {0.5, 3, 0.5}, {0, 1, 0}, {}, {}},
    };
    for (const Case& c : table) {
        // A tolerance of 1e-9 in object space; faces and st are overwritten on each round, so
        // stale results cannot pass.
        bool hit = fn.intersect(c.source, c.direction, hits, 1e-9, HSpace::spaceObject, &faces, &st);
        EXPECT_TRUE(st) << c.what;
        EXPECT_EQ(hit, !c.faces.empty()) << c.what;
        EXPECT_EQ(faces.vector(), c.faces) << c.what;
        ASSERT_EQ(hits.length(), c.y.size()) << c.what;
        for (size_t i = 0; i < c.y.size(); ++i) EXPECT_NEAR(hits[static_cast<unsigned>(i)].y, c.y[i], 1e-12) << c.what;
    }
    // World space: the ray and the points go through the transform.
    HFnTransform(transform).setTranslation(HVector(10, 0, 0), HSpace::spaceTransform);
    // The direction need not be unit length; the object-space hit (0.5, 1, 0.5) plus the
    // translation (10, 0, 0) gives the world point.
    EXPECT_TRUE(fn.intersect(HPoint(10.5, 3, 0.5), HVector(0, -2, 0), hits, 0.0, HSpace::spaceWorld, &faces));
    EXPECT_EQ(hits[0], HPoint(10.5, 1, 0.5));
    // In world space the cube now lies at x 10 to 11, so a ray at x = 0.5 misses it.
    EXPECT_FALSE(fn.intersect(HPoint(0.5, 3, 0.5), HVector(0, -1, 0), hits, 0.0, HSpace::spaceWorld));
    // Bad rays and an unattached function set fail.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A zero direction and a NaN component are both refused through the status, not treated as a
    // miss.
    EXPECT_FALSE(fn.intersect(HPoint(0, 3, 0), HVector(0, 0, 0), hits, 0.0, HSpace::spaceObject, nullptr, &st));
    EXPECT_FALSE(st);
    EXPECT_FALSE(fn.intersect(HPoint(0, 3, 0), HVector(nan, 1, 0), hits, 0.0, HSpace::spaceObject, nullptr, &st));
    EXPECT_FALSE(st);
    HFnMesh none;
    EXPECT_FALSE(none.intersect(HPoint(0, 3, 0), HVector(0, -1, 0), hits, 0.0, HSpace::spaceObject, nullptr, &st));
    EXPECT_FALSE(st);
}

TEST_F(MeshSdkTest, SetUVKeepsOtherFacesUVs)
{
    // Two quads sharing the edge 1-4 and the uvs along it.
    HPointArray p = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    HFnMesh fn;
    // Face 0 is 0 1 4 3 and face 1 is 1 2 5 4; the uv ids below repeat the vertex ids, so uvs 1
    // and 4 are shared.
    fn.create(6, 2, p, HIntArray{4, 4}, HIntArray{0, 1, 4, 3, 1, 2, 5, 4});
    ASSERT_TRUE(fn.setUVs(HFloatArray{0, 0.5f, 1, 0, 0.5f, 1}, HFloatArray{0, 0, 0, 1, 1, 1}));
    ASSERT_TRUE(fn.assignUVs(HIntArray{4, 4}, HIntArray{0, 1, 4, 3, 1, 2, 5, 4}));
    HItMeshPolygon it(fn.dagPath());
    EXPECT_TRUE(it.hasUVs());
    // Face 0, corner 0 (uv 0, used by face 0 alone): changed in place.
    float2 a = {-1, -2};
    ASSERT_TRUE(it.setUV(0, a));
    // An unshared uv is edited in place, so the count stays 6.
    EXPECT_EQ(fn.numUVs(), 6);
    // Face 0, corner 1 (uv 1, shared with face 1): a new uv for face 0.
    float2 b = {7, 8};
    ASSERT_TRUE(it.setUV(1, b));
    // The shared uv 1 is not changed; face 0 gets a new uv, id 6, appended at the end, while face
    // 1's corner 0 keeps id 1.
    EXPECT_EQ(fn.numUVs(), 7);
    int id = -1;
    fn.getPolygonUVid(0, 1, id);
    EXPECT_EQ(id, 6);
    fn.getPolygonUVid(1, 0, id);
    EXPECT_EQ(id, 1);
    HFloatArray u, v;
    it.getUVs(u, v);
    // Face 0's corners now use uvs 0, 6, 4 and 3, whose u values are -1, 7, 0.5 and 0.
    EXPECT_EQ(u.vector(), (std::vector<float>{-1, 7, 0.5f, 0}));
    // The second face keeps all its uvs.
    int previous = 0;
    it.setIndex(1, previous);
    it.getUVs(u, v);
    // Face 1's corners use uvs 1, 2, 5 and 4, all untouched: u values 0.5, 1, 1 and 0.5.
    EXPECT_EQ(u.vector(), (std::vector<float>{0.5f, 1, 1, 0.5f}));
    // Now that face 0 no longer uses uv 1, face 1 changes it in place.
    ASSERT_TRUE(it.setUV(0, b));
    // With face 0 off uv 1, face 1 is its only user, so it changes in place and no new uv is
    // added.
    EXPECT_EQ(fn.numUVs(), 7);
    // A quad has corners 0 to 3, so corner 4 is refused.
    EXPECT_FALSE(it.setUV(4, b));
    // A face without uvs in a new set gets new ids.
    HString other("other");
    EXPECT_FALSE(it.hasUVs(other));
}

TEST_F(MeshSdkTest, MeshDataObjectsGroupsAndColours)
{
    HFnMeshData dataFn;
    HObject data = dataFn.create();
    EXPECT_TRUE(data.hasFn(HFn::typeGeometryData));
    HPointArray p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
    HFnMesh fn;
    HStatus st;
    // When given a mesh data object as the parent, create fills that object and returns it rather
    // than a transform.
    HObject owner = fn.create(5, 2, p, HIntArray{4, 3}, HIntArray{0, 1, 2, 3, 1, 4, 2}, data, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(owner, data);
    EXPECT_EQ(fn.numPolygons(), 2);
    // No transform: world space is object space.
    HPoint q;
    fn.getPoint(4, q, HSpace::spaceWorld);
    EXPECT_EQ(q, HPoint(2, 0, 0));
    // An iterator can be built straight from the data object, without a dag path.
    HItMeshPolygon it(data, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(it.count(), 2);

    HFnGeometryData groups(data, &st);
    ASSERT_TRUE(st);
    EXPECT_FALSE(groups.hasObjectGroup(0));
    // Reading a group that has not been added fails through the status.
    groups.objectGroupComponent(0, &st);
    EXPECT_FALSE(st);
    ASSERT_TRUE(groups.addObjectGroup(0));
    ASSERT_TRUE(groups.addObjectGroupComponent(0, component(HFn::typeMeshFaceComponent, {1})));
    // Adding a component to group 1, which was never added, fails, so the count stays 1.
    EXPECT_FALSE(groups.addObjectGroupComponent(1, component(HFn::typeMeshFaceComponent, {2})));
    EXPECT_EQ(groups.objectGroupCount(), 1u);
    HObject c = groups.objectGroupComponent(0, &st);
    ASSERT_TRUE(st);
    HIntArray elements;
    HFnSingleIndexedComponent(c).getElements(elements);
    EXPECT_EQ(elements.vector(), std::vector<int>{1});

    // Colour sets.
    EXPECT_EQ(fn.numColorSets(), 0);
    EXPECT_FALSE(it.hasColor());
    EXPECT_EQ(fn.createColorSetWithName("paint"), HString("paint"));
    EXPECT_EQ(fn.currentColorSetName(), HString("paint"));
    // Vertex 2 is corner 2 of face 0 and corner 2 of face 1, so both face-vertices, 2 and 6 in the
    // flat order, become red.
    ASSERT_TRUE(fn.setVertexColor(HColor(1, 0, 0, 1), 2));
    // In face 1, vertex 4 is corner 1, face-vertex 5 overall; face 0 has no vertex 4, and vertex 5
    // does not exist, so the next two calls fail.
    ASSERT_TRUE(fn.setFaceVertexColor(HColor(0, 0, 1, 1), 1, 4));
    EXPECT_FALSE(fn.setFaceVertexColor(HColor(0, 0, 1, 1), 0, 4));
    EXPECT_FALSE(fn.setVertexColor(HColor(0, 0, 1, 1), 5));
    HColorArray colors;
    ASSERT_TRUE(fn.getFaceVertexColors(colors));
    ASSERT_EQ(colors.length(), 7u);
    EXPECT_EQ(colors[2], HColor(1, 0, 0, 1));
    EXPECT_EQ(colors[6], HColor(1, 0, 0, 1));
    EXPECT_EQ(colors[5], HColor(0, 0, 1, 1));
    // Face-vertex 4 (face 1, vertex 1) was never set and reads back as all -1.
    EXPECT_EQ(colors[4], HColor(-1, -1, -1, -1));
    // `it`, built before the set existed, now sees it; it still stands on face 0, so it returns
    // four colours.
    EXPECT_TRUE(it.hasColor());
    ASSERT_TRUE(it.getColors(colors));
    EXPECT_EQ(colors.length(), 4u);
    HStringArray names;
    fn.getColorSetNames(names);
    EXPECT_EQ(names.length(), 1u);
    EXPECT_FALSE(fn.setCurrentColorSetName("none"));
    // Deleting the only set leaves no current colour set, so reading its name fails.
    EXPECT_TRUE(fn.deleteColorSet("paint"));
    EXPECT_EQ(fn.numColorSets(), 0);
    HString current;
    EXPECT_FALSE(fn.getCurrentColorSetName(current));
    HString uvName;
    // The uv set name is read even though no uvs were ever set; the default set is named map1.
    EXPECT_TRUE(fn.getCurrentUVSetName(uvName, -1));
    EXPECT_EQ(uvName, HString("map1"));
}

}  // namespace

// The host mesh model: numbering, the edge table, validation and UV sets.
#include "geometry/Mesh.h"

#include "geometry/FaceTree.h"
#include "geometry/edits/MeshEdits.h"

#include <gtest/gtest.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>

using hevra::geometry::Mesh;

namespace {

std::vector<HPoint> grid()
{
    return {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
}

// Two quads sharing the edge 1-4.
Mesh twoQuads()
{
    Mesh m;
    const int counts[] = {4, 4};
    const int ids[] = {0, 1, 4, 3, 1, 2, 5, 4};
    EXPECT_TRUE(m.build(grid(), counts, 2, ids, 8, nullptr));
    return m;
}

TEST(MeshModel, EdgesAreNumberedInTheOrderFacesMeetThem)
{
    Mesh m = twoQuads();
    EXPECT_EQ(m.numVertices(), 6);
    EXPECT_EQ(m.numFaces(), 2);
    EXPECT_EQ(m.numFaceVertices(), 8);
    ASSERT_EQ(m.numEdges(), 7);
    const int expected[7][2] = {{0, 1}, {1, 4}, {4, 3}, {3, 0}, {1, 2}, {2, 5}, {5, 4}};
    for (int e = 0; e < 7; ++e) {
        EXPECT_EQ(m.edge(e).v0, expected[e][0]) << e;
        EXPECT_EQ(m.edge(e).v1, expected[e][1]) << e;
        EXPECT_FALSE(m.edge(e).smooth);
    }
    // The shared edge appears in both faces' loops.
    EXPECT_EQ(std::vector<int>(m.faceEdges(0), m.faceEdges(0) + 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(std::vector<int>(m.faceEdges(1), m.faceEdges(1) + 4), (std::vector<int>{4, 5, 6, 1}));
    EXPECT_TRUE(m.isConsistent());
    EXPECT_EQ(m.numUVSets(), 1);
    EXPECT_EQ(m.uvSet(0).name, "map1");
}

struct BadInput {
    const char* what;
    std::vector<int> counts, ids;
    const char* error;
};

// A vertex of many edges (the centre of a fan of triangles, as the pole of a
// sphere of many sides) is numbered as any other: spokes and rim edges once
// each, in the order the faces meet them, each face's edges those of its
// loop.
TEST(MeshModel, EdgesOfAVertexOfManyEdges)
{
    const int n = 1000;
    std::vector<HPoint> points{{0, 0, 0}};
    std::vector<int> counts(n, 3), ids;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        points.push_back({std::cos(a), std::sin(a), 0});
        ids.insert(ids.end(), {0, 1 + i, 1 + (i + 1) % n});
    }
    Mesh m;
    ASSERT_TRUE(m.build(points, counts.data(), n, ids.data(), static_cast<int>(ids.size()), nullptr));
    ASSERT_EQ(m.numEdges(), 2 * n);
    // Face 0 meets 0-1, 1-2, 2-0; each later face its rim edge and its
    // second spoke, the last face closes on the first spoke.
    for (int i = 0; i < n; ++i) {
        const int* fe = m.faceEdges(i);
        for (int k = 0; k < 3; ++k) {
            const hevra::geometry::MeshEdge& e = m.edge(fe[k]);
            const int a = ids[3 * i + k], b = ids[3 * i + (k + 1) % 3];
            EXPECT_TRUE((e.v0 == a && e.v1 == b) || (e.v0 == b && e.v1 == a)) << "face " << i << " edge " << k;
        }
        EXPECT_EQ(fe[0], i == 0 ? 0 : 2 * i) << i;
        EXPECT_EQ(fe[1], 2 * i + 1) << i;
        EXPECT_EQ(fe[2], i + 1 < n ? 2 * i + 2 : 0) << i;
    }
}

// Faces of every kind in one mesh, big enough that its edges are worked out
// on worker threads: a grid of quads (faces 0 to 14399), a loop of 300
// vertices, a fan of many triangles round one vertex, loops of up to 40
// vertices (sharing edges with their neighbours, running either way).
struct FaceSoup {
    std::vector<HPoint> points;
    std::vector<int> counts, ids;
};

FaceSoup bigSoup()
{
    FaceSoup soup;
    const int side = 120, pool = 40000;
    soup.points.resize(pool);
    for (int i = 0; i < pool; ++i) soup.points[static_cast<size_t>(i)] = HPoint(i % 200, i / 200, 0);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const int a = j * (side + 1) + i;
            soup.counts.push_back(4);
            soup.ids.insert(soup.ids.end(), {a, a + 1, a + side + 2, a + side + 1});
        }
    soup.counts.push_back(300);
    for (int k = 0; k < 300; ++k) soup.ids.push_back(39000 + k * 3);
    const int hub = 20000, rim = 3000;
    for (int i = 0; i < rim; ++i) {
        soup.counts.push_back(3);
        soup.ids.insert(soup.ids.end(), {hub, hub + 1 + i, hub + 1 + (i + 1) % rim});
    }
    unsigned seed = 7;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
    for (int f = 0; f < 6000; ++f) {
        const int n = 3 + static_cast<int>(next() % 38), base = 24000 + static_cast<int>(next() % 15000);
        const bool backwards = next() % 2;
        soup.counts.push_back(n);
        for (int k = 0; k < n; ++k) soup.ids.push_back(base + (backwards ? n - 1 - k : k) % n);
    }
    return soup;
}

TEST(MeshModel, EdgesOfABigMeshAreThoseOfTheWalkOverItsFaces)
{
    const FaceSoup soup = bigSoup();
    ASSERT_GT(soup.ids.size(), size_t(150000));
    // The edges as a walk over the faces meets them.
    std::map<std::pair<int, int>, int> seen;
    std::vector<std::pair<int, int>> edges;
    std::vector<int> faceEdges;
    for (size_t f = 0, s = 0; f < soup.counts.size(); s += static_cast<size_t>(soup.counts[f]), ++f)
        for (int k = 0; k < soup.counts[f]; ++k) {
            const int a = soup.ids[s + static_cast<size_t>(k)], b = soup.ids[s + static_cast<size_t>((k + 1) % soup.counts[f])];
            auto found = seen.emplace(std::make_pair(std::min(a, b), std::max(a, b)), static_cast<int>(edges.size()));
            if (found.second) edges.emplace_back(a, b);
            faceEdges.push_back(found.first->second);
        }
    for (int threads : {1, 0}) {
        SCOPED_TRACE(threads);
        Mesh m;
        auto build = [&] { ASSERT_TRUE(m.build(soup.points, soup.counts, soup.ids, nullptr)); };
        if (threads)
            oneapi::tbb::task_arena(threads).execute(build);
        else
            build();
        ASSERT_EQ(m.numEdges(), static_cast<int>(edges.size()));
        for (int e = 0; e < m.numEdges(); ++e)
            ASSERT_EQ(std::make_pair(m.edge(e).v0, m.edge(e).v1), edges[static_cast<size_t>(e)]) << e;
        EXPECT_EQ(m.allFaceEdges(), faceEdges);
        EXPECT_TRUE(m.isConsistent());
    }
}

TEST(MeshModel, BigBadInputIsToldAsTheWalkOverItsFacesMeetsIt)
{
    struct Case {
        const char* what;
        size_t face;   // whose loop is spoiled
        int corner, id;
        const char* error;
    };
    const FaceSoup soup = bigSoup();
    const Case cases[] = {
        {"id out of range", 20000, 2, 40000, "Face 20000 uses vertex 40000; the mesh has 40000 vertices."},
        {"negative id", 900, 0, -3, "Face 900 uses vertex -3; the mesh has 40000 vertices."},
        {"vertex twice in a quad", 14399, 3, 14640, "Face 14399 uses vertex 14640 twice."},
        {"vertex twice in a long loop", 14400, 299, 39000, "Face 14400 uses vertex 39000 twice."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaceSoup bad = soup;
        size_t at = 0;
        for (size_t f = 0; f < c.face; ++f) at += static_cast<size_t>(bad.counts[f]);
        bad.ids[at + static_cast<size_t>(c.corner)] = c.id;
        // A later face spoiled too: the first one is told.
        bad.ids[bad.ids.size() - 2] = -1;
        Mesh m;
        std::string error;
        EXPECT_FALSE(m.build(bad.points, bad.counts, bad.ids, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(m.numFaces(), 0);
    }
}

TEST(MeshModel, BadInputIsRefusedAndChangesNothing)
{
    const std::vector<BadInput> table = {
        {"two-vertex face", {2}, {0, 1}, "needs at least 3"},
        {"id out of range", {3}, {0, 1, 6}, "uses vertex 6"},
        {"negative id", {3}, {0, -1, 2}, "uses vertex -1"},
        {"vertex twice", {3}, {0, 1, 1}, "twice"},
        {"counts and ids differ", {3}, {0, 1, 2, 3}, "add up to 3"},
    };
    for (const BadInput& b : table) {
        Mesh m = twoQuads();
        std::string error;
        EXPECT_FALSE(
            m.build(grid(), b.counts.data(), static_cast<int>(b.counts.size()), b.ids.data(), b.ids.size(), &error))
            << b.what;
        EXPECT_NE(error.find(b.error), std::string::npos) << b.what << ": " << error;
        EXPECT_EQ(m.numFaces(), 2) << b.what;
    }
}

TEST(MeshModel, UvsAreAssignedPerFaceVertex)
{
    Mesh m = twoQuads();
    std::string error;
    EXPECT_FALSE(m.setUVs(0, {0, 1}, {0}, &error));
    ASSERT_TRUE(m.setUVs(0, {0, 0.5f, 1, 0, 0.5f, 1}, {0, 0, 0, 1, 1, 1}, &error)) << error;
    const int counts[] = {4, 4};
    const int ids[] = {0, 1, 4, 3, 1, 2, 5, 4};
    const int wrongCounts[] = {4, 3};
    EXPECT_FALSE(m.assignUVs(0, wrongCounts, 2, ids, 8, &error));
    const int badIds[] = {0, 1, 4, 3, 1, 2, 9, 4};
    EXPECT_FALSE(m.assignUVs(0, counts, 2, badIds, 8, &error));
    EXPECT_FALSE(m.uvSet(0).hasAssignments());
    ASSERT_TRUE(m.assignUVs(0, counts, 2, ids, 8, &error)) << error;
    EXPECT_EQ(m.uvSet(0).faceVertexUV, std::vector<int>(ids, ids + 8));
    // Fewer uvs clear the assignments that no longer point at one.
    ASSERT_TRUE(m.setUVs(0, {0, 0.5f, 1}, {0, 0, 0}, &error));
    EXPECT_EQ(m.uvSet(0).faceVertexUV, (std::vector<int>{0, 1, -1, -1, 1, 2, -1, -1}));
    int second = m.createUVSet("extra");
    EXPECT_EQ(second, 1);
    EXPECT_EQ(m.createUVSet("extra"), 1);
    EXPECT_TRUE(m.setCurrentUVSet("extra"));
    EXPECT_EQ(m.currentUVSet(), 1);
    EXPECT_FALSE(m.setCurrentUVSet("none"));
}

TEST(MeshModel, EdgeAnglesBetweenFaceNormals)
{
    // A quad folded by 90 degrees along the edge 1-4.
    std::vector<HPoint> p = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}};
    Mesh m;
    const int counts[] = {4, 4};
    const int ids[] = {0, 1, 4, 3, 1, 2, 5, 4};
    ASSERT_TRUE(m.build(p, counts, 2, ids, 8, nullptr));
    std::vector<double> a = m.edgeAngles();
    EXPECT_NEAR(a[1], 3.14159265358979 / 2, 1e-12);
    EXPECT_EQ(a[0], 0.0);  // a border edge
    EXPECT_TRUE(twoQuads().edgeAngles()[1] < 1e-12);
}

// A unit cube, faces outwards: bottom, top, front, right, back, left.
Mesh cube()
{
    std::vector<HPoint> p = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    const int counts[] = {4, 4, 4, 4, 4, 4};
    const int ids[] = {0, 1, 2, 3, 4, 7, 6, 5, 3, 2, 6, 7, 2, 1, 5, 6, 1, 0, 4, 5, 0, 3, 7, 4};
    Mesh m;
    EXPECT_TRUE(m.build(p, counts, 6, ids, 24, nullptr));
    return m;
}

std::vector<int> ids(hevra::geometry::IdRange r)
{
    return std::vector<int>(r.begin(), r.end());
}

TEST(MeshModel, AdjacencyIsInAscendingOrder)
{
    Mesh m = cube();
    ASSERT_EQ(m.numEdges(), 12);
    const auto& adj = m.adjacency();
    for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(adj.edgesOfVertex(v).size(), 3) << v;
        EXPECT_EQ(adj.facesOfVertex(v).size(), 3) << v;
        std::vector<int> e = ids(adj.edgesOfVertex(v)), f = ids(adj.facesOfVertex(v));
        EXPECT_TRUE(std::is_sorted(e.begin(), e.end())) << v;
        EXPECT_TRUE(std::is_sorted(f.begin(), f.end())) << v;
    }
    EXPECT_EQ(ids(adj.facesOfVertex(0)), (std::vector<int>{0, 4, 5}));
    EXPECT_EQ(ids(adj.facesOfVertex(6)), (std::vector<int>{1, 2, 3}));
    for (int e = 0; e < 12; ++e) {
        std::vector<int> f = ids(adj.facesOfEdge(e));
        ASSERT_EQ(f.size(), 2u) << e;
        EXPECT_LT(f[0], f[1]) << e;
    }
    // Edge 0 runs 0-1: the bottom and the back.
    EXPECT_EQ(ids(adj.facesOfEdge(0)), (std::vector<int>{0, 4}));
    // Kept until the topology changes; copies share it.
    EXPECT_EQ(&m.adjacency(), &adj);
    Mesh copy = m;
    EXPECT_EQ(&copy.adjacency(), &adj);
    m.topologyChanged();
    EXPECT_NE(&m.adjacency(), &adj);
    EXPECT_EQ(ids(m.adjacency().facesOfEdge(0)), (std::vector<int>{0, 4}));
}

TEST(MeshModel, FaceVertexNormalsStopAtHardEdges)
{
    Mesh m = cube();
    // All hard: every face-vertex has its face's normal.
    std::vector<HVector> n;
    m.faceVertexNormals(n);
    ASSERT_EQ(n.size(), 24u);
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k) {
            HVector a = n[static_cast<size_t>(f * 4 + k)], b = m.faceNormal(f);
            EXPECT_NEAR((a - b).length(), 0.0, 1e-12) << f << " " << k;
        }
    EXPECT_NEAR(m.faceNormal(1).y, 1.0, 1e-12);
    // All soft: the corner normal is the diagonal.
    for (int e = 0; e < 12; ++e) m.setEdgeSmooth(e, true);
    HVector corner = m.faceVertexNormal(1, 2);  // vertex 6 at (1, 1, 1)
    const double d = 1.0 / std::sqrt(3.0);
    EXPECT_NEAR(corner.x, d, 1e-12);
    EXPECT_NEAR(corner.y, d, 1e-12);
    EXPECT_NEAR(corner.z, d, 1e-12);
    // Only the top-front edge (6-7) soft: at vertex 6 the top and the front
    // share their normal; the right face keeps its own.
    for (int e = 0; e < 12; ++e) {
        const auto& ed = m.edge(e);
        m.setEdgeSmooth(e, (ed.v0 == 6 && ed.v1 == 7) || (ed.v0 == 7 && ed.v1 == 6));
    }
    HVector top = m.faceVertexNormal(1, 2), front = m.faceVertexNormal(2, 2), right = m.faceVertexNormal(3, 3);
    const double h = 1.0 / std::sqrt(2.0);
    EXPECT_NEAR(top.y, h, 1e-12);
    EXPECT_NEAR(top.z, h, 1e-12);
    EXPECT_NEAR((top - front).length(), 0.0, 1e-12);
    EXPECT_NEAR(right.x, 1.0, 1e-12);
    m.faceVertexNormals(n);
    EXPECT_NEAR((n[6] - top).length(), 0.0, 1e-12);
}

TEST(MeshModel, FaceVertexNormalsOfOneFaceAreThoseOfEachCorner)
{
    // A cube with its points pushed about and a mix of soft and hard edges:
    // the normals of a face's corners read at once are those read one
    // corner at a time, bit for bit.
    Mesh m = cube();
    for (size_t i = 0; i < m.points().size(); ++i) {
        HPoint& p = m.points()[i];
        p.x += 0.03 * double(i % 3);
        p.y -= 0.05 * double(i % 2);
        p.z += 0.07 * double(i % 5);
    }
    for (int pattern = 0; pattern < 3; ++pattern) {
        for (int e = 0; e < m.numEdges(); ++e) m.setEdgeSmooth(e, pattern == 2 || (pattern == 1 && e % 3 != 0));
        std::vector<HVector> corners;
        for (int f = 0; f < m.numFaces(); ++f) {
            m.faceVertexNormals(f, corners);
            ASSERT_EQ(corners.size(), static_cast<size_t>(m.faceSize(f)));
            for (int k = 0; k < m.faceSize(f); ++k) {
                const HVector one = m.faceVertexNormal(f, k);
                EXPECT_EQ(corners[static_cast<size_t>(k)].x, one.x) << pattern << " " << f << " " << k;
                EXPECT_EQ(corners[static_cast<size_t>(k)].y, one.y) << pattern << " " << f << " " << k;
                EXPECT_EQ(corners[static_cast<size_t>(k)].z, one.z) << pattern << " " << f << " " << k;
            }
        }
    }
}

// The kept normals of face f's corners, one per corner.
std::vector<HVector> keptCorners(const Mesh& m, int f)
{
    int count = 0;
    const HVector* kept = m.keptFaceVertexNormals(f, count);
    EXPECT_TRUE(count == 1 || count == m.faceSize(f));
    return count == 1 ? std::vector<HVector>(static_cast<size_t>(m.faceSize(f)), kept[0])
                      : std::vector<HVector>(kept, kept + count);
}

// The kept normals and triangles of every face, bit for bit against those
// worked out afresh (faceNormal, faceVertexNormals of one face,
// triangulate).
void expectKeptNormalsFresh(const Mesh& m, const char* when)
{
    std::vector<HVector> fresh;
    std::vector<int> corners;
    for (int f = 0; f < m.numFaces(); ++f) {
        corners.clear();
        m.triangulate(f, corners);
        ASSERT_EQ(corners.size(), 3u * (m.faceSize(f) - 2));
        EXPECT_EQ(std::vector<int>(m.keptTriangles(f), m.keptTriangles(f) + corners.size()), corners)
            << when << ": face " << f;
        m.faceVertexNormals(f, fresh);
        const std::vector<HVector> kept = keptCorners(m, f);
        for (int k = 0; k < m.faceSize(f); ++k) {
            const HVector& a = kept[static_cast<size_t>(k)];
            const HVector& b = fresh[static_cast<size_t>(k)];
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << when << ": face " << f << " corner " << k;
        }
        const HVector a = m.keptFaceNormal(f), b = m.faceNormal(f);
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << when << ": face " << f;
    }
}

TEST(MeshModel, KeptTrianglesOfFansLargeFacesAndConcaveFaces)
{
    // Convex faces of 3, 5, 64 and 70 corners (fans; the last past the
    // kept fans' length) and a concave pentagon: each face's kept triangles
    // are its triangulation; a hard-edged face keeps one normal for all
    // its corners.
    std::vector<HPoint> points;
    std::vector<int> counts, ids;
    auto polygon = [&](int n, double x) {
        counts.push_back(n);
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / n;
            ids.push_back(static_cast<int>(points.size()));
            points.push_back(HPoint(x + std::cos(a), std::sin(a), 0));
        }
    };
    for (int n : {3, 5, 64, 70}) polygon(n, 3.0 * static_cast<int>(counts.size()));
    counts.push_back(5);
    for (const HPoint& p :
         {HPoint(20, 0, 0), HPoint(22, 0, 0), HPoint(22, 2, 0), HPoint(21, 0.5, 0), HPoint(20, 2, 0)}) {
        ids.push_back(static_cast<int>(points.size()));
        points.push_back(p);
    }
    Mesh m;
    ASSERT_TRUE(m.build(points, counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr));
    expectKeptNormalsFresh(m, "polygons");
    std::vector<int> corners;
    m.triangulate(4, corners);
    EXPECT_NE(std::vector<int>(corners.begin(), corners.begin() + 3), (std::vector<int>{0, 1, 2}))
        << "the concave pentagon is no fan";
    for (int f = 0; f < m.numFaces(); ++f) {
        int count = 0;
        m.keptFaceVertexNormals(f, count);
        EXPECT_EQ(count, 1) << f;
    }
}

TEST(MeshModel, KeptNormalsFollowEveryChange)
{
    Mesh m = cube();
    for (int e = 0; e < m.numEdges(); ++e) m.setEdgeSmooth(e, e % 3 != 0);
    // Read in an order of their own: face 3's corners first (its
    // neighbours' normals kept on the way), then the rest.
    const HVector first = keptCorners(m, 3)[0];
    expectKeptNormalsFresh(m, "first read");
    EXPECT_EQ(keptCorners(m, 3)[0].x, first.x);

    struct Change {
        const char* what;
        void (*change)(Mesh&);
    };
    const Change changes[] = {
        {"a point moved", [](Mesh& x) { x.points()[6] = HPoint(1.5, 1.25, 1.1); }},
        {"the top made concave", [](Mesh& x) { x.points()[5] = HPoint(0.3, 1, 0.4); }},
        {"an edge made soft", [](Mesh& x) { x.setEdgeSmooth(0, true); }},
        {"every edge made hard",
         [](Mesh& x) {
             for (int e = 0; e < x.numEdges(); ++e) x.setEdgeSmooth(e, false);
         }},
        {"points through the edit tables",
         [](Mesh& x) { hevra::geometry::MeshAccess::points(x)[0] = HPoint(-0.5, -0.25, 0); }},
        {"rebuilt", [](Mesh& x) { x = cube(); }},
    };
    for (const Change& c : changes) {
        const std::vector<HVector> before = keptCorners(m, 1);
        const std::vector<int> split(m.keptTriangles(1), m.keptTriangles(1) + 6);
        // A copy made before the change shares the kept normals and keeps
        // its own geometry's.
        const Mesh copy = m;
        c.change(m);
        expectKeptNormalsFresh(m, c.what);
        expectKeptNormalsFresh(copy, c.what);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(keptCorners(copy, 1)[static_cast<size_t>(k)].y, before[static_cast<size_t>(k)].y);
        EXPECT_EQ(std::vector<int>(copy.keptTriangles(1), copy.keptTriangles(1) + 6), split);
        if (std::string(c.what) == "the top made concave") {
            EXPECT_NE(std::vector<int>(m.keptTriangles(1), m.keptTriangles(1) + 6), split) << "the split moves";
        }
    }

    // Undo swaps whole meshes: each keeps the normals of its own geometry.
    Mesh other = m;
    other.points()[4] = HPoint(0, 2, 0);
    expectKeptNormalsFresh(other, "before the swap");
    std::swap(m, other);
    expectKeptNormalsFresh(m, "swapped");
    expectKeptNormalsFresh(other, "swapped back");
}

// n x n bumpy quads, every seventh split into two triangles; the edges
// soft where soft(e).
Mesh bumpyGrid(int n, bool (*soft)(int))
{
    unsigned seed = 7;
    auto random = [&] { return (seed = seed * 1103515245u + 12345u) / 4294967296.0; };
    std::vector<HPoint> points;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) points.emplace_back(i + 0.6 * random(), j + 0.6 * random(), 2.0 * random());
    std::vector<int> counts, ids;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            if ((j * n + i) % 7 == 3) {
                counts.insert(counts.end(), {3, 3});
                ids.insert(ids.end(), {a, a + 1, a + n + 2, a, a + n + 2, a + n + 1});
            } else {
                counts.push_back(4);
                ids.insert(ids.end(), {a, a + 1, a + n + 2, a + n + 1});
            }
        }
    Mesh m;
    EXPECT_TRUE(m.build(points, counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr));
    for (int e = 0; e < m.numEdges(); ++e) m.setEdgeSmooth(e, soft(e));
    return m;
}

// Normals and triangles kept for many faces at once (on worker threads)
// are those each face's first read works out, bit for bit; a list keeps
// its faces' (a face listed twice too) and no others'.
TEST(MeshModel, NormalsKeptAtOnceAreThoseOfFirstReads)
{
    struct Case {
        const char* what;
        bool (*soft)(int);
        bool list;
    };
    const Case cases[] = {
        {"hard edges", [](int) { return false; }, false},
        {"soft and hard edges", [](int e) { return e % 3 != 0; }, false},
        {"soft edges", [](int) { return true; }, false},
        {"a list, soft and hard edges", [](int e) { return e % 3 != 0; }, true},
        {"a list, hard edges", [](int) { return false; }, true},
    };
    for (const Case& c : cases) {
        Mesh m = bumpyGrid(80, c.soft);  // 7,314 faces: several pieces
        std::vector<int> listed;
        for (int f = 0; f < m.numFaces(); f += 2) listed.push_back(f);
        for (int f = 0; f < m.numFaces(); f += 6) listed.push_back(f);
        if (c.list)
            m.keepFaceVertexNormals(listed.data(), listed.size());
        else
            m.keepFaceVertexNormals();
        int kept = 0, fans = 0;
        for (int f = 0; f < m.numFaces(); ++f) {
            kept += m.hasKeptFaceVertexNormals(f);
            fans += m.faceSize(f) == 4 && m.keptTriangles(f)[0] == 0 && m.keptTriangles(f)[3] == 0;
        }
        EXPECT_EQ(kept, c.list ? (m.numFaces() + 1) / 2 : m.numFaces()) << c.what;
        EXPECT_GT(fans, 0) << c.what;
        EXPECT_LT(fans, m.numFaces() * 6 / 7) << c.what << ": some quads are concave";
        expectKeptNormalsFresh(m, c.what);
        m.keepFaceVertexNormals();
        expectKeptNormalsFresh(m, c.what);
    }
}

double area2(const std::vector<HPoint>& p, int a, int b, int c)
{
    HVector n = (p[static_cast<size_t>(b)] - p[static_cast<size_t>(a)]) ^
                (p[static_cast<size_t>(c)] - p[static_cast<size_t>(a)]);
    return n.length();
}

TEST(MeshModel, TriangulationByEarClipping)
{
    // An L-shaped hexagon (concave at vertex 4), area 3.
    std::vector<HPoint> p = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    Mesh m;
    const int counts[] = {6};
    const int loop[] = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(m.build(p, counts, 1, loop, 6, nullptr));
    std::vector<int> t;
    m.triangulate(0, t);
    ASSERT_EQ(t.size(), 12u);
    double area = 0.0;
    for (size_t i = 0; i < t.size(); i += 3) {
        double a = area2(p, t[i], t[i + 1], t[i + 2]);
        EXPECT_GT(a, 1e-12) << i;
        // Every triangle turns the same way as the face.
        HVector n = (p[static_cast<size_t>(t[i + 1])] - p[static_cast<size_t>(t[i])]) ^
                    (p[static_cast<size_t>(t[i + 2])] - p[static_cast<size_t>(t[i])]);
        EXPECT_GT(n.z, 0.0) << i;
        area += a / 2;
    }
    EXPECT_NEAR(area, 3.0, 1e-12);

    // A convex face gives the fan from vertex 0; a degenerate one too.
    struct Case {
        std::vector<HPoint> points;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}},
        {{{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2, 0, 2, 3}},
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        Mesh q;
        std::vector<int> loopIds;
        for (int k = 0; k < static_cast<int>(cases[c].points.size()); ++k) loopIds.push_back(k);
        int n = static_cast<int>(loopIds.size());
        ASSERT_TRUE(q.build(cases[c].points, &n, 1, loopIds.data(), loopIds.size(), nullptr)) << c;
        std::vector<int> out;
        q.triangulate(0, out);
        EXPECT_EQ(out, cases[c].expected) << c;
        EXPECT_EQ(static_cast<int>(out.size()) / 3, Mesh::numTriangles(n)) << c;
    }
}

TEST(MeshModel, ColourSetsAndObjectGroups)
{
    Mesh m = twoQuads();
    EXPECT_EQ(m.numColorSets(), 0);
    EXPECT_EQ(m.currentColorSet(), -1);
    int s = m.createColorSet("colours");
    EXPECT_EQ(s, 0);
    EXPECT_EQ(m.currentColorSet(), 0);
    EXPECT_EQ(m.createColorSet("second"), 1);
    EXPECT_EQ(m.currentColorSet(), 0);
    EXPECT_FALSE(m.colorSet(0).isSet(0));
    EXPECT_EQ(m.faceVertexColor(0, 3), HColor(-1, -1, -1, -1));
    // Vertex 1 is in both faces: both face-vertices take the colour.
    m.setVertexColor(0, 1, HColor(1, 0.5f, 0, 1));
    EXPECT_EQ(m.faceVertexColor(0, 1), HColor(1, 0.5f, 0, 1));
    EXPECT_EQ(m.faceVertexColor(0, 4), HColor(1, 0.5f, 0, 1));
    EXPECT_FALSE(m.colorSet(0).isSet(0));
    EXPECT_TRUE(m.setCurrentColorSet("second"));
    EXPECT_TRUE(m.removeColorSet("second"));
    EXPECT_EQ(m.currentColorSet(), 0);
    EXPECT_TRUE(m.isConsistent());

    std::string error;
    EXPECT_FALSE(m.setObjectGroup(0, {0, 2}, &error));
    EXPECT_NE(error.find("Face 2"), std::string::npos);
    EXPECT_TRUE(m.setObjectGroup(3, {1}, &error));
    ASSERT_NE(m.findObjectGroup(3), nullptr);
    EXPECT_EQ(m.findObjectGroup(3)->faces, std::vector<int>{1});
    EXPECT_EQ(m.findObjectGroup(0), nullptr);
    Mesh copy = m;
    EXPECT_TRUE(copy == m);
    copy.setFaceVertexColor(0, 0, HColor(0, 0, 0, 1));
    EXPECT_FALSE(copy == m);
}

}  // namespace

TEST(IdTables, RunsThatGrowMoveAndPackingKeepsThem)
{
    hevra::geometry::IdTable t;
    t.set(0, {1, 2});
    t.set(2, {5});  // key 1 comes empty
    ASSERT_EQ(t.keys(), 3);
    EXPECT_EQ(t[1].size(), 0);
    t.set(0, {1, 2, 3});  // grows: moves to the end, its old place a hole
    t.set(2, {});         // shrinks in place
    EXPECT_EQ(t.live, 3u);
    EXPECT_EQ(t.holes(), 3u);
    auto run = [&](int key) { return std::vector<int>(t[key].begin(), t[key].end()); };
    EXPECT_EQ(run(0), (std::vector<int>{1, 2, 3}));
    t.pack();
    EXPECT_EQ(t.holes(), 0u);
    EXPECT_EQ(t.ids.size(), 3u);
    EXPECT_EQ(run(0), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(run(1).empty());
    EXPECT_TRUE(run(2).empty());
    t.resize(1);
    EXPECT_EQ(t.keys(), 1);
    EXPECT_EQ(t.live, 3u);
}

// What is wrong with the mesh's face tree ("" when nothing): it must hold
// every face once, in boxes that hold its points, all the way up (a face
// with a point that is not a number, or whose w is not 1, in boxes that
// hold everything), each level a quarter of the one below, and list the
// edges of no face.
std::string treeDifference(const Mesh& m)
{
    using hevra::geometry::FaceTree;
    const FaceTree& tree = m.faceTree();
    if (tree.faces() != m.numFaces()) return "face count";
    if (tree.looseEdges(m) != FaceTree::looseEdgesOf(m)) return "loose edges";
    if (m.numFaces() == 0) return "";
    if (tree.level(tree.levels() - 1).size() != 1) return "root";
    for (int l = 1; l < tree.levels(); ++l)
        if (tree.level(l).size() != (tree.level(l - 1).size() + FaceTree::kFanOut - 1) / FaceTree::kFanOut)
            return "size of level " + std::to_string(l);
    std::vector<int> seen(static_cast<size_t>(m.numFaces()), 0);
    tree.walk([](const FaceTree::Box&) { return true; },
              [&](const int* faces, int count) {
                  for (int i = 0; i < count; ++i) ++seen[static_cast<size_t>(faces[i])];
                  return true;
              });
    if (std::count(seen.begin(), seen.end(), 1) != m.numFaces()) return "faces not seen once";
    auto holds = [&](const FaceTree::Box& b, int f) {
        bool odd = false, in = true;
        for (int k = 0; k < m.faceSize(f); ++k) {
            const HPoint& p = m.point(m.faceVertices(f)[k]);
            odd = odd || std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z) || p.w != 1.0;
            const double c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) in = in && b.lo[a] <= c[a] && c[a] <= b.hi[a];
        }
        if (!odd) return in;
        bool everything = true;
        for (int a = 0; a < 3; ++a) everything = everything && std::isinf(b.lo[a]) && std::isinf(b.hi[a]);
        return everything;
    };
    for (int leaf = 0; leaf < static_cast<int>(tree.level(0).size()); ++leaf) {
        int count = 0;
        const int* faces = tree.leafFaces(leaf, count);
        if (count > FaceTree::kLeafFaces) return "leaf " + std::to_string(leaf) + " overfull";
        for (int i = 0; i < count; ++i) {
            // Its leaf and every node above.
            int index = leaf;
            for (int l = 0; l < tree.levels(); ++l, index /= FaceTree::kFanOut)
                if (!holds(tree.level(l)[static_cast<size_t>(index)], faces[i]))
                    return "face " + std::to_string(faces[i]) + " outside its box at level " + std::to_string(l);
        }
    }
    return "";
}

// n by n quads, crumpled, with one point that is not a number and one with
// w 2 when n > 1.
Mesh crumpledGrid(int n, unsigned seed)
{
    std::vector<HPoint> points;
    auto random = [&] { return (seed = seed * 1103515245u + 12345u) / 4294967296.0; };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) points.emplace_back(i + 0.3 * random(), j, 1e3 * random());
    std::vector<int> counts(static_cast<size_t>(n) * n, 4), ids;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            ids.insert(ids.end(), {a, a + 1, a + n + 2, a + n + 1});
        }
    if (n > 1) {
        points[5].y = std::nan("");
        points[7].w = 2.0;
    }
    Mesh m;
    EXPECT_TRUE(m.build(points, counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr));
    return m;
}

// The face tree, as built and as edits bring it up to date, holds every
// face as treeDifference says.
TEST(MeshModel, FaceTreeBoxesHoldTheirFaces)
{
    using hevra::geometry::FaceTree;
    for (int n : {1, 3, 40}) {
        const Mesh m = crumpledGrid(n, 7);
        const FaceTree& tree = m.faceTree();
        EXPECT_EQ(&tree, &m.faceTree());  // kept
        EXPECT_TRUE(tree.looseEdges(m).empty());
        EXPECT_EQ(treeDifference(m), "") << n;
    }

    // Edits keep the tree and bring it up to date: after each edit of a
    // random sequence, its undo and its redo (finding the faces around
    // moved points in the adjacency, or in the tree when there is none).
    using namespace hevra::geometry;
    for (const bool adjacency : {false, true}) {
        SCOPED_TRACE(adjacency ? "with the adjacency" : "without the adjacency");
        Mesh m = crumpledGrid(9, 3);
        // Two edges of no face.
        MeshAccess::edges(m).push_back(MeshEdge{0, 11, false});
        MeshAccess::edges(m).push_back(MeshEdge{40, 52, false});
        m.topologyChanged();
        if (adjacency) m.adjacency();
        unsigned seed = 99;
        auto rnd = [&](int n) {
            seed = seed * 1103515245u + 12345u;
            return n <= 0 ? 0 : static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
        };
        int kept = 0, loose = 0;
        for (int step = 0; step < 250; ++step) {
            SCOPED_TRACE(step);
            ASSERT_EQ(treeDifference(m), "");
            loose += !m.faceTree().looseEdges(m).empty();
            std::function<bool(Mesh&, MeshChange&, std::string*)> edit;
            const int kind = rnd(8);
            const int f = rnd(m.numFaces()), e = rnd(m.numEdges()), v = rnd(m.numVertices());
            if (kind <= 1) {
                // Points moved, near or far.
                std::vector<int> vs{v, rnd(m.numVertices())};
                const double reach = kind == 0 ? 2.0 : 1e5;
                std::vector<HPoint> to{HPoint(rnd(100) * reach / 100, rnd(7) - 3.0, rnd(9) * reach / 8),
                                       HPoint(rnd(11), -rnd(5) * reach / 4, 2.0)};
                edit = [=](Mesh& x, MeshChange& c, std::string* er) { return movePoints(x, vs, to, c, er); };
            } else if (kind == 2 && m.numFaces() > 0) {
                const int size = m.faceSize(f), a = rnd(size), b = (a + 1 + rnd(size - 1)) % size;
                std::vector<SplitPoint> path{SplitPoint::edgePoint(m.faceEdges(f)[a], 0.5),
                                             SplitPoint::edgePoint(m.faceEdges(f)[b], 0.25)};
                edit = [=](Mesh& x, MeshChange& c, std::string* er) { return splitPath(x, path, 1 + rnd(2), c, er); };
            } else if (kind == 3) {
                edit = [=](Mesh& x, MeshChange& c, std::string* er) { return subdivideEdges(x, {e}, 2, c, er); };
            } else if (kind == 4) {
                edit = [=](Mesh& x, MeshChange& c, std::string* er) { return collapseEdges(x, {e}, c, er); };
            } else if (kind == 5) {
                const bool clean = rnd(2) == 1;
                edit = [=](Mesh& x, MeshChange& c, std::string* er) { return deleteEdges(x, {e}, clean, c, er); };
            } else if (kind == 6) {
                edit = [=](Mesh& x, MeshChange& c, std::string* er) { return deleteVertices(x, {v}, c, er); };
            } else {
                const int w = rnd(m.numVertices());
                edit = [=](Mesh& x, MeshChange& c, std::string* er) {
                    return mergeVertices(x, {v, w}, 1.5, HMatrix(), c, er);
                };
            }
            MeshChange change;
            if (!edit(m, change, nullptr)) continue;
            kept += m.faceTreeIfBuilt() != nullptr;
            ASSERT_EQ(treeDifference(m), "") << "kind " << kind;
            if (rnd(3) == 0) {
                change.undo->revert(m);
                kept += m.faceTreeIfBuilt() != nullptr;
                ASSERT_EQ(treeDifference(m), "") << "undo of kind " << kind;
                change.undo->reapply(m);
                kept += m.faceTreeIfBuilt() != nullptr;
                ASSERT_EQ(treeDifference(m), "") << "redo of kind " << kind;
            }
        }
        EXPECT_GT(kept, 200);
        EXPECT_GT(loose, 50);
    }

    // Edits that add many faces make the tree poor: it is built again.
    Mesh split = crumpledGrid(4, 5);
    int dropped = 0;
    for (int step = 0; step < 100; ++step) {
        ASSERT_EQ(treeDifference(split), "") << step;
        const int f = step % split.numFaces(), n = split.faceSize(f);
        const std::vector<SplitPoint> path{SplitPoint::edgePoint(split.faceEdges(f)[0], 0.5),
                                           SplitPoint::edgePoint(split.faceEdges(f)[n / 2], 0.5)};
        MeshChange change;
        ASSERT_TRUE(splitPath(split, path, 1, change, nullptr)) << step;
        dropped += split.faceTreeIfBuilt() == nullptr;
    }
    EXPECT_GE(dropped, 1);
    EXPECT_LE(dropped, 2);

    // A change of the points drops the tree.
    Mesh m = twoQuads();
    EXPECT_EQ(m.faceTree().level(0)[0].hi[0], 2.0f);
    m.points()[2].x = 5;
    EXPECT_EQ(m.faceTree().level(0)[0].hi[0], 5.0f);
}

// A tree's loose edges are worked out when first asked for, by any number
// of readers at once; an edit the tree follows before then leaves them to
// be worked out from the mesh as it is after the edit.
TEST(MeshModel, FaceTreeLooseEdgesAreWorkedOutWhenAskedFor)
{
    using namespace hevra::geometry;
    Mesh m = crumpledGrid(9, 5);
    MeshAccess::edges(m).push_back(MeshEdge{0, 11, false});
    m.topologyChanged();
    const FaceTree* tree = &m.faceTree();
    MeshChange change;
    const std::vector<SplitPoint> path{SplitPoint::edgePoint(m.faceEdges(3)[0], 0.5),
                                       SplitPoint::edgePoint(m.faceEdges(3)[2], 0.5)};
    ASSERT_TRUE(splitPath(m, path, 1, change, nullptr));
    ASSERT_EQ(m.faceTreeIfBuilt(), tree);  // brought up to date, not built again

    std::vector<std::vector<int>> seen(4);
    std::vector<std::thread> readers;
    for (std::vector<int>& s : seen) readers.emplace_back([&m, &s] { s = m.faceTree().looseEdges(m); });
    for (std::thread& t : readers) t.join();
    const std::vector<int> loose = FaceTree::looseEdgesOf(m);
    EXPECT_EQ(loose.size(), 1u);
    for (const std::vector<int>& s : seen) EXPECT_EQ(s, loose);
    EXPECT_EQ(treeDifference(m), "");
}

// A big mesh's tree is built on several threads: it is the tree one thread
// builds, its leaves' boxes are the tightest single-precision boxes that
// hold their faces, and its loose edges are the edges of no face. The
// faces come in an order unrelated to their places (so that the sort has
// work), some points not numbers or with w 2.
TEST(MeshModel, FaceTreeOfABigMeshIsTightAndTheSameOnAnyNumberOfThreads)
{
    using hevra::geometry::FaceTree;
    using hevra::geometry::MeshAccess;
    using hevra::geometry::MeshEdge;
    const int n = 300;  // 90,000 faces
    const Mesh crumpled = crumpledGrid(n, 11);
    std::vector<int> counts, ids;
    for (int f = 0; f < crumpled.numFaces(); ++f) {
        const int g = static_cast<int>((static_cast<long long>(f) * 7919) % crumpled.numFaces());
        counts.push_back(crumpled.faceSize(g));
        ids.insert(ids.end(), crumpled.faceVertices(g), crumpled.faceVertices(g) + crumpled.faceSize(g));
    }
    // With points that are not numbers or whose w is not 1, and without
    // (the faces' boxes then made without looking for them).
    for (const bool odd : {true, false}) {
        SCOPED_TRACE(odd ? "odd points" : "no odd points");
        std::vector<HPoint> points = crumpled.points();
        if (odd) {
            points[4321].x = std::nan("");
            points[8765].w = 0.5;
        } else {
            points[5].y = 0.0;
            points[7].w = 1.0;
        }
        Mesh m;
        ASSERT_TRUE(m.build(points, counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr));
        for (int k = 0; k < 5; ++k) MeshAccess::edges(m).push_back(MeshEdge{k * 999, k * 999 + 1, false});
        m.topologyChanged();

        FaceTree one;
        oneapi::tbb::task_arena(1).execute([&] { one.build(m); });
        const FaceTree& tree = m.faceTree();
        ASSERT_EQ(treeDifference(m), "");
        ASSERT_EQ(tree.levels(), one.levels());
        for (int l = 0; l < tree.levels(); ++l)
            ASSERT_EQ(
                std::memcmp(tree.level(l).data(), one.level(l).data(), tree.level(l).size() * sizeof(FaceTree::Box)), 0)
                << "level " << l;
        std::vector<int> loose;
        std::vector<char> used(static_cast<size_t>(m.numEdges()), 0);
        for (int f = 0; f < m.numFaces(); ++f)
            for (int k = 0; k < m.faceSize(f); ++k) used[static_cast<size_t>(m.faceEdges(f)[k])] = 1;
        for (int e = 0; e < m.numEdges(); ++e)
            if (!used[static_cast<size_t>(e)]) loose.push_back(e);
        EXPECT_EQ(loose.size(), 5u);
        EXPECT_EQ(tree.looseEdges(m), loose);
        EXPECT_EQ(one.looseEdges(m), loose);

        const float inf = std::numeric_limits<float>::infinity();
        for (int leaf = 0; leaf < static_cast<int>(tree.level(0).size()); ++leaf) {
            int count = 0, oneCount = 0;
            const int* faces = tree.leafFaces(leaf, count);
            const int* oneFaces = one.leafFaces(leaf, oneCount);
            ASSERT_TRUE(std::equal(faces, faces + count, oneFaces, oneFaces + oneCount)) << "leaf " << leaf;
            double lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
            bool everything = false;
            for (int i = 0; i < count; ++i)
                for (int k = 0; k < m.faceSize(faces[i]); ++k) {
                    const HPoint& p = m.point(m.faceVertices(faces[i])[k]);
                    const double c[3] = {p.x, p.y, p.z};
                    for (int a = 0; a < 3; ++a) {
                        lo[a] = std::min(lo[a], c[a]);
                        hi[a] = std::max(hi[a], c[a]);
                        everything = everything || std::isnan(c[a]);
                    }
                    everything = everything || p.w != 1.0;
                }
            const FaceTree::Box& box = tree.level(0)[static_cast<size_t>(leaf)];
            for (int a = 0; a < 3; ++a) {
                float down = static_cast<float>(lo[a]), up = static_cast<float>(hi[a]);
                if (down > lo[a]) down = std::nextafter(down, -inf);
                if (up < hi[a]) up = std::nextafter(up, inf);
                ASSERT_EQ(box.lo[a], everything ? -inf : down) << "leaf " << leaf;
                ASSERT_EQ(box.hi[a], everything ? inf : up) << "leaf " << leaf;
            }
        }
    }

    // Faces at one place on the curve keep their order: with two points
    // far out the whole grid is one place (its point that is not a number
    // made one).
    std::vector<HPoint> points = crumpled.points();
    points[5].y = 0.0;
    points.emplace_back(1e9, 1e9, 1e9);
    points.emplace_back(-1e9, -1e9, -1e9);
    Mesh far;
    ASSERT_TRUE(far.build(points, counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr));
    int next = 0;
    far.faceTree().walk([](const FaceTree::Box&) { return true; },
                        [&](const int* faces, int count) {
                            for (int i = 0; i < count; ++i) EXPECT_EQ(faces[i], next++);
                            return next < 100000;
                        });
    EXPECT_EQ(next, far.numFaces());
}

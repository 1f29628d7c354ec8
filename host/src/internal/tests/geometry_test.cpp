// The framework's geometry over the host mesh: numbering, face-edge entries,
// map sets, the walk around a vertex and the face subdivision factory.
#include "geometry/edits/MeshEdits.h"
#include "internal/TmidBody.h"
#include "internal/TresultMesh.h"
#include "internal/tests/meshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace hevra::internal;
using hevra::geometry::Mesh;

namespace {

// Each edge used by at most two faces, in opposite directions when two.
void expectOrientedManifold(TpolyGeom& g)
{
    g.update(kUpdateAdjacency);
    std::map<int, std::vector<bool>> uses;
    for (int i = 0; i < g.nbFaceEdge(); ++i) {
        const int32_t entry = g.faceEdgeList()[i];
        uses[TpolyTopo::entryEdge(entry)].push_back(TpolyTopo::entryReversed(entry));
    }
    for (const auto& [edge, dirs] : uses) {
        ASSERT_LE(dirs.size(), 2u) << edge;
        if (dirs.size() == 2) {
            EXPECT_NE(dirs[0], dirs[1]) << edge;
        }
    }
}

TEST(TpolyGeom, KeepsTheHostNumberingAndMarksEntries)
{
    Mesh m = fixtures::grid(2, 1);
    auto g = TpolyGeom::fromMesh(m);
    ASSERT_EQ(g->nbVertex(), m.numVertices());
    ASSERT_EQ(g->nbEdge(), m.numEdges());
    ASSERT_EQ(g->nbFace(), m.numFaces());
    for (int f = 0; f < m.numFaces(); ++f) {
        ASSERT_EQ(g->faceOffset(f), m.faceOffset(f));
        ASSERT_EQ(g->faceSize(f), m.faceSize(f));
        for (int k = 0; k < m.faceSize(f); ++k) {
            const int32_t entry = g->faceEdgeList()[m.faceOffset(f) + k];
            EXPECT_EQ(TpolyTopo::entryEdge(entry), m.faceEdges(f)[k]);
            EXPECT_EQ(g->getStartVertex(entry), m.faceVertices(f)[k]);
            EXPECT_EQ(TpolyTopo::entryLast(entry), k + 1 == m.faceSize(f));
        }
    }
    // The second quad runs the shared edge 1-4 backwards: bit 31.
    EXPECT_TRUE(TpolyTopo::entryReversed(g->faceEdgeList()[7]));
    EXPECT_EQ(static_cast<uint32_t>(g->faceEdgeList()[7]), 0x80000000u | 0x40000000u | 1u);
    // Uv sets are map sets.
    ASSERT_EQ(g->nbMapSet(), 1);
    EXPECT_EQ(g->mapSet(0).name, "map1");
    EXPECT_EQ(g->faceVertexUV(0, 5), m.uvSet(0).faceVertexUV[5]);

    Mesh back;
    ASSERT_TRUE(g->toMesh(back));
    EXPECT_TRUE(back == m);
}

// An edit that grows faces leaves holes in the host's face tables; the
// framework sees the faces in face order all the same.
TEST(TpolyGeom, AMeshWithHolesConvertsAsItsPackedCopy)
{
    Mesh m = fixtures::grid(2, 1);
    int middle = -1;  // the edge between vertices 1 and 4, shared by both faces
    for (int e = 0; e < m.numEdges(); ++e)
        if (std::min(m.edge(e).v0, m.edge(e).v1) == 1 && std::max(m.edge(e).v0, m.edge(e).v1) == 4) middle = e;
    ASSERT_GE(middle, 0);
    hevra::geometry::MeshChange change;
    ASSERT_TRUE(
        hevra::geometry::splitPath(m, {hevra::geometry::SplitPoint::edgePoint(middle, 0.5)}, 1, change, nullptr));
    ASSERT_FALSE(m.isPacked());
    Mesh packed = m;
    packed.pack();
    ASSERT_TRUE(packed.isPacked());
    EXPECT_TRUE(packed == m);
    auto a = TpolyGeom::fromMesh(m), b = TpolyGeom::fromMesh(packed);
    ASSERT_EQ(a->nbFaceEdge(), b->nbFaceEdge());
    for (int i = 0; i < a->nbFaceEdge(); ++i) {
        EXPECT_EQ(a->faceEdgeList()[i], b->faceEdgeList()[i]) << i;
        EXPECT_EQ(a->mapSet(0).faceRef[i], b->mapSet(0).faceRef[i]) << i;
    }
    std::vector<HVector> na, nb;
    m.faceVertexNormals(na);
    packed.faceVertexNormals(nb);
    ASSERT_EQ(na.size(), static_cast<size_t>(m.numFaceVertices()));
    for (size_t i = 0; i < na.size(); ++i) EXPECT_EQ(na[i].z, nb[i].z) << i;
}

TEST(TpolyGeom, BufferOnlyReservesAndAppendsGrow)
{
    TpolyGeom g;
    g.vertexBuffer().buffer(100);
    g.edgeList().buffer(100);
    EXPECT_EQ(g.nbVertex(), 0);
    EXPECT_EQ(g.nbEdge(), 0);
    for (int i = 0; i < 3; ++i) g.appendVertex(i, i * i, 0);
    EXPECT_EQ(g.nbVertex(), 3);
    g.appendEdge(0, 1, true);
    g.appendEdge(1, 2, true);
    g.appendEdge(2, 0, true);
    g.bgnFace();
    for (int e = 0; e < 3; ++e) g.faceEdgeList().addLast(e);
    g.endLoop();
    g.endFace();
    EXPECT_EQ(g.nbFace(), 1);
    EXPECT_TRUE(TpolyTopo::entryLast(g.faceEdgeList()[2]));
    Mesh m;
    ASSERT_TRUE(g.toMesh(m));
    EXPECT_EQ(m.numFaces(), 1);
    EXPECT_FALSE(m.edge(0).smooth);  // the appendEdge flag: hard
}

double angleOf(const TpolyGeom& g, int v, int e)
{
    const TpolyEdge& ed = g.edge(e);
    const HPoint& a = g.vertex(v);
    const HPoint& b = g.vertex(ed.v0 == v ? ed.v1 : ed.v0);
    return std::atan2(b.y - a.y, b.x - a.x);
}

TEST(TvertexEdgeIterator, WalksCounterclockwiseFromTheLowestEdge)
{
    Mesh m = fixtures::grid(2, 2);
    auto g = TpolyGeom::fromMesh(m);
    g->update(kUpdateAdjacency);
    const int centre = 4;
    ASSERT_TRUE(g->isVertexTwoManifold(centre));
    TvertexEdgeIterator it(*g);
    it.reset(centre);
    ASSERT_EQ(it.nbLeft(), 4);
    EXPECT_EQ(it.edge(), g->vertexEdges(centre)[0]);
    std::vector<int> edges;
    for (; it.nbLeft() > 0; it.next()) {
        const int e = it.edge();
        edges.push_back(e);
        // The flag: the edge's first face is the face the walk comes from,
        // which lies clockwise of the edge.
        TedgeFaceIterator faces(*g);
        faces.reset(e);
        const HPoint c = g->getFaceCenterFromOffset(g->faceOffset(faces.face()));
        const double edgeAngle = angleOf(*g, centre, e);
        const double faceAngle = std::atan2(c.y - 1, c.x - 1);
        const double diff = std::remainder(faceAngle - edgeAngle, 2 * M_PI);
        EXPECT_EQ(it.direction(), diff < 0) << e;
    }
    for (size_t i = 1; i < edges.size(); ++i) {
        const double turn = std::remainder(angleOf(*g, centre, edges[i]) - angleOf(*g, centre, edges[i - 1]), 2 * M_PI);
        EXPECT_NEAR(turn, M_PI / 2, 1e-9);
    }
}

TEST(TvertexEdgeIterator, StartsABorderVertexWhereItsFaceLeavesIt)
{
    Mesh m = fixtures::grid(2, 1);
    auto g = TpolyGeom::fromMesh(m);
    g->update(kUpdateAdjacency);
    TvertexEdgeIterator it(*g);
    it.reset(1);
    std::vector<std::pair<int, int>> visited;
    for (; it.nbLeft() > 0; it.next()) {
        const TpolyEdge& e = g->edge(it.edge());
        visited.push_back({std::min(e.v0, e.v1), std::max(e.v0, e.v1)});
    }
    EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{1, 2}, {1, 4}, {0, 1}}));
    EXPECT_TRUE(g->isVertexTwoManifold(1));
    EXPECT_TRUE(g->isBorder(g->vertexEdges(1)[0]));
}

TEST(TvertexEdgeIterator, TwoFansAtOneVertexAreNotManifold)
{
    Mesh m;
    const int counts[] = {3, 3};
    const int ids[] = {0, 1, 2, 0, 3, 4};
    ASSERT_TRUE(m.build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, counts, 2, ids, 6, nullptr));
    auto g = TpolyGeom::fromMesh(m);
    g->update(kUpdateAdjacency);
    EXPECT_FALSE(g->isVertexTwoManifold(0));
    EXPECT_TRUE(g->isVertexTwoManifold(1));
}

TEST(TpolyGeom, RemovesUnusedVerticesKeepingOrder)
{
    TpolyGeom g;
    for (int i = 0; i < 5; ++i) g.appendVertex(i, 0, 0);
    g.appendEdge(1, 3, false);
    g.appendEdge(3, 4, false);
    g.appendEdge(4, 1, false);
    g.bgnFace();
    for (int e = 0; e < 3; ++e) g.faceEdgeList().addLast(e);
    g.endLoop();
    std::vector<int> map;
    g.remUnusedVertex(true, true, false, &map);
    EXPECT_EQ(map, (std::vector<int>{-1, 0, -1, 1, 2}));
    ASSERT_EQ(g.nbVertex(), 3);
    EXPECT_EQ(g.vertex(1).x, 3);
    EXPECT_EQ(g.edge(2).v0, 2);
    EXPECT_EQ(g.edge(2).v1, 0);
}

// Face subdivision.

struct SubdivisionCase {
    const char* what;
    bool cube;
    std::vector<int> faces;  // empty: the whole mesh
    int divisions;
    int vertices, edges, faceCount;
};

TEST(TpolySubdFaceAnyFty, CountsTable)
{
    const std::vector<SubdivisionCase> table = {
        {"cube once", true, {}, 1, 26, 48, 24},
        {"cube twice", true, {}, 2, 98, 192, 96},
        {"cube none", true, {}, 0, 8, 12, 6},
        {"cube negative", true, {}, -3, 8, 12, 6},
        // Two neighbouring faces of a 3 x 3 grid: 7 midpoints and 2 centres.
        {"grid two faces", false, {0, 1}, 1, 25, 24 + 7 + 8, 15},
        {"grid one face twice", false, {4}, 2, 16 + 5 + 16, 24 + 8 + 28, 8 + 16},
    };
    for (const SubdivisionCase& c : table) {
        SCOPED_TRACE(c.what);
        const Mesh source = c.cube ? fixtures::cube() : fixtures::grid(3, 3);
        TmidBody body(TpolyGeom::fromMesh(source));
        if (!c.faces.empty()) body.setFaceGroup(c.faces);
        BigTable<char> marks(static_cast<size_t>(source.numFaces()), c.faces.empty());
        for (int f : c.faces) marks[static_cast<size_t>(f)] = 1;
        long double pv = 0, pf = 0;
        TpolySubdFaceAnyFty::predictCounts(source, marks, std::max(c.divisions, 0), pv, pf);
        TpolySubdFaceAnyFty fty;
        fty.setDivisions(c.divisions);
        ASSERT_EQ(fty.doAction(&body), 0);
        TpolyGeom& g = *body.geom();
        EXPECT_EQ(g.nbVertex(), c.vertices);
        EXPECT_EQ(g.nbEdge(), c.edges);
        EXPECT_EQ(g.nbFace(), c.faceCount);
        EXPECT_EQ(static_cast<long long>(pv), c.vertices);
        EXPECT_EQ(static_cast<long long>(pf), c.faceCount);
        expectOrientedManifold(g);
        Mesh out;
        ASSERT_TRUE(g.toMesh(out));
        EXPECT_TRUE(out.isConsistent());
    }
}

TEST(TpolySubdFaceAnyFty, InterpolatesUvsAndKeepsTheRestOfTheMesh)
{
    TmidBody body(TpolyGeom::fromMesh(fixtures::grid(3, 3)));
    body.setFaceGroup({0, 1});
    TpolySubdFaceAnyFty fty;
    fty.setDivisions(1);
    ASSERT_EQ(fty.doAction(&body), 0);
    const TpolyGeom& g = *body.geom();
    // Every face-vertex's uv is its position over 3, as in the grid.
    for (int i = 0; i < g.nbFaceEdge(); ++i) {
        const HPoint& p = g.vertex(g.getStartVertex(g.faceEdgeList()[i]));
        const int uv = g.faceVertexUV(0, i);
        ASSERT_GE(uv, 0) << i;
        EXPECT_FLOAT_EQ(g.mapSet(0).u[uv], static_cast<float>(p.x / 3)) << i;
        EXPECT_FLOAT_EQ(g.mapSet(0).v[uv], static_cast<float>(p.y / 3)) << i;
    }
    // The faces after the group keep their order; those next to it gained
    // the midpoints of the shared edges.
    EXPECT_EQ(g.faceSize(8), 5);   // face 2, right of face 1
    EXPECT_EQ(g.faceSize(9), 5);   // face 3, above face 0
    EXPECT_EQ(g.faceSize(11), 4);  // face 5 touches nothing
}

// The subdivided mesh as the node gives it.
std::shared_ptr<const Mesh> subdivide(const Mesh& source, const std::vector<int>& faces, int divisions)
{
    TmidBody body(std::make_shared<const Mesh>(source));
    if (!faces.empty()) body.setFaceGroup(faces);
    TpolySubdFaceAnyFty fty;
    fty.setDivisions(divisions);
    EXPECT_EQ(fty.doAction(&body), 0);
    return body.takeMesh();
}

// A grid whose faces 1, 3, 5... have uvs of their own (a seam along every
// edge between two faces), shifted by 1 in u.
Mesh seamedGrid(int nx, int ny)
{
    Mesh m = fixtures::grid(nx, ny);
    std::vector<float> u = m.uvSet(0).u, v = m.uvSet(0).v;
    std::vector<int> counts, ids;
    for (int f = 0; f < m.numFaces(); ++f) {
        counts.push_back(m.faceSize(f));
        for (int k = 0; k < m.faceSize(f); ++k) {
            const int id = m.uvSet(0).faceVertexUV[static_cast<size_t>(m.faceOffset(f) + k)];
            if (f % 2 == 0) {
                ids.push_back(id);
                continue;
            }
            ids.push_back(static_cast<int>(u.size()));
            u.push_back(u[static_cast<size_t>(id)] + 1.0f);
            v.push_back(v[static_cast<size_t>(id)]);
        }
    }
    m.setUVs(0, u, v, nullptr);
    m.assignUVs(0, counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr);
    return m;
}

// Faces outside the group are copied in runs; a mesh whose face runs are
// not stored in face order (an edit grew a face) gives its packed copy's
// result bit for bit.
TEST(TpolySubdFaceAnyFty, AMeshWithHolesGivesThePackedCopysResult)
{
    Mesh m = fixtures::grid(4, 4);
    hevra::geometry::MeshChange change;
    ASSERT_TRUE(hevra::geometry::splitPath(m, {hevra::geometry::SplitPoint::edgePoint(m.faceEdges(5)[1], 0.5)}, 1,
                                           change, nullptr));
    ASSERT_FALSE(m.isPacked());
    Mesh packed = m;
    packed.pack();
    for (const std::vector<int>& group : {std::vector<int>{}, {0}, {10}, {5, 6}}) {
        const std::string a = fixtures::tableBytes(*subdivide(m, group, 1));
        EXPECT_TRUE(a == fixtures::tableBytes(*subdivide(packed, group, 1))) << group.size();
    }
}

// A big mesh is made in pieces, those far from the group copied on worker
// threads: its result is the one made face after face (that of the same
// mesh with a face run out of face order) bit for bit, with the group in
// one piece or several, at the ends of pieces, beside soft edges, seams,
// colours and edges not numbered in the order the faces meet them.
TEST(TpolySubdFaceAnyFty, ABigMeshMadeInPiecesGivesTheResultMadeFaceAfterFace)
{
    const int nx = 400, ny = 300;
    Mesh packed = seamedGrid(nx, ny);
    const int tint = packed.createColorSet("tint");
    for (int f = 0; f < packed.numFaces(); f += 3)
        packed.setFaceVertexColor(tint, packed.faceOffset(f) + 1, HColor(0.1f * static_cast<float>(f % 7), 0.5f, 1, 1));
    for (int e = 0; e < packed.numEdges(); e += 5) packed.setEdgeSmooth(e, true);
    // A face cut in two: its runs move to the end of the tables, the new
    // edge is numbered last.
    hevra::geometry::MeshChange change;
    ASSERT_TRUE(hevra::geometry::splitPath(packed,
                                           {hevra::geometry::SplitPoint::edgePoint(packed.faceEdges(70000)[0], 0.5),
                                            hevra::geometry::SplitPoint::edgePoint(packed.faceEdges(70000)[2], 0.5)},
                                           1, change, nullptr));
    Mesh faceAfterFace = packed;
    ASSERT_FALSE(faceAfterFace.isPacked());
    packed.pack();
    const int row = nx, last = packed.numFaces() - 1;
    for (const std::vector<int>& group : std::vector<std::vector<int>>{
             {0}, {16383}, {16384}, {5 * row + 7, 5 * row + 8, 6 * row + 7}, {70000}, {last}, {100, 50000, 110000}}) {
        SCOPED_TRACE(group.front());
        std::shared_ptr<const Mesh> made = subdivide(packed, group, 1);
        ASSERT_TRUE(made && made->isConsistent());
        EXPECT_TRUE(fixtures::tableBytes(*made) == fixtures::tableBytes(*subdivide(faceAfterFace, group, 1)));
    }
}

TEST(TpolySubdFaceAnyFty, FacesThatSharedAUvShareItAfter)
{
    struct Case {
        const char* what;
        Mesh mesh;
        int columns;  // of the grid
        std::vector<int> faces;
        int divisions;
        int uvs;
    };
    const std::vector<Case> table = {
        // One uv per vertex before, and after.
        {"two faces", fixtures::grid(3, 3), 3, {0, 1}, 1, 16 + 7 + 2},
        {"one face twice", fixtures::grid(3, 3), 3, {4}, 2, 16 + 5 + 16},
        // Two faces on either side of a seam: 6 + 4 uvs, a midpoint on each
        // side of the seam, 3 on the outer edges of each face, 2 centres.
        {"a seam", seamedGrid(2, 1), 2, {}, 1, 10 + 2 + 6 + 2},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<const Mesh> m = subdivide(c.mesh, c.faces, c.divisions);
        ASSERT_TRUE(m && m->isConsistent());
        EXPECT_EQ(static_cast<int>(m->uvSet(0).u.size()), c.uvs);
        // The values are kept: every face-vertex's u is its x over the
        // columns (one more on the odd faces' side of a seam).
        for (int f = 0; f < m->numFaces(); ++f)
            for (int k = 0; k < m->faceSize(f); ++k) {
                const int id = m->uvSet(0).faceVertexUV[static_cast<size_t>(m->faceOffset(f) + k)];
                ASSERT_GE(id, 0);
                const float u = m->uvSet(0).u[static_cast<size_t>(id)];
                const float x = static_cast<float>(m->point(m->faceVertices(f)[k]).x / c.columns);
                EXPECT_NEAR(u < x + 0.5f ? u : u - 1.0f, x, 1e-6f);
            }
    }
}

TEST(TpolySubdFaceAnyFty, ColoursAreMixedLikeUvs)
{
    // A colour per face-vertex: its vertex's x and y as red and green; the
    // first corner of the middle face has none.
    Mesh grid = fixtures::grid(3, 3);
    const int set = grid.createColorSet("tint");
    grid.createColorSet("other");
    for (int f = 0; f < grid.numFaces(); ++f)
        for (int k = 0; k < grid.faceSize(f); ++k) {
            const HPoint& p = grid.point(grid.faceVertices(f)[k]);
            grid.setFaceVertexColor(set, grid.faceOffset(f) + k,
                                    HColor(static_cast<float>(p.x), static_cast<float>(p.y), 0, 1));
        }
    grid.setFaceVertexColor(set, grid.faceOffset(4), HColor(-1, -1, -1, -1));
    std::shared_ptr<const Mesh> m = subdivide(grid, {}, 1);
    ASSERT_TRUE(m && m->isConsistent());
    ASSERT_EQ(m->numColorSets(), 2);
    EXPECT_EQ(m->colorSet(0).name, "tint");
    EXPECT_EQ(m->currentColorSet(), 0);
    int unset = 0;
    for (int f = 0; f < m->numFaces(); ++f)
        for (int k = 0; k < m->faceSize(f); ++k) {
            const int fv = m->faceOffset(f) + k;
            const HPoint& p = m->point(m->faceVertices(f)[k]);
            if (!m->colorSet(0).isSet(fv)) {
                ++unset;
                continue;
            }
            EXPECT_EQ(m->faceVertexColor(0, fv), HColor(static_cast<float>(p.x), static_cast<float>(p.y), 0, 1));
            EXPECT_FALSE(m->colorSet(1).isSet(fv));
        }
    // The corner itself, the two midpoints beside it (in two quads each) and
    // the face's centre (in its four quads).
    EXPECT_EQ(unset, 1 + 2 * 2 + 4);
}

TEST(TpolySubdFaceAnyFty, RefusesAResultTooLargeToHold)
{
    TmidBody body(TpolyGeom::fromMesh(fixtures::cube()));
    TpolyGeom* before = body.geom();
    TpolySubdFaceAnyFty fty;
    fty.setDivisions(12);  // 6 * 4^12 faces
    EXPECT_EQ(fty.doAction(&body), -1);
    EXPECT_EQ(body.geom(), before);
    EXPECT_EQ(body.geom()->nbFace(), 6);
}

TEST(ResultMeshes, AreKeptForTheNextResultOfAboutTheirSize)
{
    using hevra::geometry::MeshAccess;
    constexpr size_t MB = size_t(1) << 20;
    bigblocks::letGoOfKept();
    auto result = [](size_t expected) {
        std::shared_ptr<Mesh> m = newResultMesh(expected);
        FreshTables fresh;
        fresh.reserve(MeshAccess::points(*m), expected / sizeof(HPoint));
        fresh.faultIn();
        return m;
    };
    std::shared_ptr<Mesh> first = result(20 * MB);
    const HPoint* memory = first->points().data();
    first.reset();
    EXPECT_GE(bigblocks::keptBytes(), 20 * MB);
    // Up to twice the size needed (and 8 MB) is reused...
    std::shared_ptr<Mesh> second = result(10 * MB);
    EXPECT_EQ(second->points().data(), memory);
    EXPECT_EQ(second->numVertices(), 0);
    EXPECT_EQ(bigblocks::keptBytes(), 0u);
    second.reset();
    // ...more is let go of before a result is made, not held beside it.
    std::shared_ptr<Mesh> small = result(5 * MB);
    EXPECT_EQ(bigblocks::keptBytes(), 0u);
}

}  // namespace

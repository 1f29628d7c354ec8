// The framework's geometry over the host mesh: numbering, face-edge entries,
// map sets, the walk around a vertex and the face subdivision factory.
#include "geometry/edits/MeshEdits.h"
#include "internal/TmidBody.h"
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
        TmidBody body(TpolyGeom::fromMesh(c.cube ? fixtures::cube() : fixtures::grid(3, 3)));
        if (!c.faces.empty()) body.setFaceGroup(c.faces);
        std::vector<char> marks(static_cast<size_t>(body.geom()->nbFace()), c.faces.empty());
        for (int f : c.faces) marks[static_cast<size_t>(f)] = 1;
        long double pv = 0, pf = 0;
        TpolySubdFaceAnyFty::predictCounts(*body.geom(), marks, std::max(c.divisions, 0), pv, pf);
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

}  // namespace

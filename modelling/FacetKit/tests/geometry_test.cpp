// The dual and the triangle patch on the framework's geometry, without the host.
#include "TpolyDualFty.h"
#include "TpolyTriPatchFty.h"
#include "internal/tests/meshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace facetkit;
using hevra::geometry::Mesh;
namespace fixtures = hevra::internal::fixtures;

namespace {

// The mean of the vertices. For the convex closed shapes tested here it serves as an inside point.
HPoint centroid(const TpolyGeom& g)
{
    double x = 0, y = 0, z = 0;
    for (int v = 0; v < g.nbVertex(); ++v) {
        x += g.vertex(v).x;
        y += g.vertex(v).y;
        z += g.vertex(v).z;
    }
    return HPoint(x / g.nbVertex(), y / g.nbVertex(), z / g.nbVertex());
}

// Every edge used by two faces, once in each direction; faces facing away
// from the centroid.
void expectClosedAndOutwards(const TpolyGeom& g)
{
    // Maps each edge to its (forward, reversed) use counts. A closed, consistently wound mesh uses
    // every edge exactly once each way.
    std::map<int, std::pair<int, int>> uses;
    for (int i = 0; i < g.nbFaceEdge(); ++i) {
        const int32_t entry = g.faceEdgeList()[i];
        auto& u = uses[TpolyTopo::entryEdge(entry)];
        (TpolyTopo::entryReversed(entry) ? u.second : u.first)++;
    }
    EXPECT_EQ(static_cast<int>(uses.size()), g.nbEdge());
    for (const auto& [edge, u] : uses) EXPECT_EQ(u, std::make_pair(1, 1)) << edge;
    Mesh m;
    ASSERT_TRUE(g.toMesh(m));
    const HPoint c = centroid(g);
    // A face faces outward when its normal points away from the centroid; this check holds only
    // for convex shapes such as the cube and its duals.
    for (int f = 0; f < m.numFaces(); ++f) {
        const HPoint fc = g.getFaceCenterFromOffset(g.faceOffset(f));
        const HVector n = m.faceNormal(f);
        EXPECT_GT(n.x * (fc.x - c.x) + n.y * (fc.y - c.y) + n.z * (fc.z - c.z), 0.0) << f;
    }
}

// The largest |x| over all vertices. For the cube fixture (corners at ±1) that is 1; after two
// dual steps it is 1/3.
double halfSize(const TpolyGeom& g)
{
    double h = 0;
    for (int v = 0; v < g.nbVertex(); ++v) h = std::max(h, std::abs(g.vertex(v).x));
    return h;
}

// Runs the modifier through doAction on a fresh body, expects 0, and hands back the resulting
// geometry.
std::unique_ptr<TpolyGeom> dualSteps(const Mesh& m, int steps)
{
    TmidBody body(TpolyGeom::fromMesh(m));
    TpolyDualFty fty;
    fty.setSteps(steps);
    EXPECT_EQ(fty.doAction(&body), 0);
    return body.releaseGeom();
}

TEST(TpolyDualFty, ACubeGivesAnOctahedron)
{
    // Six faces give six vertices and eight corners give eight triangles; the twelve edges
    // correspond one for one.
    auto g = dualSteps(fixtures::cube(), 1);
    EXPECT_EQ(g->nbVertex(), 6);
    EXPECT_EQ(g->nbEdge(), 12);
    ASSERT_EQ(g->nbFace(), 8);
    for (int f = 0; f < 8; ++f) EXPECT_EQ(g->faceSize(f), 3);
    expectClosedAndOutwards(*g);
    // Vertex i is the centre of face i.
    EXPECT_EQ(g->vertex(0).z, -1.0);
    EXPECT_EQ(g->vertex(1).z, 1.0);
}

struct DualCase {
    const char* what;
    Mesh mesh;
    int steps;
    int vertices, edges, faces;
};

TEST(TpolyDualFty, CountsTable)
{
    Mesh oneFace = fixtures::grid(1, 1), twoFaces = fixtures::grid(2, 1);
    // A 3 x 3 grid has four inner vertices and so four quads over the nine cell centres. A 1 x 3
    // grid has no inner vertex, and one or two faces are below the three-face minimum. Zero or
    // negative steps leave the cube unchanged. Two steps, or 1001 clamped to 100, return to a
    // cube's counts.
    const std::vector<DualCase> table = {
        {"3 x 3 grid", fixtures::grid(3, 3), 1, 9, 12, 4},
        {"1 x 3 grid", fixtures::grid(1, 3), 1, 0, 0, 0},
        {"one face", oneFace, 1, 0, 0, 0},
        {"two faces", twoFaces, 1, 0, 0, 0},
        {"no steps", fixtures::cube(), 0, 8, 12, 6},
        {"negative steps", fixtures::cube(), -1, 8, 12, 6},
        {"two steps", fixtures::cube(), 2, 8, 12, 6},
        {"at most 100 steps", fixtures::cube(), 1001, 8, 12, 6},
    };
    for (const DualCase& c : table) {
        SCOPED_TRACE(c.what);
        auto g = dualSteps(c.mesh, c.steps);
        EXPECT_EQ(g->nbVertex(), c.vertices);
        EXPECT_EQ(g->nbEdge(), c.edges);
        EXPECT_EQ(g->nbFace(), c.faces);
    }
}

TEST(TpolyDualFty, TheGridDualIsAGridOverTheFaceCentres)
{
    // The grid cells are unit squares, so their centres fall at 0.5 + column and 0.5 + row, in
    // face order.
    auto g = dualSteps(fixtures::grid(3, 3), 1);
    ASSERT_EQ(g->nbFace(), 4);
    Mesh m;
    ASSERT_TRUE(g->toMesh(m));
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(m.faceSize(f), 4);
        EXPECT_NEAR(m.faceNormal(f).z, 1.0, 1e-12);
    }
    for (int v = 0; v < 9; ++v) {
        EXPECT_EQ(g->vertex(v).x, 0.5 + v % 3);
        EXPECT_EQ(g->vertex(v).y, 0.5 + v / 3);
    }
}

TEST(TpolyDualFty, StepsShrinkTheCube)
{
    auto twice = dualSteps(fixtures::cube(), 2);
    expectClosedAndOutwards(*twice);
    // The octahedron's face centres lie at (±1/3, ±1/3, ±1/3), so the second dual is a cube a
    // third the size.
    EXPECT_NEAR(halfSize(*twice), 1.0 / 3.0, 1e-12);
    // 1000 runs 100 steps: a cube 3^-50 the size.
    auto many = dualSteps(fixtures::cube(), 1000);
    EXPECT_EQ(many->nbFace(), 6);
    // Each pair of steps divides the size by 3; 50 pairs give 3^-50.
    EXPECT_NEAR(halfSize(*many) / std::pow(3.0, -50), 1.0, 1e-9);
}

TEST(TpolyDualFty, NonManifoldAndLowOrderVerticesGiveNoFace)
{
    // Two cubes sharing one corner: the shared corner is not two-manifold.
    Mesh m;
    std::vector<HPoint> p;
    std::vector<int> counts, ids;
    // The second cube's points are shifted by 2 on each axis, so its corner at (-1, -1, -1) lands
    // on the first cube's (1, 1, 1).
    for (int c = 0; c < 2; ++c) {
        Mesh one = fixtures::cube();
        const int base = static_cast<int>(p.size());
        for (const HPoint& q : one.points()) p.push_back(c == 0 ? q : HPoint(q.x + 2, q.y + 2, q.z + 2));
        for (int f = 0; f < one.numFaces(); ++f) {
            counts.push_back(4);
            for (int k = 0; k < 4; ++k) ids.push_back(base + one.faceVertices(f)[k]);
        }
    }
    // Vertex 6 of the first cube (1, 1, 1) and vertex 0 of the second are one.
    for (int& id : ids)
        if (id == 8) id = 6;
    for (int& id : ids)
        if (id > 8) --id;
    p.erase(p.begin() + 8);
    ASSERT_TRUE(m.build(p, counts.data(), 12, ids.data(), ids.size(), nullptr));
    auto g = dualSteps(m, 1);
    // The shared corner makes no face; the other seven corners of each cube are manifold and of
    // order three.
    EXPECT_EQ(g->nbFace(), 14);  // 7 corners of each cube
}

// Triangle patches.

std::unique_ptr<TpolyGeom> flatTriangle()
{
    // A right triangle in the XY plane with legs of 3 along X and Y.
    Mesh m;
    const int counts[] = {3};
    const int ids[] = {0, 1, 2};
    m.build({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, counts, 1, ids, 3, nullptr);
    return TpolyGeom::fromMesh(m);
}

// With faces, only those faces form the active group; result, when given, receives the return code
// of doAction.
std::unique_ptr<TpolyGeom> patch(std::unique_ptr<TpolyGeom> source, TpolyTriPatchFty& fty, int* result = nullptr,
                                 const std::vector<int>* faces = nullptr)
{
    TmidBody body(std::move(source));
    if (faces) body.setFaceGroup(*faces);
    const int r = fty.doAction(&body);
    if (result) *result = r;
    return body.releaseGeom();
}

TEST(TpolyTriPatchFty, AFlatTriangleGivesItsCornersAndMidpoints)
{
    TpolyTriPatchFty fty;
    auto g = patch(flatTriangle(), fty);
    ASSERT_EQ(g->nbVertex(), 6);
    const double expected[6][2] = {{0, 0}, {3, 0}, {0, 3}, {6, 0}, {3, 3}, {0, 6}};
    // Row by row from P0; the last row runs from P1 to P2.
    const double rows[6][2] = {{0, 0}, {1.5, 0}, {0, 1.5}, {3, 0}, {1.5, 1.5}, {0, 3}};
    (void)expected;
    for (int v = 0; v < 6; ++v) {
        EXPECT_NEAR(g->vertex(v).x, rows[v][0], 1e-5) << v;
        EXPECT_NEAR(g->vertex(v).y, rows[v][1], 1e-5) << v;
        EXPECT_EQ(g->vertex(v).z, 0.0) << v;
    }
    // For n = 1 there are (n + 1)^2 = 4 faces; hole drops the one inverted triangle, leaving 3.
    EXPECT_EQ(g->nbFace(), 4);
    Mesh m;
    ASSERT_TRUE(g->toMesh(m));
    for (int f = 0; f < 4; ++f) EXPECT_NEAR(m.faceNormal(f).z, 1.0, 1e-6) << f;
    EXPECT_TRUE(m.isConsistent());

    fty.hole = 1;
    EXPECT_EQ(patch(flatTriangle(), fty)->nbFace(), 3);
}

TEST(TpolyTriPatchFty, ColoursAreMixedOverThePatch)
{
    // Corners red, green and blue; with `missing` the third has no colour,
    // and neither has any point it has a share in.
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing);
        Mesh m;
        const int counts[] = {3};
        const int ids[] = {0, 1, 2};
        m.build({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, counts, 1, ids, 3, nullptr);
        const int set = m.createColorSet("tint");
        m.setFaceVertexColor(set, 0, HColor(1, 0, 0, 1));
        m.setFaceVertexColor(set, 1, HColor(0, 1, 0, 1));
        if (!missing) m.setFaceVertexColor(set, 2, HColor(0, 0, 1, 1));
        TpolyTriPatchFty fty;
        auto g = patch(TpolyGeom::fromMesh(m), fty);
        Mesh out;
        ASSERT_TRUE(g->toMesh(out));
        ASSERT_EQ(out.numColorSets(), 1);
        EXPECT_EQ(out.colorSet(0).name, "tint");
        EXPECT_EQ(out.currentColorSet(), 0);
        // The points row by row: P0, the middles of P0 P1 and P0 P2, P1,
        // the middle of P1 P2, P2.
        const HColor expected[6] = {{1, 0, 0, 1}, {0.5f, 0.5f, 0, 1}, {0.5f, 0, 0.5f, 1},
                                    {0, 1, 0, 1}, {0, 0.5f, 0.5f, 1}, {0, 0, 1, 1}};
        // The points whose w is above 0: the middle of P0 P2, the middle of P1 P2, and P2 itself.
        const bool sharesInP2[6] = {false, false, true, false, true, true};
        for (int f = 0; f < out.numFaces(); ++f)
            for (int k = 0; k < out.faceSize(f); ++k) {
                const int v = out.faceVertices(f)[k], fv = out.faceOffset(f) + k;
                if (missing && sharesInP2[v])
                    EXPECT_FALSE(out.colorSet(0).isSet(fv)) << v;
                else
                    EXPECT_EQ(out.faceVertexColor(0, fv), expected[v]) << v;
            }
    }
}

TEST(TpolyTriPatchFty, ZeroDivisionsChangeNothing)
{
    TpolyTriPatchFty fty;
    fty.divisions = 0;
    TmidBody body(flatTriangle());
    TpolyGeom* before = body.geom();
    EXPECT_EQ(fty.doAction(&body), 0);
    // The body still holds the same geometry object, so nothing was replaced.
    EXPECT_EQ(body.geom(), before);
    EXPECT_EQ(before->nbVertex(), 3);
}

TEST(TpolyTriPatchFty, CountsTable)
{
    struct Row {
        int n;
        bool hole;
    };
    for (Row r : {Row{1, false}, Row{1, true}, Row{2, false}, Row{3, true}, Row{7, false}}) {
        SCOPED_TRACE(r.n);
        TpolyTriPatchFty fty;
        fty.divisions = r.n;
        fty.hole = r.hole;
        // A quad: two host triangles, each patched on its own.
        auto g = patch(TpolyGeom::fromMesh(fixtures::grid(1, 1)), fty);
        EXPECT_EQ(g->nbVertex(), 2 * (r.n + 2) * (r.n + 3) / 2);
        EXPECT_EQ(g->nbFace(), 2 * (r.hole ? (r.n + 1) * (r.n + 2) / 2 : (r.n + 1) * (r.n + 1)));
        EXPECT_EQ(g->nbEdge(), 2 * 3 * (r.n + 1) * (r.n + 2) / 2);
        Mesh m;
        ASSERT_TRUE(g->toMesh(m));
        EXPECT_TRUE(m.isConsistent());
    }
}

TEST(TpolyTriPatchFty, UnselectedFacesDisappear)
{
    TpolyTriPatchFty fty;
    const std::vector<int> faces = {1};
    auto g = patch(TpolyGeom::fromMesh(fixtures::grid(2, 1)), fty, nullptr, &faces);
    // Only face 1, the right-hand cell, is patched: two triangles of six points each.
    EXPECT_EQ(g->nbVertex(), 12);
    for (int v = 0; v < g->nbVertex(); ++v) EXPECT_GE(g->vertex(v).x, 1.0 - 1e-6);
}

TEST(TpolyTriPatchFty, ZeroFlatnessStaysInThePlane)
{
    auto source = flatTriangle();
    source->update(kUpdateAll);
    // Corner normals tilted away from the plane.
    for (int i = 0; i < 3; ++i) source->normalBuffer()[source->normalIndex(i)] = T3dFltVector(0.6f, 0.0f, 0.8f);
    TpolyTriPatchFty fty;
    fty.divisions = 3;
    fty.flatness = 0.0f;
    auto flat = patch(std::move(source), fty);
    for (int v = 0; v < flat->nbVertex(); ++v) EXPECT_EQ(flat->vertex(v).z, 0.0) << v;

    // The same normals with flatness 1 lift the inside off the plane.
    source = flatTriangle();
    source->update(kUpdateAll);
    for (int i = 0; i < 3; ++i) source->normalBuffer()[source->normalIndex(i)] = T3dFltVector(0.6f, 0.0f, 0.8f);
    fty.flatness = 1.0f;
    auto curved = patch(std::move(source), fty);
    double most = 0;
    for (int v = 0; v < curved->nbVertex(); ++v) most = std::max(most, std::abs(curved->vertex(v).z));
    EXPECT_GT(most, 0.01);
}

TEST(TpolyTriPatchFty, AnOversizedRequestIsRefused)
{
    TpolyTriPatchFty fty;
    // (10001)^2 faces is above kMaxResultElements, so the call returns -1 before anything is made.
    fty.divisions = 10000;  // about 10^8 faces
    int result = 0;
    TmidBody body(flatTriangle());
    TpolyGeom* before = body.geom();
    result = fty.doAction(&body);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(body.geom(), before);
    // divisions is widened to long long before n + 2, so the largest int does not overflow.
    fty.divisions = 2147483647;
    EXPECT_EQ(fty.doAction(&body), -1);
}

TEST(TpolyTriPatchFty, FacesTooLargeForCornerPositionsAreLeftOut)
{
    // A 40,000-gon (a circle) and a triangle: only the triangle is patched.
    const int big = 40000;
    std::vector<HPoint> p;
    std::vector<int> counts = {big, 3}, ids;
    for (int i = 0; i < big; ++i) {
        const double a = 2 * M_PI * i / big;
        p.push_back(HPoint(std::cos(a), std::sin(a), 0));
        ids.push_back(i);
    }
    p.insert(p.end(), {HPoint(5, 0, 0), HPoint(6, 0, 0), HPoint(5, 1, 0)});
    ids.insert(ids.end(), {big, big + 1, big + 2});
    Mesh m;
    ASSERT_TRUE(m.build(p, counts.data(), 2, ids.data(), ids.size(), nullptr));
    TpolyTriPatchFty fty;
    auto g = patch(TpolyGeom::fromMesh(m), fty);
    // The 40,000-gon is above kMaxFaceSize and skipped, so only the triangle's 6 points and 4
    // faces (n = 1) remain.
    EXPECT_EQ(g->nbVertex(), 6);
    EXPECT_EQ(g->nbFace(), 4);
    for (int v = 0; v < 6; ++v) EXPECT_GE(g->vertex(v).x, 5.0);
}

TEST(TpolyTriPatchFty, NoActiveFaceGroupIsRefused)
{
    TpolyTriPatchFty fty;
    // A default body has no active face group, so action returns -1.
    TmidBody body;
    EXPECT_EQ(fty.doAction(&body), -1);
}

}  // namespace

// Large results are made on the memory of the last one let go of; what was
// there before leaves no trace (a patch after a subdivision with more uv
// and colour sets, and the other way round).
TEST(Results, AreTheSameOnTheMemoryOfAnEarlierOne)
{
    // Subdivision and patching alternate, so each result is built on memory another one has just
    // given back. Each must match, byte for byte, the same result made before.
    Mesh grid = fixtures::grid(160, 160);  // results of more than 8 MB
    Mesh coloured = grid;
    coloured.createUVSet("second");
    coloured.setVertexColor(coloured.createColorSet("paint"), 7, HColor(0.5f, 0.25f, 1, 1));
    auto subdivide = [](const Mesh& source) {
        TmidBody body(std::make_shared<const Mesh>(source));
        TpolySubdFaceAnyFty fty;
        EXPECT_EQ(fty.doAction(&body), 0);
        return fixtures::tableBytes(*body.takeMesh());
    };
    auto patchCube = [] {
        TpolyTriPatchFty fty;
        fty.divisions = 110;
        TmidBody body(TpolyGeom::fromMesh(fixtures::cube()));
        EXPECT_EQ(fty.doAction(&body), 0);
        return fixtures::tableBytes(*body.takeMesh());
    };
    const std::string plain = subdivide(grid), patched = patchCube();
    // The extra uv and colour sets make the coloured subdivision larger, so a later patch reuses
    // memory that held more tables.
    EXPECT_EQ(subdivide(coloured).size() > plain.size(), true);
    EXPECT_TRUE(patchCube() == patched);
    EXPECT_TRUE(subdivide(grid) == plain);
    subdivide(coloured);
    // A patch made just after the larger coloured subdivision must still match the first one.
    EXPECT_TRUE(patchCube() == patched);
}

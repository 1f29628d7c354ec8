// The polygon editing built-ins through command text: counts, positions,
// consistency, exact undo and redo, refusals, vertex offsets, selection.
#include "testing/EngineFixture.h"

#include "geometry/Mesh.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"

#include <hevra/HDagPath.h>
#include <hevra/HFnMesh.h>
#include <hevra/HItMeshPolygon.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>

using namespace hevra;
using namespace hevra::testing;
using lang::Value;

namespace {

class PolyEdit : public EngineTest {
protected:
    // Tests find the grid's edges by their end vertices through edge(), not by fixed ids.
    static void makeGrid(int nx, int ny) { makeGridMesh(nx, ny); }
    // "mesh1": a unit cube, vertices 0-3 at z = 0, 4-7 above them.
    static void makeCube()
    {
        // Each face lists its corners counter-clockwise as seen from outside, so normals point
        // out. Face 0 is 0 3 2 1 at z = 0 with normal −z; face 1 is 4 5 6 7 with normal +z.
        HPointArray p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        HFnMesh fn;
        HStatus st;
        fn.create(8, 6, p, HIntArray{4, 4, 4, 4, 4, 4},
                  HIntArray{0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7}, HObject::kNullObj,
                  &st);
        ASSERT_TRUE(st);
    }
    static const geometry::Mesh& mesh()
    {
        // The reference stays tied to the shape, so a read after a command sees the edited mesh.
        return scene::MeshShapeNode::of(scene::Scene::active().findNode("mesh1Shape"))->mesh();
    }
    static int edge(int a, int b)
    {
        // A linear search matches the pair in either direction. A missing edge fails the test and
        // gives −1, which later becomes an unknown component name.
        const geometry::Mesh& m = mesh();
        for (int e = 0; e < m.numEdges(); ++e)
            if ((m.edge(e).v0 == a && m.edge(e).v1 == b) || (m.edge(e).v0 == b && m.edge(e).v1 == a)) return e;
        ADD_FAILURE() << "no edge " << a << "-" << b;
        return -1;
    }
    static std::string e(int a, int b) { return "mesh1.e[" + std::to_string(edge(a, b)) + "]"; }
    // A start or end of multiSliceSplit (edge, parameter) snapped to vertex v
    // through its edge to w.
    static std::string snapAt(int v, int w)
    {
        // The parameter is 0 when v is the edge's v0 and 1 when it is v1, so the end always lands
        // on v.
        const int x = edge(v, w);
        return std::to_string(x) + ", " + (mesh().edge(x).v0 == v ? "0" : "1");
    }
};

// A row holds a name for the trace and a maker for mesh1. It also holds the command text, the
// expected counts, and pairs of a vertex index with its expected position.
struct Row {
    const char* name;
    std::function<void()> make;
    std::function<std::string()> text;
    int vertices, edges, faces;
    std::vector<std::pair<int, std::array<double, 3>>> positions;
};

TEST_F(PolyEdit, EveryCommandCountsPositionsUndoAndRedo)
{
    // grid(nx, ny) captures the sizes in a maker for a row.
    auto grid = [](int nx, int ny) { return [nx, ny] { makeGrid(nx, ny); }; };
    // Worked counts for the rows below with no code line of their own. polyCollapseEdge joins
    // edges 0–1 and 1–2 into one vertex at x = 1, so 8 − 2 = 6 vertices. polyMergeVertex joins
    // vertices 1 and 4, which lie within -d 1.5, at their middle (1, 0.5, 0). polyDelEdge -cv on
    // removes the middle edge and its two ends, so old vertex 2 becomes vertex 1 at (2, 0, 0).
    // polySubdivideEdge -dv 3 adds three vertices on one edge, the middle one at x = 0.5.
    const std::vector<Row> rows = {
        {"polySplit across a strip",
         grid(3, 1),
         [] {
             // This cuts across all four upright edges of the 3 by 1 strip at their middles. That
             // gives 8 + 4 = 12 vertices, 10 + 4 + 3 = 17 edges (four extra halves and three cuts)
             // and 3 + 3 = 6 faces.
             return "select -r mesh1; polySplit -ch on -s 1 -ep " + std::to_string(edge(0, 4)) + " 0.5 -ep " +
                    std::to_string(edge(1, 5)) + " 0.5 -ep " + std::to_string(edge(2, 6)) + " 0.5 -ep " +
                    std::to_string(edge(3, 7)) + " 0.5";
         },
         12,
         17,
         6,
         {{8, {0, 0.5, 0}}}},
        {"polySplit around a cube's band",
         [] { makeCube(); },
         [] {
             // The list ends on the first edge again to close the loop round the four sides. That
             // gives 8 + 4 = 12 vertices, 12 + 4 + 4 = 20 edges and 6 + 4 = 10 faces.
             std::string t = "polySplit -s 1";
             for (auto p : {std::array<int, 2>{0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 4}})
                 t += " -ep " + std::to_string(edge(p[0], p[1])) + " 0.5";
             return t + " mesh1";
         },
         12,
         20,
         10,
         {{9, {1, 0, 0.5}}}},
        {"polySplit with a face point and 2 subdivisions",
         grid(1, 1),
         [] {
             // The split goes edge point, then a face point in the middle, then edge point. With
             // -s 2 the two cut segments each gain a vertex, so 4 + 3 + 2 = 9, and vertex 7 halves
             // the lower segment at y = 0.25.
             return "polySplit -s 2 -ep " + std::to_string(edge(0, 1)) + " 0.5 -fp 0 0.5 0.5 0 -ep " +
                    std::to_string(edge(2, 3)) + " 0.5 mesh1";
         },
         9,
         10,
         2,
         {{5, {0.5, 0.5, 0}}, {7, {0.5, 0.25, 0}}}},
        {"polySubdivideEdge",
         grid(1, 1),
         [] { return "polySubdivideEdge -ch 1 -ws 0 -s 0 -dv 3 " + e(0, 1); },
         7,
         7,
         1,
         {{5, {0.5, 0, 0}}}},
        {"multiSliceSplit",
         grid(3, 1),
         [] {
             // This builds the four parallel lists that multiSliceSplit takes: the edge ids, each
             // edge's v0, and the lower and upper vertex of each pair.
             std::string es, v0, a, b;
             for (auto p : {std::array<int, 2>{0, 4}, {1, 5}, {2, 6}, {3, 7}}) {
                 const int x = edge(p[0], p[1]);
                 const std::string sep = es.empty() ? "" : ", ";
                 es += sep + std::to_string(x);
                 v0 += sep + std::to_string(mesh().edge(x).v0);
                 a += sep + std::to_string(p[0]);
                 b += sep + std::to_string(p[1]);
             }
             // Three slices put three vertices on each of the four edges, 8 + 12 = 20, and split
             // each of the three cells into four, 12 faces. Edges come to 10 + 12 + 9 = 31, and
             // vertex 8 sits a quarter of the way up the first edge.
             return "multiSliceSplit(\"mesh1Shape\", 3, 1, 1, {" + es + "}, {" + v0 + "}, {" + a + "}, {" + b +
                    "}, {0.5, 0.5, 0.5, 0.5}, -1, -1, -1, -1)";
         },
         20,
         31,
         12,
         {{8, {0, 0.25, 0}}}},
        {"multiSliceSplit without edges cuts straight between its snapped ends",
         grid(1, 1),
         [] {
             // With no edges, only ends snapped onto vertices 0 and 3, one cut runs across the
             // quad between them. With 2 subdivisions it gains one vertex at its middle, (0.5,
             // 0.5, 0).
             return "multiSliceSplit(\"mesh1Shape\", 3, 1, 2, {}, {}, {}, {}, {}, " + snapAt(0, 1) + ", " +
                    snapAt(3, 1) + ")";
         },
         5,
         6,
         2,
         {{4, {0.5, 0.5, 0}}}},
        {"multiSliceSplit without edges or snapped ends cuts nothing",
         grid(1, 1),
         [] { return std::string("multiSliceSplit(\"mesh1Shape\", 2, 0, 1, {}, {}, {}, {}, {}, -1, -1, -1, -1)"); },
         4,
         4,
         1,
         {{3, {1, 1, 0}}}},
        {"polyCollapseEdge",
         grid(3, 1),
         [] { return "select -r " + e(0, 1) + " " + e(1, 2) + "; polyCollapseEdge -ch on"; },
         6,
         8,
         3,
         {{0, {1, 0, 0}}}},
        {"polyMergeVertex",
         grid(2, 1),
         [] { return "polyMergeVertex -d 1.5 -ch on mesh1.vtx[1] mesh1.vtx[4]"; },
         5,
         6,
         2,
         {{1, {1, 0.5, 0}}}},
        {"polyDelEdge -cv off", grid(2, 1), [] { return "polyDelEdge -ch on -cv off " + e(1, 4); }, 6, 6, 1, {}},
        {"polyDelEdge -cv on",
         grid(2, 1),
         [] { return "polyDelEdge -ch on -cv on " + e(1, 4); },
         4,
         4,
         1,
         {{1, {2, 0, 0}}}},
        {"polyDelVertex with two edges",
         grid(1, 1),
         [] { return "select -r mesh1.vtx[0]; polyDelVertex -ch on"; },
         3,
         3,
         1,
         {{0, {1, 0, 0}}}},
        {"polyDeleteVertex inside",
         grid(2, 2),
         [] { return "polyDeleteVertex mesh1.vtx[4]"; },
         8,
         8,
         1,
         {{4, {2, 1, 0}}}},
        {"polyMapCut",
         [] { makeCube(); },
         [] { return "polyMapCut " + e(4, 5) + " " + e(5, 6) + " " + e(6, 7) + " " + e(7, 4); },
         8,
         12,
         6,
         {}},
        {"move -r -os",
         grid(1, 1),
         [] { return "move -r -os 0 0 2 mesh1.vtx[3] mesh1.e[0]"; },
         4,
         4,
         1,
         {{0, {0, 0, 2}}, {1, {1, 0, 2}}, {3, {1, 1, 2}}, {2, {0, 1, 0}}}},
        {"move -a -ws", grid(1, 1), [] { return "move -a -ws 5 5 5 mesh1.vtx[2]"; }, 4, 4, 1, {{2, {5, 5, 5}}}},
        {"setAttr of a vertex offset",
         grid(1, 1),
         [] { return "polyMoveVertex; setAttr mesh1.pt[1] 0 0.5 0"; },
         4,
         4,
         1,
         {{1, {1, 0.5, 0}}}},
    };
    // Each row starts from a reset session, so undo and redo cover only that row's command.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        engine::resetSession();
        r.make();
        const geometry::Mesh before = mesh();
        // The text is built after make, since the edge ids come from the new mesh.
        const std::string text = r.text();
        Ran ran = run(text);
        ASSERT_TRUE(ran.ok) << text << ": " << ran.error;
        std::string why;
        // isConsistent explains any failure through why.
        EXPECT_TRUE(mesh().isConsistent(&why)) << why;
        EXPECT_EQ(mesh().numVertices(), r.vertices);
        EXPECT_EQ(mesh().numEdges(), r.edges);
        EXPECT_EQ(mesh().numFaces(), r.faces);
        EXPECT_EQ(value("getAttr mesh1Shape.faceCount"), Value(r.faces));
        for (const auto& p : r.positions) {
            ASSERT_LT(p.first, mesh().numVertices());
            EXPECT_NEAR(mesh().point(p.first).x, p.second[0], 1e-12) << p.first;
            EXPECT_NEAR(mesh().point(p.first).y, p.second[1], 1e-12) << p.first;
            EXPECT_NEAR(mesh().point(p.first).z, p.second[2], 1e-12) << p.first;
        }
        const geometry::Mesh after = mesh();
        ASSERT_TRUE(run("undo").ok);
        // Undo must give back a mesh equal to the copy taken before, and redo one equal to the
        // copy taken after.
        EXPECT_TRUE(mesh() == before);
        ASSERT_TRUE(run("redo").ok);
        EXPECT_TRUE(mesh() == after);
    }
}

struct Refusal {
    const char* name;
    std::function<std::string()> text;
    const char* message;
};

TEST_F(PolyEdit, BadInputIsRefusedAndChangesNothing)
{
    // One 3 by 1 grid serves every row, and each refusal must leave it equal to the copy in
    // before.
    makeGrid(3, 1);
    // Edges 0–4 and 3–7 are the strip's two ends and share no face. (1.0/0) gives infinity and is
    // refused like 1.5. 20000000 divisions pass the 16000000 named in the error. Ends snapped onto
    // vertices 0 and 7 lie in different cells.
    const std::vector<Refusal> rows = {
        {"unknown edge", [] { return std::string("polySplit -ep 99 0.5 mesh1"); }, "does not exist"},
        {"parameter outside", [] { return "polySplit -ep " + std::to_string(edge(0, 4)) + " 1.5 mesh1"; }, "0 to 1"},
        {"parameter not finite", [] { return "polySplit -ep " + std::to_string(edge(0, 4)) + " (1.0/0) mesh1"; },
         "0 to 1"},
        {"no common face",
         [] {
             return "polySplit -ep " + std::to_string(edge(0, 4)) + " 0.5 -ep " + std::to_string(edge(3, 7)) +
                    " 0.5 mesh1";
         },
         "share no face"},
        {"face point outside its face",
         [] {
             return "polySplit -ep " + std::to_string(edge(0, 1)) + " 0.5 -fp 0 5 5 0 -ep " +
                    std::to_string(edge(4, 5)) + " 0.5 mesh1";
         },
         "The face point (5, 5, 0) lies outside face 0."},
        {"subdivisions below 1", [] { return "polySplit -s 0 -ep 0 0.5 mesh1"; }, "at least 1"},
        {"no points", [] { return std::string("polySplit mesh1"); }, "points of the split"},
        {"divisions below 1", [] { return "polySubdivideEdge -dv 0 " + e(0, 1); }, "at least 1"},
        {"too many vertices", [] { return "polySubdivideEdge -dv 20000000 " + e(0, 1); }, "16000000"},
        {"unknown component", [] { return std::string("polyCollapseEdge mesh1.e[99]"); }, "No object matches"},
        {"unequal lists",
         [] {
             return std::string(
                 "multiSliceSplit(\"mesh1\", 2, 1, 1, {0, 1}, {0}, {0, 1}, {4, 5}, {0.5, 0.5}, -1, -1, -1, -1)");
         },
         "same length"},
        {"edge not matching its vertices",
         [] {
             return "multiSliceSplit(\"mesh1\", 2, 1, 1, {" + std::to_string(edge(1, 5)) +
                    "}, {3}, {1}, {5}, {0.5}, -1, -1, -1, -1)";
         },
         "do not match"},
        {"no slices",
         [] {
             const int x = edge(1, 5);
             return "multiSliceSplit(\"mesh1\", 0, 1, 1, {" + std::to_string(x) + "}, {" +
                    std::to_string(mesh().edge(x).v0) + "}, {1}, {5}, {0.5}, -1, -1, -1, -1)";
         },
         "at least 1"},
        {"snapped ends without edges or a common face",
         [] {
             return "multiSliceSplit(\"mesh1\", 1, 1, 1, {}, {}, {}, {}, {}, " + snapAt(0, 1) + ", " + snapAt(7, 6) +
                    ")";
         },
         "share no face"},
        {"move not finite", [] { return std::string("move -r (1.0/0) 0 0 mesh1.vtx[0]"); }, "finite"},
        {"offset of an unknown vertex", [] { return std::string("setAttr mesh1.pt[99] 1 2 3"); }, "no vertex 99"},
    };
    const geometry::Mesh before = mesh();
    for (const Refusal& r : rows) {
        SCOPED_TRACE(r.name);
        Ran ran = run(r.text());
        EXPECT_FALSE(ran.ok);
        EXPECT_NE(ran.error.find(r.message), std::string::npos) << ran.error;
        EXPECT_TRUE(mesh() == before);
    }
}

TEST_F(PolyEdit, ConnectedInMeshIsRefusedNamingBakeHistory)
{
    makeGrid(1, 1);
    makeGrid(1, 1);  // mesh2
    scene::Scene& sc = scene::Scene::active();
    scene::PlugRef in, out;
    // When shapes have no inMesh plug the test is skipped rather than failed.
    if (!sc.findPlug("mesh1Shape.inMesh", &in) || !sc.findPlug("mesh2Shape.outMesh", &out))
        GTEST_SKIP() << "meshes have no inMesh here";
    // mesh2 now drives mesh1, so editing mesh1 directly is refused, and the error points to
    // bakeHistory.
    ASSERT_TRUE(scene::edit::connect(out, in));
    Ran ran = run("polySubdivideEdge -dv 1 mesh1.e[0]");
    EXPECT_FALSE(ran.ok);
    EXPECT_NE(ran.error.find("bakeHistory"), std::string::npos) << ran.error;
}

TEST_F(PolyEdit, VertexOffsetsFollowSetAttrAndResetOnTopologyEdits)
{
    makeGrid(1, 1);
    EXPECT_EQ(value("getAttr mesh1.pt[1]"), Value(std::vector<double>{0, 0, 0}));
    // An offset adds to the point: 1 + 0.25 = 1.25.
    ASSERT_TRUE(run("setAttr mesh1.pt[1] 0.25 0 0").ok);
    ASSERT_TRUE(run("setAttr mesh1.pt[1] 0.5 0 0").ok);  // moves by the change
    // Changing the offset from 0.25 to 0.5 moves the point 0.25 further, to 1.5.
    EXPECT_DOUBLE_EQ(mesh().point(1).x, 1.5);
    EXPECT_EQ(value("getAttr mesh1Shape.pt[1]"), Value(std::vector<double>{0.5, 0, 0}));
    ASSERT_TRUE(run("undo").ok);
    EXPECT_DOUBLE_EQ(mesh().point(1).x, 1.25);
    EXPECT_EQ(value("getAttr mesh1.pt[1]"), Value(std::vector<double>{0.25, 0, 0}));
    // A topology edit zeroes the offsets but leaves the positions where they are.
    ASSERT_TRUE(run("polySubdivideEdge -dv 1 mesh1.e[1]").ok);
    EXPECT_DOUBLE_EQ(mesh().point(1).x, 1.25);  // the position stays
    EXPECT_EQ(value("getAttr mesh1.pt[1]"), Value(std::vector<double>{0, 0, 0}));
    ASSERT_TRUE(run("undo").ok);
    // Undo of the edit brings the offset back.
    EXPECT_EQ(value("getAttr mesh1.pt[1]"), Value(std::vector<double>{0.25, 0, 0}));
}

// A face iterator kept over edits reads each face's corner normals as the
// mesh has them after every edit, undo and redo (the mesh keeps normals
// once worked out).
TEST_F(PolyEdit, IteratorNormalsFollowEditsUndoAndRedo)
{
    makeCube();
    HDagPath path;
    ASSERT_TRUE(HDagPath::getAPathTo(scene::Scene::active().findNode("mesh1Shape")->handle(), path));
    HItMeshPolygon it(path);
    // read moves the kept iterator to face f and returns its corner normals.
    auto read = [&](int f) {
        int previous = -1;
        EXPECT_TRUE(it.setIndex(f, previous));
        HVectorArray n;
        EXPECT_TRUE(it.getNormals(n));
        return n.vector();
    };
    // fresh asks the mesh itself for face f's corner normals.
    auto fresh = [](int f) {
        const geometry::Mesh& m = mesh();
        std::vector<HVector> n;
        m.faceVertexNormals(f, n);
        return n;
    };
    // The comparison is exact: both paths must give the same numbers, not near ones.
    auto same = [](const std::vector<HVector>& a, const std::vector<HVector>& b) {
        if (a.size() != b.size()) return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k].x != b[k].x || a[k].y != b[k].y || a[k].z != b[k].z) return false;
        return true;
    };
    const int top = 1;  // 4 5 6 7 at z = 1
    const std::vector<HVector> flat = read(top);
    for (const HVector& n : flat) EXPECT_EQ(n.z, 1.0);

    // Raising vertex 6 by 0.5 in z bends the top face, so its normals must change.
    ASSERT_TRUE(run("setAttr mesh1.pt[6] 0 0 0.5").ok);
    const std::vector<HVector> raised = read(top);
    EXPECT_TRUE(same(raised, fresh(top)));
    EXPECT_FALSE(same(raised, flat));
    ASSERT_TRUE(run("undo").ok);
    EXPECT_TRUE(same(read(top), flat));
    ASSERT_TRUE(run("redo").ok);
    EXPECT_TRUE(same(read(top), raised));
    ASSERT_TRUE(run("undo").ok);

    // Soft edges: each corner takes the faces around it.
    ASSERT_TRUE(run("polySoftEdge -a 180 mesh1").ok);
    const std::vector<HVector> soft = read(top);
    EXPECT_TRUE(same(soft, fresh(top)));
    // Corner 0 of the top face now averages with the side faces around it, so its z drops below
    // 0.9.
    EXPECT_LT(soft[0].z, 0.9);
    ASSERT_TRUE(run("undo").ok);
    EXPECT_TRUE(same(read(top), flat));
    // After the last undo, every face again matches the mesh.
    for (int f = 0; f < 6; ++f) EXPECT_TRUE(same(read(f), fresh(f))) << f;
}

// The reduce tool's collapse text: offsets bring both ends of each edge to
// the crossing, then the edges collapse there.
TEST_F(PolyEdit, CollapseAtTheCrossingThroughOffsets)
{
    makeGrid(2, 1);
    // Edge 1–4 of the 2 by 1 grid, with a as its v0 and b as its v1.
    const int x = edge(1, 4);
    const geometry::MeshEdge me = mesh().edge(x);
    const double p = 0.25;
    const HPoint a = mesh().point(me.v0), b = mesh().point(me.v1);
    const HVector v = b - a;
    // v0 moves by p·v and v1 by −(1 − p)·v, so both land on a + 0.25·v before the collapse.
    std::string text = "polyMoveVertex;\nsetAttr mesh1.pt[" + std::to_string(me.v0) + "] " + std::to_string(p * v.x) +
                       " " + std::to_string(p * v.y) + " " + std::to_string(p * v.z) + "; setAttr mesh1.pt[" +
                       std::to_string(me.v1) + "] " + std::to_string(-(1 - p) * v.x) + " " +
                       std::to_string(-(1 - p) * v.y) + " " + std::to_string(-(1 - p) * v.z) + "; \nselect -r " +
                       e(1, 4) + ";\npolyCollapseEdge -ch on;\nselect -r mesh1;";
    ASSERT_TRUE(run(text).ok) << text;
    // Six vertices less one from the collapse leave 5, with vertex 1 at the crossing (1, 0.25).
    EXPECT_EQ(mesh().numVertices(), 5);
    EXPECT_NEAR(mesh().point(1).x, 1.0, 1e-12);
    EXPECT_NEAR(mesh().point(1).y, 0.25, 1e-12);
}

// The split tool's subdivide text: one new vertex per edge, selected by
// conversion and deselection, moved to the crossing.
TEST_F(PolyEdit, SubdivideSelectMovePutsTheVertexAtTheCrossing)
{
    makeGrid(1, 1);
    // Edge 1–3 of the single quad; the subdivision puts the new vertex at its middle, p = 0.5.
    const int x = edge(1, 3);
    const geometry::MeshEdge me = mesh().edge(x);
    const HVector v = mesh().point(me.v1) - mesh().point(me.v0);
    const double p = 0.8;
    // The conversion selects the edge's vertices, and deselecting the old ends leaves the new one.
    // The move is (0.8 − 0.5)·v = 0.3·v, which takes it from the middle to the crossing at p =
    // 0.8.
    std::string text = "polySubdivideEdge -ch 1 -ws 0 -s 0 -dv 1 mesh1.e[" + std::to_string(x) +
                       "];\nselect -r `polyListComponentConversion -fe -tv \"mesh1.e[" + std::to_string(x) +
                       "]\"`; select -d mesh1.vtx[" + std::to_string(me.v0) + "] mesh1.vtx[" + std::to_string(me.v1) +
                       "]; move -r -os " + std::to_string((p - 0.5) * v.x) + " " + std::to_string((p - 0.5) * v.y) +
                       " " + std::to_string((p - 0.5) * v.z) + "; \nselect -r mesh1;";
    // The target is worked out before the run, from the unedited ends.
    const HPoint expected = mesh().point(me.v0) + v * p;
    ASSERT_TRUE(run(text).ok) << text;
    ASSERT_EQ(mesh().numVertices(), 5);
    // Vertex 4 is the one the subdivision added.
    EXPECT_NEAR(mesh().point(4).x, expected.x, 1e-12);
    EXPECT_NEAR(mesh().point(4).y, expected.y, 1e-12);
    EXPECT_NEAR(mesh().point(me.v0).y, 0.0, 1e-12);  // the old ends stay
}

TEST_F(PolyEdit, ComponentConversionGivesOneNamePerRun)
{
    makeGrid(2, 1);
    // Face 1 of the 2 by 1 grid has vertices 1, 2, 4 and 5, given as two runs. vtx[1] lies in both
    // faces, so it gives f[0:1].
    EXPECT_EQ(value("polyListComponentConversion -ff -tv mesh1.f[1]").toStringArray(),
              (Strings{"mesh1.vtx[1:2]", "mesh1.vtx[4:5]"}));
    EXPECT_EQ(value("polyListComponentConversion -fv -tf mesh1.vtx[1]").toStringArray(), (Strings{"mesh1.f[0:1]"}));
    EXPECT_EQ(value("polyListComponentConversion -fe -tf " + e(1, 4)).toStringArray(), (Strings{"mesh1.f[0:1]"}));
    // Names come out sorted by index, whatever order they went in.
    EXPECT_EQ(value("polyListComponentConversion -fv -tv mesh1.vtx[3] mesh1.vtx[0]").toStringArray(),
              (Strings{"mesh1.vtx[0]", "mesh1.vtx[3]"}));
    // Without a -t flag the conversion fails.
    EXPECT_FALSE(run("polyListComponentConversion -fe mesh1.e[0]").ok);
}

TEST_F(PolyEdit, TopologyEditsKeepTheMeshsSelectedComponents)
{
    makeGrid(2, 1);
    // The selection holds a vertex and the object, and both items survive the subdivision and its
    // undo.
    ASSERT_TRUE(run("select -r mesh1.vtx[0] mesh1; polySubdivideEdge -dv 1 mesh1.e[0]").ok);
    EXPECT_EQ(value("ls -sl").toStringArray().size(), 2u);
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(value("ls -sl").toStringArray().size(), 2u);
}

TEST_F(PolyEdit, SelectionMergesComponentsOfOneMeshAndKind)
{
    makeGrid(2, 1);
    ASSERT_TRUE(run("select -r mesh1.vtx[0]; select -add mesh1.vtx[2] mesh1.vtx[1] mesh1.e[0]").ok);
    EXPECT_EQ(value("ls -sl").toStringArray().size(), 2u);  // one vertex item, one edge item
    // With vtx[1] gone, the vertex item is no longer one run, so it is listed as two names, vtx[0]
    // and vtx[2].
    ASSERT_TRUE(run("select -d mesh1.vtx[1] mesh1.e[0]").ok);
    const Strings left = value("ls -sl").toStringArray();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_NE(left[0].find(".vtx[0]"), std::string::npos) << left[0];
    EXPECT_NE(left[1].find(".vtx[2]"), std::string::npos) << left[1];
    // vtx[3] and vtx[4] form one run, listed as one name.
    ASSERT_TRUE(run("string $names[] = {\"mesh1.vtx[3]\", \"mesh1.vtx[4]\"}; select -r $names").ok);
    EXPECT_EQ(value("ls -sl").toStringArray().size(), 1u);
}

TEST_F(PolyEdit, UnusableEdgesAndVerticesWarn)
{
    makeGrid(2, 1);
    // Vertex 1 has three edges and is not removed; the command warns and still succeeds.
    ASSERT_TRUE(run("polyDelVertex mesh1.vtx[1]").ok);
    EXPECT_NE(lastMessage().find("Vertex 1 of mesh1Shape"), std::string::npos) << lastMessage();
    // Edge 0–1 lies on the border, so it stays, the grid keeps its 7 edges, and a warning says so.
    ASSERT_TRUE(run("polyDelEdge " + e(0, 1)).ok);
    EXPECT_NE(lastMessage().find("stays"), std::string::npos) << lastMessage();
    EXPECT_EQ(mesh().numEdges(), 7);
    ASSERT_TRUE(run("select -cl; polyMapCut").ok);  // nothing named or selected: nothing to do
    const size_t uvs = mesh().uvSet(0).u.size();
    // polyMapCut acts only on named edges, so the uv count stays the same.
    ASSERT_TRUE(run("select -r mesh1.f[0] mesh1; polyMapCut").ok);  // faces and objects are not converted
    EXPECT_EQ(mesh().uvSet(0).u.size(), uvs);
}

// The ends of deleted edges left with two edges go, those of edges a join
// leaves dangling into its face included, whatever the order of the names.
TEST_F(PolyEdit, DeletingAPlanesInnerEdgesCleanVerticesLeavesTheQuadInAnyOrder)
{
    // The twelve inner edge ids of the 3 by 3 plane, as they stand, given in three orders:
    // forward, backward and mixed.
    const std::vector<int> inner = {1, 2, 5, 6, 9, 10, 11, 13, 14, 16, 17, 20};
    const std::vector<std::vector<int>> orders = {
        inner, {inner.rbegin(), inner.rend()}, {13, 1, 20, 6, 10, 2, 17, 9, 14, 5, 16, 11}};
    for (size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string name = "p" + std::to_string(i);
        ASSERT_TRUE(run("meshPlane -n " + name + " -sx 3 -sy 3").ok);
        // m is taken before the edit and read both after it and after the undo.
        const geometry::Mesh& m = scene::MeshShapeNode::of(scene::Scene::active().findNode(name + "Shape"))->mesh();
        std::string text = "polyDelEdge -cv on";
        for (int e : orders[i]) text += " " + name + ".e[" + std::to_string(e) + "]";
        ASSERT_TRUE(run(text).ok) << text;
        // The 4 × 4 = 16 vertices go down to the 4 corners, and the 9 faces to 1.
        ASSERT_EQ(m.numVertices(), 4);
        EXPECT_EQ(m.numEdges(), 4);
        EXPECT_EQ(m.numFaces(), 1);
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(std::fabs(m.point(v).x), 0.5) << v;  // the unit plane's corners
            EXPECT_EQ(std::fabs(m.point(v).z), 0.5) << v;
        }
        ASSERT_TRUE(run("undo").ok);
        EXPECT_EQ(m.numVertices(), 16);
        EXPECT_EQ(m.numFaces(), 9);
    }
}

// A collapse moves the uvs with the point: the survivor's uv is the middle
// of the edge's in every face round it, so no seam opens there.
TEST_F(PolyEdit, CollapseMovesTheUVsWithThePoint)
{
    ASSERT_TRUE(run("meshPlane -n c -sx 2 -sy 2").ok);
    const geometry::Mesh& m = scene::MeshShapeNode::of(scene::Scene::active().findNode("cShape"))->mesh();
    const geometry::UVSet& uvs = m.uvSet(0);
    auto uvAt = [&](int v) {  // the one uv value of a vertex over its faces
        std::set<std::pair<float, float>> values;
        // This collects the uv of every corner of v across all faces. A single value means there
        // is no seam at v.
        for (int f = 0; f < m.numFaces(); ++f)
            for (int k = 0; k < m.faceSize(f); ++k)
                if (m.faceVertices(f)[k] == v) {
                    const int id = uvs.faceVertexUV[static_cast<size_t>(m.faceOffset(f) + k)];
                    values.emplace(uvs.u[static_cast<size_t>(id)], uvs.v[static_cast<size_t>(id)]);
                }
        EXPECT_EQ(values.size(), 1u) << "vertex " << v;
        return values.empty() ? std::pair<float, float>() : *values.begin();
    };
    // Find the edge between vertices 4 and 5, in either direction.
    int inner = -1;
    for (int e = 0; e < m.numEdges(); ++e)
        if (std::min(m.edge(e).v0, m.edge(e).v1) == 4 && std::max(m.edge(e).v0, m.edge(e).v1) == 5) inner = e;
    ASSERT_GE(inner, 0);
    const auto a = uvAt(4), b = uvAt(5);
    ASSERT_TRUE(run("polyCollapseEdge c.e[" + std::to_string(inner) + "]").ok);
    const auto moved = uvAt(4);
    // The surviving vertex 4 takes the middle of the two old uvs.
    EXPECT_FLOAT_EQ(moved.first, (a.first + b.first) / 2);
    EXPECT_FLOAT_EQ(moved.second, (a.second + b.second) / 2);
    ASSERT_TRUE(run("undo").ok);
    // Undo restores vertex 4's uv exactly.
    EXPECT_EQ(uvAt(4), a);
}

}  // namespace

// The pure polygon edits: counts, positions, consistency and exact undo/redo.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/Toolkit.h"
#include "geometry/edits/kernel/Renumbering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace hevra::geometry;

namespace {

// A grid of nx by ny unit quads in the xy plane, one uv per vertex (x/nx, y/ny).
Mesh grid(int nx, int ny)
{
    std::vector<HPoint> points;
    std::vector<float> u, v;
    // Vertex (i, j) gets id j * (nx + 1) + i, so in grid(2, 1) the top row is 3, 4, 5.
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            points.emplace_back(i, j, 0);
            u.push_back(static_cast<float>(i) / nx);
            v.push_back(static_cast<float>(j) / ny);
        }
    std::vector<int> counts, ids;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // a is the quad's lower-left corner, and the corners go counter-clockwise. In grid(2,
            // 1), face 0 is 0, 1, 4, 3 and face 1 is 1, 2, 5, 4.
            const int a = j * (nx + 1) + i;
            counts.push_back(4);
            ids.insert(ids.end(), {a, a + 1, a + nx + 2, a + nx + 1});
        }
    Mesh m;
    EXPECT_TRUE(m.build(points, counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr));
    EXPECT_TRUE(m.setUVs(0, u, v, nullptr));
    // The uv ids are laid out exactly like the face vertices, so each corner's uv id equals its
    // vertex id.
    EXPECT_TRUE(m.assignUVs(0, counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr));
    return m;
}

// A unit cube: vertices 0-3 at z = 0 (counter-clockwise from the origin), 4-7 above them; one uv per vertex.
Mesh cube()
{
    std::vector<HPoint> p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int counts[] = {4, 4, 4, 4, 4, 4};
    // Face 0 is the bottom, wound 0, 3, 2, 1 so that it faces down, and face 1 is the top. The
    // four sides follow, each starting from a bottom vertex.
    const int ids[] = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7};
    Mesh m;
    EXPECT_TRUE(m.build(p, counts, 6, ids, 24, nullptr));
    std::vector<float> u, v;
    for (int i = 0; i < 8; ++i) {
        // u = i / 8 and v = (i % 3) / 3 make the per-vertex uvs unlike one another, so a uv that
        // moves to the wrong vertex shows.
        u.push_back(static_cast<float>(i) / 8);
        v.push_back(static_cast<float>(i % 3) / 3);
    }
    EXPECT_TRUE(m.setUVs(0, u, v, nullptr));
    EXPECT_TRUE(m.assignUVs(0, counts, 6, ids, 24, nullptr));
    return m;
}

int edgeBetween(const Mesh& m, int a, int b)
{
    // The edge is matched in either direction. When it is missing, the check fails and -1 is
    // returned, which later code would treat as an id.
    for (int e = 0; e < m.numEdges(); ++e)
        if ((m.edge(e).v0 == a && m.edge(e).v1 == b) || (m.edge(e).v0 == b && m.edge(e).v1 == a)) return e;
    ADD_FAILURE() << "no edge " << a << "-" << b;
    return -1;
}

// Bit-for-bit comparison of every table.
std::string difference(const Mesh& a, const Mesh& b)
{
    if (a.numVertices() != b.numVertices()) return "vertex count";
    if (a.numEdges() != b.numEdges()) return "edge count";
    if (a.numFaces() != b.numFaces()) return "face count";
    // memcmp makes the comparison bitwise, so 0.0 and -0.0 count as different. It is skipped for
    // an empty mesh, where data() may be null.
    if (a.numVertices() && std::memcmp(a.points().data(), b.points().data(), sizeof(HPoint) * a.points().size()))
        return "points";
    for (int e = 0; e < a.numEdges(); ++e)
        if (a.edge(e).v0 != b.edge(e).v0 || a.edge(e).v1 != b.edge(e).v1 || a.edge(e).smooth != b.edge(e).smooth)
            return "edge " + std::to_string(e);
    for (int f = 0; f < a.numFaces(); ++f) {
        if (a.faceSize(f) != b.faceSize(f) || a.faceOffset(f) != b.faceOffset(f))
            return "face size " + std::to_string(f);
        for (int k = 0; k < a.faceSize(f); ++k)
            if (a.faceVertices(f)[k] != b.faceVertices(f)[k] || a.faceEdges(f)[k] != b.faceEdges(f)[k])
                return "face " + std::to_string(f);
    }
    if (a.numUVSets() != b.numUVSets()) return "uv set count";
    for (int s = 0; s < a.numUVSets(); ++s) {
        const UVSet &x = a.uvSet(s), &y = b.uvSet(s);
        // Comparing faceVertexUV as whole vectors covers both the uv ids and the count of face
        // corners.
        if (x.name != y.name || x.u.size() != y.u.size() || x.faceVertexUV != y.faceVertexUV) return "uv ids";
        if (!x.u.empty() && (std::memcmp(x.u.data(), y.u.data(), x.u.size() * sizeof(float)) ||
                             std::memcmp(x.v.data(), y.v.data(), x.v.size() * sizeof(float))))
            return "uv values";
    }
    // Everything compared field by field above matched, so a difference in operator== here can
    // only lie in the remaining tables.
    if (a != b) return "colours or groups";
    return "";
}

using Edit = std::function<bool(Mesh&, MeshChange&, std::string*)>;

// Runs an edit and checks consistency and exact undo and redo.
void checkEdit(Mesh& m, const Edit& edit)
{
    // The state before is copied so that undo can be compared with it bit for bit. Reverting and
    // reapplying twice shows that one undo record can be used again.
    const Mesh before = m;
    MeshChange change;
    std::string error;
    ASSERT_TRUE(edit(m, change, &error)) << error;
    std::string why;
    ASSERT_TRUE(m.isConsistent(&why)) << why;
    ASSERT_TRUE(change.undo);
    EXPECT_GT(change.undo->bytes(), 0u);
    const Mesh after = m;
    change.undo->revert(m);
    EXPECT_EQ(difference(m, before), "");
    change.undo->reapply(m);
    EXPECT_EQ(difference(m, after), "");
    change.undo->revert(m);
    EXPECT_EQ(difference(m, before), "");
    // The function ends in the edited state, so the caller can go on to check the result of the
    // edit.
    change.undo->reapply(m);
}

// Every face: at least 3 vertices, none twice.
void checkFaces(const Mesh& m)
{
    for (int f = 0; f < m.numFaces(); ++f) {
        ASSERT_GE(m.faceSize(f), 3) << f;
        // Sorting brings any repeated vertex next to its twin, where adjacent_find spots it.
        std::vector<int> vs(m.faceVertices(f), m.faceVertices(f) + m.faceSize(f));
        std::sort(vs.begin(), vs.end());
        EXPECT_EQ(std::adjacent_find(vs.begin(), vs.end()), vs.end()) << f;
    }
}

struct Case {
    const char* name;
    std::function<Mesh()> make;
    std::function<Edit(const Mesh&)> edit;
    // These are the counts expected after the edit; positions lists vertex ids and their expected
    // points, checked within 1e-12.
    int vertices, edges, faces;
    std::vector<std::pair<int, HPoint>> positions;  // vertex, expected position
};

std::vector<SplitPoint> edgePath(const Mesh& m, const std::vector<std::array<int, 2>>& ends, double t)
{
    std::vector<SplitPoint> path;
    // t runs along each edge from its own v0, which may be either of the two ends given.
    for (const auto& e : ends) path.push_back(SplitPoint::edgePoint(edgeBetween(m, e[0], e[1]), t));
    return path;
}

Edit split(std::vector<SplitPoint> path, int s = 1)
{
    // The path is captured by copy, so the edit can run again on a copy of the mesh. It uses one
    // subdivision by default.
    return [=](Mesh& m, MeshChange& c, std::string* e) { return splitPath(m, path, s, c, e); };
}

MultiSlice slices(const Mesh& m, const std::vector<std::array<int, 2>>& ends, int n, double t)
{
    MultiSlice cut;
    cut.slices = n;
    cut.dropoffPower = 1.0;
    for (const auto& pair : ends) {
        const int e = edgeBetween(m, pair[0], pair[1]);
        cut.edges.push_back(e);
        // vertex0 records the edge's actual v0, which multiSliceSplit compares with the edge.
        // Changing it gives the "do not match" refusal.
        cut.vertex0.push_back(m.edge(e).v0);
        cut.sideA.push_back(std::min(pair[0], pair[1]));  // side A: the lower-numbered ends
        cut.sideB.push_back(std::max(pair[0], pair[1]));
        cut.t.push_back(t);
    }
    return cut;
}

Edit sliceEdit(MultiSlice cut)
{
    return [=](Mesh& m, MeshChange& c, std::string* e) { return multiSliceSplit(m, cut, c, e); };
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"split across a 3-quad strip",
         [] { return grid(3, 1); },
         [](const Mesh& m) {
             // grid(3, 1) has 8 vertices, 10 edges and 3 faces. Four midpoints add 4 vertices and
             // split 4 edges, and three cuts add 3 edges and 3 faces: 12, 17 and 6.
             return split(edgePath(m, {{0, 4}, {1, 5}, {2, 6}, {3, 7}}, 0.5));
         },
         12,
         17,
         6,
         {{8, {0, 0.5, 0}}, {11, {3, 0.5, 0}}}},
        {"split around a cube's band",
         cube,
         [](const Mesh& m) {
             // The last point repeats the first, closing the loop. The cube's 8, 12 and 6 become
             // 12 vertices, 12 + 4 + 4 = 20 edges, and 10 faces, with each side split in two.
             return split(edgePath(m, {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 4}}, 0.5));
         },
         12,
         20,
         10,
         {{8, {0, 0, 0.5}}, {10, {1, 1, 0.5}}}},
        {"split from a vertex",
         [] { return grid(2, 1); },
         [](const Mesh& m) {
             // t 0 on edge 1-2 picks its v0, vertex 1, so only the midpoint of 2-5 is new. The cut
             // from 1 to that midpoint splits face 1, giving 7 vertices, 7 + 1 + 1 = 9 edges and 3
             // faces.
             return split(
                 {SplitPoint::edgePoint(edgeBetween(m, 1, 2), 0.0), SplitPoint::edgePoint(edgeBetween(m, 2, 5), 0.5)});
         },
         7,
         9,
         3,
         {{6, {2, 0.5, 0}}}},
        {"split through a face point",
         [] { return grid(1, 1); },
         [](const Mesh& m) {
             // The midpoints 4 and 6 and the face point 5 make 7 vertices. Two split edges and a
             // cut of two segments give 4 + 2 + 2 = 8 edges.
             return split({SplitPoint::edgePoint(edgeBetween(m, 0, 1), 0.5), SplitPoint::facePoint(0, {0.4, 0.5, 0}),
                           SplitPoint::edgePoint(edgeBetween(m, 3, 2), 0.5)});
         },
         7,
         8,
         2,
         {{4, {0.5, 0, 0}}, {5, {0.4, 0.5, 0}}, {6, {0.5, 1, 0}}}},
        {"split with 3 subdivisions",
         [] { return grid(3, 1); },
         [](const Mesh& m) {
             // Three subdivisions split each cut into three segments, adding 2 vertices per cut: 8
             // + 4 + 6 = 18 vertices and 10 + 4 + 9 = 23 edges. The first cut's new vertices sit
             // at x 1/3 and 2/3.
             return split(edgePath(m, {{0, 4}, {1, 5}, {2, 6}, {3, 7}}, 0.5), 3);
         },
         18,
         23,
         6,
         {{12, {1.0 / 3, 0.5, 0}}, {13, {2.0 / 3, 0.5, 0}}}},
        {"split at one point",
         [] { return grid(1, 1); },
         [](const Mesh& m) {
             // A single point only splits its edge, adding one vertex and one edge; the face stays
             // whole.
             return split(edgePath(m, {{0, 1}}, 0.25));
         },
         5,
         5,
         1,
         {{4, {0.25, 0, 0}}}},
        {"two points on one edge cut nothing",
         [] { return grid(1, 1); },
         [](const Mesh& m) {
             // Both points lie on one edge of the same face, so the edge gains two vertices but no
             // face is divided.
             return split({SplitPoint::edgePoint(edgeBetween(m, 0, 1), 0.25),
                           SplitPoint::edgePoint(edgeBetween(m, 0, 1), 0.75)});
         },
         6,
         6,
         1,
         {}},
        {"subdivide an edge 3 times",
         [] { return grid(1, 1); },
         [](const Mesh& m) {
             const int e = edgeBetween(m, 0, 1);
             return Edit([e](Mesh& mm, MeshChange& c, std::string* err) {
                 // The repeated edge counts once: 3 divisions add 3 vertices and 3 edges to a
                 // quad's 4 of each.
                 return subdivideEdges(mm, {e, e}, 3, c, err);
             });
         },
         7,
         7,
         1,
         {{4, {0.25, 0, 0}}, {5, {0.5, 0, 0}}, {6, {0.75, 0, 0}}}},
        {"3 slices across a strip",
         [] { return grid(3, 1); },
         [](const Mesh& m) {
             // With t 0.5 and 3 slices the spread is 2 * 0.5 / 4 = 0.25, so the slices sit at
             // 0.25, 0.5 and 0.75. This gives 8 + 12 vertices, 10 + 12 + 9 edges and 12 faces.
             return sliceEdit(slices(m, {{0, 4}, {1, 5}, {2, 6}, {3, 7}}, 3, 0.5));
         },
         20,
         31,
         12,
         {{8, {0, 0.25, 0}}, {9, {0, 0.5, 0}}, {10, {0, 0.75, 0}}}},
        {"3 slices from a snapped start",
         [] { return grid(3, 1); },
         [](const Mesh& m) {
             // The start snaps to vertex 0 itself, so only the three listed edges gain vertices, 9
             // in all. On edge 1-5 the spread of 0.25 shrinks to a third.
             MultiSlice cut = slices(m, {{1, 5}, {2, 6}, {3, 7}}, 3, 0.5);
             cut.startEdge = edgeBetween(m, 0, 1);
             cut.startT = 0.0;
             return sliceEdit(cut);
         },
         17,
         28,
         12,
         {{8, {1, 0.5 - 0.25 / 3, 0}}, {14, {3, 0.25, 0}}}},
        {"2 closed slices round a cube",
         cube,
         [](const Mesh& m) {
             // With 2 slices the spread is 2 * 0.5 / 3 = 1/3. Each side becomes three faces: 16
             // vertices, 12 + 8 + 8 = 28 edges, and 12 + 2 = 14 faces.
             return sliceEdit(slices(m, {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 4}}, 2, 0.5));
         },
         16,
         28,
         14,
         {{8, {0, 0, 1.0 / 3}}, {9, {0, 0, 2.0 / 3}}}},
        {"collapse an edge chain",
         [] { return grid(3, 1); },
         [](const Mesh& m) {
             std::vector<int> edges{edgeBetween(m, 0, 1), edgeBetween(m, 1, 2)};
             // The chain joins 0, 1 and 2 into one vertex at their mean x of 1. Faces 0 and 1
             // become triangles, and old vertex 3 is renumbered to 1.
             return Edit([edges](Mesh& mm, MeshChange& c, std::string* e) { return collapseEdges(mm, edges, c, e); });
         },
         6,
         8,
         3,
         {{0, {1, 0, 0}}, {1, {3, 0, 0}}}},
        {"collapse a triangle's edge",
         [] {
             Mesh m;
             const int counts[] = {3, 3};
             const int ids[] = {0, 1, 2, 1, 3, 2};
             // The two triangles share edge 1-2. Collapsing it leaves each with two distinct
             // corners, so both faces and every edge go, and the joined vertex sits at the
             // midpoint (0.5, 0.5).
             EXPECT_TRUE(m.build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, counts, 2, ids, 6, nullptr));
             return m;
         },
         [](const Mesh& m) {
             std::vector<int> edges{edgeBetween(m, 1, 2)};
             return Edit([edges](Mesh& mm, MeshChange& c, std::string* e) { return collapseEdges(mm, edges, c, e); });
         },
         3,
         0,
         0,
         {{1, {0.5, 0.5, 0}}}},
        {"merge close vertices",
         [] { return grid(2, 1); },
         [](const Mesh& m) {
             (void)m;
             return Edit([](Mesh& mm, MeshChange& c, std::string* e) {
                 // Vertices 1 and 4 are 1 apart, within 1.5, so they merge at their midpoint (1,
                 // 0.5). Edge 1-4 goes and both quads become triangles: 5 vertices, 6 edges.
                 return mergeVertices(mm, {1, 4}, 1.5, HMatrix(), c, e);
             });
         },
         5,
         6,
         2,
         {{1, {1, 0.5, 0}}}},
        {"delete an edge, vertices kept",
         [] { return grid(2, 1); },
         [](const Mesh& m) {
             const int e = edgeBetween(m, 1, 4);
             return Edit(
                 [e](Mesh& mm, MeshChange& c, std::string* err) { return deleteEdges(mm, {e}, false, c, err); });
         },
         6,
         6,
         1,
         {}},
        {"delete an edge, clean vertices",
         [] { return grid(2, 1); },
         [](const Mesh& m) {
             const int e = edgeBetween(m, 1, 4);
             // The two ends left with two edges are removed too, leaving a 4-vertex quad in which
             // old vertex 2 is renumbered to 1.
             return Edit([e](Mesh& mm, MeshChange& c, std::string* err) { return deleteEdges(mm, {e}, true, c, err); });
         },
         4,
         4,
         1,
         {{1, {2, 0, 0}}}},
        {"delete a vertex with two edges",
         [] { return grid(1, 1); },
         [](const Mesh&) {
             // The corner vertex and both of its edges go, leaving a triangle whose new closing
             // edge runs between vertices 1 and 3 of the quad.
             return Edit([](Mesh& mm, MeshChange& c, std::string* err) { return deleteVertices(mm, {0}, c, err); });
         },
         3,
         3,
         1,
         {{0, {1, 0, 0}}}},
        {"delete an inner vertex",
         [] { return grid(2, 2); },
         [](const Mesh&) {
             // The centre of grid(2, 2) has four edges. Removing them joins the four faces into
             // one boundary face of 8 vertices and 8 edges, and old vertex 5 becomes 4.
             return Edit([](Mesh& mm, MeshChange& c, std::string* err) { return deleteVertices(mm, {4}, c, err); });
         },
         8,
         8,
         1,
         {{4, {2, 1, 0}}}},
        {"map cut round the cube's top",
         cube,
         [](const Mesh& m) {
             std::vector<int> edges{edgeBetween(m, 4, 5), edgeBetween(m, 5, 6), edgeBetween(m, 6, 7),
                                    edgeBetween(m, 7, 4)};
             // A uv seam changes only the uv ids, so the counts stay at the cube's 8, 12 and 6.
             return Edit([edges](Mesh& mm, MeshChange& c, std::string* e) { return mapCut(mm, edges, c, e); });
         },
         8,
         12,
         6,
         {}},
    };
    return table;
}

TEST(MeshEdits, TableOfEdits)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Mesh m = c.make();
        // c.edit is built from m before the edit, so edge ids are looked up on the original mesh.
        checkEdit(m, c.edit(m));
        EXPECT_EQ(m.numVertices(), c.vertices);
        EXPECT_EQ(m.numEdges(), c.edges);
        EXPECT_EQ(m.numFaces(), c.faces);
        checkFaces(m);
        for (const auto& p : c.positions) {
            ASSERT_LT(p.first, m.numVertices());
            EXPECT_NEAR(m.point(p.first).x, p.second.x, 1e-12) << p.first;
            EXPECT_NEAR(m.point(p.first).y, p.second.y, 1e-12) << p.first;
            EXPECT_NEAR(m.point(p.first).z, p.second.z, 1e-12) << p.first;
        }
    }
}

TEST(MeshEdits, SplitKeepsNumbersAndInterpolatesUVs)
{
    Mesh m = grid(1, 1);
    MeshChange c;
    std::string error;
    ASSERT_TRUE(splitPath(m,
                          {SplitPoint::edgePoint(edgeBetween(m, 0, 1), 0.5), SplitPoint::facePoint(0, {0.4, 0.5, 0}),
                           SplitPoint::edgePoint(edgeBetween(m, 3, 2), 0.5)},
                          1, c, &error))
        << error;
    // A split only adds vertices, edges and faces, so every existing id keeps its number.
    EXPECT_TRUE(c.map.identity());
    // Face 0 keeps its first face-vertex (vertex 0); the other part is face 1.
    EXPECT_EQ(m.faceVertices(0)[0], 0);
    EXPECT_EQ(std::vector<int>(m.faceVertices(0), m.faceVertices(0) + 5), (std::vector<int>{0, 4, 5, 6, 2}));
    EXPECT_EQ(std::vector<int>(m.faceVertices(1), m.faceVertices(1) + 5), (std::vector<int>{4, 1, 3, 6, 5}));
    // Edge 0 (0-1) keeps vertex 0 and ends at the new vertex.
    EXPECT_EQ(m.edge(0).v0, 0);
    EXPECT_EQ(m.edge(0).v1, 4);
    const UVSet& uv = m.uvSet(0);
    auto uvOf = [&](int f, int v) {
        for (int k = 0; k < m.faceSize(f); ++k)
            if (m.faceVertices(f)[k] == v) return uv.faceVertexUV[static_cast<size_t>(m.faceOffset(f) + k)];
        return -2;
    };
    // Both parts share the new ids; the face point's uv is where it lies.
    for (int v : {4, 5, 6}) EXPECT_EQ(uvOf(0, v), uvOf(1, v)) << v;
    EXPECT_FLOAT_EQ(uv.u[static_cast<size_t>(uvOf(0, 4))], 0.5f);
    EXPECT_FLOAT_EQ(uv.u[static_cast<size_t>(uvOf(0, 5))], 0.4f);
    EXPECT_FLOAT_EQ(uv.v[static_cast<size_t>(uvOf(0, 5))], 0.5f);
    EXPECT_FLOAT_EQ(uv.v[static_cast<size_t>(uvOf(0, 6))], 1.0f);
}

TEST(MeshEdits, ColoursAndGroupsFollowTheEdit)
{
    Mesh m = grid(2, 2);
    const int set = m.createColorSet("colorSet1");
    // Vertex v gets red v / 8, so the midpoint of 0-1 should get (0 + 1/8) / 2.
    for (int v = 0; v < m.numVertices(); ++v) m.setVertexColor(set, v, HColor(static_cast<float>(v) / 8, 0, 1, 1));
    ASSERT_TRUE(m.setObjectGroup(7, {1, 3}, nullptr));
    // A split at the middle of edge 0-1 gets the mean colour of its ends.
    checkEdit(m, split({SplitPoint::edgePoint(edgeBetween(m, 0, 1), 0.5)}));
    const int f = 0;
    // grid(2, 2) has 9 vertices, so the new one is vertex 9, and it follows vertex 0 in face 0.
    ASSERT_EQ(m.faceVertices(f)[1], 9);
    EXPECT_FLOAT_EQ(m.faceVertexColor(set, m.faceOffset(f) + 1).r, 0.5f / 8);
    // Deleting the inner vertex joins the four faces into face 0: the group keeps only what stays.
    checkEdit(m, [](Mesh& mm, MeshChange& c, std::string* e) { return deleteVertices(mm, {4}, c, e); });
    ASSERT_NE(m.findObjectGroup(7), nullptr);
    EXPECT_TRUE(m.findObjectGroup(7)->faces.empty());
    EXPECT_TRUE(m.isConsistent());
}

TEST(MeshEdits, SharedEdgeSplitSharesOneNewUV)
{
    Mesh m = grid(2, 1);
    MeshChange c;
    ASSERT_TRUE(splitPath(m, {SplitPoint::edgePoint(edgeBetween(m, 1, 4), 0.5)}, 1, c, nullptr));
    // grid(2, 1) has 6 uvs. The shared edge 1-4 gains one uv used by both faces, making 7.
    EXPECT_EQ(m.uvSet(0).u.size(), 7u);
}

TEST(MeshEdits, DeletionsRenumberAndMapIds)
{
    Mesh m = grid(2, 2);
    MeshChange c;
    ASSERT_TRUE(deleteVertices(m, {4}, c, nullptr));
    ASSERT_EQ(c.map.vertices.size(), 9u);
    EXPECT_EQ(c.map.vertices[4], -1);
    // Ids after the removed vertex shift down by one. Faces 1 to 3 merge into face 0 and map to
    // -1.
    EXPECT_EQ(c.map.vertices[5], 4);
    EXPECT_EQ(c.map.faces.table(), (std::vector<int>{0, -1, -1, -1}));
}

TEST(MeshEdits, MapCutGivesTheTopItsOwnUVs)
{
    Mesh m = cube();
    MeshChange c;
    std::vector<int> edges{edgeBetween(m, 4, 5), edgeBetween(m, 5, 6), edgeBetween(m, 6, 7), edgeBetween(m, 7, 4)};
    ASSERT_TRUE(mapCut(m, edges, c, nullptr));
    const UVSet& uv = m.uvSet(0);
    // The 8 original uvs plus one new uv per top corner give 12.
    ASSERT_EQ(uv.u.size(), 12u);
    // The top face (1, the lowest face at its corners) keeps its ids; the sides' top corners get one
    // new id per corner, a copy of the old value; the bottom keeps its ids.
    std::map<int, int> sideIds;
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k) {
            const int v = m.faceVertices(f)[k];
            const int id = uv.faceVertexUV[static_cast<size_t>(m.faceOffset(f) + k)];
            // Faces 0 and 1 (bottom and top) and every bottom corner keep uv id equal to vertex
            // id, as grid and cube assign them.
            if (f < 2 || v < 4) {
                EXPECT_EQ(id, v) << f;
                continue;
            }
            EXPECT_GE(id, 8) << f;
            EXPECT_EQ(uv.u[static_cast<size_t>(id)], uv.u[static_cast<size_t>(v)]);
            if (sideIds.count(v)) {
                // Every side face meeting at one top corner must share that corner's single new
                // id.
                EXPECT_EQ(sideIds[v], id) << v;
            }
            sideIds[v] = id;
        }
    // A single seam edge leaves every corner fan in one piece.
    Mesh n = cube();
    ASSERT_TRUE(mapCut(n, {edgeBetween(n, 4, 5)}, c, nullptr));
    // With one seam edge, every corner's faces are still connected round it, so no uv is
    // duplicated.
    EXPECT_EQ(n.uvSet(0).u.size(), 8u);
}

// A collapse finds the faces whose uvs move through the adjacency when it is
// built, else by a pass over the faces: the same mesh either way, on a grid
// with a uv seam where the groups' uvs move on each side apart.
TEST(MeshEdits, CollapseMovesTheSameUVsWithOrWithoutTheAdjacency)
{
    Mesh seamed = grid(4, 4);  // vertex (i, j) is 5 j + i
    MeshChange c;
    // The seam runs along the vertical line x = 1 from vertex 6 up to vertex 16.
    ASSERT_TRUE(mapCut(seamed, {edgeBetween(seamed, 6, 11), edgeBetween(seamed, 11, 16)}, c, nullptr));
    const std::vector<std::vector<std::array<int, 2>>> cases{
        {{11, 12}}, {{6, 11}}, {{6, 7}, {7, 8}, {12, 13}}, {{0, 1}, {10, 11}, {11, 16}}};
    for (const auto& ends : cases) {
        // Both copies drop any shared adjacency; only looked builds a table of its own, so the two
        // collapses take different paths.
        Mesh passed = seamed, looked = seamed;
        passed.topologyChanged();
        looked.topologyChanged();
        looked.adjacency();
        std::vector<int> edges;
        for (const auto& e : ends) edges.push_back(edgeBetween(seamed, e[0], e[1]));
        MeshChange a, b;
        ASSERT_TRUE(collapseEdges(passed, edges, a, nullptr));
        ASSERT_TRUE(collapseEdges(looked, edges, b, nullptr));
        // Each collapse here leaves more uv values than the seamed mesh had.
        EXPECT_GT(passed.uvSet(0).u.size(), seamed.uvSet(0).u.size()) << ends.size();
        EXPECT_EQ(difference(passed, looked), "") << ends.size();
    }
}

// What an edit says of its topology decides whether the commands keep the
// vertex offsets and the selected components of the mesh.
TEST(MeshEdits, TheChangeSaysWhetherTheTopologyChanged)
{
    const Mesh plane = grid(2, 1);
    Mesh recoloured = plane;
    recoloured.createColorSet("c");
    struct TopologyCase {
        const char* name;
        Edit edit;
        bool topology;
    };
    const std::vector<TopologyCase> table = {
        {"point moves",
         [](Mesh& m, MeshChange& c, std::string* e) {
             return movePoints(m, {1, 4}, {HPoint(1, 0, 1), HPoint(1, 1, 1)}, c, e);
         },
         false},
        {"uv cut", [](Mesh& m, MeshChange& c, std::string* e) { return mapCut(m, {edgeBetween(m, 1, 4)}, c, e); },
         false},
        {"edge flags",
         [](Mesh& m, MeshChange& c, std::string* e) {
             return setEdgesSmooth(m, {0, 1}, {1, 0}, c, e);
         },
         false},
        {"new colours only",
         [recoloured](Mesh& m, MeshChange& c, std::string* e) { return replaceMesh(m, recoloured, c, e); }, false},
        {"a border edge that cannot go",
         [](Mesh& m, MeshChange& c, std::string* e) { return deleteEdges(m, {edgeBetween(m, 0, 1)}, false, c, e); },
         false},
        {"split", split({SplitPoint::edgePoint(0, 0.5), SplitPoint::edgePoint(2, 0.5)}), true},
        {"collapse", [](Mesh& m, MeshChange& c, std::string* e) { return collapseEdges(m, {0}, c, e); }, true},
        {"edge deletion",
         [](Mesh& m, MeshChange& c, std::string* e) { return deleteEdges(m, {edgeBetween(m, 1, 4)}, false, c, e); },
         true},
        {"face removal", [](Mesh& m, MeshChange& c, std::string* e) { return removeFace(m, 0, c, e); }, true},
        {"another mesh", [](Mesh& m, MeshChange& c, std::string* e) { return replaceMesh(m, grid(1, 1), c, e); }, true},
    };
    for (const TopologyCase& t : table) {
        SCOPED_TRACE(t.name);
        Mesh m = plane;
        MeshChange change;
        std::string error;
        ASSERT_TRUE(t.edit(m, change, &error)) << error;
        EXPECT_EQ(change.topology, t.topology);
    }
}

TEST(MeshEdits, SlicePlacement)
{
    Mesh m = grid(3, 1);
    MultiSlice cut = slices(m, {{0, 4}, {1, 5}, {2, 6}, {3, 7}}, 3, 0.4);
    std::vector<std::vector<double>> p;
    ASSERT_TRUE(multiSliceParameters(m, cut, p, nullptr));
    // g = 2 * 0.4 / 4 = 0.2, so edge 0-4 gets 0.6, 0.4 and 0.2 in side A order.
    const double g = 2 * 0.4 / 4;
    // Edge 0-4 runs from 4: side A (vertex 0) is its vertex 1, so slice 0 has the larger parameter.
    EXPECT_DOUBLE_EQ(p[0][0], 0.4 + g);
    EXPECT_DOUBLE_EQ(p[0][1], 0.4);
    EXPECT_DOUBLE_EQ(p[0][2], 0.4 - g);
    EXPECT_DOUBLE_EQ(p[1][0], 0.4 - g);  // edge 1-5 runs from side A
    // Snapped end: the drop-off shrinks the spread towards it.
    cut.endEdge = edgeBetween(m, 3, 7);
    cut.endT = 1.0;
    cut.dropoffPower = 2.0;
    ASSERT_TRUE(multiSliceParameters(m, cut, p, nullptr));
    // Power 2 on the edge next to the snapped end gives 0.4 - 0.2 / 16 = 0.3875, while the far
    // edge keeps its full spread.
    EXPECT_DOUBLE_EQ(p[3][0], 0.4 - g * std::pow(1.0 / 4, 2.0));
    EXPECT_DOUBLE_EQ(p[0][0], 0.4 + g);
}

struct Bad {
    const char* name;
    std::function<Mesh()> make;
    std::function<Edit(const Mesh&)> edit;
    const char* message;
};

TEST(MeshEdits, BadInputChangesNothing)
{
    const double nan = std::nan("");
    // Each bad edit must fail, name the problem in its message, and leave the mesh bit-identical.
    const std::vector<Bad> table = {
        {"unknown edge", [] { return grid(1, 1); }, [](const Mesh&) { return split({SplitPoint::edgePoint(99, 0.5)}); },
         "does not exist"},
        {"parameter above 1", [] { return grid(1, 1); },
         [](const Mesh&) { return split({SplitPoint::edgePoint(0, 1.5)}); }, "from 0 to 1"},
        {"parameter not a number", [] { return grid(1, 1); },
         [nan](const Mesh&) { return split({SplitPoint::edgePoint(0, nan)}); }, "from 0 to 1"},
        {"no common face", [] { return grid(3, 1); },
         [](const Mesh& m) {
             // The first and last edges of the strip lie two faces apart.
             return split(edgePath(m, {{0, 4}, {3, 7}}, 0.5));
         },
         "share no face"},
        {"subdivisions below 1", [] { return grid(1, 1); },
         [](const Mesh&) { return split({SplitPoint::edgePoint(0, 0.5)}, 0); }, "at least 1"},
        {"face point first", [] { return grid(1, 1); },
         [](const Mesh& m) {
             return split({SplitPoint::facePoint(0, {0.5, 0.5, 0}), SplitPoint::edgePoint(edgeBetween(m, 0, 1), 0.5)});
         },
         "after a point on an edge"},
        {"divisions below 1", [] { return grid(1, 1); },
         [](const Mesh&) {
             return Edit([](Mesh& m, MeshChange& c, std::string* e) { return subdivideEdges(m, {0}, 0, c, e); });
         },
         "at least 1"},
        {"too many vertices", [] { return grid(1, 1); },
         [](const Mesh&) {
             // 4 vertices plus 20000000 divisions exceed the limit named in the message.
             return Edit([](Mesh& m, MeshChange& c, std::string* e) { return subdivideEdges(m, {0}, 20000000, c, e); });
         },
         "16000000"},
        {"slice lists of unequal length", [] { return grid(3, 1); },
         [](const Mesh& m) {
             MultiSlice cut = slices(m, {{0, 4}, {1, 5}}, 2, 0.5);
             cut.t.pop_back();
             return sliceEdit(cut);
         },
         "same length"},
        {"slice edge not matching its vertices", [] { return grid(3, 1); },
         [](const Mesh& m) {
             MultiSlice cut = slices(m, {{0, 4}, {1, 5}}, 2, 0.5);
             cut.vertex0[1] = 0;
             return sliceEdit(cut);
         },
         "do not match"},
        {"no slices", [] { return grid(3, 1); },
         [](const Mesh& m) {
             return sliceEdit(slices(m, {{0, 4}, {1, 5}}, 0, 0.5));
         },
         "at least 1"},
        {"merge of an unknown vertex", [] { return grid(1, 1); },
         [](const Mesh&) {
             return Edit([](Mesh& m, MeshChange& c, std::string* e) {
                 // Vertex 9 does not exist in a unit quad of 4 vertices.
                 return mergeVertices(m, {0, 9}, 1, HMatrix(), c, e);
             });
         },
         "does not exist"},
        {"move to infinity", [] { return grid(1, 1); },
         [](const Mesh&) {
             return Edit([](Mesh& m, MeshChange& c, std::string* e) {
                 return movePoints(m, {0}, {HPoint(INFINITY, 0, 0)}, c, e);
             });
         },
         "not finite"},
    };
    for (const Bad& b : table) {
        SCOPED_TRACE(b.name);
        Mesh m = b.make();
        const Mesh before = m;
        MeshChange c;
        std::string error;
        EXPECT_FALSE(b.edit(m)(m, c, &error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
        EXPECT_EQ(difference(m, before), "");
    }
}

TEST(MeshEdits, VerticesThatCannotGoAreListed)
{
    Mesh m = grid(2, 1);
    MeshChange c;
    std::vector<int> skipped;
    // A vertex with three edges cannot go, so it is listed as skipped and the call still succeeds
    // with 6 vertices.
    ASSERT_TRUE(deleteVertices(m, {1}, c, nullptr, &skipped));  // a border vertex with three edges
    EXPECT_EQ(skipped, (std::vector<int>{1}));
    EXPECT_EQ(m.numVertices(), 6);
    std::vector<int> skippedEdges;
    // A border edge cannot go either. The edge count stays at grid(2, 1)'s 7.
    ASSERT_TRUE(deleteEdges(m, {edgeBetween(m, 0, 1)}, false, c, nullptr, &skippedEdges));  // a border edge
    EXPECT_EQ(skippedEdges.size(), 1u);
    EXPECT_EQ(m.numEdges(), 7);
}

}  // namespace

namespace {

// A copy that does not share the adjacency of `m` (a shared one is dropped
// by edits instead of being brought up to date).
Mesh unshared(const Mesh& m)
{
    Mesh copy = m;
    // topologyChanged drops the copy's adjacency, so it builds its own and neither copy brings the
    // other's up to date.
    copy.topologyChanged();
    return copy;
}

// The adjacency `m` keeps against one built afresh.
std::string adjacencyDifference(const Mesh& m)
{
    // The adjacency kept through edits is compared list by list with one built afresh on an
    // unshared copy, and the first mismatch is named.
    const MeshAdjacency* kept = m.adjacencyIfBuilt();
    if (!kept) return "none kept";
    const Mesh fresh = unshared(m);
    const MeshAdjacency& built = fresh.adjacency();
    auto same = [](IdRange a, IdRange b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); };
    if (kept->vertexEdges.keys() != m.numVertices() || kept->vertexFaces.keys() != m.numVertices() ||
        kept->edgeFaces.keys() != m.numEdges())
        return "key counts";
    for (int v = 0; v < m.numVertices(); ++v) {
        if (!same(kept->edgesOfVertex(v), built.edgesOfVertex(v))) return "edges of vertex " + std::to_string(v);
        if (!same(kept->facesOfVertex(v), built.facesOfVertex(v))) return "faces of vertex " + std::to_string(v);
    }
    for (int e = 0; e < m.numEdges(); ++e)
        if (!same(kept->facesOfEdge(e), built.facesOfEdge(e))) return "faces of edge " + std::to_string(e);
    return "";
}

// Many edits in a row on one mesh, each checked for consistency and exact
// undo and redo, and all taken back in reverse order at the end. In the
// second round the mesh keeps its adjacency from the start: every edit,
// undo and redo brings it up to date in place (checked against one built
// afresh), and each edit gives what it gives on a copy without one.
TEST(MeshEdits, RandomEditsStayConsistentAndUndoExactly)
{
    // The first round finds neighbours however the edits do, and the second keeps a built
    // adjacency throughout.
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "adjacency kept" : "adjacency as the edits build it");
        Mesh m = grid(6, 5);
        const int colours = m.createColorSet("c");
        for (int v = 0; v < m.numVertices(); ++v)
            m.setVertexColor(colours, v, HColor(0.1f * (v % 7), 0.5f, 0.2f, 1.0f));
        if (kept) m.adjacency();
        const Mesh start = unshared(m);
        unsigned seed = 12345;
        auto rnd = [&](int n) {
            // This is a fixed linear congruential sequence, so a failing step repeats. The high
            // bits are used because the low bits of such a sequence repeat quickly.
            seed = seed * 1103515245u + 12345u;
            return n <= 0 ? 0 : static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
        };
        std::vector<std::unique_ptr<MeshUndo>> done;
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(step);
            const Mesh before = unshared(m);
            Edit edit;
            // Kinds 0 and 1 split, 2 subdivides, 3 collapses, 4 deletes an edge, 5 deletes a
            // vertex, and 6 merges. A kind whose mesh is empty falls through to a merge.
            const int kind = rnd(7);
            if (kind <= 1 && m.numFaces() > 0) {
                // A cut between two edges of one face, sometimes through a face point.
                const int f = rnd(m.numFaces());
                const int n = m.faceSize(f);
                // b is never a: with n = 4 and a = 3, b comes from (4 + 0..2) % 4, that is 0, 1 or
                // 2.
                const int a = rnd(n), b = (a + 1 + rnd(n - 1)) % n;
                std::vector<SplitPoint> path{SplitPoint::edgePoint(m.faceEdges(f)[a], 0.25 + 0.5 * rnd(2)),
                                             SplitPoint::edgePoint(m.faceEdges(f)[b], 0.5)};
                if (kind == 1) {
                    HPoint c;
                    // The face's centroid serves as the face point.
                    for (int k = 0; k < n; ++k) {
                        const HPoint& p = m.point(m.faceVertices(f)[k]);
                        c = HPoint(c.x + p.x / n, c.y + p.y / n, c.z + p.z / n);
                    }
                    path.insert(path.begin() + 1, SplitPoint::facePoint(f, c));
                }
                const int subdivisions = 1 + rnd(3);
                edit = [=](Mesh& x, MeshChange& c, std::string* e) { return splitPath(x, path, subdivisions, c, e); };
            } else if (kind == 2 && m.numEdges() > 0) {
                const int e = rnd(m.numEdges()), divisions = 1 + rnd(2);
                edit = [=](Mesh& x, MeshChange& c, std::string* er) {
                    return subdivideEdges(x, {e}, divisions, c, er);
                };
            } else if (kind == 3 && m.numEdges() > 0) {
                const int e = rnd(m.numEdges());
                edit = [=](Mesh& x, MeshChange& c, std::string* er) { return collapseEdges(x, {e}, c, er); };
            } else if (kind == 4 && m.numEdges() > 0) {
                const int e = rnd(m.numEdges());
                const bool clean = rnd(2) == 1;
                edit = [=](Mesh& x, MeshChange& c, std::string* er) { return deleteEdges(x, {e}, clean, c, er); };
            } else if (kind == 5 && m.numVertices() > 0) {
                const int v = rnd(m.numVertices());
                edit = [=](Mesh& x, MeshChange& c, std::string* er) { return deleteVertices(x, {v}, c, er); };
            } else if (m.numVertices() > 1) {
                const int a = rnd(m.numVertices()), b = rnd(m.numVertices());
                edit = [=](Mesh& x, MeshChange& c, std::string* er) {
                    return mergeVertices(x, {a, b}, 1.5, HMatrix(), c, er);
                };
            } else {
                continue;
            }
            MeshChange change;
            std::string error;
            if (!edit(m, change, &error)) {
                // A refused edit (a face that would repeat a vertex, say) changes nothing.
                EXPECT_EQ(difference(m, before), "") << error;
                continue;
            }
            std::string why;
            ASSERT_TRUE(m.isConsistent(&why)) << why << " after kind " << kind;
            checkFaces(m);
            if (kept) {
                ASSERT_EQ(adjacencyDifference(m), "") << "kind " << kind;
                Mesh plain = before;
                MeshChange plainChange;
                // The same edit on a copy without the adjacency must give an equal mesh and the
                // same added and removed ids.
                ASSERT_TRUE(edit(plain, plainChange, nullptr));
                ASSERT_TRUE(plain == m) << "kind " << kind;
                for (auto [x, y] : {std::make_pair(&change.map.vertices, &plainChange.map.vertices),
                                    std::make_pair(&change.map.edges, &plainChange.map.edges),
                                    std::make_pair(&change.map.faces, &plainChange.map.faces)})
                    ASSERT_TRUE(x->removed() == y->removed() && x->added() == y->added()) << "kind " << kind;
            }
            const Mesh after = unshared(m);
            change.undo->revert(m);
            ASSERT_EQ(difference(m, before), "") << "kind " << kind;
            if (kept) {
                ASSERT_EQ(adjacencyDifference(m), "") << "undo of kind " << kind;
            }
            change.undo->reapply(m);
            ASSERT_EQ(difference(m, after), "") << "kind " << kind;
            if (kept) {
                ASSERT_EQ(adjacencyDifference(m), "") << "redo of kind " << kind;
            }
            done.push_back(std::move(change.undo));
        }
        // Undoing in reverse order must bring back the starting grid bit for bit.
        for (auto it = done.rbegin(); it != done.rend(); ++it) (*it)->revert(m);
        EXPECT_EQ(difference(m, start), "");
        if (kept) {
            EXPECT_EQ(adjacencyDifference(m), "");
        }
    }
}

// A merge joins the chosen vertices closer than the distance, and those
// joined to them, whatever their spread: a cluster of many vertices within
// the distance, a distance far beyond the mesh, a chain of neighbours.
TEST(MeshEdits, MergeJoinsWhatIsCloserThanTheDistance)
{
    const int n = 10, side = n + 1;
    auto rows = [&](int from, int to) {
        std::vector<int> out;
        // rows(a, b) lists every vertex in rows a to b of the 11 by 11 grid.
        for (int v = from * side; v < (to + 1) * side; ++v) out.push_back(v);
        return out;
    };
    const struct {
        const char* what;
        std::vector<int> vertices;
        double distance;
        int joined;  // vertices that go
    } cases[] = {
        {"apart", rows(0, n), 0.5, 0},
        {"a chain of neighbours", rows(0, 0), 1.0001, n},
        {"the corners, far beyond", {0, n, n * side, side * side - 1}, 1e9, 3},
        {"half the mesh, any distance", rows(0, 4), INFINITY, 5 * side - 1},
        {"two rows, diagonals apart", rows(2, 3), 1.0001, 2 * side - 1},
    };
    for (const auto& c : cases) {
        Mesh m = grid(n, n);
        MeshChange change;
        std::string error;
        ASSERT_TRUE(mergeVertices(m, c.vertices, c.distance, HMatrix(), change, &error)) << c.what << ": " << error;
        EXPECT_EQ(m.numVertices(), side * side - c.joined) << c.what;
        std::string why;
        EXPECT_TRUE(m.isConsistent(&why)) << c.what << ": " << why;
    }
}

// A built adjacency, and the copy of its own a mesh takes from one it
// shares, have room: the first edit brings it up to date where it lies
// (moving a big table to grow it costs more than the edit).
TEST(MeshEdits, FirstEditKeepsTheAdjacencyTablesInPlace)
{
    auto tables = [](const Mesh& m) {
        const MeshAdjacency* a = m.adjacencyIfBuilt();
        std::vector<const int*> out;
        // The data pointers of each table's three arrays show whether an edit grew them by moving
        // them.
        for (const IdTable* t : {&a->vertexEdges, &a->vertexFaces, &a->edgeFaces})
            out.insert(out.end(), {t->start.data(), t->count.data(), t->ids.data()});
        return out;
    };
    auto split = [](Mesh& m) {
        MeshChange change;
        const int f = m.numFaces() / 2;
        // Edges 0 and 2 of a grid quad are opposite sides, so the cut joins their midpoints.
        ASSERT_TRUE(
            splitPath(m, {SplitPoint::edgePoint(m.faceEdges(f)[0], 0.5), SplitPoint::edgePoint(m.faceEdges(f)[2], 0.5)},
                      1, change, nullptr));
    };
    Mesh m = grid(40, 40);
    m.adjacency();
    const std::vector<const int*> built = tables(m);
    split(m);
    EXPECT_EQ(tables(m), built);
    EXPECT_EQ(adjacencyDifference(m), "");

    Mesh copy = m;  // shares the adjacency until it is edited
    MeshChange moved;
    // movePoints takes the copy's own adjacency, so copy's tables then sit elsewhere than m's.
    ASSERT_TRUE(movePoints(copy, {0}, {HPoint(-1, -1, 0)}, moved, nullptr));  // takes a copy of its own
    const std::vector<const int*> own = tables(copy);
    EXPECT_NE(own, built);
    split(copy);
    EXPECT_EQ(tables(copy), own);
    EXPECT_EQ(adjacencyDifference(copy), "");
    // m's adjacency is still right for m after copy was edited twice.
    EXPECT_EQ(adjacencyDifference(m), "");
}

TEST(MeshEdits, ACopyIsWholeAndItsFirstEditKeepsItsTablesInPlace)
{
    Mesh m = grid(40, 40);
    const int colours = m.createColorSet("c");
    for (int v = 0; v < m.numVertices(); v += 3) m.setVertexColor(colours, v, HColor(0.25f, 0.5f, 0.75f, 1.0f));
    const Mesh copy = m;
    EXPECT_TRUE(copy == m);
    Mesh assigned;
    assigned = m;
    EXPECT_TRUE(assigned == m);

    Mesh edited = m;
    auto tables = [](const Mesh& mesh) {
        return std::vector<const void*>{mesh.points().data(), mesh.allFaceVertices().data(),
                                        mesh.allFaceEdges().data()};
    };
    const std::vector<const void*> before = tables(edited);
    MeshChange change;
    const int f = edited.numFaces() / 2;
    ASSERT_TRUE(splitPath(
        edited,
        {SplitPoint::edgePoint(edited.faceEdges(f)[0], 0.5), SplitPoint::edgePoint(edited.faceEdges(f)[2], 0.5)}, 1,
        change, nullptr));
    // The split rewrites points and faces in their existing buffers.
    EXPECT_EQ(tables(edited), before);
    EXPECT_TRUE(copy == m);
}

TEST(MeshEdits, InsertionsKeepTheAdjacencyAndPackTheirHolesUndoingExactly)
{
    Mesh m = grid(6, 5);
    const int colours = m.createColorSet("c");
    for (int v = 0; v < m.numVertices(); ++v) m.setVertexColor(colours, v, HColor(0.1f * (v % 7), 0.5f, 0.2f, 1.0f));
    const Mesh start = unshared(m);
    m.adjacency();
    unsigned seed = 777;
    auto rnd = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return n <= 0 ? 0 : static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    std::vector<std::unique_ptr<MeshUndo>> done;
    bool sawHoles = false, sawPacking = false;
    for (int step = 0; step < 150; ++step) {
        SCOPED_TRACE(step);
        // Every other step the copy shares the adjacency: the edit then
        // brings a copy of its own up to date and leaves the shared one be.
        const Mesh before = step % 2 ? m : unshared(m);
        MeshChange change;
        std::string error;
        bool ok;
        if (rnd(3) > 0) {
            const int f = rnd(m.numFaces()), n = m.faceSize(f);
            const int a = rnd(n), b = (a + 1 + rnd(n - 1)) % n;
            ok = splitPath(m,
                           {SplitPoint::edgePoint(m.faceEdges(f)[a], 0.5),
                            SplitPoint::edgePoint(m.faceEdges(f)[b], 0.25 + 0.5 * rnd(2))},
                           1 + rnd(2), change, &error);
        } else {
            ok = subdivideEdges(m, {rnd(m.numEdges())}, 1 + rnd(2), change, &error);
        }
        if (!ok) {
            EXPECT_EQ(difference(m, before), "") << error;
            continue;
        }
        std::string why;
        ASSERT_TRUE(m.isConsistent(&why)) << why;
        // packing means this edit packed a mesh that had holes. It is counted only after holes
        // have been seen.
        const bool packed = m.isPacked(), packing = packed && !before.isPacked();
        sawPacking = sawPacking || (sawHoles && packing);
        sawHoles = sawHoles || !packed;
        // Kept up to date, also by the edit that packs (it writes every face again).
        ASSERT_EQ(adjacencyDifference(m), "");
        if (step % 2) {
            ASSERT_NE(before.adjacencyIfBuilt(), m.adjacencyIfBuilt());
            ASSERT_EQ(adjacencyDifference(before), "");  // still the old mesh's
        }
        const Mesh after = unshared(m);
        change.undo->revert(m);
        ASSERT_EQ(difference(m, before), "");
        ASSERT_EQ(adjacencyDifference(m), "");
        change.undo->reapply(m);
        ASSERT_EQ(difference(m, after), "");
        done.push_back(std::move(change.undo));
    }
    EXPECT_TRUE(sawHoles);
    EXPECT_TRUE(sawPacking);
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        (*it)->revert(m);
        ASSERT_TRUE(m.isConsistent());
        ASSERT_EQ(adjacencyDifference(m), "");
    }
    EXPECT_EQ(difference(m, start), "");
    // Undoing every step returns to the packed starting mesh.
    EXPECT_TRUE(m.isPacked());
}

}  // namespace

namespace {

TEST(MeshEdits, LocalEditsInARowBuildTheAdjacencyTheyKeep)
{
    Mesh m = grid(4, 4);
    ASSERT_EQ(m.adjacencyIfBuilt(), nullptr);
    for (int k = 1; k <= 4; ++k) {
        MeshChange change;
        ASSERT_TRUE(subdivideEdges(m, {k}, 1, change, nullptr));
        // Three edits find their neighbours by a pass; the fourth builds the table.
        EXPECT_EQ(m.adjacencyIfBuilt() != nullptr, k == 4) << k;
    }
    EXPECT_EQ(adjacencyDifference(m), "");
}

}  // namespace

namespace {

// Without the adjacency, the faces with a corner among some ids and the
// edges with an end among some vertices are found in passes over the mesh
// (a few ids compared in blocks, more through flags, a big mesh on several
// threads): the same as the adjacency holds, on a big grid, on one whose
// faces no longer lie in order, with edges of no face, for ids 0 and 1
// (which the flag words of edges may hold) and for ids at the ends of the
// tables.
TEST(MeshEdits, PassesFindWhatTheAdjacencyHolds)
{
    // 261 by 261 vertices give 68121 ids, so 66000 below is a real vertex.
    Mesh big = grid(260, 260);  // 67,600 faces
    for (const auto& ends : {std::array<int, 2>{0, 500}, std::array<int, 2>{1, 7}, std::array<int, 2>{66000, 3}})
        MeshAccess::edges(big).push_back(MeshEdge{ends[0], ends[1], true});
    // The edges were appended directly, so any adjacency would be out of date.
    big.topologyChanged();
    Mesh moved = grid(30, 30);
    for (int f : {3, 400, 899}) {
        MeshChange change;
        // Subdividing faces out of order leaves the mesh unpacked, with faces no longer in
        // sequence.
        ASSERT_TRUE(subdivideEdges(moved, {moved.faceEdges(f)[1]}, 1, change, nullptr));
    }
    moved.topologyChanged();
    ASSERT_FALSE(moved.isPacked());
    for (Mesh* m : {&big, &moved}) {
        const Mesh looked = unshared(*m);
        const MeshAdjacency& adj = looked.adjacency();
        const int last = m->numVertices() - 1;
        std::vector<std::set<int>> sets{{0}, {1}, {0, 1}, {last}, {7, 8, 9}, {2, 500, 501, 502, 503, 504, 505, last}};
        sets.push_back(sets.back());
        sets.back().insert(33);  // nine: through flags
        for (const std::set<int>& ids : sets) {
            SCOPED_TRACE(::testing::PrintToString(ids) + " of " + std::to_string(m->numVertices()));
            std::set<int> faces, edges;
            for (int v : ids) {
                faces.insert(adj.facesOfVertex(v).begin(), adj.facesOfVertex(v).end());
                edges.insert(adj.edgesOfVertex(v).begin(), adj.edgesOfVertex(v).end());
            }
            EXPECT_EQ(facesWithCornerAmong(*m, ids), std::vector<int>(faces.begin(), faces.end()));
            EXPECT_EQ(edgesWithEndAmong(*m, ids), std::vector<int>(edges.begin(), edges.end()));
            const Around near = around(*m, ids);
            EXPECT_EQ(near.faces, std::vector<int>(faces.begin(), faces.end()));
            EXPECT_EQ(near.edges, std::vector<int>(edges.begin(), edges.end()));
        }
    }
}

// Collapses and merges on a big mesh without the adjacency (whose commit
// checks around what the edit looked at instead of passing over the mesh)
// give what they give with it, and undo exactly.
TEST(MeshEdits, RemovalsWithoutTheAdjacencyGiveWhatTheyGiveWithIt)
{
    const Mesh start = grid(260, 260);
    // middle is vertex (130, 130) in the 261-wide grid.
    const int side = 261, middle = 130 * side + 130;
    const std::vector<Edit> edits{
        [&](Mesh& m, MeshChange& c, std::string* e) {
            return collapseEdges(m, {edgeBetween(start, middle, middle + 1)}, c, e);
        },
        [&](Mesh& m, MeshChange& c, std::string* e) {
            return collapseEdges(m, {edgeBetween(start, 0, 1), edgeBetween(start, middle, middle + side)}, c, e);
        },
        [&](Mesh& m, MeshChange& c, std::string* e) {
            return mergeVertices(m, {middle, middle + 1, middle + side + 1, 5}, 1.5, HMatrix(), c, e);
        },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(i);
        Mesh passed = unshared(start), looked = unshared(start);
        looked.adjacency();
        MeshChange a, b;
        std::string error;
        ASSERT_TRUE(edits[i](passed, a, &error)) << error;
        ASSERT_TRUE(edits[i](looked, b, &error)) << error;
        // The edits did not build a table on passed.
        EXPECT_EQ(passed.adjacencyIfBuilt(), nullptr);
        EXPECT_EQ(difference(passed, looked), "");
        a.undo->revert(passed);
        EXPECT_EQ(difference(passed, start), "");
        a.undo->reapply(passed);
        EXPECT_EQ(difference(passed, looked), "");
    }
}

// A commit refuses to remove a vertex or an edge that an untouched face or
// edge still uses, whichever way it looks for them: in the adjacency, in a
// pass over the mesh, or around what the edit looked at.
TEST(MeshEdits, CommitRefusesToRemoveWhatStaysInUse)
{
    const Mesh start = grid(3, 3);  // vertex (i, j) is 4 j + i
    // Vertex (i, j) is 4 j + i, so 5 is (1, 1). Edge 5-6 is inside the grid, so faces stay on it.
    const int centre = 5, edge = edgeBetween(start, 5, 6);
    for (int way = 0; way < 3; ++way)
        for (const bool vertex : {true, false}) {
            SCOPED_TRACE(std::to_string(way) + (vertex ? " vertex" : " edge"));
            Mesh m = unshared(start);
            // way 0 uses the adjacency, way 1 a pass over the mesh, and way 2 only what around
            // gathered.
            if (way == 0) m.adjacency();
            MeshEditor ed(m);
            if (way == 2) ed.knowAround(around(m, {centre}));
            if (vertex)
                ed.removeVertex(centre);
            else
                ed.removeEdge(edge);
            MeshChange change;
            std::string error;
            EXPECT_FALSE(ed.commit(change, &error));
            // The first face of the vertex (0), of the edge (1).
            EXPECT_EQ(error, "internal: untouched face " + std::string(vertex ? "0" : "1") + " uses a removed element");
            EXPECT_EQ(difference(m, start), "");
        }
}

}  // namespace

namespace {

// Tables moved and ids renumbered in place follow the map, whichever way
// the kept ids move and however many move.
TEST(MeshEdits, TablesRenumberInPlaceAsTheMapSays)
{
    auto range = [](int from, int to, int step) {
        std::vector<int> out;
        for (int i = from; i < to; i += step) out.push_back(i);
        return out;
    };
    const struct {
        const char* what;
        IdMap map;
    } cases[] = {
        {"one removed, two added at the end", IdMap(50, {17}, 51, {49, 50})},
        {"a few removed", IdMap(50, {0, 3, 4, 48}, 46, {})},
        {"many removed", IdMap(100, range(1, 100, 5), 80, {})},
        {"the last removed, a few added inside", IdMap(50, {48, 49}, 53, {0, 7, 8, 30, 50})},
        {"many added inside", IdMap(60, {}, 100, range(0, 80, 2))},
        {"removed and added inside", IdMap(40, {2, 9, 10}, 41, {0, 5, 20, 21})},
        {"only the ends change", IdMap(30, {28, 29}, 31, {28, 29, 30})},
        // Tables long enough to be moved in many pieces, runs ending inside pieces.
        {"a few removed from a long table", IdMap(20000, {5, 4100, 4101, 12345}, 19996, {})},
        {"a few added to a long table", IdMap(19996, {}, 20000, {5, 4100, 4101, 12345})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const IdMap& map = c.map;
        std::vector<int> table, ids;
        for (int i = 0; i < map.oldCount(); ++i) table.push_back(1000 + i);
        // moveKept shifts kept entries to their new ids and fills added slots with -1.
        moveKept(table, map, -1);
        ASSERT_EQ(static_cast<int>(table.size()), map.newCount());
        std::vector<int> expected(static_cast<size_t>(map.newCount()), -1);
        for (int i = 0; i < map.oldCount(); ++i)
            if (map[i] >= 0) {
                expected[static_cast<size_t>(map[i])] = 1000 + i;
                ids.push_back(i);
            }
        EXPECT_EQ(table, expected);
        const Renumbering renumber(map);
        // The hole -1 must come out of renumbering unchanged.
        ids.push_back(-1);  // a hole
        std::vector<int> renumbered = ids;
        renumber.apply(renumbered.data(), renumbered.size());
        for (size_t k = 0; k + 1 < ids.size(); ++k) {
            EXPECT_EQ(renumbered[k], map[ids[k]]) << ids[k];
            EXPECT_EQ(renumber(ids[k]), map[ids[k]]) << ids[k];
        }
        EXPECT_EQ(renumbered.back(), -1);
        // Edges moved and their ends renumbered in the same pass; the flags stay.
        std::vector<MeshEdge> edges;
        const size_t nKept = ids.size() - 1;
        for (int i = 0; i < map.oldCount(); ++i)
            edges.push_back(
                MeshEdge{ids[static_cast<size_t>(i) % nKept], ids[static_cast<size_t>(7 * i) % nKept], i % 3 == 0});
        moveKept(edges, map, MeshEdge{-1, -1, false},
                 [&](MeshEdge* first, size_t n) { renumber.applyToEnds(first, n); });
        ASSERT_EQ(static_cast<int>(edges.size()), map.newCount());
        for (int i = 0; i < map.oldCount(); ++i) {
            if (map[i] < 0) continue;
            const MeshEdge& e = edges[static_cast<size_t>(map[i])];
            ASSERT_EQ(e.v0, map[ids[static_cast<size_t>(i) % nKept]]) << i;
            ASSERT_EQ(e.v1, map[ids[static_cast<size_t>(7 * i) % nKept]]) << i;
            ASSERT_EQ(e.smooth, i % 3 == 0) << i;
        }
        // Slots for added ids hold the fill edge, whose v0 is -1.
        for (int a : map.added()) EXPECT_EQ(edges[static_cast<size_t>(a)].v0, -1) << a;
    }
}

}  // namespace

// Pure mesh operations: the changed mesh, the index map (numbering rule) and
// undo data that gives the mesh back bit for bit.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/WholeMeshUndo.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace hevra::geometry;

namespace {

// A strip of three quads over a 4 x 2 grid of points, with uvs and one
// unused point (8) at the end.
Mesh strip()
{
    // Points are laid out row by row, so point index = 4*y + x: row 0 is 0..3, row 1 is 4..7, and
    // z rises with x.
    std::vector<HPoint> p;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) p.push_back(HPoint(x, y, 0.1 * x));
    // Point 8 is listed by no face, so it checks how an unused point is renumbered.
    p.push_back(HPoint(9, 9, 9));
    Mesh m;
    const int counts[] = {4, 4, 4};
    // Quad i uses i, i+1, i+5, i+4, so neighbouring quads share the upright edge from i+1 to i+5;
    // quad 1, for example, is 1, 2, 6, 5.
    const int ids[] = {0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6};
    std::string error;
    EXPECT_TRUE(m.build(p, counts, 3, ids, 12, &error)) << error;
    std::vector<float> u, v;
    for (int i = 0; i < 8; ++i) {
        // Each of the eight grid points gets u = 0.25*(x) and v = y; for example, point 6 gets
        // (0.5, 1).
        u.push_back(0.25f * (i % 4));
        v.push_back(static_cast<float>(i / 4));
    }
    EXPECT_TRUE(m.setUVs(0, u, v, &error)) << error;
    // The face-vertex uv ids repeat the vertex ids, giving 12 entries, one per face corner.
    EXPECT_TRUE(m.assignUVs(0, counts, 3, ids, 12, &error)) << error;
    // Edge 2 is 5-4 in the edge order listed in the first test, so the tests can follow a set
    // smooth flag through renumbering.
    m.setEdgeSmooth(2, true);
    return m;
}

// Every table, bit for bit.
bool same(const Mesh& a, const Mesh& b)
{
    // Counts are compared first, so the element-by-element loops below stay within both meshes.
    if (a.numVertices() != b.numVertices() || a.numFaces() != b.numFaces() || a.numEdges() != b.numEdges() ||
        a.numUVSets() != b.numUVSets() || a.allFaceVertices() != b.allFaceVertices())
        return false;
    // memcmp compares the coordinates bit for bit rather than by floating equality.
    if (std::memcmp(a.points().data(), b.points().data(), a.points().size() * sizeof(HPoint)) != 0) return false;
    for (int f = 0; f < a.numFaces(); ++f) {
        if (a.faceOffset(f) != b.faceOffset(f) || a.faceSize(f) != b.faceSize(f)) return false;
        for (int k = 0; k < a.faceSize(f); ++k)
            if (a.faceEdges(f)[k] != b.faceEdges(f)[k]) return false;
    }
    for (int e = 0; e < a.numEdges(); ++e)
        if (a.edge(e).v0 != b.edge(e).v0 || a.edge(e).v1 != b.edge(e).v1 || a.edge(e).smooth != b.edge(e).smooth)
            return false;
    for (int i = 0; i < a.numUVSets(); ++i)
        if (a.uvSet(i).name != b.uvSet(i).name || a.uvSet(i).u != b.uvSet(i).u || a.uvSet(i).v != b.uvSet(i).v ||
            a.uvSet(i).faceVertexUV != b.uvSet(i).faceVertexUV)
            return false;
    // Both the field checks above and the mesh's own operator== must agree.
    return a.currentUVSet() == b.currentUVSet() && a == b;
}

TEST(MeshOps, RemovingAFaceClosesTheGapsKeepingTheOrder)
{
    const Mesh original = strip();
    // Edges as met: 0:0-1 1:1-5 2:5-4 3:4-0 | 4:1-2 5:2-6 6:6-5 | 7:2-3 8:3-7 9:7-6
    // (face 2 runs along 5 too, from 6 to 2)
    struct Case {
        int face;
        std::vector<int> vertices, edges, faces;
    };
    // Each table gives the new index of every old one, with -1 for an element that went; an empty
    // vertex table means every vertex keeps its number.
    const Case cases[] = {
        // The middle face: no vertex goes (the outer faces use them all),
        // nor do its edges shared with them (1 and 5); 4 and 6 do.
        {1, {}, {0, 1, 2, 3, -1, 4, -1, 5, 6, 7}, {0, -1, 1}},
        // The first face: vertices 0 and 4 and three edges go; 1-5 stays.
        {0, {-1, 0, 1, 2, -1, 3, 4, 5, 6}, {-1, 0, -1, -1, 1, 2, 3, 4, 5, 6}, {-1, 0, 1}},
        // The last face: vertices 3 and 7 go; the point 8 no face used stays.
        {2, {0, 1, 2, -1, 3, 4, 5, -1, 6}, {0, 1, 2, 3, 4, 5, 6, -1, -1, -1}, {0, 1, -1}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.face);
        Mesh m = original;
        MeshChange change;
        ASSERT_TRUE(removeFace(m, t.face, change));
        ASSERT_TRUE(change.undo);
        std::string why;
        EXPECT_TRUE(m.isConsistent(&why)) << why;
        EXPECT_EQ(change.map.vertices.table(), t.vertices);
        EXPECT_EQ(change.map.edges.table(), t.edges);
        EXPECT_EQ(change.map.faces.table(), t.faces);
        EXPECT_EQ(m.numFaces(), 2);
        // Every kept element keeps its record under its new number.
        for (int e = 0; e < original.numEdges(); ++e) {
            int to = t.edges[static_cast<size_t>(e)];
            if (to < 0) continue;
            // Translates an old vertex number through the case table, treating an empty table as
            // no change.
            auto vmap = [&](int v) { return t.vertices.empty() ? v : t.vertices[static_cast<size_t>(v)]; };
            EXPECT_EQ(m.edge(to).v0, vmap(original.edge(e).v0));
            EXPECT_EQ(m.edge(to).v1, vmap(original.edge(e).v1));
            EXPECT_EQ(m.edge(to).smooth, original.edge(e).smooth);
        }
        // Two quads are left with four corners each, so 8 face-vertex uv entries remain from the
        // original 12.
        EXPECT_EQ(m.uvSet(0).faceVertexUV.size(), 8u);
        const Mesh edited = m;
        change.undo->revert(m);
        EXPECT_TRUE(same(m, original));
        change.undo->reapply(m);
        EXPECT_TRUE(same(m, edited));
        // The undo record must report more bytes than the bare Mesh object.
        EXPECT_GT(change.undo->bytes(), sizeof(Mesh));
    }
    Mesh m = original;
    std::string error;
    MeshChange none;
    // Faces are numbered 0..2, so face 3 must fail with a message and leave the mesh as it was.
    EXPECT_FALSE(removeFace(m, 3, none, &error));
    EXPECT_NE(error.find("no face 3"), std::string::npos) << error;
    EXPECT_TRUE(same(m, original));
}

TEST(MeshOps, EdgeFlagsKeepOnlyTheEdgesTouched)
{
    const Mesh original = strip();
    Mesh m = original;
    MeshChange change;
    // Ids and flags are paired: edge 1 becomes smooth, edge 2 (smooth in strip) is cleared, and
    // edge 9 becomes smooth.
    ASSERT_TRUE(setEdgesSmooth(m, {1, 2, 9}, {1, 0, 1}, change));
    EXPECT_TRUE(change.map.identity());
    EXPECT_TRUE(m.edge(1).smooth);
    EXPECT_FALSE(m.edge(2).smooth);
    EXPECT_TRUE(m.edge(9).smooth);
    const Mesh edited = m;
    change.undo->revert(m);
    EXPECT_TRUE(same(m, original));
    change.undo->reapply(m);
    EXPECT_TRUE(same(m, edited));
    // A flag edit must record less than the whole mesh would take.
    EXPECT_LT(change.undo->bytes(), meshBytes(original));
}

TEST(MeshOps, AWholeMeshReplacementSwapsBothWays)
{
    const Mesh original = strip();
    Mesh smaller = original;
    MeshChange removed, change;
    ASSERT_TRUE(removeFace(smaller, 2, removed));
    Mesh m = original;
    // Replacing with the mesh that lost face 2 keeps faces 0 and 1 and maps face 2 to -1.
    ASSERT_TRUE(replaceMesh(m, smaller, change));
    EXPECT_TRUE(same(m, smaller));
    EXPECT_EQ(change.map.faces.table(), (std::vector<int>{0, 1, -1}));
    change.undo->revert(m);
    EXPECT_TRUE(same(m, original));
    change.undo->reapply(m);
    EXPECT_TRUE(same(m, smaller));
}

}  // namespace

TEST(IdMaps, MapThroughTheIdsThatGoAndCome)
{
    struct Case {
        int oldCount;
        std::vector<int> removed;
        int newCount;
        std::vector<int> added;
        std::vector<int> table;  // empty: identity
    };
    const Case cases[] = {
        {5, {}, 5, {}, {}},
        {5, {}, 7, {5, 6}, {}},                 // appended only
        {5, {1, 3}, 3, {}, {0, -1, 1, -1, 2}},  // the gaps close
        {3, {}, 5, {0, 2}, {1, 3, 4}},          // undone removals open them again
        {4, {0}, 5, {1, 2}, {-1, 0, 3, 4}},     // both
        {4, {3}, 3, {}, {0, 1, 2, -1}},         // the last goes
    };
    for (const Case& c : cases) {
        // Removed ids are in the old numbering and added ids in the new one; survivors fill the
        // free new slots in order. In the "both" case, old 0 goes, and old 1, 2 and 3 take new
        // slots 0, 3 and 4, skipping the added 1 and 2.
        const IdMap map(c.oldCount, c.removed, c.newCount, c.added);
        EXPECT_EQ(map.identity(), c.table.empty());
        EXPECT_EQ(map.table(), c.table);
        for (int i = 0; i < c.oldCount; ++i) {
            const int to = c.table.empty() ? i : c.table[static_cast<size_t>(i)];
            EXPECT_EQ(map[i], to) << i;
            if (to >= 0) {
                // Each surviving element must map back to its old id.
                EXPECT_EQ(map.inverse()[to], i);
            }
        }
        if (!c.table.empty()) {
            // Building the map from its table with the new count must give the same table again.
            EXPECT_EQ(IdMap::fromTable(c.table, c.newCount).table(), c.table);
        }
    }
}

TEST(IdMaps, ADeletionOnABigMeshHoldsOnlyWhatWent)
{
    std::vector<int> table(1000000);
    // Ids below 500000 keep their number, 500000 goes, and every later id moves down by one.
    for (int i = 0; i < 1000000; ++i) table[static_cast<size_t>(i)] = i < 500000 ? i : (i == 500000 ? -1 : i - 1);
    const IdMap map = IdMap::fromTable(table, 999999);
    // The map must stay under 100 bytes for a million ids, so it cannot hold the full table.
    EXPECT_LT(map.bytes(), 100u);
    EXPECT_EQ(map[499999], 499999);
    EXPECT_EQ(map[500000], -1);
    // The last old id, 999999, maps to 999998 after the single removal.
    EXPECT_EQ(map[999999], 999998);
}

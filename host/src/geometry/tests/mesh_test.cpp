// The host mesh model: numbering, the edge table, validation and UV sets.
#include "geometry/Mesh.h"

#include <gtest/gtest.h>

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
        EXPECT_FALSE(m.build(grid(), b.counts.data(), static_cast<int>(b.counts.size()), b.ids.data(), b.ids.size(),
                             &error))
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

}  // namespace

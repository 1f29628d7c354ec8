// The walk of a stroke's crossings over a mesh, without the host: chains
// in cutting order with the faces between their edges, loops, separate
// chains, edges crossed twice, snapped ends, and the two sides of a chain.
#include "strokeChains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

// A grid of nx x ny quads in rows from the bottom, face j nx + i at column
// i and row j; `band` joins its last column to its first (a band round a
// box). Vertex (i, j) is j (nx + 1) + i (column nx is column 0 in a band).
// Edges are numbered as the faces first name them.
class GridTopology : public chainTopology {
public:
    GridTopology(int nx, int ny, bool band) : m_nx(nx), m_band(band)
    {
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int f = j * nx + i;
                std::vector<int> loop = {vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1)};
                m_faceVertices.push_back(loop);
                std::vector<int> edges;
                for (size_t k = 0; k < 4; ++k) {
                    const int a = loop[k], b = loop[(k + 1) % 4];
                    auto key = std::minmax(a, b);
                    auto found = m_edgeIds.find(key);
                    if (found == m_edgeIds.end()) {
                        found = m_edgeIds.emplace(key, static_cast<int>(m_edges.size())).first;
                        m_edges.emplace_back(a, b);
                        m_edgeFaces.emplace_back();
                    }
                    edges.push_back(found->second);
                    m_edgeFaces[static_cast<size_t>(found->second)].push_back(f);
                    m_neighbours[a].insert(b);
                    m_neighbours[b].insert(a);
                }
                m_faceEdges.push_back(edges);
            }
    }
    int vertex(int i, int j) const { return j * (m_nx + 1) + (m_band && i == m_nx ? 0 : i); }
    int edge(int a, int b) const { return m_edgeIds.at(std::minmax(a, b)); }

    std::vector<int> edgeFaces(int e) override { return m_edgeFaces[static_cast<size_t>(e)]; }
    bool onBoundary(int e) override { return m_edgeFaces[static_cast<size_t>(e)].size() == 1; }
    void edgeVertices(int e, int& v0, int& v1) override
    {
        v0 = m_edges[static_cast<size_t>(e)].first;
        v1 = m_edges[static_cast<size_t>(e)].second;
    }
    std::vector<int> faceEdges(int f) override
    {
        return f < 0 ? std::vector<int>() : m_faceEdges[static_cast<size_t>(f)];
    }
    std::vector<int> faceVertices(int f) override
    {
        return f < 0 ? std::vector<int>() : m_faceVertices[static_cast<size_t>(f)];
    }
    std::vector<int> vertexNeighbours(int v) override
    {
        const std::set<int>& n = m_neighbours[v];
        return std::vector<int>(n.begin(), n.end());
    }

private:
    int m_nx;
    bool m_band;
    std::vector<std::vector<int>> m_faceVertices, m_faceEdges, m_edgeFaces;
    std::vector<std::pair<int, int>> m_edges;
    std::map<std::pair<int, int>, int> m_edgeIds;
    std::map<int, std::set<int>> m_neighbours;
};

// The crossings of a stroke along row j from left to right over the
// vertical edges of columns `from` to `to`, at parameter t.
std::vector<strokeCrossing> alongRow(const GridTopology& g, int j, int from, int to, double t, double position = 0)
{
    std::vector<strokeCrossing> out;
    for (int i = from; i <= to; ++i)
        out.push_back(strokeCrossing{g.edge(g.vertex(i, j), g.vertex(i, j + 1)), t, position + i});
    return out;
}

std::vector<int> edgesOfRow(const GridTopology& g, int j, std::vector<int> columns)
{
    std::vector<int> out;
    for (int i : columns) out.push_back(g.edge(g.vertex(i, j), g.vertex(i, j + 1)));
    return out;
}

TEST(StrokeChains, AStrokeAcrossAStripIsOneChainFromItsLastCrossing)
{
    GridTopology strip(3, 1, false);
    const std::vector<strokeChain> chains = walkChains(alongRow(strip, 0, 0, 3, 0.5), {}, strip);
    ASSERT_EQ(chains.size(), 1u);
    const strokeChain& c = chains[0];
    EXPECT_EQ(c.edges, edgesOfRow(strip, 0, {3, 2, 1, 0}));
    EXPECT_EQ(c.faces, (std::vector<int>{-1, 2, 1, 0}));  // the seed is on the boundary
    EXPECT_EQ(c.positions, (std::vector<double>{3, 2, 1, 0}));
    EXPECT_FALSE(c.loop);
}

TEST(StrokeChains, AnEdgeCrossedTwiceJoinsOnceWithItsLastCrossing)
{
    GridTopology strip(3, 1, false);
    std::vector<strokeCrossing> crossings = alongRow(strip, 0, 0, 3, 0.5);
    crossings.insert(crossings.begin() + 3, strokeCrossing{crossings[1].edge, 0.75, 2.5});
    const std::vector<strokeChain> chains = walkChains(crossings, {}, strip);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].edges, edgesOfRow(strip, 0, {3, 2, 1, 0}));
    EXPECT_EQ(chains[0].params, (std::vector<double>{0.5, 0.5, 0.75, 0.5}));
    EXPECT_EQ(chains[0].positions, (std::vector<double>{3, 2, 2.5, 0}));
}

TEST(StrokeChains, TheChainRunsBothWaysFromASeedInside)
{
    // The middle edge is crossed last and seeds the chain: forward through
    // its first face, back through its second.
    GridTopology strip(3, 1, false);
    const std::vector<strokeCrossing> row = alongRow(strip, 0, 0, 3, 0.5);
    const std::vector<strokeChain> chains = walkChains({row[0], row[2], row[3], row[1]}, {}, strip);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].edges, edgesOfRow(strip, 0, {3, 2, 1, 0}));
    EXPECT_EQ(chains[0].faces, (std::vector<int>{-1, 2, 1, 0}));
    EXPECT_FALSE(chains[0].loop);
}

TEST(StrokeChains, RoundABandTheChainClosesUnlessAnEndIsSnapped)
{
    GridTopology band(4, 1, true);
    const std::vector<strokeCrossing> crossings = alongRow(band, 0, 0, 3, 0.5);
    std::vector<strokeChain> chains = walkChains(crossings, {}, band);
    ASSERT_EQ(chains.size(), 1u);
    const strokeChain& c = chains[0];
    EXPECT_TRUE(c.loop);
    EXPECT_EQ(c.edges, edgesOfRow(band, 0, {3, 2, 1, 0, 3}));
    EXPECT_EQ(c.faces, (std::vector<int>{3, 2, 1, 0, 3}));
    EXPECT_EQ(c.positions.back(), c.positions.front());

    snappedEnds snapped;
    snapped.start = true;
    snapped.startEdge = crossings[0].edge;
    chains = walkChains(crossings, snapped, band);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_FALSE(chains[0].loop);
    EXPECT_TRUE(chains[0].touchesSnap);
    EXPECT_EQ(chains[0].edges.size(), 4u);
}

TEST(StrokeChains, CrossingsThatDoNotJoinFaceByFaceMakeSeparateChains)
{
    // Right over the top row, then back left over the bottom row.
    GridTopology grid(3, 3, false);
    std::vector<strokeCrossing> crossings = alongRow(grid, 2, 0, 3, 0.25);
    std::vector<strokeCrossing> back = alongRow(grid, 0, 0, 3, 0.75, 10);
    crossings.insert(crossings.end(), back.rbegin(), back.rend());
    const std::vector<strokeChain> chains = walkChains(crossings, {}, grid);
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[0].edges, edgesOfRow(grid, 0, {0, 1, 2, 3}));
    EXPECT_EQ(chains[1].edges, edgesOfRow(grid, 2, {3, 2, 1, 0}));
    EXPECT_EQ(chains[1].faces, (std::vector<int>{-1, 8, 7, 6}));
}

TEST(StrokeChains, TheSidesOfAChainStayApart)
{
    GridTopology strip(3, 1, false);
    const strokeChain chain = walkChains(alongRow(strip, 0, 0, 3, 0.5), {}, strip)[0];
    const sliceSides sides = walkSides(chain, 0, 3, strip);
    std::vector<int> bottom, top, vertex0;
    for (int i : {3, 2, 1, 0}) {
        bottom.push_back(strip.vertex(i, 0));
        top.push_back(strip.vertex(i, 1));
        int v0 = 0, v1 = 0;
        strip.edgeVertices(strip.edge(strip.vertex(i, 0), strip.vertex(i, 1)), v0, v1);
        vertex0.push_back(v0);
    }
    EXPECT_EQ(sides.vertex0, vertex0);
    // Side A starts at the first edge's vertex 0 and stays on its row.
    const bool aAtBottom = vertex0[0] == bottom[0];
    EXPECT_EQ(sides.sideA, aAtBottom ? bottom : top);
    EXPECT_EQ(sides.sideB, aAtBottom ? top : bottom);
    // From the second edge on, as when the first end is snapped.
    const sliceSides inner = walkSides(chain, 1, 3, strip);
    EXPECT_EQ(inner.vertex0, std::vector<int>(vertex0.begin() + 1, vertex0.end()));
    EXPECT_EQ(inner.sideA.size(), 3u);
}

}  // namespace

#include "strokeChains.h"

#include <algorithm>
#include <unordered_map>

namespace {

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The face on the other side of `edge` from face f (-1 when none).
int otherFace(chainTopology& topology, int edge, int f)
{
    const std::vector<int> faces = topology.edgeFaces(edge);
    if (faces.empty()) return -1;
    if (faces[0] != f) return faces[0];
    return faces.size() > 1 ? faces[1] : -1;
}

// The crossings not yet in a chain, with how often each edge is still
// listed, so that a face edge that is not is passed over without a scan.
class Pending {
public:
    explicit Pending(std::vector<strokeCrossing> crossings) : m_crossings(std::move(crossings))
    {
        for (const strokeCrossing& c : m_crossings) ++m_listed[c.edge];
    }
    bool empty() const { return m_crossings.empty(); }

    strokeCrossing takeLast()
    {
        const strokeCrossing last = m_crossings.back();
        m_crossings.pop_back();
        --m_listed[last.edge];
        return last;
    }

    // Takes out every crossing of the first of the face's edges that has
    // one; the last of them is the one found.
    bool takeFaceEdge(const std::vector<int>& faceEdges, strokeCrossing& found)
    {
        for (int edge : faceEdges) {
            auto count = m_listed.find(edge);
            if (count == m_listed.end() || count->second == 0) continue;
            count->second = 0;
            bool any = false;
            for (size_t c = m_crossings.size(); c-- > 0;) {
                if (m_crossings[c].edge != edge) continue;
                if (!any) found = m_crossings[c];
                any = true;
                m_crossings.erase(m_crossings.begin() + static_cast<long>(c));
            }
            if (any) return true;
        }
        return false;
    }

private:
    std::vector<strokeCrossing> m_crossings;
    std::unordered_map<int, int> m_listed;
};

void append(strokeChain& chain, const strokeCrossing& c)
{
    chain.edges.push_back(c.edge);
    chain.params.push_back(c.param);
    chain.positions.push_back(c.position);
}

void prepend(strokeChain& chain, const strokeCrossing& c)
{
    chain.edges.insert(chain.edges.begin(), c.edge);
    chain.params.insert(chain.params.begin(), c.param);
    chain.positions.insert(chain.positions.begin(), c.position);
}

strokeChain walkOne(Pending& pending, const snappedEnds& snapped, chainTopology& topology)
{
    strokeChain chain;
    auto joins = [&](int edge) {
        if ((snapped.start || snapped.end) && (edge == snapped.startEdge || edge == snapped.endEdge))
            chain.touchesSnap = true;
    };
    const strokeCrossing seed = pending.takeLast();
    append(chain, seed);
    joins(seed.edge);
    const std::vector<int> seedFaces = topology.edgeFaces(seed.edge);
    chain.faces.push_back(seedFaces.size() >= 2 ? seedFaces[1] : -1);

    // Forward through the seed's first face, until the chain comes back to
    // the seed or leaves the mesh.
    int forwardLast = -1, backwardLast = -1;
    int f = seedFaces.empty() ? -1 : seedFaces[0];
    strokeCrossing found{};
    while (!pending.empty()) {
        const std::vector<int> faceEdges = topology.faceEdges(f);
        if (faceEdges.empty() || !pending.takeFaceEdge(faceEdges, found)) break;
        append(chain, found);
        chain.faces.push_back(f);
        joins(found.edge);
        if (found.edge == seed.edge) break;
        forwardLast = found.edge;
        if (topology.onBoundary(found.edge)) break;
        f = otherFace(topology, found.edge, f);
    }
    // Backward through its second face.
    if (seedFaces.size() >= 2) {
        f = seedFaces[1];
        while (!pending.empty()) {
            const std::vector<int> faceEdges = topology.faceEdges(f);
            if (faceEdges.empty() || !pending.takeFaceEdge(faceEdges, found)) break;
            prepend(chain, found);
            joins(found.edge);
            backwardLast = found.edge;
            if (topology.onBoundary(found.edge)) {
                chain.faces.insert(chain.faces.begin(), -1);
                break;
            }
            f = otherFace(topology, found.edge, f);
            chain.faces.insert(chain.faces.begin(), f);
        }
    }

    // A loop: the chain's two ends meet in a face it does not cross
    // already. When both walks found edges the seed lies inside the chain
    // and its ends are the first and the last edge; otherwise the seed is
    // one end.
    const int reference = backwardLast != -1 ? backwardLast : forwardLast;
    const bool seedInside = backwardLast != -1 && forwardLast != -1;
    if (chain.edges.size() > 2 && !chain.touchesSnap && reference != -1) {
        const std::vector<int> endFaces = seedInside ? topology.edgeFaces(chain.edges.back()) : seedFaces;
        const std::vector<int> referenceFaces = topology.edgeFaces(reference);
        for (int face : endFaces) {
            const bool crossed = std::find(chain.faces.begin() + 1, chain.faces.end(), face) != chain.faces.end();
            if (!contains(referenceFaces, face) || crossed) continue;
            chain.loop = true;
            chain.edges.push_back(chain.edges[0]);
            chain.faces.push_back(face);
            chain.params.push_back(chain.params[0]);
            chain.positions.push_back(chain.positions[0]);
            break;
        }
    }
    return chain;
}

}  // namespace

std::vector<strokeChain> walkChains(std::vector<strokeCrossing> crossings, const snappedEnds& snapped,
                                    chainTopology& topology)
{
    Pending pending(std::move(crossings));
    std::vector<strokeChain> chains;
    while (!pending.empty()) chains.push_back(walkOne(pending, snapped, topology));
    return chains;
}

void stepAround(chainTopology& topology, const std::vector<int>& faceVertices, int& cur, int& prev)
{
    for (int n : topology.vertexNeighbours(cur))
        if (n != prev && contains(faceVertices, n)) {
            prev = cur;
            cur = n;
            return;
        }
}

sliceSides walkSides(const strokeChain& chain, int first, int last, chainTopology& topology)
{
    sliceSides sides;
    for (int u = first; u <= last; ++u) {
        const size_t U = static_cast<size_t>(u);
        int w0 = -1, w1 = -1;
        topology.edgeVertices(chain.edges[U], w0, w1);
        sides.vertex0.push_back(w0);
        if (u == first) {
            sides.sideA.push_back(w0);
            sides.sideB.push_back(w1);
            continue;
        }
        const std::vector<int> faceVertices = topology.faceVertices(chain.faces[U]);
        const size_t steps = faceVertices.size();
        const int startA = sides.sideA.back();
        int curA = startA, prevA = sides.sideB.back();
        for (size_t s = 0; s < steps && curA != w0 && curA != w1; ++s) stepAround(topology, faceVertices, curA, prevA);
        sides.sideA.push_back(curA);
        int curB = sides.sideB.back(), prevB = startA;
        for (size_t s = 0; s < steps && curB != w0 && curB != w1; ++s) stepAround(topology, faceVertices, curB, prevB);
        sides.sideB.push_back(curB);
    }
    return sides;
}

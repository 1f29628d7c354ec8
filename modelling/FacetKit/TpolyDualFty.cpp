/*
 * Builds the dual of a polygon mesh, repeated over a number of steps: each step of action replaces
 * the body's mid body with dualOf its current geometry. dualOf puts one vertex at the centre of
 * each source face. It then walks the edges around each two-manifold vertex of order three or more
 * and makes one face joining the faces met on the way. A dual edge is made by the first face that
 * crosses its source edge and is used reversed by the second. Centres that no face uses are
 * dropped at the end.
 */
#include "TpolyDualFty.h"

#include <algorithm>
#include <vector>

namespace facetkit {

// Returns 0 in every case. Fewer than one step, or a body without geometry, leaves the body as it
// is.
int TpolyDualFty::action(TmidBody* body, const void*)
{
    int n = m_steps;
    if (n < 1 || !body || !body->hasGeometry()) return 0;
    // A request for 1001 steps runs 100.
    n = std::min(n, kMaxSteps);
    for (int i = 0; i < n; ++i) {
        if (!body->followsVertices()) {
            body->setMidBody(dualOf(*body->geom()));
            continue;
        }
        TvertexSources sources;
        std::unique_ptr<TpolyGeom> dual = dualOf(*body->geom(), &sources);
        body->setMidBody(std::move(dual), std::move(sources));
    }
    return 0;
}

std::unique_ptr<TpolyGeom> TpolyDualFty::dualOf(TpolyGeom& source, TvertexSources* sources)
{
    auto result = std::make_unique<TpolyGeom>();
    if (sources) *sources = TvertexSources();
    if (source.nbFace() < 3) return result;
    // Adjacency must be current before the vertex and edge iterators walk the mesh.
    source.update(kUpdateAdjacency);
    result->vertexBuffer().buffer(source.nbFace());
    for (int f = 0; f < source.nbFace(); ++f) {
        const HPoint c = source.getFaceCenterFromOffset(source.faceOffset(f), faceInfo0);
        result->appendVertex(c.x, c.y, c.z);
    }
    result->edgeList().buffer(source.nbEdge());
    result->faceEdgeList().buffer(source.nbFaceEdge());
    // Maps a source edge to its dual edge, -1 until some dual face first crosses that edge.
    std::vector<int> edgeMap(static_cast<size_t>(source.nbEdge()), -1);

    TvertexEdgeIterator around(source);
    TedgeFaceIterator faces(source);
    Tint32Array& entries = result->faceEdgeList();
    for (int v = 0; v < source.nbVertex(); ++v) {
        if (!source.isVertexTwoManifold(v) || source.vertexOrder(v) < 3) continue;
        around.reset(v);
        if (around.nbLeft() == 0 || source.isBorder(around.edge())) continue;
        result->bgnFace();
        while (around.nbLeft() > 0) {
            const int e = around.edge();
            int& mapped = edgeMap[static_cast<size_t>(e)];
            int32_t entry;
            // On the first crossing the edge runs between the two faces of e, ordered by the
            // walk's direction. The face around the other end of e later refers to it reversed, so
            // each dual edge is used once in each direction.
            if (mapped < 0) {
                faces.reset(e);
                const int a = faces.face();
                faces.next();
                const int b = faces.face();
                mapped = result->nbEdge();
                if (around.direction())
                    result->appendEdge(a, b, false);
                else
                    result->appendEdge(b, a, false);
                entry = mapped;
            } else {
                entry = TpolyTopo::reversedEntry(mapped);
            }
            entries.insertElement(entry, entries.length());
            around.next();
        }
        // The last entry of the loop carries the loop-end mark.
        entries.last() = TpolyTopo::withLoopEnd(entries.last());
        result->endFace();
    }
    if (sources) {
        // The vertices a face uses stay, in order: each is its face's centre,
        // the mean of the face's corners.
        std::vector<char> used(static_cast<size_t>(result->nbVertex()), 0);
        // A centre counts as used when it is an end of some dual edge.
        for (int e = 0; e < result->nbEdge(); ++e) {
            used[static_cast<size_t>(result->edge(e).v0)] = 1;
            used[static_cast<size_t>(result->edge(e).v1)] = 1;
        }
        const Tint32Array& fe = source.faceEdgeList();
        std::vector<int> corners;
        for (int f = 0; f < source.nbFace(); ++f) {
            if (!used[static_cast<size_t>(f)]) continue;
            corners.clear();
            for (int i = source.faceOffset(f); i < source.nbFaceEdge(); ++i) {
                corners.push_back(source.getStartVertex(fe[i]));
                if (TpolyTopo::entryLast(fe[i])) break;
            }
            sources->add(corners.data(), static_cast<int>(corners.size()));
        }
    }
    // Drops centres that no dual face uses. On a 1 x 3 grid no vertex makes a face, so all three
    // centres go and the result is empty.
    result->remUnusedVertex(true, true, false, nullptr);
    return result;
}

}  // namespace facetkit

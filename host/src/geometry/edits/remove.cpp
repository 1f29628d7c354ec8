// Deleting edges (joining their faces) and vertices.
#include "geometry/MeshEdits.h"
#include "geometry/edits/EditSteps.h"

#include <algorithm>
#include <set>

namespace hevra::geometry {

namespace {

// Face joins and vertex removals over one editor, following where faces and
// edges went.
class Dissolver {
public:
    explicit Dissolver(MeshEditor& ed) : m_ed(ed), m_adj(ed.adjacency()) {}

    int faceNow(int f) const
    {
        for (auto it = m_into.find(f); it != m_into.end(); it = m_into.find(f)) f = it->second;
        return f;
    }

    // The faces that hold edge e now, one entry per occurrence.
    std::vector<int> facesOfEdge(int e)
    {
        std::set<int> seen;
        std::vector<int> out;
        auto look = [&](int f) {
            f = faceNow(f);
            if (m_ed.faceRemoved(f) || !seen.insert(f).second) return;
            const FaceLoop& loop = m_ed.face(f);
            for (int k = 0; k < loop.size(); ++k)
                if (loop.edges[static_cast<size_t>(k)] == e) out.push_back(f);
        };
        if (e < m_ed.oldEdges())
            for (int f : m_adj.facesOfEdge(e)) look(f);
        auto extra = m_edgeFaces.find(e);
        if (extra != m_edgeFaces.end())
            for (int f : extra->second) look(f);
        return out;
    }

    std::vector<int> edgesOf(int v)
    {
        std::vector<int> out;
        auto add = [&](int e) {
            if (!m_ed.edgeRemoved(e) && std::find(out.begin(), out.end(), e) == out.end()) {
                const MeshEdge me = m_ed.edge(e);
                if (me.v0 == v || me.v1 == v) out.push_back(e);
            }
        };
        for (int e : m_adj.edgesOfVertex(v)) add(e);
        auto it = m_extraEdges.find(v);
        if (it != m_extraEdges.end())
            for (int e : it->second) add(e);
        return out;
    }

    // Joins the faces on either side of e. False (nothing changed) when e
    // does not lie between two faces or the join would not be a simple loop.
    bool deleteEdge(int e)
    {
        std::vector<int> faces = facesOfEdge(e);
        if (faces.size() != 2) return false;
        FaceLoop loop;
        int keep = faces[0], gone = faces[1];
        if (keep == gone) {
            loop = m_ed.face(keep);
        } else {
            if (gone < keep) std::swap(keep, gone);
            loop = joined(m_ed.face(keep), m_ed.face(gone), e);
        }
        std::vector<int> spurs;
        removeSpurs(loop, spurs);
        if (std::find(loop.edges.begin(), loop.edges.end(), e) != loop.edges.end() && keep == gone) return false;
        if (loop.size() < 3) return false;
        std::vector<int> vs(loop.verts);
        std::sort(vs.begin(), vs.end());
        if (std::adjacent_find(vs.begin(), vs.end()) != vs.end()) return false;
        m_ed.editFace(keep) = std::move(loop);
        if (gone != keep) {
            m_ed.removeFace(gone);
            m_into[gone] = keep;
        }
        m_ed.removeEdge(e);
        for (int s : spurs) m_ed.removeEdge(s);
        return true;
    }

    // Takes out a vertex with exactly two edges, joining them (the lower
    // edge stays). False (nothing changed) when a face would fall below three
    // vertices or the joined edge exists already.
    bool dissolve(int v)
    {
        std::vector<int> edges = edgesOf(v);
        if (edges.size() != 2) return false;
        const int keep = std::min(edges[0], edges[1]), gone = std::max(edges[0], edges[1]);
        const MeshEdge k = m_ed.edge(keep), g = m_ed.edge(gone);
        const int far = g.v0 == v ? g.v1 : g.v0;
        const int near = k.v0 == v ? k.v1 : k.v0;
        if (far == near) return false;
        for (int e : edgesOf(near)) {
            const MeshEdge me = m_ed.edge(e);
            if (me.v0 == far || me.v1 == far) return false;
        }
        std::set<int> faces;
        for (int e : {keep, gone})
            for (int f : facesOfEdge(e)) faces.insert(f);
        for (int f : faces)
            if (m_ed.face(f).size() <= 3) return false;
        for (int f : faces) {
            FaceLoop& loop = m_ed.editFace(f);
            const int at = loop.find(v);
            loop.edges[static_cast<size_t>(loop.prev(at))] = keep;
            loop.erase(at);
        }
        m_ed.setEdge(keep, MeshEdge{k.v0 == v ? far : k.v0, k.v1 == v ? far : k.v1, k.smooth});
        m_ed.removeEdge(gone);
        m_ed.removeVertex(v);
        m_extraEdges[far].push_back(keep);
        for (int f : faces) m_edgeFaces[keep].push_back(f);
        return true;
    }

    // Removes a vertex no edge uses any more.
    void dropIfLoose(int v)
    {
        if (!m_ed.vertexRemoved(v) && edgesOf(v).empty()) m_ed.removeVertex(v);
    }

private:
    // The loop of a and b joined along their shared edge e.
    static FaceLoop joined(const FaceLoop& a, const FaceLoop& b, int e)
    {
        FaceLoop out = FaceLoop::shaped(a);
        auto take = [&](const FaceLoop& from, int k, int edge) { out.append(from, k, edge); };
        const int pa = static_cast<int>(std::find(a.edges.begin(), a.edges.end(), e) - a.edges.begin());
        const int pb = static_cast<int>(std::find(b.edges.begin(), b.edges.end(), e) - b.edges.begin());
        const int x = a.verts[static_cast<size_t>(pa)];
        // a from the far end of e round to the vertex before x.
        for (int i = 1, k = a.next(pa); i < a.size(); ++i, k = a.next(k)) take(a, k, a.edges[static_cast<size_t>(k)]);
        if (b.verts[static_cast<size_t>(pb)] != x) {
            // b runs the other way along e: from x (after e) round to the vertex before y.
            for (int i = 1, k = b.next(pb); i < b.size(); ++i, k = b.next(k))
                take(b, k, b.edges[static_cast<size_t>(k)]);
        } else {
            // b runs the same way: walk it backwards from x.
            for (int i = 1, k = pb; i < b.size(); ++i, k = b.prev(k))
                take(b, k, b.edges[static_cast<size_t>(b.prev(k))]);
        }
        return out;
    }

    // Takes out the tips of spurs (a vertex reached and left along one edge).
    static void removeSpurs(FaceLoop& loop, std::vector<int>& spurEdges)
    {
        for (bool again = true; again && loop.size() >= 3;) {
            again = false;
            for (int k = 0; k < loop.size(); ++k) {
                const int p = loop.prev(k), n = loop.next(k);
                if (loop.edges[static_cast<size_t>(p)] != loop.edges[static_cast<size_t>(k)]) continue;
                spurEdges.push_back(loop.edges[static_cast<size_t>(k)]);
                loop.edges[static_cast<size_t>(p)] = loop.edges[static_cast<size_t>(n)];
                // Remove k and n (n is p's vertex again), keeping p.
                if (n > k) {
                    loop.erase(n);
                    loop.erase(k);
                } else {
                    loop.erase(k);
                    loop.erase(n);
                }
                again = true;
                break;
            }
        }
    }

    MeshEditor& m_ed;
    const MeshAdjacency& m_adj;
    std::unordered_map<int, int> m_into;
    std::unordered_map<int, std::vector<int>> m_extraEdges, m_edgeFaces;
};

}  // namespace

bool deleteEdges(Mesh& mesh, const std::vector<int>& edges, bool cleanVertices, MeshChange& change, std::string* error,
                 std::vector<int>* skipped)
{
    for (int e : edges)
        if (e < 0 || e >= mesh.numEdges())
            return editFailed(error, "Edge " + std::to_string(e) + " does not exist (the mesh has " +
                                         std::to_string(mesh.numEdges()) + " edges).");
    MeshEditor ed(mesh);
    Dissolver d(ed);
    std::vector<int> ends;
    std::set<int> seen;
    for (int e : edges) {
        if (!seen.insert(e).second || ed.edgeRemoved(e)) continue;
        if (!d.deleteEdge(e)) {
            if (skipped) skipped->push_back(e);
            continue;
        }
        ends.push_back(mesh.edge(e).v0);
        ends.push_back(mesh.edge(e).v1);
    }
    for (int v : ends) {
        if (ed.vertexRemoved(v)) continue;
        if (cleanVertices && d.edgesOf(v).size() == 2) d.dissolve(v);
        d.dropIfLoose(v);
    }
    return ed.commit(change, error);
}

bool deleteVertices(Mesh& mesh, const std::vector<int>& vertices, MeshChange& change, std::string* error,
                    std::vector<int>* skipped)
{
    for (int v : vertices)
        if (v < 0 || v >= mesh.numVertices())
            return editFailed(error, "Vertex " + std::to_string(v) + " does not exist (the mesh has " +
                                         std::to_string(mesh.numVertices()) + " vertices).");
    MeshEditor ed(mesh);
    Dissolver d(ed);
    std::set<int> seen;
    for (int v : vertices) {
        if (!seen.insert(v).second || ed.vertexRemoved(v)) continue;
        std::vector<int> edges = d.edgesOf(v);
        bool done = false;
        if (edges.size() == 2) {
            done = d.dissolve(v);
        } else if (edges.size() > 2) {
            // An inner vertex: every edge between two faces, as many faces as edges.
            std::set<int> faces;
            bool inner = true;
            for (int e : edges) {
                std::vector<int> fs = d.facesOfEdge(e);
                inner = inner && fs.size() == 2 && fs[0] != fs[1];
                faces.insert(fs.begin(), fs.end());
            }
            if (inner && faces.size() == edges.size()) {
                done = true;
                for (int e : edges)
                    if (!ed.edgeRemoved(e) && !d.deleteEdge(e)) done = false;
                if (done) d.dropIfLoose(v);
            }
        }
        if (!done && skipped) skipped->push_back(v);
    }
    return ed.commit(change, error);
}

}  // namespace hevra::geometry

// Dissolving: faces joined across edges and vertices taken out, the step
// under edge and vertex deletion.
#include "geometry/edits/kernel/Toolkit.h"

#include <algorithm>
#include <set>

namespace hevra::geometry {

namespace {

// The loop of a and b joined along their shared edge e.
FaceLoop joined(const FaceLoop& a, const FaceLoop& b, int e)
{
    FaceLoop out = FaceLoop::shaped(a);
    auto take = [&](const FaceLoop& from, int k, int edge) { out.append(from, k, edge); };
    const int pa = static_cast<int>(std::find(a.edges.begin(), a.edges.end(), e) - a.edges.begin());
    const int pb = static_cast<int>(std::find(b.edges.begin(), b.edges.end(), e) - b.edges.begin());
    // Edge k runs from face-vertex k to next(k), so x is where e starts in a and the next slot
    // holds its other end y.
    const int x = a.verts[static_cast<size_t>(pa)];
    // a from the far end of e round to the vertex before x.
    for (int i = 1, k = a.next(pa); i < a.size(); ++i, k = a.next(k)) take(a, k, a.edges[static_cast<size_t>(k)]);
    // Example: a = [x,y,c] with edges [e,yc,cx] and b = [y,x,d] with edges [e,xd,dy]; a gives y,c,
    // b starts e at y and gives x,d, so the result is [y,c,x,d].
    if (b.verts[static_cast<size_t>(pb)] != x) {
        // b runs the other way along e: from x (after e) round to the vertex before y.
        for (int i = 1, k = b.next(pb); i < b.size(); ++i, k = b.next(k)) take(b, k, b.edges[static_cast<size_t>(k)]);
    } else {
        // b runs the same way: walk it backwards from x.
        for (int i = 1, k = pb; i < b.size(); ++i, k = b.prev(k)) take(b, k, b.edges[static_cast<size_t>(b.prev(k))]);
    }
    return out;
}

// Takes out the tips of spurs (a vertex reached and left along one edge).
void removeSpurs(FaceLoop& loop, std::vector<int>& spurEdges)
{
    // Each removal shifts the slots, so the scan restarts after it; below three face-vertices it
    // stops, and deleteEdge then rejects the loop.
    for (bool again = true; again && loop.size() >= 3;) {
        again = false;
        for (int k = 0; k < loop.size(); ++k) {
            const int p = loop.prev(k), n = loop.next(k);
            if (loop.edges[static_cast<size_t>(p)] != loop.edges[static_cast<size_t>(k)]) continue;
            // Example: [a,b,c,b,d] with edges [ab,e,e,bd,da]: at k=2, edge 1 becomes bd and slots
            // 3 and 2 go, leaving [a,b,d].
            spurEdges.push_back(loop.edges[static_cast<size_t>(k)]);
            loop.edges[static_cast<size_t>(p)] = loop.edges[static_cast<size_t>(n)];
            // Remove k and n (n is p's vertex again), keeping p.
            if (n > k) {
                // The higher slot goes first so that the lower one still names the same
                // face-vertex; n is lower only when k is the last slot.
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

}  // namespace

// Follows the merges recorded by deleteEdge, from a removed face to the face that took it in, up
// to the face that holds f now.
int Dissolver::faceNow(int f) const
{
    for (auto it = m_into.find(f); it != m_into.end(); it = m_into.find(f)) f = it->second;
    return f;
}

// Lists live faces holding e once per slot, so a face with e on both sides appears twice;
// deleteEdge checks that count. m_edgeFaces adds the faces that dissolve moved onto e.
std::vector<int> Dissolver::facesOfEdge(int e)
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

std::vector<int> Dissolver::edgesOf(int v)
{
    std::vector<int> out;
    auto add = [&](int e) {
        // dissolve moves an edge's end off a vertex, so each listed edge is checked against its
        // current ends.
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

// Every check comes before the first change to m_ed, so false leaves the mesh as it was.
bool Dissolver::deleteEdge(int e, std::vector<int>* removed)
{
    std::vector<int> faces = facesOfEdge(e);
    // A boundary edge, or one with three or more sides, is kept.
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
    // Spurs appear where the two faces shared edges besides e, or from e itself when its two slots
    // in one face are adjacent.
    removeSpurs(loop, spurs);
    if (std::find(loop.edges.begin(), loop.edges.end(), e) != loop.edges.end() && keep == gone) return false;
    if (loop.size() < 3) return false;
    std::vector<int> vs(loop.verts);
    std::sort(vs.begin(), vs.end());
    // A repeated vertex would pinch the face.
    if (std::adjacent_find(vs.begin(), vs.end()) != vs.end()) return false;
    m_ed.editFace(keep) = std::move(loop);
    if (gone != keep) {
        m_ed.removeFace(gone);
        m_into[gone] = keep;
    }
    m_ed.removeEdge(e);
    for (int s : spurs) m_ed.removeEdge(s);
    if (removed) {
        removed->push_back(e);
        removed->insert(removed->end(), spurs.begin(), spurs.end());
    }
    return true;
}

bool Dissolver::dissolve(int v)
{
    std::vector<int> edges = edgesOf(v);
    if (edges.size() != 2) return false;
    const int keep = std::min(edges[0], edges[1]), gone = std::max(edges[0], edges[1]);
    const MeshEdge k = m_ed.edge(keep), g = m_ed.edge(gone);
    const int far = g.v0 == v ? g.v1 : g.v0;
    const int near = k.v0 == v ? k.v1 : k.v0;
    // far == near would turn keep into a loop at one vertex, and an existing near-far edge would
    // be doubled.
    if (far == near) return false;
    for (int e : edgesOf(near)) {
        const MeshEdge me = m_ed.edge(e);
        if (me.v0 == far || me.v1 == far) return false;
    }
    std::set<int> faces;
    for (int e : {keep, gone})
        for (int f : facesOfEdge(e)) faces.insert(f);
    // A face of three would drop to two face-vertices; no edit has been made before this point.
    for (int f : faces)
        if (m_ed.face(f).size() <= 3) return false;
    for (int f : faces) {
        FaceLoop& loop = m_ed.editFace(f);
        const int at = loop.find(v);
        // The edge entering v (keep from near, or gone from far) becomes keep, which now leads
        // straight to v's next face-vertex.
        loop.edges[static_cast<size_t>(loop.prev(at))] = keep;
        loop.erase(at);
    }
    m_ed.setEdge(keep, MeshEdge{k.v0 == v ? far : k.v0, k.v1 == v ? far : k.v1, k.smooth});
    m_ed.removeEdge(gone);
    m_ed.removeVertex(v);
    // The adjacency knows keep neither at far nor in the faces that held gone, so edgesOf and
    // facesOfEdge read these maps.
    m_extraEdges[far].push_back(keep);
    for (int f : faces) m_edgeFaces[keep].push_back(f);
    return true;
}

void Dissolver::dropIfLoose(int v)
{
    if (!m_ed.vertexRemoved(v) && edgesOf(v).empty()) m_ed.removeVertex(v);
}

}  // namespace hevra::geometry

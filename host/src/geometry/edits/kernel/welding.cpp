// Welding: groups of vertices made one vertex, the step under edge
// collapse and vertex merge.
#include "geometry/edits/kernel/Toolkit.h"

#include <algorithm>
#include <map>
#include <set>

namespace hevra::geometry {

// Parents live in a map; an id seen for the first time becomes its own root.
int UnionFind::find(int v)
{
    auto it = parent.find(v);
    if (it == parent.end()) {
        parent[v] = v;
        return v;
    }
    if (it->second == v) return v;
    // The root, then every vertex on the way points at it (no recursion:
    // a long chain of joins must not run the stack out).
    int r = it->second;
    for (auto up = parent.find(r); up->second != r; up = parent.find(r)) r = up->second;
    while (v != r) {
        int& next = parent[v];
        v = next;
        next = r;
    }
    return r;
}

// The lower root becomes the parent, so each group's root is its smallest id; e.g. join(5, 3) sets
// parent[5] = 3.
void UnionFind::join(int a, int b)
{
    a = find(a);
    b = find(b);
    if (a == b) return;
    if (b < a) std::swap(a, b);
    parent[b] = a;
}

namespace {

// Splits a loop at repeated vertices into simple loops, in order: the loop
// holding the first face-vertex first.
std::vector<FaceLoop> simpleLoops(const FaceLoop& loop)
{
    const int n = loop.size();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (loop.verts[static_cast<size_t>(i)] == loop.verts[static_cast<size_t>(j)]) {
                // a keeps the slots before i and from j on (j repeats i's vertex), and b keeps i
                // up to j; e.g. [a,b,c,b,d] with i=1, j=3 gives [a,b,d] and [b,c], whose edges
                // still close each loop.
                FaceLoop a = FaceLoop::shaped(loop), b = FaceLoop::shaped(loop);
                auto take = [&](FaceLoop& to, int k) { to.append(loop, k, loop.edges[static_cast<size_t>(k)]); };
                for (int k = 0; k < i; ++k) take(a, k);
                for (int k = j; k < n; ++k) take(a, k);
                for (int k = i; k < j; ++k) take(b, k);
                // Either half may repeat a vertex again, so both are split further.
                std::vector<FaceLoop> out = simpleLoops(a);
                std::vector<FaceLoop> more = simpleLoops(b);
                out.insert(out.end(), more.begin(), more.end());
                return out;
            }
    return {loop};
}

}  // namespace

bool weldVertices(Mesh& mesh, const std::unordered_map<int, int>& root, const std::unordered_map<int, HPoint>& position,
                  MeshChange& change, std::string* error, const UVMoves* uvMoves, std::optional<Around> known)
{
    MeshEditor ed(mesh);
    auto R = [&](int v) {
        auto it = root.find(v);
        return it == root.end() ? v : it->second;
    };
    for (const auto& p : position) ed.setPoint(p.first, p.second);
    std::set<int> members;
    // Group members are every vertex named in root, as a key or as a root.
    for (const auto& r : root) {
        members.insert(r.first);
        members.insert(r.second);
    }
    // Only roots survive; the other members' face-vertices are renamed below.
    for (int v : members)
        if (R(v) != v) ed.removeVertex(v);

    // The faces and edges touching the groups (without the adjacency, the
    // editor keeps them for its commit).
    Around found = known ? std::move(*known) : around(mesh, members);
    const Around& near = mesh.adjacencyIfBuilt() ? found : ed.knowAround(std::move(found));
    const std::vector<int>& faces = near.faces;
    const std::vector<int>& edges = near.edges;
    // Edges: collapsed ones go, ones that fall together merge into the lowest.
    std::unordered_map<int, int> edgeTo;  // -1: collapsed
    std::map<std::pair<int, int>, int> byEnds;
    for (int e : edges) {
        const MeshEdge old = mesh.edge(e);
        const int a = R(old.v0), b = R(old.v1);
        // With both ends in one group, the edge shrinks to a point.
        if (a == b) {
            edgeTo[e] = -1;
            ed.removeEdge(e);
            continue;
        }
        auto key = std::make_pair(std::min(a, b), std::max(a, b));
        auto it = byEnds.find(key);
        // Another edge already joins these roots (the first one met in edges), so this one merges
        // into it.
        if (it != byEnds.end()) {
            edgeTo[e] = it->second;
            ed.removeEdge(e);
            continue;
        }
        byEnds.emplace(key, e);
        edgeTo[e] = e;
        if (a != old.v0 || b != old.v1) ed.setEdge(e, MeshEdge{a, b, old.smooth});
    }
    // Faces: renamed vertices, collapsed edges dropped, pinches split.
    std::unordered_map<int, int> uses;
    // One new UV id per UV set and target coordinate, shared by every face that moves to it.
    std::vector<std::map<std::pair<float, float>, int>> movedIds(uvMoves ? uvMoves->size() : 0);
    for (int f : faces) {
        FaceLoop loop = ed.face(f);
        for (int k = 0; k < loop.size() && uvMoves; ++k) {
            // Only face-vertices at group members have their UVs moved.
            if (!members.count(loop.verts[static_cast<size_t>(k)])) continue;
            for (size_t s = 0; s < uvMoves->size(); ++s) {
                int& id = loop.uvs[s][static_cast<size_t>(k)];
                auto to = (*uvMoves)[s].find(id);
                if (to == (*uvMoves)[s].end()) continue;
                auto made = movedIds[s].find(to->second);
                if (made == movedIds[s].end())
                    made = movedIds[s]
                               .emplace(to->second, ed.addUV(static_cast<int>(s), to->second.first, to->second.second))
                               .first;
                id = made->second;
            }
        }
        for (int k = 0; k < loop.size(); ++k) {
            loop.verts[static_cast<size_t>(k)] = R(loop.verts[static_cast<size_t>(k)]);
            auto it = edgeTo.find(loop.edges[static_cast<size_t>(k)]);
            // Collapsed edges become -1 here; the pass below drops them, since both of their
            // face-vertices now share a root.
            if (it != edgeTo.end()) loop.edges[static_cast<size_t>(k)] = it->second;
        }
        // A run of one vertex collapses to a single face-vertex, restarting after each erase as
        // the slots shift.
        for (bool again = true; again && loop.size() > 1;) {
            again = false;
            for (int k = 0; k < loop.size() && loop.size() > 1; ++k) {
                const int nk = loop.next(k);
                if (loop.verts[static_cast<size_t>(k)] != loop.verts[static_cast<size_t>(nk)]) continue;
                // Face-vertex k stays and leaves along the next one's edge.
                loop.edges[static_cast<size_t>(k)] = loop.edges[static_cast<size_t>(nk)];
                loop.erase(nk);
                again = true;
                break;
            }
        }
        std::vector<FaceLoop> parts;
        // Parts under three face-vertices, such as a two-vertex pinch between merged vertices, are
        // dropped.
        for (FaceLoop& part : simpleLoops(loop))
            if (part.size() >= 3) parts.push_back(std::move(part));
        if (parts.empty()) {
            ed.removeFace(f);
            continue;
        }
        // The first part keeps f's id, and the rest become new faces.
        for (size_t i = 0; i < parts.size(); ++i) {
            for (int e : parts[i].edges) ++uses[e];
            if (i == 0)
                ed.editFace(f) = std::move(parts[i]);
            else
                ed.addFace(std::move(parts[i]));
        }
    }
    // An edge no surviving face uses, such as one left only in dropped parts, is removed.
    for (int e : edges)
        if (!ed.edgeRemoved(e) && uses[e] == 0) ed.removeEdge(e);
    return ed.commit(change, error);
}

}  // namespace hevra::geometry

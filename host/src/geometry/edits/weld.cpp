// Making groups of vertices one vertex: edge collapse and vertex merge.
#include "geometry/MeshEdits.h"
#include "geometry/edits/EditSteps.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <tuple>
#include <unordered_map>

namespace hevra::geometry {

namespace {

struct UnionFind {
    std::unordered_map<int, int> parent;
    int find(int v)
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
    // Joins two sets; the lower id is the root.
    void join(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a == b) return;
        if (b < a) std::swap(a, b);
        parent[b] = a;
    }
};

// Splits a loop at repeated vertices into simple loops, in order: the loop
// holding the first face-vertex first.
std::vector<FaceLoop> simpleLoops(const FaceLoop& loop)
{
    const int n = loop.size();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (loop.verts[static_cast<size_t>(i)] == loop.verts[static_cast<size_t>(j)]) {
                FaceLoop a = FaceLoop::shaped(loop), b = FaceLoop::shaped(loop);
                auto take = [&](FaceLoop& to, int k) { to.append(loop, k, loop.edges[static_cast<size_t>(k)]); };
                for (int k = 0; k < i; ++k) take(a, k);
                for (int k = j; k < n; ++k) take(a, k);
                for (int k = i; k < j; ++k) take(b, k);
                std::vector<FaceLoop> out = simpleLoops(a);
                std::vector<FaceLoop> more = simpleLoops(b);
                out.insert(out.end(), more.begin(), more.end());
                return out;
            }
    return {loop};
}

}  // namespace

// Every vertex of `root`'s keys becomes its value; roots move to `position`.
bool weldVertices(Mesh& mesh, const std::unordered_map<int, int>& root, const std::unordered_map<int, HPoint>& position,
                  MeshChange& change, std::string* error)
{
    MeshEditor ed(mesh);
    auto R = [&](int v) {
        auto it = root.find(v);
        return it == root.end() ? v : it->second;
    };
    for (const auto& p : position) ed.setPoint(p.first, p.second);
    std::set<int> members;
    for (const auto& r : root) {
        members.insert(r.first);
        members.insert(r.second);
    }
    for (int v : members)
        if (R(v) != v) ed.removeVertex(v);

    // One pass over the faces and edges finds those touching the groups.
    std::vector<char> member(static_cast<size_t>(mesh.numVertices()), 0);
    for (int v : members) member[static_cast<size_t>(v)] = 1;
    std::vector<int> faces, edges;
    for (int f = 0; f < mesh.numFaces(); ++f) {
        const int* fv = mesh.faceVertices(f);
        for (int k = 0, n = mesh.faceSize(f); k < n; ++k)
            if (member[static_cast<size_t>(fv[k])]) {
                faces.push_back(f);
                break;
            }
    }
    for (int e = 0; e < mesh.numEdges(); ++e)
        if (member[static_cast<size_t>(mesh.edge(e).v0)] || member[static_cast<size_t>(mesh.edge(e).v1)])
            edges.push_back(e);
    // Edges: collapsed ones go, ones that fall together merge into the lowest.
    std::unordered_map<int, int> edgeTo;  // -1: collapsed
    std::map<std::pair<int, int>, int> byEnds;
    for (int e : edges) {
        const MeshEdge old = mesh.edge(e);
        const int a = R(old.v0), b = R(old.v1);
        if (a == b) {
            edgeTo[e] = -1;
            ed.removeEdge(e);
            continue;
        }
        auto key = std::make_pair(std::min(a, b), std::max(a, b));
        auto it = byEnds.find(key);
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
    for (int f : faces) {
        FaceLoop loop = ed.face(f);
        for (int k = 0; k < loop.size(); ++k) {
            loop.verts[static_cast<size_t>(k)] = R(loop.verts[static_cast<size_t>(k)]);
            auto it = edgeTo.find(loop.edges[static_cast<size_t>(k)]);
            if (it != edgeTo.end()) loop.edges[static_cast<size_t>(k)] = it->second;
        }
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
        for (FaceLoop& part : simpleLoops(loop))
            if (part.size() >= 3) parts.push_back(std::move(part));
        if (parts.empty()) {
            ed.removeFace(f);
            continue;
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            for (int e : parts[i].edges) ++uses[e];
            if (i == 0)
                ed.editFace(f) = std::move(parts[i]);
            else
                ed.addFace(std::move(parts[i]));
        }
    }
    for (int e : edges)
        if (!ed.edgeRemoved(e) && uses[e] == 0) ed.removeEdge(e);
    return ed.commit(change, error);
}

bool collapseEdges(Mesh& mesh, const std::vector<int>& edges, MeshChange& change, std::string* error)
{
    for (int e : edges)
        if (e < 0 || e >= mesh.numEdges())
            return editFailed(error, "Edge " + std::to_string(e) + " does not exist (the mesh has " +
                                         std::to_string(mesh.numEdges()) + " edges).");
    UnionFind groups;
    std::set<int> unique(edges.begin(), edges.end());
    for (int e : unique) groups.join(mesh.edge(e).v0, mesh.edge(e).v1);
    std::map<int, std::pair<HVector, int>> sums;  // root: sum of midpoints, count
    for (int e : unique) {
        const MeshEdge edge = mesh.edge(e);
        const HPoint& a = mesh.point(edge.v0);
        const HPoint& b = mesh.point(edge.v1);
        auto& s = sums[groups.find(edge.v0)];
        s.first += HVector((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5);
        ++s.second;
    }
    std::unordered_map<int, int> root;
    for (const auto& p : groups.parent) root[p.first] = groups.find(p.first);
    std::unordered_map<int, HPoint> position;
    for (const auto& s : sums) {
        const HVector mean = s.second.first / static_cast<double>(s.second.second);
        position[s.first] = HPoint(mean.x, mean.y, mean.z, mesh.point(s.first).w);
    }
    return weldVertices(mesh, root, position, change, error);
}

bool mergeVertices(Mesh& mesh, const std::vector<int>& vertices, double distance, const HMatrix& toWorld,
                   MeshChange& change, std::string* error)
{
    if (std::isnan(distance)) return editFailed(error, "The distance must be a number.");
    for (int v : vertices)
        if (v < 0 || v >= mesh.numVertices())
            return editFailed(error, "Vertex " + std::to_string(v) + " does not exist (the mesh has " +
                                         std::to_string(mesh.numVertices()) + " vertices).");
    std::vector<int> ids(vertices);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<HPoint> world;
    for (int v : ids) world.push_back(mesh.point(v) * toWorld);
    UnionFind groups;
    for (int v : ids) groups.find(v);
    if (distance > 0.0) {
        // Cells of the distance's size; pairs are looked for in neighbouring
        // cells. The points of a cell go in groups by the eighth of the cell
        // (half its size each way) they lie in: two points of one eighth are
        // closer than the distance (its diagonal is 0.87 of it), so a group
        // is joined at once, and a group whose points are all in the set of
        // the point at hand already is passed over. A cluster of many points
        // then costs time in its points, not in its pairs. Points far out
        // (a cell number beyond 2^50, no longer exact) are paired one by one.
        const double cell = std::isfinite(distance) ? distance : 1e300;
        constexpr double kExact = 1125899906842624.0;  // 2^50
        struct Group {
            int eighth = 0;
            std::vector<size_t> points;
            bool joined = true;  // every point in one set
        };
        using Key = std::tuple<long long, long long, long long>;
        std::map<Key, std::vector<Group>> cells;
        auto key = [&](const HPoint& p) {
            auto c = [&](double x) {
                double q = std::floor(x / cell);
                q = std::max(-4e18, std::min(4e18, q));
                return static_cast<long long>(q);
            };
            return std::make_tuple(c(p.x), c(p.y), c(p.z));
        };
        for (size_t i = 0; i < ids.size(); ++i) {
            const HPoint& p = world[i];
            bool exact = true;
            int eighth = 0;
            for (double x : {p.x, p.y, p.z}) {
                const double r = x / cell, q = std::floor(r);
                exact = exact && std::fabs(q) < kExact;
                eighth = 2 * eighth + (std::floor(2 * r) - 2 * q >= 1.0 ? 1 : 0);
            }
            std::vector<Group>& groupsOfCell = cells[key(p)];
            auto g = std::find_if(groupsOfCell.begin(), groupsOfCell.end(),
                                  [&](const Group& x) { return x.eighth == eighth; });
            if (g == groupsOfCell.end()) g = groupsOfCell.insert(groupsOfCell.end(), Group{eighth, {}, true});
            g->points.push_back(i);
            g->joined = g->joined && exact;
        }
        for (auto& [k, groupsOfCell] : cells)
            for (Group& g : groupsOfCell)
                if (g.joined)
                    for (size_t i : g.points) groups.join(ids[g.points.front()], ids[i]);
        for (const auto& [k, here] : cells)
            for (long long dx = -1; dx <= 1; ++dx)
                for (long long dy = -1; dy <= 1; ++dy)
                    for (long long dz = -1; dz <= 1; ++dz) {
                        auto it = cells.find(Key(std::get<0>(k) + dx, std::get<1>(k) + dy, std::get<2>(k) + dz));
                        if (it == cells.end()) continue;
                        for (const Group& g : here)
                            for (const Group& h : it->second)
                                for (size_t i : g.points) {
                                    if (h.joined && groups.find(ids[h.points.front()]) == groups.find(ids[i])) continue;
                                    for (size_t j : h.points)
                                        if (j != i && world[i].distanceTo(world[j]) < distance) {
                                            groups.join(ids[i], ids[j]);
                                            if (h.joined) break;  // the rest of the group came along
                                        }
                                }
                    }
    }
    std::unordered_map<int, int> root;
    std::map<int, std::pair<HVector, int>> sums;
    for (int v : ids) {
        const int r = groups.find(v);
        const HPoint& p = mesh.point(v);
        auto& s = sums[r];
        s.first += HVector(p.x, p.y, p.z);
        ++s.second;
        root[v] = r;
    }
    std::unordered_map<int, HPoint> position;
    for (const auto& s : sums) {
        if (s.second.second < 2) continue;
        const HVector mean = s.second.first / static_cast<double>(s.second.second);
        position[s.first] = HPoint(mean.x, mean.y, mean.z, mesh.point(s.first).w);
    }
    for (auto it = root.begin(); it != root.end();) it = position.count(it->second) ? std::next(it) : root.erase(it);
    return weldVertices(mesh, root, position, change, error);
}

}  // namespace hevra::geometry

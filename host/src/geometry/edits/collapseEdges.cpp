// Edge collapse: each connected group of edges becomes one vertex.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/Toolkit.h"

#include <algorithm>
#include <map>
#include <set>

namespace hevra::geometry {

namespace {

// The uvs of a collapsed group move as its point does, to the mean of its
// edges' middles: per uv set, the ids a collapsed edge joins inside a face
// go together and take the mean of the uv middles of those face edges.
// `faces` holds (at least) every face with a collapsed edge, ascending.
UVMoves uvMoves(const Mesh& mesh, const std::set<int>& collapsed, const std::vector<int>& faces)
{
    UVMoves moves(static_cast<size_t>(mesh.numUVSets()));
    // A set without uvs has nothing to move; a new mesh's set is such a one,
    // and skipping it saves the pass over the faces.
    bool anyUVs = false;
    for (int s = 0; s < mesh.numUVSets(); ++s) anyUVs = anyUVs || !mesh.uvSet(s).u.empty();
    if (!anyUVs) return moves;
    for (int s = 0; s < mesh.numUVSets(); ++s) {
        const UVSet& set = mesh.uvSet(s);
        if (set.u.empty()) continue;
        UnionFind ids;
        std::vector<std::pair<int, std::pair<double, double>>> middles;  // id, uv middle
        for (int f : faces) {
            const int n = mesh.faceSize(f), first = mesh.faceOffset(f);
            for (int k = 0; k < n; ++k) {
                if (!collapsed.count(mesh.faceEdges(f)[k])) continue;
                const int a = set.faceVertexUV[static_cast<size_t>(first + k)];
                const int b = set.faceVertexUV[static_cast<size_t>(first + (k + 1) % n)];
                if (a < 0 || b < 0) continue;
                ids.join(a, b);
                const size_t ia = static_cast<size_t>(a), ib = static_cast<size_t>(b);
                middles.emplace_back(a, std::make_pair((set.u[ia] + static_cast<double>(set.u[ib])) * 0.5,
                                                       (set.v[ia] + static_cast<double>(set.v[ib])) * 0.5));
            }
        }
        std::map<int, std::pair<std::pair<double, double>, int>> sums;  // root: sum of middles, count
        for (const auto& m : middles) {
            auto& sum = sums[ids.find(m.first)];
            sum.first.first += m.second.first;
            sum.first.second += m.second.second;
            ++sum.second;
        }
        for (const auto& p : ids.parent) {
            const auto& sum = sums[ids.find(p.first)];
            const std::pair<float, float> mean(static_cast<float>(sum.first.first / sum.second),
                                               static_cast<float>(sum.first.second / sum.second));
            const size_t id = static_cast<size_t>(p.first);
            if (mean.first != set.u[id] || mean.second != set.v[id]) moves[static_cast<size_t>(s)][p.first] = mean;
        }
    }
    return moves;
}

}  // namespace

bool collapseEdges(Mesh& mesh, const std::vector<int>& edges, MeshChange& change, std::string* error)
{
    if (!edgesExist(mesh, edges, error)) return false;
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
    // The faces around the edges' ends hold the edges.
    std::set<int> ends;
    for (const auto& r : root) ends.insert({r.first, r.second});
    Around near = around(mesh, std::move(ends));
    const UVMoves moves = uvMoves(mesh, unique, near.faces);
    return weldVertices(mesh, root, position, change, error, &moves, std::move(near));
}

}  // namespace hevra::geometry

// Edge collapse: each connected group of edges becomes one vertex.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/EditSteps.h"

#include <map>
#include <set>

namespace hevra::geometry {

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
    return weldVertices(mesh, root, position, change, error);
}

}  // namespace hevra::geometry

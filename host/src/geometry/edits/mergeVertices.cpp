// Vertex merge: vertices closer than a distance become one.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/Toolkit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace hevra::geometry {

bool mergeVertices(Mesh& mesh, const std::vector<int>& vertices, double distance, const HMatrix& toWorld,
                   MeshChange& change, std::string* error)
{
    if (std::isnan(distance)) return editFailed(error, "The distance must be a number.");
    if (!verticesExist(mesh, vertices, error)) return false;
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

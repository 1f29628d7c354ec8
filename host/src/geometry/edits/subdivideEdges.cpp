// Evenly spaced vertices on edges.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/Toolkit.h"

#include <set>

namespace hevra::geometry {

// Each distinct edge gets divisions new vertices at t = i / (divisions + 1). With 3 divisions they
// sit at 0.25, 0.5 and 0.75.
bool subdivideEdges(Mesh& mesh, const std::vector<int>& edges, int divisions, MeshChange& change, std::string* error)
{
    if (divisions < 1) return editFailed(error, "The number of divisions must be at least 1.");
    if (!edgesExist(mesh, edges, error)) return false;
    std::vector<int> unique;
    std::set<int> seen;
    // Duplicates are dropped while keeping first-seen order, so {e, e} subdivides e only once.
    for (int e : edges)
        if (seen.insert(e).second) unique.push_back(e);
    if (mesh.numVertices() + static_cast<long long>(unique.size()) * divisions > kMaxEditVertices)
        return editFailed(error, "The subdivision would make more than 16000000 vertices.");
    MeshEditor ed(mesh);
    ed.prefetch(unique, {});
    for (int e : unique) {
        const MeshEdge edge = mesh.edge(e);
        std::vector<std::pair<double, int>> points;
        for (int i = 1; i <= divisions; ++i) {
            const double t = static_cast<double>(i) / (divisions + 1);
            points.emplace_back(
                t, ed.addVertex(lerp(mesh.point(edge.v0), mesh.point(edge.v1), t), {{edge.v0, 1.0 - t}, {edge.v1, t}}));
        }
        insertEdgeVertices(ed, e, points);
    }
    return ed.commit(change, error);
}

}  // namespace hevra::geometry

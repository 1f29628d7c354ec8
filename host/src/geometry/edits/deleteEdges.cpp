// Edge deletion.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/Toolkit.h"

#include <set>

namespace hevra::geometry {

bool deleteEdges(Mesh& mesh, const std::vector<int>& edges, bool cleanVertices, MeshChange& change, std::string* error,
                 std::vector<int>* skipped)
{
    if (!edgesExist(mesh, edges, error)) return false;
    MeshEditor ed(mesh);
    Dissolver d(ed);
    // In id order, so that the result does not depend on the order given.
    std::set<int> unique(edges.begin(), edges.end());
    // The ends of every edge that goes: those deleted and those a join
    // leaves dangling into its face.
    std::set<int> ends;
    std::vector<int> removed;
    for (int e : unique) {
        if (ed.edgeRemoved(e)) continue;
        removed.clear();
        if (!d.deleteEdge(e, &removed)) {
            if (skipped) skipped->push_back(e);
            continue;
        }
        for (int r : removed) {
            ends.insert(mesh.edge(r).v0);
            ends.insert(mesh.edge(r).v1);
        }
    }
    for (int v : ends) {
        if (ed.vertexRemoved(v)) continue;
        if (cleanVertices && d.edgesOf(v).size() == 2) d.dissolve(v);
        d.dropIfLoose(v);
    }
    return ed.commit(change, error);
}

}  // namespace hevra::geometry

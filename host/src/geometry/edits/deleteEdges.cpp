// Edge deletion.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/EditSteps.h"

#include <set>

namespace hevra::geometry {

bool deleteEdges(Mesh& mesh, const std::vector<int>& edges, bool cleanVertices, MeshChange& change, std::string* error,
                 std::vector<int>* skipped)
{
    if (!edgesExist(mesh, edges, error)) return false;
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

}  // namespace hevra::geometry

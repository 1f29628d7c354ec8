// Vertex deletion.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/Toolkit.h"

#include <set>

namespace hevra::geometry {

// Each distinct vertex is tried in the given order: with two edges it is dissolved, with more its
// edges are deleted when all border two distinct faces, otherwise it is reported in `skipped`.
bool deleteVertices(Mesh& mesh, const std::vector<int>& vertices, MeshChange& change, std::string* error,
                    std::vector<int>* skipped)
{
    if (!verticesExist(mesh, vertices, error)) return false;
    MeshEditor ed(mesh);
    Dissolver d(ed);
    std::set<int> seen;
    for (int v : vertices) {
        // A repeated vertex, or one an earlier dissolve already removed, is passed over.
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
                // An edge whose two face entries are the same face does not count as inner.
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
    // The commit checks the whole edit before writing, so a failed check leaves the mesh
    // unchanged.
    return ed.commit(change, error);
}

}  // namespace hevra::geometry

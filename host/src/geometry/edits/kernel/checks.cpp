// The ids an operation is given, checked before anything changes.
#include "geometry/edits/kernel/Toolkit.h"

namespace hevra::geometry {

// Stops at the first id below 0 or at or past numEdges. An empty list passes. With 10 edges, {3,
// 10, -1} fails on 10.
bool edgesExist(const Mesh& mesh, const std::vector<int>& edges, std::string* error)
{
    for (int e : edges)
        if (e < 0 || e >= mesh.numEdges())
            return editFailed(error, "Edge " + std::to_string(e) + " does not exist (the mesh has " +
                                         std::to_string(mesh.numEdges()) + " edges).");
    return true;
}

// Same check against numVertices. The message gives the count, so the valid range 0 to count - 1
// can be read from it.
bool verticesExist(const Mesh& mesh, const std::vector<int>& vertices, std::string* error)
{
    for (int v : vertices)
        if (v < 0 || v >= mesh.numVertices())
            return editFailed(error, "Vertex " + std::to_string(v) + " does not exist (the mesh has " +
                                         std::to_string(mesh.numVertices()) + " vertices).");
    return true;
}

}  // namespace hevra::geometry

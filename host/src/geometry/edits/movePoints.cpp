// Point moves: new positions for some vertices.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/Toolkit.h"

#include <cmath>

namespace hevra::geometry {

bool movePoints(Mesh& mesh, const std::vector<int>& vertices, const std::vector<HPoint>& positions, MeshChange& change,
                std::string* error)
{
    // The sizes are compared first so that positions[i] always pairs with vertices[i] below; a
    // mismatch fails before any vertex id is looked up.
    if (vertices.size() != positions.size()) return editFailed(error, "One position per vertex is needed.");
    if (!verticesExist(mesh, vertices, error)) return false;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const HPoint& p = positions[i];
        // Every position is checked before the editor is made, so one non-finite coordinate
        // rejects the whole call and no vertex moves.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return editFailed(error, "The position of vertex " + std::to_string(vertices[i]) + " is not finite.");
    }
    MeshEditor ed(mesh);
    for (size_t i = 0; i < vertices.size(); ++i) ed.setPoint(vertices[i], positions[i]);
    return ed.commit(change, error);
}

}  // namespace hevra::geometry

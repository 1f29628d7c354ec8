// Whole-mesh replacement.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/EditSteps.h"
#include "geometry/edits/kernel/WholeMeshUndo.h"

namespace hevra::geometry {

bool replaceMesh(Mesh& mesh, Mesh replacement, MeshChange& change, std::string*)
{
    change = MeshChange{};
    // Ids past the new count go; the others keep their numbers.
    auto identityUpTo = [](int oldCount, int newCount) {
        if (oldCount <= newCount) return IdMap();
        std::vector<int> removed;
        for (int i = newCount; i < oldCount; ++i) removed.push_back(i);
        return IdMap(oldCount, std::move(removed), newCount, {});
    };
    change.map.vertices = identityUpTo(mesh.numVertices(), replacement.numVertices());
    change.map.edges = identityUpTo(mesh.numEdges(), replacement.numEdges());
    change.map.faces = identityUpTo(mesh.numFaces(), replacement.numFaces());
    std::swap(mesh, replacement);
    mesh.topologyChanged();
    change.undo = std::make_unique<WholeMeshUndo>(std::move(replacement));
    return true;
}

}  // namespace hevra::geometry

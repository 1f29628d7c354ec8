// Whole-mesh replacement.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/Toolkit.h"
#include "geometry/edits/kernel/WholeMeshUndo.h"

#include <algorithm>

namespace hevra::geometry {

namespace {

// The same vertices, edges and faces, joined the same way.
bool sameTopology(const Mesh& a, const Mesh& b)
{
    // Counts are compared first so the index loops below never read past the end of b.
    if (a.numVertices() != b.numVertices() || a.numEdges() != b.numEdges() || a.numFaces() != b.numFaces())
        return false;
    for (int e = 0; e < a.numEdges(); ++e)
        if (a.edge(e).v0 != b.edge(e).v0 || a.edge(e).v1 != b.edge(e).v1) return false;
    for (int f = 0; f < a.numFaces(); ++f) {
        const int n = a.faceSize(f);
        if (b.faceSize(f) != n || !std::equal(a.faceVertices(f), a.faceVertices(f) + n, b.faceVertices(f)) ||
            !std::equal(a.faceEdges(f), a.faceEdges(f) + n, b.faceEdges(f)))
            return false;
    }
    return true;
}

}  // namespace

// The replacement is taken by value and swapped in, so the old mesh ends up owned by the undo
// record; the function always returns true and ignores the error pointer.
bool replaceMesh(Mesh& mesh, Mesh replacement, MeshChange& change, std::string*)
{
    change = MeshChange{};
    // Ids past the new count go; the others keep their numbers.
    auto identityUpTo = [](int oldCount, int newCount) {
        // Growing or keeping the count gives a default IdMap; shrinking marks only the trailing
        // ids as removed. Example: 5 old vertices and 3 new ones give removed ids {3, 4}, while 0
        // to 2 keep their numbers.
        if (oldCount <= newCount) return IdMap();
        std::vector<int> removed;
        for (int i = newCount; i < oldCount; ++i) removed.push_back(i);
        return IdMap(oldCount, std::move(removed), newCount, {});
    };
    change.map.vertices = identityUpTo(mesh.numVertices(), replacement.numVertices());
    change.map.edges = identityUpTo(mesh.numEdges(), replacement.numEdges());
    change.map.faces = identityUpTo(mesh.numFaces(), replacement.numFaces());
    // Computed before the swap, while mesh still holds the old data.
    change.topology = !sameTopology(mesh, replacement);
    // After the swap, replacement holds the old mesh.
    std::swap(mesh, replacement);
    // Called on every replacement, even when sameTopology found the two meshes equal.
    mesh.topologyChanged();
    change.undo = std::make_unique<WholeMeshUndo>(std::move(replacement));
    return true;
}

}  // namespace hevra::geometry

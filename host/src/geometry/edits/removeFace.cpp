// Removing one face with what only it used.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/Toolkit.h"
#include "geometry/edits/kernel/WholeMeshUndo.h"

#include <algorithm>

namespace hevra::geometry {

namespace {

// Old to new ids of a kind where `keep` says what stays; empty when all stay.
std::vector<int> closeGaps(const std::vector<char>& keep)
{
    // An empty map stands for "every id keeps its number", and mapped() relies on that. With keep
    // = 1,0,1,1 the map is 0,-1,1,2.
    if (std::all_of(keep.begin(), keep.end(), [](char k) { return k != 0; })) return {};
    std::vector<int> map(keep.size(), -1);
    int next = 0;
    for (size_t i = 0; i < keep.size(); ++i)
        if (keep[i]) map[i] = next++;
    return map;
}

int mapped(const std::vector<int>& map, int id)
{
    // Ids whose kind had no removals pass through unchanged.
    return map.empty() ? id : map[static_cast<size_t>(id)];
}

}  // namespace

bool removeFace(Mesh& mesh, int face, MeshChange& change, std::string* error)
{
    if (face < 0 || face >= mesh.numFaces()) {
        if (error) *error = "The mesh has no face " + std::to_string(face) + ".";
        return false;
    }
    // The change is reset so that only this removal's topology flag, id maps and undo are
    // reported.
    change = MeshChange{};
    change.topology = true;
    const int nv = mesh.numVertices(), ne = mesh.numEdges(), nf = mesh.numFaces();
    // What the other faces still use.
    std::vector<char> keepVertex(static_cast<size_t>(nv), 0), keepEdge(static_cast<size_t>(ne), 0),
        keepFace(static_cast<size_t>(nf), 1);
    keepFace[static_cast<size_t>(face)] = 0;
    // Marks each vertex and edge that some other face still uses; only these, plus the loose
    // vertices below, survive.
    for (int f = 0; f < nf; ++f) {
        if (f == face) continue;
        for (int k = 0; k < mesh.faceSize(f); ++k) {
            keepVertex[static_cast<size_t>(mesh.faceVertices(f)[k])] = 1;
            keepEdge[static_cast<size_t>(mesh.faceEdges(f)[k])] = 1;
        }
    }
    // Vertices no face used before stay: only those the face alone used go.
    std::vector<char> usedBefore(static_cast<size_t>(nv), 0);
    for (int v : mesh.allFaceVertices())
        if (v >= 0) usedBefore[static_cast<size_t>(v)] = 1;
    // Vertices that no face used before the call stay, so only those that the removed face alone
    // used are dropped.
    for (int v = 0; v < nv; ++v)
        if (!usedBefore[static_cast<size_t>(v)]) keepVertex[static_cast<size_t>(v)] = 1;
    const std::vector<int> vertexMap = closeGaps(keepVertex), edgeMap = closeGaps(keepEdge),
                           faceMap = closeGaps(keepFace);
    auto count = [](const std::vector<char>& keep) {
        return static_cast<int>(std::count(keep.begin(), keep.end(), 1));
    };
    // An IdMap is made only for a kind that loses ids; count gives the new total, e.g. 3 for keep
    // = 1,0,1,1.
    if (!vertexMap.empty()) change.map.vertices = IdMap::fromTable(vertexMap, count(keepVertex));
    if (!edgeMap.empty()) change.map.edges = IdMap::fromTable(edgeMap, count(keepEdge));
    if (!faceMap.empty()) change.map.faces = IdMap::fromTable(faceMap, count(keepFace));

    // The whole mesh is copied before any array changes, and this copy becomes the undo.
    Mesh old = mesh;
    mesh.pack();
    // The offset and size are read after pack(), and the erases below take the face's face-vertex
    // slots to be first through first+size-1.
    const int first = mesh.faceOffset(face), size = mesh.faceSize(face);
    auto& points = MeshAccess::points(mesh);
    auto& start = MeshAccess::faceStart(mesh);
    auto& sizes = MeshAccess::faceSize(mesh);
    auto& fv = MeshAccess::faceVertices(mesh);
    auto& fe = MeshAccess::faceEdges(mesh);
    auto& edges = MeshAccess::edges(mesh);
    // Faces: the face's run of face-vertices goes, later runs move down.
    fv.erase(fv.begin() + first, fv.begin() + first + size);
    fe.erase(fe.begin() + first, fe.begin() + first + size);
    start.erase(start.begin() + face);
    sizes.erase(sizes.begin() + face);
    // Each later face starts size slots earlier: removing a face of 4 moves a face that started at
    // 12 to 8.
    for (size_t f = static_cast<size_t>(face); f < start.size(); ++f) start[f] -= size;
    MeshAccess::faceVertexCount(mesh) -= size;
    for (int& v : fv) v = mapped(vertexMap, v);
    for (int& e : fe) e = mapped(edgeMap, e);
    // A uv set is trimmed only when it reaches the end of the face's run, and a color set likewise
    // at 4 values per face-vertex; shorter sets are left as they are.
    for (UVSet& set : MeshAccess::uvSets(mesh))
        if (static_cast<int>(set.faceVertexUV.size()) >= first + size)
            set.faceVertexUV.erase(set.faceVertexUV.begin() + first, set.faceVertexUV.begin() + first + size);
    for (ColorSet& set : MeshAccess::colorSets(mesh))
        if (static_cast<int>(set.rgba.size()) >= 4 * (first + size))
            set.rgba.erase(set.rgba.begin() + 4 * first, set.rgba.begin() + 4 * (first + size));
    // Groups lose the face and follow the others to their new numbers.
    for (ObjectGroup& g : MeshAccess::groups(mesh)) {
        std::vector<int> kept;
        // The face leaves every group, and the remaining faces take their new numbers.
        for (int f : g.faces)
            if (f != face) kept.push_back(mapped(faceMap, f));
        g.faces = std::move(kept);
    }
    // Edges and vertices: the unused ones go, in order.
    std::vector<MeshEdge> keptEdges;
    keptEdges.reserve(edges.size());
    // Kept edges keep their order and have their ends renumbered to the new vertex ids.
    for (int e = 0; e < ne; ++e)
        if (keepEdge[static_cast<size_t>(e)]) {
            MeshEdge edge = edges[static_cast<size_t>(e)];
            edge.v0 = mapped(vertexMap, edge.v0);
            edge.v1 = mapped(vertexMap, edge.v1);
            keptEdges.push_back(edge);
        }
    edges = std::move(keptEdges);
    int& smooth = MeshAccess::smoothEdgeCount(mesh);
    // The smooth count is rebuilt from the kept edges, because removed edges may have been smooth.
    smooth = 0;
    for (const MeshEdge& e : edges) smooth += e.smooth ? 1 : 0;
    std::vector<HPoint> keptPoints;
    keptPoints.reserve(points.size());
    for (int v = 0; v < nv; ++v)
        if (keepVertex[static_cast<size_t>(v)]) keptPoints.push_back(points[static_cast<size_t>(v)]);
    points = std::move(keptPoints);
    // Called after all arrays are rewritten, so anything derived from the old topology is
    // refreshed against the final layout.
    mesh.topologyChanged();
    // The undo holds the full pre-removal mesh rather than a per-element record.
    change.undo = std::make_unique<WholeMeshUndo>(std::move(old));
    return true;
}

}  // namespace hevra::geometry

#include "geometry/MeshOps.h"

#include <algorithm>

namespace hevra::geometry {

std::size_t meshBytes(const Mesh& m)
{
    std::size_t n = sizeof m + m.points().capacity() * sizeof(HPoint) +
                    static_cast<std::size_t>(m.numFaces() + 1) * sizeof(int) +
                    static_cast<std::size_t>(m.numFaces()) * sizeof(int) +
                    static_cast<std::size_t>(m.numFaceVertexSlots()) * 2 * sizeof(int) +
                    static_cast<std::size_t>(m.numEdges()) * sizeof(MeshEdge);
    for (int i = 0; i < m.numUVSets(); ++i) {
        const UVSet& s = m.uvSet(i);
        n += sizeof s + s.name.capacity() + (s.u.capacity() + s.v.capacity()) * sizeof(float) +
             s.faceVertexUV.capacity() * sizeof(int);
    }
    for (int i = 0; i < m.numColorSets(); ++i)
        n += sizeof(ColorSet) + m.colorSet(i).name.capacity() + m.colorSet(i).rgba.capacity() * sizeof(float);
    for (int i = 0; i < m.numObjectGroups(); ++i)
        n += sizeof(ObjectGroup) + m.objectGroup(i).faces.capacity() * sizeof(int);
    return n;
}

namespace {

// Old and new soft flags of some edges.
class EdgeFlagsUndo : public MeshUndo {
public:
    std::vector<int> edges;
    std::vector<char> before, after;

    void revert(Mesh& mesh) const override { set(mesh, before); }
    void reapply(Mesh& mesh) const override { set(mesh, after); }
    std::size_t bytes() const override
    {
        return sizeof *this + edges.capacity() * sizeof(int) + before.capacity() + after.capacity();
    }

private:
    void set(Mesh& mesh, const std::vector<char>& flags) const
    {
        for (size_t k = 0; k < edges.size(); ++k)
            if (edges[k] >= 0 && edges[k] < mesh.numEdges()) mesh.setEdgeSmooth(edges[k], flags[k] != 0);
    }
};

// Old to new ids of a kind where `keep` says what stays; empty when all stay.
std::vector<int> closeGaps(const std::vector<char>& keep)
{
    if (std::all_of(keep.begin(), keep.end(), [](char k) { return k != 0; })) return {};
    std::vector<int> map(keep.size(), -1);
    int next = 0;
    for (size_t i = 0; i < keep.size(); ++i)
        if (keep[i]) map[i] = next++;
    return map;
}

int mapped(const std::vector<int>& map, int id)
{
    return map.empty() ? id : map[static_cast<size_t>(id)];
}

}  // namespace

bool replaceMesh(Mesh& mesh, Mesh replacement, MeshChange& change, std::string*)
{
    change = MeshChange{};
    auto identityUpTo = [](int oldCount, int newCount) {
        std::vector<int> map;
        if (oldCount <= newCount) return map;
        map.resize(static_cast<size_t>(oldCount));
        for (int i = 0; i < oldCount; ++i) map[static_cast<size_t>(i)] = i < newCount ? i : -1;
        return map;
    };
    change.map.vertices = identityUpTo(mesh.numVertices(), replacement.numVertices());
    change.map.edges = identityUpTo(mesh.numEdges(), replacement.numEdges());
    change.map.faces = identityUpTo(mesh.numFaces(), replacement.numFaces());
    std::swap(mesh, replacement);
    mesh.topologyChanged();
    change.undo = std::make_unique<WholeMeshUndo>(std::move(replacement));
    return true;
}

bool setEdgesSmooth(Mesh& mesh, const std::vector<int>& edges, const std::vector<char>& soft, MeshChange& change,
                    std::string* error)
{
    if (edges.size() != soft.size()) {
        if (error) *error = "Give one soft flag per edge.";
        return false;
    }
    for (int e : edges)
        if (e < 0 || e >= mesh.numEdges()) {
            if (error) *error = "The mesh has no edge " + std::to_string(e) + ".";
            return false;
        }
    auto undo = std::make_unique<EdgeFlagsUndo>();
    undo->edges = edges;
    undo->before.reserve(edges.size());
    undo->after.reserve(edges.size());
    for (size_t k = 0; k < edges.size(); ++k) {
        undo->before.push_back(mesh.edge(edges[k]).smooth ? 1 : 0);
        undo->after.push_back(soft[k] ? 1 : 0);
        mesh.setEdgeSmooth(edges[k], soft[k] != 0);
    }
    change = MeshChange{};
    change.undo = std::move(undo);
    return true;
}

bool removeFace(Mesh& mesh, int face, MeshChange& change, std::string* error)
{
    if (face < 0 || face >= mesh.numFaces()) {
        if (error) *error = "The mesh has no face " + std::to_string(face) + ".";
        return false;
    }
    change = MeshChange{};
    const int nv = mesh.numVertices(), ne = mesh.numEdges(), nf = mesh.numFaces();
    // What the other faces still use.
    std::vector<char> keepVertex(static_cast<size_t>(nv), 0), keepEdge(static_cast<size_t>(ne), 0),
        keepFace(static_cast<size_t>(nf), 1);
    keepFace[static_cast<size_t>(face)] = 0;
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
    for (int v = 0; v < nv; ++v)
        if (!usedBefore[static_cast<size_t>(v)]) keepVertex[static_cast<size_t>(v)] = 1;
    change.map.vertices = closeGaps(keepVertex);
    change.map.edges = closeGaps(keepEdge);
    change.map.faces = closeGaps(keepFace);

    Mesh old = mesh;
    mesh.pack();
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
    for (size_t f = static_cast<size_t>(face); f < start.size(); ++f) start[f] -= size;
    MeshAccess::faceVertexCount(mesh) -= size;
    for (int& v : fv) v = mapped(change.map.vertices, v);
    for (int& e : fe) e = mapped(change.map.edges, e);
    for (UVSet& set : MeshAccess::uvSets(mesh))
        if (static_cast<int>(set.faceVertexUV.size()) >= first + size)
            set.faceVertexUV.erase(set.faceVertexUV.begin() + first, set.faceVertexUV.begin() + first + size);
    for (ColorSet& set : MeshAccess::colorSets(mesh))
        if (static_cast<int>(set.rgba.size()) >= 4 * (first + size))
            set.rgba.erase(set.rgba.begin() + 4 * first, set.rgba.begin() + 4 * (first + size));
    // Groups lose the face and follow the others to their new numbers.
    for (ObjectGroup& g : MeshAccess::groups(mesh)) {
        std::vector<int> kept;
        for (int f : g.faces)
            if (f != face) kept.push_back(mapped(change.map.faces, f));
        g.faces = std::move(kept);
    }
    // Edges and vertices: the unused ones go, in order.
    std::vector<MeshEdge> keptEdges;
    keptEdges.reserve(edges.size());
    for (int e = 0; e < ne; ++e)
        if (keepEdge[static_cast<size_t>(e)]) {
            MeshEdge edge = edges[static_cast<size_t>(e)];
            edge.v0 = mapped(change.map.vertices, edge.v0);
            edge.v1 = mapped(change.map.vertices, edge.v1);
            keptEdges.push_back(edge);
        }
    edges = std::move(keptEdges);
    int& smooth = MeshAccess::smoothEdgeCount(mesh);
    smooth = 0;
    for (const MeshEdge& e : edges) smooth += e.smooth ? 1 : 0;
    std::vector<HPoint> keptPoints;
    keptPoints.reserve(points.size());
    for (int v = 0; v < nv; ++v)
        if (keepVertex[static_cast<size_t>(v)]) keptPoints.push_back(points[static_cast<size_t>(v)]);
    points = std::move(keptPoints);
    mesh.topologyChanged();
    change.undo = std::make_unique<WholeMeshUndo>(std::move(old));
    return true;
}

}  // namespace hevra::geometry

/*
 * Estimates a mesh's memory and performs small edits that return a MeshChange: its undo data and
 * per-kind id maps. Each edit checks its input before touching the mesh, so a failure leaves the
 * mesh unchanged. removeFace builds old-to-new tables with closeGaps and turns them into IdMaps
 * with IdMap::fromTable. An IdMap stores only the removed old ids and the added new ids, both
 * ascending, and answers lookups by rank, so a small change to a big mesh stays small. An empty
 * table from closeGaps or IdMap::table means every id keeps its number.
 */
#include "geometry/MeshOps.h"

#include <algorithm>

namespace hevra::geometry {

std::size_t meshBytes(const Mesh& m)
{
    // Face starts take numFaces + 1 ints and face sizes numFaces ints. Each face-vertex slot holds
    // two ints, a vertex id and an edge id.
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
        // Edges outside the mesh are skipped, so an undo record outlasting a topology change never
        // writes out of range.
        for (size_t k = 0; k < edges.size(); ++k)
            if (edges[k] >= 0 && edges[k] < mesh.numEdges()) mesh.setEdgeSmooth(edges[k], flags[k] != 0);
    }
};

// Old to new ids of a kind where `keep` says what stays; empty when all stay.
std::vector<int> closeGaps(const std::vector<char>& keep)
{
    // An empty map means "no change", and mapped() then passes ids through. This avoids building a
    // full table when nothing goes.
    if (std::all_of(keep.begin(), keep.end(), [](char k) { return k != 0; })) return {};
    // Example: keep {1,0,1} gives {0,-1,1}.
    std::vector<int> map(keep.size(), -1);
    int next = 0;
    for (size_t i = 0; i < keep.size(); ++i)
        if (keep[i]) map[i] = next++;
    return map;
}

int mapped(const std::vector<int>& map, int id)
{
    // The id must be below the map's size whenever the map is non-empty.
    return map.empty() ? id : map[static_cast<size_t>(id)];
}

}  // namespace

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
    // The old mesh ends up in `replacement`, which becomes the undo data. Swapping avoids copying
    // either mesh.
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
    // Every edge is checked before any flag is set, so a bad id leaves all flags as they were.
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
        // `before` is read before this edge's flag is set. A duplicate edge id therefore records
        // the flag left by its earlier entry, and undo replays in order.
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
    // An edge or vertex is kept if any face other than the removed one uses it.
    for (int f = 0; f < nf; ++f) {
        if (f == face) continue;
        for (int k = 0; k < mesh.faceSize(f); ++k) {
            keepVertex[static_cast<size_t>(mesh.faceVertices(f)[k])] = 1;
            keepEdge[static_cast<size_t>(mesh.faceEdges(f)[k])] = 1;
        }
    }
    // Vertices no face used before stay: only those the face alone used go.
    std::vector<char> usedBefore(static_cast<size_t>(nv), 0);
    // Negative entries are skipped, so they never index usedBefore.
    for (int v : mesh.allFaceVertices())
        if (v >= 0) usedBefore[static_cast<size_t>(v)] = 1;
    // Isolated vertices are kept. Without this, removing any face would also delete vertices that
    // no face used.
    for (int v = 0; v < nv; ++v)
        if (!usedBefore[static_cast<size_t>(v)]) keepVertex[static_cast<size_t>(v)] = 1;
    // The maps are built from the mesh before any change, because the steps below renumber through
    // them.
    const std::vector<int> vertexMap = closeGaps(keepVertex), edgeMap = closeGaps(keepEdge),
                           faceMap = closeGaps(keepFace);
    auto count = [](const std::vector<char>& keep) {
        return static_cast<int>(std::count(keep.begin(), keep.end(), 1));
    };
    if (!vertexMap.empty()) change.map.vertices = IdMap::fromTable(vertexMap, count(keepVertex));
    if (!edgeMap.empty()) change.map.edges = IdMap::fromTable(edgeMap, count(keepEdge));
    if (!faceMap.empty()) change.map.faces = IdMap::fromTable(faceMap, count(keepFace));

    // The copy is taken before pack(), so undo restores the mesh exactly as it was.
    Mesh old = mesh;
    mesh.pack();
    // The offset and size are read after pack(), so the erases below act on the packed layout
    // where each face's run follows the previous one.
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
    // Faces after the removed one now start `size` slots earlier.
    for (size_t f = static_cast<size_t>(face); f < start.size(); ++f) start[f] -= size;
    MeshAccess::faceVertexCount(mesh) -= size;
    for (int& v : fv) v = mapped(vertexMap, v);
    for (int& e : fe) e = mapped(edgeMap, e);
    // Only sets long enough to cover the face's run are trimmed. Shorter sets are left unchanged.
    for (UVSet& set : MeshAccess::uvSets(mesh))
        if (static_cast<int>(set.faceVertexUV.size()) >= first + size)
            set.faceVertexUV.erase(set.faceVertexUV.begin() + first, set.faceVertexUV.begin() + first + size);
    // Colours take four floats per face-vertex, so the run is scaled by 4.
    for (ColorSet& set : MeshAccess::colorSets(mesh))
        if (static_cast<int>(set.rgba.size()) >= 4 * (first + size))
            set.rgba.erase(set.rgba.begin() + 4 * first, set.rgba.begin() + 4 * (first + size));
    // Groups lose the face and follow the others to their new numbers.
    for (ObjectGroup& g : MeshAccess::groups(mesh)) {
        std::vector<int> kept;
        // The removed face is filtered out before mapping, since faceMap sends it to -1.
        for (int f : g.faces)
            if (f != face) kept.push_back(mapped(faceMap, f));
        g.faces = std::move(kept);
    }
    // Edges and vertices: the unused ones go, in order.
    std::vector<MeshEdge> keptEdges;
    keptEdges.reserve(edges.size());
    // Edges are walked in old order, so the kept edges take their new ids in the order the map
    // assigned them.
    for (int e = 0; e < ne; ++e)
        if (keepEdge[static_cast<size_t>(e)]) {
            MeshEdge edge = edges[static_cast<size_t>(e)];
            edge.v0 = mapped(vertexMap, edge.v0);
            edge.v1 = mapped(vertexMap, edge.v1);
            keptEdges.push_back(edge);
        }
    edges = std::move(keptEdges);
    int& smooth = MeshAccess::smoothEdgeCount(mesh);
    smooth = 0;
    // The smooth count is rebuilt from the edges that remain, so it drops any removed smooth edge.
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

namespace hevra::geometry {

IdMap::IdMap(int oldCount, std::vector<int> removed, int newCount, std::vector<int> added)
    : m_oldCount(oldCount), m_newCount(newCount), m_removed(std::move(removed)), m_added(std::move(added))
{}

IdMap IdMap::fromTable(const std::vector<int>& oldToNew, int newCount)
{
    // Old ids are visited in ascending order, so `removed` comes out sorted. The scan over new ids
    // below sorts `added`. operator[] relies on both being sorted.
    std::vector<int> removed, added;
    std::vector<char> taken(static_cast<size_t>(newCount), 0);
    for (size_t i = 0; i < oldToNew.size(); ++i) {
        if (oldToNew[i] < 0)
            removed.push_back(static_cast<int>(i));
        else
            taken[static_cast<size_t>(oldToNew[i])] = 1;
    }
    // New ids that no old id maps to count as added. Example: {0,-1,1} with a new count of 3 gives
    // removed {1} and added {2}.
    for (int j = 0; j < newCount; ++j)
        if (!taken[static_cast<size_t>(j)]) added.push_back(j);
    return IdMap(static_cast<int>(oldToNew.size()), std::move(removed), newCount, std::move(added));
}

bool IdMap::identity() const
{
    // Nothing removed, and whatever was added lies past the kept ids.
    return m_removed.empty() && (m_added.empty() || m_added.front() >= m_oldCount);
}

int IdMap::operator[](int oldId) const
{
    // The iterator's position counts the removed ids below oldId.
    auto gone = std::lower_bound(m_removed.begin(), m_removed.end(), oldId);
    if (gone != m_removed.end() && *gone == oldId) return -1;
    // `rank` is the position of oldId among the kept old ids, and equals its position among the
    // new ids that were not added.
    const int rank = oldId - static_cast<int>(gone - m_removed.begin());
    // The rank-th new id not added: before added[k] lie added[k] - k such ids.
    int lo = 0, hi = static_cast<int>(m_added.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        // Example: removed {1}, added {2}, oldId 2. Then rank is 1, added[0] - 0 = 2 > 1, so lo is
        // 0 and the result is 1.
        if (m_added[static_cast<size_t>(mid)] - mid > rank)
            hi = mid;
        else
            lo = mid + 1;
    }
    return rank + lo;
}

std::vector<int> IdMap::table() const
{
    // Empty means every id keeps its number, the same convention closeGaps uses.
    if (identity()) return {};
    std::vector<int> out(static_cast<size_t>(m_oldCount));
    size_t g = 0, h = 0;
    int to = 0;
    for (int i = 0; i < m_oldCount; ++i) {
        if (g < m_removed.size() && m_removed[g] == i) {
            ++g;
            out[static_cast<size_t>(i)] = -1;
            continue;
        }
        // Added new ids are skipped so that each kept old id lands on the next id not added.
        // Example: removed {1}, added {2} gives {0,-1,1}.
        while (h < m_added.size() && m_added[h] == to) {
            ++h;
            ++to;
        }
        out[static_cast<size_t>(i)] = to++;
    }
    return out;
}

}  // namespace hevra::geometry

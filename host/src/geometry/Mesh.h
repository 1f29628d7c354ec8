// The host's polygon mesh.
//
// Numbering is stable: vertices, faces and face-vertices keep the order in
// which they were given; edges are numbered in the order they are first met
// walking the faces in order and each face's loop from its first vertex.
// A face is a loop of vertex ids over the explicit edge table: face-vertex k
// of face f runs along edge faceEdges(f)[k] from its vertex to the next
// vertex of the loop. Each edge is soft (smooth) or hard.
//
// Face storage: the per face-vertex tables (vertex, edge, uv ids, colours)
// hold each face in a run of slots starting at faceOffset(f). A freshly
// built mesh has its runs packed in face order; an edit that grows a face
// moves its run to the end of the tables and leaves the old slots as holes
// (vertex and edge -1, uv id -1, colour unset), so that an insertion costs
// time in the touched faces only. numFaceVertices() counts the face-vertices
// of the faces, numFaceVertexSlots() the length of the tables; "face-vertex
// i" in the face order (as the SDK numbers them) is reached per face.
//
// Texture coordinates live in UV sets; each set has its own u and v arrays
// and a uv id per face-vertex (-1 where none is assigned). Colour sets hold
// an RGBA colour per face-vertex (every channel -1 where none is set).
// Object groups are numbered face lists that travel with the mesh.
//
// Adjacency (the edges and faces of each vertex, the faces of each edge) is
// built on demand; once built, edits bring it up to date in place (the runs
// of what they touched patched, its ids renumbered where removals moved
// them), so that it is built once per mesh, not once per edit. Face-vertex normals and triangles
// are computed on demand; readers that ask for the same ones again take
// them from what the mesh keeps (keptFaceVertexNormals, keptTriangles),
// which any change of points, faces or edges drops.
//
// Edits keep numbers stable too: untouched vertices, edges and faces keep
// their numbers, new ones are appended in the order made, deletions close
// the gaps keeping the order of what remains (geometry/MeshChange.h: the
// undo data and index map every edit returns; geometry/edits/MeshEdits.h:
// the pure operations, one file each).
//
// The mesh knows nothing of the scene; the mesh shape node owns one.
#pragma once

#include "geometry/MeshEdge.h"

#include <hevra/HMath.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hevra::geometry {

struct MeshAccess;

struct UVSet {
    std::string name;
    std::vector<float> u, v;
    std::vector<int> faceVertexUV;  // one per face-vertex; -1 for none
    bool hasAssignments() const;
};

struct ColorSet {
    std::string name;
    std::vector<float> rgba;  // four per face-vertex; -1 in every channel where unset
    // False when all four channels are -1.
    bool isSet(int faceVertex) const;
};

// A numbered list of faces (ids in the order given).
struct ObjectGroup {
    int id = 0;
    std::vector<int> faces;
};

// A run of ids inside one of the adjacency tables.
struct IdRange {
    const int* first = nullptr;
    const int* last = nullptr;
    const int* begin() const { return first; }
    const int* end() const { return last; }
    int size() const { return static_cast<int>(last - first); }
    int operator[](int i) const { return first[i]; }
};

// One run of ids per key. A run that grows moves to the end of `ids`,
// leaving a hole, so that an edit can keep the table up to date in time
// proportional to what it touched.
struct IdTable {
    std::vector<int> start, count, ids;
    size_t live = 0;  // ids inside the runs

    IdRange operator[](int key) const
    {
        const int* first = ids.data() + start[static_cast<size_t>(key)];
        return IdRange{first, first + count[static_cast<size_t>(key)]};
    }
    int keys() const { return static_cast<int>(start.size()); }
    // Replaces the run of a key (keys past the end are added empty first).
    void set(int key, const std::vector<int>& run);
    // Keeps the first `keys` keys (added ones empty).
    void resize(int keys);
    // Ids stored beyond the runs (holes left by runs that moved).
    size_t holes() const { return ids.size() - live; }
    // Packs the runs in key order, leaving no holes.
    void pack();
};

// Who touches whom, in ascending id order everywhere.
struct MeshAdjacency {
    IdTable vertexEdges;  // edges of each vertex
    IdTable vertexFaces;  // faces of each vertex
    IdTable edgeFaces;    // faces of each edge

    IdRange edgesOfVertex(int v) const { return vertexEdges[v]; }
    IdRange facesOfVertex(int v) const { return vertexFaces[v]; }
    IdRange facesOfEdge(int e) const { return edgeFaces[e]; }
};

// What a mesh keeps once worked out from it (`T`), shared with its copies:
// the holder's lock guards the pointer, and readers find a kept one
// through `m_fast` without taking it.
template <class T>
class KeptData {
public:
    KeptData() = default;
    KeptData(const KeptData& other)
    {
        std::lock_guard<std::mutex> lock(other.m_mutex);
        m_owner = other.m_owner;
        m_fast.store(m_owner.get(), std::memory_order_release);
    }
    KeptData& operator=(const KeptData& other)
    {
        if (this == &other) return *this;
        std::shared_ptr<T> shared;
        {
            std::lock_guard<std::mutex> lock(other.m_mutex);
            shared = other.m_owner;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_owner = std::move(shared);
        m_fast.store(m_owner.get(), std::memory_order_release);
        return *this;
    }

protected:
    // Lets go of what is kept (only while nothing reads it).
    void drop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fast.store(nullptr, std::memory_order_release);
        m_owner.reset();
    }

    mutable std::mutex m_mutex;
    mutable std::shared_ptr<T> m_owner;
    mutable std::atomic<T*> m_fast{nullptr};
};

// Holds the adjacency of a mesh once built; copies share it (a shared one
// is never changed: an edit brings up to date one its mesh alone holds).
// Safe to build from several readers.
class AdjacencyCache : public KeptData<const MeshAdjacency> {
public:
    const MeshAdjacency* peek() const { return m_fast.load(std::memory_order_acquire); }
    const MeshAdjacency& get(const class Mesh& mesh) const;
    void clear() { drop(); }
    // The built adjacency for an edit to bring up to date in place (a copy
    // of its own when other meshes share it); null when none is built. Only
    // while nothing reads it.
    MeshAdjacency* editable();
};

// What a FaceCache keeps (Mesh.cpp).
struct FaceTable;
class FaceTree;

// Holds the face tree of a mesh once built; copies share it (a shared one
// is never changed: an edit brings up to date one its mesh alone holds).
// Safe to build from several readers.
class FaceTreeCache : public KeptData<FaceTree> {
public:
    const FaceTree& get(const class Mesh& mesh) const;
    const FaceTree* peek() const { return m_fast.load(std::memory_order_acquire); }
    void clear()
    {
        if (m_fast.load(std::memory_order_relaxed)) drop();
    }
    // Takes the built tree out for an edit to bring up to date (a copy of
    // its own when other meshes share it); null when none is built. Only
    // while nothing reads it.
    std::shared_ptr<FaceTree> take();
    // Keeps a tree brought up to date (only while nothing reads it).
    void keep(std::shared_ptr<FaceTree> tree);
};

// The normals of a mesh's faces and corners (Mesh::faceNormal,
// Mesh::faceVertexNormals) and its faces' triangles (Mesh::triangulate),
// each face's worked out the first time it is asked for and kept, exactly
// what those calls give. Copies of the mesh
// share what is kept (their geometry is the same until one of them
// changes, and a change drops only the changed mesh's hold). Safe to fill
// from several readers.
class FaceCache : public KeptData<FaceTable> {
public:
    const HVector& faceNormal(const Mesh& mesh, int f) const;
    // `count` normals, valid until the mesh changes: mesh.faceSize(f), or 1
    // when every corner has that one normal.
    const HVector* faceVertexNormals(const Mesh& mesh, int f, int& count) const;
    // Whether face f's corner normals are worked out (a read of them then
    // takes no lock).
    bool hasFaceVertexNormals(int f) const;
    // 3 (mesh.faceSize(f) - 2) corners, valid until the mesh changes.
    const int* triangles(const Mesh& mesh, int f) const;
    // Works out the normals and triangles of the `count` faces listed
    // (faces 0 to count - 1 when `faces` is null) that are not kept yet, on
    // worker threads when they are many (Parallel.h), and keeps them.
    void keep(const Mesh& mesh, const int* faces, size_t count) const;
    // The hierarchy of boxes over the faces, built on the first call.
    const FaceTree& faceTree(const Mesh& mesh) const { return m_tree.get(mesh); }
    // Drops what is kept. Only while nothing reads it; cheap when nothing is.
    void clear()
    {
        clearNormals();
        m_tree.clear();
    }
    // Drops the normals and triangles, keeping the face tree (a change that
    // moves no point and changes no face: edge flags, slots).
    void clearNormals()
    {
        if (m_fast.load(std::memory_order_relaxed)) drop();
    }
    FaceTreeCache& treeCache() { return m_tree; }
    const FaceTreeCache& treeCache() const { return m_tree; }

private:
    FaceTable& table(const Mesh& mesh) const;
    FaceTreeCache m_tree;
};

class Mesh {
public:
    Mesh() = default;
    // A copy's tables get the room a mesh gives the tables it makes
    // (roomFor), so that the first edit of a copy appends to them without
    // moving them.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    Mesh(Mesh&&) = default;
    Mesh& operator=(Mesh&&) = default;

    // Builds the mesh from points and faces given as vertex counts and
    // concatenated vertex ids. Fails (leaving the mesh unchanged) with a
    // message in `error` when a count is below 3, the ids do not add up,
    // an id is outside [0, points) or a face repeats a vertex.
    bool build(std::vector<HPoint> points, const int* faceCounts, int faceCount, const int* faceVertices,
               size_t faceVertexCount, std::string* error);
    // The same with the faces' tables taken whole (not copied): one size
    // per face, their vertex ids one face after another. A big mesh's
    // checks and edges are worked out on worker threads (the same tables).
    bool build(std::vector<HPoint> points, std::vector<int> faceSizes, std::vector<int> faceVertices,
               std::string* error);
    // The same with the uv set "map1" given too, taken whole: its u and v
    // arrays and one uv id per face-vertex in face order (-1 for none).
    // Fails also when u and v differ in length or an id is not one of the
    // uvs.
    bool build(std::vector<HPoint> points, std::vector<int> faceSizes, std::vector<int> faceVertices, UVSet map1,
               std::string* error);

    // The capacity the mesh gives a table of n entries when it makes it, so
    // that the first edits append to it without moving it (the room is
    // address space only until used). A few thousand entries at most: a
    // big table keeps the size class it would have without room, so that
    // the allocator hands it memory in use as before (fresh pages cost far
    // more than the copy). Callers that make the points for build() give
    // them this room too, or build moves them.
    static size_t roomFor(size_t n) { return n + std::min<size_t>(n / 8, 4096) + 16; }

    int numVertices() const { return static_cast<int>(m_points.size()); }
    int numFaces() const { return static_cast<int>(m_faceSize.size()); }
    int numEdges() const { return static_cast<int>(m_edges.size()); }
    int numFaceVertices() const { return m_faceVertexCount; }
    // Length of the per face-vertex tables, holes included.
    int numFaceVertexSlots() const { return static_cast<int>(m_faceVertices.size()); }
    bool isPacked() const { return m_faceVertexCount == numFaceVertexSlots(); }
    // Packs the face runs in face order (no change of content).
    void pack();

    const std::vector<HPoint>& points() const { return m_points; }
    // For changing the points: drops the kept normals.
    std::vector<HPoint>& points()
    {
        m_kept.clear();
        return m_points;
    }
    const HPoint& point(int v) const { return m_points[static_cast<size_t>(v)]; }

    int faceSize(int f) const { return m_faceSize[static_cast<size_t>(f)]; }
    // The first slot of face f in the per face-vertex tables (vertices,
    // edges, uv ids, colours): face-vertex k of f is slot faceOffset(f) + k.
    int faceOffset(int f) const { return m_faceStart[static_cast<size_t>(f)]; }
    const int* faceVertices(int f) const { return m_faceVertices.data() + m_faceStart[static_cast<size_t>(f)]; }
    const int* faceEdges(int f) const { return m_faceEdges.data() + m_faceStart[static_cast<size_t>(f)]; }
    // The vertex and the edge of every slot (-1 in holes).
    const std::vector<int>& allFaceVertices() const { return m_faceVertices; }
    const std::vector<int>& allFaceEdges() const { return m_faceEdges; }

    const MeshEdge& edge(int e) const { return m_edges[static_cast<size_t>(e)]; }
    void setEdgeSmooth(int e, bool smooth)
    {
        MeshEdge& edge = m_edges[static_cast<size_t>(e)];
        if (edge.smooth != smooth) m_kept.clearNormals();
        m_smoothEdges += (smooth ? 1 : 0) - (edge.smooth ? 1 : 0);
        edge.smooth = smooth;
    }
    // Kept up to date by every change of the edges.
    int countSmoothEdges() const { return m_smoothEdges; }

    // Newell normal of a face (unit length; zero for a degenerate face).
    HVector faceNormal(int f) const;
    // The angle between the normals of the (at most two first) faces that
    // share each edge, in radians; 0 for a border edge. Computed on demand.
    std::vector<double> edgeAngles() const;

    // UV sets. Every mesh has at least the set "map1" once built.
    int numUVSets() const { return static_cast<int>(m_uvSets.size()); }
    const UVSet& uvSet(int i) const { return m_uvSets[static_cast<size_t>(i)]; }
    UVSet& uvSet(int i) { return m_uvSets[static_cast<size_t>(i)]; }
    int findUVSet(const std::string& name) const;  // -1 when absent
    int currentUVSet() const { return m_currentUVSet; }
    bool setCurrentUVSet(const std::string& name);
    int createUVSet(const std::string& name);  // the index of the (possibly existing) set

    // Replaces the u and v arrays of a set; existing assignments whose id is
    // no longer valid are cleared.
    bool setUVs(int set, std::vector<float> u, std::vector<float> v, std::string* error);
    // Assigns uv ids face-vertex by face-vertex: `counts` must equal the face
    // sizes and every id must be a valid uv of the set (or -1).
    bool assignUVs(int set, const int* counts, int countLength, const int* ids, size_t idLength, std::string* error);

    // Adjacency, built on the first call after a topology change. The
    // reference stays valid until the topology changes.
    const MeshAdjacency& adjacency() const { return m_adjacency.get(*this); }
    // The adjacency when it is built, else null (nothing is built).
    const MeshAdjacency* adjacencyIfBuilt() const { return m_adjacency.peek(); }
    // Drops what was derived from the topology (edit operations call it
    // after changing faces or edges).
    void topologyChanged()
    {
        m_adjacency.clear();
        m_kept.clear();
    }
    // The adjacency for an edit to bring up to date instead of dropping it
    // (null when there is none to keep).
    MeshAdjacency* editableAdjacency()
    {
        m_kept.clear();
        return m_adjacency.editable();
    }

    // The normal of face-vertex k of face f: the normalised sum of the
    // Newell normals of the faces around its vertex that can be reached from
    // f across soft edges of that vertex (a hard edge stops the sum).
    HVector faceVertexNormal(int f, int k) const;
    // The normals of face f's corners in loop order, each the same as
    // faceVertexNormal(f, k) (the faces around them are visited once).
    void faceVertexNormals(int f, std::vector<HVector>& normals) const;
    // All face-vertex normals, in face order (face 0's loop, then face 1's...).
    void faceVertexNormals(std::vector<HVector>& normals) const;

    // faceNormal(f) and the normals faceVertexNormals(f, ...) gives, worked
    // out once and kept with the mesh (FaceCache) until its points, faces
    // or edges change: every non-const access to them (points(),
    // setEdgeSmooth, build, pack, topologyChanged, editableAdjacency, the
    // tables of MeshAccess) drops what is kept. Code that goes on changing
    // points through a reference it took before kept normals or triangles
    // were read calls keptChanged() when it is done.
    const HVector& keptFaceNormal(int f) const { return m_kept.faceNormal(*this, f); }
    // `count` normals, valid until the mesh changes: faceSize(f) of them,
    // or 1 when every corner has that one normal (kept once).
    const HVector* keptFaceVertexNormals(int f, int& count) const { return m_kept.faceVertexNormals(*this, f, count); }
    // Whether keptFaceVertexNormals(f, ...) has been worked out: readers on
    // several threads that would each work out many wait for one another.
    bool hasKeptFaceVertexNormals(int f) const { return m_kept.hasFaceVertexNormals(f); }
    // Works out at once what keptFaceVertexNormals and keptTriangles give
    // for the `count` faces listed (every face when `faces` is null), on
    // worker threads when they are many, and keeps it: readers of many
    // faces on several threads then take no lock (the first read of each
    // would work it out under one lock of the mesh). The adjacency is built
    // first when an edge is soft.
    void keepFaceVertexNormals(const int* faces = nullptr, size_t count = 0) const
    {
        m_kept.keep(*this, faces, faces ? count : static_cast<size_t>(numFaces()));
    }
    void keptChanged() { m_kept.clear(); }

    // Triangles of a face by ear clipping in the plane of its Newell normal,
    // starting at face vertex 0: a convex face gives the fan (0, k, k + 1).
    // Appends 3 (k - 2) face-relative corner indices for a face of k
    // vertices; degenerate faces give the fan.
    static int numTriangles(int faceSize) { return faceSize - 2; }
    void triangulate(int f, std::vector<int>& corners) const;
    // The corners triangulate(f, ...) appends, worked out once and kept
    // with the mesh (as the kept normals above): 3 (faceSize(f) - 2) of
    // them, valid until the mesh changes.
    const int* keptTriangles(int f) const { return m_kept.triangles(*this, f); }
    // A hierarchy of boxes over the faces (geometry/FaceTree.h), built once
    // and kept with the mesh as the kept normals above; valid until the
    // mesh changes. The edits of geometry/edits bring it up to date instead
    // of dropping it: they take it out before changing the mesh and keep it
    // again after (takeFaceTree, keepFaceTree).
    const FaceTree& faceTree() const { return m_kept.faceTree(*this); }
    // The tree when it is built, else null (nothing is built).
    const FaceTree* faceTreeIfBuilt() const { return m_kept.treeCache().peek(); }
    std::shared_ptr<FaceTree> takeFaceTree() { return m_kept.treeCache().take(); }
    void keepFaceTree(std::shared_ptr<FaceTree> tree) { m_kept.treeCache().keep(std::move(tree)); }

    // Colour sets (none at first); -1 when there is no current set.
    int numColorSets() const { return static_cast<int>(m_colorSets.size()); }
    const ColorSet& colorSet(int i) const { return m_colorSets[static_cast<size_t>(i)]; }
    ColorSet& colorSet(int i) { return m_colorSets[static_cast<size_t>(i)]; }
    int findColorSet(const std::string& name) const;  // -1 when absent
    int currentColorSet() const { return m_currentColorSet; }
    bool setCurrentColorSet(const std::string& name);
    // The index of the (possibly existing) set; a new set has no colours and
    // becomes current when there was none.
    int createColorSet(const std::string& name);
    bool removeColorSet(const std::string& name);
    // Colour of a face-vertex in a set (every channel -1 where unset).
    HColor faceVertexColor(int set, int faceVertex) const;
    void setFaceVertexColor(int set, int faceVertex, const HColor& color);
    // Colours every face-vertex of vertex v in a set.
    void setVertexColor(int set, int v, const HColor& color);

    // Object groups.
    int numObjectGroups() const { return static_cast<int>(m_groups.size()); }
    const ObjectGroup& objectGroup(int i) const { return m_groups[static_cast<size_t>(i)]; }
    const ObjectGroup* findObjectGroup(int id) const;
    // Adds (or replaces) group `id`; faces outside the mesh are refused.
    bool setObjectGroup(int id, std::vector<int> faces, std::string* error);
    bool removeObjectGroup(int id);

    // Same points, faces, edges, uv sets, colour sets and groups (the face
    // runs compared face by face, wherever their slots are).
    bool operator==(const Mesh& other) const;
    bool operator!=(const Mesh& other) const { return !(*this == other); }

    // A cheap check of the internal tables (used by tests).
    bool isConsistent(std::string* why = nullptr) const;

private:
    friend struct MeshAccess;

    // A new member goes into the copy constructor too (Mesh.cpp).
    std::vector<HPoint> m_points;
    std::vector<int> m_faceStart;     // first slot of each face
    std::vector<int> m_faceSize;      // face-vertices of each face
    int m_faceVertexCount = 0;        // sum of the face sizes
    std::vector<int> m_faceVertices;  // vertex of each slot (-1 in holes)
    std::vector<int> m_faceEdges;     // edge leaving each slot (-1 in holes)
    std::vector<MeshEdge> m_edges;
    int m_smoothEdges = 0;
    std::vector<UVSet> m_uvSets;
    int m_currentUVSet = 0;
    std::vector<ColorSet> m_colorSets;
    int m_currentColorSet = -1;
    std::vector<ObjectGroup> m_groups;
    AdjacencyCache m_adjacency;
    FaceCache m_kept;
    int m_editsWithoutAdjacency = 0;  // edits that looked their neighbours up by a pass
};

// The stored tables of a mesh, for edit operations that rebuild them (the
// tables of points, faces and edges drop the mesh's kept normals). After
// changing faces or edges call mesh.topologyChanged() (or bring the
// adjacency up to date); keep every per face-vertex table (uv ids, colours)
// the length of the slot table, holes filled, and the face-vertex count.
struct MeshAccess {
    static std::vector<HPoint>& points(Mesh& m)
    {
        m.m_kept.clear();
        return m.m_points;
    }
    static std::vector<int>& faceStart(Mesh& m)
    {
        m.m_kept.clear();
        return m.m_faceStart;
    }
    static std::vector<int>& faceSize(Mesh& m)
    {
        m.m_kept.clear();
        return m.m_faceSize;
    }
    static int& faceVertexCount(Mesh& m)
    {
        m.m_kept.clear();
        return m.m_faceVertexCount;
    }
    static std::vector<int>& faceVertices(Mesh& m)
    {
        m.m_kept.clear();
        return m.m_faceVertices;
    }
    static std::vector<int>& faceEdges(Mesh& m)
    {
        m.m_kept.clear();
        return m.m_faceEdges;
    }
    // Whoever changes the soft flags of the edges here keeps the count.
    static std::vector<MeshEdge>& edges(Mesh& m)
    {
        m.m_kept.clear();
        return m.m_edges;
    }
    static int& smoothEdgeCount(Mesh& m)
    {
        m.m_kept.clear();
        return m.m_smoothEdges;
    }
    // Reading the face tables drops nothing.
    static const std::vector<int>& faceStart(const Mesh& m) { return m.m_faceStart; }
    static const std::vector<int>& faceSize(const Mesh& m) { return m.m_faceSize; }
    static const std::vector<int>& faceVertices(const Mesh& m) { return m.m_faceVertices; }
    static const std::vector<int>& faceEdges(const Mesh& m) { return m.m_faceEdges; }
    static std::vector<UVSet>& uvSets(Mesh& m) { return m.m_uvSets; }
    static int& currentUVSet(Mesh& m) { return m.m_currentUVSet; }
    static std::vector<ColorSet>& colorSets(Mesh& m) { return m.m_colorSets; }
    static int& currentColorSet(Mesh& m) { return m.m_currentColorSet; }
    static std::vector<ObjectGroup>& groups(Mesh& m) { return m.m_groups; }
    static int& editsWithoutAdjacency(Mesh& m) { return m.m_editsWithoutAdjacency; }
};

}  // namespace hevra::geometry

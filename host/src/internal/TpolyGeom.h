// The internal modelling framework's polygon geometry.
//
// TpolyTopo is the topology: an edge table and a face-edge list. A face is a
// run of face-edge entries; an entry is an edge index with kReversed (bit 31)
// set when the face runs the edge against its stored direction and kLoopEnd
// (bit 30) set on the last entry of the face's loop. TpolyGeom adds the
// vertices, map sets (texture coordinates, one uv reference per face-vertex),
// colour sets (an RGBA colour per face-vertex), and what update() derives:
// adjacency, and the host's face-vertex normals and triangles.
//
// Made from a host mesh, a TpolyGeom keeps its numbering of vertices, edges,
// faces and face-vertices; its map sets are the mesh's uv sets, its colour
// sets the mesh's colour sets, and its normals and triangles are the mesh's
// own. `buffer` on an array only reserves; appending grows.
#pragma once

#include "geometry/MeshEdge.h"

#include <hevra/HMath.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hevra::geometry {
class Mesh;
}

namespace hevra::internal {

template <class T>
class Tarray {
public:
    int length() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    T& operator[](int i) { return m_items[static_cast<size_t>(i)]; }
    const T& operator[](int i) const { return m_items[static_cast<size_t>(i)]; }
    // Reserves room for n elements in all; the length does not change.
    void buffer(int n)
    {
        if (n > 0) m_items.reserve(static_cast<size_t>(n));
    }
    void addLast(const T& value) { m_items.push_back(value); }
    // Inserts before position `at` (at == length() appends).
    void insertElement(const T& value, int at) { m_items.insert(m_items.begin() + at, value); }
    T& last() { return m_items.back(); }
    const T& last() const { return m_items.back(); }
    void setLength(int n) { m_items.resize(static_cast<size_t>(n)); }
    void clear() { m_items.clear(); }
    T* data() { return m_items.data(); }
    const T* data() const { return m_items.data(); }
    std::vector<T>& items() { return m_items; }
    const std::vector<T>& items() const { return m_items; }

private:
    std::vector<T> m_items;
};

using Tint32Array = Tarray<int32_t>;

// Single-precision point and vector of the framework.
struct T3dFltVector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    T3dFltVector() = default;
    T3dFltVector(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
    T3dFltVector operator+(const T3dFltVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    T3dFltVector operator-(const T3dFltVector& o) const { return {x - o.x, y - o.y, z - o.z}; }
    T3dFltVector operator*(float s) const { return {x * s, y * s, z * s}; }
    T3dFltVector& operator+=(const T3dFltVector& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    float dotProduct(const T3dFltVector& o) const { return (x * o.x + y * o.y) + z * o.z; }
};
using T3dFltPoint = T3dFltVector;

// An edge is stored as the host's edge, so that a geometry's edge table
// becomes a host mesh's without a copy: its flag is the host's soft flag,
// the negation of the appendEdge flag (a hard edge shades flat across it).
using TpolyEdge = geometry::MeshEdge;
inline bool isHard(const TpolyEdge& e)
{
    return !e.smooth;
}

// Masks of TpolyGeom::update and markDirty.
enum : unsigned {
    kUpdateAdjacency = 1,
    kUpdateNormals = 2,
    kUpdateTriangles = 4,
    kUpdateAll = 0xffffffffu,
};

// Kinds of face information (getFaceCenterFromOffset).
enum { faceInfo0 = 0 };

class TpolyTopo {
public:
    static constexpr uint32_t kReversed = 0x80000000u;
    static constexpr uint32_t kLoopEnd = 0x40000000u;
    static constexpr uint32_t kEdgeMask = 0x3fffffffu;

    static int entryEdge(int32_t entry) { return static_cast<int>(static_cast<uint32_t>(entry) & kEdgeMask); }
    static bool entryReversed(int32_t entry) { return (static_cast<uint32_t>(entry) & kReversed) != 0; }
    static bool entryLast(int32_t entry) { return (static_cast<uint32_t>(entry) & kLoopEnd) != 0; }
    static int32_t reversedEntry(int edge) { return static_cast<int32_t>(static_cast<uint32_t>(edge) | kReversed); }
    static int32_t withLoopEnd(int32_t entry) { return static_cast<int32_t>(static_cast<uint32_t>(entry) | kLoopEnd); }

    int nbEdge() const { return m_edges.length(); }
    int nbFace() const { return m_faceStart.length(); }
    int nbFaceEdge() const { return m_faceEdges.length(); }

    Tarray<TpolyEdge>& edgeList() { return m_edges; }
    const Tarray<TpolyEdge>& edgeList() const { return m_edges; }
    Tint32Array& faceEdgeList() { return m_faceEdges; }
    const Tint32Array& faceEdgeList() const { return m_faceEdges; }
    const TpolyEdge& edge(int e) const { return m_edges[e]; }

    // Offset of a face's first entry in the face-edge list, and its size.
    int faceOffset(int f) const { return m_faceStart[f]; }
    int faceSize(int f) const { return (f + 1 < nbFace() ? m_faceStart[f + 1] : nbFaceEdge()) - m_faceStart[f]; }

    // Starts a face at the current end of the face-edge list.
    void bgnFace() { m_faceStart.addLast(m_faceEdges.length()); }
    // Starts a loop (faces hold one loop each).
    void bgnLoop() {}
    // Marks the current last entry as the end of its loop.
    void endLoop()
    {
        if (!m_faceEdges.isEmpty()) m_faceEdges.last() = withLoopEnd(m_faceEdges.last());
    }
    // Ends the face started last (its entries are those appended since).
    void endFace() {}
    Tint32Array& faceStartList() { return m_faceStart; }

protected:
    Tarray<TpolyEdge> m_edges;
    Tint32Array m_faceEdges;
    Tint32Array m_faceStart;
};

// A map set: texture coordinates and, per face-vertex, the uv it uses (-1
// for none; the list may be shorter than the face-vertices, the rest is -1).
struct TmapSet {
    std::string name;
    Tarray<float> u, v;
    Tint32Array faceRef;
};

// A colour set: four floats (red, green, blue, alpha) per face-vertex; a
// face-vertex past the end of the list, or with -1 in every channel, has no
// colour.
struct TcolorSet {
    std::string name;
    Tarray<float> rgba;
};

class TpolyGeom : public TpolyTopo {
public:
    TpolyGeom() = default;

    // The geometry of a host mesh, numbering kept; normals and triangles are
    // the mesh's own.
    static std::unique_ptr<TpolyGeom> fromMesh(const geometry::Mesh& mesh);
    // The host mesh of this geometry: same vertices, faces, face-vertices,
    // uv sets and colour sets; edges are numbered by the host's rule (in
    // the order the faces first use them). Fails when a face is malformed.
    bool toMesh(geometry::Mesh& mesh, std::string* error = nullptr) const;
    // The same mesh, made from this geometry's own tables: the geometry is
    // left empty (also when it fails).
    bool moveToMesh(geometry::Mesh& mesh, std::string* error = nullptr);
    // The same as a result mesh (internal/TresultMesh.h), null when it fails.
    std::shared_ptr<geometry::Mesh> moveToResult(std::string* error = nullptr);
    // An empty geometry for a result of about `expectedBytes` of tables,
    // on the memory of the last large result let go of (its tables grow
    // into that memory; moveToResult gives it back as the result mesh).
    static std::unique_ptr<TpolyGeom> forResult(size_t expectedBytes);

    // Builds a geometry from faces given as vertex loops; edges numbered as
    // first met, all with the given flag.
    static std::unique_ptr<TpolyGeom> fromFaces(std::vector<HPoint> points, const std::vector<int>& counts,
                                                const std::vector<int>& vertices, bool hard);

    // Vertices.
    int nbVertex() const { return m_vertices.length(); }
    int appendVertex(double x, double y, double z)
    {
        m_vertices.addLast(HPoint(x, y, z));
        return m_vertices.length() - 1;
    }
    const HPoint& vertex(int v) const { return m_vertices[v]; }
    HPoint& vertex(int v) { return m_vertices[v]; }
    Tarray<HPoint>& vertexBuffer() { return m_vertices; }
    const Tarray<HPoint>& vertexBuffer() const { return m_vertices; }

    // Edges and faces.
    int appendEdge(int v0, int v1, bool hard)
    {
        m_edges.addLast(TpolyEdge{v0, v1, !hard});
        return m_edges.length() - 1;
    }
    // The vertex a face-edge entry starts from (and ends at).
    int getStartVertex(int32_t entry) const
    {
        const TpolyEdge& e = m_edges[entryEdge(entry)];
        return entryReversed(entry) ? e.v1 : e.v0;
    }
    int getEndVertex(int32_t entry) const
    {
        const TpolyEdge& e = m_edges[entryEdge(entry)];
        return entryReversed(entry) ? e.v0 : e.v1;
    }
    // Average of the vertices of the face whose loop starts at `offset`.
    HPoint getFaceCenterFromOffset(int offset, int info = faceInfo0) const;

    // Map sets.
    int nbMapSet() const { return static_cast<int>(m_mapSets.size()); }
    TmapSet& mapSet(int s) { return m_mapSets[static_cast<size_t>(s)]; }
    const TmapSet& mapSet(int s) const { return m_mapSets[static_cast<size_t>(s)]; }
    int findMapSet(const std::string& name) const;
    int newEmptyMapSet(const std::string& name);
    int currentMapSet() const { return m_currentMapSet; }
    void setCurrentMapSet(int s) { m_currentMapSet = s; }
    int appendUV(float u, float v, int set)
    {
        TmapSet& m = mapSet(set);
        m.u.addLast(u);
        m.v.addLast(v);
        return m.u.length() - 1;
    }
    // Gives the next face-vertex of the set the uv `uv`.
    void refUV(int uv, int set) { mapSet(set).faceRef.addLast(uv); }
    void uvBuffer(int n, int set)
    {
        mapSet(set).u.buffer(n);
        mapSet(set).v.buffer(n);
    }
    void mapFaceBuffer(int n, int set) { mapSet(set).faceRef.buffer(n); }
    // The uv of a face-vertex in a set, -1 for none.
    int faceVertexUV(int set, int faceVertex) const
    {
        const TmapSet& m = mapSet(set);
        return faceVertex < m.faceRef.length() ? m.faceRef[faceVertex] : -1;
    }

    // Colour sets.
    int nbColorSet() const { return static_cast<int>(m_colorSets.size()); }
    TcolorSet& colorSet(int s) { return m_colorSets[static_cast<size_t>(s)]; }
    const TcolorSet& colorSet(int s) const { return m_colorSets[static_cast<size_t>(s)]; }
    int findColorSet(const std::string& name) const;
    // A set of that name with no colours (an existing one is emptied).
    int newColorSet(const std::string& name);
    int currentColorSet() const { return m_currentColorSet; }
    void setCurrentColorSet(int s) { m_currentColorSet = s; }
    // The colour of a face-vertex in a set; false (and `rgba` untouched)
    // when it has none.
    bool faceVertexColor(int set, int faceVertex, float rgba[4]) const;

    // Derived data. update() makes what the mask asks for current; markDirty
    // drops it (after a change of the tables).
    void update(unsigned mask);
    void markDirty(unsigned mask);

    // Adjacency (after update with kUpdateAdjacency): edges of a vertex and
    // faces of an edge, ascending; the face of a face-edge entry.
    int vertexOrder(int v) const { return m_vertexEdgeStart[v + 1] - m_vertexEdgeStart[v]; }
    const int* vertexEdges(int v) const { return m_vertexEdges.data() + m_vertexEdgeStart[v]; }
    int edgeFaceCount(int e) const { return m_edgeFaceStart[e + 1] - m_edgeFaceStart[e]; }
    const int* edgeFaces(int e) const { return m_edgeFaces.data() + m_edgeFaceStart[e]; }
    int faceOfEntry(int entry) const { return m_entryFace[entry]; }
    bool isBorder(int e) const { return edgeFaceCount(e) < 2; }
    // One fan of faces around the vertex, each of its edges on one or two faces.
    bool isVertexTwoManifold(int v) const;

    // Face-vertex normals (after update with kUpdateNormals): a normal index
    // per face-vertex.
    int normalIndex(int faceVertex) const { return m_normalIndex[faceVertex]; }
    const T3dFltVector& normal(int n) const { return m_normals[n]; }
    Tarray<T3dFltVector>& normalBuffer() { return m_normals; }
    Tint32Array& normalIndexBuffer() { return m_normalIndex; }

    // Triangles (after update with kUpdateTriangles): the number of a face,
    // the index of its first one, and three corner positions within the face.
    int triangleNumber(int f) const { return m_triangleStart[f + 1] - m_triangleStart[f]; }
    int firstTriangle(int f) const { return m_triangleStart[f]; }
    void getTriangle(int t, int16_t corners[3]) const
    {
        for (int i = 0; i < 3; ++i) corners[i] = m_triangles[3 * t + i];
    }

    // Removes the vertices no face uses; the others keep their order.
    void remUnusedVertex(bool keepOrder, bool fixEdges, bool keepMaps, std::vector<int>* indexMap);

private:
    void buildAdjacency();
    void takeNormals(const geometry::Mesh& mesh);
    void takeTriangles(const geometry::Mesh& mesh);
    void buildDerived(unsigned mask);
    void walkVertex(int v, std::vector<int>& edges, std::vector<char>& flags, bool& closed) const;
    friend class TvertexEdgeIterator;

    // The tables a host mesh is made from (no derived data).
    std::unique_ptr<TpolyGeom> copyTables() const;
    static bool tablesToMesh(TpolyGeom& g, geometry::Mesh& mesh, std::string* error);
    bool buildMesh(geometry::Mesh& mesh, std::string* error) const;

    Tarray<HPoint> m_vertices;
    std::shared_ptr<geometry::Mesh> m_result;  // the result mesh forResult lent its tables from
    std::vector<TmapSet> m_mapSets;
    int m_currentMapSet = -1;
    std::vector<TcolorSet> m_colorSets;
    int m_currentColorSet = -1;
    unsigned m_valid = 0;

    std::vector<int> m_vertexEdgeStart, m_vertexEdges, m_edgeFaceStart, m_edgeFaces, m_entryFace;
    Tarray<T3dFltVector> m_normals;
    Tint32Array m_normalIndex;
    std::vector<int> m_triangleStart;
    std::vector<int16_t> m_triangles;
};

// The faces of an edge, in ascending order.
class TedgeFaceIterator {
public:
    explicit TedgeFaceIterator(const TpolyGeom& geom) : m_geom(geom) {}
    void reset(int edge)
    {
        m_faces = m_geom.edgeFaces(edge);
        m_left = m_geom.edgeFaceCount(edge);
    }
    bool isDone() const { return m_left <= 0; }
    int face() const { return m_left > 0 ? *m_faces : -1; }
    void next()
    {
        if (m_left > 0) {
            ++m_faces;
            --m_left;
        }
    }

private:
    const TpolyGeom& m_geom;
    const int* m_faces = nullptr;
    int m_left = 0;
};

// The edges around a vertex, walking its faces counterclockwise seen from
// where the normals point: from a face the walk crosses the edge along which
// that face's loop arrives at the vertex. It starts at the vertex's lowest
// edge, or, at a border vertex, at the border edge along which its face's
// loop leaves the vertex. The direction flag of an edge is set when the
// edge's first face (TedgeFaceIterator) is the face the walk comes from.
class TvertexEdgeIterator {
public:
    explicit TvertexEdgeIterator(const TpolyGeom& geom) : m_geom(geom) {}
    void reset(int vertex);
    int edge() const { return m_pos < m_edges.size() ? m_edges[m_pos] : -1; }
    int nbLeft() const { return static_cast<int>(m_edges.size() - m_pos); }
    bool direction() const { return m_pos < m_flags.size() && m_flags[m_pos]; }
    void next()
    {
        if (m_pos < m_edges.size()) ++m_pos;
    }

private:
    const TpolyGeom& m_geom;
    std::vector<int> m_edges;
    std::vector<char> m_flags;
    size_t m_pos = 0;
};

}  // namespace hevra::internal

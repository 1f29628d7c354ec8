// The host's polygon mesh.
//
// Numbering is stable: vertices, faces and face-vertices keep the order in
// which they were given; edges are numbered in the order they are first met
// walking the faces in order and each face's loop from its first vertex.
// A face is a loop of vertex ids over the explicit edge table: face-vertex k
// of face f runs along edge faceEdges[faceStart[f] + k] from its vertex to
// the next vertex of the loop. Each edge is soft (smooth) or hard.
//
// Texture coordinates live in UV sets; each set has its own u and v arrays
// and a uv id per face-vertex (-1 where none is assigned).
//
// The mesh knows nothing of the scene; the mesh shape node owns one.
#pragma once

#include <hevra/HMath.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hevra::geometry {

struct MeshEdge {
    int v0 = 0, v1 = 0;  // as first met: v0 is the loop vertex the edge starts from
    bool smooth = false;
};

struct UVSet {
    std::string name;
    std::vector<float> u, v;
    std::vector<int> faceVertexUV;  // one per face-vertex; -1 for none
    bool hasAssignments() const;
};

class Mesh {
public:
    Mesh() = default;

    // Builds the mesh from points and faces given as vertex counts and
    // concatenated vertex ids. Fails (leaving the mesh unchanged) with a
    // message in `error` when a count is below 3, the ids do not add up,
    // an id is outside [0, points) or a face repeats a vertex.
    bool build(std::vector<HPoint> points, const int* faceCounts, int faceCount, const int* faceVertices,
               size_t faceVertexCount, std::string* error);

    int numVertices() const { return static_cast<int>(m_points.size()); }
    int numFaces() const { return static_cast<int>(m_faceStart.empty() ? 0 : m_faceStart.size() - 1); }
    int numEdges() const { return static_cast<int>(m_edges.size()); }
    int numFaceVertices() const { return static_cast<int>(m_faceVertices.size()); }

    const std::vector<HPoint>& points() const { return m_points; }
    std::vector<HPoint>& points() { return m_points; }
    const HPoint& point(int v) const { return m_points[static_cast<size_t>(v)]; }

    int faceSize(int f) const { return m_faceStart[f + 1] - m_faceStart[f]; }
    int faceOffset(int f) const { return m_faceStart[f]; }
    const int* faceVertices(int f) const { return m_faceVertices.data() + m_faceStart[f]; }
    const int* faceEdges(int f) const { return m_faceEdges.data() + m_faceStart[f]; }
    const std::vector<int>& allFaceVertices() const { return m_faceVertices; }

    const MeshEdge& edge(int e) const { return m_edges[static_cast<size_t>(e)]; }
    void setEdgeSmooth(int e, bool smooth) { m_edges[static_cast<size_t>(e)].smooth = smooth; }
    int countSmoothEdges() const;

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
    bool assignUVs(int set, const int* counts, int countLength, const int* ids, size_t idLength,
                   std::string* error);

    // A cheap check of the internal tables (used by tests).
    bool isConsistent(std::string* why = nullptr) const;

private:
    friend struct MeshStorage;  // the edit primitives (geometry/edits) write the tables in one pass

    std::vector<HPoint> m_points;
    std::vector<int> m_faceStart;     // numFaces + 1 offsets into the face-vertex arrays
    std::vector<int> m_faceVertices;  // vertex of each face-vertex
    std::vector<int> m_faceEdges;     // edge leaving each face-vertex
    std::vector<MeshEdge> m_edges;
    std::vector<UVSet> m_uvSets;
    int m_currentUVSet = 0;
};

}  // namespace hevra::geometry

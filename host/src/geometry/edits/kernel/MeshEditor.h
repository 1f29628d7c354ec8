// The working state of one mesh edit and the undo record it leaves.
//
// An edit reads the mesh, makes its changes on a MeshEditor (touched faces
// are copied out as loops, new elements are appended, removed ones marked)
// and commits once. Commit checks every touched face and that nothing left
// alone uses what goes, records the touched elements as they were, works
// out the numbering (removals close the gaps, new elements follow the kept
// ones), lets the object groups follow their faces, writes the mesh in
// place (the tables and a built adjacency renumbered where they lie,
// kernel/Renumbering.h) and returns the change: both sides of every touched
// element, so that undo and redo are the same pass run the other way.
#pragma once

#include "geometry/Mesh.h"
#include "geometry/MeshChange.h"

#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace hevra::geometry {

// One face as a loop: vertex, edge leaving it, uv id and colour per face-vertex.
struct FaceLoop {
    std::vector<int> verts, edges;
    std::vector<std::vector<int>> uvs;       // per uv set, one id per face-vertex
    std::vector<std::vector<float>> colors;  // per colour set, four per face-vertex

    // An empty loop with the sets of `like`.
    static FaceLoop shaped(const FaceLoop& like);
    // Appends face-vertex k of `from`, leaving along `edge`.
    void append(const FaceLoop& from, int k, int edge);
    int size() const { return static_cast<int>(verts.size()); }
    int find(int v) const;  // position of v in the loop, -1 when absent
    int next(int k) const { return k + 1 == size() ? 0 : k + 1; }
    int prev(int k) const { return k == 0 ? size() - 1 : k - 1; }
    void erase(int k);
    std::size_t bytes() const;
};

// The elements of one side of a change (before or after it). `gone*` are
// the ids of this side that have no counterpart on the other side (sorted);
// the records hold the content of those and of every changed element, in
// this side's numbering.
struct MeshSide {
    int nV = 0, nE = 0, nF = 0;
    std::vector<int> uvCount;                // per uv set
    std::vector<std::vector<float>> uvTail;  // per set: u, v pairs of the last ids
    std::vector<int> goneV, goneE, goneF;
    std::vector<std::pair<int, HPoint>> points;
    std::vector<std::pair<int, MeshEdge>> edges;
    std::vector<std::pair<int, FaceLoop>> faces;
    std::vector<int> faceSlots;  // first slot of each face record on this side
    int nFV = 0, slots = 0;      // face-vertices and slots of the face tables
    // Both sides: every face is written again (a change that packs the face
    // tables). The faces then lie packed in face order, or at the slots in
    // `layout` when that is not empty.
    bool rewrite = false;
    std::vector<int> layout;
    bool hasGroups = false;  // the object groups change: all of them as on this side
    std::vector<ObjectGroup> groups;
    std::size_t bytes() const;
};

// Turns a mesh that is in the state `from` into the state `to`. Fills the
// old-to-new map when given.
void applyMeshSide(Mesh& mesh, const MeshSide& from, const MeshSide& to, MeshIndexMap* map);

// Sets the message and returns false, for `return editFailed(error, ...)`.
inline bool editFailed(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
    return false;
}

inline std::vector<int> idList(IdRange r)
{
    return std::vector<int>(r.begin(), r.end());
}

// What lies around some vertices: the faces with a corner among them and
// the edges with an end among them, ascending (found by `around`,
// kernel/Toolkit.h).
struct Around {
    std::set<int> vertices;
    std::vector<int> faces, edges;
};

// Weights of the vertices of face `face` that interpolate the point `p`
// (mean value coordinates in the face's plane): a point at a vertex takes
// that vertex alone, one on an edge its two ends.
std::vector<std::pair<int, double>> faceWeights(const Mesh& mesh, int face, const HPoint& p);

class MeshEditor {
public:
    explicit MeshEditor(Mesh& mesh);

    const Mesh& mesh() const { return m_mesh; }
    // Neighbours in the mesh as it was (the whole table, built once).
    const MeshAdjacency& adjacency() const { return m_mesh.adjacency(); }
    // The faces of a few edges and vertices of the mesh as it was, found in
    // the mesh's adjacency when it is built, else in one pass over the faces
    // for the ids named in `prefetch` (a pass of its own for any other id):
    // cheaper than building the whole table for an edit now and then.
    void prefetch(const std::vector<int>& edges, const std::vector<int>& vertices);
    std::vector<int> facesOfEdge(int e);
    std::vector<int> facesOfVertex(int v);

    int oldVertices() const { return m_nV; }
    int oldEdges() const { return m_nE; }
    int oldFaces() const { return m_nF; }
    int numVertices() const { return m_nV + static_cast<int>(m_newPoints.size()); }
    int numEdges() const { return m_nE + static_cast<int>(m_newEdges.size()); }
    int numFaces() const { return m_nF + static_cast<int>(m_newFaces.size()); }
    int numUVSets() const { return m_mesh.numUVSets(); }
    int numColorSets() const { return m_mesh.numColorSets(); }

    HPoint point(int v) const;
    void setPoint(int v, const HPoint& p);
    // A new vertex at `p`, interpolated from the vertices `from` (ids of this
    // edit, new ones included) with their weights: the change lists it with
    // its origin in the mesh before the edit (MeshIndexMap::madeVertices).
    int addVertex(const HPoint& p, const std::vector<std::pair<int, double>>& from = {});

    MeshEdge edge(int e) const;
    void setEdge(int e, const MeshEdge& record);
    int addEdge(int v0, int v1, bool smooth);

    // The working loop of a face (read only) and the same for changing it.
    const FaceLoop& face(int f);
    FaceLoop& editFace(int f);
    int addFace(FaceLoop loop);

    int addUV(int set, float u, float v);
    std::pair<float, float> uv(int set, int id) const;

    void removeVertex(int v) { m_goneV.insert(v); }
    void removeEdge(int e) { m_goneE.insert(e); }
    void removeFace(int f) { m_goneF.insert(f); }
    bool vertexRemoved(int v) const { return m_goneV.count(v) != 0; }
    bool edgeRemoved(int e) const { return m_goneE.count(e) != 0; }
    bool faceRemoved(int f) const { return m_goneF.count(f) != 0; }

    // Tells the commit what lies around some vertices of the mesh as it was
    // (all the faces with a corner among them and all the edges with an end
    // among them), as the edit found them in passes over a mesh whose
    // adjacency is not built: the commit then looks there for what would
    // still use a removed element, not in a pass of its own. The editor
    // keeps what it is given (moved in, not copied) and returns it for the
    // edit to read.
    const Around& knowAround(Around around);

    // Checks the touched faces and writes the mesh. On failure the mesh is
    // unchanged and `error` says why.
    bool commit(MeshChange& out, std::string* error);

private:
    // The phases of commit(), in order: check what the edit touched (each
    // face a proper loop) and that nothing it left alone uses what goes (by
    // the adjacency, around the vertices knowAround named, or in a pass);
    // record the before; number the after; place the faces in the slot
    // tables; let the object groups follow; write the mesh.
    bool checkTouched(std::string* error) const;
    bool checkLoop(int f, const FaceLoop& loop, std::string* error) const;
    bool checkUntouched(std::string* error) const;
    bool untouchedByAdjacency(const MeshAdjacency& adj, std::string* error) const;
    bool untouchedAround(std::string* error) const;
    bool untouchedByPass(std::string* error) const;
    void recordBefore(MeshSide& b) const;
    std::vector<int> numberAfter(const MeshSide& b, MeshSide& a) const;
    void placeFaces(const std::vector<int>& oldOf, MeshSide& b, MeshSide& a) const;
    void followGroups(MeshSide& b, MeshSide& a) const;
    void write(const MeshSide& b, const MeshSide& a, MeshChange& out);

    // True when the edit adds or removes elements or changes how they join
    // (read before the commit writes the mesh).
    bool topologyChanged() const;
    // True when the mesh's adjacency answers neighbour questions (built
    // here after a few edits in a row that had to make passes).
    bool tableAnswers();
    // True when knowAround was told of every removed vertex and edge: the
    // faces and edges that could still use them are among what it was told.
    bool aroundHoldsWhatGoes() const;

    Mesh& m_mesh;
    bool m_counted = false;  // this edit was counted as one without the adjacency
    int m_nV, m_nE, m_nF;
    std::unordered_map<int, HPoint> m_points;
    std::vector<HPoint> m_newPoints;
    std::vector<std::vector<std::pair<int, double>>> m_newOrigins;  // per new point: old vertices and weights
    std::unordered_map<int, MeshEdge> m_edges;
    std::vector<MeshEdge> m_newEdges;
    std::unordered_map<int, FaceLoop> m_faces;
    std::unordered_set<int> m_dirtyFaces;
    std::vector<FaceLoop> m_newFaces;
    std::vector<std::vector<float>> m_newUVs;  // per set: u, v pairs
    std::unordered_set<int> m_goneV, m_goneE, m_goneF;
    std::unordered_map<int, std::vector<int>> m_edgeFaces, m_vertexFaces;
    // What knowAround was told.
    Around m_around;
    bool m_knowsAround = false;
};

}  // namespace hevra::geometry

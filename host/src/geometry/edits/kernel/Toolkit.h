// The toolkit the mesh operations build on, over a MeshEditor: checking the
// ids an operation is given (checks.cpp), finding what lies around vertices
// (passes.cpp), inserting vertices on edges, cutting faces along paths
// (cutting.cpp), welding groups of vertices into one (welding.cpp) and
// joining faces across edges or taking out vertices (dissolving.cpp).
#pragma once

#include "geometry/edits/kernel/MeshEditor.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hevra::geometry {

// The largest vertex count an edit may leave.
constexpr long long kMaxEditVertices = 16000000;

// True when every id names an edge (a vertex) of the mesh; otherwise the
// message names the first that does not.
bool edgesExist(const Mesh& mesh, const std::vector<int>& edges, std::string* error);
bool verticesExist(const Mesh& mesh, const std::vector<int>& vertices, std::string* error);

// The faces with a corner among `vertices`, ascending, found in one pass
// over the faces (kernel/passes.cpp: shared with other threads on a big
// mesh), for edits on a mesh whose adjacency is not built; the same for the
// edges with an end among them.
std::vector<int> facesWithCornerAmong(const Mesh& mesh, const std::set<int>& vertices);
std::vector<int> edgesWithEndAmong(const Mesh& mesh, const std::set<int>& vertices);

inline HPoint lerp(const HPoint& a, const HPoint& b, double t)
{
    return HPoint(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

// Inserts the vertices `points` (parameter along the edge from its vertex
// 0, new vertex id; sorted by parameter) into edge `e` of the mesh as it
// was, and into the loops of its faces, with interpolated uvs.
void insertEdgeVertices(MeshEditor& ed, int e, const std::vector<std::pair<double, int>>& points);

// Vertices for points on edges: one per edge and parameter; 0 and 1 are the
// edge's own ends. Vertices are made in the order the points are asked for
// and go into their edges and faces at insert().
class EdgePoints {
public:
    explicit EdgePoints(MeshEditor& ed) : m_ed(ed) {}

    int vertex(int e, double t);
    // Puts the vertices into the edges and faces.
    void insert();
    // The faces a point's vertex lies in, in the mesh as it was.
    std::vector<int> origin(int e, double t);

private:
    MeshEditor& m_ed;
    std::map<int, std::vector<std::pair<double, int>>> m_points;
    std::vector<int> m_order;
};

// Cuts faces along paths of vertices that lie on face boundaries, keeping
// track of the pieces so that later segments find their face.
class FaceCutter {
public:
    explicit FaceCutter(MeshEditor& ed) : m_ed(ed) {}

    // The faces of the mesh as it was in which a vertex starts out.
    void setOrigin(int vertex, std::vector<int> faces) { m_origin[vertex] = std::move(faces); }

    // Cuts from boundary vertex a to boundary vertex b through `inner`
    // (object-space positions of face points, already made as the vertices
    // `innerIds`) inside `face` (-1: any common face), each straight piece
    // getting subdivisions - 1 extra vertices. Nothing is cut when a and b
    // are one vertex, or neighbours with no inner point between them.
    bool cut(int a, int b, const std::vector<int>& innerIds, int face, int subdivisions, std::string* error);

    // The working faces that hold v and come from its origin faces.
    std::vector<int> facesOf(int v);

private:
    void descendants(int f, std::vector<int>& out) const;
    int cutFace(int f, int ia, int ib, const std::vector<int>& path);

    MeshEditor& m_ed;
    std::unordered_map<int, std::vector<int>> m_origin;
    std::unordered_map<int, std::vector<int>> m_children;
};

// Groups of vertices, joined one pair at a time; the lowest id of a group
// is its root.
struct UnionFind {
    std::unordered_map<int, int> parent;
    int find(int v);
    void join(int a, int b);
};

// New uv values for the face-vertices of welded vertices: per uv set, an
// old uv id to the (u, v) it takes there.
using UVMoves = std::vector<std::unordered_map<int, std::pair<float, float>>>;

// What lies around some vertices (MeshEditor.h). From the adjacency when
// it is built, else found in one pass over the faces and one over the edges,
// which the editor is then given (MeshEditor::knowAround), so that its
// commit makes no pass of its own.
Around around(const Mesh& mesh, std::set<int> vertices);

// Every vertex of `root`'s keys becomes its value; roots move to
// `position`. Edges that collapse go, edges that fall together merge into
// the lowest, faces left with fewer than 3 vertices go and faces pinched at
// a vertex split in two. With `uvMoves`, the face-vertices of the vertices
// welded whose uv ids it names take new ids with the new values (one id
// per value, so that what shared an id still shares one).
// `known` is around(mesh, the keys and values of `root`) when the caller
// has it already (handed over: the weld keeps it until its commit).
bool weldVertices(Mesh& mesh, const std::unordered_map<int, int>& root, const std::unordered_map<int, HPoint>& position,
                  MeshChange& change, std::string* error, const UVMoves* uvMoves = nullptr,
                  std::optional<Around> known = std::nullopt);

// Face joins and vertex removals over one editor, following where faces and
// edges went.
class Dissolver {
public:
    explicit Dissolver(MeshEditor& ed) : m_ed(ed), m_adj(ed.adjacency()) {}

    // The face that f became (joins move faces into others).
    int faceNow(int f) const;
    // The faces that hold edge e now, one entry per occurrence.
    std::vector<int> facesOfEdge(int e);
    // The edges at vertex v now.
    std::vector<int> edgesOf(int v);
    // Joins the faces on either side of e. False (nothing changed) when e
    // does not lie between two faces or the join would not be a simple loop.
    // The edges that go (e, and those the join leaves dangling into the
    // face) are appended to `removed` when given.
    bool deleteEdge(int e, std::vector<int>* removed = nullptr);
    // Takes out a vertex with exactly two edges, joining them (the lower
    // edge stays). False (nothing changed) when a face would fall below three
    // vertices or the joined edge exists already.
    bool dissolve(int v);
    // Removes a vertex no edge uses any more.
    void dropIfLoose(int v);

private:
    MeshEditor& m_ed;
    const MeshAdjacency& m_adj;
    std::unordered_map<int, int> m_into;
    std::unordered_map<int, std::vector<int>> m_extraEdges, m_edgeFaces;
};

}  // namespace hevra::geometry

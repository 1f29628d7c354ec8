// The pure mesh operations, one file each beside this header (named after
// the operation: splitPath.cpp, deleteEdges.cpp, ...). Each changes a Mesh
// in place and returns what changed (MeshChange: the undo data, the
// old-to-new index map and whether the topology changed), or fails with a
// message in `error` and leaves the mesh exactly as it was. They know no
// scene: a command runs one on a shape's mesh through the scene's edit
// path, which keeps the change for undo and hands the map on.
//
// Adding an operation:
// 1. Declare it below in the same form: the mesh, its inputs, the
//    MeshChange to fill and the error text.
// 2. Write it in edits/<name>.cpp and list the file in
//    geometry/CMakeLists.txt.
// 3. Check every input first (kernel/Toolkit.h has the id checks) and
//    fail with a message that names the bad one, before anything changes.
// 4. Make the change on a MeshEditor (kernel/MeshEditor.h) and end with its
//    commit(), which checks what the edit touched, records it as it was,
//    numbers the elements, writes the mesh, lets the object groups follow
//    their faces and gives the undo data and the map. What several
//    operations share (vertices on edges, cutting faces, welding vertices,
//    joining faces) is in kernel/Toolkit.h.
// 5. Test it in edits/tests/mesh_edits_test.cpp (the table of edits checks
//    the mesh stays consistent and undo and redo give it back bit for bit)
//    and through the command that runs it.
//
// Besides the numbering rule of MeshChange.h every edit keeps these:
// - Splitting edge E at t by a new vertex n: E keeps its vertex 0 and ends
//   at n; the piece from n to the old vertex 1 is a new edge; E's faces get
//   n in their loops.
// - Cutting face F: F keeps the part holding its first face-vertex, the
//   other part is a new face.
// - A new face-vertex gets its uv interpolated along its edge (one new uv
//   id shared where both faces shared both ends' ids); a point inside a face
//   gets it barycentrically from the triangle of the face holding it, else
//   the mean of the face.
// - No face is left with fewer than 3 vertices or a repeated vertex.
#pragma once

#include "geometry/Mesh.h"
#include "geometry/MeshChange.h"

#include <hevra/HMath.h>

#include <string>
#include <vector>

namespace hevra::geometry {

// A point of a split path: on an edge at parameter t (0 and 1 are the
// edge's vertex 0 and 1), or inside a face at an object-space position.
struct SplitPoint {
    bool onEdge = true;
    int index = 0;  // edge or face
    double t = 0.0;
    HPoint position;

    static SplitPoint edgePoint(int edge, double t) { return {true, edge, t, HPoint()}; }
    static SplitPoint facePoint(int face, const HPoint& p) { return {false, face, 0.0, p}; }
};

// Splits along a path of points. Edge points with 0 < t < 1 become new
// vertices (one per edge and parameter); face points become new vertices in
// their face. The points between two boundary points of one face cut it in
// two, each straight piece of the cut getting `subdivisions` - 1 evenly
// spaced extra vertices. A path whose last point equals its first is closed.
bool splitPath(Mesh& mesh, const std::vector<SplitPoint>& path, int subdivisions, MeshChange& change,
               std::string* error);

// Puts `divisions` evenly spaced vertices on each edge (an edge named twice
// counts once).
bool subdivideEdges(Mesh& mesh, const std::vector<int>& edges, int divisions, MeshChange& change, std::string* error);

// Parallel cuts along a chain of edges (the split tool's multi-slice).
struct MultiSlice {
    int slices = 1;
    double dropoffPower = 0.0;
    int subdivisions = 1;
    std::vector<int> edges, vertex0, sideA, sideB;
    std::vector<double> t;
    int startEdge = -1, endEdge = -1;
    double startT = -1.0, endT = -1.0;
};

// The parameters of every slice on every chain edge (slices per edge).
bool multiSliceParameters(const Mesh& mesh, const MultiSlice& cut, std::vector<std::vector<double>>& params,
                          std::string* error);
bool multiSliceSplit(Mesh& mesh, const MultiSlice& cut, MeshChange& change, std::string* error);

// Each connected group of the edges becomes its lowest vertex, at the mean
// of its edges' midpoints; faces left with fewer than 3 distinct vertices
// go, edges that fall together merge into the lowest.
bool collapseEdges(Mesh& mesh, const std::vector<int>& edges, MeshChange& change, std::string* error);

// The vertices closer than `distance` (measured after `toWorld`) group by
// single linkage; each group becomes its lowest vertex at the mean.
bool mergeVertices(Mesh& mesh, const std::vector<int>& vertices, double distance, const HMatrix& toWorld,
                   MeshChange& change, std::string* error);

// Each edge between two different faces joins them (the lower face number
// stays). With `cleanVertices` the ends of deleted edges left with two
// edges go too, their edges joined. Edges that cannot go are listed in
// `skipped` (may be null).
bool deleteEdges(Mesh& mesh, const std::vector<int>& edges, bool cleanVertices, MeshChange& change, std::string* error,
                 std::vector<int>* skipped = nullptr);

// A vertex with two edges leaves its faces, its edges joined; an inner
// vertex with one closed fan of faces becomes one face bounded by its ring.
// Others stay and are listed in `skipped`.
bool deleteVertices(Mesh& mesh, const std::vector<int>& vertices, MeshChange& change, std::string* error,
                    std::vector<int>* skipped = nullptr);

// Makes the edges seams in every uv set: at each end the face-vertices on
// either side stop sharing a uv id (new ids copy the value).
bool mapCut(Mesh& mesh, const std::vector<int>& edges, MeshChange& change, std::string* error);

// Sets the positions of vertices (no topology change).
bool movePoints(Mesh& mesh, const std::vector<int>& vertices, const std::vector<HPoint>& positions, MeshChange& change,
                std::string* error);

// Replaces the mesh with `replacement`. The map is the identity up to the
// smaller count of each kind; elements past the new counts map to -1.
bool replaceMesh(Mesh& mesh, Mesh replacement, MeshChange& change, std::string* error = nullptr);

// Sets the soft (smooth) flag of the given edges, soft[i] for edges[i]. The
// undo data keeps the old and new flags of those edges only; ids do not move.
// Fails on an edge outside the mesh or lists of different lengths.
bool setEdgesSmooth(Mesh& mesh, const std::vector<int>& edges, const std::vector<char>& soft, MeshChange& change,
                    std::string* error = nullptr);

// Removes one face, the edges only it used and the vertices no face uses
// any more (with its face-vertex uv ids and colours; object groups lose it).
// Gaps close, keeping the order of what remains. Fails when the face does
// not exist.
bool removeFace(Mesh& mesh, int face, MeshChange& change, std::string* error = nullptr);

}  // namespace hevra::geometry

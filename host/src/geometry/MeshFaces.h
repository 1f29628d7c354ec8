// What Mesh::build works out from the faces it is given: the checks of
// their vertices and the edge table. A big mesh's are shared with the worker
// threads (geometry/Parallel.h), a small one's done by the caller alone; both
// give the same tables.
#pragma once

#include "geometry/MeshEdge.h"

#include <cstddef>
#include <vector>

namespace hevra::geometry::meshFaces {

// Whether every vertex id of the packed faces (face f's in
// [start[f], start[f + 1]) of `ids`) is in [0, vertexCount) and no face
// names a vertex twice.
bool verticesHold(const int* start, int faceCount, const int* ids, int vertexCount);

// The edges of the packed faces, numbered in the order they are first met
// walking the faces in order and each face's loop from its first vertex
// (an edge runs from the vertex it was first met at), and the edge leaving
// each face-vertex: `faceEdges` gets one per face-vertex, `edges` one per
// edge (both emptied first, their capacity kept). The faces hold (see
// verticesHold).
void findEdges(const int* start, int faceCount, const int* ids, int vertexCount, std::vector<int>& faceEdges,
               std::vector<MeshEdge>& edges);

}  // namespace hevra::geometry::meshFaces

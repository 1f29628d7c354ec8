// Queries on a mesh: rays.
#pragma once

#include "geometry/Mesh.h"

#include <vector>

namespace hevra::geometry {

struct RayHit {
    double distance = 0.0;  // along the ray, in units of the direction's length
    HPoint point;
    int face = -1;
};

// Every hit of the ray origin + t * direction (t >= 0) with the triangles of
// the mesh's faces, nearest first; one hit per face and distance. A point
// within `tolerance` of a triangle's border counts as on it. False when the
// direction is zero or not finite.
bool intersectRay(const Mesh& mesh, const HPoint& origin, const HVector& direction, double tolerance,
                  std::vector<RayHit>& hits);

}  // namespace hevra::geometry

namespace hevra::geometry {

// For each uv id of a set, how many face-vertices use it.
void countUVUsers(const UVSet& set, std::vector<int>& users);

// Sets the uv of face-vertex k of face f in a set: in place when no
// face-vertex of another face uses its id, else the face-vertex gets a new
// id (appended). `users` (from countUVUsers) is kept up to date.
void setFaceVertexUV(Mesh& mesh, int set, int f, int k, float u, float v, std::vector<int>& users);

}  // namespace hevra::geometry

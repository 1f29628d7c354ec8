// The view of a lit-sphere picture (renderShader): a unit sphere centred at
// (0, 0, -3) in camera space, seen by a pinhole camera at the origin looking
// down -z with a 40 degree field of view, through the pixel centres of a
// width x height image (row 0 at the top).
#pragma once

#include <hevra/HMath.h>

#include <vector>

namespace hevra::geometry {

// One pixel that sees the sphere, in camera space: the point, the unit
// normal and the tangents (u along the longitude, around the vertical axis;
// v = normal x u).
struct SphereSample {
    int x, y;
    HFloatVector point, normal, tangentU, tangentV;
};

// The pixels of row y that see the sphere, left to right (into `out`,
// which is emptied first).
void sphereRow(int width, int height, int y, std::vector<SphereSample>& out);

}  // namespace hevra::geometry

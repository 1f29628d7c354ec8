// Meshes of simple solids, centred on the origin, with uvs in [0, 1] in
// the set "map1". Counts are checked by the callers (at least 1 subdivision
// everywhere; a sphere needs 3 around and 2 from pole to pole).
#pragma once

#include "geometry/Mesh.h"

namespace hevra::geometry {

// A plane in xz facing +y: width along x, height along z; sx by sy quads.
Mesh makePlane(double width, double height, int sx, int sy);
// A box: width along x, height along y, depth along z; each side a grid.
// Its uvs put the six sides in a 3 by 2 atlas.
Mesh makeCube(double width, double height, double depth, int sx, int sy, int sz);
// A sphere about the y axis: sx segments around, sy from pole to pole
// (triangles at the poles, quads between).
Mesh makeSphere(double radius, int sx, int sy);

// A grid in the xy plane facing +z, centred on the origin: width along x,
// height along y, sx by sy quads, vertices row by row from the bottom left
// ((sx + 1)(sy + 1) of them), no uvs.
Mesh makeGrid(double width, double height, int sx, int sy);

// Face counts of those meshes (64-bit, for checks before building).
long long planeFaces(int sx, int sy);
long long cubeFaces(int sx, int sy, int sz);
long long sphereFaces(int sx, int sy);

}  // namespace hevra::geometry

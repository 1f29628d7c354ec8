// The normal bake of many faces on the host's worker threads (HWorkers):
// the plug-in starts no thread. The image is cut into bands of rows; a
// first pass over ranges of faces (a range a piece of work) finds the rows
// each face can reach from its uvs and lists it with every band those rows
// touch, range by range, so that a band's list holds its faces in the
// bake's face order. Then each band is a piece that draws its faces, read
// by the piece itself, clipped to the band's rows. A scan clipped to a window draws exactly the pixels and bytes
// of the whole scan within that window, and a band sees its faces in the
// order one thread would draw them, so the image is that of the bake on
// one thread, overlapping faces included (the later face wins).
#pragma once

#include "bakeScan.h"

#include <hevra/HItMeshPolygon.h>

namespace bake {

// Where the bake of one mesh is: the uv range mapped onto the image. A
// corner's screen position is (float(u - umin) * su, float(v - vmin) * sv).
struct ScreenMap {
    float umin, vmin;
    double su, sv;
};

// The threads a normal bake of `faces` faces into an image of `width` x
// `height` pixels is cut up for: 1 (the caller's alone) for a small bake
// (few faces or few pixels); at most the host's worker threads and the
// caller.
unsigned normalBakeThreads(int faces, int width, int height);

// Draws the normal bake of the reader's faces (their uvs through `map`,
// their vertex normals as the reader gives them) into the image of the
// bake under way (ImageScope), within `window`, cut up for `threads`
// threads (1: by the caller alone, in face order). Faces whose uvs cannot
// be read are passed over.
void bakeNormalsInBands(const HItMeshPolygonReader& faces, const ScreenMap& map, const Poly_window& window,
                        unsigned threads);

}  // namespace bake

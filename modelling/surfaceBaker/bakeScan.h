// The attribute baker's scans: one polygon of an attribute's mask drawn
// into the image of the bake under way (bake::_currentImage) with the
// attribute's pixel procedure. Each gives exactly the pixels and bytes of
// poly_scan with that procedure; they only get there faster (the procedure
// compiled in, several fields or pixels side by side).
//
//   bake::ImageScope scope(pixels, width);
//   bake::kScans[bake::normal](&triangle, &window);
#pragma once

#include "bakePixels.h"

namespace bake {

// Draws a polygon with an attribute's mask and pixel procedure.
using ScanProc = void (*)(const Poly* polygon, const Poly_window* window);

// By attribute code (the masks and procedures of kAttributes).
extern const ScanProc kScans[kAttributeCount];

// The same scans without the lanes of four doubles (polyScanLanes.h): what
// kScans does on processors without AVX2.
extern const ScanProc kScalarScans[kAttributeCount];

}  // namespace bake

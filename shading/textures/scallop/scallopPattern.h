// The scallop pattern: in every cell of a u, v grid a crescent, the disc of
// `radius` about the cell centre minus the same disc moved up by `width`;
// every other row of cells is shifted by half a cell.
#pragma once

#include <textureSkeleton.h>

// Private to each plug-in, like the texture library.
#pragma GCC visibility push(hidden)

namespace texnode {

// The scallop node's own inputs, as read from the data block.
struct ScallopInputs {
    Vec3f backgroundColor{1.0f, 1.0f, 1.0f};
    Vec3f scallopColor{0.0f, 0.0f, 0.5f};
    float uFrequency = 6.0f;
    float vFrequency = 6.0f;
    float radius = 0.5f;
    float width = 0.2f;
    float edgeFalloff = 0.3f;
};

// The row of vv = vFrequency x v: vv truncated toward zero, and whether that
// row is even. Worked out in float so that it holds for every vv (a NaN or a
// value beyond the int range included); for |vv| < 2^31 it is the int
// truncation and its parity.
struct ScallopRow {
    float row;
    bool even;
};
ScallopRow scallopRow(float vv);

// The pattern step: colour and alpha at (u, v).
Sample scallopPattern(float u, float v, const ScallopInputs& in);

}  // namespace texnode

#pragma GCC visibility pop

// The splatter pattern: hard-edged splats where 2D noise, sampled at scales
// whose feature size starts at minDiameter and doubles per scale, rises above
// the threshold at any scale.
#pragma once

#include <textureSkeleton.h>

// Private to each plug-in, like the texture library.
#pragma GCC visibility push(hidden)

namespace texnode {

// The splatter node's own inputs except minDiameter, which the pattern step
// may correct in place.
struct SplatterInputs {
    Vec3f backgroundColor{0.0f, 0.0f, 0.0f};
    Vec3f splatterColor{1.0f, 1.0f, 1.0f};
    int numberOfSizes = 5;
    float threshold = 0.7f;
};

// The diameter guard: a minDiameter below 1e-6 (or negative) is replaced by
// 1e-5 in place, and that value is used from then on.
void guardMinDiameter(float& minDiameter);

// The pattern step at (u, v). minDiameter is the value inside the
// evaluation's data block; the guard writes into it. The number of scales
// tried stops growing once the scale has become 0 or is not finite: every
// further scale would sample the same point, so the one more sample taken
// there decides the alpha as all of them would.
Sample splatterPattern(float u, float v, float& minDiameter, const SplatterInputs& in);

}  // namespace texnode

#pragma GCC visibility pop

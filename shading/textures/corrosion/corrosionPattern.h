// The corrosion pattern: patches of rust on metal, cut out of a band-limited
// fractal sum of signed 3D gradient noise by a smooth step on its fractional
// part, then grown towards metal or rust and sharpened.
#pragma once

#include <textureSkeleton.h>

// Private to each plug-in, like the texture library.
#pragma GCC visibility push(hidden)

namespace texnode {

// The corrosion node's own inputs, as read from the data block.
struct CorrosionInputs {
    Vec3f metalColor{1.0f, 1.0f, 1.0f};
    Vec3f rustColor{0.3f, 0.0f, 0.0f};
    int octaves = 5;
    float turbulence = 0.7f;
    float contrast = 0.0f;
    float moreRust = 0.0f;
    float moreMetal = 0.0f;
};

// The band-limited fractal sum at q for the filter sizes fsx, fsy: signed
// noise at frequencies 1, 2, 4 ... with the amplitude multiplied by
// turbulence per octave, up to half of 1 / filterwidth, the last octave faded
// in. 0 unless octaves >= 1 and turbulence > 0.
float corrosionSum(const Vec3f& q, float fsx, float fsy, int octaves, float turbulence);

// The shaping of a sum into the rust coverage r in 0..1.
float corrosionCoverage(float sum, const CorrosionInputs& in);

// The pattern step at the placed point q with the updated filter sizes.
Sample corrosionPattern(const Vec3f& q, float fsx, float fsy, const CorrosionInputs& in);

}  // namespace texnode

#pragma GCC visibility pop

// The veining pattern: thin branching veins along the zero crossings of 3D
// gradient noise, summed over octaves of doubling frequency; each finer
// octave shows only where the coarser ones lie near a ridge.
#pragma once

#include <textureSkeleton.h>

// Private to each plug-in, like the texture library.
#pragma GCC visibility push(hidden)

namespace texnode {

// The veining node's own inputs, as read from the data block.
struct VeiningInputs {
    Vec3f veinColor{1.0f, 0.2f, 0.0f};
    Vec3f backgroundColor{1.0f, 1.0f, 1.0f};
    int octaves = 4;
    float frequency = 5.0f;
    float veinWidth = 0.2f;
    float veinDepth = 20.0f;
    float veinFalloff = 0.1f;
};

// The pattern step at the placed point q. The octave loop ends after
// `octaves` octaves, or earlier once the frequency has become infinite or the
// ridge amplitude 0 (the amplitude only shrinks from there, and an infinite
// frequency samples no meaningful noise); that can end it early only beyond
// about 125 octaves.
Sample veiningPattern(const Vec3f& q, const VeiningInputs& in);

}  // namespace texnode

#pragma GCC visibility pop

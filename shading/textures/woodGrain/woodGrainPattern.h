// The wood grain pattern: rings of the ring colour on the wood colour around
// a grain axis through the placement origin, bent by a band-limited swirl of
// unsigned 3D noise.
#pragma once

#include <textureSkeleton.h>

// Private to each plug-in, like the texture library.
#pragma GCC visibility push(hidden)

namespace texnode {

// The wood grain node's own inputs, as read from the data block (the grain
// axis as given, before the placement).
struct WoodGrainInputs {
    Vec3f woodColor{1.0f, 0.7f, 0.2f};
    Vec3f ringColor{0.4f, 0.1f, 0.0f};
    Vec3f grainAxis{0.0f, 0.0f, 1.0f};
    float numberOfRings = 5.0f;
    int amountOfSwirl = 4;
    float swirlFrequency = 2.0f;
    float swirlSize = 0.5f;
    float contrast = 0.0f;
};

// The swirl s at q for the filter sizes fsx, fsy (their plain sum is the
// filter width), divided by swirlSize + 1 and capped at 1; 0 without swirl.
float woodGrainSwirl(const Vec3f& q, float fsx, float fsy, const WoodGrainInputs& in);

// The ring value N = (d + s) x numberOfRings before the saw-tooth, where d is
// the sine of the angle between q's direction and the axis k. At q = 0 (or a
// q too short for its length to be formed) the direction is taken as the zero
// vector, so d is 0 there.
float woodGrainRingValue(const Vec3f& q, const Vec3f& axis, float swirl, float numberOfRings);

// The pattern step at the placed point q. `axis` is the grain axis already
// carried through the placement matrix (as a direction). fsx, fsy are the
// updated filter sizes.
Sample woodGrainPattern(const Vec3f& q, const Vec3f& axis, float fsx, float fsy, const WoodGrainInputs& in);

}  // namespace texnode

#pragma GCC visibility pop

// The twill pattern of the "denim" texture, as a plain function of its
// inputs: two diagonal thread families with crease grooves, warp cells in the
// twill's even rows, a per-cell colour jitter and a fractal stain.
#pragma once

#include <textureSkeleton.h>

#pragma GCC visibility push(hidden)

namespace denim {

using Color = texnode::Vec3f;
// The colour and alpha a pattern step yields.
using Sample = texnode::Sample;

// The node's own inputs, as read from the data block.
struct Params {
    Color vColor{0.2f, 0.3f, 0.4f};
    Color uColor{0.5f, 0.6f, 0.9f};
    Color creaseColor{0.0f, 0.0f, 0.0f};
    Color stainColor{1.0f, 1.0f, 1.0f};
    float uFrequency = 43.0f;
    float vFrequency = 11.0f;
    float uWidth = 0.4f;
    float vWidth = 0.8f;
    float stainIntensity = 3.0f;
    float stainFrequency = 1.0f;
    float hueOffset = 10.0f;
    float saturationOffset = 0.2f;
    float brightnessOffset = 0.2f;
};

// The thread profile sqrt(|sin(x pi)|): 0 on the grooves, 1 on the thread tops.
float threadProfile(float x);

// True where step 7's warp cell test holds for q = |v - u| uFrequency + 0.5:
// floor(q) is 2, 6, 10, ... (the row must be even as well).
bool warpCell(float q);

// The pattern step. u, v are the surface coordinates as read; filterSizeX and
// filterSizeY the filter sizes after the skeleton's update.
Sample pattern(float u, float v, float filterSizeX, float filterSizeY, const Params& p);

}  // namespace denim

#pragma GCC visibility pop

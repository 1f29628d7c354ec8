// The streak pattern of the "streaks" texture, as a plain function of its
// inputs: octaves of thresholded noise stretched along u, band-limited by the
// filter size and cut by a soft threshold into streak and background colour.
#pragma once

#include <textureSkeleton.h>

#pragma GCC visibility push(hidden)

namespace streaks {

using Color = texnode::Vec3f;
// The colour and alpha a pattern step yields.
using Sample = texnode::Sample;

// The node's own inputs, as read from the data block.
struct Params {
    Color backgroundColor{1.0f, 1.0f, 1.0f};
    Color streakColor{0.0f, 0.0f, 0.0f};
    float frequency = 50.0f;
    float length = 200.0f;
    int octaves = 6;
    float moreStreaks = 0.0f;
    float moreSpace = 0.0f;
};

// The band-limited octave sum at (X, Y) for the band limit L.
float octaveSum(float X, float Y, float L, int octaves);

// The pattern step. u, v are the surface coordinates as read; filterSizeX and
// filterSizeY the filter sizes after the skeleton's update.
Sample pattern(float u, float v, float filterSizeX, float filterSizeY, const Params& p);

}  // namespace streaks

#pragma GCC visibility pop

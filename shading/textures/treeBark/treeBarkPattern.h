// The bark pattern of the "treeBark" texture, as a plain function of its
// inputs: a sheared grid of plates wobbled by noise, mottled and jittered per
// plate, separated by furrows with cracks where the furrows narrow.
#pragma once

#include <textureSkeleton.h>

#pragma GCC visibility push(hidden)

namespace treeBark {

using Color = texnode::Vec3f;
// The colour and alpha a pattern step yields.
using Sample = texnode::Sample;

// The node's own inputs, as read from the data block.
struct Params {
    Color barkColor{0.6f, 0.3f, 0.1f};
    Color mottleColor{0.2f, 0.03f, 0.0f};
    Color furrowColor{0.12f, 0.03f, 0.0f};
    Color crackColor{0.0f, 0.0f, 0.0f};
    float frequency = 1.0f;
    float uWidth = 8.0f;
    float vWidth = 2.0f;
    bool mottling = true;
    float mottleFrequency = 5.0f;
    float furrowWidth = 0.2f;
    bool edgeVariation = true;
    float edgeFrequency = 5.0f;
    float hueOffset = 0.0f;
    float saturationOffset = 0.0f;
    float brightnessOffset = 0.0f;
};

// One furrow pulse: the period-1 pulse train that is 0 on the first `fwid`
// of each period, sampled over a box of width w centred on t + fwid / 2.
//
// The box filter takes the difference of the train's integral at the two
// ends of the box. When the box is narrower than 256 float steps at those
// ends (taken at 1 at least, the size of the integral near 0) that difference
// is mostly rounding: with the default filter sizes a plate could come out
// 0.48, 1.01 or 1.9 instead of 1. The train is then read unfiltered at the box
// centre x: 0 when x - floor(x) < fwid, else 1. Wider boxes use the filtered
// form, bit for bit texlib::pulsetrain(fwid, 1, x, w).
float furrowPulse(float t, float fwid, float w);

// The pattern step. u, v are the surface coordinates as read; filterSizeX and
// filterSizeY the filter sizes after the skeleton's update.
Sample pattern(float u, float v, float filterSizeX, float filterSizeY, const Params& p);

}  // namespace treeBark

#pragma GCC visibility pop

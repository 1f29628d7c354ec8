// The ring pattern of the "rings" texture, as a plain function of its inputs:
// soft-edged annuli scattered over layered cell grids, one grid per ring size.
#pragma once

#include <textureSkeleton.h>

#include <vector>

#pragma GCC visibility push(hidden)

namespace rings {

using Color = texnode::Vec3f;
// The colour and alpha a pattern step yields.
using Sample = texnode::Sample;

// The most ring sizes a sample visits. numberOfSizes is an int with only a
// soft maximum (30); above this cap the sizes beyond it are left out (the
// threshold still grows by the attribute's count, so the sizes up to the cap
// come out as they would without it). At size 129 the size factor 2^(i-1)
// would overflow a float anyway.
constexpr int kMaxSizes = 128;

// The node's own inputs, as read from the data block.
struct Params {
    Color backgroundColor{0.0f, 0.0f, 0.0f};
    Color ringColor{1.0f, 1.0f, 1.0f};
    int numberOfSizes = 10;
    float percentage = 0.45f;
    float maxRadius = 0.1f;
    float maxWidth = 0.02f;
    float ringSizeRate = 0.0f;
    float seedValue = 0.0f;
    bool uniformWidth = true;
    float uFrequency = 1.0f;
    float vFrequency = 1.0f;
    float uOffset = 0.1f;
    float vOffset = 0.1f;
    float edgeFalloff = 0.5f;
    bool uniformFalloff = true;
};

// What one visited size did, for inspection.
struct SizeStep {
    int size;         // 1, 2, ...
    float threshold;  // the threshold the cell was tested against
    float radius, width, falloff;
    bool ring;       // the cell carries a ring of this size
    float coverage;  // that ring's coverage at the sample (0 without a ring)
};

// The pattern step. u, v are the surface coordinates as read. When `trace` is
// given, every visited size is appended to it.
// The alpha is the summed ring coverage, not clamped.
Sample pattern(float u, float v, const Params& p, std::vector<SizeStep>* trace = nullptr);

}  // namespace rings

#pragma GCC visibility pop

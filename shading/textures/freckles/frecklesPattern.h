// The spot pattern of the "freckles" texture, as a plain function of its
// inputs: soft-rimmed spots in layered cell grids, each layer twice as fine as
// the one before and painted over it.
#pragma once

#include <textureSkeleton.h>

#include <vector>

#pragma GCC visibility push(hidden)

namespace freckles {

using Color = texnode::Vec3f;
// The colour and alpha a pattern step yields.
using Sample = texnode::Sample;

// The most layers a sample visits. numberOfSizes is an int with only a soft
// maximum (30); above this cap the layers beyond it are left out (the
// threshold still grows by the attribute's count, so the layers up to the cap
// come out as they would without it). At layer 129 the size factor 2^(i-1)
// would overflow a float anyway.
constexpr int kMaxSizes = 128;

// The node's own inputs, as read from the data block.
struct Params {
    Color backgroundColor{1.0f, 1.0f, 1.0f};
    Color frecklesColor{0.0f, 0.0f, 0.0f};
    float uFrequency = 1.0f;
    float vFrequency = 1.0f;
    float uOffset = 0.05f;
    float vOffset = 0.05f;
    float maxRadius = 0.1f;
    float frecklesSizeRate = 0.0f;
    float seedValue = 0.0f;
    int numberOfSizes = 8;
    float percentage = 0.5f;
    float edgeFalloff = 0.1f;
    bool uniformFalloff = true;
};

// What one visited layer did, for inspection.
struct LayerStep {
    int layer;        // 1, 2, ...
    float threshold;  // the threshold the cell was tested against
    bool spot;        // the cell carries a spot in this layer
    float coverage;   // the spot's coverage O at the sample (0 without a spot)
};

// The pattern step. u, v are the surface coordinates as read. When `trace` is
// given, every visited layer is appended to it.
Sample pattern(float u, float v, const Params& p, std::vector<LayerStep>* trace = nullptr);

}  // namespace freckles

#pragma GCC visibility pop

/*
 * Paints soft-rimmed spots over the background colour in up to min(numberOfSizes, kMaxSizes)
 * layers of cell grids, each layer at twice the previous frequency. In each layer a noise seed
 * from the cell corner and layer index decides whether the cell carries a spot and how far it is
 * jittered. The spot's rim opacity is mixed into colour and alpha. A rising threshold thins later
 * layers until it stops the loop, and an optional trace records each layer.
 */
#include "frecklesPattern.h"

#include <cellCoordinate.h>

#include <algorithm>
#include <cmath>

namespace freckles {

Sample pattern(float u, float v, const Params& p, std::vector<LayerStep>* trace)
{
    Color C = p.backgroundColor;
    float A = 0.0f;
    // No radius or no layers: the background colour with alpha 0.
    if (p.maxRadius <= 0.0f || p.numberOfSizes <= 0) return {C, A};

    float U = u * p.uFrequency;
    float V = p.vFrequency * v;

    float E0 = p.maxRadius * p.edgeFalloff;
    // Kept above zero so the rim smoothstep's two edges never meet.
    if (static_cast<double>(E0) < 1e-6) E0 = static_cast<float>(1e-6);

    const float pct = texlib::clampf(p.percentage, 0.0f, 1.0f);
    float T = 1.0f - pct;

    // The jitter is capped at 0.5 - maxRadius.
    const float ju = p.uOffset < 0.5f - p.maxRadius ? p.uOffset : 0.5f - p.maxRadius;
    const float jv = p.vOffset < 0.5f - p.maxRadius ? p.vOffset : 0.5f - p.maxRadius;

    // The count + 1 of the threshold growth, formed without int overflow.
    const float countPlusOne = static_cast<float>(static_cast<long long>(p.numberOfSizes) + 1);
    const int layers = std::min(p.numberOfSizes, kMaxSizes);

    float B = 1.0f;
    for (int i = 1; i <= layers; ++i) {
        float O = 0.0f;
        const texnode::CellCoordinate cu = texnode::cellCoordinate(U), cv = texnode::cellCoordinate(V);
        const float a = texlib::smoothnoise2d(cu.corner * 10.0f + 0.5f, cv.corner * 10.0f + 0.5f);
        const float b = texlib::smoothnoise1d(static_cast<float>(i) * 10.0f + 0.5f);
        const float s = b * a + p.seedValue;

        const bool spot = texlib::smoothnoise1d(s * 2963.0f) > T;
        if (spot) {
            const float ku = texlib::smoothnoise1d(s * 5231.0f);
            const float kv = texlib::smoothnoise1d(s * 4787.0f);
            const float du = (cu.local + ((ju + ju) * ku - ju)) - 0.5f;
            const float dv = (cv.local + ((jv + jv) * kv - jv)) - 0.5f;
            const float d = std::sqrt(dv * dv + du * du);
            // Rate 0 gives S = 1; rate 1 gives S = 1/B, so with B = 4 at layer 3 the radius is
            // maxRadius / 4.
            const float S = 1.0f / (p.frecklesSizeRate * B + (1.0f - p.frecklesSizeRate));
            const float R = S * p.maxRadius;
            const float f = p.uniformFalloff ? E0 : S * E0;
            // O is 1 inside R - f, falls to 0 at R, and stays 0 beyond.
            O = 1.0f - texlib::smoothstep(R - f, R, d);
        }
        if (trace) trace->push_back({i, T, spot, O});

        C = texlib::mixclampedvec(C, p.frecklesColor, O);
        A = texlib::mixclamped(A, 1.0f, O);
        // With percentage 0.5 and 8 sizes, T grows by 10/9 each layer: 0.5, 0.556, 0.617.
        T = T + T / countPlusOne;
        // Once the threshold reaches 1 no later cell can carry a spot (the
        // selection noise never exceeds 1): the remaining layers change nothing.
        if (T >= 1.0f) break;
        U = 2.0f * U;
        V = 2.0f * V;
        B = 2.0f * B;
    }
    return {C, A};
}

}  // namespace freckles

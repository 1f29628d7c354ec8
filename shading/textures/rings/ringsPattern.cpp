/*
 * Computes one rings sample by walking sizes 1 to min(numberOfSizes, kMaxSizes) over a cell grid
 * made i times finer at size i. Per size, a noise of the cell corner, the size and the seed is
 * tested against a growing threshold to decide whether the cell holds a ring; if so, its centre is
 * jittered and the annulus coverage added to the sum m. The colour mixes background toward ring by
 * m through mixclampedvec; the alpha is m itself.
 */
#include "ringsPattern.h"

#include <cellCoordinate.h>

#include <algorithm>
#include <cmath>

namespace rings {

Sample pattern(float u, float v, const Params& p, std::vector<SizeStep>* trace)
{
    Color C = p.backgroundColor;
    float m = 0.0f;
    if (p.maxRadius <= 0.0f || p.maxWidth <= 0.0f || p.numberOfSizes <= 0) return {C, m};

    const float pct = texlib::clampf(p.percentage, 0.0f, 1.0f);
    float T = 1.0f - pct;

    float W0 = p.maxWidth * p.edgeFalloff;
    // An edge falloff of 0 leaves W0 at 1e-6 rather than 0.
    if (static_cast<double>(W0) < 1e-6) W0 = static_cast<float>(1e-6);

    // The count + 1 of the threshold growth, formed without int overflow.
    const float countPlusOne = static_cast<float>(static_cast<long long>(p.numberOfSizes) + 1);
    const int sizes = std::min(p.numberOfSizes, kMaxSizes);

    float B = 1.0f;
    for (int i = 1; i <= sizes; ++i) {
        const float fi = static_cast<float>(i);
        // Rate 0 gives S = 1/i, rate 1 gives S = 1/B = 1/2^(i-1); at i = 3 with rate 1, S = 0.25
        // and R = 0.025 by default.
        const float S = 1.0f / ((1.0f - p.ringSizeRate) * fi + B * p.ringSizeRate);
        const float R = S * p.maxRadius;
        const float w = p.uniformWidth ? p.maxWidth : S * p.maxWidth;
        const float f = p.uniformFalloff ? W0 : S * W0;

        const texnode::CellCoordinate cu = texnode::cellCoordinate((u * p.uFrequency) * fi);
        const texnode::CellCoordinate cv = texnode::cellCoordinate((p.vFrequency * v) * fi);

        const float ju = p.uOffset < 0.5f - R ? p.uOffset : 0.5f - R;
        const float jv = p.vOffset < 0.5f - R ? p.vOffset : 0.5f - R;

        const float a = texlib::smoothnoise2d(cu.corner * 10.0f + 0.5f, cv.corner * 10.0f + 0.5f);
        const float b = texlib::smoothnoise1d(fi * 10.0f + 0.5f);
        const float s = b * a + p.seedValue;

        const bool ring = texlib::smoothnoise1d(s * 967.5f) > T;
        float coverage = 0.0f;
        if (ring) {
            const float ku = texlib::smoothnoise1d(s * 853.5f);
            const float kv = texlib::smoothnoise1d(s * 769.5f);
            const float du = (cu.local + ((ju + ju) * ku - ju)) - 0.5f;
            const float dv = (cv.local + ((jv + jv) * kv - jv)) - 0.5f;
            const float d = std::sqrt(dv * dv + du * du);
            // With defaults R = 0.1, w = 0.02, f = 0.01: coverage rises over d 0.07 to 0.08, stays
            // 1 up to 0.09 and falls to 0 at 0.1.
            coverage = texlib::smoothstep(R - w - f, R - w, d) - texlib::smoothstep(R - f, R, d);
            m = m + coverage;
        }
        if (trace) trace->push_back({i, T, R, w, f, ring, coverage});

        T = T + T / countPlusOne;
        if (static_cast<double>(w) < 1e-6) break;
        // Once the threshold reaches 1 no later cell can carry a ring (the
        // selection noise never exceeds 1): the remaining sizes change nothing.
        if (T >= 1.0f) break;
        B = 2.0f * B;
    }

    C = texlib::mixclampedvec(p.backgroundColor, p.ringColor, m);
    return {C, m};
}

}  // namespace rings

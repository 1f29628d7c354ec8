/*
 * Computes the bark colour and alpha at one (u, v). pattern shears and scales the coordinates,
 * wobbles them with 1D noise, derives one value E per plate from the cell's floored corner, then
 * optionally mottles the colour and jitters it per plate. Two furrowPulse values, one per axis,
 * multiply into the plate mask S; where edge noise g is below 1, off-plate samples blend toward
 * the crack colour. The filter width w is computed once and shared by the noise and both pulses.
 */
#include "treeBarkPattern.h"

#include <cmath>

namespace treeBark {

float furrowPulse(float t, float fwid, float w)
{
    // x is the box centre, t shifted by half the furrow width.
    const float x = t + fwid * 0.5f;
    const float t0 = x - w * 0.5f;
    const float t1 = t0 + w;
    // The integral's values are of the size of the bounds, and never below
    // about 1 (its floor term is -(1 - fwid) just below 0): measure the float
    // steps there.
    const float m = std::fmax(std::fmax(std::fabs(t0), std::fabs(t1)), 1.0f);
    // The float step at m; for m = 1 it is 2^-23, so the unfiltered branch is taken for w below
    // about 3.05e-5.
    const float ulp = std::nextafter(m, INFINITY) - m;
    // The fractional part of x below fwid falls in the furrow.
    if (w < 256.0f * ulp) return (x - std::floor(x) < fwid) ? 0.0f : 1.0f;
    return texlib::pulsetrain(fwid, 1.0f, x, w);
}

Sample pattern(float u, float v, float filterSizeX, float filterSizeY, const Params& p)
{
    Color C = p.barkColor;
    float A = 0.0f;
    // A zero or negative frequency returns the bark colour with alpha 0, skipping all noise.
    if (p.frequency <= 0.0f) return {C, A};

    Color K = p.furrowColor;
    const float w = texlib::filterwidth(filterSizeX, filterSizeY);

    // Sheared, scaled and wobbled grid coordinates.
    const float U0 = (u * p.uWidth - v) * p.frequency;
    const float V0 = (v * p.vWidth + u) * p.frequency;
    const float X = texlib::snoise1d(V0) + U0;
    const float Y = texlib::snoise1d(U0) + V0;

    // One value per plate.
    const float a = std::atan2(std::floor(X), std::floor(Y));
    const float E = a * a * 313.0f;

    if (p.mottling) {
        const float f = p.mottleFrequency;
        const float m = texlib::fractalsnoise3d(Color{X * f, Y * f, E * f}, w, 5, 2.13f, 0.65f) * 0.6f + 0.4f;
        const float k = texlib::smoothstep(0.2f, 0.75f, m);
        C = texlib::mixclampedvec(C, p.mottleColor, k);
        A = k / 3.0f;
    }

    // All three offsets at 0 skip the jitter, so default settings make no extra noise calls.
    if (p.hueOffset != 0.0f || p.saturationOffset != 0.0f || p.brightnessOffset != 0.0f) {
        const float nxy = texlib::noise2d(X, Y) - 0.5f;
        const float nyx = texlib::noise2d(Y, X) - 0.5f;
        const float jh = (E * p.hueOffset / 113.0f) * nxy;
        const float js = (E * p.saturationOffset / 127.0f) * nxy;
        const float jb = (E * p.brightnessOffset / 131.0f) * nyx;
        C = texlib::colorbalance(C, jh, js, jb);
    }

    float g = 1.0f;
    float fwid = p.furrowWidth;
    // smoothstep keeps g in [0, 1], so the furrow ranges from 0.5 to 1.5 times furrowWidth.
    if (p.edgeVariation && p.edgeFrequency > 0.0f) {
        const float f = p.edgeFrequency;
        const float n = texlib::fractalsnoise3d(Color{X * f, Y * f, E * f}, w, 4, 2.0f, 0.5f);
        g = texlib::smoothstep(0.2f, 0.75f, n + 0.5f);
        fwid = p.furrowWidth * (g + 0.5f);
    }

    // 1 inside a plate, 0 on the furrow lines.
    const float S = furrowPulse(X, fwid, w) * furrowPulse(Y, fwid, w);
    A = A + S;

    // Only off-plate samples with g below 1 mix from crack colour toward furrow colour by g.
    if (S < 1.0f && g < 1.0f) {
        K = texlib::mixclampedvec(p.crackColor, K, g);
        A = A + g / 3.0f;
    }
    C = texlib::mixclampedvec(K, C, S);
    return {C, A};
}

}  // namespace treeBark

/*
 * Computes the denim twill's colour and alpha at one surface point from Params, with no state kept
 * between calls. pattern maps u and v onto two diagonal thread coordinates, turns each into a
 * coverage through threadProfile and a smoothstep, and blends thread and crease colours with
 * weave. It then lets warpCell swap in the u thread over part of the even rows. Last come an
 * optional per-cell colour jitter and an optional fractal stain, which change the colour but never
 * the alpha.
 */
#include "denimPattern.h"

#include <cmath>

namespace denim {

namespace {

// Used in double precision by threadProfile, so the sine's angle is formed before narrowing to
// float.
constexpr double kPi = 3.141592653589793;

// The four mixes of the weave: the thread colour between crease grooves,
// first across the s threads (coverage a), then across the t threads (b).
Sample weave(const Color& thread, const Color& crease, float a, float b)
{
    // Moves from crease to thread by a, then back towards crease by 1 - a, and repeats this with b
    // across the other threads; a = 0 or b = 0 ends on the crease colour.
    Color C = texlib::mixclampedvec(crease, thread, a);
    C = texlib::mixclampedvec(C, crease, 1.0f - a);
    C = texlib::mixclampedvec(crease, C, b);
    C = texlib::mixclampedvec(C, crease, 1.0f - b);
    // Alpha takes the same four mixes from 0 towards 1, so a zero coverage gives alpha 0, as at
    // the origin.
    float A = texlib::mixclamped(0.0f, 1.0f, a);
    A = texlib::mixclamped(A, 0.0f, 1.0f - a);
    A = texlib::mixclamped(0.0f, A, b);
    A = texlib::mixclamped(A, 0.0f, 1.0f - b);
    return {C, A};
}

}  // namespace

float threadProfile(float x)
{
    // Whole x gives sin 0 (profile 0); x = 0.25 gives sqrt(sin(pi/4)) = sqrt(0.7071) = 0.8409.
    const float angle = static_cast<float>(static_cast<double>(x) * kPi);
    const float sine = std::sin(angle);
    return std::sqrt(static_cast<float>(std::fabs(static_cast<double>(sine))));
}

bool warpCell(float q)
{
    // q = 3 gives 1.5, not 1, so false; negative q stays false because fmod keeps the dividend's
    // sign.
    return std::fmod(std::floor(q) * 0.5f, 2.0f) == 1.0f;
}

Sample pattern(float u, float v, float filterSizeX, float filterSizeY, const Params& p)
{
    Sample out{p.vColor, 0.0f};
    // Written as a negated conjunction so a NaN frequency or width also takes the early end.
    if (!(p.vFrequency > 0.0f && p.uFrequency > 0.0f && p.vWidth > 0.0f && p.uWidth > 0.0f)) return out;

    // Thread coordinates; even rows are shifted by half a cell (the twill).
    const float s = (v + u) * p.uFrequency;
    float t = (u - v) * p.vFrequency;
    const float fs = std::floor(s);
    // The row parity comes from floor(s): s = 40.85 is row 40, even, so t is shifted by half a
    // cell.
    const bool evenRow = std::fmod(fs, 2.0f) == 0.0f;
    if (evenRow) t = t + 0.5f;
    const float ft = std::floor(t);

    // vWidth sets both weft coverages; width 0.8 starts coverage at profile 0.2, and widths above
    // 1 put that edge below 0.
    const float a = texlib::smoothstep(1.0f - p.vWidth, 1.0f, threadProfile(s));
    const float b = texlib::smoothstep(1.0f - p.vWidth, 1.0f, threadProfile(t));
    out = weave(p.vColor, p.creaseColor, a, b);

    // Warp cells: the u thread lies on top.
    const float q = static_cast<float>(std::fabs(static_cast<double>(v - u))) * p.uFrequency + 0.5f;
    // The warp result replaces the weft one, keeping a but taking the second coverage from q with
    // uWidth.
    if (evenRow && warpCell(q)) {
        const float c = texlib::smoothstep(1.0f - p.uWidth, 1.0f, threadProfile(q));
        out = weave(p.uColor, p.creaseColor, a, c);
    }

    if (p.hueOffset != 0.0f || p.saturationOffset != 0.0f || p.brightnessOffset != 0.0f) {
        // The weight is the square of the angle of the cell indices; at the origin both are 0,
        // atan2 gives 0 and the colour is left alone.
        const float angle = std::atan2(fs, ft);
        const float g = angle * angle;
        const float dh = texlib::snoise3d(Color{s, t, 3.0f}) * (g * p.hueOffset);
        const float ds = texlib::snoise3d(Color{s, t, 1.0f}) * (g * p.saturationOffset);
        const float dv = texlib::snoise3d(Color{t, s, 5.0f}) * (g * p.brightnessOffset);
        out.color = texlib::colorbalance(out.color, dh, ds, dv);
    }

    if (p.stainIntensity > 0.0f && p.stainFrequency > 0.0f) {
        // The filter sizes reach the fractal noise only through this width, so a wider filter
        // changes the stain.
        const float fw = texlib::filterwidth(filterSizeX, filterSizeY);
        const float f = p.stainFrequency;
        const float n = texlib::fractalsnoise3d(Color{u * f, v * f, 1.0f * f}, fw, 4, 2.17f, 0.59f);
        const float m = static_cast<float>(std::fabs(static_cast<double>(n)));
        const float k = texlib::smoothstep(0.0f, 1.0f, m);
        const Color stain{p.stainColor.x * p.stainIntensity, p.stainColor.y * p.stainIntensity,
                          p.stainColor.z * p.stainIntensity};
        // Multiplies by white mixed towards stainColor * intensity by k: a white stain of
        // intensity 1 changes nothing, and intensity 3 scales each channel by one factor between 1
        // and 3.
        const Color W = texlib::mixclampedvec(Color{1.0f, 1.0f, 1.0f}, stain, k);
        out.color = texlib::vecmul(out.color, W);
    }
    return out;
}

}  // namespace denim

/*
 * Computes one wood grain sample from a placed point, a grain axis and the filter sizes.
 * woodGrainSwirl sums band-limited noise octaves into a swirl offset, woodGrainRingValue turns the
 * point's direction into its distance from the axis line, adds the swirl and scales by the ring
 * count, and woodGrainPattern folds that value into ring stripes plus fine noise. Contrast is then
 * applied, and the result mixes wood toward ring colour. No rings or a zero axis gives the wood
 * colour with alpha 0.
 */
#include "woodGrainPattern.h"

#include <cmath>
#include <math.h>

namespace texnode {

namespace {

Vec3f scaled(const Vec3f& q, float f)
{
    return {q.x * f, q.y * f, q.z * f};
}

// Contrast: values above 0.5 raised to 1 - c, values below 0.5 to 1 + c,
// 0.5 left alone; nothing for c <= 0.
float applyContrast(float g, float c)
{
    if (c > 0.0f) {
        if (g > 0.5f)
            g = powf(g, 1.0f - c);
        else if (g < 0.5f)
            g = powf(g, 1.0f + c);
    }
    return g;
}

float axisLength(const Vec3f& k)
{
    return std::sqrt(k.x * k.x + k.y * k.y + k.z * k.z);
}

}  // namespace

float woodGrainSwirl(const Vec3f& q, float fsx, float fsy, const WoodGrainInputs& in)
{
    float s = 0.0f;
    if (in.swirlFrequency > 0.0f && in.amountOfSwirl >= 1) {
        // With filter sizes 0, limit is infinite: the loop runs amountOfSwirl octaves and the last
        // term gets full weight. Sizes 0.2 and 0.2 give limit 2.5 and half 1.25 < f = 2, so only
        // the fade term adds noise at 2 * (0.25 * 0.5). A negative width makes limit negative and
        // adds nothing.
        const float fw = fsy + fsx;
        const float limit = 1.0f / fw;
        const float half = 0.5f * limit;
        float f = in.swirlFrequency, a = in.swirlSize;
        // Ends at the latest once f overflows to infinity (about 128 doublings).
        for (int i = 0; half > f;) {
            s = s + texlib::noise3d(scaled(q, f)) * a;
            a = a / 2.0f;
            f = 2.0f * f;
            i = i + 1;
            if (i >= in.amountOfSwirl) break;
        }
        if (limit > f) {
            float t = limit / f - 1.0f;
            // Also catches an infinite t when limit is infinite.
            if (!(t < 1.0f)) t = 1.0f;
            s = s + texlib::noise3d(scaled(q, f)) * (t * a);
        }
    }
    s = s / (in.swirlSize + 1.0f);
    // Only the top is capped; negative swirl sizes leave s below 0.
    if (!(s < 1.0f)) s = 1.0f;
    return s;
}

float woodGrainRingValue(const Vec3f& q, const Vec3f& axis, float swirl, float numberOfRings)
{
    const float len = axisLength(axis);
    const Vec3f k{axis.x / len, axis.y / len, axis.z / len};
    const float qlen = std::sqrt(q.y * q.y + q.x * q.x + q.z * q.z);
    Vec3f dir{0.0f, 0.0f, 0.0f};
    // At the origin dir stays the zero vector instead of coming from a division by 0.
    if (qlen != 0.0f) dir = {q.x / qlen, q.y / qlen, q.z / qlen};
    const float d = texlib::ptlinedist(k, dir);
    return (d + swirl) * numberOfRings;
}

Sample woodGrainPattern(const Vec3f& q, const Vec3f& axis, float fsx, float fsy, const WoodGrainInputs& in)
{
    Sample s{in.woodColor, 0.0f};
    if (!(in.numberOfRings > 0.0f && axisLength(axis) > 0.0f)) return s;

    const float swirl = woodGrainSwirl(q, fsx, fsy, in);
    const float n = woodGrainRingValue(q, axis, swirl, in.numberOfRings);
    // fmod keeps the sign of n, so a negative n gives r in (-1, 0]; the square below makes the
    // stripe term positive either way.
    const float r = std::fmod(n, 1.0f);
    const float n10 = n * 10.0f;
    float g = texlib::smoothnoise1d(n10) * 0.5f + (r * r) * 0.5f;
    g = applyContrast(g, in.contrast);
    s.color = texlib::mixclampedvec(in.woodColor, in.ringColor, g);
    s.alpha = g;
    return s;
}

}  // namespace texnode

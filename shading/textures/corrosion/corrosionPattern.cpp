/*
 * Computes the corrosion texture in three steps. corrosionSum builds a band-limited fractal sum of
 * signed 3D noise. corrosionCoverage folds that sum with fmod and shapes it into a rust coverage.
 * corrosionPattern mixes metal and rust by the coverage and also returns it as alpha.
 */
#include "corrosionPattern.h"

#include <cmath>
#include <math.h>

namespace texnode {

namespace {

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

Vec3f scaled(const Vec3f& q, float f)
{
    return {q.x * f, q.y * f, q.z * f};
}
}  // namespace

float corrosionSum(const Vec3f& q, float fsx, float fsy, int octaves, float turbulence)
{
    if (!(octaves >= 1 && turbulence > 0.0f)) return 0.0f;
    const float fw = texlib::filterwidth(fsx, fsy);
    const float limit = 1.0f / fw;
    const float half = 0.5f * limit;
    float s = 0.0f, f = 1.0f, a = 1.0f;
    // filterwidth is at least 1e-6, so at most about 19 octaves pass this test.
    for (int i = 0; half > f;) {
        s = s + texlib::snoise3d(scaled(q, f)) * a;
        f = 2.0f * f;
        a = a * turbulence;
        i = i + 1;
        if (i >= octaves) break;
    }
    // This is the fade-in term. For example, with fw = 0.8 the limit is 1.25 and half is 0.625,
    // which is below f = 1, so the loop adds nothing and t = 0.25 weights noise at frequency 1.
    // When the octave count stops the loop early, t is capped at 1.
    if (limit > f) {
        float t = limit / f - 1.0f;
        if (!(t < 1.0f)) t = 1.0f;
        s = s + (texlib::snoise3d(scaled(q, f)) * t) * a;
    }
    return s;
}

float corrosionCoverage(float sum, const CorrosionInputs& in)
{
    // fmod keeps the sign of sum, so -1.25 gives -0.25.
    const float v = std::fmod(sum, 1.0f);
    float r = texlib::smoothstep(-0.5f, 0.5f, v);
    if (in.moreMetal > 0.0f) r = texlib::smoothstep(in.moreMetal, 1.0f, r);
    if (in.moreRust > 0.0f) r = texlib::smoothstep(0.0f, 1.0f - in.moreRust, r);
    return applyContrast(r, in.contrast);
}

Sample corrosionPattern(const Vec3f& q, float fsx, float fsy, const CorrosionInputs& in)
{
    Sample s{in.metalColor, 0.0f};
    if (!(in.octaves >= 1 && in.turbulence > 0.0f)) return s;
    const float r = corrosionCoverage(corrosionSum(q, fsx, fsy, in.octaves, in.turbulence), in);
    s.color = texlib::mixclampedvec(in.metalColor, in.rustColor, r);
    s.alpha = r;
    return s;
}

}  // namespace texnode

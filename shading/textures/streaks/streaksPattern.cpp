#include "streaksPattern.h"

namespace streaks {

float octaveSum(float X, float Y, float L, int octaves)
{
    float sum = 0.0f, s = 1.0f;
    int k = 0;
    // At most about 20 rounds: L is at most 1e6 (filterwidth >= 1e-6).
    while (L * 0.5f > s) {
        sum = sum + texlib::smoothnoise2d(s * X, s * Y) / s;
        s = 2.0f * s;
        k = k + 1;
        if (k >= octaves) break;
    }
    // The next octave, faded in by how far the band limit lies above it.
    if (L > s) {
        float r = L / s - 1.0f;
        if (r > 1.0f) r = 1.0f;
        sum = sum + (r * texlib::smoothnoise2d(s * X, s * Y)) / s;
    }
    return sum;
}

Sample pattern(float u, float v, float filterSizeX, float filterSizeY, const Params& p)
{
    Color C = p.backgroundColor;
    float t = 0.0f;
    if (p.frequency <= 0.0f || p.length <= 0.0f || p.octaves <= 0) return {C, t};

    const float X = (p.frequency * u) / p.length;
    const float Y = p.frequency * v;
    const float L = 1.0f / texlib::filterwidth(filterSizeX, filterSizeY);
    const float sum = octaveSum(X, Y, L, p.octaves);

    t = texlib::smoothstep(p.moreStreaks, 1.0f - p.moreSpace, sum);
    C = texlib::mixclampedvec(p.streakColor, p.backgroundColor, t);
    return {C, t};
}

}  // namespace streaks

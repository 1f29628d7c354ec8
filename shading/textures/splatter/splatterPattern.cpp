#include "splatterPattern.h"

#include <cmath>

namespace texnode {

void guardMinDiameter(float& minDiameter)
{
    // Compared in float: exactly 1e-6 (as a float) keeps its value.
    if (minDiameter < 1.0e-6f) minDiameter = 1.0e-5f;
}

Sample splatterPattern(float u, float v, float& minDiameter, const SplatterInputs& in)
{
    Sample s{in.backgroundColor, 0.0f};
    guardMinDiameter(minDiameter);
    if (!(in.numberOfSizes >= 1 && in.threshold >= 0.0f)) return s;

    float scale = 1.0f / minDiameter;
    for (int i = 0;;) {
        const float n = texlib::noise2d(scale * u, scale * v);
        if (n > in.threshold) {
            s.alpha = 1.0f;
            break;
        }
        // Halving 0, an infinity or a NaN gives the same scale again, so every
        // later sample would repeat this one: stop here. A NaN minDiameter that
        // came in through a connection passes the guard and lands here at once.
        if (scale == 0.0f || !std::isfinite(scale)) break;
        scale = scale * 0.5f;
        i = i + 1;
        if (i >= in.numberOfSizes) break;
    }
    s.color = texlib::mixclampedvec(in.backgroundColor, in.splatterColor, s.alpha);
    return s;
}

}  // namespace texnode

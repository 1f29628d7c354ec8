/*
 * Turns a placed point and the veining inputs into one sample. Settings that fail the guard give
 * the background colour with alpha 0. Otherwise an octave loop builds vein coverage a in doubling
 * frequency, each octave weighted by how close the coarser octaves came to a ridge, and the colour
 * mixes background toward vein colour by a.
 */
#include "veiningPattern.h"

#include <cmath>
#include <math.h>

namespace texnode {

Sample veiningPattern(const Vec3f& q, const VeiningInputs& in)
{
    Sample s{in.backgroundColor, 0.0f};
    if (!(in.octaves >= 1 && in.frequency > 0.0f && in.veinWidth > 0.0f)) return s;

    const float e = 1.0f - in.veinWidth;
    float k = e * in.veinFalloff;
    // The floor keeps k above 0 even with falloff 0 or width 1, where e * falloff would be 0.
    if (k < 1.0e-6f) k = 1.0e-6f;

    float f = in.frequency;
    float amp = 1.0f;
    float a = 0.0f;
    for (int i = 0; i < in.octaves; ++i) {
        if (std::isinf(f) || amp == 0.0f) break;
        const float n = texlib::snoise3d(Vec3f{q.x * f, q.y * f, q.z * f + f * in.veinDepth});
        const float t = 1.0f - std::fabs(n);
        const float ridge = powf(texlib::smoothstep(e, 1.0f, t), 10.0f);
        const float m = texlib::smoothstep(k, e, amp * amp);
        // Each octave closes part of the remaining gap to 1: two octaves with ridge * m = 0.5 give
        // a = 0.5, then 0.75, so a never passes 1 while ridge * m stays in [0, 1].
        a = a + (1.0f - a) * ridge * m;
        amp = amp * t;
        f = f * 2.0f;
    }
    s.alpha = a;
    s.color = texlib::mixclampedvec(in.backgroundColor, in.veinColor, a);
    return s;
}

}  // namespace texnode

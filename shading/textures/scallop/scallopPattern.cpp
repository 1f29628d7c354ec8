#include "scallopPattern.h"

#include <cmath>

namespace texnode {

ScallopRow scallopRow(float vv)
{
    // Every float of magnitude 2^24 or more is an even integer, so the float
    // truncation and remainder give the same row and parity as an int would
    // wherever an int can hold the row, and a defined answer beyond that.
    const float row = std::trunc(vv);
    return {row, std::fmod(row, 2.0f) == 0.0f};
}

namespace {

// Distance from (x, y) to (cx, cy), in double from the float coordinates.
float distance(float x, float y, float cx, float cy)
{
    const double dx = static_cast<double>(x) - static_cast<double>(cx);
    const double dy = static_cast<double>(y) - static_cast<double>(cy);
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace

Sample scallopPattern(float u, float v, const ScallopInputs& in)
{
    Sample s{in.backgroundColor, 0.0f};
    if (!(in.radius > 0.0f && in.width > 0.0f && in.uFrequency > 0.0f && in.vFrequency > 0.0f)) return s;

    // Cell coordinates, not folded into [0, 1): negative uu or vv give
    // coordinates in (-1, 0].
    const float vv = in.vFrequency * v;
    const ScallopRow row = scallopRow(vv);
    const float y = vv - row.row;
    float uu = in.uFrequency * u;
    if (row.even) uu = uu + 0.5f;
    const float x = std::fmod(uu, 1.0f);

    const float d1 = distance(x, y, 0.5f, 0.5f);
    const float d2 = distance(x, y, 0.5f, 0.5f + in.width);

    float ef = in.edgeFalloff * in.width;
    if (ef < 1.0e-6f) ef = 1.0e-6f;
    const float e0 = in.radius - ef;
    const float s1 = texlib::smoothstep(e0, in.radius, d1);
    const float s2 = texlib::smoothstep(e0, in.radius, d2);

    s.alpha = (1.0f - s1) - (1.0f - s2) * (1.0f - s1);
    s.color = texlib::mixclampedvec(in.backgroundColor, in.scallopColor, s.alpha);
    return s;
}

}  // namespace texnode

// The arithmetic of the texture compute skeletons, free of the host.
//
// A texture node's compute reads its inputs, runs one of the two skeletons
// below around the texture's own pattern step and writes outAlpha and
// outColor. The host side (textureNode.h) does the reading, the placement of
// 3D points and the writing; everything that decides a value is here, as
// plain functions, so that it can be tested without a host.
//
// All arithmetic is single precision except where a step says double; the
// order of every operation is part of the result (the tree is built with
// -ffp-contract=off and without fast-math).
#pragma once

#include <texlib.h>

#include <cmath>

// Private to each plug-in, like the texture library.
#pragma GCC visibility push(hidden)

namespace texnode {

using Vec3f = texlib::Vec3f;

// What a pattern step yields, and what the skeleton writes: a colour and an
// alpha (the alpha need not lie in 0..1).
struct Sample {
    Vec3f color;
    float alpha;
};

// The common inputs that every texture applies after its pattern step.
struct Tail {
    Vec3f defaultColor{0.5f, 0.5f, 0.5f};
    Vec3f colorGain{1.0f, 1.0f, 1.0f};
    Vec3f colorOffset{0.0f, 0.0f, 0.0f};
    float alphaGain = 1.0f;
    float alphaOffset = 0.0f;
    bool alphaIsLuminance = false;
    bool invert = false;
};

// ---------------------------------------------------------------------------
// Steps shared by both skeletons
// ---------------------------------------------------------------------------

// The filter-size update: each size becomes filter x size + filterOffset.
// The sizes are the values inside the evaluation's data block, so that the
// pattern step (and later reads of the same evaluation) see the new values.
inline void updateFilterSizes(float& sizeX, float& sizeY, float filter, float filterOffset)
{
    sizeX = filter * sizeX + filterOffset;
    sizeY = filter * sizeY + filterOffset;
}

// Alpha from luminance, invert, then colour and alpha gain and offset.
inline Sample applyTail(Sample s, const Tail& t)
{
    if (t.alphaIsLuminance) s.alpha = texlib::luminance(s.color);
    if (t.invert) {
        s.color = {1.0f - s.color.x, 1.0f - s.color.y, 1.0f - s.color.z};
        s.alpha = 1.0f - s.alpha;
    }
    const Vec3f g = texlib::vecmul(s.color, t.colorGain);
    s.color = {g.x + t.colorOffset.x, g.y + t.colorOffset.y, g.z + t.colorOffset.z};
    s.alpha = s.alpha * t.alphaGain + t.alphaOffset;
    return s;
}

// ---------------------------------------------------------------------------
// 2D skeleton
// ---------------------------------------------------------------------------

// u or v at or below -1e7 marks a sample without surface coordinates.
inline bool isUndefinedUV(float u, float v)
{
    return u <= -1.0e7f || v <= -1.0e7f;
}

// The output for undefined coordinates: the default colour as it is, and an
// alpha of its luminance when alpha-is-luminance is on, else 0. Gain, offset
// and invert are not applied.
inline Sample undefinedUVSample(const Tail& t)
{
    return {t.defaultColor, t.alphaIsLuminance ? texlib::luminance(t.defaultColor) : 0.0f};
}

// The whole 2D skeleton after the inputs are read: default-colour test,
// filter-size update (into sizeX and sizeY, which the caller holds as
// references into the data block), the pattern step pattern() -> Sample, and
// the tail. Returns what is written to outAlpha and outColor.
template <class Pattern>
inline Sample run2D(float u, float v, float& sizeX, float& sizeY, float filter, float filterOffset, const Tail& tail,
                    Pattern&& pattern)
{
    if (isUndefinedUV(u, v)) return undefinedUVSample(tail);
    updateFilterSizes(sizeX, sizeY, filter, filterOffset);
    return applyTail(pattern(), tail);
}

// ---------------------------------------------------------------------------
// 3D skeleton
// ---------------------------------------------------------------------------

// How a 3D texture departs from the common 3D skeleton.
struct Options3D {
    // The texture has the filter-size attributes and updates them before the
    // placement (false: it never reads filter or filterOffset).
    bool filterUpdate = true;
    // A coordinate of exactly -1 or 1 counts as inside, so the fade can reach 1.
    bool strictOutside = false;
    // The edge ratio (1 - |c|) / blend is formed in double.
    bool doubleEdgeRatio = false;
};

// Whether the placed point lies outside the unit cube.
inline bool isOutside(const Vec3f& q, bool strict)
{
    if (strict) return q.x < -1.0f || q.x > 1.0f || q.y < -1.0f || q.y > 1.0f || q.z < -1.0f || q.z > 1.0f;
    return q.x <= -1.0f || q.x >= 1.0f || q.y <= -1.0f || q.y >= 1.0f || q.z <= -1.0f || q.z >= 1.0f;
}

// The output outside the unit cube: the default colour and its luminance as
// alpha, whatever alpha-is-luminance says.
inline Sample outsideSample(const Tail& t)
{
    return {t.defaultColor, texlib::luminance(t.defaultColor)};
}

// One axis's weight of the edge fade: 1 deep inside, falling to 0 at a face.
inline float edgeWeight(float c, float blend, bool doubleRatio)
{
    float r;
    if (doubleRatio)
        r = static_cast<float>((1.0 - static_cast<double>(std::fabs(c))) / static_cast<double>(blend));
    else
        r = (1.0f - std::fabs(c)) / blend;
    if (r > 1.0f) r = 1.0f;
    const float s = static_cast<float>(static_cast<double>(r + 1.0f) * 3.141592653589793);
    return (std::cos(s) + 1.0f) * 0.5f;
}

// The fade factor F: 0 when blend is not above 0, else 1 - wx wy wz.
inline float fadeFactor(const Vec3f& q, float blend, bool doubleRatio)
{
    if (!(blend > 0.0f)) return 0.0f;
    return 1.0f - edgeWeight(q.x, blend, doubleRatio) * edgeWeight(q.y, blend, doubleRatio) *
                      edgeWeight(q.z, blend, doubleRatio);
}

// The 3D skeleton from the placed point q on: outside test and edge fade
// (both skipped when wrap is on), the pattern step pattern() -> Sample, the
// tail and the fade towards the raw default colour.
template <class Pattern>
inline Sample run3D(const Vec3f& q, bool wrap, float blend, const Options3D& options, const Tail& tail,
                    Pattern&& pattern)
{
    float fade = 0.0f;
    if (!wrap) {
        if (isOutside(q, options.strictOutside)) return outsideSample(tail);
        fade = fadeFactor(q, blend, options.doubleEdgeRatio);
    }
    Sample s = applyTail(pattern(), tail);
    if (fade > 0.0f) {
        const float keep = 1.0f - fade;
        const Vec3f& d = tail.defaultColor;
        s.color = {s.color.x * keep + d.x * fade, s.color.y * keep + d.y * fade, s.color.z * keep + d.z * fade};
        s.alpha = s.alpha * keep;
    }
    return s;
}

}  // namespace texnode

#pragma GCC visibility pop

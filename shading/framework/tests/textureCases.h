// A 2D texture node evaluated in the scene beside the same evaluation done
// directly (the 2D skeleton around the texture's pattern step): the common
// inputs of one case (coordinates, filter, tail) and the texture's own
// parameters, set on the node and compared bit for bit. The texture's test
// supplies how its own parameters are set and how its pattern is called.
#pragma once

#include "textureExpected.h"

#include <textureSkeleton.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace texhost {

// One evaluation's settings: the common ones and the node's own.
template <class Params>
struct Case2D {
    Case2D(const char* w, float uu, float vv) : what(w), u(uu), v(vv) {}
    const char* what;
    float u, v;
    float sizeX = 0.0f, sizeY = 0.0f, filter = 1.0f, filterOffset = 0.0f;
    texnode::Tail tail;
    Params own;
};

inline std::vector<double> rgb(const texnode::Vec3f& c)
{
    return {c.x, c.y, c.z};
}

// Whether setCommonInputs sets uvFilterSize, filter and filterOffset too
// (otherwise they keep the node's values, the defaults).
enum class FilterInputs { set, left };

// uvCoord, then (when asked) the filter inputs, then the tail inputs.
template <class Params>
void setCommonInputs(Node* n, const Case2D<Params>& c, FilterInputs filter = FilterInputs::set)
{
    ASSERT_TRUE(setValues(n, "uvCoord", {c.u, c.v}));
    if (filter == FilterInputs::set) {
        ASSERT_TRUE(setValues(n, "uvFilterSize", {c.sizeX, c.sizeY}));
        ASSERT_TRUE(setValues(n, "filter", {c.filter}));
        ASSERT_TRUE(setValues(n, "filterOffset", {c.filterOffset}));
    }
    const texnode::Tail& t = c.tail;
    ASSERT_TRUE(setValues(n, "defaultColor", rgb(t.defaultColor)));
    ASSERT_TRUE(setValues(n, "colorGain", rgb(t.colorGain)));
    ASSERT_TRUE(setValues(n, "colorOffset", rgb(t.colorOffset)));
    ASSERT_TRUE(setValues(n, "alphaGain", {t.alphaGain}));
    ASSERT_TRUE(setValues(n, "alphaOffset", {t.alphaOffset}));
    ASSERT_TRUE(setValues(n, "alphaIsLuminance", {t.alphaIsLuminance ? 1.0 : 0.0}));
    ASSERT_TRUE(setValues(n, "invert", {t.invert ? 1.0 : 0.0}));
}

// The skeleton and the pattern step called directly; the pattern gets the
// filter sizes after the update.
template <class Params, class Pattern>
Result direct2D(const Case2D<Params>& c, Pattern pattern)
{
    float sx = c.sizeX, sy = c.sizeY;
    const texnode::Sample s =
        texnode::run2D(c.u, c.v, sx, sy, c.filter, c.filterOffset, c.tail, [&] { return pattern(sx, sy); });
    return {s.color.x, s.color.y, s.color.z, s.alpha};
}

inline void expectSame(const Result& got, const Result& want)
{
    EXPECT_TRUE(sameBits(got.r, want.r) && sameBits(got.g, want.g) && sameBits(got.b, want.b) &&
                sameBits(got.alpha, want.alpha))
        << "got (" << got.r << ", " << got.g << ", " << got.b << ") " << got.alpha << ", want (" << want.r << ", "
        << want.g << ", " << want.b << ") " << want.alpha;
}

// Each case set on the node and evaluated through the scene, against the
// direct evaluation; a failure names the case and its coordinates.
template <class Case, class SetInputs, class Direct>
void expectNodeMatches(Node* n, const std::vector<Case>& cases, SetInputs setInputs, Direct direct)
{
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.what << " at " << k.u << ", " << k.v);
        setInputs(n, k);
        expectSame(evaluate(n), direct(k));
    }
}

// The plug-in loaded and a node of its type evaluated with
// numberOfSizes at the int maximum and percentage 1, through a connection
// (written into the block): at a few points the evaluation ends with a
// finite alpha, the pattern's alpha at the cap and the channel `sameChannel`
// compares. `atCap(u, v)` is the pattern step with the count at its cap.
template <class AtCap, class SameChannel>
void expectHugeSizeCountEndsAtTheCap(const Plugin& d, AtCap atCap, SameChannel sameChannel)
{
    PluginScope p(d.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(d.typeName);
    Sampler s(n);
    ASSERT_TRUE(s.ok()) << s.error();
    for (float u : {0.17f, 0.52f, 0.9f}) {
        s.clearOverrides();
        s.setInt("numberOfSizes", INT_MAX);
        s.setFloat("percentage", 1.0f);
        s.setFloat2("uvCoord", u, 0.37f);
        ASSERT_TRUE(s.run());
        const Result r = s.result();
        const texnode::Sample want = atCap(u, 0.37f);
        EXPECT_TRUE(std::isfinite(r.alpha));
        EXPECT_TRUE(sameBits(r.alpha, want.alpha)) << u;
        EXPECT_TRUE(sameChannel(r, want)) << u;
    }
}

}  // namespace texhost

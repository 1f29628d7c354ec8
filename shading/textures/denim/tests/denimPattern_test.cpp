// The denim pattern without the host: early end, the weave at known points,
// warp cells, jitter and stain.
#include "denimPattern.h"

#include <sameBits.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using denim::Color;
using denim::Params;

namespace {

using shadingtest::forUnitGrid;
using shadingtest::sameBits;
using shadingtest::sameColor;

// The weave alone: no jitter, no stain.
Params plain()
{
    Params p;
    p.hueOffset = p.saturationOffset = p.brightnessOffset = 0.0f;
    p.stainIntensity = 0.0f;
    return p;
}

}  // namespace

TEST(DenimPattern, EndsEarlyWithoutFrequencyOrWidth)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float Params::*fields[] = {&Params::uFrequency, &Params::vFrequency, &Params::uWidth, &Params::vWidth};
    for (auto field : fields)
        for (float value : {0.0f, -1.0f, nan}) {
            Params p;  // jitter and stain on: they are skipped as well
            p.*field = value;
            const denim::Sample s = denim::pattern(0.37f, 0.81f, 0.0f, 0.0f, p);
            EXPECT_TRUE(sameColor(s.color, p.vColor)) << value;
            EXPECT_EQ(s.alpha, 0.0f);
        }
}

TEST(DenimPattern, ThreadProfile)
{
    const struct {
        float x, want;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.5f, 1.0f}, {-0.5f, 1.0f}, {0.25f, 0.8408964f}, {-1.0f, 0.0f}};
    // sin(x pi) is about 1e-7 at whole x other than 0: its root is 3e-4.
    for (const auto& c : cases) EXPECT_NEAR(denim::threadProfile(c.x), c.want, 5e-4f) << c.x;
}

TEST(DenimPattern, WarpCellTest)
{
    const struct {
        float q;
        bool warp;
    } cases[] = {{0.5f, false}, {1.0f, false}, {2.0f, true},   {2.99f, true}, {3.0f, false}, {4.5f, false},
                 {6.0f, true},  {7.5f, false}, {10.25f, true}, {14.0f, true}, {-2.0f, false}};
    for (const auto& c : cases) EXPECT_EQ(denim::warpCell(c.q), c.warp) << c.q;
}

TEST(DenimPattern, CreaseAtTheOrigin)
{
    // s = 0 and t = 0.5 (row 0 is even): the s thread profile is 0, so a = 0:
    // the crease colour with alpha 0; q = 0.5 keeps the weft branch.
    Params p = plain();
    p.creaseColor = {0.1f, 0.2f, 0.3f};
    denim::Sample s = denim::pattern(0.0f, 0.0f, 0.0f, 0.0f, p);
    EXPECT_TRUE(sameColor(s.color, p.creaseColor));
    EXPECT_EQ(s.alpha, 0.0f);
    // The jitter weight atan2(0, 0)^2 is 0 there, so the defaults' jitter
    // leaves it too.
    Params jitter = p;
    jitter.hueOffset = 10.0f;
    jitter.saturationOffset = jitter.brightnessOffset = 0.2f;
    s = denim::pattern(0.0f, 0.0f, 0.0f, 0.0f, jitter);
    EXPECT_TRUE(sameColor(s.color, p.creaseColor));
}

TEST(DenimPattern, WarpCellsShowTheUColour)
{
    // vColor and creaseColor black, uColor white: only warp cells are lit.
    Params p = plain();
    p.vColor = {0.0f, 0.0f, 0.0f};
    p.creaseColor = {0.0f, 0.0f, 0.0f};
    p.uColor = {1.0f, 1.0f, 1.0f};
    const struct {
        float u, v;
        bool warp;  // even row and floor(q) in 2, 6, 10, ...
    } cases[] = {
        {0.5f, 0.45f, true},     // s = 40.85 (even row), q = 2.65
        {0.1f, 0.05f, true},     // s = 6.45 (even), q = 2.65
        {0.31f, 0.1705f, true},  // s = 20.66 (even), q = 6.4985
        {0.2f, 0.28f, false},    // s = 20.64 (even), q = 3.94: floor 3
        {0.2f, 0.083f, false},   // s = 12.169 (even), q = 5.531: floor 5
        {0.5f, 0.55f, false},    // s = 45.15 (odd row), q = 2.65
        {0.3f, 0.44f, false},    // s = 31.82 (odd row), q = 6.52
    };
    for (const auto& c : cases) {
        const float s = (c.v + c.u) * p.uFrequency;
        const float q = std::fabs(c.v - c.u) * p.uFrequency + 0.5f;
        const bool even = std::fmod(std::floor(s), 2.0f) == 0.0f;
        ASSERT_EQ(even && denim::warpCell(q), c.warp) << c.u << " " << c.v;
        const denim::Sample out = denim::pattern(c.u, c.v, 0.0f, 0.0f, p);
        if (c.warp) {
            EXPECT_GT(out.color.x, 0.0f) << c.u << " " << c.v;
            EXPECT_TRUE(out.color.x == out.color.y && out.color.y == out.color.z);
        } else {
            EXPECT_TRUE(sameColor(out.color, p.vColor)) << c.u << " " << c.v;
        }
    }
    // Over a grid the warp cells cover a share of the cloth, never the rest.
    int lit = 0, total = 0;
    forUnitGrid(60, [&](float u, float v) {
        const denim::Sample out = denim::pattern(u, v, 0.0f, 0.0f, p);
        const bool even = std::fmod(std::floor((v + u) * p.uFrequency), 2.0f) == 0.0f;
        const float q = std::fabs(v - u) * p.uFrequency + 0.5f;
        if (!(even && denim::warpCell(q))) {
            EXPECT_EQ(out.color.x, 0.0f);
        }
        lit += out.color.x > 0.0f;
        ++total;
    });
    EXPECT_GT(lit, total / 20);
    EXPECT_LT(lit, total / 2);
}

TEST(DenimPattern, WideThreadsCoverEverywhereButTheGrooves)
{
    // Widths above 1 put the lower smoothstep edges below 0: the coverages
    // are above 0 wherever the profile is defined, so the alpha is positive.
    Params p = plain();
    p.vWidth = 1.5f;
    p.uWidth = 1.5f;
    forUnitGrid(30, [&](float u, float v) { EXPECT_GT(denim::pattern(u, v, 0.0f, 0.0f, p).alpha, 0.0f); });
}

TEST(DenimPattern, JitterOnlyWithOffsets)
{
    Params p = plain();
    Params j = p;
    j.hueOffset = 10.0f;
    j.saturationOffset = 0.2f;
    j.brightnessOffset = 0.2f;
    int changed = 0;
    forUnitGrid(20, [&](float u, float v) {
        const denim::Sample a = denim::pattern(u, v, 0.0f, 0.0f, p);
        const denim::Sample b = denim::pattern(u, v, 0.0f, 0.0f, j);
        EXPECT_TRUE(sameBits(a.alpha, b.alpha));  // the jitter leaves the alpha
        changed += !sameColor(a.color, b.color);
    });
    EXPECT_GT(changed, 200);
}

TEST(DenimPattern, StainScalesTheColour)
{
    Params p = plain();
    Params white = p;
    white.stainIntensity = 1.0f;
    white.stainColor = {1.0f, 1.0f, 1.0f};
    Params strong = white;
    strong.stainIntensity = 3.0f;
    Params zeroFreq = strong;
    zeroFreq.stainFrequency = 0.0f;
    int stained = 0;
    forUnitGrid(20, [&](float u, float v) {
        const denim::Sample a = denim::pattern(u, v, 0.0f, 0.0f, p);
        // A white stain of intensity 1 mixes 1 towards 1: no change at all.
        EXPECT_TRUE(sameColor(denim::pattern(u, v, 0.0f, 0.0f, white).color, a.color));
        EXPECT_TRUE(sameColor(denim::pattern(u, v, 0.0f, 0.0f, zeroFreq).color, a.color));
        // Intensity 3: each channel is scaled by the same factor in 1..3.
        const denim::Sample b = denim::pattern(u, v, 0.0f, 0.0f, strong);
        EXPECT_TRUE(sameBits(a.alpha, b.alpha));
        if (a.color.z > 0.01f) {
            const float k = b.color.z / a.color.z;
            EXPECT_GE(k, 1.0f - 1e-6f);
            EXPECT_LE(k, 3.0f + 1e-5f);
            EXPECT_NEAR(b.color.x, a.color.x * k, 1e-5f);
            stained += k > 1.01f;
        }
    });
    EXPECT_GT(stained, 50);
}

TEST(DenimPattern, StainUsesTheFilterWidth)
{
    // A wide filter fades the stain's finer octaves.
    Params p = plain();
    p.stainIntensity = 3.0f;
    int differs = 0;
    forUnitGrid(15, [&](float u, float v) {
        differs += !sameColor(denim::pattern(u, v, 0.0f, 0.0f, p).color, denim::pattern(u, v, 0.5f, 0.5f, p).color);
    });
    EXPECT_GT(differs, 100);
}

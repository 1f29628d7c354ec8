// The bark pattern without the host: furrow pulses at narrow and wide filter
// widths, clean plates and furrows, and the edge cases of the pattern.
#include "treeBarkPattern.h"

#include <sameBits.h>

#include <gtest/gtest.h>

#include <cmath>

using treeBark::Color;
using treeBark::Params;

namespace {

using shadingtest::sameBits;
using shadingtest::sameColor;

// Filter sizes of 0 (the attribute defaults) give the narrowest filter.
const float kNarrow = texlib::filterwidth(0.0f, 0.0f);

// The plain pattern: no mottle, no jitter, no edge noise.
Params plain()
{
    Params p;
    p.mottling = false;
    p.edgeVariation = false;
    p.crackColor = {1.0f, 0.0f, 1.0f};
    return p;
}

// Unfiltered pulse: 0 within fwid / 2 of an integer (on the low side
// inclusive), 1 elsewhere.
float unfiltered(float t, float fwid)
{
    const float x = t + fwid * 0.5f;
    return x - std::floor(x) < fwid ? 0.0f : 1.0f;
}

// The grid coordinates of the pattern at (u, v).
void grid(float u, float v, const Params& p, float& X, float& Y)
{
    const float U0 = (u * p.uWidth - v) * p.frequency;
    const float V0 = (v * p.vWidth + u) * p.frequency;
    X = texlib::snoise1d(V0) + U0;
    Y = texlib::snoise1d(U0) + V0;
}

}  // namespace

TEST(FurrowPulse, NarrowFilterIsClean)
{
    ASSERT_EQ(kNarrow, static_cast<float>(1e-6));
    struct Case {
        float t, fwid, want;
    };
    const Case cases[] = {
        {0.0f, 0.2f, 0.0f},  {0.05f, 0.2f, 0.0f},  {-0.05f, 0.2f, 0.0f}, {0.11f, 0.2f, 1.0f},   {0.5f, 0.2f, 1.0f},
        {-0.5f, 0.2f, 1.0f}, {1.5f, 0.2f, 1.0f},   {7.95f, 0.2f, 0.0f},  {12.5f, 0.2f, 1.0f},   {24.5f, 0.2f, 1.0f},
        {40.5f, 0.2f, 1.0f}, {40.02f, 0.2f, 0.0f}, {-33.5f, 0.2f, 1.0f}, {1000.5f, 0.2f, 1.0f}, {1000.01f, 0.2f, 0.0f},
        {3.5f, 0.0f, 1.0f},  {3.0f, 0.0f, 1.0f},   {3.5f, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(treeBark::furrowPulse(c.t, c.fwid, kNarrow), c.want) << "t " << c.t << " fwid " << c.fwid;
}

TEST(FurrowPulse, FilteredFormulaCollapsesWhereThePulseDoesNot)
{
    // The box-filtered train at the narrowest width is mostly rounding: inside
    // plates it is far from 1 for any |t| beyond a few units.
    int collapsed = 0;
    for (float t = -60.0f; t < 60.0f; t += 0.37f) {
        const float x = t + 0.1f;
        const float raw = texlib::pulsetrain(0.2f, 1.0f, x, kNarrow);
        const float got = treeBark::furrowPulse(t, 0.2f, kNarrow);
        EXPECT_EQ(got, unfiltered(t, 0.2f)) << t;
        if (std::fabs(raw - got) > 0.04f) ++collapsed;
    }
    EXPECT_GT(collapsed, 100);
}

TEST(FurrowPulse, WideFilterKeepsTheFilteredFormula)
{
    for (float w : {0.001f, 0.05f, 0.3f, 2.5f})
        for (float fwid : {0.1f, 0.2f, 0.35f})
            for (float t = -20.0f; t < 20.0f; t += 0.0731f) {
                const float want = texlib::pulsetrain(fwid, 1.0f, t + fwid * 0.5f, w);
                EXPECT_TRUE(sameBits(treeBark::furrowPulse(t, fwid, w), want)) << t << " " << fwid << " " << w;
            }
}

TEST(FurrowPulse, SwitchesAt256FloatSteps)
{
    // Around 32 a float step is 2^-18, so 256 steps are 2^-10.
    const float fwid = 0.2f;
    for (float t : {32.5f, -32.5f, 40.03f}) {
        const float step = std::ldexp(1.0f, -10);
        EXPECT_EQ(treeBark::furrowPulse(t, fwid, std::nextafter(step, 0.0f)), unfiltered(t, fwid)) << t;
        EXPECT_TRUE(
            sameBits(treeBark::furrowPulse(t, fwid, step), texlib::pulsetrain(fwid, 1.0f, t + fwid * 0.5f, step)))
            << t;
    }
    // Below 1 the steps are taken at 1 (2^-23, so 256 steps are 2^-15): the
    // integral there is about -(1 - fwid) just below 0, whatever t is.
    for (float t : {0.3f, -0.12f, -0.02f, 0.0f, 0.97f}) {
        const float step = std::ldexp(1.0f, -15);
        EXPECT_EQ(treeBark::furrowPulse(t, fwid, kNarrow), unfiltered(t, fwid)) << t;
        EXPECT_EQ(treeBark::furrowPulse(t, fwid, std::nextafter(step, 0.0f)), unfiltered(t, fwid)) << t;
        EXPECT_TRUE(
            sameBits(treeBark::furrowPulse(t, fwid, step), texlib::pulsetrain(fwid, 1.0f, t + fwid * 0.5f, step)))
            << t;
    }
    // Just below 0 the filtered form is off by several percent at the
    // narrowest width, though the bounds themselves are fine-grained there.
    EXPECT_GT(std::fabs(texlib::pulsetrain(fwid, 1.0f, -0.12f + 0.1f, kNarrow) - 1.0f), 0.005f);
}

TEST(BarkPattern, CleanPlatesAndFurrowsAtFrequency8)
{
    Params p = plain();
    p.frequency = 8.0f;
    int furrows = 0, total = 0;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            const float u = (i + 0.5f) / 64.0f, v = (j + 0.5f) / 64.0f;
            const treeBark::Sample s = treeBark::pattern(u, v, 0.0f, 0.0f, p);
            float X, Y;
            grid(u, v, p, X, Y);
            const float S = unfiltered(X, p.furrowWidth) * unfiltered(Y, p.furrowWidth);
            ASSERT_EQ(s.alpha, S) << u << " " << v << " X " << X << " Y " << Y;
            ASSERT_TRUE(sameColor(s.color, S == 1.0f ? p.barkColor : p.furrowColor)) << u << " " << v;
            furrows += S == 0.0f;
            ++total;
        }
    // Two crossing trains of furrows 0.2 wide cover 1 - 0.8^2 of the plane.
    EXPECT_NEAR(static_cast<double>(furrows) / total, 0.36, 0.05);
}

TEST(BarkPattern, DefaultsGivePlatesAboveOneAndFurrowsBelow)
{
    Params p;  // mottle and edge noise on
    p.frequency = 8.0f;
    int plates = 0;
    for (int i = 0; i < 48; ++i)
        for (int j = 0; j < 48; ++j) {
            const float u = (i + 0.5f) / 48.0f, v = (j + 0.5f) / 48.0f;
            const treeBark::Sample s = treeBark::pattern(u, v, 0.0f, 0.0f, p);
            // Plates: 1 + k / 3; furrows: k / 3 + g / 3 (g < 1) at most.
            EXPECT_TRUE((s.alpha >= 1.0f && s.alpha <= 4.0f / 3.0f + 1e-6f) || s.alpha < 2.0f / 3.0f + 1e-6f)
                << s.alpha;
            plates += s.alpha >= 1.0f;
        }
    EXPECT_GT(plates, 48 * 48 / 3);
    EXPECT_LT(plates, 48 * 48 * 9 / 10);
}

TEST(BarkPattern, EndsEarlyWithoutFrequency)
{
    Params p;
    for (float f : {0.0f, -1.0f, -0.0f}) {
        p.frequency = f;
        const treeBark::Sample s = treeBark::pattern(0.3f, 0.7f, 0.0f, 0.0f, p);
        EXPECT_TRUE(sameColor(s.color, p.barkColor)) << f;
        EXPECT_EQ(s.alpha, 0.0f);
    }
}

TEST(BarkPattern, NoFurrowsWithoutFurrowWidth)
{
    Params p = plain();
    p.furrowWidth = 0.0f;
    for (float u = 0.03f; u < 1.0f; u += 0.11f)
        for (float v = 0.05f; v < 1.0f; v += 0.13f) {
            const treeBark::Sample s = treeBark::pattern(u, v, 0.0f, 0.0f, p);
            EXPECT_EQ(s.alpha, 1.0f);
            EXPECT_TRUE(sameColor(s.color, p.barkColor));
            // A wide filter keeps the filtered arithmetic: 1 up to rounding.
            for (float w : {0.01f, 0.2f}) EXPECT_NEAR(treeBark::pattern(u, v, w, w, p).alpha, 1.0f, 1e-4f);
        }
    // With mottling the plate alpha is 1 + k / 3.
    p.mottling = true;
    for (float u = 0.03f; u < 1.0f; u += 0.11f) {
        const treeBark::Sample s = treeBark::pattern(u, 0.4f, 0.0f, 0.0f, p);
        EXPECT_GE(s.alpha, 1.0f);
        EXPECT_LE(s.alpha, 4.0f / 3.0f);
    }
}

TEST(BarkPattern, NoCracksWithoutEdgeFrequency)
{
    Params p = plain();
    p.edgeVariation = true;
    p.edgeFrequency = 0.0f;
    p.frequency = 6.0f;
    int furrows = 0;
    for (float u = 0.01f; u < 1.0f; u += 0.023f)
        for (float v = 0.01f; v < 1.0f; v += 0.029f) {
            const treeBark::Sample s = treeBark::pattern(u, v, 0.0f, 0.0f, p);
            EXPECT_TRUE(sameColor(s.color, p.barkColor) || sameColor(s.color, p.furrowColor));
            furrows += sameColor(s.color, p.furrowColor);
        }
    EXPECT_GT(furrows, 0);
}

TEST(BarkPattern, CracksShowWhereFurrowsNarrow)
{
    Params p = plain();
    p.edgeVariation = true;
    p.frequency = 6.0f;
    int cracked = 0;
    for (float u = 0.01f; u < 1.0f; u += 0.013f)
        for (float v = 0.01f; v < 1.0f; v += 0.017f) {
            const treeBark::Sample s = treeBark::pattern(u, v, 0.0f, 0.0f, p);
            if (s.alpha >= 1.0f) {
                EXPECT_TRUE(sameColor(s.color, p.barkColor));
                continue;
            }
            // A furrow: the alpha is g / 3 when g < 1, and the colour mixes the
            // crack colour (g = 0) towards the furrow colour (g = 1). An alpha of 0
            // is either g = 0 or no crack at all (g = 1).
            if (s.alpha == 0.0f) {
                EXPECT_TRUE(sameColor(s.color, p.crackColor) || sameColor(s.color, p.furrowColor));
                continue;
            }
            const float g = s.alpha * 3.0f;
            EXPECT_LT(g, 1.0f + 1e-6f);
            const Color want = texlib::mixclampedvec(p.crackColor, p.furrowColor, g);
            EXPECT_NEAR(s.color.x, want.x, 1e-5f);
            EXPECT_NEAR(s.color.y, want.y, 1e-5f);
            EXPECT_NEAR(s.color.z, want.z, 1e-5f);
            cracked += g < 0.5f;
        }
    EXPECT_GT(cracked, 0);
}

TEST(BarkPattern, PlateJitterScalesWithThePlateValue)
{
    Params p = plain();
    // A plate jitter scales with E: plates with floor(X) = 0 and floor(Y) >= 0
    // have E = 0 and are never jittered, whatever the offsets.
    p.hueOffset = 200.0f;
    p.saturationOffset = 0.9f;
    p.brightnessOffset = 0.9f;
    int zeroPlates = 0, jittered = 0;
    for (float u = -0.5f; u < 1.0f; u += 0.0137f)
        for (float v = -0.5f; v < 1.0f; v += 0.0171f) {
            float X, Y;
            grid(u, v, p, X, Y);
            const treeBark::Sample s = treeBark::pattern(u, v, 0.0f, 0.0f, p);
            if (s.alpha != 1.0f) continue;
            if (std::floor(X) == 0.0f && std::floor(Y) >= 0.0f) {
                EXPECT_TRUE(sameColor(s.color, p.barkColor)) << u << " " << v;
                ++zeroPlates;
            } else if (!sameColor(s.color, p.barkColor)) {
                ++jittered;
            }
        }
    EXPECT_GT(zeroPlates, 0);
    EXPECT_GT(jittered, 0);
}

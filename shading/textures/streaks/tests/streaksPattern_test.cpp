// The streaks pattern without the host: early ends, the band-limited octave
// sum at the narrowest and a wide filter width, and the two threshold edges.
#include "streaksPattern.h"

#include <sameBits.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using streaks::Color;
using streaks::Params;

namespace {

using shadingtest::forUnitGrid;
using shadingtest::sameBits;
using shadingtest::sameColor;

}  // namespace

TEST(StreaksPattern, EndsEarly)
{
    const struct {
        float frequency, length;
        int octaves;
    } cases[] = {{0.0f, 200.0f, 6}, {-1.0f, 200.0f, 6}, {50.0f, 0.0f, 6},
                 {50.0f, -3.0f, 6}, {50.0f, 200.0f, 0}, {50.0f, 200.0f, -2}};
    for (const auto& c : cases) {
        Params p;
        p.backgroundColor = {0.2f, 0.4f, 0.6f};
        p.frequency = c.frequency;
        p.length = c.length;
        p.octaves = c.octaves;
        const streaks::Sample s = streaks::pattern(0.3f, 0.4f, 0.0f, 0.0f, p);
        EXPECT_EQ(s.alpha, 0.0f);
        EXPECT_TRUE(sameColor(s.color, p.backgroundColor));
    }
}

TEST(StreaksPattern, NarrowFilterSumsSixOctavesAndOneMore)
{
    // Filter width 1e-6, band limit 1e6, six octaves: scales 1 to 32, then 64
    // at full weight.
    for (float X = -3.1f; X < 3.0f; X += 0.77f)
        for (float Y = -2.3f; Y < 40.0f; Y += 3.3f) {
            float want = 0.0f;
            for (float s = 1.0f; s <= 32.0f; s *= 2.0f) want = want + texlib::smoothnoise2d(s * X, s * Y) / s;
            want = want + (1.0f * texlib::smoothnoise2d(64.0f * X, 64.0f * Y)) / 64.0f;
            const float L = 1.0f / texlib::filterwidth(0.0f, 0.0f);
            EXPECT_TRUE(sameBits(streaks::octaveSum(X, Y, L, 6), want)) << X << " " << Y;
        }
}

TEST(StreaksPattern, BandLimitEndsTheLoop)
{
    // A huge octave count is bounded by the band limit (about 20 octaves at the
    // narrowest filter).
    const float L = 1.0f / texlib::filterwidth(0.0f, 0.0f);
    for (float X : {0.3f, 1.7f})
        EXPECT_TRUE(sameBits(streaks::octaveSum(X, 2.2f, L, INT_MAX), streaks::octaveSum(X, 2.2f, L, 40)));
    // Band limit 1.25 (filter width 0.8): the loop adds nothing and the faded
    // octave adds 0.25 of the first.
    ASSERT_EQ(texlib::filterwidth(0.8f, 0.8f), 0.8f);
    Params p;
    forUnitGrid(12, [&](float u, float v) {
        const float X = (p.frequency * u) / p.length, Y = p.frequency * v;
        const float sum = (0.25f * texlib::smoothnoise2d(X, Y)) / 1.0f;
        EXPECT_TRUE(sameBits(streaks::octaveSum(X, Y, 1.0f / 0.8f, 6), sum));
        const streaks::Sample s = streaks::pattern(u, v, 0.8f, 0.8f, p);
        EXPECT_TRUE(sameBits(s.alpha, texlib::smoothstep(0.0f, 1.0f, sum)));
    });
}

TEST(StreaksPattern, WideFilterShowsTheStreakColour)
{
    Params p;
    p.streakColor = {0.1f, 0.2f, 0.3f};
    for (float fs : {1.0f, 2.0f, 40.0f})
        forUnitGrid(6, [&](float u, float v) {
            const streaks::Sample s = streaks::pattern(u, v, fs, fs, p);
            EXPECT_EQ(s.alpha, 0.0f);
            EXPECT_TRUE(sameColor(s.color, p.streakColor));
        });
}

TEST(StreaksPattern, ThresholdEdges)
{
    Params p;
    p.streakColor = {0.0f, 0.0f, 0.0f};
    p.backgroundColor = {1.0f, 1.0f, 1.0f};
    const float L = 1.0f / texlib::filterwidth(0.001f, 0.001f);
    struct Case {
        float moreStreaks, moreSpace, cut;  // t is 1 exactly where sum > cut, else 0
    };
    // moreSpace 1 with moreStreaks 0: both edges 0. moreStreaks above
    // 1 - moreSpace: a hard cut at moreStreaks.
    const Case cases[] = {{0.0f, 1.0f, 0.0f}, {0.7f, 0.5f, 0.7f}, {0.9f, 0.4f, 0.9f}};
    for (const Case& c : cases) {
        p.moreStreaks = c.moreStreaks;
        p.moreSpace = c.moreSpace;
        int ones = 0, zeros = 0;
        forUnitGrid(30, [&](float u, float v) {
            const float sum = streaks::octaveSum((p.frequency * u) / p.length, p.frequency * v, L, p.octaves);
            const streaks::Sample s = streaks::pattern(u, v, 0.001f, 0.001f, p);
            EXPECT_EQ(s.alpha, sum > c.cut ? 1.0f : 0.0f) << sum;
            EXPECT_EQ(s.color.x, s.alpha);
            ones += s.alpha == 1.0f;
            zeros += s.alpha == 0.0f;
        });
        EXPECT_GT(ones, 0) << c.moreStreaks;
        if (c.cut > 0.0f) {
            EXPECT_GT(zeros, 0) << c.moreStreaks;
        }
        // A sum of 0 (a filter too wide for any octave) gives 0.
        EXPECT_EQ(streaks::pattern(0.5f, 0.5f, 1.0f, 1.0f, p).alpha, 0.0f);
    }
}

TEST(StreaksPattern, StreaksRunAlongU)
{
    // Stretched along u by the length: the octave sum changes far less along
    // u than along v.
    Params p;
    const float L = 1.0f / texlib::filterwidth(0.0f, 0.0f);
    double alongU = 0.0, alongV = 0.0;
    auto sum = [&](float u, float v) {
        return streaks::octaveSum((p.frequency * u) / p.length, p.frequency * v, L, 6);
    };
    forUnitGrid(40, [&](float u, float v) {
        alongU += std::fabs(sum(u + 0.01f, v) - sum(u, v));
        alongV += std::fabs(sum(u, v + 0.01f) - sum(u, v));
    });
    EXPECT_GT(alongV, 10.0 * alongU);
}

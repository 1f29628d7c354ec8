// The rings pattern without the host: early ends, the threshold and radius of
// each size, the size cap, non-finite coordinates and overlapping rings.
#include "ringsPattern.h"

#include <sameBits.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using rings::Color;
using rings::Params;
using rings::SizeStep;

namespace {

using shadingtest::forSignedGrid;
using shadingtest::sameBits;
using shadingtest::sameSample;

}  // namespace

// Each case must end before any size: no trace entry, alpha 0 and the background bit for bit;
// percentage 1 keeps the threshold from being the reason.
TEST(RingsPattern, EndsEarly)
{
    struct Case {
        const char* what;
        int sizes;
        float radius, width;
    };
    const Case cases[] = {
        {"no sizes", 0, 0.1f, 0.02f},          {"negative sizes", -4, 0.1f, 0.02f}, {"zero radius", 10, 0.0f, 0.02f},
        {"negative radius", 10, -1.0f, 0.02f}, {"zero width", 10, 0.1f, 0.0f},
    };
    for (const Case& c : cases) {
        Params p;
        p.backgroundColor = {0.1f, 0.2f, 0.3f};
        p.percentage = 1.0f;
        p.numberOfSizes = c.sizes;
        p.maxRadius = c.radius;
        p.maxWidth = c.width;
        std::vector<SizeStep> trace;
        const rings::Sample s = rings::pattern(0.31f, 0.47f, p, &trace);
        EXPECT_TRUE(trace.empty()) << c.what;
        EXPECT_EQ(s.alpha, 0.0f) << c.what;
        EXPECT_TRUE(sameBits(s.color.x, 0.1f) && sameBits(s.color.y, 0.2f) && sameBits(s.color.z, 0.3f)) << c.what;
    }
}

TEST(RingsPattern, DefaultThresholdsAndRadii)
{
    // Ten sizes, uniform width 0.02, falloff 0.01: the threshold passes 1 at
    // the eighth size, so only sizes 1 to 7 can carry rings; the loop ends
    // there, as the sizes after it could change nothing.
    const float want[] = {0.55f, 0.6f, 0.6545f, 0.7140f, 0.7790f, 0.8498f, 0.9270f};
    // The threshold starts at 1 - 0.45 = 0.55 and grows by itself over 11: 0.55 + 0.05 = 0.6, then
    // 0.6 + 0.0545 = 0.6545.
    Params p;
    bool ringSeen[8] = {};
    forSignedGrid(40, [&](float u, float v) {
        std::vector<SizeStep> trace;
        rings::pattern(u, v, p, &trace);
        ASSERT_EQ(trace.size(), 7u);
        for (int k = 0; k < 7; ++k) {
            const SizeStep& st = trace[k];
            EXPECT_EQ(st.size, k + 1);
            EXPECT_NEAR(st.threshold, want[k], 1e-4f);
            // Rate 0 makes the size factor 1/i, so the radius is 0.1/i; width stays 0.02 and
            // falloff is 0.02 × 0.5 = 0.01 at every size.
            EXPECT_FLOAT_EQ(st.radius, 0.1f / (k + 1));
            EXPECT_EQ(st.width, 0.02f);
            EXPECT_FLOAT_EQ(st.falloff, 0.01f);
            if (st.ring) ringSeen[k + 1] = true;
        }
        // 0.9270 + 0.9270/11 = 1.0113, past 1, so the trace ends at seven.
        const float eighth = trace[6].threshold + trace[6].threshold / 11.0f;
        EXPECT_NEAR(eighth, 1.0113f, 1e-4f);
    });
    // ringSeen is indexed by size, slot 0 unused; only sizes 1 to 4 must show a ring somewhere.
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(ringSeen[i]) << "size " << i;
}

// Percentage 0 sets the threshold to 1, which the selection noise never exceeds, so no cell
// carries a ring and the background comes back unchanged.
TEST(RingsPattern, PercentageZeroIsBackgroundOnly)
{
    Params p;
    p.percentage = 0.0f;
    p.backgroundColor = {0.25f, 0.5f, 0.75f};
    forSignedGrid(30, [&](float u, float v) {
        const rings::Sample s = rings::pattern(u, v, p);
        EXPECT_EQ(s.alpha, 0.0f);
        EXPECT_TRUE(sameBits(s.color.x, 0.25f) && sameBits(s.color.y, 0.5f) && sameBits(s.color.z, 0.75f));
    });
}

// A threshold of 0 stays 0 (0 + 0/13), and the uniform width 0.02 never drops below 1e-6, so all
// 12 sizes are visited; over a quarter of them must carry rings.
TEST(RingsPattern, PercentageOneKeepsTheThresholdAtZero)
{
    Params p;
    p.percentage = 1.0f;
    p.numberOfSizes = 12;
    int rings = 0, steps = 0;
    forSignedGrid(20, [&](float u, float v) {
        std::vector<SizeStep> trace;
        rings::pattern(u, v, p, &trace);
        ASSERT_EQ(trace.size(), 12u);
        for (const SizeStep& st : trace) {
            EXPECT_EQ(st.threshold, 0.0f);
            rings += st.ring;
            ++steps;
        }
    });
    EXPECT_GT(rings, steps / 4);
}

TEST(RingsPattern, HugeSizeCountIsCapped)
{
    // numberOfSizes at the int maximum with percentage 1: the threshold stays 0
    // and no early end applies; the loop stops at the cap.
    Params p;
    p.percentage = 1.0f;
    p.numberOfSizes = INT_MAX;
    Params atCap = p;
    atCap.numberOfSizes = rings::kMaxSizes;
    for (float u : {0.13f, -0.71f, 0.5f})
        for (float v : {0.29f, 0.93f}) {
            std::vector<SizeStep> trace;
            const rings::Sample s = rings::pattern(u, v, p, &trace);
            ASSERT_EQ(trace.size(), static_cast<size_t>(rings::kMaxSizes));
            EXPECT_EQ(trace.back().size, rings::kMaxSizes);
            EXPECT_TRUE(std::isfinite(s.alpha));
            // With the threshold at 0 the count plus one scales nothing, so the run at the cap is
            // the same bit for bit.
            EXPECT_TRUE(sameSample(s, rings::pattern(u, v, atCap)));
        }
    // Rate 0 with every size up to the cap: the size factor stays finite and so
    // does the result.
    p.numberOfSizes = 100000;
    forSignedGrid(12, [&](float u, float v) {
        const rings::Sample s = rings::pattern(u, v, p);
        EXPECT_TRUE(std::isfinite(s.alpha) && std::isfinite(s.color.x)) << u << " " << v;
    });
}

// Percentage 0.9 starts the threshold near 0.1 and grows it by T/1001 from the count of 1000;
// after 127 growths it is only about 0.1135, so the cap, not the threshold, ends the loop.
TEST(RingsPattern, AboveTheCapTheThresholdGrowsByTheCount)
{
    Params p;
    p.percentage = 0.9f;
    p.numberOfSizes = 1000;
    std::vector<SizeStep> trace;
    rings::pattern(0.4f, 0.4f, p, &trace);
    ASSERT_EQ(trace.size(), static_cast<size_t>(rings::kMaxSizes));
    double T = 1.0 - 0.9f;
    for (const SizeStep& st : trace) {
        EXPECT_NEAR(st.threshold, T, T * 1e-5) << st.size;
        T += T / 1001.0;
    }
}

TEST(RingsPattern, NonFiniteCoordinatesAreCellZero)
{
    Params p;
    p.percentage = 1.0f;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (float v : {0.2f, 0.7f}) {
        // An infinite or NaN u must give the same sample as u = 0.
        const rings::Sample zero = rings::pattern(0.0f, v, p);
        for (float u : {inf, -inf, nan}) EXPECT_TRUE(sameSample(rings::pattern(u, v, p), zero)) << u;
    }
    // Finite coordinates whose cell coordinate overflows.
    p.uFrequency = 1e38f;
    // 10 × 1e38 already exceeds the float maximum of about 3.4e38.
    const rings::Sample s = rings::pattern(10.0f, 0.3f, p);
    EXPECT_TRUE(std::isfinite(s.alpha));
}

TEST(RingsPattern, HardEdgesWithoutFalloff)
{
    Params p;
    p.edgeFalloff = 0.0f;
    std::vector<SizeStep> trace;
    rings::pattern(0.2f, 0.2f, p, &trace);
    ASSERT_FALSE(trace.empty());
    // Edge falloff 0 leaves W0 at its floor; uniform falloff keeps it unscaled, so size 1 shows
    // exactly float(1e-6).
    EXPECT_EQ(trace[0].falloff, static_cast<float>(1e-6));
}

TEST(RingsPattern, ShrinkingWidthsStopTheLoop)
{
    // Widths halve per size; the loop ends after the first width below 1e-6:
    // 0.02 / 2^15 at the sixteenth size.
    Params p;
    p.percentage = 1.0f;
    p.uniformWidth = false;
    p.ringSizeRate = 1.0f;
    p.numberOfSizes = 30;
    std::vector<SizeStep> trace;
    // Percentage 1 keeps the threshold from ending the loop. Size 15 has 0.02/16384 ≈ 1.22e-6 and
    // size 16 has 0.02/32768 ≈ 6.1e-7, which is still traced before the break.
    rings::pattern(0.3f, 0.3f, p, &trace);
    ASSERT_EQ(trace.size(), 16u);
    EXPECT_FLOAT_EQ(trace[0].width, 0.02f);
    EXPECT_FLOAT_EQ(trace[1].width, 0.01f);
    EXPECT_FLOAT_EQ(trace[1].radius, 0.05f);
    EXPECT_LT(trace[15].width, 1e-6f);
    EXPECT_GE(trace[14].width, 1e-6f);
}

TEST(RingsPattern, OverlappingRingsSaturateTheColourNotTheAlpha)
{
    Params p;
    p.percentage = 1.0f;
    p.maxRadius = 0.45f;
    p.maxWidth = 0.3f;
    p.edgeFalloff = 0.01f;
    p.ringColor = {0.9f, 0.8f, 0.7f};
    int overlaps = 0;
    forSignedGrid(40, [&](float u, float v) {
        const rings::Sample s = rings::pattern(u, v, p);
        // Once the summed coverage reaches 1 the colour must be the ring colour bit for bit, while
        // the alpha keeps summing; some samples must pass 1.5.
        if (s.alpha >= 1.0f) {
            EXPECT_TRUE(sameBits(s.color.x, 0.9f) && sameBits(s.color.y, 0.8f) && sameBits(s.color.z, 0.7f));
        }
        overlaps += s.alpha > 1.5f;
    });
    EXPECT_GT(overlaps, 0);
}

TEST(RingsPattern, CoverageIsTheSumOfTheSizes)
{
    Params p;
    p.percentage = 0.8f;
    forSignedGrid(25, [&](float u, float v) {
        std::vector<SizeStep> trace;
        const rings::Sample s = rings::pattern(u, v, p, &trace);
        float m = 0.0f;
        for (const SizeStep& st : trace) {
            if (!st.ring) {
                EXPECT_EQ(st.coverage, 0.0f);
            }
            m += st.coverage;
        }
        // The trace adds the coverages in the loop's own order, with 0 for sizes without a ring,
        // so the sum matches the alpha bit for bit.
        EXPECT_TRUE(sameBits(s.alpha, m));
    });
}

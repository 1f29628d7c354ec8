// The freckles pattern without the host: early ends, the threshold of each
// layer, the layer cap, non-finite coordinates and the compositing of layers.
#include "frecklesPattern.h"

#include <sameBits.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using freckles::Color;
using freckles::LayerStep;
using freckles::Params;

namespace {

using shadingtest::forSignedGrid;
using shadingtest::sameBits;
using shadingtest::sameSample;

}  // namespace

// A layer count of zero or below, or a radius of zero or below, must end before any layer: no
// trace entry, alpha 0 and the background bit for bit. Percentage 1 keeps the threshold from being
// the reason.
TEST(FrecklesPattern, EndsEarly)
{
    const struct {
        int sizes;
        float radius;
    } cases[] = {{0, 0.1f}, {-3, 0.1f}, {8, 0.0f}, {8, -0.2f}};
    for (const auto& c : cases) {
        Params p;
        p.backgroundColor = {0.3f, 0.2f, 0.1f};
        p.percentage = 1.0f;
        p.numberOfSizes = c.sizes;
        p.maxRadius = c.radius;
        std::vector<LayerStep> trace;
        const freckles::Sample s = freckles::pattern(0.33f, 0.44f, p, &trace);
        EXPECT_TRUE(trace.empty());
        EXPECT_EQ(s.alpha, 0.0f);
        EXPECT_TRUE(sameBits(s.color.x, 0.3f) && sameBits(s.color.y, 0.2f) && sameBits(s.color.z, 0.1f));
    }
}

TEST(FrecklesPattern, DefaultThresholds)
{
    // Eight layers, percentage 0.5: the threshold passes 1 at the eighth layer,
    // so only layers 1 to 7 can carry spots; the loop ends there, as the layers
    // after it could change nothing.
    const float want[] = {0.5f, 0.5556f, 0.6173f, 0.6859f, 0.7621f, 0.8468f, 0.9408f};
    // The thresholds start at 1 - 0.5 = 0.5, and each grows by itself over count + 1 = 9: 0.5 +
    // 0.5/9 = 0.5556, then 0.5556 + 0.0617 = 0.6173, and so on.
    Params p;
    bool spotSeen[8] = {};
    forSignedGrid(40, [&](float u, float v) {
        std::vector<LayerStep> trace;
        freckles::pattern(u, v, p, &trace);
        ASSERT_EQ(trace.size(), 7u);
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(trace[k].layer, k + 1);
            EXPECT_NEAR(trace[k].threshold, want[k], 1e-4f);
            // spotSeen is indexed by layer number, so slot 0 stays unused; only layers 1 to 4 must
            // show a spot somewhere on the grid.
            if (trace[k].spot) spotSeen[k + 1] = true;
        }
        // The next step gives 0.9408 + 0.9408/9 = 1.0454, at least 1, which is why the trace stops
        // at seven.
        EXPECT_NEAR(trace[6].threshold + trace[6].threshold / 9.0f, 1.0454f, 1e-4f);
    });
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(spotSeen[i]) << "layer " << i;
}

TEST(FrecklesPattern, PercentageZeroAndOne)
{
    // Percentage 0 puts the first threshold at 1, so no layer carries a spot and the default white
    // background comes back with alpha 0.
    Params p;
    p.percentage = 0.0f;
    forSignedGrid(25, [&](float u, float v) {
        const freckles::Sample s = freckles::pattern(u, v, p);
        EXPECT_EQ(s.alpha, 0.0f);
        EXPECT_TRUE(sameBits(s.color.x, 1.0f) && sameBits(s.color.y, 1.0f) && sameBits(s.color.z, 1.0f));
    });
    // Percentage 1 puts the threshold at 0, and 0 + 0/11 stays 0, so nothing ends the loop early
    // and all ten layers are visited; over a quarter of the steps must carry a spot.
    p.percentage = 1.0f;
    p.numberOfSizes = 10;
    int spots = 0, steps = 0;
    forSignedGrid(20, [&](float u, float v) {
        std::vector<LayerStep> trace;
        freckles::pattern(u, v, p, &trace);
        ASSERT_EQ(trace.size(), 10u);
        for (const LayerStep& st : trace) {
            EXPECT_EQ(st.threshold, 0.0f);
            spots += st.spot;
            ++steps;
        }
    });
    EXPECT_GT(spots, steps / 4);
}

TEST(FrecklesPattern, HugeLayerCountIsCapped)
{
    // With percentage 1 no early end applies, so a count of INT_MAX runs to kMaxSizes and must
    // match the run at exactly kMaxSizes bit for bit.
    Params p;
    p.percentage = 1.0f;
    p.numberOfSizes = INT_MAX;
    Params atCap = p;
    atCap.numberOfSizes = freckles::kMaxSizes;
    for (float u : {0.13f, -0.71f, 0.5f})
        for (float v : {0.29f, 0.93f}) {
            std::vector<LayerStep> trace;
            const freckles::Sample s = freckles::pattern(u, v, p, &trace);
            ASSERT_EQ(trace.size(), static_cast<size_t>(freckles::kMaxSizes));
            EXPECT_TRUE(std::isfinite(s.alpha));
            EXPECT_TRUE(sameSample(s, freckles::pattern(u, v, atCap)));
        }
    // Above the cap the threshold still grows by the attribute's count.
    p.percentage = 0.95f;
    p.numberOfSizes = 5000;
    std::vector<LayerStep> trace;
    freckles::pattern(0.4f, 0.6f, p, &trace);
    ASSERT_EQ(trace.size(), static_cast<size_t>(freckles::kMaxSizes));
    // The expected threshold starts from 1 minus the float 0.95 and grows by T/5001, 5001 being
    // the attribute's count plus one, not the cap's; the relative tolerance allows for float
    // rounding.
    double T = 1.0 - 0.95f;
    for (const LayerStep& st : trace) {
        EXPECT_NEAR(st.threshold, T, T * 1e-5) << st.layer;
        T += T / 5001.0;
    }
}

TEST(FrecklesPattern, NonFiniteCoordinatesAreCellZero)
{
    Params p;
    p.percentage = 1.0f;
    p.numberOfSizes = 30;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (float v : {0.2f, 0.7f}) {
        const freckles::Sample zero = freckles::pattern(0.0f, v, p);
        // An infinite or NaN u must give the same sample as u = 0.
        for (float u : {inf, -inf, nan}) EXPECT_TRUE(sameSample(freckles::pattern(u, v, p), zero)) << u;
    }
    // Doubling per layer takes a large coordinate past the float range.
    p.numberOfSizes = freckles::kMaxSizes;
    // 3e30 doubled 127 times is far past the float maximum of about 3.4e38.
    for (float u : {3.0e30f, -7.0e35f, 1.0e38f}) {
        const freckles::Sample s = freckles::pattern(u, 0.25f, p);
        EXPECT_TRUE(std::isfinite(s.alpha) && std::isfinite(s.color.x)) << u;
    }
}

TEST(FrecklesPattern, LayersCompositeOverEachOther)
{
    Params p;
    p.percentage = 1.0f;
    p.numberOfSizes = 6;
    p.maxRadius = 0.4f;
    p.edgeFalloff = 0.8f;
    p.frecklesColor = {0.0f, 0.5f, 1.0f};
    int twoLayers = 0;
    forSignedGrid(40, [&](float u, float v) {
        std::vector<LayerStep> trace;
        const freckles::Sample s = freckles::pattern(u, v, p, &trace);
        // A = 1 - prod(1 - O): the alpha composites like the colour and never
        // passes 1; each colour channel stays between the two colours.
        double keep = 1.0;
        int covered = 0;
        for (const LayerStep& st : trace) {
            // Coverage is clamped to [0, 1] before its complement enters the product, so keep is
            // the share of background left after all layers.
            keep *= 1.0 - std::fmin(std::fmax(st.coverage, 0.0f), 1.0f);
            covered += st.coverage > 0.0f && st.coverage < 1.0f;
        }
        EXPECT_NEAR(s.alpha, 1.0 - keep, 1e-5);
        EXPECT_LE(s.alpha, 1.0f);
        // Green runs from background 1 to freckle 0.5, so the composite is 1 - 0.5A; for A = 0.4
        // that is 0.8.
        EXPECT_NEAR(s.color.y, 1.0f - 0.5f * s.alpha, 1e-5f);
        twoLayers += covered >= 2;
    });
    // At least one sample must lie on two soft rims at once, so the rule is tested across layers.
    EXPECT_GT(twoLayers, 0);
}

TEST(FrecklesPattern, HardRimWithoutFalloff)
{
    Params p;
    p.percentage = 1.0f;
    p.edgeFalloff = 0.0f;
    int soft = 0;
    forSignedGrid(60, [&](float u, float v) {
        std::vector<LayerStep> trace;
        freckles::pattern(u, v, p, &trace);
        for (const LayerStep& st : trace) soft += st.coverage > 0.0f && st.coverage < 1.0f;
    });
    // Edge falloff 0 must give hard rims: every coverage is 0 or 1.
    EXPECT_EQ(soft, 0);
}

// The splatter pattern step, called directly.
#include <splatterPattern.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace texnode {
namespace {

// The scale loop as written, without the stop at a scale of 0 or not finite.
float referenceAlpha(float u, float v, float minDiameter, int sizes, float threshold)
{
    if (minDiameter < 1.0e-6f) minDiameter = 1.0e-5f;
    if (!(sizes >= 1 && threshold >= 0.0f)) return 0.0f;
    float s = 1.0f / minDiameter;
    for (int i = 0;;) {
        if (texlib::noise2d(s * u, s * v) > threshold) return 1.0f;
        s = s * 0.5f;
        i = i + 1;
        if (i >= sizes) return 0.0f;
    }
}

TEST(SplatterPattern, DiameterGuard)
{
    struct Case {
        float in, out;
    } cases[] = {{0.0f, 1.0e-5f},    {-1.0f, 1.0e-5f},   {-0.0f, 1.0e-5f}, {5.0e-7f, 1.0e-5f},
                 {1.0e-6f, 1.0e-6f}, {2.0e-6f, 2.0e-6f}, {0.01f, 0.01f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The guard acts whatever the other settings say.
        for (int sizes : {5, 0}) {
            SplatterInputs in;
            in.numberOfSizes = sizes;
            in.threshold = sizes ? 0.7f : -1.0f;
            float d = c.in;
            splatterPattern(0.3f, 0.7f, d, in);
            EXPECT_EQ(d, c.out);
        }
    }
}

TEST(SplatterPattern, SettingsThatSplatNothing)
{
    struct Case {
        int sizes;
        float threshold;
    } cases[] = {{5, 1.0f}, {5, -0.01f}, {0, 0.0f}, {-3, 0.5f}};
    for (const Case& c : cases) {
        SplatterInputs in;
        in.backgroundColor = {0.1f, 0.2f, 0.3f};
        in.numberOfSizes = c.sizes;
        in.threshold = c.threshold;
        for (int i = 0; i < 50; ++i) {
            float d = 0.01f;
            const Sample s = splatterPattern(i * 0.0137f, i * 0.0291f, d, in);
            ASSERT_EQ(s.alpha, 0.0f);
            ASSERT_EQ(s.color.x, 0.1f);
            ASSERT_EQ(s.color.z, 0.3f);
        }
    }
}

// At (0, 0) every scale samples the lattice point, where the noise is 0.5.
TEST(SplatterPattern, LatticeOrigin)
{
    SplatterInputs in;
    float d = 0.01f;
    EXPECT_EQ(splatterPattern(0.0f, 0.0f, d, in).alpha, 0.0f);
    in.threshold = 0.4f;
    const Sample s = splatterPattern(0.0f, 0.0f, d, in);
    EXPECT_EQ(s.alpha, 1.0f);
    EXPECT_EQ(s.color.x, 1.0f);
}

// All or nothing: exactly one of the two colours, with alpha 0 or 1, and the
// alpha that the scale loop as written gives.
TEST(SplatterPattern, HardSplatsMatchScaleLoop)
{
    SplatterInputs in;
    in.backgroundColor = {0.0f, 0.25f, 0.5f};
    in.splatterColor = {1.0f, 0.75f, 0.5f};
    int splats = 0, total = 0;
    for (float threshold : {0.0f, 0.55f, 0.7f}) {
        in.threshold = threshold;
        for (int j = 0; j < 40; ++j)
            for (int i = 0; i < 40; ++i) {
                const float u = i / 40.0f, v = j / 40.0f;
                float d = 0.01f;
                const Sample s = splatterPattern(u, v, d, in);
                ASSERT_EQ(s.alpha, referenceAlpha(u, v, 0.01f, in.numberOfSizes, threshold));
                const Vec3f& want = s.alpha == 1.0f ? in.splatterColor : in.backgroundColor;
                ASSERT_EQ(s.color.x, want.x);
                ASSERT_EQ(s.color.y, want.y);
                ASSERT_EQ(s.color.z, want.z);
                splats += s.alpha == 1.0f;
                ++total;
            }
    }
    EXPECT_GT(splats, 0);
    EXPECT_LT(splats, total);
}

// A huge numberOfSizes ends once the scale has halved to 0, with the same
// alpha the full loop would give; a NaN or infinite minDiameter (through a
// connection) ends at once.
TEST(SplatterPattern, HugeNumberOfSizesEnds)
{
    SplatterInputs in;
    in.threshold = 0.45f;    // the lattice value 0.5 at scale 0 exceeds it
    in.numberOfSizes = 400;  // past the scale's underflow to 0
    for (float d0 : {0.01f, 1.0e30f, 3.0e38f}) {
        for (float u : {0.0f, 0.31f, -4.2f}) {
            float d = d0;
            const float full = referenceAlpha(u, 0.77f, d0, 400, in.threshold);
            in.numberOfSizes = 400;
            EXPECT_EQ(splatterPattern(u, 0.77f, d, in).alpha, full);
            in.numberOfSizes = INT_MAX;
            d = d0;
            EXPECT_EQ(splatterPattern(u, 0.77f, d, in).alpha, full);
        }
    }
    in.threshold = 0.99f;  // above every noise value: the loop would run to the end
    in.numberOfSizes = INT_MAX;
    for (float d0 : {0.01f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        float d = d0;
        EXPECT_EQ(splatterPattern(0.3f, 0.6f, d, in).alpha, 0.0f);
    }
}

}  // namespace
}  // namespace texnode

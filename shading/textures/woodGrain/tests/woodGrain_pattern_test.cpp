// The wood grain pattern step, called directly.
#include <woodGrainPattern.h>

#include <gtest/gtest.h>

#include <cmath>

namespace texnode {
namespace {

const Vec3f kQ{0.3f, 0.4f, 0.5f};

// Reference values with every default and filter sizes 0, at Q = (0.3, 0.4, 0.5).
TEST(WoodGrainPattern, ReferenceValues)
{
    WoodGrainInputs in;
    const float s = woodGrainSwirl(kQ, 0.0f, 0.0f, in);
    EXPECT_NEAR(s, 0.317204f, 1e-6f);
    EXPECT_NEAR(woodGrainRingValue(kQ, in.grainAxis, 0.0f, 1.0f), 0.707107f, 1e-6f);  // d
    EXPECT_NEAR(woodGrainRingValue(kQ, in.grainAxis, s, in.numberOfRings), 5.12156f, 1e-5f);
    Sample p = woodGrainPattern(kQ, in.grainAxis, 0.0f, 0.0f, in);
    EXPECT_NEAR(p.alpha, 0.341574f, 1e-6f);
    EXPECT_NEAR(p.color.x, 0.795056f, 1e-6f);
    EXPECT_NEAR(p.color.y, 0.495056f, 1e-6f);
    EXPECT_NEAR(p.color.z, 0.131685f, 1e-6f);

    in.amountOfSwirl = 0;
    EXPECT_EQ(woodGrainSwirl(kQ, 0.0f, 0.0f, in), 0.0f);
    EXPECT_NEAR(woodGrainRingValue(kQ, in.grainAxis, 0.0f, in.numberOfRings), 3.53553f, 1e-5f);
    EXPECT_NEAR(woodGrainPattern(kQ, in.grainAxis, 0.0f, 0.0f, in).alpha, 0.450612f, 1e-6f);

    in = WoodGrainInputs();
    in.contrast = 0.5f;
    EXPECT_NEAR(woodGrainPattern(kQ, in.grainAxis, 0.0f, 0.0f, in).alpha, 0.199630f, 1e-6f);
}

TEST(WoodGrainPattern, NoRingsGiveWood)
{
    struct Case {
        float rings;
        Vec3f axis;
    } cases[] = {{0.0f, {0, 0, 1}}, {-3.0f, {0, 0, 1}}, {5.0f, {0, 0, 0}}};
    for (const Case& c : cases) {
        WoodGrainInputs in;
        in.numberOfRings = c.rings;
        in.contrast = 1.0f;
        const Sample s = woodGrainPattern(kQ, c.axis, 0.0f, 0.0f, in);
        EXPECT_EQ(s.alpha, 0.0f);
        EXPECT_EQ(s.color.x, in.woodColor.x);
        EXPECT_EQ(s.color.y, in.woodColor.y);
        EXPECT_EQ(s.color.z, in.woodColor.z);
    }
}

// Filter sizes 0: all amountOfSwirl octaves and the last one in full, the
// sum divided by swirlSize + 1.
TEST(WoodGrainPattern, SwirlTerms)
{
    auto at = [](float f) { return texlib::noise3d(Vec3f{kQ.x * f, kQ.y * f, kQ.z * f}); };
    WoodGrainInputs in;
    float s = 0.0f, a = 0.5f;
    for (float f : {2.0f, 4.0f, 8.0f, 16.0f}) {
        s = s + at(f) * a;
        a = a / 2.0f;
    }
    s = s + at(32.0f) * (1.0f * a);
    EXPECT_EQ(woodGrainSwirl(kQ, 0.0f, 0.0f, in), s / 1.5f);
    // A negative filter width sums nothing; swirlFrequency 0 neither.
    EXPECT_EQ(woodGrainSwirl(kQ, -0.5f, 0.1f, in), 0.0f);
    in.swirlFrequency = 0.0f;
    EXPECT_EQ(woodGrainSwirl(kQ, 0.0f, 0.0f, in), 0.0f);
    // A wide filter stops before the first octave and fades one in.
    in = WoodGrainInputs();
    EXPECT_EQ(woodGrainSwirl(kQ, 0.2f, 0.2f, in), (at(2.0f) * ((1.0f / 0.4f / 2.0f - 1.0f) * 0.5f)) / 1.5f);
    EXPECT_EQ(woodGrainSwirl(kQ, 1.0f, 1.0f, in), 0.0f);
    // The sum is capped at 1.
    in.swirlSize = 40.0f;
    in.swirlFrequency = 0.001f;
    EXPECT_LE(woodGrainSwirl(kQ, 0.0f, 0.0f, in), 1.0f);
}

// Without swirl the ring value is sin(angle to the axis) x rings: cones
// around the axis, the same along a ray from the origin.
TEST(WoodGrainPattern, ConesWithoutSwirl)
{
    WoodGrainInputs in;
    in.amountOfSwirl = 0;
    const Vec3f dirs[] = {{0.3f, 0.4f, 0.5f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {-0.2f, 0.7f, -0.1f}};
    for (const Vec3f& d : dirs) {
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float sine = std::sqrt(d.x * d.x + d.y * d.y) / len;
        const Sample near = woodGrainPattern(Vec3f{d.x * 0.5f, d.y * 0.5f, d.z * 0.5f}, in.grainAxis, 0, 0, in);
        const Sample far = woodGrainPattern(Vec3f{d.x * 0.75f, d.y * 0.75f, d.z * 0.75f}, in.grainAxis, 0, 0, in);
        EXPECT_NEAR(woodGrainRingValue(d, in.grainAxis, 0.0f, 5.0f), sine * 5.0f, 2e-6f);
        EXPECT_NEAR(near.alpha, far.alpha, 1e-5f);
    }
}

TEST(WoodGrainPattern, Contrast)
{
    WoodGrainInputs in;
    in.contrast = 1.0f;
    int above = 0, below = 0;
    for (int i = 0; i < 100; ++i) {
        const Vec3f q{0.01f * i - 0.5f, 0.3f, 0.6f};
        WoodGrainInputs plain;
        const float g = woodGrainPattern(q, plain.grainAxis, 0, 0, plain).alpha;
        const float c = woodGrainPattern(q, in.grainAxis, 0, 0, in).alpha;
        if (g > 0.5f) {
            EXPECT_EQ(c, 1.0f);
            ++above;
        } else if (g < 0.5f) {
            EXPECT_EQ(c, powf(g, 2.0f));
            ++below;
        }
    }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
}

// A negative swirl size makes N negative: the saw-tooth r lies in (-1, 0]
// and its square is used.
TEST(WoodGrainPattern, NegativeSwirl)
{
    WoodGrainInputs in;
    in.swirlSize = -0.5f;
    in.grainAxis = {0.3f, 0.4f, 0.5f};  // along q: d = 0
    const float s = woodGrainSwirl(kQ, 0.0f, 0.0f, in);
    ASSERT_LT(s, 0.0f);
    const float n = woodGrainRingValue(kQ, in.grainAxis, s, in.numberOfRings);
    ASSERT_LT(n, 0.0f);
    const float r = std::fmod(n, 1.0f);
    EXPECT_EQ(woodGrainPattern(kQ, in.grainAxis, 0, 0, in).alpha,
              texlib::smoothnoise1d(n * 10.0f) * 0.5f + (r * r) * 0.5f);
}

// At the placement origin the direction is the zero vector: d = 0, no NaN.
TEST(WoodGrainPattern, OriginHasNoDirection)
{
    WoodGrainInputs in;
    for (const Vec3f& q : {Vec3f{0.0f, 0.0f, 0.0f}, Vec3f{-0.0f, 0.0f, -0.0f}, Vec3f{1e-30f, 0.0f, 0.0f}}) {
        const float s = woodGrainSwirl(q, 0.0f, 0.0f, in);
        EXPECT_EQ(woodGrainRingValue(q, in.grainAxis, s, in.numberOfRings), s * in.numberOfRings);
        const Sample p = woodGrainPattern(q, in.grainAxis, 0.0f, 0.0f, in);
        EXPECT_FALSE(std::isnan(p.alpha));
        EXPECT_FALSE(std::isnan(p.color.x));
    }
}

}  // namespace
}  // namespace texnode

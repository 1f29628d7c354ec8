// Scalar steps and mixes, filter width, pulse train, colour conversions,
// colour balance and point-to-line distance.
#include "texlib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using texlib::Vec3f;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Compares the stored bit patterns rather than values, so a NaN matches the same NaN and 0 differs
// from -0; EXPECT_EQ cannot tell those cases apart.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Exact comparison of each component, for results that are fully determined (endpoints, clamped
// values, table cases).
void expectVecEq(const Vec3f& got, const Vec3f& want)
{
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

// Per-component tolerance, for results that go through float division or rounding, such as
// interior mixes and hue angles.
void expectVecNear(const Vec3f& got, const Vec3f& want, float tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// A stand-in for the host's vector: constructors, operators, no aggregate.
class HostLikeVector {
public:
    // Defines its own constructors, so it is not an aggregate; the mix and vecmul calls below must
    // build results through its constructors and operators.
    HostLikeVector() : x(0), y(0), z(0) {}
    HostLikeVector(float a, float b, float c) : x(a), y(b), z(c) {}
    HostLikeVector operator+(const HostLikeVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    HostLikeVector operator*(float s) const { return {x * s, y * s, z * s}; }
    float x, y, z;
};

TEST(Smoothstep, Cases)
{
    // Worked value: t = (0.5 - 0.2) / 0.55 = 0.54545, and t * t * (3 - 2t) = 0.29752 * 1.90909 =
    // 0.567994.
    EXPECT_NEAR(texlib::smoothstep(0.2f, 0.75f, 0.5f), 0.567994f, 5e-7f);
    // Pins the exact float rounding of the same call, so a reordering of the arithmetic shows up
    // even when it stays within the tolerance above.
    EXPECT_TRUE(sameBits(texlib::smoothstep(0.2f, 0.75f, 0.5f), 0.567993999f));
    struct Case {
        float e0, e1, x, want;
    };
    const Case cases[] = {
        {0.2f, 0.75f, 0.2f, 0.0f},
        {0.2f, 0.75f, 0.75f, 1.0f},
        {0.2f, 0.75f, -5.0f, 0.0f},
        {0.2f, 0.75f, 9.0f, 1.0f},
        {0.0f, 1.0f, 0.5f, 0.5f},
        {-0.5f, 0.5f, 0.0f, 0.5f},
        // Equal edges: 1 above the edge, 0 at or below it.
        {0.5f, 0.5f, 0.5f, 0.0f},
        {0.5f, 0.5f, 0.50001f, 1.0f},
        {0.5f, 0.5f, 0.2f, 0.0f},
        {-2.0f, -2.0f, 3.0f, 1.0f},
        {-2.0f, -2.0f, -2.0f, 0.0f},
        // Reversed edges: the low test comes first.
        {1.0f, 0.0f, 1.0f, 0.0f},
        {1.0f, 0.0f, 1.5f, 1.0f},
    };
    // On failure, prints the edges and x so the failing case can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(texlib::smoothstep(c.e0, c.e1, c.x), c.want) << c.e0 << " " << c.e1 << " " << c.x;
    // The s-curve's factor 3 - 2t is formed in double.
    const float t = 0.3f;
    // For t = 0.3 the reference is 0.09 * 2.4 = 0.216, with t * t taken in float and the rest in
    // double, then narrowed once.
    EXPECT_TRUE(sameBits(texlib::scurve(t), static_cast<float>((3.0 - 2.0 * double(t)) * double(t * t))));
}

TEST(ScalarHelpers, ClampLerpSqr)
{
    struct Case {
        float x, lo, hi, want;
    };
    // With lo above hi, the cases pin which bound wins: x at or below lo gives lo (2, 3 and -9 all
    // give 3), while x above lo gives hi (5 gives 1).
    const Case cases[] = {{0.5f, 0.0f, 1.0f, 0.5f},
                          {-1.0f, 0.0f, 1.0f, 0.0f},
                          {2.0f, 0.0f, 1.0f, 1.0f},
                          // lo > hi
                          {2.0f, 3.0f, 1.0f, 3.0f},
                          {5.0f, 3.0f, 1.0f, 1.0f},
                          {3.0f, 3.0f, 1.0f, 3.0f},
                          {-9.0f, 3.0f, 1.0f, 3.0f}};
    for (const Case& c : cases) EXPECT_EQ(texlib::clampf(c.x, c.lo, c.hi), c.want) << c.x << " " << c.lo << " " << c.hi;
    // 2 + 0.25 * (4 - 2) = 2.5, exact in float.
    EXPECT_EQ(texlib::lerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_EQ(texlib::sqr(-3.0f), 9.0f);
}

TEST(Mix, ClampedScalarAndVector)
{
    const Vec3f a{0.2f, 0.4f, 1.0f}, b{1.0f, 0.0f, -0.6f};
    struct Case {
        float t;
        Vec3f want;
        bool exact;
    };
    // At t = 0.25 each component is 0.75 a + 0.25 b, which is only near in float. A t outside [0,
    // 1] is clamped, so -1 gives a and 2 gives b exactly.
    const Case cases[] = {
        {0.25f, {0.75f * 0.2f + 0.25f, 0.75f * 0.4f, 0.75f - 0.15f}, false},
        {-1.0f, a, true},
        {0.0f, a, true},
        {1.0f, b, true},
        {2.0f, b, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        const Vec3f got = texlib::mixclampedvec(a, b, c.t);
        const float s = texlib::mixclamped(a.x, b.x, c.t);
        if (c.exact) {
            expectVecEq(got, c.want);
            EXPECT_EQ(s, c.want.x);
        } else {
            expectVecNear(got, c.want, 1e-7f);
            EXPECT_NEAR(s, c.want.x, 1e-7f);
        }
    }
    // The mix is formed in double from t b in float.
    const float t = 0.3f;
    EXPECT_TRUE(
        sameBits(texlib::mixclamped(0.7f, 0.1f, t), static_cast<float>((1.0 - double(t)) * 0.7f + double(t * 0.1f))));
    // Any vector type with x, y, z; the result has the argument type.
    const HostLikeVector h = texlib::mixclampedvec(HostLikeVector(0, 0, 0), HostLikeVector(1, 2, 4), 0.5f);
    EXPECT_EQ(h.x, 0.5f);
    EXPECT_EQ(h.y, 1.0f);
    EXPECT_EQ(h.z, 2.0f);
    // Component-wise product: 1 * 4, 2 * 5 and 3 * 6.
    const HostLikeVector m = texlib::vecmul(HostLikeVector(1, 2, 3), HostLikeVector(4, 5, 6));
    EXPECT_EQ(m.x, 4.0f);
    EXPECT_EQ(m.y, 10.0f);
    EXPECT_EQ(m.z, 18.0f);
}

TEST(Luminance, WeightsInDouble)
{
    // The weights 0.3, 0.59 and 0.11 sum to 1, so a grey comes back unchanged, and a single full
    // channel gives its own weight narrowed to float.
    EXPECT_EQ(texlib::luminance(Vec3f{0.5f, 0.5f, 0.5f}), 0.5f);
    EXPECT_EQ(texlib::luminance(Vec3f{1, 0, 0}), 0.3f);
    EXPECT_EQ(texlib::luminance(Vec3f{0, 1, 0}), 0.59f);
    EXPECT_EQ(texlib::luminance(Vec3f{0, 0, 1}), 0.11f);
    const Vec3f k{0.2f, 0.7f, 0.9f};
    // For (0.2, 0.7, 0.9) the weighted sum is 0.06 + 0.413 + 0.099 = 0.572, taken in double and
    // narrowed once.
    EXPECT_TRUE(sameBits(texlib::luminance(k),
                         static_cast<float>(0.3 * double(k.x) + 0.59 * double(k.y) + 0.11 * double(k.z))));
}

TEST(FilterWidth, Cases)
{
    // The cases fit the square root of the product floored at 1e-6: 0.04 * 0.01 = 0.0004 gives
    // 0.02, and 0.25 gives 0.5. A zero product gives the floor.
    EXPECT_EQ(texlib::filterwidth(0.0f, 5.0f), static_cast<float>(1e-6));
    EXPECT_NEAR(texlib::filterwidth(0.04f, 0.01f), 0.02f, 1e-9f);
    EXPECT_EQ(texlib::filterwidth(0.25f, 1.0f), 0.5f);
    // Negative product, not-a-number, and a width just at the floor.
    EXPECT_EQ(texlib::filterwidth(-1.0f, 1.0f), static_cast<float>(1e-6));
    EXPECT_EQ(texlib::filterwidth(kNaN, 1.0f), static_cast<float>(1e-6));
    // 1e-12 has a square root of exactly the floor, so it tests the boundary. Infinity passes
    // through unfloored.
    EXPECT_EQ(texlib::filterwidth(1e-12f, 1.0f), static_cast<float>(1e-6));
    EXPECT_EQ(texlib::filterwidth(kInf, 1.0f), kInf);
}

TEST(PulseTrain, NarrowAndWideFilters)
{
    // Narrow filter: 0 on the first half of each period, 1 on the second.
    for (float x : {0.1f, 0.25f, 0.4f, 1.1f, 3.3f, -0.9f})
        EXPECT_NEAR(texlib::pulsetrain(0.5f, 1.0f, x, 0.01f), 0.0f, 1e-4f) << x;
    for (float x : {0.6f, 0.75f, 0.9f, 1.6f, 3.8f, -0.4f})
        EXPECT_NEAR(texlib::pulsetrain(0.5f, 1.0f, x, 0.01f), 1.0f, 1e-4f) << x;
    // A width of many periods averages to 1 - edge/period.
    for (float x : {0.0f, 0.3f, 0.77f, 12.5f}) EXPECT_NEAR(texlib::pulsetrain(0.5f, 1.0f, x, 100.0f), 0.5f, 1e-2f) << x;
    // With edge 1 and period 4, the signal is 1 on three quarters of each period, so a very wide
    // box averages to 0.75.
    EXPECT_NEAR(texlib::pulsetrain(1.0f, 4.0f, 2.0f, 400.0f), 0.75f, 1e-2f);
    // Across an edge the box averages linearly.
    EXPECT_NEAR(texlib::pulsetrain(0.5f, 1.0f, 0.5f, 0.2f), 0.5f, 1e-5f);
    EXPECT_NEAR(texlib::pulsetrain(0.5f, 1.0f, 0.55f, 0.2f), 0.75f, 1e-5f);
}

TEST(ColourSpace, RgbToHsv)
{
    struct Case {
        Vec3f rgb, hsv;
        bool exact;
    };
    // Hue is in degrees, and a grey or black gets hue -1 with saturation 0. Worked case (0.2, 0.4,
    // 0.8): blue is the maximum, so h = 240 + 60 * (0.2 - 0.4) / 0.6 = 220, and s = 0.6 / 0.8 =
    // 0.75.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 1}, true},
        {{0, 1, 1}, {180, 1, 1}, true},
        {{0, 1, 0}, {120, 1, 1}, true},
        {{0, 0, 1}, {240, 1, 1}, true},
        {{1, 0, 1}, {300, 1, 1}, true},
        {{0.5f, 0.5f, 0.5f}, {-1, 0, 0.5f}, true},
        {{0, 0, 0}, {-1, 0, 0}, true},
        {{0.8f, 0.2f, 0.2f}, {0, 0.75f, 0.8f}, false},
        {{0.2f, 0.4f, 0.8f}, {220, 0.75f, 0.8f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb.x << " " << c.rgb.y << " " << c.rgb.z);
        if (c.exact)
            expectVecEq(texlib::rgbtohsv(c.rgb), c.hsv);
        else
            expectVecNear(texlib::rgbtohsv(c.rgb), c.hsv, 2e-5f);
    }
}

TEST(ColourSpace, HsvToRgb)
{
    struct Case {
        Vec3f hsv, rgb;
    };
    // Hue 360 wraps to red, and saturation 0 gives grey whatever the hue, including -1. Worked
    // case for hue 90: sextant 1 with fraction 0.5 gives p = 0.5 and q = 1 - 0.5 * 0.5 = 0.75, so
    // the result is (q, v, p).
    const Case cases[] = {
        {{0, 1, 1}, {1, 0, 0}},
        {{120, 1, 1}, {0, 1, 0}},
        {{360, 1, 1}, {1, 0, 0}},
        {{30, 0, 0.5f}, {0.5f, 0.5f, 0.5f}},
        {{90, 0.5f, 1}, {0.75f, 1, 0.5f}},
        {{-1, 0, 0.25f}, {0.25f, 0.25f, 0.25f}},
        {{240, 1, 1}, {0, 0, 1}},
        {{330, 1, 1}, {1, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hsv.x << " " << c.hsv.y << " " << c.hsv.z);
        expectVecEq(texlib::hsvtorgb(c.hsv), c.rgb);
    }
}

TEST(ColourSpace, RoundTrip)
{
    // Eight steps per channel give 512 colours, including the greys and black whose hue comes back
    // as -1.
    const float steps[] = {0.0f, 0.05f, 0.2f, 0.33f, 0.5f, 0.71f, 0.9f, 1.0f};
    for (float r : steps)
        for (float g : steps)
            for (float b : steps) {
                const Vec3f k{r, g, b};
                SCOPED_TRACE(testing::Message() << r << " " << g << " " << b);
                expectVecNear(texlib::hsvtorgb(texlib::rgbtohsv(k)), k, 1e-6f);
            }
}

// A hue that is not finite has no sextant number; it takes the last case,
// (v, p, q) with p = (1 - s) v.
TEST(ColourSpace, NonFiniteHueTakesTheLastCase)
{
    for (float h : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(testing::Message() << "hue " << h);
        const Vec3f c = texlib::hsvtorgb(Vec3f{h, 0.5f, 0.8f});
        EXPECT_EQ(c.x, 0.8f);
        EXPECT_EQ(c.y, 0.5f * 0.8f);
    }
    // A colour with a non-finite channel reaches it through the balance.
    const Vec3f c = texlib::colorbalance(Vec3f{kInf, 0.2f, 0.1f}, 10.0f, 0.0f, 0.0f);
    EXPECT_TRUE(std::isnan(c.x) || std::isinf(c.x));
    // Huge finite hues: the sextant is outside 0..5, so the last case too.
    const Vec3f big = texlib::hsvtorgb(Vec3f{6e20f, 1.0f, 0.5f});
    EXPECT_EQ(big.x, 0.5f);
    EXPECT_EQ(big.y, 0.0f);
    EXPECT_EQ(big.z, 0.5f);
}

TEST(ColourBalance, Cases)
{
    struct Case {
        Vec3f k;
        float dh, ds, dv;
        Vec3f want;
    };
    // The value cases fit a scaling by 1 + dv: 0.4 with dv = 1 becomes 0.8, and 0.5 with dv = 5
    // would be 3, so it is limited to 1 while hue and saturation are kept. Saturation behaves the
    // same way: ds = -1 or -3 gives grey.
    const Case cases[] = {
        {{1, 0, 0}, 120, 0, 0, {0, 1, 0}},
        {{1, 0, 0}, -30, 0, 0, {1, 0, 0.5f}},  // hue 330
        {{0.8f, 0.2f, 0.4f}, 0, -1, 0, {0.8f, 0.8f, 0.8f}},
        {{1, 0, 0}, 360, 0, 0, {1, 0, 0}},  // |offset| >= 360 leaves the hue alone
        {{1, 0, 0}, -400, 0, 0, {1, 0, 0}},
        {{0.4f, 0.4f, 0.4f}, 0, 0, 1, {0.8f, 0.8f, 0.8f}},
        {{0.5f, 0.25f, 0.0f}, 0, 0, 5, {1, 0.5f, 0}},         // brightness limited to 1
        {{0.5f, 0.25f, 0.0f}, 0, -3, 0, {0.5f, 0.5f, 0.5f}},  // saturation limited to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.k.x << " " << c.k.y << " " << c.k.z << " / " << c.dh << " " << c.ds << " "
                                        << c.dv);
        expectVecEq(texlib::colorbalance(c.k, c.dh, c.ds, c.dv), c.want);
    }
    // Checks that the -30 offset lands on hue 330 rather than a negative hue.
    EXPECT_NEAR(texlib::rgbtohsv(texlib::colorbalance(Vec3f{1, 0, 0}, -30.0f, 0.0f, 0.0f)).x, 330.0f, 1e-4f);
    // All offsets 0: the colour comes back bit for bit, whatever it holds.
    const Vec3f odd{-0.0f, kNaN, 7.5f};
    const Vec3f same = texlib::colorbalance(odd, 0.0f, 0.0f, 0.0f);
    // sameBits is needed here because the colour carries both a NaN and a -0.
    EXPECT_TRUE(sameBits(same.x, odd.x) && sameBits(same.y, odd.y) && sameBits(same.z, odd.z));
}

TEST(PointLineDistance, Cases)
{
    struct Case {
        Vec3f a, p;
        float want;
    };
    // In every case the direction a has length 1, and p's distance is taken to the line through
    // the origin along a. For example, (3, 4, 7) lies sqrt(9 + 16) = 5 from the z axis.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 1.0f}, {{1, 0, 0}, {5, 0, 0}, 0.0f}, {{0, 0, 1}, {0, 0, 0}, 0.0f},
        {{0, 1, 0}, {0, 1, 0}, 0.0f}, {{0, 0, 1}, {3, 4, 7}, 5.0f}, {{0.6f, 0.8f, 0}, {0, 0, 2}, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(texlib::ptlinedist(c.a, c.p), c.want, 1e-6f) << c.p.x << " " << c.p.y << " " << c.p.z;
    // The axis-aligned cases also come out exactly, not just within 1e-6.
    EXPECT_EQ(texlib::ptlinedist(Vec3f{1, 0, 0}, Vec3f{5, 0, 0}), 0.0f);
    EXPECT_EQ(texlib::ptlinedist(Vec3f{1, 0, 0}, Vec3f{0, 1, 0}), 1.0f);
}

}  // namespace

// The veining pattern step, called directly.
#include <veiningPattern.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <math.h>

namespace texnode {
namespace {

// The octave loop as written, without the stop at an infinite frequency or a
// zero amplitude.
float referenceAlpha(const Vec3f& q, const VeiningInputs& in)
{
    // The same guard as veiningPattern, so both sides give 0 for degenerate settings.
    if (!(in.octaves >= 1 && in.frequency > 0.0f && in.veinWidth > 0.0f)) return 0.0f;
    const float e = 1.0f - in.veinWidth;
    float k = e * in.veinFalloff;
    // With the defaults, width 0.2 and falloff 0.1, e = 0.8 and k = 0.08.
    if (k < 1.0e-6f) k = 1.0e-6f;
    float f = in.frequency, amp = 1.0f, a = 0.0f;
    for (int i = 0; i < in.octaves; ++i) {
        const float n = texlib::snoise3d(Vec3f{q.x * f, q.y * f, q.z * f + f * in.veinDepth});
        const float t = 1.0f - std::fabs(n);
        // The ridge term is nonzero only where t exceeds e, that is where the noise lies within
        // veinWidth of zero.
        a = a + (1.0f - a) * powf(texlib::smoothstep(e, 1.0f, t), 10.0f) * texlib::smoothstep(k, e, amp * amp);
        // amp is the product of the t values of the earlier octaves, so a fine octave fades where
        // a coarser one was far from a ridge.
        amp = amp * t;
        f = f * 2.0f;
    }
    return a;
}

const Vec3f kPoints[] = {
    {0.3f, 0.4f, 0.5f}, {-0.6f, 0.25f, 0.1f}, {0.0f, 0.0f, 0.0f}, {0.91f, -0.33f, 0.07f}, {0.123f, 0.456f, -0.789f}};

// Each case breaks exactly one guard condition; the sample must be the background colour itself,
// exactly, with alpha 0.
TEST(VeiningPattern, DegenerateSettingsGiveBackground)
{
    struct Case {
        int octaves;
        float frequency, width;
    } cases[] = {{0, 5.0f, 0.2f},  {-2, 5.0f, 0.2f}, {4, 0.0f, 0.2f},
                 {4, -1.0f, 0.2f}, {4, 5.0f, 0.0f},  {4, 5.0f, -0.5f}};
    for (const Case& c : cases) {
        VeiningInputs in;
        in.backgroundColor = {0.3f, 0.6f, 0.9f};
        in.octaves = c.octaves;
        in.frequency = c.frequency;
        in.veinWidth = c.width;
        const Sample s = veiningPattern({0.3f, 0.4f, 0.5f}, in);
        EXPECT_EQ(s.alpha, 0.0f);
        EXPECT_EQ(s.color.x, 0.3f);
        EXPECT_EQ(s.color.y, 0.6f);
        EXPECT_EQ(s.color.z, 0.9f);
    }
}

// The veins as the octave loop gives them, for several settings.
TEST(VeiningPattern, MatchesOctaveLoop)
{
    // Width 1 gives e = 0, and falloff 0 leaves k at its floor. The 60 and 120 octave cases stay
    // short of the overflow point (5 * 2^119 is still finite), so the pattern's early stop must
    // leave these results unchanged.
    struct Case {
        int octaves;
        float width, falloff, depth;
    } cases[] = {{4, 0.2f, 0.1f, 20.0f}, {1, 0.2f, 0.1f, 20.0f}, {10, 0.5f, 0.05f, 3.0f}, {4, 1.0f, 0.1f, 20.0f},
                 {4, 0.2f, 0.0f, 0.0f},  {60, 0.3f, 0.2f, 1.0f}, {120, 0.9f, 0.0f, 2.0f}};
    for (const Case& c : cases) {
        VeiningInputs in;
        in.octaves = c.octaves;
        in.veinWidth = c.width;
        in.veinFalloff = c.falloff;
        in.veinDepth = c.depth;
        for (const Vec3f& q : kPoints) {
            const Sample s = veiningPattern(q, in);
            // Exact equality holds only while the pattern evaluates the same expressions in the
            // same order as the reference.
            ASSERT_EQ(s.alpha, referenceAlpha(q, in)) << c.octaves << " octaves";
            const Vec3f want = texlib::mixclampedvec(in.backgroundColor, in.veinColor, s.alpha);
            ASSERT_EQ(s.color.x, want.x);
            ASSERT_EQ(s.color.y, want.y);
            ASSERT_EQ(s.color.z, want.z);
        }
    }
}

// The first octave always counts in full (amp^2 = 1 >= e): with one octave
// the alpha is the ridge value itself.
TEST(VeiningPattern, FirstOctaveUnweighted)
{
    VeiningInputs in;
    in.octaves = 1;
    int veined = 0;
    for (int i = 0; i < 200; ++i) {
        const Vec3f q{i * 0.01f - 1.0f, 0.25f, 0.5f};
        // Default frequency 5 and depth 20, so z is offset by 5 * 20 = 100.
        const float n = texlib::snoise3d(Vec3f{q.x * 5.0f, q.y * 5.0f, q.z * 5.0f + 5.0f * 20.0f});
        const float ridge = powf(texlib::smoothstep(0.8f, 1.0f, 1.0f - std::fabs(n)), 10.0f);
        ASSERT_EQ(veiningPattern(q, in).alpha, ridge);
        // Counting strong ridges makes sure the sampled line really crosses a vein rather than
        // matching zeros everywhere.
        veined += ridge > 0.5f;
    }
    EXPECT_GT(veined, 0);
}

// k >= 1 weighs every octave with 0.
TEST(VeiningPattern, FalloffBeyondOneHidesVeins)
{
    VeiningInputs in;
    in.veinFalloff = 1.25f;  // e = 0.8, k = 1
    for (const Vec3f& q : kPoints) EXPECT_EQ(veiningPattern(q, in).alpha, 0.0f);
}

// A huge octave count ends once the frequency overflows.
TEST(VeiningPattern, HugeOctaveCountEnds)
{
    VeiningInputs in;
    in.veinFalloff = 0.0f;
    in.veinWidth = 0.9f;
    // Without the stop, INT_MAX octaves would take about two billion iterations; starting from 5,
    // the frequency becomes infinite after about 126 doublings and the loop breaks there.
    in.octaves = INT_MAX;
    for (const Vec3f& q : kPoints) {
        const Sample s = veiningPattern(q, in);
        // Even past overflow the alpha must stay a number in [0, 1].
        EXPECT_FALSE(std::isnan(s.alpha));
        EXPECT_GE(s.alpha, 0.0f);
        EXPECT_LE(s.alpha, 1.0f);
    }
}

}  // namespace
}  // namespace texnode

// The corrosion pattern step, called directly.
#include <corrosionPattern.h>

#include <gtest/gtest.h>

namespace texnode {
namespace {

// This point is shared by the reference, no-octave, zero-filter and wide-filter tests. Its default
// sum is 0.168092.
const Vec3f kQ{0.3f, 0.4f, 0.5f};

// Reference values with the default settings and filter sizes 0.
TEST(CorrosionPattern, ReferenceValues)
{
    // A colour with x = -1 marks a case whose colour is not checked; sum and r are always checked.
    struct Case {
        const char* what;
        Vec3f q;
        float moreMetal, moreRust;
        float sum, r;
        Vec3f color;
    } cases[] = {
        {"defaults", kQ, 0.0f, 0.0f, 0.168092f, 0.742640f, {0.480152f, 0.257360f, 0.257360f}},
        {"more metal", kQ, 0.5f, 0.0f, 0.168092f, 0.477925f, {-1, -1, -1}},
        {"more rust", kQ, 0.0f, 0.5f, 0.168092f, 1.0f, {0.3f, 0.0f, 0.0f}},
        {"second point", {-0.6f, 0.25f, 0.1f}, 0.0f, 0.0f, -0.117114f, 0.327541f, {0.770721f, 0.672459f, 0.672459f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CorrosionInputs in;
        in.moreMetal = c.moreMetal;
        in.moreRust = c.moreRust;
        // The sum depends only on q, octaves and turbulence, so the more-metal and more-rust cases
        // keep the default sum at kQ.
        EXPECT_NEAR(corrosionSum(c.q, 0.0f, 0.0f, in.octaves, in.turbulence), c.sum, 1e-6f);
        const Sample s = corrosionPattern(c.q, 0.0f, 0.0f, in);
        EXPECT_NEAR(s.alpha, c.r, 1e-6f);
        if (c.color.x >= 0.0f) {
            EXPECT_NEAR(s.color.x, c.color.x, 1e-6f);
            EXPECT_NEAR(s.color.y, c.color.y, 1e-6f);
            EXPECT_NEAR(s.color.z, c.color.z, 1e-6f);
        }
    }
}

// Every case fails the guard in corrosionPattern, so the exact metal colour and alpha 0 come back
// even with contrast 1.
TEST(CorrosionPattern, NoOctavesGiveMetal)
{
    struct Case {
        int octaves;
        float turbulence;
    } cases[] = {{0, 0.7f}, {-1, 0.7f}, {5, 0.0f}, {5, -0.3f}};
    for (const Case& c : cases) {
        CorrosionInputs in;
        in.metalColor = {0.9f, 0.8f, 0.7f};
        in.octaves = c.octaves;
        in.turbulence = c.turbulence;
        in.contrast = 1.0f;
        const Sample s = corrosionPattern(kQ, 0.0f, 0.0f, in);
        EXPECT_EQ(s.alpha, 0.0f);
        EXPECT_EQ(s.color.x, 0.9f);
        EXPECT_EQ(s.color.z, 0.7f);
    }
}

// Filter sizes 0: octaves at 1, 2, 4, 8, 16, then the last one at 32 in full.
TEST(CorrosionPattern, SixTermsWithZeroFilter)
{
    // This helper samples noise at kQ scaled by f, the same way corrosionSum scales the point for
    // each octave.
    auto at = [](float f) { return texlib::snoise3d(Vec3f{kQ.x * f, kQ.y * f, kQ.z * f}); };
    float s = 0.0f, a = 1.0f;
    for (float f : {1.0f, 2.0f, 4.0f, 8.0f, 16.0f}) {
        s = s + at(f) * a;
        a = a * 0.7f;
    }
    // With filter sizes 0, the loop stops after 5 octaves at f = 32. t = limit / 32 - 1 is then
    // capped at 1, so the sixth term enters in full with amplitude 0.7^5.
    s = s + (at(32.0f) * 1.0f) * a;
    // EXPECT_EQ is used rather than a tolerance because the reference repeats the same float
    // operations in the same order.
    EXPECT_EQ(corrosionSum(kQ, 0.0f, 0.0f, 5, 0.7f), s);
}

TEST(CorrosionPattern, WideFilters)
{
    // fw >= 1: no term at all, an even mix.
    EXPECT_EQ(corrosionSum(kQ, 1.0f, 1.0f, 5, 0.7f), 0.0f);
    // When fw >= 1, limit = 1 / fw <= 1 = f, so neither the loop nor the fade-in term adds
    // anything.
    EXPECT_EQ(corrosionSum(kQ, 4.0f, 9.0f, 5, 0.7f), 0.0f);
    CorrosionInputs in;
    // A sum of 0 folds to 0, and smoothstep(-0.5, 0.5, 0) gives the 0.5 alpha.
    EXPECT_EQ(corrosionPattern(kQ, 2.0f, 2.0f, in).alpha, 0.5f);
    // 0.5 <= fw < 1: only the last octave, at frequency 1 with weight 1/fw - 1.
    const float fw = texlib::filterwidth(0.8f, 0.8f);
    EXPECT_EQ(corrosionSum(kQ, 0.8f, 0.8f, 5, 0.7f), (texlib::snoise3d(kQ) * (1.0f / fw - 1.0f)) * 1.0f);
}

TEST(CorrosionPattern, Shaping)
{
    struct Case {
        // Worked example: sum -0.25 lies 0.25 of the way from -0.5 to 0.5, so smoothstep gives
        // 3(0.25)² - 2(0.25)³ = 0.15625. With contrast 1, values below 0.5 are squared and values
        // above 0.5 go to 1.
        float sum, moreMetal, moreRust, contrast, r;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.5f},
        {-0.25f, 0.0f, 0.0f, 0.0f, 0.15625f},
        {1.25f, 0.0f, 0.0f, 0.0f, 0.84375f},   // fraction 0.25
        {-1.25f, 0.0f, 0.0f, 0.0f, 0.15625f},  // keeps the sign: -0.25
        {0.0f, 0.5f, 0.0f, 0.0f, 0.0f},        // r <= 0.5 becomes metal
        {0.0f, 0.0f, 0.5f, 0.0f, 1.0f},        // r >= 0.5 becomes rust
        {0.25f, 1.0f, 0.0f, 0.0f, 0.0f},       // more metal 1: all metal
        {-0.25f, 0.0f, 1.0f, 0.0f, 1.0f},      // more rust 1: rust wherever r > 0
        {-0.5f, 0.0f, 1.0f, 0.0f, 0.0f},
        {0.25f, 0.0f, 0.0f, 1.0f, 1.0f},  // contrast 1: above 0.5 to 1
        {-0.25f, 0.0f, 0.0f, 1.0f, 0.15625f * 0.15625f},
        {0.0f, 0.0f, 0.0f, 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sum << " mm " << c.moreMetal << " mr " << c.moreRust << " c "
                                        << c.contrast);
        CorrosionInputs in;
        in.moreMetal = c.moreMetal;
        in.moreRust = c.moreRust;
        in.contrast = c.contrast;
        // Exact equality holds for these inputs; the 0.15625 squared case relies on powf with
        // exponent 2 matching the float product.
        EXPECT_EQ(corrosionCoverage(c.sum, in), c.r);
    }
}

}  // namespace
}  // namespace texnode

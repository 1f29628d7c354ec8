// The compute skeletons' arithmetic and the refresh text, without a host.
#include <refreshText.h>
#include <textureSkeleton.h>

#include <gtest/gtest.h>

#include <cmath>

namespace texnode {
namespace {

// Distinct channels and a non-zero alpha, so each test can tell whether the pattern's output or
// the default colour reached the result.
const Sample kPattern{{0.2f, 0.4f, 0.6f}, 0.25f};

// Exact comparison with no tolerance: a one-bit difference in any channel or in alpha fails.
void expectSample(const Sample& got, const Vec3f& color, float alpha)
{
    EXPECT_EQ(got.color.x, color.x);
    EXPECT_EQ(got.color.y, color.y);
    EXPECT_EQ(got.color.z, color.z);
    EXPECT_EQ(got.alpha, alpha);
}

// The second argument sets the number of blanks between the window test and the brace: 2 gives two
// spaces, 1 gives one.
TEST(RefreshText, ByteForByte)
{
    EXPECT_EQ(refreshText("texture/2d", 2),
              "if( `window -exists createRenderNodeWindow` )  {refreshCreateRenderNodeWindow(\"texture/2d\");}\n");
    EXPECT_EQ(refreshText("texture/3d", 2),
              "if( `window -exists createRenderNodeWindow` )  {refreshCreateRenderNodeWindow(\"texture/3d\");}\n");
    EXPECT_EQ(refreshText("texture/2d", 1),
              "if( `window -exists createRenderNodeWindow` ) {refreshCreateRenderNodeWindow(\"texture/2d\");}\n");
}

// The default-colour path starts at -1e7 exactly, on u or on v.
TEST(Skeleton2D, UndefinedCoordinates)
{
    // -9999999 is the next whole number above -1e7 and is exact in float, so these cases pin the
    // threshold at -1e7 on either coordinate, with -2e7 on both also taking the default path.
    struct Case {
        float u, v;
        bool patternRuns;
    } cases[] = {{-1.0e7f, 0.5f, false},    {0.5f, -1.0e7f, false},    {-2.0e7f, -2.0e7f, false},
                 {-9999999.0f, 0.5f, true}, {0.5f, -9999999.0f, true}, {0.0f, 0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        // Filter 2 with offset 0.5 would turn 0.25 into 1, so sizes left unchanged show that no
        // update happened.
        float fsx = 0.25f, fsy = 0.5f;
        bool ran = false;
        Tail tail;
        // A non-zero offset, so an alpha of exactly 0 shows the tail was not applied.
        tail.alphaOffset = 0.3f;
        // run2D calls the lambda only when the pattern runs; `ran` records whether it did.
        const Sample s = run2D(c.u, c.v, fsx, fsy, 2.0f, 0.5f, tail, [&] {
            ran = true;
            return kPattern;
        });
        EXPECT_EQ(ran, c.patternRuns);
        if (!c.patternRuns) {
            // No gain, offset or filter-size update on this path.
            expectSample(s, tail.defaultColor, 0.0f);
            EXPECT_EQ(fsx, 0.25f);
            EXPECT_EQ(fsy, 0.5f);
        }
    }
}

TEST(Skeleton2D, DefaultColourPathIgnoresTail)
{
    Tail tail;
    tail.defaultColor = {0.1f, 0.6f, 0.9f};
    tail.colorGain = {2.0f, 2.0f, 2.0f};
    tail.colorOffset = {0.5f, 0.5f, 0.5f};
    // Every tail setting is far from neutral, so any that leaked into the default path would
    // change the result.
    tail.alphaGain = 3.0f;
    tail.alphaOffset = 0.7f;
    tail.invert = true;
    float fsx = 0.0f, fsy = 0.0f;
    // Fails the test if run2D ever calls the pattern for these coordinates.
    auto never = [] {
        ADD_FAILURE() << "pattern ran";
        return kPattern;
    };
    // alpha-is-luminance off: alpha 0 even with an offset; invert changes nothing.
    expectSample(run2D(-1.0e7f, 0.0f, fsx, fsy, 1.0f, 0.0f, tail, never), tail.defaultColor, 0.0f);
    // Alpha becomes the default colour's luminance, still without alpha gain 3 or offset 0.7.
    tail.alphaIsLuminance = true;
    expectSample(run2D(-1.0e7f, 0.0f, fsx, fsy, 1.0f, 0.0f, tail, never), tail.defaultColor,
                 texlib::luminance(tail.defaultColor));
}

// Each case fits size × filter + offset: 0.25 × 2 + 0.5 = 1, 0.25 × 1 + 0 = 0.25, 0.3 × 0 + 0 = 0.
TEST(Skeleton2D, FilterSizeUpdateSeenByPattern)
{
    struct Case {
        float filter, offset, size, expected;
    } cases[] = {{1.0f, 0.0f, 0.25f, 0.25f}, {2.0f, 0.5f, 0.25f, 1.0f}, {0.0f, 0.0f, 0.3f, 0.0f}};
    for (const Case& c : cases) {
        float fsx = c.size, fsy = c.size;
        // Starts at -1, so a pattern that never ran cannot pass.
        float seenX = -1.0f, seenY = -1.0f;
        // The lambda captures fsx and fsy by reference, so it reads whatever run2D wrote before
        // calling it.
        run2D(0.5f, 0.5f, fsx, fsy, c.filter, c.offset, Tail(), [&] {
            seenX = fsx;
            seenY = fsy;
            return kPattern;
        });
        EXPECT_EQ(seenX, c.expected);
        EXPECT_EQ(seenY, c.expected);
        EXPECT_EQ(fsx, c.expected);  // written back for later reads
    }
}

TEST(Skeleton2D, TailOrder)
{
    const float lum = texlib::luminance(kPattern.color);
    struct Case {
        bool ail, invert;
        Vec3f color;
        float alpha;  // before gain and offset
    } cases[] = {
        {false, false, kPattern.color, kPattern.alpha},
        {true, false, kPattern.color, lum},
        {false, true, {1.0f - 0.2f, 1.0f - 0.4f, 1.0f - 0.6f}, 1.0f - kPattern.alpha},
        // Luminance first, then invert: 1 - L.
        {true, true, {1.0f - 0.2f, 1.0f - 0.4f, 1.0f - 0.6f}, 1.0f - lum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ail " << c.ail << " invert " << c.invert);
        Tail tail;
        tail.alphaIsLuminance = c.ail;
        tail.invert = c.invert;
        tail.colorGain = {2.0f, 0.5f, 1.0f};
        tail.colorOffset = {0.125f, 0.0f, -0.25f};
        tail.alphaGain = 0.5f;
        tail.alphaOffset = 0.25f;
        float fsx = 0.0f, fsy = 0.0f;
        // Coordinates 0, 0 take the pattern path; filter 1 and offset 0 keep the sizes as they
        // are.
        const Sample s = run2D(0.0f, 0.0f, fsx, fsy, 1.0f, 0.0f, tail, [] { return kPattern; });
        expectSample(s, {c.color.x * 2.0f + 0.125f, c.color.y * 0.5f + 0.0f, c.color.z * 1.0f - 0.25f},
                     c.alpha * 0.5f + 0.25f);
    }
}

// ---------------------------------------------------------------------------

Sample run3DAt(const Vec3f& q, bool wrap, float blend, const Options3D& options, const Tail& tail, bool* ran = nullptr)
{
    // Always returns kPattern from the pattern step; `ran` may be null when the caller does not
    // care whether it ran.
    return run3D(q, wrap, blend, options, tail, [&] {
        if (ran) *ran = true;
        return kPattern;
    });
}

// Under `common` a coordinate of magnitude exactly 1 already counts as outside; under `strict`
// only beyond 1, as the pairs at 1 and 1.0001 show.
TEST(Skeleton3D, OutsideTest)
{
    const Options3D common{true, false, false};
    const Options3D strict{false, true, false};
    Tail tail;
    tail.defaultColor = {0.2f, 0.3f, 0.9f};
    // Outside, the result is the default colour, with its luminance as alpha.
    const Sample outside{tail.defaultColor, texlib::luminance(tail.defaultColor)};
    struct Case {
        Vec3f q;
        bool strict;
        bool outside;
    } cases[] = {
        {{1.0f, 0.0f, 0.0f}, false, true},    {{0.0f, -1.0f, 0.0f}, false, true},   {{0.0f, 0.0f, 1.0f}, false, true},
        {{0.999f, 0.0f, 0.0f}, false, false}, {{1.0f, 0.0f, 0.0f}, true, false},    {{-1.0f, -1.0f, 1.0f}, true, false},
        {{1.0001f, 0.0f, 0.0f}, true, true},  {{0.0f, 0.0f, -1.0001f}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.q.x << " " << c.q.y << " " << c.q.z << " strict " << c.strict);
        bool ran = false;
        // Outside, the alpha is the luminance whatever alpha-is-luminance says.
        const Sample s = run3DAt(c.q, false, 0.0f, c.strict ? strict : common, tail, &ran);
        EXPECT_EQ(ran, !c.outside);
        if (c.outside)
            expectSample(s, outside.color, outside.alpha);
        else
            expectSample(s, kPattern.color, kPattern.alpha);  // blend 0: unfaded
    }
}

TEST(Skeleton3D, WrapSkipsOutsideTestAndFade)
{
    bool ran = false;
    // With wrap on, a point far outside the cube, and blend 1 near a face, the pattern still runs
    // and is returned unfaded.
    const Sample s = run3DAt({5.0f, -7.0f, 0.99f}, true, 1.0f, Options3D(), Tail(), &ran);
    EXPECT_TRUE(ran);
    expectSample(s, kPattern.color, kPattern.alpha);
}

TEST(Skeleton3D, EdgeFade)
{
    Tail tail;
    tail.defaultColor = {0.9f, 0.1f, 0.3f};
    // Centre: every ratio is 1, every weight (cos 2pi + 1) / 2 = 1, F = 0.
    EXPECT_EQ(fadeFactor({0.0f, 0.0f, 0.0f}, 1.0f, false), 0.0f);
    EXPECT_EQ(fadeFactor({0.0f, 0.0f, 0.0f}, 1.0f, true), 0.0f);
    expectSample(run3DAt({0.0f, 0.0f, 0.0f}, false, 1.0f, Options3D(), tail), kPattern.color, kPattern.alpha);
    // blend 0 (or below): no fade anywhere.
    EXPECT_EQ(fadeFactor({0.99f, 0.99f, 0.99f}, 0.0f, false), 0.0f);
    EXPECT_EQ(fadeFactor({0.99f, 0.99f, 0.99f}, -1.0f, false), 0.0f);
    // Near a face F approaches 1, and the output the default colour with alpha 0.
    const float nearFace = fadeFactor({0.99f, 0.0f, 0.0f}, 1.0f, false);
    EXPECT_GT(nearFace, 0.999f);
    EXPECT_LT(nearFace, 1.0f);
    // With F near 1, colour moves to the default and alpha to 0.
    const Sample s = run3DAt({0.99f, 0.0f, 0.0f}, false, 1.0f, Options3D(), tail);
    EXPECT_NEAR(s.color.x, tail.defaultColor.x, 1e-3f);
    EXPECT_NEAR(s.color.y, tail.defaultColor.y, 1e-3f);
    EXPECT_NEAR(s.alpha, 0.0f, 1e-3f);
    // Halfway in along one axis with blend 1: r = 0.5, w = (cos 1.5pi + 1) / 2.
    EXPECT_NEAR(fadeFactor({0.5f, 0.0f, 0.0f}, 1.0f, false), 0.5f, 1e-6f);
}

// The strict test counts a face as inside: there the fade is exactly 1, so
// the output is the raw default colour and alpha 0.
TEST(Skeleton3D, StrictFaceFadesFully)
{
    Tail tail;
    tail.defaultColor = {0.25f, 0.5f, 0.75f};
    tail.colorGain = {3.0f, 3.0f, 3.0f};  // gain and offset do not reach the default colour
    tail.colorOffset = {1.0f, 1.0f, 1.0f};
    tail.alphaOffset = 0.5f;
    const Options3D strict{false, true, false};
    // On the face the ratio is 0, the weight (cos π + 1) / 2 = 0, so F is exactly 1.
    EXPECT_EQ(fadeFactor({1.0f, 0.0f, 0.0f}, 0.5f, false), 1.0f);
    expectSample(run3DAt({1.0f, 0.0f, 0.0f}, false, 0.5f, strict, tail), tail.defaultColor, 0.0f);
    // Any coordinate at magnitude 1 (here x = -1) counts as a face, even when the other axes are
    // off centre.
    expectSample(run3DAt({-1.0f, 0.2f, 0.0f}, false, 1.0f, strict, tail), tail.defaultColor, 0.0f);
}

// The edge ratio in double can differ from the float one in the last bit.
TEST(Skeleton3D, DoubleEdgeRatio)
{
    int differing = 0;
    // 1999 values of c strictly between 0 and 1, with blend 0.7, giving ratios both below and
    // above 1.
    for (int i = 1; i < 2000; ++i) {
        const float c = static_cast<float>(i) / 2000.0f;
        const float blend = 0.7f;
        const float rf = (1.0f - std::fabs(c)) / blend;
        const float rd = static_cast<float>((1.0 - static_cast<double>(std::fabs(c))) / static_cast<double>(blend));
        // Reference weight: the ratio is clamped at 1, and the cosine argument is formed in
        // double, then cast to float.
        auto weight = [](float r) {
            if (r > 1.0f) r = 1.0f;
            return (std::cos(static_cast<float>(static_cast<double>(r + 1.0f) * 3.141592653589793)) + 1.0f) * 0.5f;
        };
        // The last argument selects the ratio computed in float (false) or in double (true); each
        // must match its reference bit for bit.
        ASSERT_EQ(edgeWeight(c, blend, false), weight(rf));
        ASSERT_EQ(edgeWeight(c, blend, true), weight(rd));
        if (rf != rd) ++differing;
    }
    // At least one c must give different float and double ratios, so the two paths are shown to
    // differ.
    EXPECT_GT(differing, 0);
}

}  // namespace
}  // namespace texnode

// The hoopBands plug-in loaded in the host: registration data, refresh text,
// values through the node against the pattern step, the size cap, parallel
// evaluation.
#include <textureCases.h>
#include <textureSuite.h>

#include "ringsPattern.h"

#include <gtest/gtest.h>

#include <tuple>

namespace texhost {
namespace {

const Plugin kRings{"hoopBands", "rings", 0x105343, "texture/2d", "Corlen", "Hevra4.0", "201600", 2};

std::vector<AttributeData> expectedAttributes()
{
    std::vector<AttributeData> want = commonRows(CommonBlock());
    const char* const bg[3][2] = {
        {"backgroundColorR", "bgr"}, {"backgroundColorG", "bgg"}, {"backgroundColorB", "bgb"}};
    const char* const rc[3][2] = {{"ringColorR", "rcr"}, {"ringColorG", "rcg"}, {"ringColorB", "rcb"}};
    colourRows(want, "backgroundColor", "bg", bg, 0, 0, 0, "SKRWC", 1);
    colourRows(want, "ringColor", "rc", rc, 1, 1, 1, "SKRWC", 1);
    want.push_back(soft(row("numberOfSizes", "nos", "int", {10}, "SKRW", 1), 0, 30));
    want.push_back(hard(row("percentage", "pct", "float", {0.45}, "SKRW", 1), 0, 1));
    want.push_back(softFloat("maxRadius", "maxr", 0.1, 0, 1));
    want.push_back(softFloat("ringSizeRate", "rsr", 0.0, 0, 1));
    want.push_back(softFloat("seedValue", "s", 0.0, 0, 1));
    want.push_back(softFloat("maxWidth", "wid", 0.02, 0, 0.5));
    want.push_back(row("uniformWidth", "uw", "bool", {1}, "SKRW", 1));
    want.push_back(softFloat("uFrequency", "ufq", 1.0, 1, 100));
    want.push_back(softFloat("vFrequency", "vfq", 1.0, 1, 100));
    want.push_back(softFloat("uOffset", "uoff", 0.1, 0, 1));
    want.push_back(softFloat("vOffset", "voff", 0.1, 0, 1));
    want.push_back(softFloat("edgeFalloff", "ef", 0.5, 0, 1));
    want.push_back(row("uniformFalloff", "uf", "bool", {1}, "SKRW", 1));
    return want;
}

const TextureCase kHoopBandsCase{kRings, CommonBlock(), expectedAttributes, {{"uFrequency", {4}}, {"vFrequency", {4}}}};

INSTANTIATE_TEST_SUITE_P(HoopBands, TexturePlugin, testing::Values(&kHoopBandsCase), caseName);

using Case = Case2D<rings::Params>;

// The filter inputs keep their defaults (the pattern reads no filter size).
void setInputs(Node* n, const Case& c)
{
    ASSERT_NO_FATAL_FAILURE(setCommonInputs(n, c, FilterInputs::left));
    const rings::Params& p = c.own;
    ASSERT_TRUE(setValues(n, "backgroundColor", rgb(p.backgroundColor)));
    ASSERT_TRUE(setValues(n, "ringColor", rgb(p.ringColor)));
    ASSERT_TRUE(setValues(n, "numberOfSizes", {static_cast<double>(p.numberOfSizes)}));
    ASSERT_TRUE(setValues(n, "percentage", {p.percentage}));
    ASSERT_TRUE(setValues(n, "maxRadius", {p.maxRadius}));
    ASSERT_TRUE(setValues(n, "ringSizeRate", {p.ringSizeRate}));
    ASSERT_TRUE(setValues(n, "seedValue", {p.seedValue}));
    ASSERT_TRUE(setValues(n, "maxWidth", {p.maxWidth}));
    ASSERT_TRUE(setValues(n, "uniformWidth", {p.uniformWidth ? 1.0 : 0.0}));
    ASSERT_TRUE(setValues(n, "uFrequency", {p.uFrequency}));
    ASSERT_TRUE(setValues(n, "vFrequency", {p.vFrequency}));
    ASSERT_TRUE(setValues(n, "uOffset", {p.uOffset}));
    ASSERT_TRUE(setValues(n, "vOffset", {p.vOffset}));
    ASSERT_TRUE(setValues(n, "edgeFalloff", {p.edgeFalloff}));
    ASSERT_TRUE(setValues(n, "uniformFalloff", {p.uniformFalloff ? 1.0 : 0.0}));
}

Result direct(const Case& c)
{
    return direct2D(c, [&](float, float) { return rings::pattern(c.u, c.v, c.own); });
}

TEST(HoopBands, NodeMatchesThePatternStep)
{
    PluginScope p(kRings.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("rings");
    std::vector<Case> cases;
    for (float u : {0.13f, 0.5f, 0.87f, -0.4f})
        for (float v : {0.21f, 0.66f}) cases.emplace_back("defaults", u, v);
    // Big overlapping rings: the alpha keeps the sum, the colour saturates.
    for (float u : {0.1f, 0.35f, 0.6f}) {
        Case c("overlapping rings", u, 0.45f);
        c.own.percentage = 1.0f;
        c.own.maxRadius = 0.45f;
        c.own.maxWidth = 0.3f;
        c.own.edgeFalloff = 0.05f;
        c.own.ringColor = {0.9f, 0.8f, 0.7f};
        c.tail.alphaGain = 0.5f;
        c.tail.alphaOffset = 0.125f;
        cases.push_back(c);
    }
    // Sizes that shrink, with widths and falloffs of their own: (0.175, 0.825)
    // lies on the soft edge of a smaller ring (a value strictly between 0 and
    // 1) and (0.225, 0.275) where rings of several sizes overlap, so the size
    // rate and both uniform switches show in the result.
    for (const auto& [u, v] : {std::pair{0.3f, 0.8f}, std::pair{0.175f, 0.825f}, std::pair{0.225f, 0.275f}}) {
        Case shrink("shrinking sizes, luminance and invert", u, v);
        shrink.own.uniformWidth = false;
        shrink.own.uniformFalloff = false;
        shrink.own.ringSizeRate = 0.5f;
        shrink.own.percentage = 0.9f;
        shrink.own.maxRadius = 0.45f;
        shrink.own.maxWidth = 0.3f;
        shrink.own.edgeFalloff = 0.3f;
        shrink.tail.alphaIsLuminance = true;
        shrink.tail.invert = true;
        cases.push_back(shrink);
    }
    Case edge("soft edge", 0.175f, 0.825f);
    edge.own = cases.back().own;
    cases.push_back(edge);
    // Every own input away from its default, each to a value of its own (one
    // uniform switch on, the other off): (0.05189, 0.936219) and (0.05724,
    // 0.931654) lie on the edges of shrunk rings, where the switches show; with
    // a size rate of 0, one size more would put a ring on (0.67142, 0.407592),
    // so the count shows.
    for (const auto& [u, v, rate] :
         {std::tuple{0.17f, 0.29f, 0.6f}, std::tuple{0.43f, 0.71f, 0.6f}, std::tuple{0.64f, 0.38f, 0.6f},
          std::tuple{0.86f, 0.93f, 0.6f}, std::tuple{0.05189f, 0.936219f, 0.6f}, std::tuple{0.05724f, 0.931654f, 0.6f},
          std::tuple{0.67142f, 0.407592f, 0.0f}}) {
        Case c("own inputs", u, v);
        c.own.backgroundColor = {0.2f, 0.5f, 0.7f};
        c.own.ringColor = {0.9f, 0.3f, 0.1f};
        c.own.numberOfSizes = 6;
        c.own.percentage = 0.85f;
        c.own.maxRadius = 0.3f;
        c.own.maxWidth = 0.2f;
        c.own.ringSizeRate = rate;
        c.own.seedValue = 0.3f;
        c.own.uniformWidth = true;
        c.own.uFrequency = 2.0f;
        c.own.vFrequency = 3.0f;
        c.own.uOffset = 0.2f;
        c.own.vOffset = 0.3f;
        c.own.edgeFalloff = 0.7f;
        c.own.uniformFalloff = false;
        cases.push_back(c);
    }
    Case none("no sizes", 0.3f, 0.3f);
    none.own.numberOfSizes = 0;
    none.own.backgroundColor = {0.2f, 0.4f, 0.6f};
    none.tail.colorGain = {2.0f, 1.0f, 0.5f};
    none.tail.colorOffset = {0.1f, 0.1f, 0.1f};
    none.tail.alphaOffset = 0.3f;
    cases.push_back(none);
    expectNodeMatches(n, cases, setInputs, direct);
    setInputs(n, edge);
    const Result soft = evaluate(n);
    EXPECT_GT(soft.alpha, 0.0f);
    EXPECT_LT(soft.alpha, 1.0f);
    // No sizes: the background colour through gain and offset, alpha the offset.
    setInputs(n, none);
    const Result r = evaluate(n);
    EXPECT_EQ(r.r, 0.2f * 2.0f + 0.1f);
    EXPECT_EQ(r.g, 0.4f * 1.0f + 0.1f);
    EXPECT_EQ(r.b, 0.6f * 0.5f + 0.1f);
    EXPECT_EQ(r.alpha, 0.3f);
}

TEST(HoopBands, HugeSizeCountThroughTheNode)
{
    // numberOfSizes at the int maximum with percentage 1: the evaluation ends
    // (at the cap) with the same result as at the cap.
    rings::Params atCap;
    atCap.percentage = 1.0f;
    atCap.numberOfSizes = rings::kMaxSizes;
    expectHugeSizeCountEndsAtTheCap(
        kRings, [&](float u, float v) { return rings::pattern(u, v, atCap); },
        [](const Result& r, const texnode::Sample& want) { return sameBits(r.r, want.color.x); });
}

}  // namespace
}  // namespace texhost

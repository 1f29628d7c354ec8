// The maculeDots plug-in loaded in the host: registration data (the colours
// affect outAlpha too), refresh text, values through the node against the
// pattern step, the layer cap, a fresh alpha after a colour change, parallel
// evaluation.
#include <textureCases.h>
#include <textureSuite.h>

#include "frecklesPattern.h"

#include <gtest/gtest.h>

namespace texhost {
namespace {

const Plugin kFreckles{"maculeDots", "freckles", 0x105342, "texture/2d", "Corlen", "Hevra4.0", "201600", 2};

std::vector<AttributeData> expectedAttributes()
{
    std::vector<AttributeData> want = commonRows(CommonBlock());
    const char* const bg[3][2] = {
        {"backgroundColorR", "bgr"}, {"backgroundColorG", "bgg"}, {"backgroundColorB", "bgb"}};
    const char* const fc[3][2] = {{"frecklesColorR", "fr"}, {"frecklesColorG", "fg"}, {"frecklesColorB", "fb"}};
    // backgroundColor leaves readable and writable to the host (on).
    colourRows(want, "backgroundColor", "bg", bg, 1, 1, 1, "SKRWC", 1);
    colourRows(want, "frecklesColor", "fc", fc, 0, 0, 0, "SKRWC", 1);
    want.push_back(softFloat("uFrequency", "uf", 1.0, 0, 20));
    want.push_back(softFloat("vFrequency", "vf", 1.0, 0, 20));
    want.push_back(softFloat("uOffset", "uo", 0.05, 0, 0.5));
    want.push_back(softFloat("vOffset", "vo", 0.05, 0, 0.5));
    want.push_back(softFloat("maxRadius", "mra", 0.1, 0, 0.5));
    want.push_back(softFloat("frecklesSizeRate", "fsr", 0.0, 0, 1));
    want.push_back(softFloat("seedValue", "sv", 0.0, 0, 0.5));
    want.push_back(soft(row("numberOfSizes", "nos", "int", {8}, "SKRW", 1), 0, 30));
    want.push_back(hard(row("percentage", "pct", "float", {0.5}, "SKRW", 1), 0, 1));
    want.push_back(softFloat("edgeFalloff", "ef", 0.1, 0, 1));
    want.push_back(row("uniformFalloff", "ufa", "bool", {1}, "SKRW", 1));
    return want;
}

// The colours and their children affect outAlpha as well as outColor, as
// every own input does: with alpha-is-luminance the alpha is the luminance
// of the mixed colour.
const TextureCase kMaculeDotsCase{
    kFreckles, CommonBlock(), expectedAttributes, {{"uFrequency", {4}}, {"vFrequency", {4}}}};

INSTANTIATE_TEST_SUITE_P(MaculeDots, TexturePlugin, testing::Values(&kMaculeDotsCase), caseName);

TEST(MaculeDots, BackgroundColourLeavesReadableAndWritableToTheHost)
{
    // The common block makes 13 setReadable calls; frecklesColor and the 11
    // numbers one each, backgroundColor none.
    hevra::hooks::arm("HFnAttribute::setReadable", 1 << 30);
    {
        PluginScope p(kFreckles.plugin);
        ASSERT_TRUE(p.loaded()) << p.error();
        EXPECT_EQ(hevra::hooks::callsSeen("HFnAttribute::setReadable"), 13 + 1 + 11);
    }
    hevra::hooks::disarmAll();
}

TEST(MaculeDots, ColourChangeRefreshesTheLuminanceAlpha)
{
    PluginScope p(kFreckles.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("freckles");
    ASSERT_TRUE(setValues(n, "alphaIsLuminance", {1}));
    ASSERT_TRUE(setValues(n, "uvCoord", {0.31, 0.77}));
    const struct {
        const char* attribute;
        std::vector<double> value;
        float luminance;  // of the new background colour, where no spot covers
    } changes[] = {{"backgroundColor", {0.2, 0.4, 0.6}, 0.3f * 0.2f + 0.59f * 0.4f + 0.11f * 0.6f},
                   {"backgroundColorG", {0.0}, 0.3f * 0.2f + 0.11f * 0.6f},
                   {"frecklesColor", {1, 1, 1}, -1.0f},
                   {"frecklesColorB", {0.5}, -1.0f}};
    ASSERT_TRUE(setValues(n, "percentage", {0}));  // no spots: the background shows
    Result before = evaluate(n);
    EXPECT_EQ(before.alpha, 1.0f);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.attribute);
        ASSERT_TRUE(setValues(n, c.attribute, c.value));
        EXPECT_TRUE(isDirty(n, "outAlpha"));
        EXPECT_TRUE(isDirty(n, "outColor"));
        const Result after = evaluate(n);
        if (c.luminance >= 0.0f) {
            EXPECT_NEAR(after.alpha, c.luminance, 1e-6f);
        }
        EXPECT_FALSE(isDirty(n, "outAlpha"));
    }
    // With spots everywhere a freckle colour change moves the alpha.
    ASSERT_TRUE(setValues(n, "percentage", {1}));
    ASSERT_TRUE(setValues(n, "maxRadius", {0.5}));
    ASSERT_TRUE(setValues(n, "frecklesColor", {0, 0, 0}));
    before = evaluate(n);
    ASSERT_TRUE(setValues(n, "frecklesColor", {1, 1, 1}));
    EXPECT_TRUE(isDirty(n, "outAlpha"));
    EXPECT_NE(evaluate(n).alpha, before.alpha);
}

using Case = Case2D<freckles::Params>;

// The filter inputs keep their defaults (the pattern reads no filter size).
void setInputs(Node* n, const Case& c)
{
    ASSERT_NO_FATAL_FAILURE(setCommonInputs(n, c, FilterInputs::left));
    const freckles::Params& p = c.own;
    ASSERT_TRUE(setValues(n, "backgroundColor", rgb(p.backgroundColor)));
    ASSERT_TRUE(setValues(n, "frecklesColor", rgb(p.frecklesColor)));
    ASSERT_TRUE(setValues(n, "uFrequency", {p.uFrequency}));
    ASSERT_TRUE(setValues(n, "vFrequency", {p.vFrequency}));
    ASSERT_TRUE(setValues(n, "uOffset", {p.uOffset}));
    ASSERT_TRUE(setValues(n, "vOffset", {p.vOffset}));
    ASSERT_TRUE(setValues(n, "maxRadius", {p.maxRadius}));
    ASSERT_TRUE(setValues(n, "frecklesSizeRate", {p.frecklesSizeRate}));
    ASSERT_TRUE(setValues(n, "seedValue", {p.seedValue}));
    ASSERT_TRUE(setValues(n, "numberOfSizes", {static_cast<double>(p.numberOfSizes)}));
    ASSERT_TRUE(setValues(n, "percentage", {p.percentage}));
    ASSERT_TRUE(setValues(n, "edgeFalloff", {p.edgeFalloff}));
    ASSERT_TRUE(setValues(n, "uniformFalloff", {p.uniformFalloff ? 1.0 : 0.0}));
}

Result direct(const Case& c)
{
    return direct2D(c, [&](float, float) { return freckles::pattern(c.u, c.v, c.own); });
}

TEST(MaculeDots, NodeMatchesThePatternStep)
{
    PluginScope p(kFreckles.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("freckles");
    std::vector<Case> cases;
    for (float u : {0.13f, 0.5f, 0.87f, -0.4f})
        for (float v : {0.21f, 0.66f}) cases.emplace_back("defaults", u, v);
    for (float u : {0.1f, 0.35f, 0.6f}) {
        Case c("big soft spots, luminance and invert", u, 0.45f);
        c.own.percentage = 1.0f;
        c.own.maxRadius = 0.45f;
        c.own.edgeFalloff = 0.8f;
        c.own.frecklesSizeRate = 0.5f;
        c.own.uniformFalloff = false;
        c.own.frecklesColor = {0.9f, 0.3f, 0.1f};
        c.tail.alphaIsLuminance = true;
        c.tail.invert = true;
        cases.push_back(c);
    }
    // Every own input away from its default, each to a value of its own, with
    // spots of several sizes overlapping on their soft edges.
    for (const auto& [u, v] : {std::pair{0.17f, 0.29f}, std::pair{0.43f, 0.71f}, std::pair{0.64f, 0.38f},
                               std::pair{0.86f, 0.93f}, std::pair{0.10111f, 0.894221f}}) {
        Case c("own inputs", u, v);
        c.own.backgroundColor = {0.2f, 0.5f, 0.7f};
        c.own.frecklesColor = {0.9f, 0.3f, 0.1f};
        c.own.uFrequency = 2.0f;
        c.own.vFrequency = 3.0f;
        c.own.uOffset = 0.1f;
        c.own.vOffset = 0.25f;
        c.own.maxRadius = 0.15f;
        c.own.frecklesSizeRate = 0.4f;
        c.own.seedValue = 0.6f;
        c.own.numberOfSizes = 5;
        c.own.percentage = 0.8f;
        c.own.edgeFalloff = 0.6f;
        c.own.uniformFalloff = false;
        cases.push_back(c);
    }
    Case none("no radius", 0.3f, 0.3f);
    none.own.maxRadius = 0.0f;
    none.own.backgroundColor = {0.2f, 0.4f, 0.6f};
    none.tail.colorGain = {2.0f, 1.0f, 0.5f};
    none.tail.colorOffset = {0.1f, 0.1f, 0.1f};
    none.tail.alphaOffset = 0.3f;
    cases.push_back(none);
    expectNodeMatches(n, cases, setInputs, direct);
    setInputs(n, none);
    const Result r = evaluate(n);
    EXPECT_EQ(r.r, 0.2f * 2.0f + 0.1f);
    EXPECT_EQ(r.b, 0.6f * 0.5f + 0.1f);
    EXPECT_EQ(r.alpha, 0.3f);
}

TEST(MaculeDots, HugeLayerCountThroughTheNode)
{
    freckles::Params atCap;
    atCap.percentage = 1.0f;
    atCap.numberOfSizes = freckles::kMaxSizes;
    expectHugeSizeCountEndsAtTheCap(
        kFreckles, [&](float u, float v) { return freckles::pattern(u, v, atCap); },
        [](const Result& r, const texnode::Sample& want) { return sameBits(r.g, want.color.y); });
}

}  // namespace
}  // namespace texhost

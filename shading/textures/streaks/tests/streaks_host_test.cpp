// The dripLines plug-in loaded in the host: registration data (uCoord, vCoord
// and uvCoord keep their last value on disconnection), refresh text, values
// through the node against the pattern step, the filter-size update,
// parallel evaluation.
#include <textureCases.h>
#include <textureSuite.h>
#include "scene/Edit.h"

#include "streaksPattern.h"

#include <gtest/gtest.h>

namespace texhost {
namespace {

using hevra::scene::PlugRef;
using hevra::scene::Scene;

const Plugin kStreaks{"dripLines", "streaks", 0x105345, "texture/2d", "Corlen", "Hevra4.0", "201600", 2};

std::vector<AttributeData> expectedAttributes()
{
    std::vector<AttributeData> want = commonRows(CommonBlock());
    const char* const bg[3][2] = {
        {"backgroundColorR", "bgr"}, {"backgroundColorG", "bgg"}, {"backgroundColorB", "bgb"}};
    const char* const sk[3][2] = {{"streakColorR", "skr"}, {"streakColorG", "skg"}, {"streakColorB", "skb"}};
    colourRows(want, "backgroundColor", "bg", bg, 1, 1, 1, "SKRWC", 1);
    colourRows(want, "streakColor", "skc", sk, 0, 0, 0, "SKRWC", 1);
    // uCoord, vCoord and uvCoord: disconnect behaviour 2, as the common rows say.
    want.push_back(soft(row("frequency", "fq", "float", {50.0}, "SKRW", 1), 0, 300));
    want.push_back(soft(row("length", "len", "float", {200.0}, "SKRW", 1), 0, 500));
    want.push_back(soft(row("octaves", "oct", "int", {6}, "SKRW", 1), 1, 6));
    want.push_back(soft(row("moreStreaks", "st", "float", {0.0}, "SKRW", 1), 0, 1));
    want.push_back(soft(row("moreSpace", "sp", "float", {0.0}, "SKRW", 1), 0, 1));
    return want;
}

const TextureCase kDripLinesCase{
    kStreaks, CommonBlock(), expectedAttributes, {{"frequency", {10}}, {"length", {3}}, {"moreSpace", {0.4}}}};

INSTANTIATE_TEST_SUITE_P(DripLines, TexturePlugin, testing::Values(&kDripLinesCase), caseName);

TEST(DripLines, CoordinatesAreGivenDisconnectBehavior2)
{
    // Explicit calls, not the host's default: 9 in the common block, one each
    // for uCoord, vCoord and uvCoord, and one for each of the 7 own inputs.
    hevra::hooks::arm("HFnAttribute::setDisconnectBehavior", 1 << 30);
    {
        PluginScope p(kStreaks.plugin);
        ASSERT_TRUE(p.loaded()) << p.error();
        EXPECT_EQ(hevra::hooks::callsSeen("HFnAttribute::setDisconnectBehavior"), 9 + 3 + 7);
    }
    hevra::hooks::disarmAll();
}

TEST(DripLines, DisconnectedCoordinateKeepsItsLastValue)
{
    PluginScope p(kStreaks.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    // The source: a streaks node whose alpha is its alphaOffset, 0.375.
    Node* src = createNode("streaks");
    ASSERT_TRUE(setValues(src, "frequency", {0}));
    ASSERT_TRUE(setValues(src, "alphaOffset", {0.375}));
    Node* dst = createNode("streaks");
    Scene& scene = Scene::active();
    PlugRef from, u, filter;
    ASSERT_TRUE(scene.findPlug(src, "outAlpha", &from));
    ASSERT_TRUE(scene.findPlug(dst, "uCoord", &u));
    ASSERT_TRUE(scene.findPlug(dst, "filter", &filter));
    for (const PlugRef& to : {u, filter}) {
        ASSERT_TRUE(hevra::scene::edit::connect(from, to));
        evaluate(dst);
        ASSERT_TRUE(hevra::scene::edit::disconnect(from, to));
    }
    // uCoord keeps the value that came in; filter (disconnectBehavior1) goes
    // back to its default.
    EXPECT_EQ(values(dst, "uCoord"), std::vector<double>{0.375});
    EXPECT_EQ(values(dst, "filter"), std::vector<double>{1.0});
}

using Case = Case2D<streaks::Params>;

void setInputs(Node* n, const Case& c)
{
    ASSERT_NO_FATAL_FAILURE(setCommonInputs(n, c));
    const streaks::Params& p = c.own;
    ASSERT_TRUE(setValues(n, "backgroundColor", rgb(p.backgroundColor)));
    ASSERT_TRUE(setValues(n, "streakColor", rgb(p.streakColor)));
    ASSERT_TRUE(setValues(n, "frequency", {p.frequency}));
    ASSERT_TRUE(setValues(n, "length", {p.length}));
    ASSERT_TRUE(setValues(n, "octaves", {static_cast<double>(p.octaves)}));
    ASSERT_TRUE(setValues(n, "moreStreaks", {p.moreStreaks}));
    ASSERT_TRUE(setValues(n, "moreSpace", {p.moreSpace}));
}

Result direct(const Case& c)
{
    return direct2D(c, [&](float sx, float sy) { return streaks::pattern(c.u, c.v, sx, sy, c.own); });
}

TEST(DripLines, NodeMatchesThePatternStep)
{
    PluginScope p(kStreaks.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("streaks");
    std::vector<Case> cases;
    for (float u : {0.13f, 0.5f, 0.87f})
        for (float v : {0.21f, 0.662f}) cases.emplace_back("defaults", u, v);
    for (float v : {0.1f, 0.3f, 0.5f}) {
        Case c("soft threshold, filter 0.01, gains", 0.4f, v);
        c.sizeX = c.sizeY = 0.01f;
        c.own.moreStreaks = 0.2f;
        c.own.moreSpace = 0.3f;
        c.own.streakColor = {0.5f, 0.25f, 0.0f};
        c.tail.colorGain = {0.5f, 1.0f, 2.0f};
        c.tail.alphaGain = 0.5f;
        c.tail.invert = true;
        cases.push_back(c);
    }
    // Every own input away from its default, each to a value of its own.
    for (float v : {0.12f, 0.37f, 0.58f, 0.81f}) {
        Case c("own inputs", 0.29f + 0.5f * v, v);
        c.own.backgroundColor = {0.3f, 0.6f, 0.9f};
        c.own.streakColor = {0.8f, 0.2f, 0.1f};
        c.own.frequency = 20.0f;
        c.own.length = 40.0f;
        c.own.octaves = 3;
        c.own.moreStreaks = 0.15f;
        c.own.moreSpace = 0.25f;
        cases.push_back(c);
    }
    Case band("band limit 1.25 (filter width 0.8)", 0.4f, 0.3f);
    band.sizeX = band.sizeY = 0.8f;
    cases.push_back(band);
    expectNodeMatches(n, cases, setInputs, direct);
}

TEST(DripLines, FilterSizeUpdateReachesThePattern)
{
    // filter 2 and filterOffset 0.5 turn a size of 0.25 into 1: a band limit
    // of 1 leaves no octave, so every sample is the streak colour with alpha 0.
    PluginScope p(kStreaks.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("streaks");
    ASSERT_TRUE(setValues(n, "streakColor", {0.1, 0.2, 0.3}));
    ASSERT_TRUE(setValues(n, "uvFilterSize", {0.25, 0.25}));
    ASSERT_TRUE(setValues(n, "filter", {2}));
    ASSERT_TRUE(setValues(n, "filterOffset", {0.5}));
    for (float u : {0.1f, 0.45f, 0.8f}) {
        ASSERT_TRUE(setValues(n, "uvCoord", {u, 0.3}));
        const Result r = evaluate(n);
        EXPECT_EQ(r.r, 0.1f);
        EXPECT_EQ(r.g, 0.2f);
        EXPECT_EQ(r.b, 0.3f);
        EXPECT_EQ(r.alpha, 0.0f);
    }
    // The stored size stays as it was.
    EXPECT_EQ(values(n, "uvFilterSize"), (std::vector<double>{0.25, 0.25}));
    // Without the update the same size leaves octaves (not all samples flat).
    ASSERT_TRUE(setValues(n, "filter", {1}));
    ASSERT_TRUE(setValues(n, "filterOffset", {0}));
    int nonZero = 0;
    for (float v : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}) {
        ASSERT_TRUE(setValues(n, "uvCoord", {0.45, v}));
        nonZero += evaluate(n).alpha != 0.0f;
    }
    EXPECT_GT(nonZero, 0);
}

}  // namespace
}  // namespace texhost

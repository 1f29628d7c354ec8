// The shellArcs plug-in loaded in the host: registration data, refresh text,
// reference values and the pattern step through the node, parallel
// evaluation.
#include <textureCases.h>
#include <textureSuite.h>

#include "scallopPattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace texhost {
namespace {

const Plugin kScallop{"shellArcs", "scallop", 0x105344, "texture/2d", "Corlen", "Hevra4.0", "201650", 2};

std::vector<AttributeData> expectedAttributes()
{
    std::vector<AttributeData> want = commonRows(CommonBlock());
    const char* const bg[3][2] = {
        {"backgroundColorR", "bgr"}, {"backgroundColorG", "bgg"}, {"backgroundColorB", "bgb"}};
    const char* const sc[3][2] = {{"scallopColorR", "sr"}, {"scallopColorG", "sg"}, {"scallopColorB", "sb"}};
    colourRows(want, "backgroundColor", "bg", bg, 1, 1, 1, "SKRWC", 1);
    colourRows(want, "scallopColor", "sc", sc, 0, 0, 0.5, "SKRWC", 1);
    want.push_back(soft(row("uFrequency", "ufq", "float", {6.0}, "SKRW", 1), 0, 30));
    want.push_back(soft(row("vFrequency", "vfq", "float", {6.0}, "SKRW", 1), 0, 30));
    want.push_back(soft(row("radius", "rad", "float", {0.5}, "SKRW", 1), 0, 1));
    want.push_back(soft(row("width", "wid", "float", {0.2}, "SKRW", 1), 0, 1));
    want.push_back(soft(row("edgeFalloff", "ef", "float", {0.3}, "SKRW", 1), 0, 1));
    return want;
}

const TextureCase kShellArcsCase{kScallop, CommonBlock(), expectedAttributes, {}};

INSTANTIATE_TEST_SUITE_P(ShellArcs, TexturePlugin, testing::Values(&kShellArcsCase), caseName);

// Reference values through the node, and every row against the pattern step
// (through the 2D skeleton). A reference alpha of -1 is not checked: those
// rows put each own input, away from its default, on the soft edge of an arc.
TEST(ShellArcs, ReferencePointsThroughNode)
{
    PluginScope p(kScallop.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("scallop");
    texnode::ScallopInputs unit, own;
    unit.uFrequency = unit.vFrequency = 1.0f;
    own.backgroundColor = {0.9f, 0.8f, 0.6f};
    own.scallopColor = {0.2f, 0.4f, 0.1f};
    own.uFrequency = 3.0f;
    own.vFrequency = 2.0f;
    own.radius = 0.6f;
    own.width = 0.15f;
    own.edgeFalloff = 0.45f;
    struct Case {
        float u, v;
        texnode::ScallopInputs own;
        Result want;
    } cases[] = {{0.0f, 0.1f, unit, {0, 0, 0.5f, 1}},
                 {0.0f, 0.5f, unit, {1, 1, 1, 0}},
                 {0.5f, 0.5f, unit, {1, 1, 1, 0}},
                 // below -1e7: the default colour
                 {-1.0e7f, 0.5f, unit, {0.5f, 0.5f, 0.5f, 0}},
                 {0.335f, 0.606f, own, {-1, -1, -1, -1}},
                 {0.27f, 0.61f, own, {-1, -1, -1, -1}},
                 {0.818f, 0.165f, own, {-1, -1, -1, -1}},
                 {0.83f, 0.77f, own, {-1, -1, -1, -1}}};
    int soft = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        const texnode::ScallopInputs& in = c.own;
        ASSERT_TRUE(setValues(n, "uvCoord", {c.u, c.v}));
        ASSERT_TRUE(setValues(n, "backgroundColor", rgb(in.backgroundColor)));
        ASSERT_TRUE(setValues(n, "scallopColor", rgb(in.scallopColor)));
        ASSERT_TRUE(setValues(n, "uFrequency", {in.uFrequency}));
        ASSERT_TRUE(setValues(n, "vFrequency", {in.vFrequency}));
        ASSERT_TRUE(setValues(n, "radius", {in.radius}));
        ASSERT_TRUE(setValues(n, "width", {in.width}));
        ASSERT_TRUE(setValues(n, "edgeFalloff", {in.edgeFalloff}));
        const Result r = evaluate(n);
        if (c.want.alpha >= 0) {
            EXPECT_EQ(r.r, c.want.r);
            EXPECT_EQ(r.g, c.want.g);
            EXPECT_EQ(r.b, c.want.b);
            EXPECT_EQ(r.alpha, c.want.alpha);
        }
        Case2D<texnode::ScallopInputs> k("", c.u, c.v);
        expectSame(r, direct2D(k, [&](float, float) { return texnode::scallopPattern(c.u, c.v, in); }));
        soft += r.alpha > 0.0f && r.alpha < 1.0f;
    }
    EXPECT_GE(soft, 2);
}

// v through a connection may be beyond any int row, or not a number.
TEST(ShellArcs, HugeAndNaNRowsThroughNode)
{
    PluginScope p(kScallop.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("scallop");
    Sampler s(n);
    ASSERT_TRUE(s.ok()) << s.error();
    for (float u : {0.0f, 0.05f, 0.4f}) {
        s.setFloat2("uvCoord", u, 0.0f);
        ASSERT_TRUE(s.run());
        const Result atZero = s.result();
        for (float v : {5.0e9f, 3.0e10f, 1.0e30f}) {  // (at or below -1e7 is the default-colour path)
            s.clearOverrides();
            s.setFloat2("uvCoord", u, v);
            ASSERT_TRUE(s.run());
            EXPECT_EQ(s.result().alpha, atZero.alpha) << u << ", " << v;
            EXPECT_EQ(s.result().b, atZero.b) << u << ", " << v;
        }
        s.clearOverrides();
    }
    s.setFloat2("uvCoord", 0.3f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(s.run());
    EXPECT_TRUE(std::isnan(s.result().alpha));
}

}  // namespace
}  // namespace texhost

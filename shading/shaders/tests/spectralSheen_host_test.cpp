// The spectralSheen plug-in loaded in the host: its descriptor for the
// checks every shader passes (shaderSuite.h: registration as data, the plug
// dispatch, the light walk, golden scenes), and its own edge cases and
// mended faults.
#include "shaderSuite.h"

#include "optics/grating_optics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace shaderhost {
namespace {

const Plugin kSheen{"spectralSheen", "SpectralSheen", 0x81204, "201600", 2, 1, 0.0};
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

using SheenTest = ShaderHostTest;

// A node seen head-on: the eye on the normal, the relief's u axis along x.
void headOn(Sampler& s)
{
    s.setFloat3("pointCamera", 0.0f, 0.0f, -3.0f);
    s.setFloat3("normalCamera", 0.0f, 0.0f, 1.0f);
    s.setFloat3("tangentUCamera", 1.0f, 0.0f, 0.0f);
    s.setFloat3("tangentVCamera", 0.0f, 1.0f, 0.0f);
}

// An oblique view and an oblique light that give diffraction in green and
// blue (the red colour-matching function is negative there).
void obliqueView(Sampler& s)
{
    s.setFloat3("pointCamera", 1.2f, 0.4f, -3.0f);
    s.setFloat3("normalCamera", 0.0f, 0.0f, 1.0f);
    s.setFloat3("tangentUCamera", 1.0f, 0.0f, 0.0f);
    s.setFloat3("tangentVCamera", 0.0f, 1.0f, 0.0f);
}
const HFloatVector kObliqueLight(-0.6f, 0.3f, 0.75f);

// ---------------------------------------------------------------------------
// The checks every shader passes

// The children's own defaults (0, 0.58824, 0.644) come first; the
// compound's (1, 1, 1), set afterwards, is the one that stands.
Rows sheenAttributes()
{
    Rows want;
    const char* const colour[4][2] = {{"color", "c"}, {"colorR", "cr"}, {"colorG", "cg"}, {"colorB", "cb"}};
    triple(want, colour, {1, 1, 1}, "SRWC", "SRW");
    want.push_back(ranged(row("ambient", "amb", "float", {0}, "SRW"), 0, 1));
    pointCameraRows(want);
    normalCameraRows(want, "RW");
    lightRows(want, 0.0);
    tangentRows(want);
    AttributeData method = row("method", "met", "enum", {0}, "SRW");
    method.fields = {{"Compact Disk", 0}, {"Grating", 1}};
    want.push_back(method);
    want.push_back(ranged(row("index", "ind", "float", {1.5}, "SRW"), 1, 2));
    want.push_back(ranged(row("height", "hgt", "float", {0.15}, "SRW"), 0, 1));
    want.push_back(ranged(row("width", "wid", "float", {0.5}, "SRW"), 0, 10));
    want.push_back(ranged(row("length", "len", "float", {1}, "SRW"), 0, 10));
    want.push_back(ranged(row("separation", "sep", "float", {2.5}, "SRW"), 0, 10));
    want.push_back(ranged(row("twist", "twi", "float", {0}, "SRW"), 0, 1));
    want.push_back(ranged(row("brightness", "bri", "float", {1}, "SRW"), 0, 10));
    want.push_back(ranged(row("highlight", "hil", "float", {0.01}, "SRW"), 0, 1));
    want.push_back(ranged(row("glow", "glo", "float", {0}, "SRW"), 0, 10));
    outColorRows(want);
    const char* const glow[4][2] = {
        {"outGlowColor", "ogc"}, {"outGlowColorR", "ogr"}, {"outGlowColorG", "ogg"}, {"outGlowColorB", "ogb"}};
    triple(want, glow, {0, 0, 0}, "RWH", "SRW");
    outTransparencyRows(want);
    transparencyRows(want, "SRWC");
    reflectionRows(want);
    return want;
}

// The 51 inputs of the standard lists, then the transparency: the colour
// outputs are scaled by one minus the transparency, so it affects them too.
Pairs sheenAffects()
{
    std::vector<std::string> inputs = frameAndLightInputs(true);
    for (const char* in : {"method",        "index",           "height",          "width",           "length",
                           "reflectivity",  "separation",      "twist",           "brightness",      "highlight",
                           "glow",          "color",           "colorR",          "colorG",          "colorB",
                           "ambient",       "reflectedColorR", "reflectedColorG", "reflectedColorB", "reflectedColor",
                           "transparencyR", "transparencyG",   "transparencyB",   "transparency"})
        inputs.push_back(in);
    Pairs out;
    for (const char* target : {"outColor", "outGlowColor"})
        for (const std::string& in : inputs) out.emplace_back(in, target);
    for (const char* in : {"transparencyR", "transparencyG", "transparencyB", "transparency"})
        out.emplace_back(in, "outTransparency");
    return out;
}

// The ambient sum of the visited lights (intensities 1, 2, 4) with colour
// (1, 0.5, 0.25) and ambient 0.5.
HFloatVector sheenAmbient(const std::vector<int>& visited)
{
    const float intensity[3] = {1.0f, 2.0f, 4.0f};
    const float colour[3] = {1.0f, 0.5f, 0.25f};
    float sum[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        for (int i : visited) sum[c] += 0.5f * intensity[i] * colour[c];
    return HFloatVector(sum[0], sum[1], sum[2]);
}

std::vector<GoldenScene> sheenGoldenScenes()
{
    const Light ambient = goldenAmbientLight(), key = goldenKeyLight();
    return {
        {"defaults", [](Node*) {}, {ambient, key}},
        {"disc",
         [](Node* n) {
             setValues(n, "ambient", {0.4});
             setValues(n, "reflectedColor", {0.2, 0.3, 0.4});
             setValues(n, "separation", {1.6});
             setValues(n, "glow", {1});
         },
         {ambient, key}},
        {"grating",
         [](Node* n) {
             setValues(n, "method", {1});
             setValues(n, "twist", {0.25});
             setValues(n, "color", {0.9, 0.7, 0.5});
             setValues(n, "brightness", {3});
             setValues(n, "highlight", {0.05});
             setValues(n, "transparency", {0.1, 0.2, 0.3});
         },
         {ambient, key}},
        {"relief",
         [](Node* n) {
             setValues(n, "height", {0.3});
             setValues(n, "width", {1.2});
             setValues(n, "length", {2.5});
             setValues(n, "reflectivity", {0.5});
             setValues(n, "reflectedColor", {0.2, 0.3, 0.4});
         },
         {ambient, key}},
    };
}

const std::vector<std::string> kGlowAll = withChildren("outGlowColor");
const std::vector<std::string> kColourAll = withChildren("outColor");
const std::vector<std::string> kTransparencyAll = withChildren("outTransparency");

const ShaderCase kSheenCase{
    kSheen,
    sheenAttributes,
    67,
    // All 67 but method (an enum), blindLightData (an address) and
    // lightDataArray, which the other calls make.
    joined({madeTriple("color"),
            {"ambient"},
            madeTriple("outColor"),
            madeTriple("outGlowColor"),
            madeTriple("outTransparency"),
            madeTriple("pointCamera", "XYZ"),
            madeTriple("transparency"),
            madeTriple("reflectedColor"),
            {"index", "height", "width", "length", "reflectivity", "separation", "twist", "brightness", "highlight",
             "glow"},
            frameAndLightCreationOrder()}),
    {"HFnEnumAttribute::create", "HFnNumericAttribute::createAddr", "HFnLightDataAttribute::create"},
    sheenAffects,
    114,
    headOn,
    {"outColor", "outGlowColor", "outTransparency"},
    {{"transparency", {0.25, 0.5, 0.75}}},
    {},
    {
        {"outTransparencyG", {{"glow", 0}}, HStatus::statusSuccess, {"outTransparency"}, kTransparencyAll},
        {"outTransparency", {{"glow", 1}}, HStatus::statusSuccess, {"outTransparency"}, kTransparencyAll},
        {"color", {{"glow", 1}}, HStatus::statusFailure, {}, {}},
        {"transparency", {{"glow", 1}}, HStatus::statusFailure, {}, {}},
        {"glow", {{"glow", 1}}, HStatus::statusFailure, {}, {}},
        // No glow: black written and cleaned, and failure reported.
        {"outGlowColorR", {{"glow", 0}}, HStatus::statusFailure, {"outGlowColor"}, kGlowAll},
        {"outGlowColor", {{"glow", 0}}, HStatus::statusFailure, {"outGlowColor"}, kGlowAll},
        {"outGlowColorB", {{"glow", 2}}, HStatus::statusSuccess, {"outGlowColor"}, kGlowAll},
        {"outColorB", {{"glow", 0}}, HStatus::statusSuccess, {"outColor"}, kColourAll},
        {"outColor", {{"glow", 2}}, HStatus::statusSuccess, {"outColor"}, kColourAll},
    },
    // The transparency passes through; the glow, written alone, is black.
    {{"outTransparency", HFloatVector(0.25f, 0.5f, 0.75f)}, {"outGlowColor", HFloatVector()}},
    {{"color", {1.0, 0.5, 0.25}}, {"ambient", {0.5}}},
    sheenAmbient,
    "spectralSheen.txt",
    "# SpectralSheen golden scenes: a unit sphere at (0, 0, -3) in camera space, 12 x 12 pixels,\n"
    "# 40 degree field of view, u tangent around the vertical axis. Lights: ambient only, intensity\n"
    "# 0.3; directional towards (-0.5, 0.6, 0.6245), intensity (1, 0.95, 0.9), diffuse only.\n"
    "# defaults: the node's defaults (ambient 0: only diffraction shows).\n"
    "# disc: ambient 0.4, reflected colour (0.2, 0.3, 0.4), separation 1.6.\n"
    "# grating: method Grating, twist 0.25, colour (0.9, 0.7, 0.5), brightness 3, highlight 0.05,\n"
    "#   transparency (0.1, 0.2, 0.3).\n"
    "# relief: height 0.3, width 1.2, length 2.5, reflectivity 0.5, reflected colour (0.2, 0.3, 0.4).\n"
    "# Each line: x y and outColor r g b.\n",
    sheenGoldenScenes,
};

INSTANTIATE_TEST_SUITE_P(SpectralSheen, ShaderPlugin, testing::Values(&kSheenCase), caseName);

// ---------------------------------------------------------------------------
// SpectralSheen's own

// What an element holds beyond its intensity, flags and direction changes
// nothing; an element with neither flag adds nothing.
TEST_F(SheenTest, LightElementPartsWithoutEffect)
{
    PluginScope p(kSheen.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Light lit;
    lit.direction = kObliqueLight;
    lit.intensity = HFloatVector(0.8f, 0.9f, 1.0f);
    HFloatVector reference;
    {
        Node* n = createNode(kSheen.typeName);
        ASSERT_TRUE(setValues(n, "ambient", {0.25}));
        ASSERT_TRUE(setLights(n, {lit}));
        Sampler s(n, "outColor");
        obliqueView(s);
        ASSERT_TRUE(s.run());
        reference = s.float3("outColor");
        EXPECT_GT(reference.y, 0.25f * 0.9f);  // diffraction on top of the ambient term
    }
    Light changed = lit;
    changed.specular = true;
    changed.shadowFraction = 0.75f;
    changed.preShadowIntensity = 3.0f;
    Light dark;
    dark.ambient = dark.diffuse = false;
    dark.intensity = HFloatVector(5.0f, 5.0f, 5.0f);
    dark.direction = HFloatVector(kNaN, kNaN, kNaN);
    Node* n = createNode(kSheen.typeName);
    ASSERT_TRUE(setValues(n, "ambient", {0.25}));
    ASSERT_TRUE(setLights(n, {changed, dark}));
    Sampler s(n, "outColor");
    obliqueView(s);
    ASSERT_TRUE(s.run());
    EXPECT_TRUE(sameBits(s.float3("outColor"), reference)) << s.float3("outColor") << " " << reference;
}

// Lights under the surface, or without a direction, add their ambient term only.
TEST_F(SheenTest, LightsWithoutDiffractionAddOnlyAmbient)
{
    PluginScope p(kSheen.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    for (HFloatVector direction :
         {HFloatVector(0, 0, -1), HFloatVector(0.3f, 0.2f, -0.1f), HFloatVector(0, 0, 0), HFloatVector(1, 0, 0)}) {
        SCOPED_TRACE(testing::Message() << direction);
        Node* n = createNode(kSheen.typeName);
        ASSERT_TRUE(setValues(n, "ambient", {0.5}));
        ASSERT_TRUE(setValues(n, "glow", {1}));
        Light l;
        l.direction = direction;
        l.intensity = HFloatVector(1.0f, 2.0f, 4.0f);
        ASSERT_TRUE(setLights(n, {l}));
        Sampler colour(n, "outColor"), glow(n, "outGlowColor");
        headOn(colour);
        headOn(glow);
        ASSERT_TRUE(colour.run());
        ASSERT_TRUE(glow.run());
        EXPECT_EQ(colour.float3("outColor"), HFloatVector(0.5f, 1.0f, 2.0f));
        EXPECT_EQ(glow.float3("outGlowColor"), HFloatVector());
    }
}

// With no light the colour is the reflection term times one minus the
// transparency, and the glow is black.
TEST_F(SheenTest, NoLightsGiveTheReflectionOnly)
{
    PluginScope p(kSheen.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(kSheen.typeName);
    ASSERT_TRUE(setValues(n, "color", {1.0, 0.5, 0.25}));
    ASSERT_TRUE(setValues(n, "reflectedColor", {0.2, 0.4, 0.6}));
    ASSERT_TRUE(setValues(n, "reflectivity", {1.5}));
    ASSERT_TRUE(setValues(n, "transparency", {0.5, 0.25, 0.0}));
    ASSERT_TRUE(setValues(n, "glow", {3}));
    Sampler s(n, "outColor"), g(n, "outGlowColor");
    headOn(s);
    headOn(g);
    ASSERT_TRUE(s.run());
    ASSERT_TRUE(g.run());
    // Head-on: the refracted view angle is 0.
    auto term = [](float c, float reflected, float transparency) {
        return (0.0f + 0.0f + hevra::sheen::fresnelAtAngle(0.0f, c * 150.0f) * (1.0f * 1.5f * reflected)) *
               (1.0f - transparency);
    };
    EXPECT_EQ(s.float3("outColor"),
              HFloatVector(term(1.0f, 0.2f, 0.5f), term(0.5f, 0.4f, 0.25f), term(0.25f, 0.6f, 0.0f)));
    EXPECT_EQ(g.float3("outGlowColor"), HFloatVector());
}

// A zero u tangent: the frame comes from the v tangent (here the same frame).
TEST_F(SheenTest, FrameFromTangentVWhenTangentUIsZero)
{
    PluginScope p(kSheen.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(kSheen.typeName);
    Light l;
    l.direction = kObliqueLight;
    ASSERT_TRUE(setLights(n, {l}));
    Sampler s(n, "outColor");
    auto shade = [&](const HFloatVector& tu) {
        s.clear();
        obliqueView(s);
        s.setFloat3("tangentUCamera", tu);
        EXPECT_TRUE(s.run());
        return s.float3("outColor");
    };
    const HFloatVector fromU = shade(HFloatVector(1, 0, 0));
    EXPECT_TRUE(sameBits(shade(HFloatVector(0, 0, 0)), fromU));
    EXPECT_NE(shade(HFloatVector(0, 1, 0)), fromU);  // the azimuths matter here
}

// Half a turn of twist turns the relief's axes to -Tu and -Tv.
TEST_F(SheenTest, HalfTwistMirrorsTheAzimuths)
{
    PluginScope p(kSheen.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(kSheen.typeName);
    Light l;
    l.direction = kObliqueLight;
    ASSERT_TRUE(setLights(n, {l}));
    Sampler s(n, "outColor");
    obliqueView(s);
    s.setFloat("twist", 0.5f);
    ASSERT_TRUE(s.run());
    const HFloatVector twisted = s.float3("outColor");
    s.clear();
    obliqueView(s);
    s.setFloat3("tangentUCamera", -1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(s.run());
    const HFloatVector flipped = s.float3("outColor");
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(twisted[i], flipped[i], 1e-4 * flipped[i]) << i;
}

// A diffraction sum above 1 (after the brightness factor) leaves no
// reflection term in its channel.
TEST_F(SheenTest, StrongDiffractionRemovesTheReflection)
{
    PluginScope p(kSheen.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(kSheen.typeName);
    ASSERT_TRUE(setValues(n, "reflectedColor", {1, 1, 1}));
    ASSERT_TRUE(setValues(n, "reflectivity", {2}));
    ASSERT_TRUE(setValues(n, "glow", {1}));
    Light l;
    l.ambient = false;
    l.direction = kObliqueLight;
    ASSERT_TRUE(setLights(n, {l}));
    Sampler colour(n, "outColor"), glow(n, "outGlowColor");
    for (Sampler* s : {&colour, &glow}) {
        obliqueView(*s);
        s->setFloat("brightness", 10.0f);
        ASSERT_TRUE(s->run());
    }
    const HFloatVector c = colour.float3("outColor"), g = glow.float3("outGlowColor");
    // Per channel: above 1 the colour is the diffraction alone, below it the
    // reflection is added. Here green is above 1, red (no diffraction) and
    // blue below.
    int above = 0;
    for (int i = 0; i < 3; ++i) {
        if (g[i] > 1.0f) {
            ++above;
            EXPECT_EQ(c[i], g[i]) << i;
        } else {
            EXPECT_GT(c[i], g[i]) << i;
        }
    }
    EXPECT_EQ(above, 1);
    EXPECT_GT(g.y, 1.0f);
}

// ---------------------------------------------------------------------------
// Mended faults

// A black colour channel (index 0) seen head-on with the light along the
// normal: the Fresnel factor's 0/0 is its limit 1, not a NaN pixel. The
// compound default (1, 1, 1) wins over the red child's own 0, so red is set.
TEST_F(SheenTest, BlackChannelHeadOnStaysFinite)
{
    PluginScope p(kSheen.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(kSheen.typeName);
    ASSERT_EQ(values(n, "colorR"), std::vector<double>{1.0});
    ASSERT_TRUE(setValues(n, "colorR", {0.0}));
    ASSERT_TRUE(setValues(n, "reflectedColor", {0.5, 0.5, 0.5}));
    ASSERT_TRUE(setValues(n, "glow", {1}));
    Light l;
    l.direction = HFloatVector(0, 0, 1);
    ASSERT_TRUE(setLights(n, {l}));
    Sampler colour(n, "outColor"), glow(n, "outGlowColor");
    headOn(colour);
    headOn(glow);
    ASSERT_TRUE(colour.run());
    ASSERT_TRUE(glow.run());
    const HFloatVector c = colour.float3("outColor"), g = glow.float3("outGlowColor");
    EXPECT_TRUE(finite(c)) << c;
    EXPECT_TRUE(finite(g)) << g;
    // The mirror highlight: index 0 reflects fully, so red glows.
    EXPECT_GT(g.x, 0.0f);
}

// A grazing view with an index of 1 refracts to 90 degrees, where the lobe's
// denominator vanishes: no diffraction, and a finite colour.
TEST_F(SheenTest, GrazingViewWithIndexOneGivesNoDiffraction)
{
    PluginScope p(kSheen.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(kSheen.typeName);
    ASSERT_TRUE(setValues(n, "index", {1}));
    ASSERT_TRUE(setValues(n, "glow", {1}));
    ASSERT_TRUE(setValues(n, "reflectedColor", {0.5, 0.5, 0.5}));
    Light l;
    l.direction = kObliqueLight;
    ASSERT_TRUE(setLights(n, {l}));
    Sampler colour(n, "outColor"), glow(n, "outGlowColor");
    for (Sampler* s : {&colour, &glow}) {
        headOn(*s);
        s->setFloat3("pointCamera", -3.0f, 0.0f, 0.0f);  // the eye in the tangent plane
        ASSERT_TRUE(s->run());
    }
    EXPECT_EQ(glow.float3("outGlowColor"), HFloatVector());
    EXPECT_TRUE(finite(colour.float3("outColor"))) << colour.float3("outColor");
}

// A separation through a connection is not limited to its range: a huge one
// keeps the order loop short and finite, one that is not a number visits
// no order.
TEST_F(SheenTest, HugeOrUndefinedSeparationThroughAConnection)
{
    PluginScope p(kSheen.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(kSheen.typeName);
    ASSERT_TRUE(setValues(n, "glow", {1}));
    Light l;
    l.direction = kObliqueLight;
    ASSERT_TRUE(setLights(n, {l}));
    Sampler s(n, "outGlowColor");
    const auto start = std::chrono::steady_clock::now();
    for (float separation : {1e30f, -1e30f, 3e9f, kInf, -kInf, kNaN}) {
        SCOPED_TRACE(separation);
        s.clear();
        obliqueView(s);
        s.setFloat("separation", separation);
        ASSERT_TRUE(s.run());
        const HFloatVector g = s.float3("outGlowColor");
        EXPECT_TRUE(finite(g)) << g;
        EXPECT_GE(g.x, 0.0f);
    }
    // Orders are capped: the six samples take no time worth mentioning.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// An index through a connection is not held to its range: below 1 (or 0, or
// negative) the view and the light bend to the surface at most, and one that
// is not a number bends nothing; the colour stays finite either way.
TEST_F(SheenTest, IndexOutsideItsRangeThroughAConnection)
{
    PluginScope p(kSheen.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(kSheen.typeName);
    ASSERT_TRUE(setValues(n, "glow", {1}));
    ASSERT_TRUE(setValues(n, "reflectedColor", {0.5, 0.5, 0.5}));
    Light l;
    l.direction = kObliqueLight;
    ASSERT_TRUE(setLights(n, {l}));
    Sampler colour(n, "outColor"), glow(n, "outGlowColor");
    for (float index : {0.5f, 0.0f, -1.0f, kNaN, kInf}) {
        SCOPED_TRACE(index);
        for (Sampler* s : {&colour, &glow}) {
            s->clear();
            obliqueView(*s);
            s->setFloat("index", index);
            ASSERT_TRUE(s->run());
        }
        EXPECT_TRUE(finite(colour.float3("outColor"))) << colour.float3("outColor");
        EXPECT_TRUE(finite(glow.float3("outGlowColor"))) << glow.float3("outGlowColor");
    }
}

// The colour outputs are scaled by one minus the transparency, so changing
// it dirties them and they are computed again.
TEST_F(SheenTest, TransparencyDirtiesTheColourOutputs)
{
    PluginScope p(kSheen.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(kSheen.typeName);
    for (const auto& [path, v] : std::vector<std::pair<std::string, std::vector<double>>>{
             {"pointCamera", {1.2, 0.4, -3.0}},
             {"normalCamera", {0.0, 0.0, 1.0}},
             {"tangentUCamera", {1, 0, 0}},
             {"tangentVCamera", {0, 1, 0}},
             {"reflectedColor", {0.5, 0.5, 0.5}},
             {"glow", {1}},
             {"lightDataArray[0].lightDirection", {kObliqueLight.x, kObliqueLight.y, kObliqueLight.z}},
             {"lightDataArray[0].lightIntensity", {1, 1, 1}}})
        ASSERT_TRUE(setValues(n, path, v)) << path;
    const std::vector<double> colour = values(n, "outColor"), glow = values(n, "outGlowColor");
    ASSERT_GT(colour[1], 0.0);
    ASSERT_GT(glow[1], 0.0);
    for (const char* t : {"transparency", "transparencyR"}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(isDirty(n, "outColor"));
        EXPECT_FALSE(isDirty(n, "outGlowColor"));
        const bool compound = std::string(t) == "transparency";
        ASSERT_TRUE(setValues(n, t, compound ? std::vector<double>{0.5, 0.5, 0.5} : std::vector<double>{0.75}));
        EXPECT_TRUE(isDirty(n, "outColor"));
        EXPECT_TRUE(isDirty(n, "outGlowColor"));
        const float keep = compound ? 0.5f : 0.25f;
        EXPECT_EQ(static_cast<float>(values(n, "outColor")[0]), static_cast<float>(colour[0]) * keep);
        EXPECT_EQ(static_cast<float>(values(n, "outGlowColor")[1]), static_cast<float>(glow[1]) * 0.5f);
    }
}

}  // namespace
}  // namespace shaderhost

// The dermalSurface plug-in loaded in the host: its descriptor for the
// checks every shader passes (shaderSuite.h: registration as data, the plug
// dispatch, the light walk, golden scenes), and its own edge cases, mended
// faults and the shared coefficient blocks against plain per-light calls.
#include "shaderSuite.h"

#include "skin/skin_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace shaderhost {
namespace {

// Plug-in file name, node type name and type id of the node under test; the shared suite reads the
// remaining fields.
const Plugin kDermal{"dermalSurface", "DermalSurface", 0x81061, "20180000", 1, 1, 1.0};
// Used as a light direction and as a connected input value in the tests below.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

using DermalTest = ShaderHostTest;

// Places the surface point straight ahead at z = -3 with the normal facing the camera, so V equals
// N and the view angle is 0.
void headOn(Sampler& s)
{
    s.setFloat3("pointCamera", 0.0f, 0.0f, -3.0f);
    s.setFloat3("normalCamera", 0.0f, 0.0f, 1.0f);
}

// 0.48² + 0.36² + 0.8² = 0.2304 + 0.1296 + 0.64 = 1.
const HFloatVector kObliqueLight(-0.48f, 0.36f, 0.8f);  // unit length

// The ambient reflectance of channel c seen head-on with the node's defaults
// (epidermis 1, SubSurface 10, roughness 0.5).
float headOnAmbient(double dermis, float anisotropy)
{
    // Anisotropy is scaled by 0.9 here, as it is in perLightCalls, and the final argument is the
    // view angle 0.
    return static_cast<float>(hevra::skin::amb_BRDF(1.0, dermis, anisotropy * 0.9f, 0.5, 10.0, 0.0));
}
// These match the dermis and anisotropy defaults listed in dermalAttributes.
const float kDermisDefault[3] = {0.993f, 0.979f, 0.943f};
const float kAnisotropyDefault[3] = {0.955f, 0.949f, 0.914f};

// The ambient sum of the visited lights (intensities 1, 2, 4).
HFloatVector ambientSum(const std::vector<int>& visited)
{
    // Each visited light adds the channel's ambient reflectance times the node's Ambient of 0.5
    // times that light's intensity. Example: visited {0, 2} gives 0.5 × (1 + 4) × reflectance.
    float S[3] = {0, 0, 0};
    const float intensity[3] = {1.0f, 2.0f, 4.0f};
    for (int i : visited)
        for (int c = 0; c < 3; ++c)
            S[c] += headOnAmbient(kDermisDefault[c], kAnisotropyDefault[c]) * 0.5f * intensity[i];
    return HFloatVector(S[0], S[1], S[2]);
}

// ---------------------------------------------------------------------------
// The checks every shader passes

Rows dermalAttributes()
{
    // Expected attribute rows: name, short name, type, default and flags, with limits added
    // through ranged().
    Rows want;
    pointCameraRows(want);
    lightRows(want, 1.0);
    tangentRows(want);
    const char* const epidermis[4][2] = {
        {"epidermis", "epi"}, {"epidermisR", "epr"}, {"epidermisG", "epg"}, {"epidermisB", "epb"}};
    triple(want, epidermis, {1, 1, 1}, "SRWC", "SRW");
    const char* const dermis[4][2] = {{"dermis", "der"}, {"dermisR", "dmr"}, {"dermisG", "dmg"}, {"dermisB", "dmb"}};
    triple(want, dermis, {0.993, 0.979, 0.943}, "SRWC", "SRW");
    const char* const anisotropy[4][2] = {
        {"anisotropy", "ani"}, {"anisotropyR", "anr"}, {"anisotropyG", "ang"}, {"anisotropyB", "anb"}};
    triple(want, anisotropy, {0.955, 0.949, 0.914}, "SRWC", "SRW");
    // The maximum is the single-precision 0.9.
    want.push_back(ranged(row("roughness", "rgh", "float", {0.5}, "SRW"), 0, 0.8999999761581421));
    want.push_back(ranged(row("Ambient", "amb", "float", {0.5}, "SRW"), 0, 1));
    want.push_back(ranged(row("SubSurface", "fudge1", "float", {10}, "SRW"), 0, 1000));
    want.push_back(ranged(row("Surface", "fudge2", "float", {1}, "SRW"), 0, 1));
    reflectionRows(want);
    normalCameraRows(want, "RW");
    outColorRows(want);
    outTransparencyRows(want);
    transparencyRows(want, "R");
    return want;
}

// The standard inputs without the shadow fraction (it affects nothing),
// then the node's own.
Pairs dermalAffects()
{
    Pairs want;
    for (const std::string& in : frameAndLightInputs(false)) want.emplace_back(in, "outColor");
    for (const char* in :
         {"epidermisR",      "epidermisG",      "epidermisB",    "epidermis",   "dermisR",      "dermisG",
          "dermisB",         "dermis",          "anisotropyR",   "anisotropyG", "anisotropyB",  "anisotropy",
          "roughness",       "Ambient",         "SubSurface",    "Surface",     "reflectivity", "reflectedColorR",
          "reflectedColorG", "reflectedColorB", "reflectedColor"})
        want.emplace_back(in, "outColor");
    for (const char* in : {"transparencyR", "transparencyG", "transparencyB", "transparency"})
        want.emplace_back(in, "outTransparency");
    return want;
}

std::vector<GoldenScene> dermalGoldenScenes()
{
    // Shared light presets. shiny is the key light with specular turned on, and the specular and
    // pale scenes use it.
    const Light ambient = goldenAmbientLight(), key = goldenKeyLight();
    Light shiny = key;
    shiny.specular = true;
    return {
        {"defaults", [](Node*) {}, {ambient, key}},
        {"specular",
         [](Node* n) {
             setValues(n, "roughness", {0.3});
             setValues(n, "reflectedColor", {0.1, 0.1, 0.12});
             setValues(n, "SubSurface", {6});
         },
         {ambient, shiny}},
        {"pale",
         [](Node* n) {
             setValues(n, "dermis", {0.999, 0.8, 0.6});
             setValues(n, "anisotropy", {0.2, 0.5, 0.8});
             setValues(n, "epidermis", {0.9, 0.7, 0.6});
             setValues(n, "Ambient", {0.8});
         },
         {ambient, shiny}},
    };
}

// Lists each compound together with its children; the dispatch rows use these as the expected
// cleaned plugs.
const std::vector<std::string> kColourAll = withChildren("outColor");
const std::vector<std::string> kTransparencyAll = withChildren("outTransparency");

// Feeds the shared ShaderPlugin suite. Per their inline comments, the dispatch rows pair a
// requested plug and its expected status with the plugs written and the plugs cleaned.
const ShaderCase kDermalCase{
    kDermal,
    dermalAttributes,
    64,
    // All 64 but blindLightData (an address) and lightDataArray.
    joined({madeTriple("outColor"),
            madeTriple("outTransparency"),
            madeTriple("pointCamera", "XYZ"),
            madeTriple("transparency"),
            madeTriple("epidermis"),
            madeTriple("dermis"),
            madeTriple("anisotropy"),
            {"roughness", "Ambient", "SubSurface", "Surface", "reflectivity"},
            madeTriple("reflectedColor"),
            frameAndLightCreationOrder()}),
    {"HFnNumericAttribute::createAddr", "HFnLightDataAttribute::create"},
    dermalAffects,
    55,
    headOn,
    {"outColor", "outTransparency"},
    {},
    {{"transparency", HFloatVector(0.25f, 0.5f, 0.75f)}},
    {
        // Black whatever the transparency holds; only the requested plug is cleaned.
        {"outTransparencyG", {}, HStatus::statusSuccess, {"outTransparency"}, {"outTransparencyG"}},
        {"outTransparency", {}, HStatus::statusSuccess, {"outTransparency"}, kTransparencyAll},
        // Plugs it does not compute: success, nothing written or cleaned.
        {"roughness", {}, HStatus::statusSuccess, {}, {}},
        {"transparency", {}, HStatus::statusSuccess, {}, {}},
        {"lightDataArray", {}, HStatus::statusSuccess, {}, {}},
        {"outColorR", {}, HStatus::statusSuccess, {"outColor"}, kColourAll},
        {"outColor", {}, HStatus::statusSuccess, {"outColor"}, kColourAll},
    },
    {{"outTransparency", HFloatVector()}},
    {},  // the default reflected colour is black: the lights' ambient terms alone
    ambientSum,
    "dermalSurface.txt",
    "# DermalSurface golden scenes: a unit sphere at (0, 0, -3) in camera space, 12 x 12 pixels,\n"
    "# 40 degree field of view, u tangent around the vertical axis. Lights: ambient only, intensity\n"
    "# 0.3; directional towards (-0.5, 0.6, 0.6245), intensity (1, 0.95, 0.9), diffuse only\n"
    "# (defaults) or diffuse and specular (specular, pale).\n"
    "# defaults: the node's defaults.\n"
    "# specular: roughness 0.3, reflected colour (0.1, 0.1, 0.12), SubSurface 6.\n"
    "# pale: dermis (0.999, 0.8, 0.6), anisotropy (0.2, 0.5, 0.8), epidermis (0.9, 0.7, 0.6),\n"
    "#   Ambient 0.8.\n"
    "# Each line: x y and outColor r g b.\n",
    dermalGoldenScenes,
};

// Runs the parameterised shared suite on this single case, named through caseName.
INSTANTIATE_TEST_SUITE_P(DermalSurface, ShaderPlugin, testing::Values(&kDermalCase), caseName);

// ---------------------------------------------------------------------------
// DermalSurface's own

// Without lights: the reflected colour times the Fresnel factor of the view
// (index 1.4), head-on and from behind (taken as grazing).
TEST_F(DermalTest, ReflectedColourHeadOnAndFromBehind)
{
    // Loads the plug-in; if loading failed, the test stops and prints the error.
    PluginScope p(kDermal.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(kDermal.typeName);
    ASSERT_TRUE(setValues(n, "reflectedColor", {0.2, 0.4, 0.6}));
    ASSERT_TRUE(setValues(n, "reflectivity", {1.5}));
    Sampler s(n, "outColor");
    struct Case {
        float eyeZ;
        float cosine;  // of the view angle, as the node keeps it
    } cases[] = {{-3.0f, 1.0f},
                 {3.0f, static_cast<float>(std::cos(static_cast<float>(std::acos(static_cast<double>(1e-8f)))))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eyeZ);
        s.clear();
        headOn(s);
        s.setFloat3("pointCamera", 0.0f, 0.0f, c.eyeZ);
        ASSERT_TRUE(s.run());
        // Head-on, the Fresnel factor at index 1.4 is ((1.4 - 1) / (1.4 + 1))² = (1/6)² ≈
        // 0.0277778.
        const float F = static_cast<float>(hevra::skin::fresnelAtCosine(c.cosine, 1.4));
        // Exact equality: with no lights, the colour is just reflected colour × reflectivity × F.
        EXPECT_EQ(s.float3("outColor"), HFloatVector(0.2f * 1.5f * F, 0.4f * 1.5f * F, 0.6f * 1.5f * F));
        if (c.eyeZ < 0)
            EXPECT_NEAR(F, 0.0277778, 1e-6);
        else
            EXPECT_GT(F, 0.99f);
    }
}

// Lights that add only their ambient term: below the horizon, without a
// direction, or with neither diffuse nor specular light.
TEST_F(DermalTest, LightsThatAddOnlyTheirAmbientTerm)
{
    PluginScope p(kDermal.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    // The cases are a light straight behind, one just below the horizon (z = -0.1), a zero
    // direction, a grazing diffuse-only light along x (cosine 0 fails the > 0 test), and a NaN
    // direction with neither diffuse nor specular.
    struct Case {
        HFloatVector direction;
        bool diffuse, specular;
    } cases[] = {{HFloatVector(0, 0, -1), true, true},
                 {HFloatVector(0.5f, 0.2f, -0.1f), true, true},
                 {HFloatVector(0, 0, 0), true, true},
                 {HFloatVector(1, 0, 0), true, false},
                 {HFloatVector(kNaN, kNaN, kNaN), false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction);
        Node* n = createNode(kDermal.typeName);
        Light l;
        l.direction = c.direction;
        l.diffuse = c.diffuse;
        l.specular = c.specular;
        ASSERT_TRUE(setLights(n, {l}));
        Sampler s(n, "outColor");
        headOn(s);
        ASSERT_TRUE(s.run());
        // Every case must equal ambientSum({0}), the first light's ambient term at intensity 1.
        EXPECT_EQ(s.float3("outColor"), ambientSum({0}));
    }
}

// The specular lobe needs a specular light and a Surface weight; a channel
// with dermis 0 has no subsurface or ambient term.
TEST_F(DermalTest, SpecularLobeAndBlackDermisChannel)
{
    PluginScope p(kDermal.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    // With Surface 0 there is no lobe even under a specular light, because the specular weight is
    // Surface × 40, as perLightCalls shows.
    struct Case {
        bool specular;
        float surface;
        bool lobe;
    } cases[] = {{false, 1.0f, false}, {true, 1.0f, true}, {true, 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.specular << " " << c.surface);
        Node* n = createNode(kDermal.typeName);
        Light l;
        l.direction = kObliqueLight;
        l.specular = c.specular;
        ASSERT_TRUE(setLights(n, {l}));
        Sampler s(n, "outColor");
        headOn(s);
        s.setFloat3("pointCamera", 1.0f, -0.6f, -3.0f);  // near the mirror direction of the light
        // A red dermis of 0 leaves the specular lobe as the only possible source of red.
        s.setFloat3("dermis", 0.0f, 0.979f, 0.943f);
        s.setFloat("Surface", c.surface);
        ASSERT_TRUE(s.run());
        const HFloatVector colour = s.float3("outColor");
        if (c.lobe)
            EXPECT_GT(colour.x, 0.0f);
        else
            EXPECT_EQ(colour.x, 0.0f);
        // Green and blue keep their dermis values, so they must exceed red whether or not the lobe
        // is present.
        EXPECT_GT(colour.y, colour.x);
        EXPECT_GT(colour.z, colour.x);
    }
}

// ---------------------------------------------------------------------------
// Mended faults

// A light along the normal whose single-precision cosine with the normal
// exceeds 1: its polar angle is 0, not the arc cosine's NaN.
TEST_F(DermalTest, LightAlongTheNormalStaysFinite)
{
    PluginScope p(kDermal.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    // Find a normal whose normalised form has a dot product with itself above 1.
    HFloatVector normal, N;
    bool found = false;
    // Steps through a family of normals until single-precision normalisation leaves N·N above 1.
    // The loop allows 200 tries, and the assert below requires a hit.
    for (int i = 1; i < 200 && !found; ++i) {
        normal = HFloatVector(0.1f * i, 0.37f, 0.9f + 0.013f * i);
        N = normal;
        N.normalize();
        found = N * N > 1.0f;
    }
    ASSERT_TRUE(found);
    // Confirms the premise: the arc cosine of that dot product is NaN, so an unclamped polar angle
    // would be NaN.
    ASSERT_TRUE(std::isnan(std::acos(static_cast<double>(N * N))));
    Node* n = createNode(kDermal.typeName);
    Light l;
    l.direction = N;
    l.specular = true;
    ASSERT_TRUE(setLights(n, {l}));
    Sampler s(n, "outColor");
    s.setFloat3("normalCamera", normal);
    // The point lies along -N at distance 3, so the view also runs along the normal.
    s.setFloat3("pointCamera", N * -3.0f);
    ASSERT_TRUE(s.run());
    const HFloatVector c = s.float3("outColor");
    EXPECT_TRUE(finite(c)) << c;
    // The result must exceed the ambient-only value, which shows that the light's direct term
    // contributed.
    EXPECT_GT(c.x, ambientSum({0}).x);
}

// Anisotropy and roughness through a connection are not held to any range:
// -5, 5 and NaN read inside the coefficient tables and give a finite colour.
TEST_F(DermalTest, AnisotropyAndRoughnessThroughAConnectionStayFinite)
{
    PluginScope p(kDermal.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    // The testNodes plug-in supplies testMix as an upstream source whose output is not limited to
    // any range.
    PluginScope source("testNodes");
    ASSERT_TRUE(source.loaded()) << source.error();
    Node* upstream = createNode("testMix");
    Node* n = createNode(kDermal.typeName);
    ASSERT_NE(upstream, nullptr);
    std::string error;
    for (const char* input : {"roughness", "anisotropyR", "anisotropyG", "anisotropyB"})
        ASSERT_TRUE(connect(upstream, "outValue", n, input, &error)) << error;
    ASSERT_TRUE(setValues(n, "pointCamera", {0.5, 0.2, -3.0}));
    ASSERT_TRUE(setValues(n, "normalCamera", {0, 0, 1}));
    Light l;
    l.direction = kObliqueLight;
    l.specular = true;
    ASSERT_TRUE(setLights(n, {l}));
    // testMix: outValue = (inputA + 2) + 0.5 with its defaults.
    for (double inputA : {-7.5, 2.5, static_cast<double>(kNaN)}) {
        SCOPED_TRACE(inputA);
        ASSERT_TRUE(setValues(upstream, "inputA", {inputA}));
        // Reading roughness pulls the connected value and confirms it arrives unclamped. Example:
        // -7.5 + 2.5 = -5.
        const std::vector<double> q = values(n, "roughness");
        ASSERT_EQ(q.size(), 1u);
        if (std::isnan(inputA))
            EXPECT_TRUE(std::isnan(q[0]));
        else
            EXPECT_EQ(q[0], inputA + 2.5);
        // Every colour channel must stay finite even with these out-of-range inputs.
        const std::vector<double> c = values(n, "outColor");
        ASSERT_EQ(c.size(), 3u);
        for (double v : c) EXPECT_TRUE(std::isfinite(v)) << v;
    }
}

// ---------------------------------------------------------------------------
// One coefficient block per channel against plain per-light calls

struct Surface {
    // Mirrors the node inputs that the bit-for-bit test sets on each sample.
    HFloatVector normal, point, epidermis, dermis, anisotropy, reflected;
    float roughness, ambient, subSurface, surface, reflectivity;
};

// The colour branch written out with one call of the model per light and
// channel, as the reflectance model's own operations give it.
HFloatVector perLightCalls(const Surface& in, const std::vector<Light>& lights)
{
    namespace skin = hevra::skin;
    HFloatVector N = in.normal;
    N.normalize();
    HFloatVector V = -in.point;
    V.normalize();
    // d is held in [1e-8, 1]. Since no float lies between 0.99999994 and 1, the upper test turns
    // any d of 1 or more into exactly 1.
    float d = V * N;
    if (d < 1e-8) d = 1e-8f;
    if (d > 0.99999999) d = 1.0f;
    const float thetaV = static_cast<float>(std::acos(static_cast<double>(d)));
    // cV is recomputed as cos(acos(d)) rather than taken as d, so its rounding follows the same
    // path as the node's.
    const float cV = static_cast<float>(std::cos(static_cast<double>(thetaV)));
    // T is the view's tangent direction. Light azimuths are measured from it, which is why the
    // view azimuth passed below is 0.
    HFloatVector T = V - N * cV;
    T.normalize();
    const double q = in.roughness, w = in.subSurface;
    // Specular weight: Surface 1 gives 40.
    const float ws = in.surface * 40.0f;
    float S[3] = {0, 0, 0};
    for (const Light& l : lights) {
        // The ambient flag sits in the loop condition, so a light without it skips all three
        // channels.
        for (int c = 0; c < 3 && l.ambient; ++c)
            S[c] += static_cast<float>(
                        skin::amb_BRDF(in.epidermis[c], in.dermis[c], in.anisotropy[c] * 0.9f, q, w, thetaV)) *
                    in.ambient * l.intensity[c];
        if (!l.diffuse && !l.specular) continue;
        const float cosL = N * l.direction;
        // Lights at or below the horizon, and NaN cosines, add nothing beyond their ambient term.
        if (!(cosL > 0.0f)) continue;
        const float thetaL = static_cast<float>(skin::clampedAcos(cosL));
        const float cL = static_cast<float>(std::cos(static_cast<double>(thetaL)));
        HFloatVector P = l.direction - N * cL;
        P.normalize();
        // Clamped before acos so that rounding past plus or minus 1 cannot produce NaN.
        const float pt = std::min(1.0f, std::max(-1.0f, P * T));
        const float phi = static_cast<float>(std::acos(static_cast<double>(pt)));
        for (int c = 0; c < 3; ++c) {
            const float D = static_cast<float>(skin::compute_BRDF(in.epidermis[c], in.dermis[c],
                                                                  in.anisotropy[c] * 0.9f, q, l.diffuse ? w : 0.0,
                                                                  l.specular ? ws : 0.0, thetaL, 0.0, thetaV, phi));
            // A negative model value counts as 0. The rest is weighted by the light's cosine and
            // its intensity in that channel.
            S[c] += (D <= 0.0f ? 0.0f : D) * cosL * l.intensity[c];
        }
    }
    const float F = static_cast<float>(skin::fresnelAtCosine(cV, 1.4));
    HFloatVector out;
    // The reflected colour × reflectivity × Fresnel at index 1.4 is added whether or not any light
    // lit the point.
    for (int c = 0; c < 3; ++c) out[c] = S[c] + (in.reflected[c] * in.reflectivity) * F;
    return out;
}

TEST_F(DermalTest, SharedBlocksGiveThePerLightResultsBitForBit)
{
    PluginScope p(kDermal.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    // A fixed seed makes every run draw the same scenes and samples.
    std::mt19937 random(20240611u);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto vec = [&](float lo, float hi) { return HFloatVector(uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)); };
    int compared = 0, lit = 0;
    for (int scene = 0; scene < 24; ++scene) {
        // The scenes cycle through 1, 2 and 3 lights.
        std::vector<Light> lights(1 + scene % 3);
        for (Light& l : lights) {
            // The +0.6 in z biases the lights toward the side the normals face, whose z lies in
            // [0.5, 1.5].
            l.direction = vec(-1.0f, 1.0f) + HFloatVector(0.0f, 0.0f, 0.6f);
            l.intensity = vec(0.0f, 2.0f);
            l.ambient = uniform(0, 1) < 0.6f;
            l.diffuse = uniform(0, 1) < 0.7f;
            l.specular = uniform(0, 1) < 0.5f;
        }
        Node* n = createNode(kDermal.typeName);
        ASSERT_TRUE(setLights(n, lights));
        Sampler s(n, "outColor");
        for (int sample = 0; sample < 12; ++sample) {
            Surface in;
            in.normal = vec(-0.5f, 0.5f) + HFloatVector(0.0f, 0.0f, 1.0f);
            in.point = vec(-1.0f, 1.0f) + HFloatVector(0.0f, 0.0f, -3.0f);
            in.epidermis = vec(0.0f, 1.5f);
            in.dermis = vec(-0.1f, 1.2f);
            // Dermis and anisotropy are drawn slightly outside [0, 1], so those ranges are
            // exercised too.
            in.anisotropy = vec(-0.2f, 1.2f);
            in.reflected = vec(0.0f, 1.0f);
            in.roughness = uniform(0.0f, 0.9f);
            in.ambient = uniform(0.0f, 1.0f);
            in.subSurface = uniform(0.0f, 20.0f);
            in.surface = uniform(0.0f, 1.0f);
            in.reflectivity = uniform(0.0f, 2.0f);
            s.clear();
            s.setFloat3("normalCamera", in.normal);
            s.setFloat3("pointCamera", in.point);
            s.setFloat3("epidermis", in.epidermis);
            s.setFloat3("dermis", in.dermis);
            s.setFloat3("anisotropy", in.anisotropy);
            s.setFloat3("reflectedColor", in.reflected);
            s.setFloat("roughness", in.roughness);
            s.setFloat("Ambient", in.ambient);
            s.setFloat("SubSurface", in.subSurface);
            s.setFloat("Surface", in.surface);
            s.setFloat("reflectivity", in.reflectivity);
            ASSERT_TRUE(s.run());
            const HFloatVector got = s.float3("outColor"), want = perLightCalls(in, lights);
            // sameBits demands identical bit patterns, not closeness.
            EXPECT_TRUE(sameBits(got, want))
                << "scene " << scene << " sample " << sample << ": " << got << " vs " << want;
            ++compared;
            lit += got.x > 0.0f;
        }
    }
    EXPECT_EQ(compared, 24 * 12);
    // More than half of the samples must have a positive red channel, so that the comparisons are
    // not mostly between black results.
    EXPECT_GT(lit, compared / 2);
}

}  // namespace
}  // namespace shaderhost

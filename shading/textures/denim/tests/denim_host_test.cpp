// The twillCloth plug-in loaded in the host: registration data with denim's
// own settings of the common block, its one-blank refresh text, the reports
// of failed host calls in initialize, values through the node against the
// pattern step, parallel evaluation.
#include <textureCases.h>
#include <textureSuite.h>

#include "denimPattern.h"

#include <gtest/gtest.h>

#include <sstream>

namespace texhost {
namespace {

const Plugin kDenim{"twillCloth", "denim", 0x105349, "texture/2d", "Corlen", "Hevra4.0", "201600", 1};

AttributeData* find(std::vector<AttributeData>& rows, const std::string& name)
{
    for (AttributeData& r : rows)
        if (r.name == name) return &r;
    ADD_FAILURE() << "no row " << name;
    static AttributeData none;
    return &none;
}

// A colour whose children are made keyable and storable with defaults of
// their own (the compound's default is set after them and wins).
void denimColour(std::vector<AttributeData>& rows, const std::string& name, const std::string& shortName,
                 const char* const childNames[3][2], double r, double g, double b)
{
    rows.push_back(row(name, shortName, "float3", {r, g, b}, "SKRWC", 1));
    const double d[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        rows.push_back(row(childNames[i][0], childNames[i][1], "float", {d[i]}, "SKRW", 2, name));
}

std::vector<AttributeData> expectedAttributes()
{
    std::vector<AttributeData> want = commonRows(CommonBlock());
    // The children of defaultColor, colorGain and colorOffset: keyable and
    // storable (their own defaults 0.5, 1 and 0.5 are overwritten by the
    // compound defaults set after them).
    for (const char* parent : {"defaultColor", "colorGain", "colorOffset"})
        for (const char* c : {"R", "G", "B"}) find(want, std::string(parent) + c)->keyable = true;
    find(want, "alphaIsLuminance")->hidden = true;
    find(want, "invert")->hidden = true;
    AttributeData* uv = find(want, "uvCoord");
    uv->storable = false;
    uv->def = {0.5, 0.5};
    for (const char* c : {"uCoord", "vCoord"}) {
        find(want, c)->keyable = true;
        find(want, c)->def = {0.5};
    }
    for (const char* c : {"uvFilterSizeX", "uvFilterSizeY"}) {
        find(want, c)->storable = false;
        find(want, c)->hidden = true;
    }
    const char* const vc[3][2] = {{"vColorR", "vr"}, {"vColorG", "vg"}, {"vColorB", "vb"}};
    const char* const uc[3][2] = {{"uColorR", "ur"}, {"uColorG", "ug"}, {"uColorB", "ub"}};
    const char* const xc[3][2] = {{"creaseColorR", "xcr"}, {"creaseColorG", "xcg"}, {"creaseColorB", "xcb"}};
    const char* const sc[3][2] = {{"stainColorR", "sr"}, {"stainColorG", "sg"}, {"stainColorB", "sb"}};
    denimColour(want, "vColor", "vc", vc, 0.2, 0.3, 0.4);
    denimColour(want, "uColor", "uc", uc, 0.5, 0.6, 0.9);
    denimColour(want, "creaseColor", "xcc", xc, 0, 0, 0);
    denimColour(want, "stainColor", "sc", sc, 1, 1, 1);
    want.push_back(softFloat("vFrequency", "vfq", 11, 0, 100));
    want.push_back(softFloat("uFrequency", "ufq", 43, 0, 100));
    want.push_back(softFloat("vWidth", "vw", 0.8, 0, 3));
    want.push_back(softFloat("uWidth", "uw", 0.4, 0, 3));
    want.push_back(softFloat("stainIntensity", "si", 3, 0, 5));
    want.push_back(softFloat("stainFrequency", "sfq", 1, 0, 20));
    want.push_back(softFloat("hueOffset", "hof", 10, 0, 360));
    want.push_back(softFloat("saturationOffset", "sof", 0.2, 0, 1));
    want.push_back(softFloat("brightnessOffset", "bof", 0.2, 0, 1));
    return want;
}

// Every load of the affects check fails one declaration: denim reports each.
const TextureCase kTwillClothCase{
    kDenim, CommonBlock(), expectedAttributes, {{"uFrequency", {8}}, {"vFrequency", {4}}}, true};

INSTANTIATE_TEST_SUITE_P(TwillCloth, TexturePlugin, testing::Values(&kTwillClothCase), caseName);

// ---------------------------------------------------------------------------
// Reports of failed host calls

const char* const kCalls[] = {
    "HFnNumericAttribute::create",     "HFnAttribute::setStorable",
    "HFnAttribute::setKeyable",        "HFnAttribute::setReadable",
    "HFnAttribute::setWritable",       "HFnAttribute::setHidden",
    "HFnAttribute::setUsedAsColor",    "HFnAttribute::setDisconnectBehavior",
    "HFnNumericAttribute::setDefault", "HFnNumericAttribute::setSoftMin",
    "HFnNumericAttribute::setSoftMax", "HFnNumericAttribute::setMin",
    "HFnNumericAttribute::setMax",     "HPxNode::addAttribute",
    "HPxNode::attributeAffects",
};

// The line numbers of the "ERROR in denim at line N" lines of a load, and
// whether the plug-in loaded.
struct Load {
    bool loaded = false;
    std::vector<int> lines;
    std::vector<std::string> others;  // any other line of denim's
    std::vector<AttributeData> attributes;
    int affects = 0;    // attributeAffects calls made
    int additions = 0;  // addAttribute calls made
};

Load loadDenim(const std::vector<std::pair<std::string, int>>& failures, int count = 1)
{
    hevra::hooks::arm("HPxNode::attributeAffects", 1 << 30);
    hevra::hooks::arm("HPxNode::addAttribute", 1 << 30);
    for (const auto& [call, nth] : failures) hevra::hooks::arm(call, nth, count);
    Load l;
    testing::internal::CaptureStderr();
    {
        PluginScope p(kDenim.plugin);
        l.loaded = p.loaded();
        l.affects = hevra::hooks::callsSeen("HPxNode::attributeAffects");
        l.additions = hevra::hooks::callsSeen("HPxNode::addAttribute");
        hevra::hooks::disarmAll();
        l.attributes = attributes(kDenim.typeName);
    }
    std::istringstream err(testing::internal::GetCapturedStderr());
    hevra::hooks::clearInjected();
    for (std::string line; std::getline(err, line);) {
        int n = 0;
        if (std::sscanf(line.c_str(), "ERROR in denim at line %d", &n) == 1) {
            EXPECT_EQ(line, "ERROR in denim at line " + std::to_string(n));
            l.lines.push_back(n);
        } else if (line.find("denim") != std::string::npos) {
            l.others.push_back(line);
        }
    }
    return l;
}

const AttributeData* attribute(const Load& l, const std::string& name)
{
    for (const AttributeData& a : l.attributes)
        if (a.name == name) return &a;
    return nullptr;
}

TEST(TwillCloth, NoReportsWhenEveryCallSucceeds)
{
    const Load l = loadDenim({});
    EXPECT_TRUE(l.loaded);
    EXPECT_TRUE(l.lines.empty());
    EXPECT_EQ(l.affects, 89);
    EXPECT_EQ(l.additions, 26);
}

TEST(TwillCloth, EveryTestedCallIsReportedOnce)
{
    // Every host call of initialize fails: the 429 tested ones are reported,
    // in call order, and initialize carries on to the end.
    std::vector<std::pair<std::string, int>> all;
    for (const char* c : kCalls) all.emplace_back(c, 1);
    const Load l = loadDenim(all, 1 << 20);
    EXPECT_EQ(l.lines.size(), 429u);
    EXPECT_TRUE(std::is_sorted(l.lines.begin(), l.lines.end()));
    EXPECT_TRUE(l.others.empty());
}

TEST(TwillCloth, OneFailedCallOneReport)
{
    // One tested call fails: exactly one report, the rest of initialize still
    // runs (all attributes, 26 additions, 89 declarations), and only that
    // call's setting is missing.
    struct Case {
        const char* call;
        int nth;
        const char* attribute;
        const char* what;
    } cases[] = {
        {"HFnAttribute::setKeyable", 7, "colorGainB", "keyable on a colorGain child"},
        {"HFnNumericAttribute::setSoftMax", 10, "stainFrequency", "soft maximum of stainFrequency"},
        {"HFnAttribute::setHidden", 6, "alphaIsLuminance", "hidden alphaIsLuminance"},
    };
    const std::vector<AttributeData> want = expectedAttributes();
    std::vector<int> reported;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Load l = loadDenim({{c.call, c.nth}});
        EXPECT_TRUE(l.loaded);
        ASSERT_EQ(l.lines.size(), 1u);
        reported.push_back(l.lines[0]);
        EXPECT_EQ(l.affects, 89);
        EXPECT_EQ(l.additions, 26);
        ASSERT_EQ(l.attributes.size(), want.size());
        const AttributeData* a = attribute(l, c.attribute);
        ASSERT_NE(a, nullptr);
        if (std::string(c.call) == "HFnAttribute::setKeyable") {
            EXPECT_FALSE(a->keyable);
        }
        if (std::string(c.call) == "HFnNumericAttribute::setSoftMax") {
            EXPECT_FALSE(a->softMax.has_value());
        }
        if (std::string(c.call) == "HFnAttribute::setHidden") {
            EXPECT_FALSE(a->hidden);
        }
    }
    // The common block comes before the own attributes in the source.
    EXPECT_LT(reported[0], reported[1]);
    EXPECT_GT(reported[0], 0);
}

TEST(TwillCloth, UntestedColorGainSettingsAreNotReported)
{
    // The eight settings of colorGain are not tested: a failure there goes
    // unreported, though the setting is missing.
    struct Case {
        const char* call;
        int nth;  // colorGain's call among the calls of that kind
    } cases[] = {
        {"HFnAttribute::setUsedAsColor", 2}, {"HFnNumericAttribute::setDefault", 8},
        {"HFnAttribute::setKeyable", 8},     {"HFnAttribute::setDisconnectBehavior", 2},
        {"HFnAttribute::setStorable", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const Load l = loadDenim({{c.call, c.nth}});
        EXPECT_TRUE(l.loaded);
        EXPECT_TRUE(l.lines.empty());
        EXPECT_EQ(l.affects, 89);
        const AttributeData* cg = attribute(l, "colorGain");
        ASSERT_NE(cg, nullptr);
        if (std::string(c.call) == "HFnAttribute::setUsedAsColor") {
            EXPECT_FALSE(cg->usedAsColor);
        }
        if (std::string(c.call) == "HFnAttribute::setKeyable") {
            EXPECT_FALSE(cg->keyable);
        }
        if (std::string(c.call) == "HFnAttribute::setDisconnectBehavior") {
            EXPECT_EQ(cg->disconnect, 2);
        }
    }
    // The next setting of the same kind (colorOffset's child) is tested.
    EXPECT_EQ(loadDenim({{"HFnAttribute::setKeyable", 9}}).lines.size(), 1u);
}

// ---------------------------------------------------------------------------
// Values through the node

using Case = Case2D<denim::Params>;

void setInputs(Node* n, const Case& c)
{
    ASSERT_NO_FATAL_FAILURE(setCommonInputs(n, c));
    const denim::Params& p = c.own;
    ASSERT_TRUE(setValues(n, "vColor", rgb(p.vColor)));
    ASSERT_TRUE(setValues(n, "uColor", rgb(p.uColor)));
    ASSERT_TRUE(setValues(n, "creaseColor", rgb(p.creaseColor)));
    ASSERT_TRUE(setValues(n, "stainColor", rgb(p.stainColor)));
    ASSERT_TRUE(setValues(n, "uFrequency", {p.uFrequency}));
    ASSERT_TRUE(setValues(n, "vFrequency", {p.vFrequency}));
    ASSERT_TRUE(setValues(n, "uWidth", {p.uWidth}));
    ASSERT_TRUE(setValues(n, "vWidth", {p.vWidth}));
    ASSERT_TRUE(setValues(n, "stainIntensity", {p.stainIntensity}));
    ASSERT_TRUE(setValues(n, "stainFrequency", {p.stainFrequency}));
    ASSERT_TRUE(setValues(n, "hueOffset", {p.hueOffset}));
    ASSERT_TRUE(setValues(n, "saturationOffset", {p.saturationOffset}));
    ASSERT_TRUE(setValues(n, "brightnessOffset", {p.brightnessOffset}));
}

Result direct(const Case& c)
{
    return direct2D(c, [&](float sx, float sy) { return denim::pattern(c.u, c.v, sx, sy, c.own); });
}

TEST(TwillCloth, NodeMatchesThePatternStep)
{
    PluginScope p(kDenim.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("denim");
    // The stored uv default (0.5, 0.5) with every other default.
    expectSame(evaluate(n), direct(Case("uv defaults", 0.5f, 0.5f)));
    std::vector<Case> cases;
    for (float u : {0.13f, 0.5f, 0.87f})
        for (float v : {0.21f, 0.45f}) cases.emplace_back("defaults", u, v);
    Case warp("warp cell, luminance, invert, gains", 0.5f, 0.45f);
    warp.tail.alphaIsLuminance = true;
    warp.tail.invert = true;
    warp.tail.colorGain = {0.5f, 1.0f, 2.0f};
    warp.tail.colorOffset = {0.1f, 0.0f, 0.2f};
    cases.push_back(warp);
    Case f("filter update", 0.3f, 0.7f);
    f.sizeX = f.sizeY = 0.25f;
    f.filter = 2.0f;
    f.filterOffset = 0.5f;
    cases.push_back(f);
    // Every own input away from its default, each to a value of its own; the
    // last point lies in a warp cell (uColor).
    for (const auto& [u, v] :
         {std::pair{0.13f, 0.21f}, std::pair{0.52f, 0.47f}, std::pair{0.87f, 0.66f}, std::pair{0.29635f, 0.65505f}}) {
        Case own("own inputs", u, v);
        own.own.vColor = {0.7f, 0.2f, 0.1f};
        own.own.uColor = {0.1f, 0.6f, 0.3f};
        own.own.creaseColor = {0.2f, 0.1f, 0.4f};
        own.own.stainColor = {0.9f, 0.8f, 0.5f};
        own.own.uFrequency = 17.0f;
        own.own.vFrequency = 7.0f;
        own.own.uWidth = 0.55f;
        own.own.vWidth = 0.65f;
        own.own.stainIntensity = 1.5f;
        own.own.stainFrequency = 2.5f;
        own.own.hueOffset = 25.0f;
        own.own.saturationOffset = 0.35f;
        own.own.brightnessOffset = 0.05f;
        cases.push_back(own);
    }
    expectNodeMatches(n, cases, setInputs, direct);
}

TEST(TwillCloth, EdgeCasesThroughTheNode)
{
    PluginScope p(kDenim.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("denim");
    // The origin: the crease colour with alpha 0 (jitter weight 0 there).
    Case origin("origin", 0.0f, 0.0f);
    origin.own.creaseColor = {0.1f, 0.2f, 0.3f};
    origin.own.stainIntensity = 0.0f;
    setInputs(n, origin);
    Result r = evaluate(n);
    EXPECT_EQ(r.r, 0.1f);
    EXPECT_EQ(r.g, 0.2f);
    EXPECT_EQ(r.b, 0.3f);
    EXPECT_EQ(r.alpha, 0.0f);
    // A zero width: vColor through gain and offset, alpha the offset.
    Case flat("zero uWidth", 0.4f, 0.6f);
    flat.own.uWidth = 0.0f;
    flat.tail.colorGain = {2.0f, 2.0f, 2.0f};
    flat.tail.alphaOffset = 0.5f;
    setInputs(n, flat);
    r = evaluate(n);
    EXPECT_EQ(r.r, 0.2f * 2.0f);
    EXPECT_EQ(r.g, 0.3f * 2.0f);
    EXPECT_EQ(r.b, 0.4f * 2.0f);
    EXPECT_EQ(r.alpha, 0.5f);
}

}  // namespace
}  // namespace texhost

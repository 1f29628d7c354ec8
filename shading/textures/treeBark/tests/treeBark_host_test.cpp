// The rindPattern plug-in loaded in the host: registration data, refresh
// text, values through the node against the pattern step, clean furrows at
// the default filter sizes, parallel evaluation.
#include <textureCases.h>
#include <textureSuite.h>

#include "treeBarkPattern.h"

#include <gtest/gtest.h>

namespace texhost {
namespace {

// Registration data the host is checked against; the type name, type id 0x105346, classification,
// vendor, version and trailing 2 must agree with treeBarkNode::kRegistration, and "201600" with
// the string given to TEXNODE_DEFINE_PLUGIN.
const Plugin kTreeBark{"rindPattern", "treeBark", 0x105346, "texture/2d", "Corlen", "1.0", "201600", 2};

// The rows follow the order of the node's b.add call, not the order initialize creates the
// attributes in (hueOffset is created right after vWidth but listed last here).
std::vector<AttributeData> expectedAttributes()
{
    std::vector<AttributeData> want = commonRows(CommonBlock());
    const char* const bark[3][2] = {{"barkColorR", "bkr"}, {"barkColorG", "bkg"}, {"barkColorB", "bkb"}};
    const char* const mottle[3][2] = {{"mottleColorR", "mtr"}, {"mottleColorG", "mtg"}, {"mottleColorB", "mtb"}};
    const char* const furrow[3][2] = {{"furrowColorR", "fr"}, {"furrowColorG", "fg"}, {"furrowColorB", "fb"}};
    const char* const crack[3][2] = {{"crackColorR", "xcr"}, {"crackColorG", "xcg"}, {"crackColorB", "xcb"}};
    // Each colour expands to a compound row and three child rows; the defaults must equal both the
    // Triple in initialize and the Params defaults.
    colourRows(want, "barkColor", "bk", bark, 0.6, 0.3, 0.1, "SKRWC", 1);
    colourRows(want, "mottleColor", "mt", mottle, 0.2, 0.03, 0.0, "SKRWC", 1);
    colourRows(want, "furrowColor", "fc", furrow, 0.12, 0.03, 0.0, "SKRWC", 1);
    colourRows(want, "crackColor", "xcc", crack, 0, 0, 0, "SKRWC", 1);
    // softFloat carries the default, then the soft minimum and maximum that initialize passes
    // through number(lo, hi).
    want.push_back(softFloat("frequency", "fq", 1.0, 0, 100));
    want.push_back(softFloat("uWidth", "uw", 8.0, 0, 100));
    want.push_back(softFloat("vWidth", "vw", 2.0, 0, 100));
    // Bools are rows of type "bool" whose default 1 stands for true.
    want.push_back(row("mottling", "bm", "bool", {1}, "SKRW", 1));
    want.push_back(softFloat("mottleFrequency", "mfq", 5.0, 0, 40));
    want.push_back(softFloat("furrowWidth", "fw", 0.2, 0, 1));
    want.push_back(row("edgeVariation", "ev", "bool", {1}, "SKRW", 1));
    want.push_back(softFloat("edgeFrequency", "efq", 5.0, 0, 100));
    want.push_back(softFloat("hueOffset", "hof", 0.0, 0, 360));
    want.push_back(softFloat("saturationOffset", "sof", 0.0, 0, 1));
    want.push_back(softFloat("brightnessOffset", "bof", 0.0, 0, 1));
    return want;
}

// Ties the plug-in to its expected rows and to two attribute edits that the shared TexturePlugin
// tests apply.
const TextureCase kRindPatternCase{
    kTreeBark, CommonBlock(), expectedAttributes, {{"frequency", {4}}, {"hueOffset", {40}}}};

// Runs the shared TexturePlugin suite once, for this case only.
INSTANTIATE_TEST_SUITE_P(RindPattern, TexturePlugin, testing::Values(&kRindPatternCase), caseName);

// The colour defaults go through the double form of setDefault.
TEST(RindPattern, ColourDefaultsKeepTheirDoubles)
{
    PluginScope p(kTreeBark.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    // Counting barkColor rows makes a missing or duplicated row fail, not just a wrong default.
    int seen = 0;
    for (const AttributeData& a : attributes(kTreeBark.typeName)) {
        if (a.name == "barkColor") {
            ++seen;
            // The compare is on doubles, so defaults widened from float (0.6f is not 0.6) would
            // fail here.
            EXPECT_EQ(a.def, (std::vector<double>{0.6, 0.3, 0.1}));
        }
    }
    EXPECT_EQ(seen, 1);
}

TEST(RindPattern, FourColoursAreMadeStorable)
{
    // The common block makes 13 setStorable calls; the four colours one each,
    // no other own attribute any.
    hevra::hooks::arm("HFnAttribute::setStorable", 1 << 30);
    {
        PluginScope p(kTreeBark.plugin);
        ASSERT_TRUE(p.loaded()) << p.error();
        // Read while the plug-in is still loaded: 13 calls from the common block plus one per
        // colour compound.
        EXPECT_EQ(hevra::hooks::callsSeen("HFnAttribute::setStorable"), 13 + 4);
    }
    // Disarmed only after the scope has closed, so unloading is counted too and later tests are
    // not.
    hevra::hooks::disarmAll();
}

using Case = Case2D<treeBark::Params>;

void setInputs(Node* n, const Case& c)
{
    // ASSERT_NO_FATAL_FAILURE makes a fatal failure inside the common setup end this function as
    // well.
    ASSERT_NO_FATAL_FAILURE(setCommonInputs(n, c));
    const treeBark::Params& p = c.own;
    ASSERT_TRUE(setValues(n, "barkColor", rgb(p.barkColor)));
    ASSERT_TRUE(setValues(n, "mottleColor", rgb(p.mottleColor)));
    ASSERT_TRUE(setValues(n, "furrowColor", rgb(p.furrowColor)));
    ASSERT_TRUE(setValues(n, "crackColor", rgb(p.crackColor)));
    ASSERT_TRUE(setValues(n, "frequency", {p.frequency}));
    ASSERT_TRUE(setValues(n, "uWidth", {p.uWidth}));
    ASSERT_TRUE(setValues(n, "vWidth", {p.vWidth}));
    // setValues takes doubles, so the two switches are written as 1.0 and 0.0.
    ASSERT_TRUE(setValues(n, "mottling", {p.mottling ? 1.0 : 0.0}));
    ASSERT_TRUE(setValues(n, "mottleFrequency", {p.mottleFrequency}));
    ASSERT_TRUE(setValues(n, "furrowWidth", {p.furrowWidth}));
    ASSERT_TRUE(setValues(n, "edgeVariation", {p.edgeVariation ? 1.0 : 0.0}));
    ASSERT_TRUE(setValues(n, "edgeFrequency", {p.edgeFrequency}));
    ASSERT_TRUE(setValues(n, "hueOffset", {p.hueOffset}));
    ASSERT_TRUE(setValues(n, "saturationOffset", {p.saturationOffset}));
    ASSERT_TRUE(setValues(n, "brightnessOffset", {p.brightnessOffset}));
}

// The skeleton and the pattern step called directly.
Result direct(const Case& c)
{
    // The reference path: direct2D runs the shared skeleton and calls the pattern step with the
    // filter sizes it has derived, as the node does.
    return direct2D(c, [&](float sx, float sy) { return treeBark::pattern(c.u, c.v, sx, sy, c.own); });
}

TEST(RindPattern, NodeMatchesThePatternStep)
{
    PluginScope p(kTreeBark.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("treeBark");
    std::vector<Case> cases;
    // Six samples at default settings, on a 3 x 2 grid of coordinates.
    for (float u : {0.13f, 0.5f, 0.87f})
        for (float v : {0.21f, 0.66f}) cases.emplace_back("defaults", u, v);
    // Moves the jitter offsets and every tail stage (gains, offsets, luminance alpha, invert) in
    // one case.
    Case c("jitter, gains, luminance, invert", 0.37f, 0.71f);
    c.own.hueOffset = 120.0f;
    c.own.saturationOffset = 0.5f;
    c.own.brightnessOffset = 0.3f;
    c.own.frequency = 3.0f;
    c.tail.colorGain = {0.5f, 1.0f, 2.0f};
    c.tail.colorOffset = {0.1f, 0.2f, 0.3f};
    c.tail.alphaGain = 0.5f;
    c.tail.alphaOffset = 0.25f;
    c.tail.alphaIsLuminance = true;
    c.tail.invert = true;
    cases.push_back(c);
    // The filter-size update is seen by the pattern (0.25 x 2 + 0.5 = 1).
    Case f("filter update", 0.42f, 0.58f);
    f.sizeX = f.sizeY = 0.25f;
    f.filter = 2.0f;
    f.filterOffset = 0.5f;
    cases.push_back(f);
    // Unequal filter sizes at frequency 8, at the same point as the filter-update case.
    Case wide("wide filter", 0.42f, 0.58f);
    wide.sizeX = 0.05f;
    wide.sizeY = 0.03f;
    wide.own.frequency = 8.0f;
    cases.push_back(wide);
    // Every own input away from its default, each to a value of its own, with
    // one of the two switches off in turn; at (0.2255, 0.7827) the wider
    // furrow shows.
    for (const bool mottling : {true, false})
        for (const auto& [u, v] :
             {std::pair{0.16f, 0.27f}, std::pair{0.53f, 0.62f}, std::pair{0.81f, 0.44f}, std::pair{0.2255f, 0.7827f}}) {
            Case own("own inputs", u, v);
            own.own.barkColor = {0.7f, 0.45f, 0.2f};
            own.own.mottleColor = {0.3f, 0.1f, 0.05f};
            own.own.furrowColor = {0.15f, 0.08f, 0.02f};
            own.own.crackColor = {0.05f, 0.02f, 0.1f};
            own.own.frequency = 2.0f;
            own.own.uWidth = 6.0f;
            own.own.vWidth = 3.0f;
            // The two switches are set opposite to each other, so each is off in one half of these
            // cases.
            own.own.mottling = mottling;
            own.own.mottleFrequency = 7.0f;
            own.own.furrowWidth = 0.3f;
            own.own.edgeVariation = !mottling;
            own.own.edgeFrequency = 3.0f;
            own.own.hueOffset = 30.0f;
            own.own.saturationOffset = 0.15f;
            own.own.brightnessOffset = 0.1f;
            cases.push_back(own);
        }
    // A u far outside the unit range, with alpha-is-luminance on, compared through the same direct
    // path.
    Case def("undefined coordinates", -1.0e7f, 0.5f);
    def.tail.alphaIsLuminance = true;
    cases.push_back(def);
    // Sets each case through setInputs and compares the node's output with direct for that case.
    expectNodeMatches(n, cases, setInputs, direct);
}

// With frequency 0 the pattern returns the bark colour with alpha 0 before any noise, so only the
// tail acts: red 0.6 x 0.5 + 0.1 = 0.4, and alpha 0 + 0.25 = 0.25.
TEST(RindPattern, FrequencyZeroGivesTheBarkColour)
{
    PluginScope p(kTreeBark.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("treeBark");
    Case c("frequency 0", 0.3f, 0.4f);
    c.own.frequency = 0.0f;
    c.tail.colorGain = {0.5f, 1.0f, 2.0f};
    c.tail.colorOffset = {0.1f, 0.2f, 0.3f};
    c.tail.alphaOffset = 0.25f;
    setInputs(n, c);
    const Result r = evaluate(n);
    // Exact compares hold because the node does the same float operations as these expressions.
    EXPECT_EQ(r.r, 0.6f * 0.5f + 0.1f);
    EXPECT_EQ(r.g, 0.3f * 1.0f + 0.2f);
    EXPECT_EQ(r.b, 0.1f * 2.0f + 0.3f);
    EXPECT_EQ(r.alpha, 0.25f);
}

TEST(RindPattern, CleanPlatesAndFurrowsThroughTheNode)
{
    // Frequency 8 with the default filter sizes: every sample is a plate
    // (alpha 1, the bark colour) or a furrow (alpha 0, the furrow colour).
    PluginScope p(kTreeBark.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("treeBark");
    // Mottling and edge variation off give A = S and g = 1, so no crack mix and no mottle alpha: S
    // alone picks the plate or the furrow.
    ASSERT_TRUE(setValues(n, "frequency", {8}));
    ASSERT_TRUE(setValues(n, "mottling", {0}));
    ASSERT_TRUE(setValues(n, "edgeVariation", {0}));
    // A 64 x 64 swatch, one Result per sample.
    const std::vector<Result> swatch = renderSwatch(n, 64, 64, 2);
    ASSERT_EQ(swatch.size(), 64u * 64u);
    int plates = 0, furrows = 0;
    for (const Result& r : swatch) {
        if (r.alpha == 1.0f && r.r == 0.6f && r.g == 0.3f && r.b == 0.1f) ++plates;
        if (r.alpha == 0.0f && r.r == 0.12f && r.g == 0.03f && r.b == 0.0f) ++furrows;
    }
    // No sample may fall between the two, which holds only if furrowPulse returns exactly 0 or 1
    // at these filter widths.
    EXPECT_EQ(plates + furrows, 64 * 64);
    // Both kinds must be common: more than a quarter furrows and more than half plates.
    EXPECT_GT(furrows, 64 * 64 / 4);
    EXPECT_GT(plates, 64 * 64 / 2);
}

}  // namespace
}  // namespace texhost

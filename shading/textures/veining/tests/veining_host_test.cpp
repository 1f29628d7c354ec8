// The lodeThreads plug-in loaded in the host: registration data, refresh
// text, the strict outside test, filter attributes never read, parallel
// evaluation.
#include <textureSuite.h>
#include <veiningPattern.h>

#include <gtest/gtest.h>

namespace texhost {
namespace {

const Plugin kVeining{"lodeThreads", "veining", 0x105347, "texture/3d", "Corlen", "Hevra4.0", "201600", 2};

CommonBlock block()
{
    CommonBlock b;
    b.solid = true;
    b.placementDisconnect = 1;
    return b;
}

std::vector<AttributeData> expectedAttributes()
{
    std::vector<AttributeData> want = commonRows(block());
    // veinColor is added before backgroundColor.
    const char* const vc[3][2] = {{"veinColorR", "vr"}, {"veinColorG", "vg"}, {"veinColorB", "vb"}};
    const char* const bg[3][2] = {
        {"backgroundColorR", "bgr"}, {"backgroundColorG", "bgg"}, {"backgroundColorB", "bgb"}};
    colourRows(want, "veinColor", "vc", vc, 1, 0.2, 0, "SKRWC", 1);
    colourRows(want, "backgroundColor", "bg", bg, 1, 1, 1, "SKRWC", 1);
    want.push_back(soft(row("octaves", "oct", "int", {4}, "SKRW", 1), 0, 10));
    want.push_back(soft(row("frequency", "fq", "float", {5}, "SKRW", 1), 0, 20));
    want.push_back(soft(row("veinWidth", "ww", "float", {0.2}, "SKRW", 1), 0, 1));
    want.push_back(soft(row("veinDepth", "wd", "float", {20}, "SKRW", 1), 0, 100));
    want.push_back(soft(row("veinFalloff", "vf", "float", {0.1}, "SKRW", 1), 0, 0.5));
    return want;
}

const TextureCase kLodeThreadsCase{kVeining, block(), expectedAttributes, {{"veinWidth", {0.5}}}};

INSTANTIATE_TEST_SUITE_P(LodeThreads, TexturePlugin, testing::Values(&kLodeThreadsCase), caseName);

// A face of the unit cube is inside: with a fade it is fully faded; just
// beyond it the outside output with a luminance alpha.
TEST(LodeThreads, StrictOutsideTest)
{
    PluginScope p(kVeining.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("veining");
    ASSERT_TRUE(setValues(n, "local", {1}));
    ASSERT_TRUE(setValues(n, "wrap", {0}));
    ASSERT_TRUE(setValues(n, "blend", {0.5}));
    ASSERT_TRUE(setValues(n, "defaultColor", {0.25, 0.5, 0.75}));
    ASSERT_TRUE(setValues(n, "refPointObj", {1, 0, 0}));
    Result r = evaluate(n);
    EXPECT_EQ(r.r, 0.25f);
    EXPECT_EQ(r.g, 0.5f);
    EXPECT_EQ(r.b, 0.75f);
    EXPECT_EQ(r.alpha, 0.0f);
    ASSERT_TRUE(setValues(n, "defaultColor", {0.5, 0.5, 0.5}));
    ASSERT_TRUE(setValues(n, "refPointObj", {1.0001, 0, 0}));
    r = evaluate(n);
    EXPECT_EQ(r.r, 0.5f);
    EXPECT_EQ(r.alpha, 0.5f);  // alpha-is-luminance is off
    // With blend 0 a face point runs the pattern unfaded.
    ASSERT_TRUE(setValues(n, "blend", {0}));
    ASSERT_TRUE(setValues(n, "octaves", {0}));
    ASSERT_TRUE(setValues(n, "refPointObj", {-1, 1, 0}));
    r = evaluate(n);
    EXPECT_EQ(r.r, 1.0f);  // the background colour
    EXPECT_EQ(r.alpha, 0.0f);
}

TEST(LodeThreads, FilterNeverRead)
{
    PluginScope p(kVeining.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("veining");
    ASSERT_TRUE(setValues(n, "refPointCamera", {0.31, -0.27, 0.44}));
    const Result before = evaluate(n);
    ASSERT_TRUE(setValues(n, "filter", {0.2}));
    ASSERT_TRUE(setValues(n, "filterOffset", {3}));
    EXPECT_TRUE(isDirty(n, "outAlpha"));
    const Result after = evaluate(n);
    EXPECT_EQ(after.alpha, before.alpha);
    EXPECT_EQ(after.g, before.g);
}

// The node gives the pattern step's veins at the placed point (local on,
// identity placement, wrap on), for a few settings.
TEST(LodeThreads, NodeMatchesPatternStep)
{
    PluginScope p(kVeining.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("veining");
    Sampler s(n);
    ASSERT_TRUE(s.ok()) << s.error();
    // A few octave counts, then every own input away from its default.
    std::vector<texnode::VeiningInputs> settings;
    for (int octaves : {1, 4, 9}) {
        texnode::VeiningInputs in;
        in.octaves = octaves;
        in.veinWidth = 0.35f;
        settings.push_back(in);
    }
    texnode::VeiningInputs own;
    own.veinColor = {0.3f, 0.5f, 0.9f};
    own.backgroundColor = {0.9f, 0.85f, 0.7f};
    own.octaves = 6;
    own.frequency = 3.0f;
    own.veinWidth = 0.3f;
    own.veinDepth = 12.0f;
    own.veinFalloff = 0.25f;
    settings.push_back(own);
    int veined = 0;
    for (const texnode::VeiningInputs& in : settings) {
        for (int i = 0; i < 64; ++i) {
            const texnode::Vec3f q{-0.9f + 0.028f * i, 0.37f - 0.011f * i, 0.2f + 0.005f * i};
            s.clearOverrides();
            s.setBool("local", true);
            s.setFloat3("veinColor", in.veinColor.x, in.veinColor.y, in.veinColor.z);
            s.setFloat3("backgroundColor", in.backgroundColor.x, in.backgroundColor.y, in.backgroundColor.z);
            s.setInt("octaves", in.octaves);
            s.setFloat("frequency", in.frequency);
            s.setFloat("veinWidth", in.veinWidth);
            s.setFloat("veinDepth", in.veinDepth);
            s.setFloat("veinFalloff", in.veinFalloff);
            s.setFloat3("refPointObj", q.x, q.y, q.z);
            ASSERT_TRUE(s.run());
            const texnode::Sample want = texnode::veiningPattern(q, in);
            ASSERT_EQ(s.result().alpha, want.alpha) << in.octaves << " octaves, point " << i;
            ASSERT_EQ(s.result().r, want.color.x);
            ASSERT_EQ(s.result().g, want.color.y);
            ASSERT_EQ(s.result().b, want.color.z);
            veined += want.alpha > 0.5f;
        }
    }
    EXPECT_GT(veined, 0);
}

}  // namespace
}  // namespace texhost

// The blotchField plug-in loaded in the host: registration data, refresh
// text, the diameter guard and splats through the node, parallel evaluation.
#include <splatterPattern.h>
#include <textureSuite.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace texhost {
namespace {

const Plugin kSplatter{"blotchField", "splatter", 0x10534A, "texture/2d", "Corlen", "1.0", "201650", 2};

std::vector<AttributeData> expectedAttributes()
{
    std::vector<AttributeData> want = commonRows(CommonBlock());
    const char* const bg[3][2] = {
        {"backgroundColorR", "bgr"}, {"backgroundColorG", "bgg"}, {"backgroundColorB", "bgb"}};
    const char* const sc[3][2] = {{"splatterColorR", "sr"}, {"splatterColorG", "sg"}, {"splatterColorB", "sb"}};
    colourRows(want, "backgroundColor", "bg", bg, 0, 0, 0, "SKRWC", 1);
    colourRows(want, "splatterColor", "sc", sc, 1, 1, 1, "SKRWC", 1);
    AttributeData sizes = row("numberOfSizes", "nos", "int", {5}, "SKRW", 1);
    sizes.min = 1;
    sizes.softMax = 10;
    want.push_back(sizes);
    // The soft minimum is the float 0.001 passed on in double.
    want.push_back(soft(row("minDiameter", "mind", "float", {0.01}, "SKRW", 1), 0.0010000000474974513, 1));
    want.push_back(hard(row("threshold", "thr", "float", {0.7}, "SKRW", 1), 0, 1));
    return want;
}

const TextureCase kBlotchFieldCase{kSplatter, CommonBlock(), expectedAttributes, {{"minDiameter", {0.05}}}};

INSTANTIATE_TEST_SUITE_P(BlotchField, TexturePlugin, testing::Values(&kBlotchFieldCase), caseName);

// (0, 0) samples the lattice point at every scale, where the noise is 0.5.
TEST(BlotchField, LatticeOriginThroughNode)
{
    PluginScope p(kSplatter.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("splatter");
    ASSERT_TRUE(setValues(n, "uvCoord", {0, 0}));
    Result r = evaluate(n);
    EXPECT_EQ(r.r, 0.0f);
    EXPECT_EQ(r.alpha, 0.0f);
    ASSERT_TRUE(setValues(n, "threshold", {0.4}));
    r = evaluate(n);
    EXPECT_EQ(r.r, 1.0f);
    EXPECT_EQ(r.g, 1.0f);
    EXPECT_EQ(r.alpha, 1.0f);
}

// The guard writes 1e-5 into the evaluation's minDiameter; the stored value
// stays, and evaluating again with the same inputs gives the same output.
TEST(BlotchField, DiameterGuard)
{
    PluginScope p(kSplatter.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("splatter");
    Sampler s(n);
    ASSERT_TRUE(s.ok()) << s.error();
    s.setFloat("minDiameter", 0.0f);
    s.setFloat2("uvCoord", 0.3f, 0.7f);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.getFloat("minDiameter"), 1.0e-5f);
    const Result guarded = s.result();
    s.clearOverrides();
    s.setFloat("minDiameter", 1.0e-5f);
    s.setFloat2("uvCoord", 0.3f, 0.7f);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.result().alpha, guarded.alpha);
    // Exactly 1e-6 is kept; on the default-colour path nothing is touched.
    s.clearOverrides();
    s.setFloat("minDiameter", 1.0e-6f);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.getFloat("minDiameter"), 1.0e-6f);
    s.clearOverrides();
    s.setFloat("minDiameter", 0.0f);
    s.setFloat2("uvCoord", -1.0e7f, 0.5f);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.getFloat("minDiameter"), 0.0f);

    // Through the scene: the stored attribute never changes.
    ASSERT_TRUE(setValues(n, "minDiameter", {0.0}));
    int splats = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(setValues(n, "uvCoord", {0.01371234 * i + 0.00123457, 0.71313791}));
        const Result first = evaluate(n);
        ASSERT_TRUE(setValues(n, "uvCoord", {0.01371234 * i + 0.00123457, 0.71313791}));  // dirties again
        const Result second = evaluate(n);
        EXPECT_EQ(first.alpha, second.alpha);
        EXPECT_EQ(values(n, "minDiameter"), std::vector<double>{0.0});
        splats += first.alpha == 1.0f;
    }
    EXPECT_GT(splats, 0);
}

// Values only a connection can bring: a count below the hard minimum, a
// huge count, a NaN diameter. Each evaluation ends.
TEST(BlotchField, CountsThroughConnection)
{
    PluginScope p(kSplatter.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("splatter");
    ASSERT_TRUE(setValues(n, "backgroundColor", {0.25, 0.5, 0.75}));
    Sampler s(n);
    ASSERT_TRUE(s.ok()) << s.error();
    s.setInt("numberOfSizes", 0);
    s.setFloat("threshold", 0.0f);
    s.setFloat2("uvCoord", 0.3f, 0.6f);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.result().alpha, 0.0f);
    EXPECT_EQ(s.result().g, 0.5f);
    s.clearOverrides();
    s.setInt("numberOfSizes", INT_MAX);
    s.setFloat("threshold", 0.99f);
    s.setFloat2("uvCoord", 0.3f, 0.6f);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.result().alpha, 0.0f);
    s.setFloat("minDiameter", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.result().alpha, 0.0f);
}

// The node gives the pattern step's splats over the uv square.
TEST(BlotchField, NodeMatchesPatternStep)
{
    PluginScope p(kSplatter.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("splatter");
    ASSERT_TRUE(setValues(n, "minDiameter", {0.03}));
    ASSERT_TRUE(setValues(n, "threshold", {0.62}));
    ASSERT_TRUE(setValues(n, "backgroundColor", {0.125, 0.25, 0.375}));
    ASSERT_TRUE(setValues(n, "splatterColor", {0.875, 0.625, 0.5}));
    Sampler s(n);
    ASSERT_TRUE(s.ok()) << s.error();
    texnode::SplatterInputs in;
    in.threshold = 0.62f;
    in.backgroundColor = {0.125f, 0.25f, 0.375f};
    in.splatterColor = {0.875f, 0.625f, 0.5f};
    int splats = 0;
    for (int j = 0; j < 24; ++j)
        for (int i = 0; i < 24; ++i) {
            const float u = (i + 0.37f) / 24.0f, v = (j + 0.61f) / 24.0f;
            s.clearOverrides();
            s.setFloat2("uvCoord", u, v);
            ASSERT_TRUE(s.run());
            float d = static_cast<float>(0.03);
            const texnode::Sample want = texnode::splatterPattern(u, v, d, in);
            ASSERT_EQ(s.result().alpha, want.alpha) << u << ", " << v;
            ASSERT_EQ(s.result().r, want.color.x);
            ASSERT_EQ(s.result().g, want.color.y);
            ASSERT_EQ(s.result().b, want.color.z);
            splats += want.alpha == 1.0f;
        }
    EXPECT_GT(splats, 0);
    EXPECT_LT(splats, 24 * 24);
}

}  // namespace
}  // namespace texhost

// The lumberFiber plug-in loaded in the host: registration data, refresh
// text, reference values through the node, the grain axis through the
// placement, parallel evaluation.
#include <textureSuite.h>
#include <woodGrainPattern.h>

#include <gtest/gtest.h>

namespace texhost {
namespace {

// The plug-in file name differs from the node name. The fields after them repeat
// woodGrainNode::kRegistration, followed by the value the plug-in is defined with.
const Plugin kWood{"lumberFiber", "woodGrain", 0x105348, "texture/3d", "Corlen", "1.0", "201600", 2};

// Common rows for a solid texture with uv and filter-size rows, matching
// woodGrainNode::blockOptions.
CommonBlock block()
{
    CommonBlock b;
    b.solid = true;
    b.uvRows = true;
    b.filterSizeRows = true;
    return b;
}

// Own rows follow the common rows in the order woodGrainNode::initialize adds them, each with its
// default and soft range; the colour rows carry a different flag string from the number rows.
std::vector<AttributeData> expectedAttributes()
{
    std::vector<AttributeData> want = commonRows(block());
    const char* const wd[3][2] = {{"woodColorR", "wdr"}, {"woodColorG", "wdg"}, {"woodColorB", "wdb"}};
    const char* const rg[3][2] = {{"ringColorR", "rgr"}, {"ringColorG", "rgg"}, {"ringColorB", "rgb"}};
    colourRows(want, "woodColor", "wd", wd, 1.0, 0.7, 0.2, "SKRWC", 1);
    colourRows(want, "ringColor", "rg", rg, 0.4, 0.1, 0.0, "SKRWC", 1);
    want.push_back(soft(row("grainAxisX", "ax", "float", {0}, "SKRW", 1), 0, 1));
    want.push_back(soft(row("grainAxisY", "ay", "float", {0}, "SKRW", 1), 0, 1));
    want.push_back(soft(row("grainAxisZ", "az", "float", {1}, "SKRW", 1), 0, 1));
    want.push_back(soft(row("numberOfRings", "num", "float", {5}, "SKRW", 1), 0, 30));
    want.push_back(soft(row("amountOfSwirl", "swrl", "int", {4}, "SKRW", 1), 0, 10));
    want.push_back(soft(row("swirlFrequency", "freq", "float", {2}, "SKRW", 1), 0, 20));
    want.push_back(soft(row("swirlSize", "size", "float", {0.5}, "SKRW", 1), 0, 10));
    want.push_back(soft(row("contrast", "cont", "float", {0}, "SKRW", 1), 0, 1));
    return want;
}

const TextureCase kLumberFiberCase{kWood, block(), expectedAttributes, {}};

INSTANTIATE_TEST_SUITE_P(LumberFiber, TexturePlugin, testing::Values(&kLumberFiberCase), caseName);

TEST(LumberFiber, ReferenceValuesThroughNode)
{
    PluginScope p(kWood.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("woodGrain");
    ASSERT_TRUE(setValues(n, "local", {1}));
    ASSERT_TRUE(setValues(n, "refPointObj", {0.3, 0.4, 0.5}));
    Result r = evaluate(n);
    // Same numbers as the direct pattern test at q = (0.3, 0.4, 0.5), so with local on and the
    // default placement the node samples the pattern at refPointObj itself.
    EXPECT_NEAR(r.alpha, 0.341574f, 1e-6f);
    EXPECT_NEAR(r.r, 0.795056f, 1e-6f);
    EXPECT_NEAR(r.g, 0.495056f, 1e-6f);
    EXPECT_NEAR(r.b, 0.131685f, 1e-6f);
    ASSERT_TRUE(setValues(n, "amountOfSwirl", {0}));
    // Without swirl the ring value is d * rings = 0.707107 * 5 = 3.53553.
    EXPECT_NEAR(evaluate(n).alpha, 0.450612f, 1e-6f);
    ASSERT_TRUE(setValues(n, "amountOfSwirl", {4}));
    ASSERT_TRUE(setValues(n, "contrast", {0.5}));
    // Swirl is back at 4, so this checks contrast alone against the direct test's 0.199630.
    EXPECT_NEAR(evaluate(n).alpha, 0.199630f, 1e-6f);
    // At the placement origin: no direction, no NaN.
    ASSERT_TRUE(setValues(n, "refPointObj", {0, 0, 0}));
    r = evaluate(n);
    // At the origin the pattern keeps the direction at zero instead of dividing by a zero length.
    EXPECT_FALSE(std::isnan(r.alpha));
    EXPECT_FALSE(std::isnan(r.r));
}

// The point and the grain axis both go through the placement: the node's
// result is the pattern at Q = P M with the axis (0, 0, 1) M.
TEST(LumberFiber, GrainAxisFollowsPlacement)
{
    PluginScope p(kWood.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("woodGrain");
    ASSERT_TRUE(setValues(n, "local", {1}));
    ASSERT_TRUE(setValues(n, "amountOfSwirl", {0}));
    // As a row vector times M, a point maps to (-z + 0.1, y, x); P = (0.2, 0.35, -0.4) becomes Q =
    // (0.5, 0.35, 0.2).
    const double m[4][4] = {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0.1, 0, 0, 1}};  // turns z into -x
    ASSERT_TRUE(setMatrix(n, "placementMatrix", HMatrix(m)));
    const float P[3] = {0.2f, 0.35f, -0.4f};
    ASSERT_TRUE(setValues(n, "refPointObj", {P[0], P[1], P[2]}));
    const Result r = evaluate(n);
    const texnode::Vec3f q{P[0] * 0 + P[1] * 0 + P[2] * -1 + 0.1f, P[1], P[0]};
    texnode::WoodGrainInputs in;
    in.amountOfSwirl = 0;
    // The axis (0, 0, 1) takes the third row, (-1, 0, 0), with no translation; filter sizes are 0.
    const texnode::Sample s = texnode::woodGrainPattern(q, {-1.0f, 0.0f, 0.0f}, 0.0f, 0.0f, in);
    // FLOAT_EQ allows a few units in the last place between the host path and the direct call.
    EXPECT_FLOAT_EQ(r.alpha, s.alpha);
    EXPECT_FLOAT_EQ(r.r, s.color.x);
    // With the axis along the placed point's direction, d = 0 and N = 0.
    ASSERT_TRUE(setValues(n, "refPointObj", {0, 0, -0.5}));  // Q = (0.6, 0, 0)
    // Q = (0.6, 0, 0) lies on the axis line, so the ring value is exactly 0 and exact equality is
    // expected.
    EXPECT_EQ(evaluate(n).alpha, texnode::woodGrainPattern({0.6f, 0, 0}, {-1, 0, 0}, 0, 0, in).alpha);
    // Every own input away from its default, with a slanted grain axis: the
    // axis (x, y, z) M is (-z, y, x).
    texnode::WoodGrainInputs own;
    own.woodColor = {0.9f, 0.6f, 0.3f};
    own.ringColor = {0.3f, 0.15f, 0.05f};
    own.grainAxis = {0.3f, 0.5f, 0.8f};
    own.numberOfRings = 7.0f;
    own.amountOfSwirl = 3;
    own.swirlFrequency = 1.5f;
    own.swirlSize = 0.8f;
    own.contrast = 0.3f;
    ASSERT_TRUE(setValues(n, "woodColor", {0.9, 0.6, 0.3}));
    ASSERT_TRUE(setValues(n, "ringColor", {0.3, 0.15, 0.05}));
    ASSERT_TRUE(setValues(n, "grainAxisX", {0.3}));
    ASSERT_TRUE(setValues(n, "grainAxisY", {0.5}));
    ASSERT_TRUE(setValues(n, "grainAxisZ", {0.8}));
    ASSERT_TRUE(setValues(n, "numberOfRings", {7}));
    ASSERT_TRUE(setValues(n, "amountOfSwirl", {3}));
    ASSERT_TRUE(setValues(n, "swirlFrequency", {1.5}));
    ASSERT_TRUE(setValues(n, "swirlSize", {0.8}));
    ASSERT_TRUE(setValues(n, "contrast", {0.3}));
    const texnode::Vec3f axis{-0.8f, 0.5f, 0.3f};
    for (const texnode::Vec3f& P : {texnode::Vec3f{0.2f, 0.35f, -0.4f}, texnode::Vec3f{-0.45f, 0.1f, 0.25f},
                                    texnode::Vec3f{0.6f, -0.3f, 0.15f}}) {
        ASSERT_TRUE(setValues(n, "refPointObj", {P.x, P.y, P.z}));
        const Result got = evaluate(n);
        // Each P is placed by hand as (-P.z + 0.1, P.y, P.x), the same mapping as above.
        const texnode::Sample want = texnode::woodGrainPattern({-P.z + 0.1f, P.y, P.x}, axis, 0.0f, 0.0f, own);
        EXPECT_FLOAT_EQ(got.alpha, want.alpha) << P.x;
        EXPECT_FLOAT_EQ(got.r, want.color.x) << P.x;
        EXPECT_FLOAT_EQ(got.g, want.color.y) << P.x;
        EXPECT_FLOAT_EQ(got.b, want.color.z) << P.x;
    }
}

// uCoord, vCoord and uvCoord dirty the outputs but never change them.
TEST(LumberFiber, UvNeverRead)
{
    PluginScope p(kWood.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("woodGrain");
    ASSERT_TRUE(setValues(n, "local", {1}));
    ASSERT_TRUE(setValues(n, "refPointObj", {0.3, -0.2, 0.6}));
    const Result before = evaluate(n);
    // uvCoord changes, yet the outputs must come out bit for bit the same, since the pattern never
    // reads uv.
    ASSERT_TRUE(setValues(n, "uvCoord", {0.7, -3}));
    EXPECT_TRUE(isDirty(n, "outColor"));
    EXPECT_TRUE(isDirty(n, "outAlpha"));
    const Result after = evaluate(n);
    EXPECT_EQ(after.r, before.r);
    EXPECT_EQ(after.alpha, before.alpha);
}

}  // namespace
}  // namespace texhost

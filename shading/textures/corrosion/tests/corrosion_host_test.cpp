// The oxideBloom plug-in loaded in the host: registration data, refresh
// text, reference values and the pattern step through the node with local on
// and identity placement, filter sizes per evaluation, parallel evaluation.
#include <textureCases.h>
#include <textureSuite.h>

#include "corrosionPattern.h"

#include <gtest/gtest.h>

namespace texhost {
namespace {

const Plugin kCorrosion{"oxideBloom", "corrosion", 0x105341, "texture/3d", "Corlen", "Hevra4.0", "201600", 2};

CommonBlock block()
{
    CommonBlock b;
    b.solid = true;
    b.filterSizeRows = true;
    b.eyeToWorld = "eyeToWorldMatrix";
    return b;
}

std::vector<AttributeData> expectedAttributes()
{
    std::vector<AttributeData> want = commonRows(block());
    const char* const mc[3][2] = {{"metalColorR", "mcr"}, {"metalColorG", "mcg"}, {"metalColorB", "mcb"}};
    const char* const rc[3][2] = {{"rustColorR", "rcr"}, {"rustColorG", "rcg"}, {"rustColorB", "rcb"}};
    colourRows(want, "metalColor", "mc", mc, 1, 1, 1, "SKRWC", 1);
    colourRows(want, "rustColor", "rc", rc, 0.3, 0, 0, "SKRWC", 1);
    want.push_back(soft(row("octaves", "oct", "int", {5}, "SKRW", 1), 0, 10));
    want.push_back(soft(row("turbulence", "turb", "float", {0.7}, "SKRW", 1), 0, 5));
    want.push_back(soft(row("contrast", "con", "float", {0}, "SKRW", 1), 0, 1));
    want.push_back(soft(row("moreRust", "mr", "float", {0}, "SKRW", 1), 0, 1));
    want.push_back(soft(row("moreMetal", "mm", "float", {0}, "SKRW", 1), 0, 1));
    return want;
}

const TextureCase kOxideBloomCase{kCorrosion, block(), expectedAttributes, {}};

INSTANTIATE_TEST_SUITE_P(OxideBloom, TexturePlugin, testing::Values(&kOxideBloomCase), caseName);

// Reference values through the node (local on, identity placement), and
// every row against the pattern step at the same point (filter sizes 0). A
// reference of -1 is not checked: the rows away from the defaults put each
// own input where it shows in the result.
TEST(OxideBloom, ReferenceValuesThroughNode)
{
    PluginScope p(kCorrosion.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("corrosion");
    ASSERT_TRUE(setValues(n, "local", {1}));
    texnode::CorrosionInputs metal, rust, shaped, rough;
    metal.moreMetal = 0.5f;
    rust.moreRust = 0.5f;
    shaped.metalColor = {0.8f, 0.7f, 0.6f};
    shaped.rustColor = {0.5f, 0.25f, 0.125f};
    shaped.octaves = 3;
    shaped.turbulence = 1.3f;
    shaped.contrast = 0.4f;
    shaped.moreRust = 0.15f;
    shaped.moreMetal = 0.1f;
    rough = shaped;
    rough.octaves = 7;
    rough.turbulence = 0.45f;
    rough.contrast = 0.8f;
    struct Case {
        const char* what;
        std::vector<double> q;
        texnode::CorrosionInputs own;
        Result want;
    } cases[] = {
        {"defaults", {0.3, 0.4, 0.5}, {}, {0.480152f, 0.257360f, 0.257360f, 0.742640f}},
        {"more metal", {0.3, 0.4, 0.5}, metal, {-1, -1, -1, 0.477925f}},
        {"more rust", {0.3, 0.4, 0.5}, rust, {0.3f, 0.0f, 0.0f, 1.0f}},
        {"second point", {-0.6, 0.25, 0.1}, {}, {0.770721f, 0.672459f, 0.672459f, 0.327541f}},
        {"own colours and shaping", {-0.27, 0.282, 0.482}, shaped, {-1, -1, -1, -1}},
        {"own colours and shaping", {-0.45, 0.43, 0.43}, shaped, {-1, -1, -1, -1}},
        {"more octaves, more contrast", {0.45, -0.31, 0.69}, rough, {-1, -1, -1, -1}},
        {"more octaves, more contrast", {-0.72, 0.652, 0.352}, rough, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const texnode::CorrosionInputs& in = c.own;
        ASSERT_TRUE(setValues(n, "refPointObj", c.q));
        ASSERT_TRUE(setValues(n, "metalColor", rgb(in.metalColor)));
        ASSERT_TRUE(setValues(n, "rustColor", rgb(in.rustColor)));
        ASSERT_TRUE(setValues(n, "octaves", {static_cast<double>(in.octaves)}));
        ASSERT_TRUE(setValues(n, "turbulence", {in.turbulence}));
        ASSERT_TRUE(setValues(n, "contrast", {in.contrast}));
        ASSERT_TRUE(setValues(n, "moreMetal", {in.moreMetal}));
        ASSERT_TRUE(setValues(n, "moreRust", {in.moreRust}));
        const Result r = evaluate(n);
        if (c.want.alpha >= 0) {
            EXPECT_NEAR(r.alpha, c.want.alpha, 1e-6f);
        }
        if (c.want.r >= 0) {
            EXPECT_NEAR(r.r, c.want.r, 1e-6f);
            EXPECT_NEAR(r.g, c.want.g, 1e-6f);
            EXPECT_NEAR(r.b, c.want.b, 1e-6f);
        }
        const texnode::Vec3f q{static_cast<float>(c.q[0]), static_cast<float>(c.q[1]), static_cast<float>(c.q[2])};
        const texnode::Sample direct = texnode::corrosionPattern(q, 0.0f, 0.0f, in);
        expectSame(r, {direct.color.x, direct.color.y, direct.color.z, direct.alpha});
        // Coverage strictly between 0 and 1, so the colours and shaping show.
        if (c.want.alpha < 0) {
            EXPECT_GT(r.alpha, 0.0f);
            EXPECT_LT(r.alpha, 1.0f);
        }
    }
}

// The updated filter sizes live in the evaluation only: evaluating twice
// with the same inputs gives the same output, and the stored sizes stay.
TEST(OxideBloom, FilterSizesPerEvaluation)
{
    PluginScope p(kCorrosion.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode("corrosion");
    ASSERT_TRUE(setValues(n, "local", {1}));
    ASSERT_TRUE(setValues(n, "refPointObj", {0.3, 0.4, 0.5}));
    ASSERT_TRUE(setValues(n, "uvFilterSize", {0.1, 0.1}));
    ASSERT_TRUE(setValues(n, "filter", {2}));
    ASSERT_TRUE(setValues(n, "filterOffset", {0.05}));
    const Result first = evaluate(n);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(setValues(n, "refPointObj", {0.3, 0.4, 0.5}));  // dirty again
        ASSERT_TRUE(isDirty(n, "outColor"));
        const Result again = evaluate(n);
        EXPECT_EQ(again.r, first.r);
        EXPECT_EQ(again.alpha, first.alpha);
    }
    EXPECT_EQ(values(n, "uvFilterSize"), (std::vector<double>{static_cast<float>(0.1), static_cast<float>(0.1)}));
}

}  // namespace
}  // namespace texhost

// The compute skeletons through loaded texture nodes: plug dispatch, the
// default-colour path, the filter-size update, the tail, the 3D outside
// test, edge fade and wrap. Patterns are pinned to constants where the
// skeleton is the subject (scallop with radius 0 gives its background
// colour, corrosion with no octaves its metal colour).
#include "textureExpected.h"

#include <gtest/gtest.h>

namespace texhost {
namespace {

float luminance(float r, float g, float b)
{
    return static_cast<float>(0.3 * static_cast<double>(r) + 0.59 * static_cast<double>(g) +
                              0.11 * static_cast<double>(b));
}

class Skeleton2D : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plugin.loaded()) << plugin.error();
        node = createNode("scallop");
        ASSERT_NE(node, nullptr);
        // A constant pattern: C = backgroundColor, A = 0.
        ASSERT_TRUE(setValues(node, "radius", {0}));
        ASSERT_TRUE(setValues(node, "backgroundColor", {0.2, 0.4, 0.6}));
    }
    PluginScope plugin{"shellArcs"};
    Node* node = nullptr;
};

// Any of the five outputs computes and cleans both outputs; any other plug
// gets statusUnknownParameter, and the block is left as it was.
TEST_F(Skeleton2D, PlugDispatch)
{
    for (const char* output : {"outColor", "outColorR", "outColorG", "outColorB", "outAlpha"}) {
        Sampler s(node, output);
        ASSERT_TRUE(s.ok()) << s.error();
        s.setFloat2("uvCoord", 0.5f, 0.5f);
        EXPECT_TRUE(s.run()) << output;
        EXPECT_TRUE(s.isClean("outColor")) << output;
        EXPECT_TRUE(s.isClean("outAlpha")) << output;
        EXPECT_EQ(s.result().g, 0.4f) << output;
    }
    for (const char* input : {"uCoord", "uvCoord", "radius", "filter", "uvFilterSizeX", "defaultColor"}) {
        ASSERT_TRUE(setValues(node, "filter", {2}));
        ASSERT_TRUE(setValues(node, "uvFilterSize", {0.25, 0.25}));
        Sampler s(node, input);
        ASSERT_TRUE(s.ok()) << s.error();
        EXPECT_EQ(s.run(), HStatus::statusUnknownParameter) << input;
        EXPECT_FALSE(s.isClean("outColor"));
        EXPECT_FALSE(s.isClean("outAlpha"));
        EXPECT_EQ(s.blockBytes(), s.templateBytes()) << input;  // no filter-size update either
    }
    // Through the scene: asking for outColorG leaves outAlpha clean too.
    ASSERT_TRUE(setValues(node, "uvCoord", {0.3, 0.3}));
    ASSERT_TRUE(isDirty(node, "outAlpha"));
    EXPECT_EQ(values(node, "outColorG"), std::vector<double>{0.4f});
    EXPECT_FALSE(isDirty(node, "outAlpha"));
    EXPECT_FALSE(isDirty(node, "outColor"));
}

TEST_F(Skeleton2D, DefaultColourPath)
{
    ASSERT_TRUE(setValues(node, "defaultColor", {0.1, 0.6, 0.9}));
    ASSERT_TRUE(setValues(node, "alphaOffset", {0.7}));
    ASSERT_TRUE(setValues(node, "colorGain", {2, 2, 2}));
    ASSERT_TRUE(setValues(node, "invert", {1}));
    ASSERT_TRUE(setValues(node, "uvFilterSize", {0.25, 0.25}));
    ASSERT_TRUE(setValues(node, "filter", {2}));
    struct Case {
        float u, v;
        bool defaultPath;
    } cases[] = {{-1.0e7f, 0.5f, true}, {0.5f, -1.0e7f, true}, {-9999999.0f, 0.5f, false}};
    for (bool ail : {false, true}) {
        ASSERT_TRUE(setValues(node, "alphaIsLuminance", {ail ? 1.0 : 0.0}));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.u << ", " << c.v << " ail " << ail);
            Sampler s(node);
            s.setFloat2("uvCoord", c.u, c.v);
            ASSERT_TRUE(s.run());
            const Result r = s.result();
            if (c.defaultPath) {
                // Unchanged by invert and gain; alpha 0 or the luminance, no offset.
                EXPECT_EQ(r.r, 0.1f);
                EXPECT_EQ(r.g, 0.6f);
                EXPECT_EQ(r.b, 0.9f);
                EXPECT_EQ(r.alpha, ail ? luminance(0.1f, 0.6f, 0.9f) : 0.0f);
                EXPECT_EQ(s.getFloat("uvFilterSizeX"), 0.25f);  // no update on this path
            } else {
                EXPECT_EQ(r.r, (1.0f - 0.2f) * 2.0f);  // the inverted pattern, with gain
                EXPECT_EQ(s.getFloat("uvFilterSizeX"), 2.0f * 0.25f);
            }
        }
    }
}

// Luminance first, then invert, then gain and offset.
TEST_F(Skeleton2D, Tail)
{
    ASSERT_TRUE(setValues(node, "colorGain", {2, 0.5, 1}));
    ASSERT_TRUE(setValues(node, "colorOffset", {0.125, 0, -0.25}));
    ASSERT_TRUE(setValues(node, "alphaGain", {0.5}));
    ASSERT_TRUE(setValues(node, "alphaOffset", {0.25}));
    const float lum = luminance(0.2f, 0.4f, 0.6f);
    struct Case {
        bool ail, invert;
        float r, alpha;
    } cases[] = {{false, false, 0.2f, 0.0f},
                 {true, false, 0.2f, lum},
                 {false, true, 0.8f, 1.0f},
                 {true, true, 0.8f, 1.0f - lum}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ail " << c.ail << " invert " << c.invert);
        ASSERT_TRUE(setValues(node, "alphaIsLuminance", {c.ail ? 1.0 : 0.0}));
        ASSERT_TRUE(setValues(node, "invert", {c.invert ? 1.0 : 0.0}));
        const Result r = evaluate(node);
        EXPECT_EQ(r.r, c.r * 2.0f + 0.125f);
        EXPECT_EQ(r.alpha, c.alpha * 0.5f + 0.25f);
    }
}

// ---------------------------------------------------------------------------

class Skeleton3D : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plugin.loaded()) << plugin.error();
        node = createNode("corrosion");
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(setValues(node, "local", {1}));
        ASSERT_TRUE(setValues(node, "wrap", {0}));
        ASSERT_TRUE(setValues(node, "defaultColor", {0.1, 0.3, 0.9}));
    }
    Result at(float x, float y, float z)
    {
        Sampler s(node);
        s.setFloat3("refPointObj", x, y, z);
        EXPECT_TRUE(s.run());
        lastSizeX = s.getFloat("uvFilterSizeX");
        return s.result();
    }
    PluginScope plugin{"oxideBloom"};
    Node* node = nullptr;
    float lastSizeX = 0;
};

// The update happens before the pattern and is what it sees: with filter 2
// and offset 0.5 a size of 0.25 becomes 1, a filter width of 1, where the
// fractal sum is empty and the rust coverage 0.5.
TEST_F(Skeleton3D, FilterSizeUpdateSeenByPattern)
{
    ASSERT_TRUE(setValues(node, "uvFilterSize", {0.25, 0.25}));
    ASSERT_TRUE(setValues(node, "filter", {2}));
    ASSERT_TRUE(setValues(node, "filterOffset", {0.5}));
    EXPECT_EQ(at(0.3f, 0.4f, 0.5f).alpha, 0.5f);
    EXPECT_EQ(lastSizeX, 1.0f);
    ASSERT_TRUE(setValues(node, "filter", {1}));
    ASSERT_TRUE(setValues(node, "filterOffset", {0}));
    EXPECT_NE(at(0.3f, 0.4f, 0.5f).alpha, 0.5f);
    EXPECT_EQ(lastSizeX, 0.25f);
    // Outside the cube the sizes are updated too, though the pattern never runs.
    ASSERT_TRUE(setValues(node, "filter", {3}));
    at(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(lastSizeX, 0.75f);
}

TEST_F(Skeleton3D, OutsideTestEdgeFadeAndWrap)
{
    ASSERT_TRUE(setValues(node, "octaves", {0}));  // pattern: the metal colour (1, 1, 1), alpha 0
    const float lum = luminance(0.1f, 0.3f, 0.9f);
    // A face counts as outside: default colour and its luminance, though
    // alpha-is-luminance is off.
    for (const auto& q : {std::vector<float>{1, 0, 0}, {0, -1, 0}, {0, 0, 1.5f}}) {
        const Result r = at(q[0], q[1], q[2]);
        EXPECT_EQ(r.r, 0.1f);
        EXPECT_EQ(r.b, 0.9f);
        EXPECT_EQ(r.alpha, lum);
    }
    // Just inside, with blend 0: the pattern unfaded.
    Result r = at(0.999f, 0, 0);
    EXPECT_EQ(r.r, 1.0f);
    EXPECT_EQ(r.alpha, 0.0f);
    // blend 1: no fade at the centre; near a face, almost the default colour.
    ASSERT_TRUE(setValues(node, "blend", {1}));
    r = at(0, 0, 0);
    EXPECT_EQ(r.r, 1.0f);
    EXPECT_EQ(r.g, 1.0f);
    r = at(0.99f, 0, 0);
    EXPECT_NEAR(r.r, 0.1f, 1e-3f);
    EXPECT_NEAR(r.g, 0.3f, 1e-3f);
    // Wrap on: neither outside test nor fade.
    ASSERT_TRUE(setValues(node, "wrap", {1}));
    r = at(1.0f, 5.0f, -3.0f);
    EXPECT_EQ(r.r, 1.0f);
    EXPECT_EQ(r.alpha, 0.0f);
}

// Not local: the camera point goes through eye-to-world, then placement.
TEST_F(Skeleton3D, CameraPlacement)
{
    ASSERT_TRUE(setValues(node, "octaves", {0}));
    ASSERT_TRUE(setValues(node, "local", {0}));
    const double toWorld[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {2, 0, 0, 1}};
    const double place[4][4] = {{0.5, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ASSERT_TRUE(setMatrix(node, "eyeToWorldMatrix", HMatrix(toWorld)));
    ASSERT_TRUE(setMatrix(node, "placementMatrix", HMatrix(place)));
    // (-1.5 + 2) x 0.5 = 0.25: inside.
    ASSERT_TRUE(setValues(node, "refPointCamera", {-1.5, 0, 0}));
    EXPECT_EQ(evaluate(node).r, 1.0f);
    // (0 + 2) x 0.5 = 1: outside. The object point would be inside.
    ASSERT_TRUE(setValues(node, "refPointCamera", {0, 0, 0}));
    EXPECT_EQ(evaluate(node).r, 0.1f);
}

}  // namespace
}  // namespace texhost

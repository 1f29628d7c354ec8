// The checks every surface shader plug-in passes (shaderSuite.h), run for
// each ShaderCase a shader's host test instantiates the suite with.
#include "shaderSuite.h"

#include <limits>

namespace shaderhost {
namespace {

// ---------------------------------------------------------------------------
// Registration

// Registration values, and the refresh text run once after registering and
// once after deregistering (display and undo off), byte for byte. The node
// does not declare itself safe for parallel evaluation.
TEST_P(ShaderPlugin, RegistrationValuesAndRefreshText)
{
    const Plugin& d = GetParam()->plugin;
    shadingtest::RegistrationWant w;
    w.plugin = d.plugin, w.typeName = d.typeName, w.typeId = d.typeId;
    w.classification = "shader/surface", w.vendor = "Corlen|Stelvane", w.version = "1.0", w.apiVersion = d.apiVersion;
    w.loadText = refreshText(d.loadBlanks);
    w.unloadText = refreshText(d.unloadBlanks);
    w.checkNode = [](Node* n) { EXPECT_FALSE(n->mpSafe); };
    shadingtest::expectRegistrationAndRefresh(w);
}

// A failed registration is returned (the plug-in does not load) and runs no
// refresh text; a failed deregistration keeps the plug-in loaded, likewise
// without the text.
TEST_P(ShaderPlugin, FailedRegistrationIsReturnedWithoutRefresh)
{
    shadingtest::expectRegistrationFailuresPassedOn(GetParam()->plugin.plugin, GetParam()->plugin.typeName);
}

// Every element of the light array that was never set holds the element
// default.
TEST_P(ShaderPlugin, LightElementDefault)
{
    const Plugin& d = GetParam()->plugin;
    PluginScope p(d.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(d.typeName);
    ASSERT_NE(n, nullptr);
    const struct {
        const char* child;
        std::vector<double> want;
    } cases[] = {
        {"lightDirection", {0, 0, 0}},
        {"lightIntensity", {0, 0, 0}},
        {"lightAmbient", {1}},
        {"lightDiffuse", {1}},
        {"lightSpecular", {0}},
        {"lightShadowFraction", {0}},
        {"preShadowIntensity", {d.preShadow}},
    };
    for (const auto& c : cases) EXPECT_EQ(values(n, std::string("lightDataArray[3].") + c.child), c.want) << c.child;
}

TEST_P(ShaderPlugin, AttributesAsTheHostHoldsThem)
{
    const ShaderCase& c = *GetParam();
    PluginScope p(c.plugin.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    const Rows want = c.attributes();
    ASSERT_EQ(want.size(), c.attributeCount);
    expectAttributes(attributes(c.plugin.typeName), want);
}

TEST_P(ShaderPlugin, NumericAttributesCreatedInOrder)
{
    const ShaderCase& c = *GetParam();
    std::string error;
    EXPECT_EQ(creationOrder(c.plugin.plugin, c.plugin.typeName, "HFnNumericAttribute::create", &error), c.numericOrder)
        << error;
    for (const std::string& call : c.otherCreateCalls)
        EXPECT_EQ(creationOrder(c.plugin.plugin, c.plugin.typeName, call, &error).size(), 1u) << call << error;
    // Every attribute is made by one of the calls.
    EXPECT_EQ(c.numericOrder.size() + c.otherCreateCalls.size(), c.attributeCount);
}

TEST_P(ShaderPlugin, AffectsInDeclarationOrder)
{
    const ShaderCase& c = *GetParam();
    const Pairs want = c.affects();
    ASSERT_EQ(want.size(), c.affectsCount);
    std::string error;
    EXPECT_EQ(declaredAffects(c.plugin.plugin, c.plugin.typeName, &error), want) << error;
}

// ---------------------------------------------------------------------------
// Compute

TEST_P(ShaderPlugin, PlugDispatch)
{
    const ShaderCase& d = *GetParam();
    PluginScope p(d.plugin.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(d.plugin.typeName);
    for (const auto& [attribute, v] : d.dispatchStored) ASSERT_TRUE(setValues(n, attribute, v)) << attribute;
    for (const DispatchCase& c : d.dispatch) {
        testing::Message trace;
        trace << c.plug;
        for (const auto& [attribute, v] : c.floats) trace << " " << attribute << " " << v;
        SCOPED_TRACE(trace);
        Sampler s(n, c.plug);
        ASSERT_TRUE(s.ok()) << s.error();
        d.headOn(s);
        for (const auto& [attribute, v] : d.dispatchBlock) s.setFloat3(attribute, v);
        for (const auto& [attribute, v] : c.floats) s.setFloat(attribute, v);
        for (const std::string& out : d.outputs) s.setFloat3(out, 7.0f, 7.0f, 7.0f);
        EXPECT_EQ(s.run().statusCode(), c.status);
        EXPECT_EQ(s.written(), c.written);
        EXPECT_EQ(s.cleaned(), c.cleaned);
        for (const auto& [out, v] : d.writtenAlone)
            if (c.written == std::vector<std::string>{out}) {
                EXPECT_EQ(s.float3(out), v) << out;
            }
    }
}

// An empty light array gives black; three ambient lights of intensities 1,
// 2 and 4 add up as the walk visits them: all three, or as many as `next`
// lets it reach when it fails early. An element the block cannot give (its
// read fails) adds nothing, and the walk goes on to the next.
TEST_P(ShaderPlugin, LightWalkEmptyThreeAmbientAndNextFailingEarly)
{
    const ShaderCase& d = *GetParam();
    PluginScope p(d.plugin.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    auto prepare = [&](Node* n) {
        for (const auto& [attribute, v] : d.ambientStored) EXPECT_TRUE(setValues(n, attribute, v)) << attribute;
    };

    Node* empty = createNode(d.plugin.typeName);
    prepare(empty);
    Sampler e(empty, "outColor");
    d.headOn(e);
    ASSERT_TRUE(e.run());
    EXPECT_EQ(e.float3("outColor"), HFloatVector());

    Node* n = createNode(d.plugin.typeName);
    prepare(n);
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    std::vector<Light> lights(3);
    for (int i = 0; i < 3; ++i) {
        lights[i].intensity = HFloatVector(1.0f, 1.0f, 1.0f) * static_cast<float>(1 << i);
        lights[i].diffuse = lights[i].specular = false;
        lights[i].direction = HFloatVector(kNaN, kNaN, kNaN);  // never read
    }
    ASSERT_TRUE(setLights(n, lights));
    Sampler s(n, "outColor");
    d.headOn(s);
    const std::vector<int> all = {0, 1, 2};
    for (int failingNext : {0, 1, 2}) {
        SCOPED_TRACE(failingNext);
        if (failingNext) hevra::hooks::arm("HArrayDataHandle::next", failingNext);
        ASSERT_TRUE(s.run());
        hevra::hooks::disarmAll();
        const HFloatVector want =
            d.ambientOf(std::vector<int>(all.begin(), all.begin() + (failingNext ? failingNext : 3)));
        EXPECT_GT(want.x, 0.0f);
        EXPECT_EQ(s.float3("outColor"), want);
    }
    hevra::hooks::arm("HArrayDataHandle::inputValue", 2);
    ASSERT_TRUE(s.run());
    hevra::hooks::disarmAll();
    EXPECT_EQ(s.float3("outColor"), d.ambientOf({0, 2}));
}

// ---------------------------------------------------------------------------
// Golden scenes

TEST_P(ShaderPlugin, GoldenScenes)
{
    const ShaderCase& c = *GetParam();
    expectGolden(c.plugin.plugin, c.plugin.typeName, c.goldenFile, c.goldenHeader, c.goldenScenes());
}

}  // namespace
}  // namespace shaderhost

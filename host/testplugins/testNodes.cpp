// A small node type for the host's own tests (not one of the suite's plug-ins).
//
// "testMix" mixes two floats, scaled, with the uv coordinates, a filter size
// that compute doubles inside its data block, the light data array and a
// placement matrix, into outValue, and tints a colour with it into outColor:
//
//   base     = mode 0: inputA + inputB, mode 1: inputA * inputB
//   outValue = base * scale + uCoord * 10 + vCoord * 100 + 2 * filterSize
//              + sum of the lights' intensity R + placement[3][0]
//              (0 when enabled is off)
//   outColor = color * tint * outValue, per component
//
// Its initializer reports every host call that fails on the standard error
// stream ("testNodes: <call> failed") and goes on, and initializePlugin
// reports a failed registerNode through the status's error print and
// returns it.
#include <hevra/HArrayDataHandle.h>
#include <hevra/HDataBlock.h>
#include <hevra/HFnEnumAttribute.h>
#include <hevra/HFnLightDataAttribute.h>
#include <hevra/HFnMatrixAttribute.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnPlugin.h>
#include <hevra/HFnStringData.h>
#include <hevra/HFnTypedAttribute.h>
#include <hevra/HGlobal.h>
#include <hevra/HPxNode.h>

#include <atomic>
#include <cstdio>

#ifdef TEST_NODES_DUPLICATE
// A second library that tries to register the same type name and the same id.
#define TYPE_NAME "testMix"
// The duplicate build keeps the name "testMix" under another id, and registers "testMixOther"
// under the id the normal build gives "testMix". With both libraries loaded, one clash is by name
// and one by id.
#define TYPE_ID 0x7F002
#define TYPE_NAME_2 "testMixOther"
#define TYPE_ID_2 0x7F001
#define PLUGIN_TAG "testNodesDup"
#else
#define TYPE_NAME "testMix"
#define TYPE_ID 0x7F001
#define PLUGIN_TAG "testNodes"
#endif

namespace {
// Atomic because the node declares itself MP-safe, so computes may run on several threads at once
// and plain ints could lose increments.
std::atomic<int> g_computes{0};
std::atomic<int> g_failedCalls{0};
}  // namespace

// Evaluates call once. On failure it prints the call's own text, e.g. "testNodes:
// n.setDefault(1.0f) failed", counts it and goes on. The do/while(0) makes it one statement, as
// the unbraced for loop below needs.
#define CHECK(call)                                                  \
    do {                                                             \
        HStatus s_ = (call);                                         \
        if (!s_) {                                                   \
            std::fprintf(stderr, PLUGIN_TAG ": %s failed\n", #call); \
            ++g_failedCalls;                                         \
        }                                                            \
    } while (0)

class testMixNode : public HPxNode {
public:
    ~testMixNode() override {}
    // MP-safe marks compute as runnable concurrently. Exist-without-in-connections keeps the node
    // when its inputs are disconnected.
    void postConstructor() override
    {
        setMPSafe(true);
        setExistWithoutInConnections(true);
    }
    HStatus compute(const HPlug& plug, HDataBlock& data) override;

    static void* creator() { return new testMixNode; }
    static HStatus initialize();

    // Registers and deregisters the type, so both must use the same build's TYPE_ID.
    static HTypeId id;
    static HObject aInputA, aInputB, aScale, aCount, aEnabled, aMode, aLabel;
    static HObject aColorR, aColorG, aColorB, aColor;
    static HObject aTintR, aTintG, aTintB, aTint;
    static HObject aUCoord, aVCoord, aUVCoord, aFilterSize, aPlacement;
    static HObject aLightDirection, aLightIntensity, aLightAmbient, aLightDiffuse, aLightSpecular;
    static HObject aLightShadowFraction, aPreShadowIntensity, aBlindLightData, aLightData;
    static HObject aOutValue, aOutColorR, aOutColorG, aOutColorB, aOutColor;
};

HTypeId testMixNode::id(TYPE_ID);
HObject testMixNode::aInputA, testMixNode::aInputB, testMixNode::aScale, testMixNode::aCount, testMixNode::aEnabled,
    testMixNode::aMode, testMixNode::aLabel;
HObject testMixNode::aColorR, testMixNode::aColorG, testMixNode::aColorB, testMixNode::aColor;
HObject testMixNode::aTintR, testMixNode::aTintG, testMixNode::aTintB, testMixNode::aTint;
HObject testMixNode::aUCoord, testMixNode::aVCoord, testMixNode::aUVCoord, testMixNode::aFilterSize,
    testMixNode::aPlacement;
HObject testMixNode::aLightDirection, testMixNode::aLightIntensity, testMixNode::aLightAmbient,
    testMixNode::aLightDiffuse, testMixNode::aLightSpecular;
HObject testMixNode::aLightShadowFraction, testMixNode::aPreShadowIntensity, testMixNode::aBlindLightData,
    testMixNode::aLightData;
HObject testMixNode::aOutValue, testMixNode::aOutColorR, testMixNode::aOutColorG, testMixNode::aOutColorB,
    testMixNode::aOutColor;

HStatus testMixNode::initialize()
{
    HFnNumericAttribute n;
    HFnEnumAttribute e;
    HFnTypedAttribute t;
    HFnMatrixAttribute m;
    HFnLightDataAttribute l;
    HFnStringData sd;
    HStatus st;

    // Created with default 0, then setDefault replaces it with 1. The soft range 0 to 10 bounds
    // only the slider, not the stored value.
    aInputA = n.create("inputA", "ia", HFnNumericAttribute::numericFloat, 0, &st);
    CHECK(st);
    CHECK(n.setDefault(1.0f));
    CHECK(n.setKeyable(true));
    CHECK(n.setSoftMin(0.0));
    CHECK(n.setSoftMax(10.0));
    aInputB = n.create("inputB", "ib", HFnNumericAttribute::numericFloat, 2.0, &st);
    CHECK(st);
    // A hard range of 0 to 10 with default 1, so scale can never be negative.
    aScale = n.create("scale", "sc", HFnNumericAttribute::numericFloat, 0, &st);
    CHECK(st);
    CHECK(n.setDefault(1.0f));
    CHECK(n.setMin(0.0));
    CHECK(n.setMax(10.0));
    // count and label are added to the node but are in neither affects list, and compute never
    // reads them.
    aCount = n.create("count", "cnt", HFnNumericAttribute::numericInt, 0, &st);
    CHECK(st);
    CHECK(n.setDefault(3));
    aEnabled = n.create("enabled", "en", HFnNumericAttribute::numericBoolean, 0, &st);
    CHECK(st);
    CHECK(n.setDefault(true));
    // Fields add = 0 and multiply = 1 match compute's mode == 0 test. Any other value takes the
    // multiply branch.
    aMode = e.create("mode", "md", 0, &st);
    CHECK(st);
    CHECK(e.addField("add", 0));
    CHECK(e.addField("multiply", 1));
    aLabel = t.create("label", "lb", HFnData::dataString, sd.create("mix"), &st);
    CHECK(st);

    // Children's defaults first, then the compound's: the compound's win.
    aColorR = n.create("colorR", "cr", HFnNumericAttribute::numericFloat, 0.1, &st);
    CHECK(st);
    aColorG = n.create("colorG", "cg", HFnNumericAttribute::numericFloat, 0.2, &st);
    CHECK(st);
    aColorB = n.create("colorB", "cb", HFnNumericAttribute::numericFloat, 0.3, &st);
    CHECK(st);
    aColor = n.create("color", "c", aColorR, aColorG, aColorB, &st);
    CHECK(st);
    CHECK(n.setDefault(0.5f, 0.5f, 0.5f));
    CHECK(n.setUsedAsColor(true));
    CHECK(n.setDisconnectBehavior(HFnAttribute::disconnectBehavior1));

    // The compound's default first, then one child's: the child's wins.
    aTintR = n.create("tintR", "tr", HFnNumericAttribute::numericFloat, 0, &st);
    CHECK(st);
    // tintG has its own function set, so that setDefault on the child can run after the compound's
    // setDefault through n.
    HFnNumericAttribute tintG;
    aTintG = tintG.create("tintG", "tg", HFnNumericAttribute::numericFloat, 0, &st);
    CHECK(st);
    aTintB = n.create("tintB", "tb", HFnNumericAttribute::numericFloat, 0, &st);
    CHECK(st);
    aTint = n.create("tint", "ti", aTintR, aTintG, aTintB, &st);
    CHECK(st);
    CHECK(n.setDefault(1.0, 1.0, 1.0));
    CHECK(tintG.setDefault(0.25f));

    aUCoord = n.create("uCoord", "u", HFnNumericAttribute::numericFloat, 0, &st);
    CHECK(st);
    aVCoord = n.create("vCoord", "v", HFnNumericAttribute::numericFloat, 0, &st);
    CHECK(st);
    // A two-child compound: the null third child leaves uvCoord with only u and v. Hidden from the
    // interface.
    aUVCoord = n.create("uvCoord", "uv", aUCoord, aVCoord, HObject::kNullObj, &st);
    CHECK(st);
    CHECK(n.setHidden(true));
    CHECK(n.setDisconnectBehavior(HFnAttribute::disconnectBehavior2));
    // Default 0.25. compute doubles it, so by default it adds 0.5 to outValue.
    aFilterSize = n.create("filterSize", "fs", HFnNumericAttribute::numericFloat, 0.25, &st);
    CHECK(st);
    aPlacement = m.create("placement", "pm", HFnMatrixAttribute::matrixFloat, &st);
    CHECK(st);

    aLightDirection = n.createPoint("lightDirection", "ld", &st);
    CHECK(st);
    aLightIntensity = n.createColor("lightIntensity", "li", &st);
    CHECK(st);
    aLightAmbient = n.create("lightAmbient", "la", HFnNumericAttribute::numericBoolean, 1, &st);
    CHECK(st);
    aLightDiffuse = n.create("lightDiffuse", "ldf", HFnNumericAttribute::numericBoolean, 1, &st);
    CHECK(st);
    aLightSpecular = n.create("lightSpecular", "ls", HFnNumericAttribute::numericBoolean, 0, &st);
    CHECK(st);
    aLightShadowFraction = n.create("lightShadowFraction", "lsf", HFnNumericAttribute::numericFloat, 0, &st);
    CHECK(st);
    aPreShadowIntensity = n.create("preShadowIntensity", "psi", HFnNumericAttribute::numericFloat, 0, &st);
    CHECK(st);
    aBlindLightData = n.createAddr("blindLightData", "bld", &st);
    CHECK(st);
    // Array of light data. Not storable, so its values are not saved with the scene.
    aLightData = l.create("lightDataArray", "ltd", aLightDirection, aLightIntensity, aLightAmbient, aLightDiffuse,
                          aLightSpecular, aLightShadowFraction, aPreShadowIntensity, aBlindLightData, &st);
    CHECK(st);
    CHECK(l.setArray(true));
    CHECK(l.setStorable(false));
    CHECK(l.setDefault(0, 0, 0, 0.5f, 0, 0, true, true, false, 0, 1, nullptr));

    // Read-only and not stored: outValue only ever comes from compute.
    aOutValue = n.create("outValue", "ov", HFnNumericAttribute::numericFloat, 0, &st);
    CHECK(st);
    CHECK(n.setWritable(false));
    CHECK(n.setStorable(false));
    aOutColorR = n.create("outColorR", "ocr", HFnNumericAttribute::numericFloat, 0, &st);
    CHECK(st);
    aOutColorG = n.create("outColorG", "ocg", HFnNumericAttribute::numericFloat, 0, &st);
    CHECK(st);
    aOutColorB = n.create("outColorB", "ocb", HFnNumericAttribute::numericFloat, 0, &st);
    CHECK(st);
    // outColor is made read-only; its storable flag is left as created.
    aOutColor = n.create("outColor", "oc", aOutColorR, aOutColorG, aOutColorB, &st);
    CHECK(st);
    CHECK(n.setWritable(false));

    const HObject* inputs[] = {&aInputA,  &aInputB,     &aScale,     &aEnabled,   &aMode,  &aColor, &aTint,
                               &aUVCoord, &aFilterSize, &aPlacement, &aLightData, &aCount, &aLabel};
    for (const HObject* a : inputs) CHECK(addAttribute(*a));
    CHECK(addAttribute(aOutValue));
    CHECK(addAttribute(aOutColor));
    CHECK(addAttribute(aColorR));  // already part of color: harmless

    // Every input except count and label drives both outputs, and these are the compounds, not
    // their children.
    const HObject* affecting[] = {&aInputA, &aInputB,  &aScale,      &aEnabled,   &aMode,     &aColor,
                                  &aTint,   &aUVCoord, &aFilterSize, &aPlacement, &aLightData};
    for (const HObject* a : affecting) {
        CHECK(attributeAffects(*a, aOutValue));
        CHECK(attributeAffects(*a, aOutColor));
    }
    // Children affect through their compounds; uCoord is also declared on its own.
    CHECK(attributeAffects(aUCoord, aOutValue));
    return HStatus::statusSuccess;
}

HStatus testMixNode::compute(const HPlug& plug, HDataBlock& data)
{
    // Other plugs return unknown parameter. Any accepted plug, including one colour channel, makes
    // compute write and clean both outputs.
    if (plug != aOutValue && plug != aOutColor && plug != aOutColorR && plug != aOutColorG && plug != aOutColorB)
        return HStatus::statusUnknownParameter;
    // Counted only after the plug check, so rejected plugs do not count.
    ++g_computes;

    float a = data.inputValue(aInputA).asFloat();
    float b = data.inputValue(aInputB).asFloat();
    float scale = data.inputValue(aScale).asFloat();
    bool enabled = data.inputValue(aEnabled).asBool();
    short mode = data.inputValue(aMode).asShort();
    HFloatVector color = data.inputValue(aColor).asFloatVector();
    HFloatVector tint = data.inputValue(aTint).asFloatVector();
    float u = data.inputValue(aUCoord).asFloat();
    float v = data.inputValue(aVCoord).asFloat();
    // A reference into the block, so the doubling below changes the value that the later
    // inputValue(aFilterSize) reads, within this evaluation only.
    float& filterSize = data.inputValue(aFilterSize).asFloat();
    const HFloatMatrix& placement = data.inputValue(aPlacement).asFloatMatrix();

    filterSize = filterSize * 2.0f;  // written into this evaluation's block only
    float lights = 0.0f;
    HArrayDataHandle array = data.inputArrayValue(aLightData);
    unsigned int count = array.elementCount();
    // At most elementCount passes, each reading the current element and then moving on. An empty
    // array runs none, and a failed next ends early. Only the red (x) intensity of each light is
    // summed.
    for (unsigned int i = 1; i <= count; ++i) {
        HDataHandle element = array.inputValue();
        lights += element.child(aLightIntensity).asFloatVector().x;
        if (!array.next()) break;
    }

    float base = mode == 0 ? a + b : a * b;
    // Defaults: mode 0 gives base 1 + 2 = 3. With scale 1, u = v = 0, filterSize 0.5, no lights
    // and placement[3][0] at 0, value is 3.5. With mode 1, base is 2 and value is 2.5.
    float value = enabled ? base * scale + u * 10.0f + v * 100.0f + data.inputValue(aFilterSize).asFloat() + lights +
                                placement.matrix[3][0]
                          : 0.0f;
    HDataHandle out = data.outputValue(aOutValue);
    out.asFloat() = value;
    out.setClean();
    HDataHandle outColor = data.outputValue(aOutColor);
    // Per the defaults' comments, color is (0.5, 0.5, 0.5) and tint is (1, 0.25, 1), so value 3.5
    // gives (1.75, 0.4375, 1.75).
    outColor.asFloatVector() =
        HFloatVector(color.x * tint.x * value, color.y * tint.y * value, color.z * tint.z * value);
    outColor.setClean();
    return HStatus::statusSuccess;
}

HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "201600";

HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject plugin)
{
    HFnPlugin fn(plugin, "Hevra tests", "1.0", "Any");
    // Used both as the node's classification and inside the refresh text below.
    HString classification("utility/general");
#ifdef TEST_NODES_DUPLICATE
    // A first type whose id may clash: reported, not returned.
    HStatus first = fn.registerNode(TYPE_NAME_2, HTypeId(TYPE_ID_2), testMixNode::creator, testMixNode::initialize);
    if (!first) first.perror("registerNode");
#endif
    // A failed main registration is printed and returned, which fails the load.
    HStatus st = fn.registerNode(TYPE_NAME, testMixNode::id, testMixNode::creator, testMixNode::initialize,
                                 HPxNode::nodeKindDependency, &classification);
    if (!st) {
        st.perror("registerNode");
        return st;
    }
    // Builds: if (`window -exists testNodesWindow`) refreshTestNodes "utility/general" 1 0.5; run
    // with display and undo off.
    HString text("if (`window -exists testNodesWindow`) refreshTestNodes \"");
    text += classification;
    text += "\" ";
    text += 1;
    text += " ";
    text += 0.5;
    text += ";\n";
    // The status is ignored, so a missing window or a failing refresh never fails the load.
    HGlobal::executeCommand(text, false, false);
    return HStatus::statusSuccess;
}

HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject plugin)
{
    HFnPlugin fn(plugin, "Unknown", "Unknown", "Any");
    // Deregisters by id, so it removes whichever type this build registered as testMix. A failure
    // is printed and returned.
    HStatus st = fn.deregisterNode(testMixNode::id);
    if (!st) {
        st.perror("deregisterNode");
        return st;
    }
    return HStatus::statusSuccess;
}

// For the tests: how many computes ran, how many host calls of the
// initializer failed.
HEVRA_PLUGIN_EXPORT int testNodesComputeCount()
{
    // Exported so tests can read the counters directly from the loaded library.
    return g_computes.load();
}
HEVRA_PLUGIN_EXPORT int testNodesFailedCalls()
{
    return g_failedCalls.load();
}
HEVRA_PLUGIN_EXPORT void testNodesResetCounts()
{
    // Zeroes both counters so a test can count from a known start.
    g_computes = 0;
    g_failedCalls = 0;
}

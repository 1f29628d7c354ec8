// Input a hostile user gives the host through command text: long chains of
// connected nodes, dependency cycles, values an attribute cannot hold,
// writes and connections around locks and array elements, and messages
// about what was typed.
#include "testing/EngineFixture.h"

#include "scene/Scene.h"

#include <hevra/HDataBlock.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HPxNode.h>

#include <cstdio>

using namespace hevra;
using namespace hevra::testing;
using lang::Value;

namespace {

// A host type whose compute reads an input it declares no dependency on:
// a chain of these nests its computes however the evaluation is ordered.
class UndeclaredNode : public HPxNode {
public:
    static HObject aIn, aTrigger, aOut;
    static void* creator() { return new UndeclaredNode; }
    static HStatus initialize()
    {
        HFnNumericAttribute n;
        aIn = n.create("input", "in", HNumericTypes::numericFloat, 1.0);
        aTrigger = n.create("trigger", "tg", HNumericTypes::numericFloat, 0.0);
        aOut = n.create("output", "out", HNumericTypes::numericFloat, 0.0);
        n.setWritable(false);
        for (const HObject& a : {aIn, aTrigger, aOut})
            if (!addAttribute(a)) return HStatus::statusFailure;
        return attributeAffects(aTrigger, aOut);
    }
    HStatus compute(const HPlug& plug, HDataBlock& data) override
    {
        if (plug != aOut) return HStatus::statusUnknownParameter;
        HStatus st;
        HDataHandle in = data.inputValue(aIn, &st);
        if (!st) return st;
        data.outputValue(aOut).asFloat() = in.asFloat() + 1.0f;
        data.setClean(plug);
        return HStatus::statusSuccess;
    }
};
HObject UndeclaredNode::aIn, UndeclaredNode::aTrigger, UndeclaredNode::aOut;

double number(const Value& v)
{
    double d = 0.0;
    EXPECT_TRUE(v.toNumber(d)) << v.toString();
    return d;
}

class HostileInput : public EngineTest {
public:
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        std::string error;
        if (!engine::plugins().isLoaded("shellArcs")) {
            ASSERT_TRUE(engine::plugins().load("shellArcs", nullptr, &error)) << error;
        }
        if (!scene::registry().find("testUndeclared")) {
            ASSERT_TRUE(engine::registerNodeType(nullptr, "testUndeclared", 0x7F0A7, UndeclaredNode::creator,
                                                 UndeclaredNode::initialize, HPxNode::nodeKindDependency, "", &error))
                << error;
        }
    }

protected:
    // Command text that makes `count` + 1 nodes of `type` named PREFIX0 ..
    // PREFIXcount, each `out` feeding the next one's `in`.
    static std::string chain(const std::string& type, const std::string& prefix, int count, const std::string& out,
                             const std::string& in)
    {
        return "createNode " + type + " -n " + prefix + "0; for ($i = 1; $i <= " + std::to_string(count) +
               "; $i++) { createNode " + type + " -n (\"" + prefix + "\" + $i); connectAttr (\"" + prefix +
               "\" + ($i - 1) + \"." + out + "\") (\"" + prefix + "\" + $i + \"." + in + "\"); }";
    }
    static int warningsContaining(const std::string& text)
    {
        int n = 0;
        for (const engine::Message& m : engine::messages())
            n += m.kind == engine::MessageKind::warning && m.text.find(text) != std::string::npos;
        return n;
    }
};

// A chain of 3,000 connected nodes evaluates from its far end without
// running out of stack: through getAttr and through renderTexture, and to
// the values a node-by-node evaluation gives.
TEST_F(HostileInput, LongChainsEvaluate)
{
    ASSERT_TRUE(run(chain("testMix", "m", 3000, "outValue", "inputA"), false).ok);
    ASSERT_TRUE(run("setAttr m0.inputA 0.5; setAttr m0.scale 1", false).ok);
    const double end = number(value("getAttr m3000.outValue"));
    // The same chain evaluated a node at a time, each read shallow.
    ASSERT_TRUE(run(chain("testMix", "k", 3000, "outValue", "inputA") +
                        "; setAttr k0.inputA 0.5; setAttr k0.scale 1; "
                        "for ($i = 0; $i <= 3000; $i++) getAttr (\"k\" + $i + \".outValue\");",
                    false)
                    .ok);
    EXPECT_EQ(number(value("getAttr k3000.outValue")), end);
    // A change at the far end reaches the near one.
    ASSERT_TRUE(run("setAttr m0.inputA 2; setAttr k0.inputA 2", false).ok);
    EXPECT_EQ(number(value("getAttr m3000.outValue")), number(value("getAttr k3000.outValue")));

    // Textures, each outAlpha into the next one's uFrequency.
    ASSERT_TRUE(run(chain("scallop", "s", 3000, "outAlpha", "uFrequency"), false).ok);
    Ran alpha = run("getAttr s3000.outAlpha", false);
    EXPECT_TRUE(alpha.ok) << alpha.error;
    ASSERT_TRUE(run("setAttr s0.uFrequency 3", false).ok);
    const std::string file = ::testing::TempDir() + "/hostile_chain.png";
    Ran render = run("renderTexture s3000 -resolution 4 -file \"" + file + "\"", false);
    EXPECT_TRUE(render.ok) << render.error;
    std::remove(file.c_str());
}

// Computes that read inputs they declare no dependency on still nest; past
// the documented depth the evaluation is refused with an error naming both
// ends of the chain, and nothing crashes.
TEST_F(HostileInput, UndeclaredChainsPastTheLimitAreRefused)
{
    const int n = scene::Scene::kMaxComputeNesting + 50;
    ASSERT_TRUE(run(chain("testUndeclared", "d", n, "output", "input"), false).ok);
    Ran r = run("getAttr d" + std::to_string(n) + ".output", false);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("nests more than " + std::to_string(scene::Scene::kMaxComputeNesting) + " computes"),
              std::string::npos)
        << r.error;
    EXPECT_NE(r.error.find("\"d" + std::to_string(n) + ".output\""), std::string::npos) << r.error;
    // A chain within the limit evaluates (d0 reads its own input, 1).
    EXPECT_EQ(number(value("getAttr d100.output")), 102.0);
}

// A dependency cycle warns once per evaluation, naming a plug on it.
TEST_F(HostileInput, CyclesWarnOncePerEvaluation)
{
    ASSERT_TRUE(run("createNode testMix -n a; createNode testMix -n b; connectAttr a.outValue b.inputA; "
                    "connectAttr b.outValue a.inputA",
                    false)
                    .ok);
    const struct {
        std::string text;
    } evaluations[] = {{"getAttr a.outValue"}, {"setAttr b.inputB 5; getAttr b.outColor"}};
    int seen = 0;
    for (const auto& e : evaluations) {
        SCOPED_TRACE(e.text);
        engine::clearMessages();
        EXPECT_TRUE(run(e.text, false).ok);
        EXPECT_EQ(warningsContaining("lies on a dependency cycle"), 1);
        seen += warningsContaining("\"a.outValue\"") + warningsContaining("\"b.outValue\"");
    }
    EXPECT_EQ(seen, 2);
    // Textures in a cycle, read through renderTexture: one warning.
    ASSERT_TRUE(run("createNode scallop -n p; createNode scallop -n q; connectAttr p.outAlpha q.uFrequency; "
                    "connectAttr q.outAlpha p.uFrequency",
                    false)
                    .ok);
    engine::clearMessages();
    const std::string file = ::testing::TempDir() + "/hostile_cycle.png";
    EXPECT_TRUE(run("renderTexture q -resolution 2 -file \"" + file + "\"", false).ok);
    EXPECT_EQ(warningsContaining("lies on a dependency cycle"), 1);
    std::remove(file.c_str());
}

// Connections and values under one array element are not refused because
// another element has a connection below the same compound.
TEST_F(HostileInput, ConnectionChecksKeepArrayElementsApart)
{
    ASSERT_TRUE(run("createNode testMix -n s; createNode testMix -n u; createNode testMix -n v; "
                    "connectAttr u.outValue s.lightDataArray[1].lightIntensityG",
                    false)
                    .ok);
    const struct {
        std::string text;
        bool ok;
        std::string error;
    } cases[] = {
        {"connectAttr v.outColor s.lightDataArray[5].lightIntensity", true, ""},
        {"setAttr s.lightDataArray[6].lightIntensity 1 2 3", true, ""},
        {"connectAttr v.outColor s.lightDataArray[1].lightIntensity", false, "already has an incoming connection"},
        {"setAttr s.lightDataArray[1].lightIntensity 1 2 3", false, "has an incoming connection"},
        {"setAttr s.lightDataArray[5].lightIntensity 1 2 3", false, "has an incoming connection"},
    };
    for (const auto& c : cases) {
        Ran r = run(c.text);
        EXPECT_EQ(r.ok, c.ok) << c.text << ": " << r.error;
        if (!c.ok) {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << ": " << r.error;
        }
    }
    EXPECT_EQ(value("getAttr s.lightDataArray[6].lightIntensity"), Value(std::vector<double>{1, 2, 3}));
}

// A locked child is neither overwritten through its parent nor fed by a
// connection into its parent; the error names the locked plug and nothing
// changes.
TEST_F(HostileInput, LockedChildrenGuardTheirParents)
{
    ASSERT_TRUE(run("createNode testMix -n n; createNode testMix -n w; setAttr -lock true n.colorR; "
                    "setAttr -lock true n.lightDataArray[2].lightIntensityR",
                    false)
                    .ok);
    const Value color = value("getAttr n.color");
    const struct {
        std::string text;
        bool ok;
        std::string locked;
    } cases[] = {
        {"setAttr n.color 0.5 0.6 0.7", false, "\"n.colorR\" is locked"},
        {"connectAttr w.outColor n.color", false, "\"n.colorR\" is locked"},
        {"setAttr n.colorG 0.5", true, ""},
        {"setAttr n.lightDataArray[2].lightIntensity 1 2 3", false,
         "\"n.lightDataArray[2].lightIntensityR\" is locked"},
        {"connectAttr w.outColor n.lightDataArray[2].lightIntensity", false,
         "\"n.lightDataArray[2].lightIntensityR\" is locked"},
        {"setAttr n.lightDataArray[3].lightIntensity 1 2 3", true, ""},
    };
    for (const auto& c : cases) {
        Ran r = run(c.text);
        EXPECT_EQ(r.ok, c.ok) << c.text << ": " << r.error;
        if (!c.ok) {
            EXPECT_NE(r.error.find(c.locked), std::string::npos) << c.text << ": " << r.error;
        }
    }
    EXPECT_EQ(value("getAttr n.colorR"), color.element(0));
    EXPECT_TRUE(scene::Scene::active().connections().empty());
}

// Values an attribute's type cannot hold are refused with an error and
// leave the stored value; floats keep infinity and not-a-number unless a
// hard range cannot hold them.
TEST_F(HostileInput, ValuesTheTypeCannotHoldAreRefused)
{
    ASSERT_TRUE(run("createNode testMix -n t; setAttr t.count 7; setAttr t.mode 1; setAttr t.inputA 2", false).ok);
    const struct {
        std::string plug, given;
        bool ok;
        std::string error;
    } cases[] = {
        {"mode", "-5", false, "takes the values of its fields (0 add, 1 multiply)"},
        {"mode", "2", false, "takes the values of its fields"},
        {"mode", "0", true, ""},
        {"count", "nan", false, "finite whole numbers"},
        {"count", "1e400", false, "finite whole numbers"},
        {"count", "2147483648", false, "whole numbers from -2147483648 to 2147483647"},
        {"count", "-2147483649", false, "whole numbers from -2147483648 to 2147483647"},
        {"count", "-2147483648", true, ""},
        {"inputA", "1e39", false, "single-precision"},
        {"inputA", "1e400", true, ""},
        {"inputA", "nan", true, ""},
        {"scale", "nan", false, "has a range that not-a-number does not lie in"},
        {"scale", "1e400", true, ""},  // limited to the range's maximum
    };
    for (const auto& c : cases) {
        const std::string plug = "t." + c.plug;
        const Value before = value("getAttr " + plug);
        Ran r = run("setAttr " + plug + " " + c.given);
        EXPECT_EQ(r.ok, c.ok) << plug << " " << c.given << ": " << r.error;
        if (!c.ok) {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
            EXPECT_NE(r.error.find("\"" + plug + "\""), std::string::npos) << r.error;
            EXPECT_EQ(value("getAttr " + plug).toString(), before.toString()) << plug << " " << c.given;
        }
    }
    EXPECT_EQ(number(value("getAttr t.scale")), 10.0);
}

// Messages say what was typed: a missing file, an index as given, bytes
// that are not UTF-8 escaped; a long flat expression is not too complex.
// Text that never ends is stopped after the engine's step limit (lowered
// here to keep the test quick), with the reason on the message line: an
// endless loop, a recursion that branches below the call depth limit.
TEST_F(HostileInput, EndlessTextIsStopped)
{
    engine::interpreter().setStepLimit(100000);
    for (const char* text : {"while (1) {}", "int $i; while (1) $i++;",
                             "proc f(int $n) { if ($n > 0) { f($n - 1); f($n - 1); } } f(60);"}) {
        engine::clearMessages();
        Ran r = run(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_NE(r.error.find("Step limit exceeded (100000 steps)."), std::string::npos) << text << ": " << r.error;
        EXPECT_NE(lastMessage().find("Step limit exceeded"), std::string::npos) << text;
    }
    engine::interpreter().setStepLimit(engine::kStepLimit);
    EXPECT_TRUE(run("int $n; for ($i = 0; $i < 200000; $i++) $n++;").ok);
}

TEST_F(HostileInput, MessagesSayWhatWasGiven)
{
    const std::string missing = ::testing::TempDir() + "/no_such_scene.kvx";
    std::remove(missing.c_str());
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"file -import \"" + missing + "\"", "The file \"" + missing + "\" does not exist."},
        {"file -import \"" + ::testing::TempDir() + "\"", "is a folder, not a file"},
        {"int $a[]; $a[3000000000] = 1;", "Array index 3000000000 is too large."},
        {"int $a[]; $a[1e30] = 1;", "Array index 1e+30 is too large."},
        {"int $a[]; $a[-5000000000] = 1;", "Array index -5000000000 is negative."},
        {"int $a[]; $a[-2.5] = 1;", "Array index -2.5 is negative."},
        {"int $a[]; $a[\"99999999999\"] = 1;", "Array index \"99999999999\" is too large."},
        {"select -r \"b\xfe"
         "ad\xc3\xa9\"",
         "b\\xFEad\xc3\xa9"},
        {"select -r \"x\xc3\"", "x\\xC3"},
    };
    for (const auto& c : cases) {
        engine::clearMessages();
        Ran r = run(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << ": " << r.error;
        EXPECT_NE(lastMessage().find(c.error), std::string::npos) << c.text << ": " << lastMessage();
    }
    std::string flat = "\"a\"";
    for (int i = 1; i < 500; ++i) flat += " + \"a\"";
    EXPECT_EQ(value(flat), Value(std::string(500, 'a')));
}

}  // namespace

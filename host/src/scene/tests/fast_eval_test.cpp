// The renderers' evaluation path (FastEvaluator) and the inline data block
// paths it lets a plug-in take: each evaluation starts from the node's
// values, wrong accessors and unknown attributes fail without crashing,
// clean marks cover the children, and armed failure injection still reaches
// every call. The sampler over it (NodeSampler): stored and named
// overrides, rows.
#include "scene/FastEvaluator.h"
#include "scene/Hooks.h"
#include "scene/NodeSampler.h"
#include "SceneFixture.h"

#include <hevra/HDataBlock.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnTypedAttribute.h>
#include <hevra/HPxNode.h>

#include <gtest/gtest.h>

using namespace hevra::scene;
using hevra::scene::scenetest::registerType;
using hevra::scene::scenetest::SceneFixture;

namespace {

// What the last compute saw (the tests run on one thread).
struct Seen {
    HStatus status[8];
    float value[8] = {};
    bool childCleanInside = false;
    HString text;
} seen;

// Mode 0: outF = in after in += 1 (read back), outV = vec, both cleaned, the
// string input rewritten. Mode 1: nothing written or cleaned. Mode 2: the
// failure cases.
class BlockProbe : public HPxNode {
public:
    static void* creator() { return new BlockProbe; }
    void postConstructor() override { setMPSafe(true); }
    static HStatus initialize()
    {
        HFnNumericAttribute n;
        HFnTypedAttribute t;
        aIn = n.create("input", "in", HFnNumericAttribute::numericFloat, 1.5);
        aMode = n.create("mode", "mo", HFnNumericAttribute::numericInt, 0);
        HObject x = n.create("vecX", "vx", HFnNumericAttribute::numericFloat, 1);
        HObject y = n.create("vecY", "vy", HFnNumericAttribute::numericFloat, 2);
        HObject z = n.create("vecZ", "vz", HFnNumericAttribute::numericFloat, 3);
        aVec = n.create("vec", "ve", x, y, z);
        aUv = n.create("uv", "uv", n.create("uvU", "uu", HFnNumericAttribute::numericFloat, 0.25),
                       n.create("uvV", "uw", HFnNumericAttribute::numericFloat, 0.75));
        aText = t.create("text", "tx", HFnData::dataString);
        aOutF = n.create("outF", "of", HFnNumericAttribute::numericFloat, -1);
        aOx = n.create("outX", "ox", HFnNumericAttribute::numericFloat, -1);
        HObject oy = n.create("outY", "oy", HFnNumericAttribute::numericFloat, -1);
        HObject oz = n.create("outZ", "oz", HFnNumericAttribute::numericFloat, -1);
        aOutV = n.create("outV", "ov", aOx, oy, oz);
        for (const HObject* a : {&aIn, &aMode, &aVec, &aUv, &aText, &aOutF, &aOutV}) addAttribute(*a);
        for (const HObject* a : {&aIn, &aMode, &aVec, &aUv, &aText}) {
            attributeAffects(*a, aOutF);
            attributeAffects(*a, aOutV);
        }
        return HStatus::statusSuccess;
    }
    HStatus compute(const HPlug& plug, HDataBlock& data) override
    {
        if (plug != aOutF && plug != aOutV) return HStatus::statusUnknownParameter;
        const int mode = data.inputValue(aMode).asInt();
        if (mode == 1) return HStatus::statusSuccess;
        if (mode == 2) {
            seen = Seen{};
            for (HStatus& s : seen.status) s = HStatus::statusNotImplemented;  // every case must set its status
            seen.value[0] = static_cast<float>(data.inputValue(aMode).asDouble(&seen.status[0]));  // int as double
            seen.value[1] = static_cast<float>(data.inputValue(aIn).asInt(&seen.status[1]));       // 1.5 as int
            seen.value[2] = data.inputValue(aUv).asFloatVector(&seen.status[2]).y;                 // a pair as a triple
            seen.value[3] = data.inputValue(s_foreign).asFloat(&seen.status[3]);                   // another type's
            data.inputValue(HObject(), &seen.status[4]);                                           // no attribute
            data.outputValue(s_foreign, &seen.status[5]);
            seen.value[6] = data.inputValue(aIn).asFloat(&seen.status[6]);  // right accessor
            seen.status[7] = data.setClean(s_foreign);
            return HStatus::statusSuccess;
        }
        float& in = data.inputValue(aIn).asFloat();
        in += 1.0f;
        HString& text = data.inputValue(aText).asString();
        text += "+";
        seen.text = text;
        HDataHandle outF = data.outputValue(aOutF);
        outF.asFloat() = data.inputValue(aIn).asFloat();  // sees the write above
        data.setClean(aOutF);
        HDataHandle outV = data.outputValue(aOutV);
        outV.asFloatVector() = data.inputValue(aVec).asFloatVector();
        outV.setClean();
        seen.childCleanInside = data.isClean(aOx);
        return HStatus::statusSuccess;
    }
    static HObject aIn, aMode, aVec, aUv, aText, aOutF, aOx, aOutV;
    static HObject s_foreign;  // an attribute of another node type
};
HObject BlockProbe::aIn, BlockProbe::aMode, BlockProbe::aVec, BlockProbe::aUv, BlockProbe::aText, BlockProbe::aOutF,
    BlockProbe::aOx, BlockProbe::aOutV, BlockProbe::s_foreign;

class Other : public HPxNode {
public:
    static void* creator() { return new Other; }
    static HStatus initialize()
    {
        HFnNumericAttribute n;
        BlockProbe::s_foreign = n.create("foreign", "fo", HFnNumericAttribute::numericFloat, 9);
        return addAttribute(BlockProbe::s_foreign);
    }
};

struct FastEvaluation : SceneFixture {
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(registerType("blockOther", 0x7E0A1, Other::creator, Other::initialize));
        ASSERT_TRUE(registerType("blockProbe", 0x7E0A2, BlockProbe::creator, BlockProbe::initialize));
    }
    void SetUp() override
    {
        node = create("blockProbe", "p");
        ASSERT_NE(node, nullptr);
        std::string error;
        eval = FastEvaluator::prepare(node, BlockProbe::aOutF, &error);
        ASSERT_TRUE(eval) << error;
        scratch = eval->makeScratch();
    }
    void TearDown() override
    {
        hevra::hooks::disarmAll();
        hevra::hooks::clearInjected();
    }
    HStatus run(int mode)
    {
        FastEvaluator::Override o{eval->slot(BlockProbe::aMode), &mode};
        return eval->evaluate(*scratch, &o, 1);
    }
    float outF() const { return scratch->get<float>(eval->slot(BlockProbe::aOutF)); }
    bool clean(const HObject& a) const { return scratch->isClean(eval->slot(a)); }

    Node* node = nullptr;
    std::unique_ptr<FastEvaluator> eval;
    std::unique_ptr<FastEvaluator::Scratch> scratch;
};

}  // namespace

TEST_F(FastEvaluation, EachEvaluationStartsFromTheNodesValues)
{
    const std::vector<double> before = node->values().words;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(run(0));
        EXPECT_EQ(outF(), 2.5f) << i;    // 1.5 + 1 each time: the write never leaks on
        EXPECT_EQ(seen.text, "+") << i;  // the typed value is put back too
        EXPECT_EQ(scratch->get<float>(eval->slot(BlockProbe::aIn)), 2.5f);  // seen in this block
    }
    ASSERT_TRUE(run(1));  // writes nothing: the outputs are the node's again
    EXPECT_EQ(outF(), -1.0f);
    EXPECT_EQ(scratch->get<float>(eval->slot(BlockProbe::aIn)), 1.5f);
    EXPECT_EQ(node->values().words, before);  // the stored scene never changes
}

TEST_F(FastEvaluation, CleanMarksCoverChildrenAndLastOneEvaluation)
{
    ASSERT_TRUE(run(0));
    EXPECT_TRUE(seen.childCleanInside);
    struct Case {
        const HObject* attribute;
        bool clean;
    } cases[] = {{&BlockProbe::aOutF, true},
                 {&BlockProbe::aOutV, true},
                 {&BlockProbe::aOx, true},
                 {&BlockProbe::aIn, false},
                 {&BlockProbe::aVec, false}};
    for (const Case& c : cases) EXPECT_EQ(clean(*c.attribute), c.clean) << attributeOf(*c.attribute)->longName;
    ASSERT_TRUE(run(1));
    for (const Case& c : cases) EXPECT_FALSE(clean(*c.attribute)) << attributeOf(*c.attribute)->longName;
}

TEST_F(FastEvaluation, WrongAccessorsAndUnknownAttributesFailWithoutCrashing)
{
    for (bool armed : {false, true}) {                                             // the inline path, then the host's
        if (armed) hevra::hooks::arm("HFnNumericAttribute::setDefault", 1000000);  // arms the hooks, fails nothing here
        ASSERT_TRUE(run(2));
        struct Case {
            HStatus::StatusCode status;
            float value;
        } cases[] = {
            {HStatus::statusFailure, 2.0f},   // mode overridden to 2, read as a double: converted
            {HStatus::statusFailure, 1.0f},   // 1.5 as an int: truncated
            {HStatus::statusFailure, 0.75f},  // the pair's second value
            {HStatus::statusFailure, 0.0f},   // another type's attribute: the handle is invalid
            {HStatus::statusAttributeNotFound, 0.0f}, {HStatus::statusAttributeNotFound, 0.0f},
            {HStatus::statusSuccess, 1.5f},           {HStatus::statusAttributeNotFound, 0.0f},
        };
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(seen.status[i], cases[i].status) << "case " << i << (armed ? " armed" : "");
            EXPECT_EQ(seen.value[i], cases[i].value) << "case " << i << (armed ? " armed" : "");
        }
    }
}

TEST_F(FastEvaluation, ArmedFailureInjectionReachesReadsAndCleanMarks)
{
    hevra::hooks::arm("HDataHandle::setClean", 1, 1000);
    ASSERT_TRUE(run(0));
    EXPECT_EQ(outF(), 2.5f);
    EXPECT_FALSE(clean(BlockProbe::aOutV));  // the handle's setClean failed
    EXPECT_TRUE(clean(BlockProbe::aOutF));   // the block's did not
    EXPECT_EQ(hevra::hooks::callsSeen("HDataHandle::setClean"), 1);

    hevra::hooks::disarmAll();
    hevra::hooks::arm("HDataBlock::inputValue", 1, 1000);
    ASSERT_TRUE(run(0));  // the mode read fails and gives 0: mode 0 on dummies
    EXPECT_EQ(outF(), 0.0f);
    EXPECT_GE(hevra::hooks::callsSeen("HDataBlock::inputValue"), 5);

    hevra::hooks::disarmAll();
    ASSERT_TRUE(run(0));
    EXPECT_EQ(outF(), 2.5f);
    EXPECT_TRUE(clean(BlockProbe::aOx));
}

// Stored overrides are what every sample starts from, named overrides are
// written before each run, and neither reaches the node; a value of the
// wrong size, an unknown plug and an array operation on a plain attribute
// are refused.
TEST_F(FastEvaluation, SamplerOverridesNeverReachTheNode)
{
    const std::vector<double> before = node->values().words;
    std::string error;
    std::unique_ptr<NodeSampler> s = NodeSampler::prepare(node, "outF", &error);
    ASSERT_TRUE(s) << error;
    EXPECT_FALSE(NodeSampler::prepare(node, "noSuchOutput", &error));
    EXPECT_NE(error.find("noSuchOutput"), std::string::npos) << error;

    ASSERT_TRUE(s->setStored("input", {4.0}));
    EXPECT_FALSE(s->setStored("noSuchInput", {1.0}));
    EXPECT_FALSE(s->clearArray("input"));
    const int mode = 0;
    EXPECT_FALSE(s->setOverride("mode", &mode, 2));
    EXPECT_FALSE(s->setOverride("noSuchInput", &mode, sizeof mode));
    ASSERT_TRUE(s->setOverride("mode", &mode, sizeof mode));
    EXPECT_TRUE(s->slot("outF", sizeof(float)).valid());
    EXPECT_FALSE(s->slot("outF", sizeof(double)).valid());

    auto block = s->makeScratch();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(s->run(*block));
        EXPECT_EQ(block->get<float>(s->slot("outF")), 5.0f) << i;  // 4 stored, + 1 by the compute
    }
    EXPECT_EQ(node->values().words, before);
}

// Every row once, in a block of its own thread; the first failure of a row
// is the result.
TEST_F(FastEvaluation, SamplerRowsEachOnceAndFailuresReturned)
{
    std::unique_ptr<NodeSampler> s = NodeSampler::prepare(node, "outF");
    ASSERT_TRUE(s);
    const NodeSampler::Slot in = s->slot("input"), out = s->slot("outF");
    std::vector<float> got(7, 0.0f);
    ASSERT_TRUE(s->forRows(7, 1, [&](NodeSampler::Scratch& block, int row) {
        const float v = static_cast<float>(row);
        const NodeSampler::Override o{in, &v};
        const HStatus st = s->evaluate(block, &o, 1);
        got[static_cast<size_t>(row)] += block.get<float>(out);
        return st;
    }));
    for (int row = 0; row < 7; ++row) EXPECT_EQ(got[static_cast<size_t>(row)], row + 1.0f) << row;

    std::vector<int> calls(6, 0);
    const HStatus failed = s->forRows(6, 2, [&calls](NodeSampler::Scratch&, int row) {
        ++calls[static_cast<size_t>(row)];
        return row == 2 ? HStatus(HStatus::statusInvalidParameter) : HStatus(HStatus::statusSuccess);
    });
    EXPECT_EQ(failed, HStatus::statusInvalidParameter);
    EXPECT_EQ(calls[4], 0);  // the thread of even rows stopped at row 2
    EXPECT_EQ(calls[5], 1);  // the other one went on
}

// Host overhead of evaluating one node output per sample with per-sample
// inputs (what a texture render does millions of times).
//
// BM_TextureShapedOverhead: a node of the benchmark's own whose compute has
// the shape of a texture's without its pattern (a uv override, 24 inputs read,
// two outputs written and cleaned): all of its time is host overhead.
// BM_FastEvaluate: the same through the test plug-in, whose compute also
// walks the light array, reads a typed value and counts its computes.
// BM_ComputeOnly: the test plug-in's compute alone, no reset.
#include "FastEvaluator.h"
#include "NodeType.h"
#include "Plugins.h"
#include "Scene.h"

#include <hevra/HDataBlock.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HPxNode.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace hevra;

namespace {

struct Setup {
    std::unique_ptr<scene::FastEvaluator> eval;
    scene::FastEvaluator::Slot uv, out;
    Setup()
    {
        engine::plugins().setSearchPath({HEVRA_TEST_PLUGIN_DIR});
        std::string error;
        if (!engine::plugins().load("testNodes", nullptr, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        scene::Node* node = nullptr;
        scene::Scene::active().createNode("testMix", "bench", &node, &error);
        scene::NodeType* type = node->type;
        HObject uvAttr(type->attributeHandle(type->findAttribute("uvCoord")->slot));
        HObject outAttr(type->attributeHandle(type->findAttribute("outColor")->slot));
        eval = scene::FastEvaluator::prepare(node, outAttr, &error);
        uv = eval->slot(uvAttr);
        out = eval->slot(outAttr);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_FastEvaluate(benchmark::State& state)
{
    Setup& s = setup();
    auto scratch = s.eval->makeScratch();
    float uv[2] = {0.25f, 0.5f};
    scene::FastEvaluator::Override o{s.uv, uv};
    for (auto _ : state) {
        uv[0] += 1e-6f;
        s.eval->evaluate(*scratch, &o, 1);
        benchmark::DoNotOptimize(scratch->get<HFloatVector>(s.out));
    }
}
BENCHMARK(BM_FastEvaluate)->ThreadRange(1, 4);

void BM_ComputeOnly(benchmark::State& state)
{
    Setup& s = setup();
    auto scratch = s.eval->makeScratch();
    for (auto _ : state) {
        s.eval->compute(*scratch);
        benchmark::DoNotOptimize(scratch->get<HFloatVector>(s.out));
    }
}
BENCHMARK(BM_ComputeOnly);

}  // namespace

namespace {

class ShapeNode : public HPxNode {
public:
    static void* creator() { return new ShapeNode; }
    void postConstructor() override { setMPSafe(true); }
    static HStatus initialize()
    {
        HFnNumericAttribute n;
        HObject u = n.create("uCoord", "u", HFnNumericAttribute::numericFloat);
        HObject v = n.create("vCoord", "v", HFnNumericAttribute::numericFloat);
        aUV = n.create("uvCoord", "uv", u, v);
        addAttribute(aUV);
        for (int i = 0; i < 22; ++i) {
            std::string name = "in" + std::to_string(i);
            aIn[i] = n.create(name.c_str(), name.c_str(), HFnNumericAttribute::numericFloat, i * 0.5);
            addAttribute(aIn[i]);
        }
        aOutAlpha = n.create("outAlpha", "oa", HFnNumericAttribute::numericFloat);
        aOutColor = n.createColor("outColor", "oc");
        addAttribute(aOutAlpha);
        addAttribute(aOutColor);
        for (HObject& a : aIn) attributeAffects(a, aOutColor);
        attributeAffects(aUV, aOutColor);
        return HStatus::statusSuccess;
    }
    HStatus compute(const HPlug& plug, HDataBlock& data) override
    {
        if (plug != aOutColor && plug != aOutAlpha) return HStatus::statusUnknownParameter;
        float2& uv = data.inputValue(aUV).asFloat2();
        float sum = uv[0] + uv[1];
        for (HObject& a : aIn) sum += data.inputValue(a).asFloat();
        HDataHandle alpha = data.outputValue(aOutAlpha);
        alpha.asFloat() = sum;
        alpha.setClean();
        HDataHandle color = data.outputValue(aOutColor);
        color.asFloatVector() = HFloatVector(sum, sum, sum);
        color.setClean();
        return HStatus::statusSuccess;
    }
    static HObject aUV, aIn[22], aOutAlpha, aOutColor;
};
HObject ShapeNode::aUV, ShapeNode::aIn[22], ShapeNode::aOutAlpha, ShapeNode::aOutColor;

void BM_TextureShapedOverhead(benchmark::State& state)
{
    static std::unique_ptr<scene::FastEvaluator> eval;
    static scene::FastEvaluator::Slot uvSlot, outSlot;
    if (!eval) {
        std::string error;
        engine::registerNodeType(nullptr, "benchShape", 0x7F0B0, ShapeNode::creator, ShapeNode::initialize, 0, "",
                                 &error);
        scene::Node* node = nullptr;
        scene::Scene::active().createNode("benchShape", "", &node, &error);
        eval = scene::FastEvaluator::prepare(node, ShapeNode::aOutColor, &error);
        uvSlot = eval->slot(ShapeNode::aUV);
        outSlot = eval->slot(ShapeNode::aOutColor);
    }
    auto scratch = eval->makeScratch();
    float uv[2] = {0.25f, 0.5f};
    scene::FastEvaluator::Override o{uvSlot, uv};
    for (auto _ : state) {
        uv[0] += 1e-6f;
        eval->evaluate(*scratch, &o, 1);
        benchmark::DoNotOptimize(scratch->get<HFloatVector>(outSlot));
    }
}
BENCHMARK(BM_TextureShapedOverhead)->ThreadRange(1, 4);

}  // namespace

BENCHMARK_MAIN();

// Host overhead of evaluating one node output per sample with per-sample
// inputs (what a texture render does millions of times).
//
// BM_TextureShapedOverhead: a node of the benchmark's own whose compute has
// the shape of a texture's without its pattern (a uv override, 24 inputs read,
// two outputs written and cleaned): all of its time is host overhead. On 1,
// 2 and every core (real time; items per second is the total rate).
// BM_ScratchesMadeInARow/<n>: the same on n threads whose scratch blocks were
// all made one after another on the main thread, beside
// BM_ScratchesMadeOnTheirThreads/<n>: each thread makes its own. Equal rates
// show that blocks made in a row share no cache line.
// BM_FastEvaluate: the same through the test plug-in, whose compute also
// walks the light array, reads a typed value and counts its computes.
// BM_ComputeOnly: the test plug-in's compute alone, no reset.
#include "scene/Edit.h"
#include "scene/FastEvaluator.h"
#include "scene/NodeType.h"
#include "engine/Plugins.h"
#include "scene/Scene.h"

#include <hevra/HDataBlock.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HPxNode.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>
#include <vector>

using namespace hevra;

namespace {

struct Setup {
    std::unique_ptr<scene::FastEvaluator> eval;
    scene::FastEvaluator::Slot uv, out;
    Setup()
    {
        engine::plugins().setSearchPath({HEVRA_TESTPLUGINS_DIR});
        std::string error;
        if (!engine::plugins().load("testNodes", nullptr, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        scene::Node* node = nullptr;
        scene::edit::createNode("testMix", "bench", &node, &error);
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

struct Shape {
    std::unique_ptr<scene::FastEvaluator> eval;
    scene::FastEvaluator::Slot uvSlot, outSlot;
    Shape()
    {
        std::string error;
        engine::registerNodeType(nullptr, "benchShape", 0x7F0B0, ShapeNode::creator, ShapeNode::initialize, 0, "",
                                 &error);
        scene::Node* node = nullptr;
        scene::edit::createNode("benchShape", "", &node, &error);
        eval = scene::FastEvaluator::prepare(node, ShapeNode::aOutColor, &error);
        uvSlot = eval->slot(ShapeNode::aUV);
        outSlot = eval->slot(ShapeNode::aOutColor);
    }
    // `samples` evaluations on one scratch block.
    void run(scene::FastEvaluator::Scratch& scratch, int samples) const
    {
        float uv[2] = {0.25f, 0.5f};
        const scene::FastEvaluator::Override o{uvSlot, uv};
        for (int i = 0; i < samples; ++i) {
            uv[0] += 1e-6f;
            eval->evaluate(scratch, &o, 1);
            benchmark::DoNotOptimize(scratch.get<HFloatVector>(outSlot));
        }
    }
};

const Shape& shape()
{
    static Shape s;
    return s;
}

void BM_TextureShapedOverhead(benchmark::State& state)
{
    const Shape& s = shape();
    auto scratch = s.eval->makeScratch();
    for (auto _ : state) s.run(*scratch, 1);
    state.SetItemsProcessed(state.iterations());
}

int cores()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void oneTwoAll(benchmark::internal::Benchmark* b)
{
    b->Threads(1);
    if (cores() > 1) b->Threads(2);
    if (cores() > 2) b->Threads(cores());
}
BENCHMARK(BM_TextureShapedOverhead)->Apply(oneTwoAll)->UseRealTime();

// n threads, 200000 samples each, on scratch blocks made in a row on this
// thread or each on its own thread.
void scratchPlacement(benchmark::State& state, bool inARow)
{
    const Shape& s = shape();
    const int threads = static_cast<int>(state.range(0));
    constexpr int kSamples = 200000;
    for (auto _ : state) {
        std::vector<std::unique_ptr<scene::FastEvaluator::Scratch>> made;
        if (inARow)
            for (int t = 0; t < threads; ++t) made.push_back(s.eval->makeScratch());
        auto work = [&s, &made, inARow](int t) {
            std::unique_ptr<scene::FastEvaluator::Scratch> own;
            if (!inARow) own = s.eval->makeScratch();
            s.run(inARow ? *made[t] : *own, kSamples);
        };
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) pool.emplace_back(work, t);
        for (auto& th : pool) th.join();
    }
    state.SetItemsProcessed(state.iterations() * threads * kSamples);
}
void BM_ScratchesMadeInARow(benchmark::State& state)
{
    scratchPlacement(state, true);
}
void BM_ScratchesMadeOnTheirThreads(benchmark::State& state)
{
    scratchPlacement(state, false);
}
void threadCounts(benchmark::internal::Benchmark* b)
{
    b->Arg(1);
    if (cores() > 1) b->Arg(2);
    if (cores() > 2) b->Arg(cores());
}
BENCHMARK(BM_ScratchesMadeInARow)->Apply(threadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScratchesMadeOnTheirThreads)->Apply(threadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

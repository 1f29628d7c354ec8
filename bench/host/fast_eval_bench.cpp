// Host overhead of evaluating one node output per sample with per-sample
// inputs (what a texture render does millions of times).
//
// BM_FastEvaluate: reset the block, write the uv override, call compute.
// BM_ComputeOnly: compute alone on a prepared block, no reset.
// The difference is the host's per-sample overhead; the test node's compute
// reads 13 inputs, walks the light array and writes two outputs, which is the
// shape of a texture's compute without its pattern.
#include "FastEvaluator.h"
#include "NodeType.h"
#include "Plugins.h"
#include "Scene.h"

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

BENCHMARK_MAIN();

// Skin weights and vertex selections at the sizes the weight editor meets:
// both setWeights forms (with the old values) and getWeights on 100,000
// vertices x 32 influences, and selecting 10,000 to 100,000 single vertices
// by command text and through setActiveSelectionList (linear in the items).
#include "engine/Engine.h"
#include "scene/Scene.h"
#include "scene/Skin.h"
#include "testing/SkinnedGrid.h"

#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnSkinCluster.h>
#include <hevra/HGlobal.h>
#include <hevra/HSelectionList.h>

#include <benchmark/benchmark.h>

#include <string>

using namespace hevra;

namespace {

// 400 x 250 vertices (399 x 249 quads) on 32 joints, 4 per vertex.
struct BigSkin {
    testing::SkinnedGrid grid;
    HDagPath shape;
    BigSkin()
    {
        // Resetting first leaves the grid alone in the session, so the names "big" and
        // "big.vtx[...]" that SelectByText types are the only ones to match.
        engine::resetSession();
        testing::SkinnedGridSettings setup;
        setup.name = "big";
        // Columns and rows count quads, so 399 x 249 quads give 400 x 250 = 100,000 vertices, the
        // vertexCount that every items figure below multiplies by.
        setup.columns = 399;
        setup.rows = 249;
        setup.influences = 32;
        setup.maxInfluences = 4;
        setup.normalizeWeights = 1;
        std::string error;
        // Without the grid no benchmark has anything to measure, so the process stops here.
        if (!testing::makeSkinnedGrid(scene::Scene::active(), setup, grid, &error)) std::abort();
        shape = HDagPath::getAPathTo(grid.shape->handle());
    }
};

BigSkin& big()
{
    // Built on the first call and kept for the whole run, so every benchmark shares one skin and
    // sees the weights the earlier ones left.
    static BigSkin* b = new BigSkin;
    return *b;
}

void SetWeightsOneInfluence(benchmark::State& state)
{
    BigSkin& b = big();
    HFnSkinCluster fn(b.grid.skin->self()->handle());
    HDoubleArray old;
    double value = 0.1;
    for (auto _ : state) {
        if (!fn.setWeights(b.shape, HObject::kNullObj, 5, value, true, &old)) state.SkipWithError("setWeights failed");
        // Switching between 0.1 and 0.2 makes each round write a value that differs from the one
        // already stored.
        value = value == 0.1 ? 0.2 : 0.1;
        benchmark::DoNotOptimize(old.length());
    }
    // One item per vertex: each round counts 100,000.
    state.SetItemsProcessed(state.iterations() * b.grid.vertexCount);
}
BENCHMARK(SetWeightsOneInfluence)->Unit(benchmark::kMillisecond);

void SetWeightsEveryInfluence(benchmark::State& state)
{
    BigSkin& b = big();
    HFnSkinCluster fn(b.grid.skin->self()->handle());
    HIntArray influences;
    for (int i = 0; i < 32; ++i) influences.append(i);
    HDoubleArray values;
    // 32 values per vertex, 3,200,000 in all, each 1/32, so a vertex's weights add up to 1.
    values.vector().assign(size_t(b.grid.vertexCount) * 32, 1.0 / 32);
    HDoubleArray old;
    for (auto _ : state) {
        if (!fn.setWeights(b.shape, HObject::kNullObj, influences, values, true, &old))
            state.SkipWithError("setWeights failed");
        benchmark::DoNotOptimize(old.length());
    }
    state.SetItemsProcessed(state.iterations() * b.grid.vertexCount);
}
BENCHMARK(SetWeightsEveryInfluence)->Unit(benchmark::kMillisecond);

void GetWeights(benchmark::State& state)
{
    BigSkin& b = big();
    HFnSkinCluster fn(b.grid.skin->self()->handle());
    HDoubleArray weights;
    unsigned int count = 0;
    for (auto _ : state) {
        if (!fn.getWeights(b.shape, HObject::kNullObj, weights, count)) state.SkipWithError("getWeights failed");
        benchmark::DoNotOptimize(weights.length());
    }
    state.SetItemsProcessed(state.iterations() * b.grid.vertexCount);
}
BENCHMARK(GetWeights)->Unit(benchmark::kMillisecond);

// select -r big.vtx[0] big.vtx[1] ... (one name per vertex), parsing included.
void SelectByText(benchmark::State& state)
{
    // Called only so that the scene with the mesh "big" exists.
    big();
    std::string text = "select -r";
    // Built before the timed loop, so only parsing and selecting are measured; vertex 12, for
    // example, adds " big.vtx[12]".
    for (int v = 0; v < state.range(0); ++v) text += " big.vtx[" + std::to_string(v) + "]";
    for (auto _ : state) {
        engine::TextOutcome out = engine::runText(text, "bench", false, false);
        if (!out.status) state.SkipWithError(out.error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SelectByText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One item per vertex, merged into one item on the way in.
void SetActiveSelectionList(benchmark::State& state)
{
    BigSkin& b = big();
    HSelectionList list;
    // Each vertex gets its own component object, so the list holds range(0) items until
    // setActiveSelectionList merges them.
    for (int v = 0; v < state.range(0); ++v) {
        HFnSingleIndexedComponent fn;
        HObject c = fn.create(HFn::typeMeshVertexComponent);
        fn.addElement(v);
        list.add(b.shape, c);
    }
    for (auto _ : state) {
        // The same unmerged list is handed over every round, so each round merges all of its items
        // again.
        if (!HGlobal::setActiveSelectionList(list)) state.SkipWithError("setActiveSelectionList failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SetActiveSelectionList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// FacetKit's nodes evaluated in the host: a cube of 6 x 64 x 64 (24,576) or
// 6 x 128 x 128 (98,304) faces with one history node, the shape's mesh read
// after each change of the node's attribute.
#include "engine/CommandDoor.h"
#include "engine/Engine.h"
#include "engine/Plugins.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

bool run(const std::string& text)
{
    return static_cast<bool>(hevra::engine::runText(text, "bench", false, false).status);
}

// A fresh scene with the cube `box` of n x n quads a side and `command`
// applied to it.
bool setUp(int n, const std::string& command)
{
    hevra::engine::setMessageEcho(false);
    if (!hevra::engine::plugins().isLoaded("FacetKit") && !hevra::engine::plugins().load("FacetKit")) return false;
    hevra::engine::resetSession();
    const std::string sides = std::to_string(n);
    return run("meshCube -n box -sx " + sides + " -sy " + sides + " -sz " + sides + "; select box; " + command);
}

// Each iteration sets `attribute` (changing the node) and reads the mesh.
void evaluate(benchmark::State& state, const std::string& command, const std::string& attribute)
{
    if (!setUp(static_cast<int>(state.range(0)), command)) {
        state.SkipWithError("set-up failed");
        return;
    }
    const std::string change = "setAttr " + attribute + " ";
    for (auto _ : state) {
        if (!run(change + std::to_string(state.range(1)) + "; getAttr boxShape.faceCount"))
            state.SkipWithError("evaluation failed");
    }
    state.counters["faces"] = 6.0 * static_cast<double>(state.range(0) * state.range(0));
    hevra::engine::resetSession();
}

void BM_PolyDual(benchmark::State& state)
{
    evaluate(state, "polyDual", "polyDual1.nbSteps");
}
BENCHMARK(BM_PolyDual)->Args({64, 1})->Args({128, 1})->Args({64, 10})->Args({128, 10})->Unit(benchmark::kMillisecond);

void BM_PolySubdivideFaceAny(benchmark::State& state)
{
    evaluate(state, "polySubdivideFaceAny", "polySubdFaceAny1.divisions");
}
BENCHMARK(BM_PolySubdivideFaceAny)->Args({64, 1})->Args({128, 1})->Unit(benchmark::kMillisecond);

void BM_PolyTriPatch(benchmark::State& state)
{
    evaluate(state, "polyTriPatch", "polyTriPatch1.divisions");
}
BENCHMARK(BM_PolyTriPatch)->Args({64, 2})->Args({128, 2})->Unit(benchmark::kMillisecond);

void BM_PolyDigits(benchmark::State& state)
{
    if (!setUp(1, "polyDigits -nd 10")) {
        state.SkipWithError("set-up failed");
        return;
    }
    int counter = 0;
    for (auto _ : state) {
        if (!run("setAttr polyDigits1.counter " + std::to_string(counter++) + "; getAttr DigitsShape1.faceCount"))
            state.SkipWithError("evaluation failed");
    }
    hevra::engine::resetSession();
}
BENCHMARK(BM_PolyDigits)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

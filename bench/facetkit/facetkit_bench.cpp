// FacetKit's operations as their nodes run them (host mesh in, copy into the
// framework's geometry, operation, host mesh out) on closed meshes of about
// 25,000 and 100,000 faces: the time should grow linearly with the faces.
#include "TpolyDigitsFty.h"
#include "TpolyDualFty.h"
#include "TpolyTriPatchFty.h"
#include "internal/tests/meshFixtures.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace facetkit;
using hevra::geometry::Mesh;

namespace {

// A cube subdivided `rounds` times: 6 * 4^rounds quads.
const Mesh& subdividedCube(int rounds)
{
    // Meshes are built once per round count and kept for the program's life; std::map references
    // stay valid as other counts are added, so callers may hold the returned reference.
    static std::map<int, Mesh> made;
    auto it = made.find(rounds);
    if (it != made.end()) return it->second;
    // The mesh is made by running the subdivision operation itself on the fixture cube, then
    // copied back out.
    TmidBody body(TpolyGeom::fromMesh(hevra::internal::fixtures::cube()));
    TpolySubdFaceAnyFty fty;
    fty.setDivisions(rounds);
    fty.doAction(&body);
    Mesh m;
    body.geom()->toMesh(m);
    return made[rounds] = std::move(m);
}

// 6 (24,576 faces) or 7 (98,304 faces) rounds.
int roundsOf(const benchmark::State& state)
{
    return static_cast<int>(state.range(0));
}

void runModifier(benchmark::State& state, TmidModifierFty& fty)
{
    const Mesh& source = subdividedCube(roundsOf(state));
    for (auto _ : state) {
        // The body is rebuilt from the cached source in each iteration, so every run starts from
        // the same mesh and the copy in and out are timed with the operation.
        TmidBody body(TpolyGeom::fromMesh(source));
        // A nonzero result marks the run as failed, but the iteration still finishes its copy out.
        if (fty.doAction(&body) != 0) state.SkipWithError("refused");
        Mesh out;
        body.geom()->toMesh(out);
        benchmark::DoNotOptimize(out.numFaces());
    }
    // This counter is the input face count, not the output's.
    state.counters["faces"] = source.numFaces();
}

void BM_Dual(benchmark::State& state)
{
    TpolyDualFty fty;
    // The second argument is the step count, so the four registrations cover both sizes at 1 and
    // 10 steps.
    fty.setSteps(static_cast<int>(state.range(1)));
    runModifier(state, fty);
}
BENCHMARK(BM_Dual)->Args({6, 1})->Args({7, 1})->Args({6, 10})->Args({7, 10})->Unit(benchmark::kMillisecond);

void BM_SubdivideFaceAny(benchmark::State& state)
{
    TpolySubdFaceAnyFty fty;
    // One division on 5, 6 or 7 rounds times a single subdivision of 6,144, 24,576 or 98,304
    // faces.
    fty.setDivisions(1);
    runModifier(state, fty);
}
BENCHMARK(BM_SubdivideFaceAny)->Arg(5)->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_TriPatch(benchmark::State& state)
{
    TpolyTriPatchFty fty;
    fty.divisions = 2;
    runModifier(state, fty);
}
BENCHMARK(BM_TriPatch)->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_Digits(benchmark::State& state)
{
    // The operation and an empty body are made inside the loop, so their construction is timed
    // too.
    for (auto _ : state) {
        TpolyDigitsFty fty;
        fty.numDigits = 10;
        fty.counter = 1234567890;
        fty.counterBlurRange = static_cast<int>(state.range(0));
        TmidBody body;
        fty.buildDigits(&body);
        Mesh out;
        body.geom()->toMesh(out);
        benchmark::DoNotOptimize(out.numFaces());
    }
}
BENCHMARK(BM_Digits)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// FacetKit's history commands on large meshes, through the host as a user
// runs them (command text with undo on, then the shape's face count read,
// which evaluates the history):
//
// - BM_SubdivideOneFace: `polySubdivideFaceAny -dv 1` of one face of a grid
//   of n x n quads; BM_SubdivideOneFaceUndo: its undo. Each grid is newly
//   made; the first_ms of the million quads, in the whole program (after
//   the evaluations of the smaller grid), is what a person meets on a new
//   mesh in a session that has done other work (goal: under 100 ms).
// - BM_SubdivideOneFaceRepeated: on a newly made grid of n x n quads, with
//   every kept block and the C library's free memory given back first (as
//   in a new process), `polySubdivideFaceAny -dv 1` of one face of the mesh
//   the round before made, each round a new history node (no undo between),
//   the face count read after it: what a person meets subdividing face
//   after face. Its counter first_ms is the first round's.
// - BM_SubdivideAllFaces: the whole grid subdivided once (100,000 and
//   1,000,000 quads: the time should grow linearly). Its counter x_peer is
//   the time over that of one Catmull-Clark step of the OpenMesh library
//   on the same grid, run as many times right after the timed rounds
//   (BM_PeerCatmullClark alone): the rounds run back to back, as a user's
//   evaluations do, and the peer sees about the same load.
// - BM_SubdivideSkinnedGrid: the same on the grid bound to three joints (its
//   skin weights follow the new vertices; the time over
//   BM_SubdivideAllFaces' is what following them costs), and
//   BM_SubdivideSkinnedGridAgain: the node's divisions set from 1 to 2 and
//   back (each evaluation follows from the rows of the mesh before).
// - BM_TriPatchCube: `polyTriPatch -dv 1000` of a cube (12 M triangles);
//   its counter peak_MB is the most memory the process held meanwhile
//   (first_peak_MB: during the first run, in the whole program after the
//   evaluations above have left memory kept for reuse; goal: under 1 GB).
//
// Each runs once before it is timed; that first run's time is the counter
// first_ms (its result goes into memory the system maps afresh, which is
// slow on some machines; later results of the same size reuse memory).
#include "engine/CommandDoor.h"
#include "engine/Engine.h"
#include "engine/Plugins.h"

#include <benchmark/benchmark.h>
#include <bigblocks/BigBlocks.h>

#include <malloc.h>

#ifdef HEVRA_HAVE_OPENMESH
#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Subdivider/Uniform/CatmullClarkT.hh>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool run(const std::string& text)
{
    return static_cast<bool>(hevra::engine::runText(text, "bench", false, true).status);
}

// A fresh scene with the grid `pl` of n x n quads.
bool setUpGrid(int n)
{
    hevra::engine::setMessageEcho(false);
    if (!hevra::engine::plugins().isLoaded("FacetKit") && !hevra::engine::plugins().load("FacetKit")) return false;
    hevra::engine::resetSession();
    const std::string sides = std::to_string(n);
    return run("meshPlane -n pl -sx " + sides + " -sy " + sides + "; getAttr plShape.faceCount");
}

// Runs `before` untimed, `text` timed and `after` untimed in each
// iteration; gives the mean seconds of `text`. One round runs first on its
// own: its time is the counter first_ms (the first result of a size is
// written into memory the system maps afresh, the later ones into memory in
// use).
double timeEach(benchmark::State& state, const std::string& before, const std::string& text, const std::string& after)
{
    {
        if (!before.empty() && !run(before)) state.SkipWithError("set-up failed");
        const auto start = std::chrono::steady_clock::now();
        if (!run(text)) state.SkipWithError("command failed");
        state.counters["first_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!after.empty() && !run(after)) state.SkipWithError("clean-up failed");
    }
    double seconds = 0.0;
    for (auto _ : state) {
        if (!before.empty()) {
            state.PauseTiming();
            if (!run(before)) state.SkipWithError("set-up failed");
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        if (!run(text)) state.SkipWithError("command failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!after.empty() && !run(after)) state.SkipWithError("clean-up failed");
        state.ResumeTiming();
    }
    return state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
}

const char* kSubdivideMiddle = "polySubdivideFaceAny -dv 1 pl.f[";

std::string middleFace(int n)
{
    return std::to_string((n / 2) * n + n / 2);
}

void BM_SubdivideOneFace(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    if (!setUpGrid(n)) return state.SkipWithError("set-up failed");
    timeEach(state, "", kSubdivideMiddle + middleFace(n) + "]; getAttr plShape.faceCount", "undo");
    state.counters["faces"] = static_cast<double>(n) * n;
    hevra::engine::resetSession();
}
BENCHMARK(BM_SubdivideOneFace)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SubdivideOneFaceRepeated(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    hevra::engine::resetSession();
    bigblocks::letGoOfKept();
    ::malloc_trim(0);
    if (!setUpGrid(n)) return state.SkipWithError("set-up failed");
    int round = 0;
    double first = 0.0;
    for (auto _ : state) {
        // Faces spread over the grid, away from those the rounds before made.
        ++round;
        const int face = (n * (round % 7 + 1) / 8) * n + n * (round % 5 + 1) / 6;
        const auto start = std::chrono::steady_clock::now();
        if (!run("select -r pl.f[" + std::to_string(face) +
                 "]; polySubdivideFaceAny -dv 1; getAttr plShape.faceCount"))
            return state.SkipWithError("command failed");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (round == 1) first = seconds;
    }
    state.counters["first_ms"] = first * 1e3;
    state.counters["faces"] = static_cast<double>(n) * n;
    hevra::engine::resetSession();
}
BENCHMARK(BM_SubdivideOneFaceRepeated)
    ->Arg(316)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);

void BM_SubdivideOneFaceUndo(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    if (!setUpGrid(n)) return state.SkipWithError("set-up failed");
    timeEach(state, kSubdivideMiddle + middleFace(n) + "]; getAttr plShape.faceCount",
             "undo; getAttr plShape.faceCount", "");
    state.counters["faces"] = static_cast<double>(n) * n;
    hevra::engine::resetSession();
}
// Set-up untimed: a fixed count keeps the run short.
BENCHMARK(BM_SubdivideOneFaceUndo)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

#ifdef HEVRA_HAVE_OPENMESH
using PeerMesh = OpenMesh::PolyMesh_ArrayKernelT<>;

// The same grid as meshPlane's, as the peer holds it.
PeerMesh peerGrid(int n)
{
    PeerMesh m;
    std::vector<PeerMesh::VertexHandle> v;
    v.reserve(static_cast<size_t>(n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            v.push_back(m.add_vertex(PeerMesh::Point(static_cast<float>(i) / n - 0.5f, 0, static_cast<float>(j) / n)));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const size_t a = static_cast<size_t>(j) * (n + 1) + i;
            m.add_face(v[a], v[a + n + 1], v[a + n + 2], v[a + 1]);
        }
    return m;
}

// Seconds of one Catmull-Clark step on a copy of the grid.
double peerStep(const PeerMesh& grid)
{
    PeerMesh m = grid;
    OpenMesh::Subdivider::Uniform::CatmullClarkT<PeerMesh> subdivider;
    const auto start = std::chrono::steady_clock::now();
    subdivider.attach(m);
    subdivider(1);
    subdivider.detach();
    benchmark::DoNotOptimize(m.n_faces());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PeerCatmullClark(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const PeerMesh grid = peerGrid(n);
    for (auto _ : state) state.SetIterationTime(peerStep(grid));
    state.counters["faces"] = static_cast<double>(n) * n;
}
BENCHMARK(BM_PeerCatmullClark)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime();
#endif

void BM_SubdivideAllFaces(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    if (!setUpGrid(n)) return state.SkipWithError("set-up failed");
    const double seconds = timeEach(state, "", "polySubdivideFaceAny -dv 1 pl; getAttr plShape.faceCount", "undo");
    state.counters["faces"] = static_cast<double>(n) * n;
#ifdef HEVRA_HAVE_OPENMESH
    // The peer's step on the same grid as many times, untimed, right after:
    // the machine is shared, so the two are measured side by side.
    const PeerMesh grid = peerGrid(n);
    double peer = 0.0;
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) peer += peerStep(grid);
    if (peer > 0.0) state.counters["x_peer"] = seconds * static_cast<double>(state.iterations()) / peer;
#else
    (void)seconds;
#endif
    hevra::engine::resetSession();
}
BENCHMARK(BM_SubdivideAllFaces)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The grid of setUpGrid bound to three joints.
bool setUpSkinnedGrid(int n)
{
    return setUpGrid(n) && run("createNode joint -n j1; createNode joint -n j2; createNode joint -n j3; "
                               "setAttr j1.translate -0.5 0 0; setAttr j3.translate 0.5 0 1; "
                               "skinCluster -n sk j1 j2 j3 pl");
}

void BM_SubdivideSkinnedGrid(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    if (!setUpSkinnedGrid(n)) return state.SkipWithError("set-up failed");
    timeEach(state, "", "polySubdivideFaceAny -dv 1 pl; getAttr plShape.faceCount", "undo");
    state.counters["faces"] = static_cast<double>(n) * n;
    hevra::engine::resetSession();
}
BENCHMARK(BM_SubdivideSkinnedGrid)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SubdivideSkinnedGridAgain(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    if (!setUpSkinnedGrid(n) || !run("polySubdivideFaceAny -dv 1 pl; getAttr plShape.faceCount"))
        return state.SkipWithError("set-up failed");
    timeEach(state, "", "setAttr polySubdFaceAny1.divisions 2; getAttr plShape.faceCount", "undo");
    state.counters["faces"] = static_cast<double>(n) * n;
    hevra::engine::resetSession();
}
BENCHMARK(BM_SubdivideSkinnedGridAgain)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The process's peak resident memory in MB since the last reset.
double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_TriPatchCube(benchmark::State& state)
{
    hevra::engine::setMessageEcho(false);
    if (!hevra::engine::plugins().isLoaded("FacetKit") && !hevra::engine::plugins().load("FacetKit"))
        return state.SkipWithError("set-up failed");
    hevra::engine::resetSession();
    if (!run("meshCube -n box; getAttr boxShape.faceCount")) return state.SkipWithError("set-up failed");
    const std::string text = "polyTriPatch -dv " + std::to_string(state.range(0)) + " box; getAttr boxShape.faceCount";
    double peak = 0.0;
    resetPeak();
    const auto start = std::chrono::steady_clock::now();
    if (!run(text)) return state.SkipWithError("command failed");
    state.counters["first_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["first_peak_MB"] = peakMegabytes();
    if (!run("undo")) return state.SkipWithError("undo failed");
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        state.ResumeTiming();
        if (!run(text)) state.SkipWithError("command failed");
        state.PauseTiming();
        peak = std::max(peak, peakMegabytes());
        if (!run("undo")) state.SkipWithError("undo failed");
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    hevra::engine::resetSession();
}
BENCHMARK(BM_TriPatchCube)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();

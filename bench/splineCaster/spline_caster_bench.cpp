// The spline projection and the border cut, through the loaded plug-in.
//
//   Project              a grid of 316 x 316 quads (99,856 faces, 399,424
//                        face-vertices) projected onto a bicubic surface of
//                        8 x 8 patches: one evaluation of the node's outMesh
//                        (the node is evaluated on one thread).
//   ProjectFinePatches   a grid of 300 x 300 quads projected onto a bicubic
//                        surface of 50 x 50 patches (one evaluation).
//   ClosestPoint         the surface's closest-point query alone.
//   BorderList/N         the border list of N faces of a grid (N up to
//                        100,000), edge by edge: linear in N.
//   BorderCut/block      polyMapCutFacesBorder on 100,000 faces of a
//                        400 x 500 grid forming one block (a short border).
//   BorderCut/checker    the same count of faces as a checkerboard: every
//                        edge of every selected face is on the border
//                        (400,000 edges in the polyMapCut text).
// "faceVertices" and "queries" counters are per second.
#include "borderList.h"

#include "engine/CommandDoor.h"
#include "engine/Engine.h"
#include "engine/Plugins.h"
#include "geometry/Surface.h"
#include "scene/Scene.h"

#include <hevra/HDagPath.h>
#include <hevra/HFnNurbsSurface.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HGlobal.h>
#include <hevra/HSelectionList.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

namespace engine = hevra::engine;
namespace scene = hevra::scene;

void must(const std::string& text)
{
    engine::TextOutcome o = engine::runText(text, "bench", false, false);
    if (!o.status) {
        std::fprintf(stderr, "%s: %s\n", text.c_str(), o.error.c_str());
        std::exit(1);
    }
}

void loadPlugin()
{
    engine::setMessageEcho(false);
    if (!engine::plugins().isLoaded("splineCaster")) {
        std::string error;
        if (!engine::plugins().load("splineCaster", nullptr, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
    }
}

// A wavy bicubic surface of `patches` x `patches` patches over [-4, 4]^2 in xz.
void makeSurface(const char* name, int patches = 8)
{
    const int n = patches + 3;
    std::string text = std::string("surfaceFromPoints -degree 3 3 -n ") + name;
    for (const char* flag : {" -knotsU ", " -knotsV "}) {
        text += flag + std::string("0") + flag + "0";
        for (int k = 0; k <= patches; ++k) text += flag + std::to_string(k);
        text += flag + std::to_string(patches) + flag + std::to_string(patches);
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = -4.0 + 8.0 * i / (n - 1), z = 4.0 - 8.0 * j / (n - 1);
            text += " -point " + std::to_string(x) + " " + std::to_string(0.6 * std::sin(x) * std::cos(0.7 * z)) + " " +
                    std::to_string(z);
        }
    must(text);
}

void Project(benchmark::State& state)
{
    loadPlugin();
    engine::resetSession();
    makeSurface("hill");
    must("meshPlane -w 7.5 -h 7.5 -sx 316 -sy 316 -n grid; setAttr grid.translate 0 0.8 0");
    must(
        "createNode splineCasterNode -n caster; connectAttr gridShape.worldOutMesh caster.inMesh;"
        "connectAttr hillShape.worldSurface caster.inSurface");
    scene::Scene& sc = scene::Scene::active();
    scene::PlugRef plug;
    sc.findPlug("caster.outMesh", &plug);
    int normalize = 0;
    long long faceVertices = 0;
    for (auto _ : state) {
        must("setAttr caster.normalize " + std::to_string(normalize));  // dirty: compute again
        normalize = 1 - normalize;
        scene::PlugValue v;
        if (!sc.evaluate(plug, v)) state.SkipWithError("evaluation failed");
        faceVertices += 316LL * 316 * 4;
    }
    state.counters["faceVertices"] = benchmark::Counter(static_cast<double>(faceVertices), benchmark::Counter::kIsRate);
    engine::resetSession();
}
BENCHMARK(Project)->Unit(benchmark::kMillisecond)->UseRealTime();

// A grid of 300 x 300 quads over a bicubic surface of 50 x 50 patches: most
// patches lie far from any one vertex.
void ProjectFinePatches(benchmark::State& state)
{
    loadPlugin();
    engine::resetSession();
    makeSurface("fine", 50);
    must("meshPlane -w 7.5 -h 7.5 -sx 300 -sy 300 -n grid; setAttr grid.translate 0 1.2 0");
    must(
        "createNode splineCasterNode -n caster; connectAttr gridShape.worldOutMesh caster.inMesh;"
        "connectAttr fineShape.worldSurface caster.inSurface");
    scene::Scene& sc = scene::Scene::active();
    scene::PlugRef plug;
    sc.findPlug("caster.outMesh", &plug);
    int normalize = 0;
    for (auto _ : state) {
        must("setAttr caster.normalize " + std::to_string(normalize));
        normalize = 1 - normalize;
        scene::PlugValue v;
        if (!sc.evaluate(plug, v)) state.SkipWithError("evaluation failed");
    }
    engine::resetSession();
}
BENCHMARK(ProjectFinePatches)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void ClosestPoint(benchmark::State& state)
{
    hevra::geometry::NurbsSurface s;
    s.degreeU = s.degreeV = 3;
    s.numU = s.numV = 11;
    s.knotsU = s.knotsV = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8};
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) {
            const double x = -4.0 + 0.8 * i, z = 4.0 - 0.8 * j;
            s.points.emplace_back(x, 0.6 * std::sin(x) * std::cos(0.7 * z), z);
        }
    s.prepare();
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> d(-4.0, 4.0);
    std::vector<HPoint> points;
    for (int i = 0; i < 4096; ++i) points.emplace_back(d(rng), 0.8 + 0.2 * d(rng), d(rng));
    size_t i = 0;
    long long queries = 0;
    for (auto _ : state) {
        double u, v;
        s.closestPoint(points[i++ & 4095], u, v, 1e-4);
        benchmark::DoNotOptimize(u);
        ++queries;
    }
    state.counters["queries"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
}
BENCHMARK(ClosestPoint);

void BorderListBench(benchmark::State& state)
{
    const int faces = static_cast<int>(state.range(0)), w = 400;
    const int horizontal = w * (w + 1);
    for (auto _ : state) {
        BorderList border;
        for (int f = 0; f < faces; ++f) {
            const int i = f % w, j = f / w;
            border.toggle(j * w + i);
            border.toggle(horizontal + j * (w + 1) + i + 1);
            border.toggle((j + 1) * w + i);
            border.toggle(horizontal + j * (w + 1) + i);
        }
        HIntArray out = border.take();
        benchmark::DoNotOptimize(out.length());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BorderListBench)
    ->Name("BorderList")
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BorderCut(benchmark::State& state)
{
    const bool checker = state.range(0) != 0;
    loadPlugin();
    engine::resetSession();
    must("meshPlane -w 4 -h 5 -sx 400 -sy 500 -n plane");
    HIntArray faces;
    for (int f = 0, n = 0; n < 100000; ++f) {
        const int i = f % 400, j = f / 400;
        if (checker && (i + j) % 2) continue;
        faces.append(f);
        ++n;
    }
    HFnSingleIndexedComponent fn;
    HObject component = fn.create(HFn::typeMeshFaceComponent);
    fn.addElements(faces);
    HDagPath path = HDagPath::getAPathTo(scene::Scene::active().findNode("planeShape")->handle());
    HSelectionList list;
    list.add(path, component);
    HGlobal::setActiveSelectionList(list);
    for (auto _ : state) {
        if (!HGlobal::executeCommand("polyMapCutFacesBorder", false, false)) state.SkipWithError("cut failed");
    }
    state.SetLabel(checker ? "checker" : "block");
    engine::resetSession();
}
BENCHMARK(BorderCut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

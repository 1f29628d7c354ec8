// What finding skin clusters costs as a scene grows: a scene of N small
// meshes (a 1 x 1 grid each, N = 10 and 4,000) beside one skinned 4 x 4
// grid. Each mesh change asks which cluster deforms the mesh (the weights
// follow its vertices), and each deletion whether a cluster binds the node;
// the figures should not grow with N.
//
// BM_PlainMeshChange: a vertex put on an edge of one unskinned mesh and the
// change taken back (two mesh changes through the edit path, each with its
// index map). BM_SkinnedMeshChange: the same on the skinned grid (its weight
// table follows). BM_ClusterQuestions: skinClusterOf for the skinned shape
// and a plain one, skinClusters of the scene and bindingHolds for a plain
// mesh's transform.
#include "engine/Engine.h"
#include "geometry/edits/MeshEdits.h"
#include "scene/Edit.h"
#include "scene/Scene.h"
#include "scene/Skin.h"
#include "testing/SkinnedGrid.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace hevra;

namespace {

struct Meshes {
    int count = -1;
    std::vector<scene::Node*> plain;  // the shapes
    testing::SkinnedGrid skinned;
};

// The scene for N meshes, made once per N (the session is reset between).
Meshes& meshes(int count)
{
    static Meshes made;
    if (made.count == count) return made;
    engine::resetSession();
    made = Meshes{};
    made.count = count;
    std::string error;
    for (int i = 0; i < count; ++i) {
        scene::Node* t = testing::makeGrid("plain" + std::to_string(i), 1, 1, 1.0, 1.0, &error);
        if (!t) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        made.plain.push_back(scene::shapesOf(t).front());
    }
    testing::SkinnedGridSettings setup;
    setup.name = "skinned";
    setup.influences = 3;
    setup.normalizeWeights = 1;
    if (!testing::makeSkinnedGrid(scene::Scene::active(), setup, made.skinned, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return made;
}

// Puts a vertex on edge 0 of the shape and takes it back.
void changeAndUndo(benchmark::State& state, scene::Node* shape)
{
    scene::EditRecord record;
    {
        scene::RecordingScope scope(&record);
        if (!scene::edit::editMesh(shape, [](geometry::Mesh& m, geometry::MeshChange& ch, std::string* e) {
                return geometry::subdivideEdges(m, {0}, 1, ch, e);
            }))
            state.SkipWithError("the edit failed");
    }
    std::string error;
    if (!record.undo(error)) state.SkipWithError(error.c_str());
}

void PlainMeshChange(benchmark::State& state)
{
    Meshes& m = meshes(static_cast<int>(state.range(0)));
    scene::Node* shape = m.plain[m.plain.size() / 2];
    for (auto _ : state) changeAndUndo(state, shape);
    state.counters["nodes"] = static_cast<double>(scene::Scene::active().nodes().size());
}
BENCHMARK(PlainMeshChange)->Arg(10)->Arg(4000)->Unit(benchmark::kMicrosecond);

void SkinnedMeshChange(benchmark::State& state)
{
    Meshes& m = meshes(static_cast<int>(state.range(0)));
    for (auto _ : state) changeAndUndo(state, m.skinned.shape);
    state.counters["nodes"] = static_cast<double>(scene::Scene::active().nodes().size());
}
BENCHMARK(SkinnedMeshChange)->Arg(10)->Arg(4000)->Unit(benchmark::kMicrosecond);

void ClusterQuestions(benchmark::State& state)
{
    Meshes& m = meshes(static_cast<int>(state.range(0)));
    scene::Node* plain = m.plain[m.plain.size() / 2];
    scene::Node* plainTransform = scene::dagParent(plain);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene::skinClusterOf(m.skinned.shape));
        benchmark::DoNotOptimize(scene::skinClusterOf(plain));
        benchmark::DoNotOptimize(scene::skinClusters(scene::Scene::active()).size());
        benchmark::DoNotOptimize(scene::bindingHolds(plainTransform, nullptr));
    }
    state.counters["nodes"] = static_cast<double>(scene::Scene::active().nodes().size());
}
BENCHMARK(ClusterQuestions)->Arg(10)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Samples per second of each texture node:
//
//   BM_Direct/<type>       the skeleton and the pattern step called directly,
//                          one sample after another (no host);
//   BM_Host/<type>         the same samples through the host's evaluation path
//                          (the renderers' FastEvaluator: the coordinates
//                          written into the node's block, compute called), on
//                          one thread;
//   BM_Swatch/<type>/<n>   a 1024 x 1024 swatch through the host on n threads
//                          (1 and every core), real time;
//   BM_SwatchDirect/<type>/<n>  the same swatch without the host.
//
// Host overhead per sample = 1 - Direct / Host time; the speed-up of n
// threads = Swatch/n rate / Swatch/1 rate. Every sample takes a different
// point (a 64 x 64 grid over the uv square, or over the plane z = 0.25 of
// the unit cube for 3D textures, seen through refPointObj with local on).
#include "scene/Edit.h"
#include "scene/FastEvaluator.h"
#include "scene/NodeType.h"
#include "engine/Plugins.h"
#include "scene/Scene.h"

#include <corrosionPattern.h>
#include <denimPattern.h>
#include <frecklesPattern.h>
#include <ringsPattern.h>
#include <scallopPattern.h>
#include <splatterPattern.h>
#include <streaksPattern.h>
#include <treeBarkPattern.h>
#include <veiningPattern.h>
#include <woodGrainPattern.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace hevra;

namespace {

constexpr int kGrid = 64;

// One texture: its plug-in, its node type and its direct sample.
struct Texture {
    const char* plugin;
    const char* type;
    bool solid;
    // Skeleton and pattern at (u, v) in the unit square (3D: the point
    // (2u - 1, 2v - 1, 0.25)), with every input at its default.
    std::function<texnode::Sample(float u, float v)> direct;
};

texnode::Vec3f solidPoint(float u, float v)
{
    return {u * 2.0f - 1.0f, v * 2.0f - 1.0f, 0.25f};
}

const std::vector<Texture>& textures()
{
    using namespace texnode;
    static const std::vector<Texture> list = {
        {"shellArcs", "scallop", false,
         [](float u, float v) {
             float sx = 0, sy = 0;
             const ScallopInputs in;
             return run2D(u, v, sx, sy, 1.0f, 0.0f, Tail(), [&] { return scallopPattern(u, v, in); });
         }},
        {"blotchField", "splatter", false,
         [](float u, float v) {
             float sx = 0, sy = 0, minDiameter = 0.01f;
             const SplatterInputs in;
             return run2D(u, v, sx, sy, 1.0f, 0.0f, Tail(), [&] { return splatterPattern(u, v, minDiameter, in); });
         }},
        {"oxideBloom", "corrosion", true,
         [](float u, float v) {
             float sx = 0, sy = 0;
             updateFilterSizes(sx, sy, 1.0f, 0.0f);
             const CorrosionInputs in;
             const Vec3f q = solidPoint(u, v);
             return run3D(q, true, 0.0f, Options3D{true, false, true}, Tail(),
                          [&] { return corrosionPattern(q, sx, sy, in); });
         }},
        {"lumberFiber", "woodGrain", true,
         [](float u, float v) {
             float sx = 0, sy = 0;
             updateFilterSizes(sx, sy, 1.0f, 0.0f);
             const WoodGrainInputs in;
             const Vec3f q = solidPoint(u, v);
             return run3D(q, true, 0.0f, Options3D{true, false, false}, Tail(),
                          [&] { return woodGrainPattern(q, in.grainAxis, sx, sy, in); });
         }},
        {"lodeThreads", "veining", true,
         [](float u, float v) {
             const VeiningInputs in;
             const Vec3f q = solidPoint(u, v);
             return run3D(q, true, 0.0f, Options3D{false, true, false}, Tail(), [&] { return veiningPattern(q, in); });
         }},
        {"twillCloth", "denim", false,
         [](float u, float v) {
             float sx = 0, sy = 0;
             const denim::Params in;
             return run2D(u, v, sx, sy, 1.0f, 0.0f, Tail(), [&] { return denim::pattern(u, v, sx, sy, in); });
         }},
        {"rindPattern", "treeBark", false,
         [](float u, float v) {
             float sx = 0, sy = 0;
             const treeBark::Params in;
             return run2D(u, v, sx, sy, 1.0f, 0.0f, Tail(), [&] { return treeBark::pattern(u, v, sx, sy, in); });
         }},
        {"hoopBands", "rings", false,
         [](float u, float v) {
             float sx = 0, sy = 0;
             const rings::Params in;
             return run2D(u, v, sx, sy, 1.0f, 0.0f, Tail(), [&] { return rings::pattern(u, v, in); });
         }},
        {"maculeDots", "freckles", false,
         [](float u, float v) {
             float sx = 0, sy = 0;
             const freckles::Params in;
             return run2D(u, v, sx, sy, 1.0f, 0.0f, Tail(), [&] { return freckles::pattern(u, v, in); });
         }},
        {"dripLines", "streaks", false,
         [](float u, float v) {
             float sx = 0, sy = 0;
             const streaks::Params in;
             return run2D(u, v, sx, sy, 1.0f, 0.0f, Tail(), [&] { return streaks::pattern(u, v, sx, sy, in); });
         }},
    };
    return list;
}

float gridCoord(int i)
{
    return (static_cast<float>(i) + 0.5f) / kGrid;
}

// A node of the texture, prepared for the renderers' path.
struct HostNode {
    std::unique_ptr<scene::FastEvaluator> eval;
    scene::FastEvaluator::Slot where, local, color, alpha;
    bool solid = false;

    void sample(scene::FastEvaluator::Scratch& s, float u, float v) const
    {
        const float uv[2] = {u, v};
        const float p[3] = {u * 2.0f - 1.0f, v * 2.0f - 1.0f, 0.25f};
        const bool on = true;
        const scene::FastEvaluator::Override o[2] = {{where, solid ? static_cast<const void*>(p) : uv}, {local, &on}};
        eval->evaluate(s, o, solid ? 2 : 1);
    }
};

HostNode& hostNode(const Texture& t)
{
    static std::map<std::string, HostNode> nodes;
    HostNode& h = nodes[t.type];
    if (h.eval) return h;
    engine::plugins().setSearchPath({HEVRA_TEST_PLUGIN_DIR});
    std::string error;
    if (!engine::plugins().isLoaded(t.plugin) && !engine::plugins().load(t.plugin, nullptr, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    scene::Node* node = nullptr;
    scene::edit::createNode(t.type, std::string(t.type) + "Bench", &node, &error);
    scene::NodeType* type = node->type;
    auto handle = [&](const char* name) { return HObject(type->attributeHandle(type->findAttribute(name)->slot)); };
    h.eval = scene::FastEvaluator::prepare(node, handle("outColor"), &error);
    h.solid = t.solid;
    h.where = h.eval->slot(handle(t.solid ? "refPointObj" : "uvCoord"));
    if (t.solid) h.local = h.eval->slot(handle("local"));
    h.color = h.eval->slot(handle("outColor"));
    h.alpha = h.eval->slot(handle("outAlpha"));
    return h;
}

void BM_Direct(benchmark::State& state, const Texture* t)
{
    int i = 0;
    for (auto _ : state) {
        const texnode::Sample s = t->direct(gridCoord(i % kGrid), gridCoord((i / kGrid) % kGrid));
        benchmark::DoNotOptimize(s);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Host(benchmark::State& state, const Texture* t)
{
    const HostNode& h = hostNode(*t);
    auto scratch = h.eval->makeScratch();
    // The yardstick must compute what the node does.
    for (int i = 0; i < kGrid; i += 7) {
        const float u = gridCoord(i), v = gridCoord((i * 5) % kGrid);
        h.sample(*scratch, u, v);
        const texnode::Sample d = t->direct(u, v);
        const HFloatVector c = scratch->get<HFloatVector>(h.color);
        if (c.x != d.color.x || c.y != d.color.y || c.z != d.color.z || scratch->get<float>(h.alpha) != d.alpha) {
            state.SkipWithError("the direct sample differs from the node's");
            return;
        }
    }
    int i = 0;
    for (auto _ : state) {
        h.sample(*scratch, gridCoord(i % kGrid), gridCoord((i / kGrid) % kGrid));
        benchmark::ClobberMemory();
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Swatch(benchmark::State& state, const Texture* t)
{
    const HostNode& h = hostNode(*t);
    const int threads = static_cast<int>(state.range(0));
    constexpr int kSize = 1024;
    for (auto _ : state) {
        // Everything a thread writes or reads in its loop is its own: its scratch
        // block is made on that thread (the small per-slot flag arrays of blocks
        // made one after another on one thread share cache lines), and the loop
        // bounds are copies (a value next to what the main thread writes on its
        // stack would bounce between the cores' caches).
        auto work = [&h, threads](int first) {
            auto mine = h.eval->makeScratch();
            for (int p = first; p < kSize * kSize; p += threads)
                h.sample(*mine, (p % kSize + 0.5f) / kSize, (p / kSize + 0.5f) / kSize);
        };
        std::vector<std::thread> pool;
        for (int k = 1; k < threads; ++k) pool.emplace_back(work, k);
        work(0);
        for (auto& th : pool) th.join();
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

// The same swatch without the host, as a yardstick for the thread scaling.
void BM_SwatchDirect(benchmark::State& state, const Texture* t)
{
    const int threads = static_cast<int>(state.range(0));
    constexpr int kSize = 1024;
    for (auto _ : state) {
        auto work = [t, threads](int first) {
            for (int p = first; p < kSize * kSize; p += threads)
                benchmark::DoNotOptimize(t->direct((p % kSize + 0.5f) / kSize, (p / kSize + 0.5f) / kSize));
        };
        std::vector<std::thread> pool;
        for (int k = 1; k < threads; ++k) pool.emplace_back(work, k);
        work(0);
        for (auto& th : pool) th.join();
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

int registerAll()
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (const Texture& t : textures()) {
        benchmark::RegisterBenchmark((std::string("BM_Direct/") + t.type).c_str(), BM_Direct, &t);
        benchmark::RegisterBenchmark((std::string("BM_Host/") + t.type).c_str(), BM_Host, &t);
        auto* b = benchmark::RegisterBenchmark((std::string("BM_Swatch/") + t.type).c_str(), BM_Swatch, &t);
        b->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
        if (cores > 1) b->Arg(cores);
        auto* d = benchmark::RegisterBenchmark((std::string("BM_SwatchDirect/") + t.type).c_str(), BM_SwatchDirect, &t);
        d->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
        if (cores > 1) d->Arg(cores);
    }
    return 0;
}

const int registered = registerAll();

}  // namespace

BENCHMARK_MAIN();

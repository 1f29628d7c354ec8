// Shading samples per second of the two surface shader nodes, loaded as
// plug-ins and evaluated through the host's per-sample evaluation path (the
// one the renderers use): a node's outColor on the points of a lit sphere,
// with the per-sample inputs (point, normal, tangents) written into the
// block before each compute and the lights set in the scene.
#include "shaderHost.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using hevra::scene::FastEvaluator;
using shaderhost::Light;

// An ambient light and a directional key light (two lights), or the key
// light alone.
std::vector<Light> lightRig(int count, bool specular)
{
    Light ambient;
    ambient.diffuse = false;
    ambient.intensity = HFloatVector(0.3f, 0.3f, 0.3f);
    Light key;
    key.ambient = count == 1;
    key.direction = HFloatVector(-0.5f, 0.6f, 0.6245f);
    key.intensity = HFloatVector(1.0f, 0.95f, 0.9f);
    key.specular = specular;
    std::vector<Light> lights;
    if (count >= 2) lights.push_back(ambient);
    lights.push_back(key);
    for (int i = 2; i < count; ++i) {
        Light fill = key;
        fill.direction = HFloatVector(0.7f - 0.2f * i, -0.3f, 0.65f);
        fill.intensity = HFloatVector(0.4f, 0.4f, 0.5f);
        lights.push_back(fill);
    }
    return lights;
}

void shadeSphere(benchmark::State& state, const char* plugin, const char* typeName, bool specular)
{
    shaderhost::PluginScope p(plugin);
    if (!p.loaded()) {
        state.SkipWithError(p.error().c_str());
        return;
    }
    shaderhost::Node* node = shaderhost::createNode(typeName);
    const int lights = static_cast<int>(state.range(0));
    if (!shaderhost::setLights(node, lightRig(lights, specular))) {
        state.SkipWithError("cannot set the lights");
        return;
    }
    auto handle = [&](const char* name) { return node->attributeHandle(node->type->findAttribute(name)); };
    std::string error;
    std::unique_ptr<FastEvaluator> eval = FastEvaluator::prepare(node, handle("outColor"), &error);
    if (!eval) {
        state.SkipWithError(error.c_str());
        return;
    }
    const FastEvaluator::Slot point = eval->slot(handle("pointCamera")), normal = eval->slot(handle("normalCamera"));
    const FastEvaluator::Slot tu = eval->slot(handle("tangentUCamera")), tv = eval->slot(handle("tangentVCamera"));
    const FastEvaluator::Slot colour = eval->slot(handle("outColor"));
    auto scratch = eval->makeScratch();
    const std::vector<shaderhost::SphereSample> samples = shaderhost::sphereSamples(64, 64);
    size_t i = 0;
    for (auto _ : state) {
        const shaderhost::SphereSample& s = samples[i];
        const FastEvaluator::Override o[4] = {
            {point, &s.point}, {normal, &s.normal}, {tu, &s.tangentU}, {tv, &s.tangentV}};
        eval->evaluate(*scratch, o, 4);
        benchmark::DoNotOptimize(scratch->get<HFloatVector>(colour));
        if (++i == samples.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["lights"] = lights;
}

void BM_SpectralSheenNode(benchmark::State& state)
{
    shadeSphere(state, "spectralSheen", "SpectralSheen", false);
}
BENCHMARK(BM_SpectralSheenNode)->Arg(2)->Arg(1)->Arg(4);

// The key light with diffuse and specular light.
void BM_DermalSurfaceNode(benchmark::State& state)
{
    shadeSphere(state, "dermalSurface", "DermalSurface", true);
}
BENCHMARK(BM_DermalSurfaceNode)->Arg(2)->Arg(1)->Arg(4);

}  // namespace

BENCHMARK_MAIN();

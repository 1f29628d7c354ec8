// Cost of the surface shaders' maths per light: the grating spectrum of
// SpectralSheen and the per-channel reflectance calls of DermalSurface.
#include "optics/grating_optics.h"
#include "skin/skin_model.h"

#include <benchmark/benchmark.h>

namespace {

// One light with the default relief (|J| about 2.5 .. 5 micrometres).
void BM_GratingSpectrum(benchmark::State& state)
{
    const short method = static_cast<short>(state.range(0));
    const float separation = static_cast<float>(state.range(1));
    float phi = 0.0f;
    for (auto _ : state) {
        float r, g, b;
        hevra::sheen::gratingSpectrum(method, 0.45f, phi, 0.3f, 2.0f, 0.15f, 0.5f, 1.0f, separation, 0.01f, 1.0f,
                                      0.58824f, 0.644f, r, g, b);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(g);
        benchmark::DoNotOptimize(b);
        phi += 0.01f;
        if (phi > 6.0f) phi = 0.0f;
    }
}
BENCHMARK(BM_GratingSpectrum)->Args({0, 2})->Args({1, 2})->Args({0, 10})->Args({0, 1000});

void BM_GetCoeff(benchmark::State& state)
{
    hevra::skin::CoeffBlock block;
    double a = 0.93;
    for (auto _ : state) {
        hevra::skin::get_Coeff(block, a, 0.8595, 0.5);
        benchmark::DoNotOptimize(block);
        a = a > 0.99 ? 0.93 : a + 1e-4;
    }
}
BENCHMARK(BM_GetCoeff);

// One light of DermalSurface: ambient and direct reflectance for three
// channels, as the node calls them.
void BM_DermalLight(benchmark::State& state)
{
    const double albedo[3] = {0.993, 0.979, 0.943};
    const double aniso[3] = {0.8595, 0.8541, 0.8226};
    double thetaL = 0.3;
    for (auto _ : state) {
        double sum = 0.0;
        for (int c = 0; c < 3; ++c) {
            sum += hevra::skin::amb_BRDF(1.0, albedo[c], aniso[c], 0.5, 10.0, 0.4);
            sum += hevra::skin::compute_BRDF(1.0, albedo[c], aniso[c], 0.5, 10.0, 40.0, thetaL, 0.0, 0.4, 1.2);
        }
        benchmark::DoNotOptimize(sum);
        thetaL = thetaL > 1.4 ? 0.3 : thetaL + 0.001;
    }
}
BENCHMARK(BM_DermalLight);

}  // namespace

BENCHMARK_MAIN();

// Gradient noise calls per second: the texture library's snoise3d, noise2d
// and fractalsnoise3d next to libnoise's gradient coherent noise,
// stb_perlin_noise3 and glm::perlin, over the same points in the same run.
//
// BM_3d_ratio_texlib_over_stb times snoise3d and stb_perlin_noise3 over the
// same points in turns of 4096 calls each and reports the time of the one
// over the other ("ratio", goal at most 0.80): on a busy machine the two
// see the same load, where separate benchmarks run minutes apart.
#include "texlib.h"

#include <benchmark/benchmark.h>

#include <libnoise/noise.h>

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

#include <glm/gtc/noise.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <chrono>
#include <vector>

namespace {

// Sample points spread over several lattice cells, positive and negative.
const std::vector<texlib::Vec3f>& points()
{
    static const std::vector<texlib::Vec3f> pts = [] {
        std::vector<texlib::Vec3f> v;
        texlib::Rand48 rng(7);
        for (int i = 0; i < 4096; ++i) {
            // Draws a value in 0..199999, scales it by 0.001 and shifts it by -100, giving
            // coordinates from -100.0 to 99.999 in steps of 0.001; for example, a draw of 150000
            // gives 150.0 - 100.0 = 50.0.
            auto coord = [&] { return static_cast<float>(rng.next() % 200000) * 0.001f - 100.0f; };
            // The declarators run in order, so each point takes three consecutive draws as x, y,
            // z, and the fixed seed gives the same 4096 points on every run.
            const float x = coord(), y = coord(), z = coord();
            v.push_back({x, y, z});
        }
        return v;
    }();
    return pts;
}

// These are shared by every fractal benchmark, so each library sums 4 octaves with the frequency
// doubled and the amplitude halved per octave.
constexpr int kOctaves = 4;
constexpr float kLacunarity = 2.0f, kGain = 0.5f, kWidth = 0.05f;

template <class F>
void run(benchmark::State& state, F&& f)
{
    // Setup runs before the timed loop, so neither init nor the first build of the points is
    // counted.
    texlib::init();
    const std::vector<texlib::Vec3f>& pts = points();
    const size_t n = pts.size();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(pts[i]));
        // Cycles through the points; call 4097 uses point 0 again.
        if (++i == n) i = 0;
    }
    // One item per call, so items_per_second reads as noise calls per second.
    state.SetItemsProcessed(state.iterations());
}

// --- 3D signed noise ---
void BM_3d_texlib_snoise3d(benchmark::State& s)
{
    run(s, [](const texlib::Vec3f& p) { return texlib::snoise3d(p); });
}
void BM_3d_libnoise_gradient(benchmark::State& s)
{
    run(s, [](const texlib::Vec3f& p) { return noise::GradientCoherentNoise3D(p.x, p.y, p.z); });
}
void BM_3d_stb_perlin_noise3(benchmark::State& s)
{
    run(s, [](const texlib::Vec3f& p) { return stb_perlin_noise3(p.x, p.y, p.z, 0, 0, 0); });
}
void BM_3d_glm_perlin(benchmark::State& s)
{
    run(s, [](const texlib::Vec3f& p) { return glm::perlin(glm::vec3(p.x, p.y, p.z)); });
}

void BM_3d_ratio_texlib_over_stb(benchmark::State& state)
{
    texlib::init();
    const std::vector<texlib::Vec3f>& pts = points();
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, peer{};
    // Each iteration makes 4096 snoise3d calls, then 4096 stb calls over the same points.
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (const texlib::Vec3f& p : pts) benchmark::DoNotOptimize(texlib::snoise3d(p));
        const Clock::time_point t1 = Clock::now();
        for (const texlib::Vec3f& p : pts) benchmark::DoNotOptimize(stb_perlin_noise3(p.x, p.y, p.z, 0, 0, 0));
        const Clock::time_point t2 = Clock::now();
        // Both totals build up across all iterations; only their quotient and per-call averages
        // are reported.
        ours += t1 - t0;
        peer += t2 - t1;
    }
    // Each side's call count: for example, 1000 iterations give 4,096,000 calls.
    const double calls = double(state.iterations()) * double(pts.size());
    // A quotient of durations, not of rates: 0.6 s against 1.0 s gives 0.6.
    state.counters["ratio"] = std::chrono::duration<double>(ours) / std::chrono::duration<double>(peer);
    state.counters["texlib_ns"] = std::chrono::duration<double, std::nano>(ours).count() / calls;
    state.counters["stb_ns"] = std::chrono::duration<double, std::nano>(peer).count() / calls;
}

// --- 2D noise ---
void BM_2d_texlib_noise2d(benchmark::State& s)
{
    run(s, [](const texlib::Vec3f& p) { return texlib::noise2d(p.x, p.y); });
}
void BM_2d_libnoise_gradient_z0(benchmark::State& s)
{
    // With z fixed at 0, the 3D generators are timed on a 2D slice, matching the 2D calls around
    // them.
    run(s, [](const texlib::Vec3f& p) { return noise::GradientCoherentNoise3D(p.x, p.y, 0.0); });
}
void BM_2d_stb_perlin_noise3_z0(benchmark::State& s)
{
    run(s, [](const texlib::Vec3f& p) { return stb_perlin_noise3(p.x, p.y, 0.0f, 0, 0, 0); });
}
void BM_2d_glm_perlin(benchmark::State& s)
{
    run(s, [](const texlib::Vec3f& p) { return glm::perlin(glm::vec2(p.x, p.y)); });
}

// --- Fractal sum of 4 octaves ---
void BM_fractal_texlib_fractalsnoise3d(benchmark::State& s)
{
    run(s, [](const texlib::Vec3f& p) { return texlib::fractalsnoise3d(p, kWidth, kOctaves, kLacunarity, kGain); });
}
void BM_fractal_libnoise_perlin(benchmark::State& s)
{
    // The module is built and configured outside run, so its setup is not timed; the lambda
    // captures it by reference.
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(kOctaves);
    perlin.SetLacunarity(kLacunarity);
    perlin.SetPersistence(kGain);
    // A frequency of 1 makes the first octave sample the raw point, as the other fractal versions
    // do.
    perlin.SetFrequency(1.0);
    run(s, [&perlin](const texlib::Vec3f& p) { return perlin.GetValue(p.x, p.y, p.z); });
}
void BM_fractal_stb_perlin_fbm_noise3(benchmark::State& s)
{
    run(s, [](const texlib::Vec3f& p) { return stb_perlin_fbm_noise3(p.x, p.y, p.z, kLacunarity, kGain, kOctaves); });
}
void BM_fractal_glm_perlin_sum(benchmark::State& s)
{
    run(s, [](const texlib::Vec3f& p) {
        glm::vec3 q(p.x, p.y, p.z);
        float sum = 0.0f, amp = 1.0f;
        // Hand-rolled sum: amplitudes 1, 0.5, 0.25, 0.125 at frequencies 1, 2, 4, 8.
        for (int i = 0; i < kOctaves; ++i) {
            sum += glm::perlin(q) * amp;
            q *= kLacunarity;
            amp *= kGain;
        }
        return sum;
    });
}

}  // namespace

BENCHMARK(BM_3d_texlib_snoise3d);
BENCHMARK(BM_3d_libnoise_gradient);
BENCHMARK(BM_3d_stb_perlin_noise3);
BENCHMARK(BM_3d_glm_perlin);
// Each iteration is 8192 calls, so a longer minimum time lets the ratio average over many
// alternating turns.
BENCHMARK(BM_3d_ratio_texlib_over_stb)->MinTime(2.0);
BENCHMARK(BM_2d_texlib_noise2d);
BENCHMARK(BM_2d_libnoise_gradient_z0);
BENCHMARK(BM_2d_stb_perlin_noise3_z0);
BENCHMARK(BM_2d_glm_perlin);
BENCHMARK(BM_fractal_texlib_fractalsnoise3d);
BENCHMARK(BM_fractal_libnoise_perlin);
BENCHMARK(BM_fractal_stb_perlin_fbm_noise3);
BENCHMARK(BM_fractal_glm_perlin_sum);

// Supplies main, which parses the benchmark flags and runs every benchmark registered above.
BENCHMARK_MAIN();

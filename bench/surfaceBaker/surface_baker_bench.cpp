// The attribute baker at 2048 x 2048 on a grid of 100,000 quads (200,000
// triangles) over the uv square, through the loaded plug-in, beside
// filling the same image, scanning the same triangles alone and writing the
// image on its own.
//
//   Bake/uv, Bake/normal  the whole command without the file write: the
//                         output type "none" is refused when the bake is
//                         done, so the time is image, background, faces.
//   Fill                  creating the image and filling its background.
//   Scan/uv               poly_scan of the 200,000 triangles straight into
//                         the image (no mesh reading), the pixel procedure
//                         called through its pointer.
//   Scan/uvInline         the same scan as the baker runs it (its procedure
//                         compiled in).
//   Scan/normalInline     the normal bake's scan of the same triangles.
//   Scan/uvScalar, Scan/normalScalar
//                         the same two scans without the lanes of four
//                         doubles (as on processors without AVX2).
//   Write/iff, Write/png  HImage::writeToFile of a baked 2048 x 2048 image.
//   BakeGrid/N            the uv bake of an N x N grid at 2048 x 2048.
//   BakeSize/N            the uv bake of the 100,000 quads at N x N: the
//                         cost per face does not grow with the image.
//   BakeNormalSize/N, BakeNormalFewFaces
//                         small normal bakes (few pixels, few faces).
// "pixels" counters are pixels drawn (or filled, or written) per second.
// The normal bakes of many faces run on several threads: they are timed by
// the clock (real time), not by the caller's processor time.
#include "engine/CommandDoor.h"
#include "engine/Engine.h"
#include "engine/Plugins.h"
#include "bakePixels.h"
#include "bakeScan.h"

#include <hevra/HFnDependencyNode.h>
#include <hevra/HFnMesh.h>
#include <hevra/HImage.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr unsigned kSide = 2048;

long long g_drawn = 0;
void countPixel(int, int, Poly_vert*)
{
    ++g_drawn;
}

// A grid of nx x ny quads over [0, 1]^2 with uv = (x, y), bent into a
// shallow bowl so that its normals vary.
void makeGrid(int nx, int ny)
{
    HPointArray points;
    HFloatArray us, vs;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const double x = double(i) / nx, y = double(j) / ny;
            points.append(HPoint(x, y, 0.25 * ((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5))));
            us.append(static_cast<float>(x));
            vs.append(static_cast<float>(y));
        }
    HIntArray counts, connects;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int a = j * (nx + 1) + i;
            counts.append(4);
            connects.append(a);
            connects.append(a + 1);
            connects.append(a + nx + 2);
            connects.append(a + nx + 1);
        }
    HFnMesh fn;
    fn.create(static_cast<int>(points.length()), static_cast<int>(counts.length()), points, counts, connects);
    fn.setUVs(us, vs);
    fn.assignUVs(counts, connects);
    HFnDependencyNode(fn.object()).setName("gridShape");
}

void session(int nx, int ny)
{
    static bool loaded = false;
    if (!loaded) {
        hevra::engine::setMessageEcho(false);
        std::string error;
        if (!hevra::engine::plugins().load("surfaceBaker", nullptr, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        loaded = true;
    }
    hevra::engine::resetSession();
    makeGrid(nx, ny);
    hevra::engine::runText("select -r gridShape", "bench");
}

// Pixels the uv bake of the grid draws at 2048 x 2048.
long long drawnPixels(int nx, int ny)
{
    // The grid's triangles scanned with a counting procedure.
    g_drawn = 0;
    const Poly_window win{0, 0, int(kSide), int(kSide)};
    Poly p{};
    p.n = 3;
    p.mask = POLY_MASK_SX | POLY_MASK_SY;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double x0 = double(float(double(i) / nx)) * kSide, x1 = double(float(double(i + 1) / nx)) * kSide;
            const double y0 = double(float(double(j) / ny)) * kSide, y1 = double(float(double(j + 1) / ny)) * kSide;
            const double tri[2][3][2] = {{{x0, y0}, {x1, y0}, {x1, y1}}, {{x0, y0}, {x1, y1}, {x0, y1}}};
            for (const auto& t : tri) {
                for (int k = 0; k < 3; ++k) p.vert[k].sx = t[k][0], p.vert[k].sy = t[k][1];
                poly_scan(&p, &win, countPixel);
            }
        }
    return g_drawn;
}

void Bake(benchmark::State& state, const char* attribute)
{
    session(250, 400);
    const long long drawn = drawnPixels(250, 400);
    const std::string text = std::string("surfaceBaker -wt 2048 -ht 2048 -cf false -fo none -at ") + attribute;
    for (auto _ : state) hevra::engine::runText(text, "bench", false, false);
    state.counters["pixels"] = benchmark::Counter(double(drawn), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["faces"] = benchmark::Counter(100000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(Bake, uv, "uv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Bake, normal, "normal")->Unit(benchmark::kMillisecond)->UseRealTime();

// The normal bake of a 1000 x 1000 grid (1,000,000 quads) at 2048 x 2048:
// what a face costs when faces are many and small (goal: 80 M pixels a
// second or more). The mesh works out its corner normals for the first
// bake and keeps them: BakeNormalMillion times the bakes after an untimed
// first one, BakeNormalMillionFirst the first bake of a newly made grid in
// a process that has baked other meshes before, what a person meets on a
// new mesh (goal: 50 M pixels a second or more).
void BakeNormalMillion(benchmark::State& state, bool first)
{
    const char* text = "surfaceBaker -wt 2048 -ht 2048 -cf false -fo none -at normal";
    session(1000, 1000);
    if (!first) hevra::engine::runText(text, "bench", false, false);
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            session(1000, 1000);
            state.ResumeTiming();
        }
        hevra::engine::runText(text, "bench", false, false);
    }
    state.counters["pixels"] =
        benchmark::Counter(double(drawnPixels(1000, 1000)), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["faces"] = benchmark::Counter(1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BakeNormalMillion, , false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BakeNormalMillion, First, true)->Unit(benchmark::kMillisecond)->UseRealTime();

// The normal bake of the 100,000 quads at 4096 x 4096 and at 2048 x 2048,
// in turns: "ratio" is the time of the larger over the smaller (goal: 4.5
// or less, the larger having 4 times the pixels and the same faces).
void BakeSizeRatio(benchmark::State& state)
{
    session(250, 400);
    using Clock = std::chrono::steady_clock;
    Clock::duration small{}, large{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        hevra::engine::runText("surfaceBaker -wt 2048 -ht 2048 -cf false -fo none -at normal", "bench", false, false);
        const Clock::time_point t1 = Clock::now();
        hevra::engine::runText("surfaceBaker -wt 4096 -ht 4096 -cf false -fo none -at normal", "bench", false, false);
        const Clock::time_point t2 = Clock::now();
        small += t1 - t0;
        large += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = std::chrono::duration<double>(large) / std::chrono::duration<double>(small);
    state.counters["ms2048"] = std::chrono::duration<double, std::milli>(small).count() / n;
    state.counters["ms4096"] = std::chrono::duration<double, std::milli>(large).count() / n;
}
BENCHMARK(BakeSizeRatio)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BakeGrid(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    session(n, n);
    const std::string text = "surfaceBaker -wt 2048 -ht 2048 -cf false -fo none";
    for (auto _ : state) hevra::engine::runText(text, "bench", false, false);
    state.counters["faces"] = benchmark::Counter(double(n) * n, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BakeGrid)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);

void BakeSize(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    session(250, 400);
    const std::string text = "surfaceBaker -cf false -fo none -wt " + std::to_string(n) + " -ht " + std::to_string(n);
    for (auto _ : state) hevra::engine::runText(text, "bench", false, false);
    state.counters["faces"] = benchmark::Counter(100000, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pixels"] = benchmark::Counter(double(n) * n, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BakeSize)->Arg(64)->Arg(256)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

// The normal bake of the 100,000 quads at N x N, and of a 30 x 30 grid
// (900 quads) at 2048 x 2048: small bakes, which start no threads (or
// none that cost more than they save).
void BakeNormalSize(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    session(250, 400);
    const std::string text =
        "surfaceBaker -cf false -fo none -at normal -wt " + std::to_string(n) + " -ht " + std::to_string(n);
    for (auto _ : state) hevra::engine::runText(text, "bench", false, false);
    state.counters["faces"] = benchmark::Counter(100000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BakeNormalSize)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

void BakeNormalFewFaces(benchmark::State& state)
{
    session(30, 30);
    const std::string text = "surfaceBaker -cf false -fo none -at normal -wt 2048 -ht 2048";
    for (auto _ : state) hevra::engine::runText(text, "bench", false, false);
}
BENCHMARK(BakeNormalFewFaces)->Unit(benchmark::kMillisecond)->UseRealTime();

void Fill(benchmark::State& state)
{
    const double background[4] = {0, 0, 0, 1};
    for (auto _ : state) {
        HImage image;
        image.create(kSide, kSide, 4, HImage::pixelTypeByte);
        bake::fillBackground(image.pixels(), kSide, kSide, background);
        benchmark::DoNotOptimize(image.pixels());
    }
    state.counters["pixels"] = benchmark::Counter(double(kSide) * kSide, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Fill)->Unit(benchmark::kMillisecond);

void uvPixelsThroughPointer(const Poly* p, const Poly_window* win)
{
    poly_scan(p, win, bake::uvPixelProcessor);
}

// The grid's triangles (with the bowl's unit normals) scanned by `scan`
// for `attribute`.
void Scan(benchmark::State& state, bake::Attribute attribute, void (*scan)(const Poly*, const Poly_window*))
{
    const long long drawn = drawnPixels(250, 400);
    std::vector<unsigned char> pixels(size_t(kSide) * kSide * 4);
    const Poly_window win{0, 0, int(kSide), int(kSide)};
    // The grid's corners, worked out before the timing.
    std::vector<Poly_vert> corners(251 * 401);
    for (int j = 0; j <= 400; ++j)
        for (int i = 0; i <= 250; ++i) {
            Poly_vert& v = corners[j * 251 + i];
            v = Poly_vert{};
            v.u = i / 250.0, v.v = j / 400.0;
            v.sx = v.u * kSide, v.sy = v.v * kSide;
            const double nx = -0.5 * (v.u - 0.5), ny = -0.5 * (v.v - 0.5);
            const double len = std::sqrt(nx * nx + ny * ny + 1.0);
            v.nx = nx / len, v.ny = ny / len, v.nz = 1.0 / len;
        }
    Poly p{};
    p.n = 3;
    p.mask = bake::kAttributes[attribute].mask;
    for (auto _ : state) {
        bake::ImageScope scope(pixels.data(), kSide);
        for (int j = 0; j < 400; ++j)
            for (int i = 0; i < 250; ++i) {
                const Poly_vert* c = &corners[j * 251 + i];
                const Poly_vert* tri[2][3] = {{c, c + 1, c + 252}, {c, c + 252, c + 251}};
                for (const auto& t : tri) {
                    for (int k = 0; k < 3; ++k) p.vert[k] = *t[k];
                    scan(&p, &win);
                }
            }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["pixels"] = benchmark::Counter(double(drawn), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(Scan, uv, bake::uv, uvPixelsThroughPointer)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scan, uvInline, bake::uv, bake::kScans[bake::uv])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scan, normalInline, bake::normal, bake::kScans[bake::normal])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scan, uvScalar, bake::uv, bake::kScalarScans[bake::uv])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scan, normalScalar, bake::normal, bake::kScalarScans[bake::normal])->Unit(benchmark::kMillisecond);

void Write(benchmark::State& state, const char* type)
{
    HImage image;
    image.create(kSide, kSide, 4, HImage::pixelTypeByte);
    unsigned char* p = image.pixels();
    for (unsigned y = 0; y < kSide; ++y)
        for (unsigned x = 0; x < kSide; ++x) {
            unsigned char* px = p + 4 * (size_t(y) * kSide + x);
            px[0] = static_cast<unsigned char>(x * 255 / kSide);
            px[1] = static_cast<unsigned char>(y * 255 / kSide);
            px[2] = 0;
            px[3] = 255;
        }
    const char* dir = std::getenv("TMPDIR");
    const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/surface_baker_bench." + type;
    for (auto _ : state)
        if (!image.writeToFile(path.c_str(), type)) state.SkipWithError("write failed");
    std::remove(path.c_str());
    state.counters["pixels"] = benchmark::Counter(double(kSide) * kSide, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(Write, iff, "iff")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, png, "png")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

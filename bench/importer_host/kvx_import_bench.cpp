// Importing KVX files through the host (`file -import` with the kvxReader
// plug-in) beside parsing them alone.
//
// Files (written to temporary files at start):
//   big:   1,000,000 textured triangles in 16 objects of 62,500 triangles;
//   small objects: 1,000 and 4,000 objects of 2 triangles each, so that the
//   time per object shows whether the host stays linear in the objects.
// Each host import starts in an empty scene (made outside the timing).
#include "engine/Engine.h"
#include "KvxWriter.h"
#include "engine/CommandDoor.h"
#include "scene/MeshShape.h"
#include "engine/Plugins.h"
#include "scene/Scene.h"
#include "TparseKovex.h"
#include "engine/Translators.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Writes the KVX data to a new file under /tmp and returns its path. The ".kvx" suffix is added by
// renaming afterwards, because mkstemp needs the name to end in XXXXXX. Any failure to create or
// write the file aborts the run.
std::string writeTemp(const kvxtest::KvxWriter& w)
{
    char path[] = "/tmp/kvx_import_bench_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) std::abort();
    close(fd);
    std::string p = std::string(path) + ".kvx";
    std::rename(path, p.c_str());
    if (!w.writeTo(p)) std::abort();
    return p;
}

// A grid of W x H points: 2 (W - 1)(H - 1) triangles with uvs.
void gridObject(kvxtest::KvxWriter& w, const std::string& name, int W, int H, float z)
{
    // For the big file (W = 251, H = 126): n = 31,626 points, which fits the u16 counts and
    // indices, and faces = 2 * 250 * 125 = 62,500.
    const int n = W * H, faces = 2 * (W - 1) * (H - 1);
    w.begin(0x4000).str(name).begin(0x4100);
    w.begin(0x4110).u16(static_cast<uint16_t>(n));
    for (int i = 0; i < n; ++i) w.f32(static_cast<float>(i % W)).f32(static_cast<float>(i / W)).f32(z);
    w.end();
    w.begin(0x4140).u16(static_cast<uint16_t>(n));
    for (int i = 0; i < n; ++i) w.f32(float(i % W) / float(W - 1)).f32(float(i / W) / float(H - 1));
    w.end();
    w.begin(0x4120).u16(static_cast<uint16_t>(faces));
    // Each grid cell (a, b on one row; c, d above them) is split along its a-d diagonal into two
    // triangles.
    for (int y = 0; y + 1 < H; ++y)
        for (int x = 0; x + 1 < W; ++x) {
            uint16_t a = static_cast<uint16_t>(y * W + x), b = static_cast<uint16_t>(a + 1),
                     c = static_cast<uint16_t>(a + W), d = static_cast<uint16_t>(c + 1);
            w.u16(a).u16(b).u16(d).u16(0);
            w.u16(a).u16(d).u16(c).u16(0);
        }
    w.begin(0x4130).str("stone").u16(2).u16(0).u16(1).end();
    w.end();
    w.end().end();
}

std::string makeFile(int objects, int W, int H)
{
    kvxtest::KvxWriter w;
    kvxtest::start(w);
    kvxtest::MaterialSpec mat = kvxtest::namedMaterial("stone");
    mat.texture = "stone.png";
    kvxtest::writeMaterial(w, mat);
    // Object o sits at z = o, so the grids of different objects do not overlap.
    for (int o = 0; o < objects; ++o) gridObject(w, "object" + std::to_string(o), W, H, static_cast<float>(o));
    kvxtest::finish(w);
    return writeTemp(w);
}

// Built on the first call to files(). That call comes before any timing loop starts, so writing
// the files is never timed. The destructor deletes all three files at program exit.
struct Files {
    std::string big, small1000, small4000;
    Files()
    {
        big = makeFile(16, 251, 126);  // 16 x 62,500 triangles
        small1000 = makeFile(1000, 2, 2);
        small4000 = makeFile(4000, 2, 2);
    }
    ~Files()
    {
        for (const std::string* p : {&big, &small1000, &small4000}) std::remove(p->c_str());
    }
};

Files& files()
{
    static Files f;
    return f;
}

void parseOnly(benchmark::State& state, const std::string& path)
{
    // Each iteration times opening the file, parsing it, and freeing the context and file handle.
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        kvxContext* ctx = kvxOpenContext(f, 0);
        LclTparseFile source(ctx);
        TparseKovex parser(&source);
        benchmark::DoNotOptimize(parser.parse());
        std::fclose(f);
        kvxFreeContext(ctx);
    }
}

void importThroughHost(benchmark::State& state, const std::string& path)
{
    hevra::engine::setMessageEcho(false);
    std::string error;
    // Loads the plug-in only once per process. Later benchmarks find it already loaded.
    if (!hevra::engine::plugins().isLoaded("kvxReader") &&
        !hevra::engine::plugins().load("kvxReader", nullptr, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bool failed = false;
    for (auto _ : state) {
        // Resetting the session and clearing the journal are not timed. This way every timed
        // import starts from an empty scene.
        state.PauseTiming();
        hevra::engine::resetSession();
        hevra::engine::clearJournal();
        state.ResumeTiming();
        if (!hevra::engine::importFile(path, "", "", &error)) {
            failed = true;
            break;
        }
    }
    if (failed) state.SkipWithError(error.c_str());
    // The counters describe the scene left by the last import. For the big file they should read
    // 16 meshes and 1,000,000 faces.
    size_t meshes = 0, faces = 0;
    for (hevra::scene::Node* n : hevra::scene::Scene::active().nodes())
        if (auto* m = hevra::scene::MeshShapeNode::of(n)) {
            ++meshes;
            faces += static_cast<size_t>(m->mesh().numFaces());
        }
    state.counters["meshes"] = static_cast<double>(meshes);
    state.counters["faces"] = static_cast<double>(faces);
    // Leaves an empty session for the benchmark that runs next.
    hevra::engine::resetSession();
}

void BM_Parse_1MTriangles(benchmark::State& s)
{
    parseOnly(s, files().big);
    // With kIsRate, 1e6 triangles per iteration is divided by the elapsed time. The counter is
    // therefore triangles per second.
    s.counters["triangles/s"] = benchmark::Counter(1e6 * double(s.iterations()), benchmark::Counter::kIsRate);
}
void BM_Import_1MTriangles(benchmark::State& s)
{
    importThroughHost(s, files().big);
    s.counters["triangles/s"] = benchmark::Counter(1e6 * double(s.iterations()), benchmark::Counter::kIsRate);
}
void BM_Parse_Objects(benchmark::State& s)
{
    // The argument picks the file. Any value other than 1000 uses the 4,000-object file.
    parseOnly(s, s.range(0) == 1000 ? files().small1000 : files().small4000);
    s.counters["objects/s"] =
        benchmark::Counter(double(s.range(0)) * double(s.iterations()), benchmark::Counter::kIsRate);
}
void BM_Import_Objects(benchmark::State& s)
{
    importThroughHost(s, s.range(0) == 1000 ? files().small1000 : files().small4000);
    s.counters["objects/s"] =
        benchmark::Counter(double(s.range(0)) * double(s.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Parse_1MTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import_1MTriangles)->Unit(benchmark::kMillisecond);
// Runs with both object counts. If the host scales linearly with the number of objects, objects/s
// stays about the same across them.
BENCHMARK(BM_Parse_Objects)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import_Objects)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

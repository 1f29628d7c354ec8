// Parse speed of the KVX importer core beside a plain read of the same file.
// At start, files of about 50 MB and 100 MB (objects of 65,535 vertices,
// 65,535 faces and 65,535 uv pairs each) are written to temporary files; the
// benchmarks report bytes per second for each size, so that a parse that is
// linear in the file size shows the same rate for both.
// BM_ParseObjects parses files of many one-triangle objects (2,000 to
// 32,000) and reports the time per object (in seconds, "u" for micro), which
// stays flat when the parse is linear in the number of objects.
#include "KvxWriter.h"
#include "RiCapture.h"
#include "TparseKovex.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct GeneratedFile {
    std::string path;
    size_t size = 0;
};

std::vector<GeneratedFile> gFiles;
std::vector<GeneratedFile> gObjectFiles;  // BM_ParseObjects, per argument
const int kObjectCounts[] = {2000, 8000, 32000};

std::string writeTemp(const kvxtest::KvxWriter& w)
{
    char path[] = "/tmp/kvx_bench_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) std::abort();
    close(fd);
    if (!w.writeTo(path)) std::abort();
    return path;
}

// `objects` textured one-triangle objects of one material.
GeneratedFile generateSmallObjects(int objects)
{
    using namespace kvxtest;
    KvxWriter w;
    start(w);
    MaterialSpec mat = namedMaterial("stone");
    mat.texture = "stone.png";
    writeMaterial(w, mat);
    for (int o = 0; o < objects; ++o) {
        MeshSpec m;
        m.name = "object" + std::to_string(o);
        m.vertices = {{0, 0, float(o)}, {1, 0, float(o)}, {0, 1, float(o)}};
        m.uvs = {{0, 0}, {1, 0}, {0, 1}};
        m.faces = {{0, 1, 2, 0}};
        m.groups = {{"stone", {0}}};
        writeMesh(w, m);
    }
    finish(w);
    return {writeTemp(w), w.size()};
}

GeneratedFile generate(int objects)
{
    using namespace kvxtest;
    KvxWriter w;
    start(w);
    MaterialSpec mat = namedMaterial("stone");
    mat.texture = "stone.png";
    writeMaterial(w, mat);
    const int n = 65535;
    for (int o = 0; o < objects; ++o) {
        w.begin(0x4000).str("object" + std::to_string(o)).begin(0x4100);
        w.begin(0x4110).u16(n);
        for (int i = 0; i < n; ++i)
            w.f32(static_cast<float>(i % 256)).f32(static_cast<float>(i / 256)).f32(static_cast<float>(o));
        w.end();
        w.begin(0x4140).u16(n);
        for (int i = 0; i < n; ++i) w.f32((i % 256) / 255.0f).f32((i / 256) / 255.0f);
        w.end();
        w.begin(0x4120).u16(n);
        for (int i = 0; i < n; ++i)
            w.u16(static_cast<uint16_t>(i))
                .u16(static_cast<uint16_t>((i + 1) % n))
                .u16(static_cast<uint16_t>((i + 256) % n))
                .u16(i & 1);
        w.begin(0x4130).str("stone").u16(2).u16(0).u16(1).end();
        w.end();
        w.end().end();
    }
    finish(w);
    return {writeTemp(w), w.size()};
}

void BM_PlainRead(benchmark::State& state)
{
    const GeneratedFile& f = gFiles[state.range(0)];
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        FILE* file = std::fopen(f.path.c_str(), "rb");
        size_t total = 0, got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) total += got;
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size));
    state.counters["MB"] = static_cast<double>(f.size) / 1e6;
}

int countObjects(int event, void*, void* user)
{
    if (event == kvxEventMesh) ++*static_cast<int*>(user);
    return 0;
}

void BM_ChunkWalk(benchmark::State& state)
{
    const GeneratedFile& f = gFiles[state.range(0)];
    for (auto _ : state) {
        FILE* file = std::fopen(f.path.c_str(), "rb");
        kvxContext* ctx = kvxOpenContext(file, 0);
        int meshes = 0;
        kvxReadFile(ctx, countObjects, &meshes, 0);
        std::fclose(file);
        kvxFreeContext(ctx);
        benchmark::DoNotOptimize(meshes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size));
    state.counters["MB"] = static_cast<double>(f.size) / 1e6;
}

// What an import does before the build: context, byte source, parser, parse,
// and the release of the recording and lists when the parser is deleted.
void BM_Parse(benchmark::State& state)
{
    const GeneratedFile& f = gFiles[state.range(0)];
    for (auto _ : state) {
        FILE* file = std::fopen(f.path.c_str(), "rb");
        kvxContext* ctx = kvxOpenContext(file, 0);
        LclTparseFile source(ctx);
        std::unique_ptr<TparseScene> parser(TparseScene::create(&source));
        int ok = parser->parse();
        benchmark::DoNotOptimize(ok);
        parser.reset();
        std::fclose(file);
        kvxFreeContext(ctx);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size));
    state.counters["MB"] = static_cast<double>(f.size) / 1e6;
}

// Many small objects: the time per object is the same for every
// count when the parse is linear in the number of objects. A warm-up run
// first, so that the heap's first-touch page faults (large on some virtual
// machines) do not land in the measured runs of the largest file only.
void BM_ParseObjects(benchmark::State& state)
{
    const GeneratedFile& f = gObjectFiles[state.range(0)];
    const int objects = kObjectCounts[state.range(0)];
    for (auto _ : state) {
        FILE* file = std::fopen(f.path.c_str(), "rb");
        kvxContext* ctx = kvxOpenContext(file, 0);
        LclTparseFile source(ctx);
        std::unique_ptr<TparseScene> parser(TparseScene::create(&source));
        int ok = parser->parse();
        benchmark::DoNotOptimize(ok);
        parser.reset();
        std::fclose(file);
        kvxFreeContext(ctx);
    }
    state.counters["objects"] = objects;
    state.counters["time/object"] = benchmark::Counter(double(objects) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same parse with the allocator told to keep freed memory in the process,
// so that the payload arrays land on pages already touched by an earlier
// iteration: the difference to BM_Parse is the cost of first-touch page
// faults for the imported data (large on some virtual machines). Runs last,
// since it changes the allocator's settings for the rest of the process.
void BM_ParseReusedMemory(benchmark::State& state)
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    BM_Parse(state);
}

BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunkWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseObjects)->Arg(0)->Arg(1)->Arg(2)->MinWarmUpTime(0.5)->MinTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseReusedMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    gFiles.push_back(generate(27));  // about 50 MB
    gFiles.push_back(generate(55));  // about 100 MB
    for (int count : kObjectCounts) gObjectFiles.push_back(generateSmallObjects(count));
    malloc_trim(0);  // the runs start from a heap without the writers' freed buffers
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto* list : {&gFiles, &gObjectFiles})
        for (const GeneratedFile& f : *list) std::remove(f.path.c_str());
    return 0;
}

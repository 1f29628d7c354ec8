// How building, listing and editing a scene cost as the scene grows, met
// the way a person meets them: each run is a new `hevra` process running a
// script, and the time is taken between two lines the script prints (the
// process's start, the plug-in loading and the scene's making before the
// first line are not counted).
//
//   BM_ImportBoxes/N         `file -import` of a KVX file of N objects, each a
//                            box of 12 triangles (written at start); linear
//                            in N when us_per_object stays flat.
//   BM_ListAfterImport/N     `ls -type mesh` after that import.
//   BM_ListAfterCubes/N      `ls -type mesh` after N `meshCube` by script
//                            (make_s: the time the N cubes took).
//   BM_SubdivideAmong/N      200 `polySubdivideEdge` of one cube among N.
//   BM_EditsAmong/N          1,000 edits of one cube among N (250 rounds of
//                            setAttr, move of a vertex, polySubdivideEdge,
//                            select): us_per_edit should not depend on N.
//
// Each benchmark runs three new processes and reports their median. The
// `hevra` run is the build's own unless HEVRA_BENCH_HEVRA names another (to
// set two builds side by side in alternating runs).
#include "KvxWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string hevraProgram()
{
    const char* chosen = std::getenv("HEVRA_BENCH_HEVRA");
    return chosen && *chosen ? chosen : HEVRA_BENCH_HEVRA;
}

// A folder of its own for the files and scripts, removed at exit.
const std::string& workFolder()
{
    static const std::string folder = [] {
        char path[] = "/tmp/scene_size_bench_XXXXXX";
        if (!mkdtemp(path)) std::abort();
        return std::string(path);
    }();
    return folder;
}

struct Cleanup {
    std::vector<std::string> files;
    ~Cleanup()
    {
        for (const std::string& f : files) std::remove(f.c_str());
        if (!files.empty()) rmdir(workFolder().c_str());
    }
};
Cleanup g_cleanup;

std::string writeFile(const std::string& name, const std::string& text)
{
    const std::string path = workFolder() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) std::abort();
    g_cleanup.files.push_back(path);
    return path;
}

// N boxes of 12 triangles (8 points with uvs, one material), in rows of 128.
const std::string& boxesFile(int n)
{
    static std::map<int, std::string> made;
    auto it = made.find(n);
    if (it != made.end()) return it->second;
    kvxtest::KvxWriter w;
    kvxtest::start(w);
    kvxtest::writeMaterial(w, kvxtest::namedMaterial("stone"));
    for (int i = 0; i < n; ++i) {
        kvxtest::MeshSpec m;
        m.name = "box" + std::to_string(i);
        const float x = static_cast<float>(i % 128) * 2.0f, y = static_cast<float>(i / 128) * 2.0f;
        for (int c = 0; c < 8; ++c) {
            m.vertices.push_back({x + static_cast<float>(c & 1), y + static_cast<float>((c >> 1) & 1),
                                  static_cast<float>((c >> 2) & 1)});
            m.uvs.push_back({static_cast<float>(c & 1), static_cast<float>((c >> 1) & 1)});
        }
        // Two triangles per side: -z, +z, -y, +y, -x, +x.
        const uint16_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                      {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& q : quads) {
            m.faces.push_back({q[0], q[1], q[2], 0});
            m.faces.push_back({q[0], q[2], q[3], 0});
        }
        kvxtest::FaceGroup group{"stone", {}};
        for (uint16_t f = 0; f < 12; ++f) group.faces.push_back(f);
        m.groups.push_back(group);
        kvxtest::writeMesh(w, m);
    }
    kvxtest::finish(w);
    const std::string path = workFolder() + "/boxes" + std::to_string(n) + ".kvx";
    if (!w.writeTo(path)) std::abort();
    g_cleanup.files.push_back(path);
    return made[n] = path;
}

// The lines a run printed, each with the seconds since the process started.
struct Run {
    bool ok = false;
    std::string error;
    std::vector<std::pair<std::string, double>> lines;

    double at(const std::string& line) const
    {
        for (const auto& l : lines)
            if (l.first == line) return l.second;
        return -1.0;
    }
    double between(const std::string& from, const std::string& to) const { return at(to) - at(from); }
};

Run runScript(const std::string& script)
{
    Run run;
    const std::string scriptPath = writeFile("run.hev", script);
    const std::string errPath = workFolder() + "/run.err";
    int out[2];
    if (pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string program = hevraProgram();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(scriptPath.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        run.error = "cannot start " + program + ": " + std::strerror(spawned);
        return run;
    }
    FILE* in = fdopen(out[0], "r");
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, in)) {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        run.lines.emplace_back(line, t);
    }
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    std::remove(errPath.c_str());
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok) run.error = program + " failed on the script:\n" + script;
    return run;
}

// What a run is timed by: the time between the lines `from` and `to`,
// shared out over `count` pieces of work (`per`: the counter of microseconds
// per piece; none when empty). `expect`: a line the run must print (the
// check that it did the work). `more`: other spans to report, in seconds.
struct Timing {
    Timing(std::string from, std::string to, std::string expect, double count = 1.0, std::string per = {})
        : from(std::move(from)), to(std::move(to)), expect(std::move(expect)), count(count), per(std::move(per))
    {
    }
    std::string from, to, expect;
    double count;
    std::string per;
    std::map<std::string, std::pair<std::string, std::string>> more;
};

// Runs the script in a new process per iteration (the benchmarks run one
// iteration per repetition, so each counter is the run's own).
void timeScript(benchmark::State& state, const std::string& script, const Timing& timing)
{
    for (auto _ : state) {
        const Run run = runScript(script);
        if (!run.ok || run.at(timing.from) < 0 || run.at(timing.to) < 0 || run.at(timing.expect) < 0) {
            state.SkipWithError((run.ok ? "the run did not print \"" + timing.expect + "\"" : run.error).c_str());
            return;
        }
        const double seconds = run.between(timing.from, timing.to);
        state.SetIterationTime(seconds);
        if (!timing.per.empty()) state.counters[timing.per] = 1e6 * seconds / timing.count;
        for (const auto& [name, lines] : timing.more) state.counters[name] = run.between(lines.first, lines.second);
    }
}

std::string makeCubes(long long n)
{
    return "for ($i = 0; $i < " + std::to_string(n) + "; $i++) meshCube;\n";
}

const std::string kList = "print \"listing\\n\";\n"
                          "string $meshes[] = `ls -type mesh`;\n"
                          "print (\"listed \" + size($meshes) + \"\\n\");\n";

std::string importScript(long long n)
{
    return "loadPlugin kvxReader;\nprint \"importing\\n\";\nfile -import \"" + boxesFile(static_cast<int>(n)) +
           "\";\nprint \"imported\\n\";\n";
}

void BM_ImportBoxes(benchmark::State& state)
{
    const long long n = state.range(0);
    const std::string listed = "listed " + std::to_string(n);
    timeScript(state, importScript(n) + kList, {"importing", "imported", listed, double(n), "us_per_object"});
}

void BM_ListAfterImport(benchmark::State& state)
{
    const long long n = state.range(0);
    const std::string listed = "listed " + std::to_string(n);
    timeScript(state, importScript(n) + kList, {"listing", listed, listed});
}

void BM_ListAfterCubes(benchmark::State& state)
{
    const long long n = state.range(0);
    const std::string listed = "listed " + std::to_string(n);
    Timing timing("listing", listed, listed);
    timing.more["make_s"] = {"making", "listing"};
    timeScript(state, "print \"making\\n\";\n" + makeCubes(n) + kList, timing);
}

void BM_SubdivideAmong(benchmark::State& state)
{
    const std::string script = makeCubes(state.range(0)) +
                               "print \"editing\\n\";\n"
                               "for ($i = 0; $i < 200; $i++) polySubdivideEdge cube1.e[0];\n"
                               "print (\"edited \" + `getAttr cube1Shape.vertexCount` + \"\\n\");\n";
    timeScript(state, script, {"editing", "edited 208", "edited 208", 200.0, "us_per_edit"});
}

void BM_EditsAmong(benchmark::State& state)
{
    const std::string script = makeCubes(state.range(0)) +
                               "print \"editing\\n\";\n"
                               "for ($i = 0; $i < 250; $i++) {\n"
                               "    setAttr cube1.translateX ($i * 0.01);\n"
                               "    move -r 0 0.01 0 cube1.vtx[0];\n"
                               "    polySubdivideEdge cube1.e[0];\n"
                               "    select -r cube1;\n"
                               "}\n"
                               "print (\"edited \" + `getAttr cube1Shape.vertexCount` + \"\\n\");\n";
    timeScript(state, script, {"editing", "edited 258", "edited 258", 1000.0, "us_per_edit"});
}

void processRuns(benchmark::internal::Benchmark* b)
{
    b->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ImportBoxes)->Arg(1000)->Arg(4000)->Arg(8000)->Arg(16000)->Apply(processRuns);
BENCHMARK(BM_ListAfterImport)->Arg(16000)->Apply(processRuns);
BENCHMARK(BM_ListAfterCubes)->Arg(4000)->Arg(16000)->Apply(processRuns);
BENCHMARK(BM_SubdivideAmong)->Arg(10)->Arg(4000)->Apply(processRuns);
BENCHMARK(BM_EditsAmong)->Arg(10)->Arg(16000)->Apply(processRuns);

}  // namespace

BENCHMARK_MAIN();

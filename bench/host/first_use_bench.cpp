// What a person meets the first time, each run in a new `hevra` process
// (build/bin/hevra): the time between lines the script prints, read as they
// come, the way a person times it. Nothing is kept from earlier work: every
// table is written into memory the process gets from the system afresh.
//
// BM_MakeMesh: `meshPlane` (arg 1 = 0) or `meshSphere` (1) of n x n
// faces (arg 0: 316, about 100,000 faces; 1000, a million); goal at a
// million: under 200 ms.
// BM_FirstClick: the first click of the select tool (`toolEvent -press`,
// `-release`) on a newly made grid of n x n quads seen whole through eyeCam;
// goal: under 5 ms at 100,000 faces, under 25 ms at a million.
// BM_SubdivideOneFaceRepeated: `select -r p.f[N]; polySubdivideFaceAny -dv 1;
// getAttr pShape.faceCount` on a newly made grid of n x n quads, eight times
// over, each on a face of the mesh the one before made (a new history node
// each time): the time is the median of the eight, the counter first_ms the
// first one's. Arg 1 = 1: the grid is bound first to a chain of three
// joints (`skinCluster`), so the weights follow each step; goal: at most
// 1.3 x the unskinned figure.
//
// The counter load is the machine's load average over the last minute when
// the run began (the machine is shared: read the times beside it). To
// compare with another build, HEVRA_FIRST_USE_PROGRAM names its hevra and
// HEVRA_FIRST_USE_PLUGINS its plug-in folder (with LD_LIBRARY_PATH its
// libraries).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The lines `hevra -c text` printed and when each came (ms after the
// program was started); ok when it ended well.
struct Run {
    std::vector<std::string> lines;
    std::vector<double> at;
    bool ok = false;
};

Run runHevra(const std::string& text)
{
    Run run;
    int out[2];
    if (::pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Another build's program (and plug-ins) to compare with, when given.
    const char* other = std::getenv("HEVRA_FIRST_USE_PROGRAM");
    const char* plugins = std::getenv("HEVRA_FIRST_USE_PLUGINS");
    const std::string program = other ? other : std::string(HEVRA_TEST_BINARY_DIR) + "/bin/hevra";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    if (plugins) argv.insert(argv.end(), {const_cast<char*>("-p"), const_cast<char*>(plugins)});
    argv.insert(argv.end(), {const_cast<char*>("-c"), const_cast<char*>(text.c_str()), nullptr});
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return run;
    }
    std::string pending;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        const double now = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (n <= 0) break;
        pending.append(chunk, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            run.lines.push_back(pending.substr(0, end));
            run.at.push_back(now);
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The ms between the line `from` and the line `to` (first ones of their
// text), or a negative number when one is missing.
double between(const Run& run, const std::string& from, const std::string& to)
{
    const auto a = std::find(run.lines.begin(), run.lines.end(), from);
    const auto b = std::find(run.lines.begin(), run.lines.end(), to);
    if (a == run.lines.end() || b == run.lines.end()) return -1.0;
    return run.at[static_cast<size_t>(b - run.lines.begin())] - run.at[static_cast<size_t>(a - run.lines.begin())];
}

double loadNow()
{
    double load = 0.0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// Runs `text` once per iteration in a new process; the iteration's time is
// what `time(run)` says (ms).
template <class Time>
void timeRuns(benchmark::State& state, const std::string& text, Time&& time)
{
    state.counters["load"] = loadNow();
    for (auto _ : state) {
        const Run run = runHevra(text);
        const double ms = run.ok ? time(run) : -1.0;
        if (ms < 0.0) {
            state.SkipWithError("hevra failed");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

std::string side(const benchmark::State& state)
{
    return std::to_string(state.range(0));
}

void BM_MakeMesh(benchmark::State& state)
{
    const std::string n = side(state);
    const std::string make = state.range(1) == 0 ? "meshPlane" : "meshSphere";
    timeRuns(state, "print \"go\\n\"; " + make + " -sx " + n + " -sy " + n + " -n m; print \"made\\n\";",
             [](const Run& run) { return between(run, "go", "made"); });
}
BENCHMARK(BM_MakeMesh)
    ->ArgsProduct({{316, 1000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_FirstClick(benchmark::State& state)
{
    const std::string n = side(state);
    timeRuns(state,
             "meshPlane -w 10 -h 10 -sx " + n + " -sy " + n +
                 " -n grid; viewCamera eyeCam; print \"made\\n\"; "
                 "toolEvent -press 320 240; toolEvent -release 320 240; print `ls -sl`; print \"\\n\";",
             [](const Run& run) { return between(run, "made", "grid"); });
}
BENCHMARK(BM_FirstClick)->Arg(316)->Arg(1000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SubdivideOneFaceRepeated(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    constexpr int kSteps = 8;
    // Skinned: a chain of three joints along y, the grid bound to them.
    const char* skin = state.range(1) == 0 ? ""
                                           : " createNode joint -n j0; setAttr j0.ty -2;"
                                             " createNode joint -n j1 -p j0; setAttr j1.ty 2;"
                                             " createNode joint -n j2 -p j1; setAttr j2.ty 2;"
                                             " skinCluster -n sk j0 j1 j2 p;";
    std::string text = "loadPlugin FacetKit; meshPlane -sx " + side(state) + " -sy " + side(state) + " -n p;" + skin +
                       " print (\"step0 \" + `getAttr pShape.faceCount` + \"\\n\");";
    for (int i = 1; i <= kSteps; ++i) {
        // Faces spread over the grid, none of them made by the steps before.
        const int row = n * i / (kSteps + 1), face = row * n + n * (kSteps + 1 - i) / (kSteps + 1);
        text += " select -r p.f[" + std::to_string(face) +
                "]; polySubdivideFaceAny -dv 1; print (\"step" + std::to_string(i) +
                " \" + `getAttr pShape.faceCount` + \"\\n\");";
    }
    double first = 0.0;
    timeRuns(state, text, [&](const Run& run) {
        if (run.lines.size() < kSteps + 1) return -1.0;
        std::vector<double> steps;
        for (size_t i = run.lines.size() - kSteps; i < run.lines.size(); ++i)
            steps.push_back(run.at[i] - run.at[i - 1]);
        first += steps.front();
        std::nth_element(steps.begin(), steps.begin() + kSteps / 2, steps.end());
        return steps[kSteps / 2];
    });
    if (state.iterations() > 0) state.counters["first_ms"] = first / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SubdivideOneFaceRepeated)
    ->ArgsProduct({{316, 1000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The split tool on a 100,000-face plane seen from topCam: a 40-segment
// stroke across it, timed per drag (a sample and the edge pick of its
// segment) and for the release up to the finished split (undone between
// runs); and the host's share of the release: the split text the release
// runs, run on its own.
#include "engine/CommandDoor.h"
#include "engine/Engine.h"
#include "engine/Plugins.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace engine = hevra::engine;

void run(const std::string& text)
{
    engine::TextOutcome o = engine::runText(text, "bench", false, true);
    if (!o.status) std::fprintf(stderr, "%s: %s\n", text.c_str(), o.error.c_str());
}

void setUp()
{
    static bool ready = false;
    if (ready) return;
    ready = true;
    engine::setMessageEcho(false);
    if (!engine::plugins().isLoaded("strokeCleaver")) engine::plugins().load("strokeCleaver");
    engine::resetSession();
    // 316 x 316 quads over 6 x 6 units: 99,856 faces, 384 pixels across.
    run("meshPlane -w 6 -h 6 -sx 316 -sy 316 -n mesh1; viewCamera topCam; strokeCleaverContext; "
        "setToolTo strokeCleaverContext1; select -r mesh1; optionVar -iv ZR_drawSplitMinSampleSize 1");
}

// The stroke's sample k (k = 0 .. 40): 9 pixels apart, across the plane.
std::string at(int k)
{
    return std::to_string(140 + 9 * k) + " " + std::to_string(230 + (k % 2) * 3);
}

void pressAndDrag(int segments)
{
    run("toolEvent -press " + at(0));
    for (int k = 1; k <= segments; ++k) run("toolEvent -drag " + at(k));
}

void BM_StrokeDrag(benchmark::State& state)
{
    setUp();
    for (auto _ : state) {
        state.PauseTiming();
        run("toolEvent -press " + at(0));
        state.ResumeTiming();
        for (int k = 1; k <= 40; ++k) run("toolEvent -drag " + at(k));
        state.PauseTiming();
        run("toolEvent -delete; toolEvent -release " + at(40) + "; select -r mesh1");
        state.ResumeTiming();
    }
    // items_per_second is drags per second.
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_StrokeDrag)->Unit(benchmark::kMillisecond);

void BM_StrokeRelease(benchmark::State& state)
{
    setUp();
    for (auto _ : state) {
        state.PauseTiming();
        pressAndDrag(40);
        state.ResumeTiming();
        run("toolEvent -release " + at(40));
        state.PauseTiming();
        run("undo; select -r mesh1");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StrokeRelease)->Unit(benchmark::kMillisecond);

void BM_StrokeReleaseHostEdit(benchmark::State& state)
{
    setUp();
    // The text the release runs with display and undo on.
    pressAndDrag(40);
    engine::clearJournal();
    run("toolEvent -release " + at(40));
    std::string text;
    for (const engine::JournalEntry& e : engine::journal())
        if (e.display && e.undo) text = e.text;
    run("undo; select -r mesh1");
    // Run from outside a command, each statement is an undo entry of its own.
    std::string undoAll;
    for (size_t at = text.find(";\n"); at != std::string::npos; at = text.find(";\n", at + 1)) undoAll += "undo; ";
    undoAll += "select -r mesh1";
    for (auto _ : state) {
        run(text);
        state.PauseTiming();
        run(undoAll);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StrokeReleaseHostEdit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

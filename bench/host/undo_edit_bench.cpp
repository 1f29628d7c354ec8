// Edits with undo on: a script loop of 100,000 `setAttr` commands run as
// one text with undo on (each command is one undo entry), the way a user's
// script changes a scene.
//
// BM_SetAttrLoop: edits per second (items_per_second) and the memory the
// undo queue holds afterwards (undo_queue_bytes: heap in use after the loop
// minus heap in use once the queues are emptied again; bytes_per_edit).
// BM_SetAttrLoopNoticed: the same with one subscriber to change notices
// (each command's notice handed over after it).
#include "engine/Engine.h"
#include "engine/CommandDoor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

using namespace hevra;

namespace {

constexpr int kEdits = 100000;

size_t heapInUse()
{
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

bool ok(const engine::TextOutcome& o)
{
    if (o.status) return true;
    std::fprintf(stderr, "%s\n", o.error.c_str());
    return false;
}

void setAttrLoop(benchmark::State& state)
{
    engine::setMessageEcho(false);
    const std::string loop = "for ($i = 0; $i < " + std::to_string(kEdits) + "; $i++) setAttr t.translateX ($i * 0.5);";
    double queueBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::resetSession();
        engine::clearJournal();
        engine::clearMessages();
        if (!ok(engine::runText("createNode transform -n t;", "bench", false, false))) std::exit(1);
        state.ResumeTiming();
        if (!ok(engine::runText(loop, "bench", false, true))) std::exit(1);
        state.PauseTiming();
        if (engine::undoQueue().size() != static_cast<size_t>(kEdits)) {
            std::fprintf(stderr, "expected %d undo entries, found %zu\n", kEdits, engine::undoQueue().size());
            std::exit(1);
        }
        size_t after = heapInUse();
        engine::clearUndoQueues();
        size_t emptied = heapInUse();
        queueBytes = static_cast<double>(after) - static_cast<double>(emptied);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEdits);
    state.counters["undo_queue_bytes"] = queueBytes;
    state.counters["bytes_per_edit"] = queueBytes / kEdits;
}

void BM_SetAttrLoop(benchmark::State& state)
{
    setAttrLoop(state);
}

void BM_SetAttrLoopNoticed(benchmark::State& state)
{
    size_t seen = 0;
    int id = engine::subscribeChanges([&seen](const std::vector<scene::Change>& changes) { seen += changes.size(); });
    setAttrLoop(state);
    engine::unsubscribeChanges(id);
    // One notice per edit and one for the node each round makes.
    if (seen != static_cast<size_t>(state.iterations()) * (kEdits + 1)) {
        std::fprintf(stderr, "expected %lld notices, got %zu\n",
                     static_cast<long long>(state.iterations()) * (kEdits + 1), seen);
        std::exit(1);
    }
}

BENCHMARK(BM_SetAttrLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SetAttrLoopNoticed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// Box picks of mesh edges from the screen on a grid of 1,000,000 edges seen
// from topCam: the first pick after the camera moved (every edge projected)
// and later picks of a stroke segment's box (the projected edges kept).
#include "engine/ViewPicking.h"
#include "engine/Engine.h"

#include <hevra/HGlobal.h>
#include <hevra/HSelectionList.h>

#include <benchmark/benchmark.h>

using namespace hevra;

namespace {

void prepare()
{
    static bool done = false;
    if (done) return;
    done = true;
    // 706 x 706 quads: 998,284 edges filling the view of topCam.
    engine::runText("meshPlane -w 10 -h 7.5 -sx 706 -sy 706 -n grid; viewCamera topCam; select -r grid; hilite");
    HGlobal::setComponentSelectionMask(HSelectionMask(HSelectionMask::selectMaskMeshEdges));
    HGlobal::setSelectionMode(HGlobal::selectionModeComponent);
}

void BM_FirstBoxPick(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        engine::clearPickCache();
        HGlobal::selectFromScreen(300, 200, 326, 226);
    }
}
BENCHMARK(BM_FirstBoxPick)->Unit(benchmark::kMillisecond);

void BM_LaterBoxPick(benchmark::State& state)
{
    prepare();
    HGlobal::selectFromScreen(300, 200, 326, 226);
    int step = 0;
    for (auto _ : state) {
        short x = static_cast<short>(100 + (step * 24) % 400);
        HGlobal::selectFromScreen(x, 200, static_cast<short>(x + 26), 226);
        ++step;
    }
    HSelectionList list;
    HGlobal::getActiveSelectionList(list);
    state.counters["items"] = list.length();
}
BENCHMARK(BM_LaterBoxPick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

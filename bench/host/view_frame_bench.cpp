// One frame of the viewport: the scene of a 100,000-face sphere drawn
// through eyeCam at 640 x 480 with its hilite and selection, read back and
// XORed with the overlay (what the window paints).
#include "engine/ViewPicking.h"
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

using namespace hevra;

namespace {

void BM_ViewFrame100kFaces(benchmark::State& state)
{
    engine::runText("meshSphere -r 3 -sx 400 -sy 250 -n ball; viewCamera eyeCam; select -r ball; hilite");
    geometry::Image image;
    std::string error;
    if (!engine::viewPicture(image, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        engine::viewPicture(image, &error);
        benchmark::DoNotOptimize(image.bytes());
    }
    state.counters["faces"] = 400 * 250;
}
BENCHMARK(BM_ViewFrame100kFaces)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

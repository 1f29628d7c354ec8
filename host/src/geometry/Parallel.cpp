/*
 * Runs index ranges on TBB worker threads when they are large enough, and inline on the caller
 * otherwise. The parallel loops run inside an isolated arena, so the waiting caller does not pick
 * up unrelated tasks.
 */
#include "geometry/Parallel.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>

namespace hevra::geometry {

void forPieces(size_t n, size_t grain, const std::function<void(size_t, size_t)>& work)
{
    // A grain of 0 becomes 1, so blocked_range always gets a nonzero grain.
    grain = std::max<size_t>(grain, 1);
    if (n < 2 * grain) {
        if (n > 0) work(0, n);
        return;
    }
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, n, grain),
                          [&](const tbb::blocked_range<size_t>& r) { work(r.begin(), r.end()); });
    });
}

void forEach(size_t n, const std::function<void(size_t)>& work)
{
    if (n <= 1) {
        if (n == 1) work(0);
        return;
    }
    // A simple_partitioner keeps every index its own task rather than merging neighbours.
    tbb::this_task_arena::isolate([&] { tbb::parallel_for(size_t(0), n, work, tbb::simple_partitioner()); });
}

size_t pieceThreads()
{
    return static_cast<size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
}

}  // namespace hevra::geometry

// Polygon edits on large grids: a 10-face split across a row of quads and
// 100 edge collapses, each taken back between iterations (not timed). The
// undo record's size is reported as a counter.
#include "geometry/MeshEdits.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace hevra::geometry;

namespace {

// n by n unit quads; vertex (i, j) is j (n + 1) + i.
const Mesh& grid(int n)
{
    static std::map<int, std::unique_ptr<Mesh>> made;
    auto& m = made[n];
    if (!m) {
        std::vector<HPoint> points;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) points.emplace_back(i, j, 0);
        std::vector<int> counts(static_cast<size_t>(n) * n, 4), ids;
        ids.reserve(counts.size() * 4);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int a = j * (n + 1) + i;
                ids.insert(ids.end(), {a, a + 1, a + n + 2, a + n + 1});
            }
        m = std::make_unique<Mesh>();
        m->build(points, counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr);
    }
    return *m;
}

int edgeBetween(const Mesh& m, int a, int b)
{
    const MeshAdjacency& adj = m.adjacency();
    for (int e : adj.edgesOfVertex(a))
        if (m.edge(e).v0 == b || m.edge(e).v1 == b) return e;
    return -1;
}

// One split through 10 quads of row `row` (-1: the middle row, -2: the last row).
void splitRow(benchmark::State& state, int row)
{
    const int n = static_cast<int>(state.range(0));
    Mesh m = grid(n);
    const int j = row == -1 ? n / 2 : n - 1;
    std::vector<SplitPoint> path;
    for (int i = 0; i <= 10; ++i)
        path.push_back(SplitPoint::edgePoint(edgeBetween(m, j * (n + 1) + i, (j + 1) * (n + 1) + i), 0.5));
    size_t bytes = 0;
    for (auto _ : state) {
        MeshChange change;
        if (!splitPath(m, path, 1, change, nullptr)) state.SkipWithError("split failed");
        bytes = change.undo->bytes();
        state.PauseTiming();
        change.undo->revert(m);
        state.ResumeTiming();
    }
    state.counters["undoBytes"] = static_cast<double>(bytes);
    state.counters["faces"] = static_cast<double>(m.numFaces());
}

void BM_SplitMiddleRow(benchmark::State& state)
{
    splitRow(state, -1);
}
void BM_SplitLastRow(benchmark::State& state)
{
    splitRow(state, -2);
}

void BM_Collapse100Edges(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Mesh m = grid(n);
    std::vector<int> edges;
    for (int k = 0; k < 100; ++k) {
        const int j = (k * 7919) % (n - 2) + 1, i = (k * 104729) % (n - 2) + 1;
        edges.push_back(edgeBetween(m, j * (n + 1) + i, j * (n + 1) + i + 1));
    }
    size_t bytes = 0;
    for (auto _ : state) {
        MeshChange change;
        if (!collapseEdges(m, edges, change, nullptr)) state.SkipWithError("collapse failed");
        bytes = change.undo->bytes();
        state.PauseTiming();
        change.undo->revert(m);
        state.ResumeTiming();
    }
    state.counters["undoBytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_SplitMiddleRow)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitLastRow)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Collapse100Edges)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

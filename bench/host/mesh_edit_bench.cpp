// Polygon edits on large grids: a 10-face split across a row of quads and
// 100 edge collapses (on the grid without uvs and with one uv set), each
// taken back between iterations (not timed). The undo record's size is
// reported as a counter (and for the collapse the size of the index map the
// scene keeps with it). BM_SplitCommand runs the
// same split as command text with undo on (the scene's edit path: undo
// entry, change notice, counts) and undoes it untimed.
//
// The first edit of a mesh also builds what the mesh keeps for edits (its
// adjacency, room in its tables): the split benchmarks time the edits after
// one untimed split and its undo, and their First forms time only a first
// edit, each on a fresh copy of the grid (BM_SplitMiddleRowFirst) or on a
// newly made mesh (BM_SplitCommandFirst), made untimed.
#include "engine/CommandDoor.h"
#include "engine/Engine.h"
#include "geometry/edits/MeshEdits.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"

#include <hevra/HFnMesh.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <map>
#include <memory>

using namespace hevra;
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

// The grid with one uv set: each vertex's uv is its position over n.
const Mesh& uvGrid(int n)
{
    static std::map<int, std::unique_ptr<Mesh>> made;
    auto& m = made[n];
    if (!m) {
        m = std::make_unique<Mesh>(grid(n));
        std::vector<float> u, v;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                u.push_back(static_cast<float>(i) / n);
                v.push_back(static_cast<float>(j) / n);
            }
        std::vector<int> counts(static_cast<size_t>(n) * n, 4), ids;
        for (int f = 0; f < m->numFaces(); ++f) ids.insert(ids.end(), m->faceVertices(f), m->faceVertices(f) + 4);
        const int set = m->createUVSet("map1");
        if (!m->setUVs(set, std::move(u), std::move(v), nullptr) ||
            !m->assignUVs(set, counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr))
            std::abort();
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

// The path of a split through 10 quads of row `row` of an n by n grid (-1:
// the middle row, -2: the last row).
std::vector<SplitPoint> rowPath(const Mesh& m, int n, int row)
{
    const int j = row == -1 ? n / 2 : n - 1;
    std::vector<SplitPoint> path;
    for (int i = 0; i <= 10; ++i)
        path.push_back(SplitPoint::edgePoint(edgeBetween(m, j * (n + 1) + i, (j + 1) * (n + 1) + i), 0.5));
    return path;
}

// The split of `row`, after a first split and its undo (untimed).
void splitRow(benchmark::State& state, int row)
{
    const int n = static_cast<int>(state.range(0));
    Mesh m = grid(n);
    const std::vector<SplitPoint> path = rowPath(m, n, row);
    auto split = [&](MeshChange& change) {
        if (!splitPath(m, path, 1, change, nullptr)) state.SkipWithError("split failed");
    };
    {
        MeshChange first;
        split(first);
        first.undo->revert(m);
    }
    size_t bytes = 0;
    for (auto _ : state) {
        MeshChange change;
        split(change);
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

// The split of the middle row as the first edit of a fresh copy of the grid.
void BM_SplitMiddleRowFirst(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<SplitPoint> path;
    {
        Mesh m = grid(n);
        path = rowPath(m, n, -1);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<Mesh>(grid(n));
        state.ResumeTiming();
        MeshChange change;
        if (!splitPath(*m, path, 1, change, nullptr)) state.SkipWithError("split failed");
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["faces"] = static_cast<double>(grid(n).numFaces());
}

void BM_Collapse100Edges(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Mesh m = state.range(1) ? uvGrid(n) : grid(n);
    std::vector<int> edges;
    for (int k = 0; k < 100; ++k) {
        const int j = (k * 7919) % (n - 2) + 1, i = (k * 104729) % (n - 2) + 1;
        edges.push_back(edgeBetween(m, j * (n + 1) + i, j * (n + 1) + i + 1));
    }
    size_t bytes = 0, mapBytes = 0;
    for (auto _ : state) {
        MeshChange change;
        if (!collapseEdges(m, edges, change, nullptr)) state.SkipWithError("collapse failed");
        bytes = change.undo->bytes();
        mapBytes = change.map.vertices.bytes() + change.map.edges.bytes() + change.map.faces.bytes();
        state.PauseTiming();
        change.undo->revert(m);
        state.ResumeTiming();
    }
    state.counters["undoBytes"] = static_cast<double>(bytes);
    state.counters["mapBytes"] = static_cast<double>(mapBytes);
}

// A new session with "mesh1", an n by n grid made by HFnMesh::create; its
// mesh, or null when it could not be made.
const Mesh* gridSession(int n)
{
    engine::setMessageEcho(false);
    engine::resetSession();
    const Mesh& g = grid(n);
    static std::map<int, std::unique_ptr<HPointArray>> pointsOf;
    static std::map<int, std::pair<HIntArray, HIntArray>> facesOf;
    auto& points = pointsOf[n];
    auto& faces = facesOf[n];
    if (!points) {
        points = std::make_unique<HPointArray>();
        for (const HPoint& p : g.points()) points->append(p);
        for (int f = 0; f < g.numFaces(); ++f) {
            faces.first.append(g.faceSize(f));
            for (int k = 0; k < g.faceSize(f); ++k) faces.second.append(g.faceVertices(f)[k]);
        }
    }
    HFnMesh fn;
    HStatus st;
    fn.create(g.numVertices(), g.numFaces(), *points, faces.first, faces.second, HObject::kNullObj, &st);
    scene::Node* shape = scene::Scene::active().findNode("mesh1Shape");
    if (!st || !shape) return nullptr;
    return &scene::MeshShapeNode::of(shape)->mesh();
}

// The `polySplit` text of the middle row's split on "mesh1", whose mesh is g.
std::string splitText(const Mesh& g, int n)
{
    const int j = n / 2;
    std::string text = "polySplit";
    for (int i = 0; i <= 10; ++i)
        text += " -ep " + std::to_string(edgeBetween(g, j * (n + 1) + i, (j + 1) * (n + 1) + i)) + " 0.5";
    return text + " mesh1";
}

void runOrExit(const std::string& text)
{
    const engine::TextOutcome o = engine::runText(text, "bench", false, true);
    if (!o.status) {
        std::fprintf(stderr, "%s\n", o.error.c_str());
        std::exit(1);
    }
}

// The split of the middle row as `polySplit` text on "mesh1", after a first
// split and its undo (untimed).
void BM_SplitCommand(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Mesh* m = gridSession(n);
    if (!m) {
        state.SkipWithError("no mesh");
        return;
    }
    const std::string text = splitText(*m, n);
    runOrExit(text);
    runOrExit("undo");
    for (auto _ : state) {
        runOrExit(text);
        state.PauseTiming();
        runOrExit("undo");
        state.ResumeTiming();
    }
    state.counters["faces"] = static_cast<double>(m->numFaces());
    engine::resetSession();
}

// The same split as the first edit of a newly made mesh.
void BM_SplitCommandFirst(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Mesh* m = gridSession(n);  // every new grid numbers its edges alike
    if (!m) {
        state.SkipWithError("no mesh");
        return;
    }
    const std::string text = splitText(*m, n);
    for (auto _ : state) {
        state.PauseTiming();
        if (!gridSession(n)) {
            state.SkipWithError("no mesh");
            break;
        }
        state.ResumeTiming();
        runOrExit(text);
    }
    state.counters["faces"] = static_cast<double>(grid(n).numFaces());
    engine::resetSession();
}

}  // namespace

BENCHMARK(BM_SplitCommand)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitCommandFirst)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitMiddleRow)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitMiddleRowFirst)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitLastRow)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Collapse100Edges)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

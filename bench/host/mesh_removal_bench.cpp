// Edits that take elements out of a big mesh, on a grid of 1,000 x 1,000
// quads (1,000,000 faces) whose adjacency is built, as an artist's mesh is
// after a few edits:
//
// BM_Collapse, BM_Merge, BM_DeleteEdges: one edge collapse, one merge of
// the two ends of an edge, one deletion of the two edges beside a vertex
// (joining their faces; the vertex, left with two edges, goes too). Each
// takes out elements near the middle, so that about half of every table
// they renumber moves. The time of the edit (arg 0) or of its undo (arg 1).
// Counter x_bound: the median of that time over the median of the bound,
// moving by one element every table the edit renumbers (points, edges, the
// faces' starts and sizes, the vertex and edge ids of the face-vertices,
// the adjacency's runs and ids), timed with memmove in every iteration.
//
// BM_SplitAfterCollapse: a 10-face split through the middle row after an
// edge collapse and its undo (not timed); BM_Split the same split without
// them. Arg 1: the caches are evicted (a 256 MB block read) right before
// each timed split, so that both start from the same cold state; the
// collapse and its undo stream the whole mesh through the caches, which is
// what sets the two apart without the eviction.
//
// BM_FirstEdit: the same split (arg 0) or collapse (arg 1) as the
// first edit of a mesh just built (the build not timed), without or with
// (second arg 1) its adjacency built.
//
// BM_NewMeshRemovals: edge collapses (arg 0) or vertex merges (arg 1), as
// above, on a grid just made (the making not timed) whose adjacency no
// query built: the first edit (counter first_ms), then edits and undos in a
// row (later_ms: the median of the edits after the first, arg 1 = 0, or
// of the undos, arg 1 = 1); x_bound is later_ms over the bound of the mesh
// as those edits leave it.
//
// BM_AdjacencyBuild: building the adjacency of a grid just made (what a
// first removal edit would pay to look its neighbours up in it).
//
// BM_Build: making the grid (Mesh::build of its points and faces), first,
// while the process has no memory to reuse.
//
// BM_*Command: the same edits as command text with undo on, on the mesh of
// a shape ("mesh1"); arg 1 times the `undo` instead.
#include "engine/CommandDoor.h"
#include "engine/Engine.h"
#include "geometry/edits/MeshEdits.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"

#include <hevra/HFnMesh.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace hevra;
using namespace hevra::geometry;

namespace {

constexpr int kN = 1000;  // quads a side

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The points and faces of n by n unit quads; vertex (i, j) is j (n + 1) + i.
struct GridTables {
    std::vector<HPoint> points;
    std::vector<int> counts, ids;

    explicit GridTables(int n) : counts(static_cast<size_t>(n) * n, 4)
    {
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) points.emplace_back(i, j, 0);
        ids.reserve(counts.size() * 4);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int a = j * (n + 1) + i;
                ids.insert(ids.end(), {a, a + 1, a + n + 2, a + n + 1});
            }
    }
    void build(Mesh& m)
    {
        m.build(std::move(points), counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr);
    }
};

Mesh makeGrid(int n)
{
    Mesh m;
    GridTables(n).build(m);
    return m;
}

int vertexAt(int i, int j)
{
    return j * (kN + 1) + i;
}

int edgeBetween(const Mesh& m, int a, int b)
{
    for (int e : m.adjacency().edgesOfVertex(a))
        if (m.edge(e).v0 == b || m.edge(e).v1 == b) return e;
    return -1;
}

// The grid every benchmark edits (and gives back as it was), adjacency built.
Mesh& grid()
{
    static Mesh* m = nullptr;
    if (!m) {
        m = new Mesh(makeGrid(kN));
        m->adjacency();
    }
    return *m;
}

// The tables the change renumbers, one of each size (points, edges, the
// faces' starts and sizes, the vertex and edge ids of the face-vertices,
// the adjacency's runs and ids), as blocks to move by one element.
class RenumberBound {
public:
    RenumberBound(const Mesh& m, const MeshChange& change)
    {
        const bool v = !change.map.vertices.identity(), e = !change.map.edges.identity(),
                   f = !change.map.faces.identity();
        const size_t nV = static_cast<size_t>(m.numVertices()), nE = static_cast<size_t>(m.numEdges()),
                     nF = static_cast<size_t>(m.numFaces()), nFV = static_cast<size_t>(m.numFaceVertexSlots());
        auto add = [this](size_t bytes) { m_tables.emplace_back(bytes, 1); };
        if (v) {
            add(nV * sizeof(HPoint));
            add(nFV * sizeof(int));
        }
        if (e) {
            add(nE * sizeof(MeshEdge));
            add(nFV * sizeof(int));
        }
        if (f) add(2 * nF * sizeof(int));
        if (const MeshAdjacency* adj = m.adjacencyIfBuilt()) {
            // Keys of the vertex runs (start, count), of the edge runs, and
            // the ids of each kind the runs hold.
            if (v) add(4 * nV * sizeof(int));
            if (e) {
                add(2 * nE * sizeof(int));
                add(adj->vertexEdges.ids.size() * sizeof(int));
            }
            if (f) add((adj->vertexFaces.ids.size() + adj->edgeFaces.ids.size()) * sizeof(int));
        }
    }
    // Seconds to move every table by one element (memmove).
    double time()
    {
        auto t0 = std::chrono::steady_clock::now();
        for (auto& t : m_tables) std::memmove(t.data(), t.data() + 4, t.size() - 4);
        const double t = seconds(t0, std::chrono::steady_clock::now());
        benchmark::DoNotOptimize(m_tables.data());
        return t;
    }

private:
    std::vector<std::vector<char>> m_tables;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

using Edit = std::function<bool(Mesh&, MeshChange&, std::string*)>;

// Times the edit (or, with undoTimed, its undo) on the grid, and in each
// iteration also the bound of the mesh as the edit leaves it, so that load
// on the machine weighs on both alike: x_bound is the ratio of the medians.
void timeRemoval(benchmark::State& state, const Edit& edit)
{
    const bool undoTimed = state.range(0) != 0;
    Mesh& m = grid();
    m.adjacency();
    std::unique_ptr<RenumberBound> bound;
    {
        // One round first: the runs below are edits in a row.
        MeshChange change;
        if (!edit(m, change, nullptr)) {
            state.SkipWithError("edit failed");
            return;
        }
        bound = std::make_unique<RenumberBound>(m, change);
        bound->time();
        change.undo->revert(m);
    }
    std::vector<double> times, bounds;
    for (auto _ : state) {
        MeshChange change;
        std::string error;
        auto t0 = std::chrono::steady_clock::now();
        const bool ok = edit(m, change, &error);
        auto t1 = std::chrono::steady_clock::now();
        if (!ok) {
            state.SkipWithError(error.c_str());
            return;
        }
        change.undo->revert(m);
        auto t2 = std::chrono::steady_clock::now();
        const double t = undoTimed ? seconds(t1, t2) : seconds(t0, t1);
        state.SetIterationTime(t);
        times.push_back(t);
        bounds.push_back(bound->time());
    }
    state.counters["median_ms"] = median(times) * 1e3;
    state.counters["bound_ms"] = median(bounds) * 1e3;
    state.counters["x_bound"] = median(times) / median(bounds);
}

void BM_Collapse(benchmark::State& state)
{
    const int e = edgeBetween(grid(), vertexAt(kN / 2, kN / 2), vertexAt(kN / 2 + 1, kN / 2));
    timeRemoval(state, [e](Mesh& m, MeshChange& c, std::string* error) { return collapseEdges(m, {e}, c, error); });
}

void BM_Merge(benchmark::State& state)
{
    const int a = vertexAt(kN / 2, kN / 2), b = vertexAt(kN / 2 + 1, kN / 2);
    timeRemoval(state, [a, b](Mesh& m, MeshChange& c, std::string* error) {
        return mergeVertices(m, {a, b}, 2.0, HMatrix(), c, error);
    });
}

void BM_DeleteEdges(benchmark::State& state)
{
    const int c = vertexAt(kN / 2, kN / 2);
    const std::vector<int> edges = {edgeBetween(grid(), c, c - 1), edgeBetween(grid(), c, c + 1)};
    timeRemoval(
        state, [edges](Mesh& m, MeshChange& ch, std::string* error) { return deleteEdges(m, edges, true, ch, error); });
}

// The 10-face split through the middle row.
std::vector<SplitPoint> middleSplit(const Mesh& m)
{
    std::vector<SplitPoint> path;
    for (int i = 0; i <= 10; ++i)
        path.push_back(
            SplitPoint::edgePoint(edgeBetween(m, vertexAt(i + 100, kN / 2), vertexAt(i + 100, kN / 2 + 1)), 0.5));
    return path;
}

// Reads a block far larger than the caches, so that whatever ran before
// leaves nothing of the mesh in them (nor in the address translation).
void evictCaches()
{
    static std::vector<char>* block = nullptr;
    if (!block) block = new std::vector<char>(size_t(256) << 20, 1);
    unsigned sum = 0;
    for (size_t i = 0; i < block->size(); i += 64) sum += static_cast<unsigned char>((*block)[i]);
    benchmark::DoNotOptimize(sum);
}

// Arg 1: the caches are evicted right before each timed split.
void timeSplit(benchmark::State& state, bool collapseFirst)
{
    const bool evict = state.range(0) != 0;
    Mesh& m = grid();
    const std::vector<SplitPoint> path = middleSplit(m);
    const int e = edgeBetween(m, vertexAt(kN / 2, kN / 2 + 200), vertexAt(kN / 2 + 1, kN / 2 + 200));
    m.adjacency();
    {
        // One round first: the first edit of a mesh is timed apart.
        MeshChange c;
        if (splitPath(m, path, 1, c, nullptr)) c.undo->revert(m);
    }
    for (auto _ : state) {
        if (collapseFirst) {
            MeshChange c;
            if (!collapseEdges(m, {e}, c, nullptr)) state.SkipWithError("collapse failed");
            c.undo->revert(m);
        }
        if (evict) evictCaches();
        MeshChange change;
        auto t0 = std::chrono::steady_clock::now();
        const bool ok = splitPath(m, path, 1, change, nullptr);
        state.SetIterationTime(seconds(t0, std::chrono::steady_clock::now()));
        if (!ok) {
            state.SkipWithError("split failed");
            return;
        }
        change.undo->revert(m);
    }
}

void BM_Split(benchmark::State& state)
{
    timeSplit(state, false);
}
void BM_SplitAfterCollapse(benchmark::State& state)
{
    timeSplit(state, true);
}

// Arg 0: the split, 1: the collapse; with a second arg of 1 the mesh's
// adjacency is built first (not timed), as a tool's neighbour queries
// leave it.
void BM_FirstEdit(benchmark::State& state)
{
    const bool collapse = state.range(0) != 0, adjacencyBuilt = state.range(1) != 0;
    const std::vector<SplitPoint> path = middleSplit(grid());
    const int e = edgeBetween(grid(), vertexAt(kN / 2, kN / 2), vertexAt(kN / 2 + 1, kN / 2));
    for (auto _ : state) {
        Mesh m = makeGrid(kN);
        if (adjacencyBuilt) m.adjacency();
        MeshChange change;
        auto t0 = std::chrono::steady_clock::now();
        const bool ok = collapse ? collapseEdges(m, {e}, change, nullptr) : splitPath(m, path, 1, change, nullptr);
        state.SetIterationTime(seconds(t0, std::chrono::steady_clock::now()));
        if (!ok) state.SkipWithError("edit failed");
    }
}

void BM_NewMeshRemovals(benchmark::State& state)
{
    const bool merge = state.range(0) != 0, undoTimed = state.range(1) != 0;
    const int a = vertexAt(kN / 2, kN / 2), b = vertexAt(kN / 2 + 1, kN / 2);
    const int e = edgeBetween(grid(), a, b);
    auto edit = [&](Mesh& m, MeshChange& c) {
        return merge ? mergeVertices(m, {a, b}, 2.0, HMatrix(), c, nullptr) : collapseEdges(m, {e}, c, nullptr);
    };
    std::vector<double> firsts, later, bounds;
    for (auto _ : state) {
        Mesh m = makeGrid(kN);
        MeshChange change;
        auto t0 = std::chrono::steady_clock::now();
        if (!edit(m, change)) {
            state.SkipWithError("edit failed");
            return;
        }
        const double first = seconds(t0, std::chrono::steady_clock::now());
        firsts.push_back(first);
        RenumberBound bound(m, change);
        change.undo->revert(m);
        for (int round = 0; round < 6; ++round) {
            MeshChange c;
            t0 = std::chrono::steady_clock::now();
            const bool ok = edit(m, c);
            auto t1 = std::chrono::steady_clock::now();
            if (!ok) {
                state.SkipWithError("edit failed");
                return;
            }
            c.undo->revert(m);
            later.push_back(undoTimed ? seconds(t1, std::chrono::steady_clock::now()) : seconds(t0, t1));
            bounds.push_back(bound.time());
        }
        state.SetIterationTime(first);
    }
    state.counters["first_ms"] = median(firsts) * 1e3;
    state.counters["later_ms"] = median(later) * 1e3;
    state.counters["bound_ms"] = median(bounds) * 1e3;
    state.counters["x_bound"] = median(later) / median(bounds);
}

void BM_AdjacencyBuild(benchmark::State& state)
{
    for (auto _ : state) {
        Mesh m = makeGrid(kN);
        auto t0 = std::chrono::steady_clock::now();
        m.adjacency();
        state.SetIterationTime(seconds(t0, std::chrono::steady_clock::now()));
    }
}

void BM_Build(benchmark::State& state)
{
    for (auto _ : state) {
        GridTables tables(kN);
        Mesh m;
        auto t0 = std::chrono::steady_clock::now();
        tables.build(m);
        state.SetIterationTime(seconds(t0, std::chrono::steady_clock::now()));
    }
}

// ---------------------------------------------------------------------------
// The same edits as commands on "mesh1".

const Mesh* commandMesh()
{
    static const Mesh* made = nullptr;
    if (made) return made;
    engine::setMessageEcho(false);
    engine::resetSession();
    const Mesh& g = grid();
    HPointArray points;
    for (const HPoint& p : g.points()) points.append(p);
    HIntArray counts, ids;
    for (int f = 0; f < g.numFaces(); ++f) {
        counts.append(g.faceSize(f));
        for (int k = 0; k < g.faceSize(f); ++k) ids.append(g.faceVertices(f)[k]);
    }
    HFnMesh fn;
    HStatus st;
    fn.create(g.numVertices(), g.numFaces(), points, counts, ids, HObject::kNullObj, &st);
    scene::Node* shape = scene::Scene::active().findNode("mesh1Shape");
    if (!st || !shape) return nullptr;
    made = &scene::MeshShapeNode::of(shape)->mesh();
    made->adjacency();
    return made;
}

void timeCommand(benchmark::State& state, const std::string& text)
{
    const bool undoTimed = state.range(0) != 0;
    if (!commandMesh()) {
        state.SkipWithError("no mesh");
        return;
    }
    // One round first: the first edit of the shape's mesh is timed apart (BM_FirstEdit).
    if (engine::runText(text, "bench", false, true).status) engine::runText("undo", "bench", false, false);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine::TextOutcome o = engine::runText(text, "bench", false, true);
        auto t1 = std::chrono::steady_clock::now();
        const bool undone = o.status && engine::runText("undo", "bench", false, false).status;
        auto t2 = std::chrono::steady_clock::now();
        if (!undone) {
            std::fprintf(stderr, "%s\n", o.error.c_str());
            std::exit(1);
        }
        state.SetIterationTime(undoTimed ? seconds(t1, t2) : seconds(t0, t1));
    }
}

void BM_CollapseCommand(benchmark::State& state)
{
    const Mesh& g = grid();
    const int e = edgeBetween(g, vertexAt(kN / 2, kN / 2), vertexAt(kN / 2 + 1, kN / 2));
    timeCommand(state, "polyCollapseEdge -ch on mesh1.e[" + std::to_string(e) + "]");
}

void BM_MergeCommand(benchmark::State& state)
{
    timeCommand(state, "polyMergeVertex -d 2 -ch on mesh1.vtx[" + std::to_string(vertexAt(kN / 2, kN / 2)) + ":" +
                           std::to_string(vertexAt(kN / 2 + 1, kN / 2)) + "]");
}

void BM_DeleteEdgesCommand(benchmark::State& state)
{
    const Mesh& g = grid();
    const int c = vertexAt(kN / 2, kN / 2);
    timeCommand(state, "polyDelEdge -ch on -cv on mesh1.e[" + std::to_string(edgeBetween(g, c, c - 1)) + "] mesh1.e[" +
                           std::to_string(edgeBetween(g, c, c + 1)) + "]");
}

}  // namespace

BENCHMARK(BM_Build)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Collapse)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteEdges)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Split)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Split)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitAfterCollapse)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitAfterCollapse)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstEdit)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewMeshRemovals)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjacencyBuild)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollapseCommand)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeCommand)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteEdgesCommand)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

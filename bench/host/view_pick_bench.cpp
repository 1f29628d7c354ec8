// Picks from the screen.
//
// BM_FirstBoxPick, BM_LaterBoxPick: box picks of mesh edges on a grid of
// 1,000,000 edges seen from topCam: the first pick after the picks forgot
// what they keep (clearPickCache), and later picks of a stroke segment's
// box.
//
// On grids of n x n quads (arg 0: 316, about 100,000 faces; 1,000, a
// million) seen whole through eyeCam (perspective):
// BM_ClickPick: a click (selectFromScreen at a pixel, objects) on the mesh
// (arg 1 = 0) or on the background beside it (1).
// BM_FirstMarquee: a 40 x 40 pixel marquee right after the camera turned a
// little (the turn not timed), picking objects (arg 1 = 0) or the edges of
// the hilited grid (1).
// BM_FaceTreeBuild: building the mesh's face tree from nothing (also on
// smaller grids: 32, about 1,000 faces; 100, 10,000).
// BM_FirstClick: the first click on a newly made grid (`meshPlane`, not
// timed, in place of the last one), in a process that has already made,
// edited and picked other meshes (arg 1 = 0): what a person meets on a new
// mesh in a session; with arg 1 = 1, every kept block and the C library's
// free memory are given back before the grid is made, as in a new process
// (first_use_bench runs one).
// BM_ClickAfterEdit: the first click on the mesh after an edit of it (arg 1:
// 0 a point moved by `move`, 1 a 10-face `polySplit`, 2 a `polyCollapseEdge`,
// 3 the undo of a collapse, 4 a `polyDelEdge` joining two faces, which
// renumbers the faces after them), the edit not timed; its time is the counter
// "edit_ms". Each round ends where it began (the split and the collapse
// undone, the point moved back), the mesh's tree as the last click left it.
#include "engine/CommandDoor.h"
#include "engine/Engine.h"
#include "engine/Session.h"
#include "engine/ViewPicking.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"

#include <hevra/HGlobal.h>
#include <hevra/HSelectionList.h>

#include <benchmark/benchmark.h>
#include <bigblocks/BigBlocks.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#if __has_include("geometry/FaceTree.h")
#include "geometry/FaceTree.h"
#define HAVE_FACE_TREE 1
#endif

using namespace hevra;

namespace {

void prepare()
{
    static bool done = false;
    if (done) return;
    done = true;
    engine::resetSession();
    // 706 x 706 quads: 998,284 edges filling the view of topCam.
    engine::runText("meshPlane -w 10 -h 7.5 -sx 706 -sy 706 -n grid; viewCamera topCam; select -r grid; hilite");
    HGlobal::setComponentSelectionMask(HSelectionMask(HSelectionMask::selectMaskMeshEdges));
    HGlobal::setSelectionMode(HGlobal::selectionModeComponent);
}

void BM_FirstBoxPick(benchmark::State& state)
{
    prepare();
    HGlobal::selectFromScreen(300, 200, 326, 226);  // the face tree is built once per change of the mesh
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

// A grid of n x n quads, 10 units a side, seen through eyeCam; the pixels
// of a click on it and of one beside it.
struct GridView {
    int n = 0;
    short onX = 0, onY = 0, offX = 0, offY = 0;
};

const GridView& gridView(int n)
{
    static GridView view;
    if (view.n == n) return view;
    engine::setMessageEcho(false);
    engine::resetSession();
    const std::string side = std::to_string(n);
    engine::runText("meshPlane -w 10 -h 10 -sx " + side + " -sy " + side + " -n grid; viewCamera eyeCam");
    view = GridView{};
    view.n = n;
    view.onX = 320, view.onY = 240;
    // The background: the first pixel along the bottom row no face covers.
    for (short x = 0; x < 640 && !view.offX; x += 8)
        if (!engine::pickMeshAt(x, 2)) view.offX = x, view.offY = 2;
    HGlobal::setObjectSelectionMask(HSelectionMask(HSelectionMask::selectMaskMeshes));
    return view;
}

int gridSide(const benchmark::State& state)
{
    return static_cast<int>(state.range(0));
}

void BM_ClickPick(benchmark::State& state)
{
    const GridView& view = gridView(gridSide(state));
    HGlobal::setSelectionMode(HGlobal::selectionModeObject);
    const bool background = state.range(1) == 1;
    const short x = background ? view.offX : view.onX, y = background ? view.offY : view.onY;
    HGlobal::selectFromScreen(x, y);  // the face tree is built once per change of the mesh
    for (auto _ : state) HGlobal::selectFromScreen(x, y);
    HSelectionList list;
    HGlobal::getActiveSelectionList(list);
    state.counters["picked"] = list.length();
}
BENCHMARK(BM_ClickPick)->ArgsProduct({{316, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_FirstMarquee(benchmark::State& state)
{
    gridView(gridSide(state));
    const bool edges = state.range(1) == 1;
    engine::runText(edges ? "select -r grid; hilite" : "select -cl");
    if (edges) {
        HGlobal::setComponentSelectionMask(HSelectionMask(HSelectionMask::selectMaskMeshEdges));
        HGlobal::setSelectionMode(HGlobal::selectionModeComponent);
    } else {
        HGlobal::setSelectionMode(HGlobal::selectionModeObject);
    }
    HGlobal::selectFromScreen(300, 220, 340, 260);
    int turn = 1;
    for (auto _ : state) {
        std::string error;
        engine::navigateCamera(engine::Navigation::orbit, turn, 0, &error);
        turn = -turn;
        auto t0 = std::chrono::steady_clock::now();
        HGlobal::selectFromScreen(300, 220, 340, 260);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    HSelectionList list;
    HGlobal::getActiveSelectionList(list);
    state.counters["items"] = list.length();
}
BENCHMARK(BM_FirstMarquee)->ArgsProduct({{316, 1000}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond);

void runOrExit(const std::string& text)
{
    const engine::TextOutcome o = engine::runText(text, "bench", false, true);
    if (!o.status) {
        std::fprintf(stderr, "%s: %s\n", text.c_str(), o.error.c_str());
        std::exit(1);
    }
}

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The edits of BM_ClickAfterEdit on the grid of gridView(n), near its centre.
struct GridEdits {
    std::string move, moveBack, split, collapse, deleteEdge;
};

GridEdits gridEdits(int n)
{
    const geometry::Mesh& mesh = scene::MeshShapeNode::of(scene::Scene::active().findNode("gridShape"))->current();
    // The vertex nearest to (x, 0, z) and the edge between two vertices.
    auto vertexNear = [&](double x, double z) {
        int best = 0;
        double bestD = 1e300;
        for (int v = 0; v < mesh.numVertices(); ++v) {
            const HPoint& p = mesh.point(v);
            const double d = (p.x - x) * (p.x - x) + p.y * p.y + (p.z - z) * (p.z - z);
            if (d < bestD) best = v, bestD = d;
        }
        return best;
    };
    auto edgeBetween = [&](int a, int b) {
        for (int e = 0; e < mesh.numEdges(); ++e)
            if ((mesh.edge(e).v0 == a && mesh.edge(e).v1 == b) || (mesh.edge(e).v0 == b && mesh.edge(e).v1 == a))
                return e;
        return -1;
    };
    const double step = 10.0 / n;
    GridEdits edits;
    const std::string centre = "grid.vtx[" + std::to_string(vertexNear(0, 0)) + "]";
    edits.move = "move -r -os 0 0.3 0 " + centre;
    edits.moveBack = "move -r -os 0 -0.3 0 " + centre;
    edits.split = "polySplit";
    for (int i = 0; i <= 10; ++i) {
        const double x = (i - 5) * step;
        edits.split += " -ep " + std::to_string(edgeBetween(vertexNear(x, 0), vertexNear(x, step))) + " 0.5";
    }
    edits.split += " grid";
    edits.collapse =
        "polyCollapseEdge grid.e[" + std::to_string(edgeBetween(vertexNear(0, 0), vertexNear(step, 0))) + "]";
    edits.deleteEdge = "polyDelEdge grid.e[" + std::to_string(edgeBetween(vertexNear(0, 0), vertexNear(0, step))) + "]";
    return edits;
}

void BM_ClickAfterEdit(benchmark::State& state)
{
    const GridView& view = gridView(gridSide(state));
    HGlobal::setSelectionMode(HGlobal::selectionModeObject);
    const GridEdits edits = gridEdits(gridSide(state));
    const int kind = static_cast<int>(state.range(1));
    const std::string& edit = kind == 0   ? edits.move
                              : kind == 1 ? edits.split
                              : kind == 4 ? edits.deleteEdge
                                          : edits.collapse;
    const std::string& back = kind == 0 ? edits.moveBack : std::string("undo");
    auto click = [&] { HGlobal::selectFromScreen(view.onX, view.onY); };
    // A first round, untimed: the first edit of the mesh and the first click.
    runOrExit(edit);
    click();
    runOrExit(back);
    click();
    double editSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        runOrExit(edit);
        double editTime = secondsSince(t0);
        double clickTime = 0;
        if (kind != 3) {
            t0 = std::chrono::steady_clock::now();
            click();
            clickTime = secondsSince(t0);
        } else {
            click();
        }
        t0 = std::chrono::steady_clock::now();
        runOrExit(back);
        if (kind == 3) editTime = secondsSince(t0);
        if (kind == 3) {
            t0 = std::chrono::steady_clock::now();
            click();
            clickTime = secondsSince(t0);
        } else {
            click();
        }
        editSeconds += editTime;
        state.SetIterationTime(clickTime);
    }
    HSelectionList list;
    HGlobal::getActiveSelectionList(list);
    state.counters["picked"] = list.length();
    state.counters["edit_ms"] = state.iterations() ? 1e3 * editSeconds / static_cast<double>(state.iterations()) : 0;
}
// A fixed count: the untimed edits would make a count worked out from the
// clicks' time run for minutes.
BENCHMARK(BM_ClickAfterEdit)
    ->ArgsProduct({{316, 1000}, {0, 1, 2, 3, 4}})
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

void BM_FirstClick(benchmark::State& state)
{
    const int n = gridSide(state);
    const GridView& view = gridView(n);
    HGlobal::setSelectionMode(HGlobal::selectionModeObject);
    const std::string side = std::to_string(n);
    const std::string remake = "meshPlane -w 10 -h 10 -sx " + side + " -sy " + side + " -n grid";
    const bool givenBack = state.range(1) == 1;
    // Other work first: a click, an edit and its undo, a click after it.
    const GridEdits edits = gridEdits(n);
    HGlobal::selectFromScreen(view.onX, view.onY);
    runOrExit(edits.split);
    HGlobal::selectFromScreen(view.onX, view.onY);
    runOrExit("undo");
    for (auto _ : state) {
        // Without undo: the queue would keep every grid.
        if (!engine::runText("delete grid").status) {
            state.SkipWithError("no grid");
            return;
        }
        if (givenBack) {
            bigblocks::letGoOfKept();
            ::malloc_trim(0);
        }
        if (!engine::runText(remake).status) {
            state.SkipWithError("no grid");
            return;
        }
        auto t0 = std::chrono::steady_clock::now();
        HGlobal::selectFromScreen(view.onX, view.onY);
        state.SetIterationTime(secondsSince(t0));
    }
    HSelectionList list;
    HGlobal::getActiveSelectionList(list);
    state.counters["picked"] = list.length();
}
BENCHMARK(BM_FirstClick)
    ->ArgsProduct({{316, 1000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

#ifdef HAVE_FACE_TREE
void BM_FaceTreeBuild(benchmark::State& state)
{
    gridView(gridSide(state));
    const geometry::Mesh& mesh = scene::MeshShapeNode::of(scene::Scene::active().findNode("gridShape"))->current();
    for (auto _ : state) {
        geometry::FaceTree tree;
        auto t0 = std::chrono::steady_clock::now();
        tree.build(mesh);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
BENCHMARK(BM_FaceTreeBuild)->Arg(32)->Arg(100)->Arg(316)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();

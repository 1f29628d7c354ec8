// Reading meshes: the adjacency build and a full HItMeshPolygon walk
// (points, normals, uvs) of a 1,000,000-face grid beside a plain loop over
// the mesh arrays doing the same reads; rays against a 100,000-face sphere
// (HFnMesh::intersect); renderScene of a 1,000,000-triangle grid.
#include "engine/Engine.h"
#include "geometry/Primitives.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "scene/MeshData.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "view/SceneDraw.h"

#include <hevra/HFnMesh.h>
#include <hevra/HItMeshPolygon.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace hevra;

namespace {

// 1000 x 1000 quads with uvs.
std::shared_ptr<geometry::Mesh> bigGrid()
{
    // Made on the first call and shared by every benchmark below; the shared pointer lets
    // makeMeshData hold the same mesh.
    static auto mesh = std::make_shared<geometry::Mesh>(geometry::makePlane(10, 10, 1000, 1000));
    return mesh;
}

void BM_AdjacencyBuild(benchmark::State& state)
{
    // A copy, so marking its topology changed in the loop leaves the shared grid as it was for the
    // other benchmarks.
    geometry::Mesh mesh = *bigGrid();
    for (auto _ : state) {
        // Each iteration marks the topology changed and then asks for the adjacency, so what is
        // timed is a rebuild rather than a cached lookup.
        mesh.topologyChanged();
        benchmark::DoNotOptimize(&mesh.adjacency());
    }
    state.counters["faces"] = mesh.numFaces();
}
BENCHMARK(BM_AdjacencyBuild)->Unit(benchmark::kMillisecond);

void BM_PolygonWalk(benchmark::State& state)
{
    HObject data = scene::makeMeshData(bigGrid());
    HPointArray points;
    HVectorArray normals;
    HFloatArray u, v;
    double sum = 0.0;
    for (auto _ : state) {
        // A new iterator per iteration, so every pass walks all faces from the first.
        HItMeshPolygon it(data);
        for (; !it.isDone(); it.next()) {
            it.getPoints(points);
            it.getNormals(normals);
            it.getUVs(u, v);
            // Adding the first point, normal and u of each face keeps the reads from being
            // dropped; the buffers are reused from face to face.
            sum += points[0].x + normals[0].z + u[0];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["faces"] = bigGrid()->numFaces();
}
BENCHMARK(BM_PolygonWalk)->Unit(benchmark::kMillisecond);

// The same reads straight from the mesh's arrays.
void BM_PlainLoop(benchmark::State& state)
{
    const geometry::Mesh& m = *bigGrid();
    std::vector<HPoint> points;
    std::vector<HVector> normals;
    std::vector<float> u, v;
    double sum = 0.0;
    for (auto _ : state) {
        // Looked up in every iteration, as the iterator does its own lookups while walking.
        const geometry::UVSet& s = m.uvSet(m.currentUVSet());
        for (int f = 0; f < m.numFaces(); ++f) {
            // start is where the face's slots begin in the face-vertex tables; faceVertexUV is
            // indexed by start + k to find each corner's uv id.
            const int n = m.faceSize(f), start = m.faceOffset(f);
            const int* fv = m.faceVertices(f);
            // Resizing per face mirrors the iterator filling arrays sized to each face.
            points.resize(static_cast<size_t>(n));
            normals.resize(static_cast<size_t>(n));
            u.resize(static_cast<size_t>(n));
            v.resize(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) {
                points[static_cast<size_t>(k)] = m.point(fv[k]);
                normals[static_cast<size_t>(k)] = m.faceVertexNormal(f, k);
                const int id = s.faceVertexUV[static_cast<size_t>(start + k)];
                u[static_cast<size_t>(k)] = s.u[static_cast<size_t>(id)];
                v[static_cast<size_t>(k)] = s.v[static_cast<size_t>(id)];
            }
            sum += points[0].x + normals[0].z + u[0];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["faces"] = m.numFaces();
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

void BM_Intersect(benchmark::State& state)
{
    // 400 by 250 divisions: 100,000 faces.
    HObject data = scene::makeMeshData(std::make_shared<geometry::Mesh>(geometry::makeSphere(1.0, 400, 250)));
    HFnMesh fn(data);
    // A fixed seed, so every run casts the same rays.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-0.9, 0.9);
    HPointArray hits;
    HIntArray faces;
    int64_t hitCount = 0;
    for (auto _ : state) {
        // Each ray starts at z = 5 with x and y in [-0.9, 0.9] and points down -z; hitCount counts
        // only the rays that hit.
        HPoint source(spread(random), spread(random), 5.0);
        if (fn.intersect(source, HVector(0, 0, -1), hits, 1e-9, HSpace::spaceObject, &faces)) ++hitCount;
    }
    state.counters["faces"] = fn.numPolygons();
    // Iterations are rays, and kIsRate divides the count by the elapsed time, giving rays per
    // second.
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(hitCount);
}
BENCHMARK(BM_Intersect)->Unit(benchmark::kMillisecond);

void BM_RenderScene(benchmark::State& state)
{
    // A fresh session, so nothing from earlier benchmarks is drawn.
    engine::resetSession();
    scene::Scene& sc = scene::Scene::active();
    scene::Node* t = scene::createDagNode(sc, "transform", nullptr, "grid");
    // 708 x 708 quads: 1,002,528 triangles.
    scene::edit::ShapeGeometry geometry;
    geometry.mesh = std::make_shared<geometry::Mesh>(geometry::makePlane(6, 6, 708, 708));
    scene::Node* shape = nullptr;
    std::string error;
    {
        scene::Unrecorded sdk;
        if (!scene::edit::createDagNode("mesh", t, "gridShape", &shape, &error, std::move(geometry))) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    geometry::Image image;
    view::DrawOptions options;
    // Arg 1 draws wireframe, arg 0 does not.
    options.wire = state.range(0) != 0;
    for (auto _ : state) {
        // Renders from "eyeCam" at 1024 x 768 into the same image each iteration; a failure ends
        // the run with the error.
        if (!view::renderScene(sc, sc.findNode("eyeCam"), 1024, 768, options, image, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    // Two triangles per quad: 2 x 708 x 708 = 1,002,528.
    state.counters["triangles"] = 2.0 * 708 * 708;
    // Clears the session again, so the grid does not stay behind for the benchmarks that follow.
    engine::resetSession();
}
BENCHMARK(BM_RenderScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

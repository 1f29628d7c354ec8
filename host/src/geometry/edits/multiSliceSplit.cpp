// Parallel cuts along a chain of edges.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/Toolkit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace hevra::geometry {

namespace {

// An end counts as snapped only when it names an edge (non-negative id) and its parameter lies
// exactly on one of that edge's ends; any other end adds no vertex to the slices.
bool snapped(int edge, double t)
{
    return edge >= 0 && (t == 0.0 || t == 1.0);
}

}  // namespace

// Fills params[k][j] with the parameter along cut.edges[k] for slice j, and checks every input
// before anything is written.
bool multiSliceParameters(const Mesh& mesh, const MultiSlice& cut, std::vector<std::vector<double>>& params,
                          std::string* error)
{
    if (cut.slices < 1) return editFailed(error, "The number of slices must be at least 1.");
    if (cut.subdivisions < 1) return editFailed(error, "The number of subdivisions must be at least 1.");
    if (!std::isfinite(cut.dropoffPower)) return editFailed(error, "The drop-off power must be a finite number.");
    const size_t m = cut.edges.size();
    // All five per-edge lists are indexed by the same k below, so any length mismatch fails here.
    if (cut.vertex0.size() != m || cut.sideA.size() != m || cut.sideB.size() != m || cut.t.size() != m)
        return editFailed(error, "The edge, vertex, side and parameter lists must have the same length (" +
                                     std::to_string(m) + " edges).");
    for (size_t k = 0; k < m; ++k) {
        const int e = cut.edges[k];
        if (e < 0 || e >= mesh.numEdges())
            return editFailed(error, "Edge " + std::to_string(e) + " does not exist (the mesh has " +
                                         std::to_string(mesh.numEdges()) + " edges).");
        const MeshEdge edge = mesh.edge(e);
        const bool sides = (cut.sideA[k] == edge.v0 && cut.sideB[k] == edge.v1) ||
                           (cut.sideA[k] == edge.v1 && cut.sideB[k] == edge.v0);
        // vertex0 must be the edge's v0, and sideA and sideB must be its two ends in either order,
        // because sigma below compares sideA with vertex0.
        if (cut.vertex0[k] != edge.v0 || !sides)
            return editFailed(error, "Edge " + std::to_string(e) + " runs from vertex " + std::to_string(edge.v0) +
                                         " to " + std::to_string(edge.v1) + "; its listed vertices do not match.");
        if (!std::isfinite(cut.t[k]) || cut.t[k] < 0.0 || cut.t[k] > 1.0)
            return editFailed(error, "The parameter on edge " + std::to_string(e) + " must be a number from 0 to 1.");
    }
    // A negative start or end edge means that end is absent; only ids at or past numEdges fail,
    // and the parameter is checked only when an edge is given.
    for (auto end : {std::make_pair(cut.startEdge, cut.startT), std::make_pair(cut.endEdge, cut.endT)}) {
        if (end.first >= mesh.numEdges())
            return editFailed(error, "Edge " + std::to_string(end.first) + " does not exist (the mesh has " +
                                         std::to_string(mesh.numEdges()) + " edges).");
        if (end.first >= 0 && !std::isfinite(end.second))
            return editFailed(error, "The parameter on edge " + std::to_string(end.first) + " must be finite.");
    }
    // The product is done in long long so that it cannot overflow int; it allows one new vertex
    // per slice and subdivision for each chain edge and each of the two ends.
    if (mesh.numVertices() + (static_cast<long long>(m) + 2) * cut.slices * cut.subdivisions > kMaxEditVertices)
        return editFailed(error, "The split would make more than 16000000 vertices.");

    const bool snapStart = snapped(cut.startEdge, cut.startT), snapEnd = snapped(cut.endEdge, cut.endT);
    const int n = cut.slices;
    std::vector<double> d(m, 0.0);
    double dmax = 0.0;
    // d[k] is the number of chain steps to the nearest snapped end: k+1 from the start and m-k
    // from the end. With m=4 and both ends snapped, d is 1,2,2,1 and dmax is 2; with neither end
    // snapped, d stays infinite and f below is 1.
    for (size_t k = 0; k < m; ++k) {
        double best = std::numeric_limits<double>::infinity();
        if (snapStart) best = std::min(best, static_cast<double>(k + 1));
        if (snapEnd) best = std::min(best, static_cast<double>(m - k));
        d[k] = best;
        if (std::isfinite(best)) dmax = std::max(dmax, best);
    }
    params.assign(m, std::vector<double>(static_cast<size_t>(n)));
    for (size_t k = 0; k < m; ++k) {
        const double t = cut.t[k];
        // With sigma, a higher j moves x toward v1 when sideA is v0 and toward v0 when sideA is
        // v1, so slice j lies on the same side on every edge.
        const double sigma = cut.sideA[k] == cut.vertex0[k] ? 1.0 : -1.0;
        // The spacing leaves room for n slices between t and the nearer end of the edge: with
        // t=0.5 and n=3, g=0.25 and the offsets -1,0,1 give 0.25, 0.5, 0.75.
        const double g = 2.0 * std::min(t, 1.0 - t) / (n + 1);
        // Near a snapped end the spread shrinks by (d/dmax)^power, with the power clamped at 0;
        // with d=1, dmax=2 and power 1, f=0.5, so the slices close in on the snapped vertex.
        const double f =
            (snapStart || snapEnd) && dmax > 0.0 ? std::pow(d[k] / dmax, std::max(cut.dropoffPower, 0.0)) : 1.0;
        for (int j = 0; j < n; ++j) {
            const double x = t + sigma * g * f * (j - (n - 1) / 2.0);
            // The clamp keeps every parameter in [0,1] when rounding pushes x past an end.
            params[k][static_cast<size_t>(j)] = std::min(1.0, std::max(0.0, x));
        }
    }
    // A last edge equal to the first closes every slice where it began.
    if (m > 1 && cut.edges.back() == cut.edges.front()) params.back() = params.front();
    return true;
}

bool multiSliceSplit(Mesh& mesh, const MultiSlice& cut, MeshChange& change, std::string* error)
{
    std::vector<std::vector<double>> params;
    // On a validation failure the function returns before the editor exists, so the mesh is
    // untouched.
    if (!multiSliceParameters(mesh, cut, params, error)) return false;
    const size_t m = cut.edges.size();
    const int n = cut.slices;
    MeshEditor ed(mesh);
    std::vector<int> wantVertices;
    // The vertices of both end edges and of every chain edge are gathered so that one prefetch
    // call covers everything the cuts read.
    for (auto end : {std::make_pair(cut.startEdge, cut.startT), std::make_pair(cut.endEdge, cut.endT)})
        if (end.first >= 0) {
            wantVertices.push_back(mesh.edge(end.first).v0);
            wantVertices.push_back(mesh.edge(end.first).v1);
        }
    for (int e : cut.edges) {
        wantVertices.push_back(mesh.edge(e).v0);
        wantVertices.push_back(mesh.edge(e).v1);
    }
    ed.prefetch(cut.edges, wantVertices);
    EdgePoints edgePoints(ed);
    FaceCutter cutter(ed);
    // Returns -1 for an unsnapped end; otherwise it gets the end's vertex from edgePoints and
    // records its origin with the cutter, just as the chain points do.
    auto endVertex = [&](int edge, double t) {
        if (!snapped(edge, t)) return -1;
        const int v = edgePoints.vertex(edge, t);
        cutter.setOrigin(v, edgePoints.origin(edge, t));
        return v;
    };
    const int start = endVertex(cut.startEdge, cut.startT);
    std::vector<std::vector<int>> ids(m, std::vector<int>(static_cast<size_t>(n)));
    for (size_t k = 0; k < m; ++k)
        for (int j = 0; j < n; ++j) {
            const double t = params[k][static_cast<size_t>(j)];
            const int v = edgePoints.vertex(cut.edges[k], t);
            cutter.setOrigin(v, edgePoints.origin(cut.edges[k], t));
            ids[k][static_cast<size_t>(j)] = v;
        }
    const int end = endVertex(cut.endEdge, cut.endT);
    // Called once, after every start, chain and end point has been requested.
    edgePoints.insert();

    // Slices that collapse to the same vertex list, for example when clamped or converging
    // parameters meet at a snapped end, are cut only once.
    std::set<std::vector<int>> done;
    for (int j = 0; j < n; ++j) {
        std::vector<int> slice;
        auto add = [&](int v) {
            // Absent ends (-1) and a repeat of the previous id are dropped, so no cut runs from a
            // vertex to itself.
            if (v >= 0 && (slice.empty() || slice.back() != v)) slice.push_back(v);
        };
        add(start);
        for (size_t k = 0; k < m; ++k) add(ids[k][static_cast<size_t>(j)]);
        add(end);
        if (!done.insert(slice).second) continue;
        for (size_t i = 0; i + 1 < slice.size(); ++i)
            if (!cutter.cut(slice[i], slice[i + 1], {}, -1, cut.subdivisions, error)) return false;
    }
    return ed.commit(change, error);
}

}  // namespace hevra::geometry

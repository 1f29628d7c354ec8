// Inserting vertices on edges and cutting faces: split paths, edge
// subdivision and parallel slices.
#include "geometry/MeshEdits.h"
#include "geometry/edits/EditSteps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>

namespace hevra::geometry {

// Stores the text only when a destination is given, and returns false so callers can return its
// result directly.
bool editFailed(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
    return false;
}

namespace {

// No clamping: t = 0 gives a, t = 1 gives b, and values outside that range extrapolate.
HPoint lerp(const HPoint& a, const HPoint& b, double t)
{
    return HPoint(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

bool contains(const std::vector<int>& list, int x)
{
    return std::find(list.begin(), list.end(), x) != list.end();
}

}  // namespace

// points holds (t, new vertex) pairs sorted by ascending t from old.v0 to old.v1. Edge e is
// shortened to end at the first point, and new edges chain the remaining points to old.v1, so
// piece[i] is the i-th segment from v0. Example: with k = 2, piece = {e: v0-p0, new: p0-p1, new:
// p1-v1}. Each face that holds e then gets the new corners, uvs and colours spliced in after e's
// start corner.
void insertEdgeVertices(MeshEditor& ed, int e, const std::vector<std::pair<double, int>>& points)
{
    if (points.empty()) return;
    const MeshEdge old = ed.edge(e);
    const int k = static_cast<int>(points.size());
    std::vector<int> piece(static_cast<size_t>(k) + 1);
    piece[0] = e;
    // e keeps its id and smooth flag; only its far end moves to the first point.
    ed.setEdge(e, MeshEdge{old.v0, points[0].second, old.smooth});
    for (int i = 1; i <= k; ++i)
        piece[static_cast<size_t>(i)] = ed.addEdge(points[static_cast<size_t>(i) - 1].second,
                                                   i < k ? points[static_cast<size_t>(i)].second : old.v1, old.smooth);
    // New uv ids per (set, end ids, point): faces that shared both ends share the new ones.
    std::map<std::tuple<int, int, int, int>, int> made;
    for (int f : ed.facesOfEdge(e)) {
        FaceLoop& loop = ed.editFace(f);
        int pos = -1;
        // If e occurs more than once in the loop, the last position wins.
        for (int i = 0; i < loop.size(); ++i)
            if (loop.edges[static_cast<size_t>(i)] == e) pos = i;
        // Faces whose loop no longer holds e are skipped.
        if (pos < 0) continue;
        // The loop walks e either from v0 to v1 (forward) or from v1 to v0, and the points must be
        // inserted in the loop's direction.
        const bool forward = loop.verts[static_cast<size_t>(pos)] == old.v0;
        const int sets = static_cast<int>(loop.uvs.size());
        std::vector<int> verts, edges;
        std::vector<std::vector<int>> uvs(static_cast<size_t>(sets));
        std::vector<std::vector<float>> colors(loop.colors.size());
        for (int n = 0; n < k; ++n) {
            // Example with k = 2 and a backward loop: n = 0 takes i = 1, the point nearest v1.
            const int i = forward ? n : k - 1 - n;  // point index in edge order
            verts.push_back(points[static_cast<size_t>(i)].second);
            // Going forward, the edge after point i runs on to point i + 1 (piece[i + 1]); going
            // backward, it runs toward v0 (piece[i]).
            edges.push_back(forward ? piece[static_cast<size_t>(i) + 1] : piece[static_cast<size_t>(i)]);
            for (int s = 0; s < sets; ++s) {
                const std::vector<int>& ids = loop.uvs[static_cast<size_t>(s)];
                int a = ids[static_cast<size_t>(pos)], b = ids[static_cast<size_t>(loop.next(pos))];
                // After the swap, a is the uv at v0 and b the uv at v1, so t interpolates from the
                // v0 side in both directions.
                if (!forward) std::swap(a, b);
                int id = -1;
                // If either end has no uv (-1), the new corner gets none.
                if (a >= 0 && b >= 0) {
                    // Faces that use the same uv ids at both ends reuse one new uv id, which keeps
                    // them joined. Across a seam the ids differ, so each side gets its own.
                    auto key = std::make_tuple(s, a, b, i);
                    auto it = made.find(key);
                    if (it != made.end()) {
                        id = it->second;
                    } else {
                        const auto ua = ed.uv(s, a), ub = ed.uv(s, b);
                        const double t = points[static_cast<size_t>(i)].first;
                        id = ed.addUV(s, static_cast<float>(ua.first + (ub.first - ua.first) * t),
                                      static_cast<float>(ua.second + (ub.second - ua.second) * t));
                        made.emplace(key, id);
                    }
                }
                uvs[static_cast<size_t>(s)].push_back(id);
            }
            // Colours along the edge, where both ends have one.
            for (size_t c = 0; c < loop.colors.size(); ++c) {
                const float* a = loop.colors[c].data() + 4 * pos;
                const float* b = loop.colors[c].data() + 4 * loop.next(pos);
                if (!forward) std::swap(a, b);
                // A colour with all four channels equal to -1 means the corner has no colour.
                const bool set = !(a[0] == -1 && a[1] == -1 && a[2] == -1 && a[3] == -1) &&
                                 !(b[0] == -1 && b[1] == -1 && b[2] == -1 && b[3] == -1);
                const double t = points[static_cast<size_t>(i)].first;
                for (int ch = 0; ch < 4; ++ch)
                    colors[c].push_back(set ? static_cast<float>(a[ch] + (b[ch] - a[ch]) * t) : -1.0f);
            }
        }
        // In a backward loop slot pos ran from v1 to v0; it must now run from v1 to the last
        // point, which is piece[k]. In a forward loop piece[0] is e itself, so the slot is
        // unchanged.
        if (!forward) loop.edges[static_cast<size_t>(pos)] = piece[static_cast<size_t>(k)];
        // Inserting after pos puts the new corners between the edge's start corner and the next
        // corner.
        const auto at = static_cast<long>(pos) + 1;
        loop.verts.insert(loop.verts.begin() + at, verts.begin(), verts.end());
        loop.edges.insert(loop.edges.begin() + at, edges.begin(), edges.end());
        for (int s = 0; s < sets; ++s) {
            std::vector<int>& ids = loop.uvs[static_cast<size_t>(s)];
            ids.insert(ids.begin() + at, uvs[static_cast<size_t>(s)].begin(), uvs[static_cast<size_t>(s)].end());
        }
        // Colours are stored as four floats per corner, so the insert offset is 4 * at.
        for (size_t c = 0; c < colors.size(); ++c)
            loop.colors[c].insert(loop.colors[c].begin() + 4 * at, colors[c].begin(), colors[c].end());
    }
}

namespace {

// A face-vertex for vertex `vertex` inside a loop: its uv id (per set) and
// colour barycentric in the fan triangle holding it, else the loop's mean;
// none where a corner has none.
FaceLoop innerCorner(MeshEditor& ed, const FaceLoop& loop, int vertex)
{
    // The returned loop has exactly one corner, with edge -1, ready to be appended to a cut face.
    const int n = loop.size();
    const HPoint p = ed.point(vertex);
    FaceLoop out = FaceLoop::shaped(loop);
    out.verts.push_back(vertex);
    out.edges.push_back(-1);
    // With fewer than three corners there is no triangle to weight by, so the corner gets no uv
    // and no colour.
    if (n < 3) {
        for (auto& ids : out.uvs) ids.push_back(-1);
        for (auto& c : out.colors) c.assign(4, -1.0f);
        return out;
    }
    std::vector<HPoint> q(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) q[static_cast<size_t>(k)] = ed.point(loop.verts[static_cast<size_t>(k)]);
    HVector normal;
    // Newell-style sum over the loop's edges; it gives a normal even for non-planar loops. Its
    // length cancels in the ratios below, so only its direction matters.
    for (int k = 0; k < n; ++k) {
        const HPoint& a = q[static_cast<size_t>(k)];
        const HPoint& b = q[static_cast<size_t>(loop.next(k))];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }
    // Weights of the corners.
    std::vector<double> w(static_cast<size_t>(n), 0.0);
    bool found = false;
    // Walks the fan triangles (q0, qk, qk+1) and stops at the first one that contains p within
    // eps.
    for (int k = 1; k + 1 < n && !found; ++k) {
        const HVector e1 = q[static_cast<size_t>(k)] - q[0], e2 = q[static_cast<size_t>(k) + 1] - q[0];
        const HVector d = p - q[0];
        const HVector c = e1 ^ e2;
        const double area = c * normal;
        // Triangles with zero or non-finite projected area are skipped.
        if (area == 0.0 || !std::isfinite(area)) continue;
        // The barycentric weights of p are ratios of projected areas. Example: q0 = (0,0,0), qk =
        // (1,0,0), qk+1 = (0,1,0) and p = (0.25,0.5,0) give b1 = 0.25, b2 = 0.5 and w[0] = 0.25.
        const double b1 = ((d ^ e2) * normal) / area, b2 = ((e1 ^ d) * normal) / area;
        const double eps = 1e-9;
        // The tolerance lets points on a fan diagonal or on the boundary still match a triangle.
        if (b1 >= -eps && b2 >= -eps && b1 + b2 <= 1.0 + eps) {
            w[0] = 1.0 - b1 - b2;
            w[static_cast<size_t>(k)] = b1;
            w[static_cast<size_t>(k) + 1] = b2;
            found = true;
        }
    }
    // A point outside every fan triangle, or a loop whose triangles are all degenerate, gets the
    // plain mean of all corners.
    if (!found)
        for (double& x : w) x = 1.0 / n;
    for (size_t s = 0; s < loop.uvs.size(); ++s) {
        double u = 0.0, v = 0.0;
        bool ok = true;
        for (int k = 0; k < n; ++k) {
            const int id = loop.uvs[s][static_cast<size_t>(k)];
            // One corner without a uv in this set leaves the new corner without a uv.
            if (id < 0) {
                ok = false;
                break;
            }
            const auto uv = ed.uv(static_cast<int>(s), id);
            u += uv.first * w[static_cast<size_t>(k)];
            v += uv.second * w[static_cast<size_t>(k)];
        }
        // A fresh uv id is added for each set, even when it equals an existing uv.
        out.uvs[s].push_back(ok ? ed.addUV(static_cast<int>(s), static_cast<float>(u), static_cast<float>(v)) : -1);
    }
    for (size_t s = 0; s < loop.colors.size(); ++s) {
        double c[4] = {0, 0, 0, 0};
        bool ok = true;
        // Stops at the first corner without a colour; the partial sums are then discarded in
        // favour of -1.
        for (int k = 0; k < n && ok; ++k) {
            const float* x = loop.colors[s].data() + 4 * k;
            ok = !(x[0] == -1 && x[1] == -1 && x[2] == -1 && x[3] == -1);
            for (int ch = 0; ch < 4; ++ch) c[ch] += x[ch] * w[static_cast<size_t>(k)];
        }
        for (int ch = 0; ch < 4; ++ch) out.colors[s].push_back(ok ? static_cast<float>(c[ch]) : -1.0f);
    }
    return out;
}

}  // namespace

// Collects f first, then depth-first every face later split off it, following m_children.
void FaceCutter::descendants(int f, std::vector<int>& out) const
{
    out.push_back(f);
    auto it = m_children.find(f);
    if (it == m_children.end()) return;
    for (int g : it->second) descendants(g, out);
}

// Starts from the faces recorded for v by setOrigin and widens them to every face cut from those.
// It keeps only faces whose loop still holds v, without duplicates. A vertex with no recorded
// origin yields an empty list.
std::vector<int> FaceCutter::facesOf(int v)
{
    std::vector<int> all, out;
    auto it = m_origin.find(v);
    if (it != m_origin.end())
        for (int f : it->second) descendants(f, all);
    for (int f : all)
        if (!contains(out, f) && m_ed.face(f).find(v) >= 0) out.push_back(f);
    return out;
}

// path[0] is the corner at loop index ia and path.back() the corner at ib, with at least two
// vertices. Face f keeps one side of the cut, and the other side becomes a new face whose id is
// returned.
int FaceCutter::cutFace(int f, int ia, int ib, const std::vector<int>& path)
{
    // path runs from the vertex at ia to the vertex at ib; its cut edges in order.
    const int m = static_cast<int>(path.size());
    std::vector<int> cuts;
    // The m - 1 cut edges are created with the smooth flag set.
    for (int i = 0; i + 1 < m; ++i)
        cuts.push_back(m_ed.addEdge(path[static_cast<size_t>(i)], path[static_cast<size_t>(i) + 1], true));
    std::vector<int> p(path);
    // The indices are normalised so that ia < ib; path and cuts are reversed together so p still
    // starts at the corner at ia.
    if (ia > ib) {
        std::swap(ia, ib);
        std::reverse(p.begin(), p.end());
        std::reverse(cuts.begin(), cuts.end());
    }
    const FaceLoop old = m_ed.face(f);
    // Inner vertices' uvs and colours, from the loop before the cut.
    std::vector<FaceLoop> inner;
    // Inner corners take their uvs and colours from the loop as it was before the cut, in the
    // original path order.
    for (int i = 1; i + 1 < m; ++i) inner.push_back(innerCorner(m_ed, old, path[static_cast<size_t>(i)]));

    FaceLoop keep = FaceLoop::shaped(old), other = FaceLoop::shaped(old);
    auto take = [&](FaceLoop& to, int k, int edge) { to.append(old, k, edge); };
    auto takeInner = [&](FaceLoop& to, int i, int edge) { to.append(inner[static_cast<size_t>(i) - 1], 0, edge); };
    // Inner uvs were made in path order; after a reversal index them the same way.
    if (ia != ib && p.front() != path.front()) std::reverse(inner.begin(), inner.end());
    // keep walks the old loop up to ia, crosses along the path to ib, then finishes the loop.
    // Example: a square loop 0,1,2,3 with ia = 0, ib = 2 and no inner points gives keep = [0
    // (cut), 2 (e2), 3 (e3)] and other = [0 (e0), 1 (e1), 2 (cut)].
    for (int k = 0; k < ia; ++k) take(keep, k, old.edges[static_cast<size_t>(k)]);
    take(keep, ia, cuts[0]);
    for (int i = 1; i + 1 < m; ++i) takeInner(keep, i, cuts[static_cast<size_t>(i)]);
    for (int k = ib; k < old.size(); ++k) take(keep, k, old.edges[static_cast<size_t>(k)]);
    // other walks the old loop from ia to ib, then returns along the path in reverse; the edge
    // leaving inner corner i is cuts[i - 1].
    for (int k = ia; k < ib; ++k) take(other, k, old.edges[static_cast<size_t>(k)]);
    take(other, ib, cuts[static_cast<size_t>(m) - 2]);
    for (int i = m - 2; i >= 1; --i) takeInner(other, i, cuts[static_cast<size_t>(i) - 1]);
    // f keeps its id with the keep half. The new face is recorded as f's child so that descendants
    // and facesOf find it in later cuts.
    m_ed.editFace(f) = std::move(keep);
    const int g = m_ed.addFace(std::move(other));
    m_children[f].push_back(g);
    return g;
}

bool FaceCutter::cut(int a, int b, const std::vector<int>& innerIds, int face, int subdivisions, std::string* error)
{
    // Equal ends with no inner points cut nothing.
    if (a == b && innerIds.empty()) return true;
    std::vector<int> allowed;
    // With face points, only faces that descend from that face may be cut.
    if (face >= 0) descendants(face, allowed);
    int chosen = -1;
    bool neighbours = false;
    // Picks the first face holding both a and b in which they are not simply the two ends of one
    // edge.
    for (int f : facesOf(a)) {
        if (face >= 0 && !contains(allowed, f)) continue;
        const FaceLoop& loop = m_ed.face(f);
        const int ia = loop.find(a), ib = loop.find(b);
        if (ib < 0) continue;
        // Corners next to each other in the loop are the ends of an existing edge.
        const bool adjacent = loop.next(ia) == ib || loop.next(ib) == ia;
        if (adjacent && innerIds.empty()) {
            neighbours = true;
            continue;
        }
        chosen = f;
        break;
    }
    if (chosen < 0) {
        if (neighbours) return true;  // two points on one edge cut nothing
        return editFailed(
            error, "Vertices " + std::to_string(a) + " and " + std::to_string(b) + " of the path share no face.");
    }
    // A path that leaves a vertex and returns to it through inner points is refused.
    if (a == b) return editFailed(error, "A cut cannot start and end at vertex " + std::to_string(a) + ".");
    // The path with the extra vertices of each straight piece.
    std::vector<int> path{a};
    std::vector<int> stops(innerIds);
    stops.push_back(b);
    for (int stop : stops) {
        const HPoint from = m_ed.point(path.back()), to = m_ed.point(stop);
        // Each straight piece gets subdivisions - 1 evenly spaced new vertices. Example:
        // subdivisions = 3 adds vertices at 1/3 and 2/3 of the piece.
        for (int j = 1; j < subdivisions; ++j)
            path.push_back(m_ed.addVertex(lerp(from, to, static_cast<double>(j) / subdivisions)));
        path.push_back(stop);
    }
    const FaceLoop& loop = m_ed.face(chosen);
    const int ia = loop.find(a), ib = loop.find(b);
    // A bare two-vertex path between neighbouring corners needs no new edge.
    if (path.size() == 2 && (loop.next(ia) == ib || loop.next(ib) == ia)) return true;
    cutFace(chosen, ia, ib, path);
    return true;
}

namespace {

bool finite(const HPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Vertices for points on edges: one per edge and parameter; 0 and 1 are the
// edge's own ends. Vertices are made in the order the points are asked for.
class EdgePoints {
public:
    explicit EdgePoints(MeshEditor& ed) : m_ed(ed) {}

    // t at or below 0, or at or above 1, returns the edge's own end without making a vertex. A t
    // equal to one already asked for on the same edge reuses that vertex; equality is exact.
    int vertex(int e, double t)
    {
        const MeshEdge edge = m_ed.mesh().edge(e);
        if (t <= 0.0) return edge.v0;
        if (t >= 1.0) return edge.v1;
        auto& list = m_points[e];
        for (const auto& p : list)
            if (p.first == t) return p.second;
        // An edge enters m_order the first time it gets an interior point, which fixes the order
        // of insert.
        if (list.empty()) m_order.push_back(e);
        // The position is interpolated from the mesh's current end points.
        const int v = m_ed.addVertex(lerp(m_ed.mesh().point(edge.v0), m_ed.mesh().point(edge.v1), t));
        list.emplace_back(t, v);
        return v;
    }

    // Puts the vertices into the edges and faces.
    void insert()
    {
        for (int e : m_order) {
            auto list = m_points[e];
            // Sorting the pairs puts them in ascending t, the v0-to-v1 order that
            // insertEdgeVertices expects.
            std::sort(list.begin(), list.end());
            insertEdgeVertices(m_ed, e, list);
        }
    }

    // The faces a point's vertex lies in, in the mesh as it was.
    std::vector<int> origin(int e, double t)
    {
        const MeshEdge edge = m_ed.mesh().edge(e);
        if (t <= 0.0) return m_ed.facesOfVertex(edge.v0);
        if (t >= 1.0) return m_ed.facesOfVertex(edge.v1);
        return m_ed.facesOfEdge(e);
    }

private:
    MeshEditor& m_ed;
    // Per edge, the (t, vertex) pairs in the order they were asked for.
    std::map<int, std::vector<std::pair<double, int>>> m_points;
    std::vector<int> m_order;
};

}  // namespace

// Validates the points, checks that consecutive points share a face, and makes all vertices. It
// then inserts the edge points into their edges and cuts face by face between consecutive edge
// points, passing through the face points between them, before committing.
bool splitPath(Mesh& mesh, const std::vector<SplitPoint>& path, int subdivisions, MeshChange& change,
               std::string* error)
{
    if (subdivisions < 1) return editFailed(error, "The number of subdivisions must be at least 1.");
    if (path.empty()) return editFailed(error, "A split needs at least one point.");
    const int n = static_cast<int>(path.size());
    for (int i = 0; i < n; ++i) {
        const SplitPoint& p = path[static_cast<size_t>(i)];
        if (p.onEdge) {
            if (p.index < 0 || p.index >= mesh.numEdges())
                return editFailed(error, "Edge " + std::to_string(p.index) + " does not exist (the mesh has " +
                                             std::to_string(mesh.numEdges()) + " edges).");
            if (!std::isfinite(p.t) || p.t < 0.0 || p.t > 1.0)
                return editFailed(
                    error, "The parameter on edge " + std::to_string(p.index) + " must be a number from 0 to 1.");
        } else {
            if (p.index < 0 || p.index >= mesh.numFaces())
                return editFailed(error, "Face " + std::to_string(p.index) + " does not exist (the mesh has " +
                                             std::to_string(mesh.numFaces()) + " faces).");
            if (!finite(p.position))
                return editFailed(error, "The point in face " + std::to_string(p.index) + " is not finite.");
        }
    }
    // The product is widened to long long so that large counts cannot overflow int.
    if (mesh.numVertices() + static_cast<long long>(n) * subdivisions > kMaxEditVertices)
        return editFailed(error, "The split would make more than 16000000 vertices.");

    MeshEditor ed(mesh);
    // The faces of the points' edges and vertices, in one pass.
    std::vector<int> wantEdges, wantVertices;
    // The prefetched edges and vertices are exactly those that facesOfPoint looks up below.
    for (const SplitPoint& p : path) {
        if (!p.onEdge) continue;
        const MeshEdge e = mesh.edge(p.index);
        if (p.t <= 0.0)
            wantVertices.push_back(e.v0);
        else if (p.t >= 1.0)
            wantVertices.push_back(e.v1);
        else
            wantEdges.push_back(p.index);
    }
    ed.prefetch(wantEdges, wantVertices);
    // Consecutive points must share a face of the mesh as it was.
    auto facesOfPoint = [&](const SplitPoint& p) -> std::vector<int> {
        if (!p.onEdge) return {p.index};
        const MeshEdge e = mesh.edge(p.index);
        if (p.t <= 0.0) return ed.facesOfVertex(e.v0);
        if (p.t >= 1.0) return ed.facesOfVertex(e.v1);
        return ed.facesOfEdge(p.index);
    };
    // This check runs before any vertex is added, against the faces of the mesh as it was.
    for (int i = 0; i + 1 < n; ++i) {
        const std::vector<int> a = facesOfPoint(path[static_cast<size_t>(i)]);
        const std::vector<int> b = facesOfPoint(path[static_cast<size_t>(i) + 1]);
        bool shared = false;
        for (int f : a) shared = shared || contains(b, f);
        if (!shared)
            return editFailed(error, "Points " + std::to_string(i + 1) + " and " + std::to_string(i + 2) +
                                         " of the split share no face.");
    }

    // The vertices of the points, in path order, then into their edges.
    EdgePoints edgePoints(ed);
    FaceCutter cutter(ed);
    std::vector<int> ids(static_cast<size_t>(n));
    // Face points become free vertices with no recorded origin; they are used only as inner ids of
    // a cut.
    for (int i = 0; i < n; ++i) {
        const SplitPoint& p = path[static_cast<size_t>(i)];
        if (p.onEdge) {
            ids[static_cast<size_t>(i)] = edgePoints.vertex(p.index, p.t);
            // The recorded origin lets facesOf find the faces holding this vertex after earlier
            // cuts have split them.
            cutter.setOrigin(ids[static_cast<size_t>(i)], edgePoints.origin(p.index, p.t));
        } else {
            ids[static_cast<size_t>(i)] = ed.addVertex(p.position);
        }
    }
    // This runs after every vertex exists, so each edge takes all its points in one pass, in t
    // order.
    edgePoints.insert();

    // Cuts between consecutive boundary points, through the face points between them.
    int from = -1, face = -1;
    std::vector<int> inner;
    for (int i = 0; i < n; ++i) {
        const SplitPoint& p = path[static_cast<size_t>(i)];
        if (!p.onEdge) {
            if (from < 0) return editFailed(error, "A point inside a face must come after a point on an edge.");
            if (face >= 0 && face != p.index)
                return editFailed(error, "Points inside faces " + std::to_string(face) + " and " +
                                             std::to_string(p.index) + " follow each other without an edge point.");
            face = p.index;
            inner.push_back(ids[static_cast<size_t>(i)]);
            continue;
        }
        const int v = ids[static_cast<size_t>(i)];
        // Example: the sequence edge, face, face, edge makes one cut from the first edge vertex to
        // the second through two inner vertices.
        if (from >= 0 && !cutter.cut(from, v, inner, face, subdivisions, error)) return false;
        from = v;
        face = -1;
        inner.clear();
    }
    if (!inner.empty()) return editFailed(error, "A point inside a face must be followed by a point on an edge.");
    return ed.commit(change, error);
}

// Each listed edge is divided into divisions + 1 equal pieces; duplicate ids are dropped and the
// first occurrence keeps its place.
bool subdivideEdges(Mesh& mesh, const std::vector<int>& edges, int divisions, MeshChange& change, std::string* error)
{
    if (divisions < 1) return editFailed(error, "The number of divisions must be at least 1.");
    for (int e : edges)
        if (e < 0 || e >= mesh.numEdges())
            return editFailed(error, "Edge " + std::to_string(e) + " does not exist (the mesh has " +
                                         std::to_string(mesh.numEdges()) + " edges).");
    std::vector<int> unique;
    std::set<int> seen;
    for (int e : edges)
        if (seen.insert(e).second) unique.push_back(e);
    // Counts unique edges only, with the product widened to long long.
    if (mesh.numVertices() + static_cast<long long>(unique.size()) * divisions > kMaxEditVertices)
        return editFailed(error, "The subdivision would make more than 16000000 vertices.");
    MeshEditor ed(mesh);
    ed.prefetch(unique, {});
    for (int e : unique) {
        const MeshEdge edge = mesh.edge(e);
        std::vector<std::pair<double, int>> points;
        for (int i = 1; i <= divisions; ++i) {
            // Example: divisions = 2 gives t = 1/3 and 2/3, already in the ascending order
            // insertEdgeVertices expects.
            const double t = static_cast<double>(i) / (divisions + 1);
            points.emplace_back(t, ed.addVertex(lerp(mesh.point(edge.v0), mesh.point(edge.v1), t)));
        }
        insertEdgeVertices(ed, e, points);
    }
    return ed.commit(change, error);
}

namespace {

bool snapped(int edge, double t)
{
    // True only for a listed end edge whose parameter sits exactly on one of its vertices.
    return edge >= 0 && (t == 0.0 || t == 1.0);
}

}  // namespace

// Validates the slice description and fills params[k][j], the parameter of slice j on edge k, with
// n values per edge, each clamped to the range 0 to 1.
bool multiSliceParameters(const Mesh& mesh, const MultiSlice& cut, std::vector<std::vector<double>>& params,
                          std::string* error)
{
    if (cut.slices < 1) return editFailed(error, "The number of slices must be at least 1.");
    if (cut.subdivisions < 1) return editFailed(error, "The number of subdivisions must be at least 1.");
    if (!std::isfinite(cut.dropoffPower)) return editFailed(error, "The drop-off power must be a finite number.");
    const size_t m = cut.edges.size();
    if (cut.vertex0.size() != m || cut.sideA.size() != m || cut.sideB.size() != m || cut.t.size() != m)
        return editFailed(error, "The edge, vertex, side and parameter lists must have the same length (" +
                                     std::to_string(m) + " edges).");
    for (size_t k = 0; k < m; ++k) {
        const int e = cut.edges[k];
        if (e < 0 || e >= mesh.numEdges())
            return editFailed(error, "Edge " + std::to_string(e) + " does not exist (the mesh has " +
                                         std::to_string(mesh.numEdges()) + " edges).");
        const MeshEdge edge = mesh.edge(e);
        // The sides must be the edge's two ends in either order, and vertex0 must be the edge's
        // v0.
        const bool sides = (cut.sideA[k] == edge.v0 && cut.sideB[k] == edge.v1) ||
                           (cut.sideA[k] == edge.v1 && cut.sideB[k] == edge.v0);
        if (cut.vertex0[k] != edge.v0 || !sides)
            return editFailed(error, "Edge " + std::to_string(e) + " runs from vertex " + std::to_string(edge.v0) +
                                         " to " + std::to_string(edge.v1) + "; its listed vertices do not match.");
        if (!std::isfinite(cut.t[k]) || cut.t[k] < 0.0 || cut.t[k] > 1.0)
            return editFailed(error, "The parameter on edge " + std::to_string(e) + " must be a number from 0 to 1.");
    }
    // A negative end edge means there is no end point, so only the upper bound is checked.
    for (auto end : {std::make_pair(cut.startEdge, cut.startT), std::make_pair(cut.endEdge, cut.endT)}) {
        if (end.first >= mesh.numEdges())
            return editFailed(error, "Edge " + std::to_string(end.first) + " does not exist (the mesh has " +
                                         std::to_string(mesh.numEdges()) + " edges).");
        if (end.first >= 0 && !std::isfinite(end.second))
            return editFailed(error, "The parameter on edge " + std::to_string(end.first) + " must be finite.");
    }
    // m + 2 also counts the start and end points.
    if (mesh.numVertices() + (static_cast<long long>(m) + 2) * cut.slices * cut.subdivisions > kMaxEditVertices)
        return editFailed(error, "The split would make more than 16000000 vertices.");

    const bool snapStart = snapped(cut.startEdge, cut.startT), snapEnd = snapped(cut.endEdge, cut.endT);
    const int n = cut.slices;
    std::vector<double> d(m, 0.0);
    double dmax = 0.0;
    // d[k] is the step count to the nearest snapped end: k + 1 from the start and m - k from the
    // end. Example: m = 3 with both ends snapped gives d = {1, 2, 1} and dmax = 2.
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
        // Slice 0 always lies nearest sideA: t grows with j when sideA is v0 and shrinks when it
        // is v1.
        const double sigma = cut.sideA[k] == cut.vertex0[k] ? 1.0 : -1.0;
        // n slices are spread over 2 * min(t, 1 - t), split into n + 1 gaps, so they stay inside
        // the edge. Example: t = 0.5 and n = 3 give g = 0.25 and parameters 0.25, 0.5 and 0.75.
        const double g = 2.0 * std::min(t, 1.0 - t) / (n + 1);
        // The spacing shrinks toward snapped ends as (d/dmax)^power, and a negative power counts
        // as 0. With d = {1, 2, 1} and power 1, the end edges get f = 0.5, which turns 0.25, 0.5,
        // 0.75 into 0.375, 0.5, 0.625.
        const double f =
            (snapStart || snapEnd) && dmax > 0.0 ? std::pow(d[k] / dmax, std::max(cut.dropoffPower, 0.0)) : 1.0;
        for (int j = 0; j < n; ++j) {
            const double x = t + sigma * g * f * (j - (n - 1) / 2.0);
            params[k][static_cast<size_t>(j)] = std::min(1.0, std::max(0.0, x));
        }
    }
    // A last edge equal to the first closes every slice where it began.
    if (m > 1 && cut.edges.back() == cut.edges.front()) params.back() = params.front();
    return true;
}

// Computes the slice parameters, makes every vertex and inserts them into their edges, then cuts
// each distinct slice as a chain of point-to-point cuts.
bool multiSliceSplit(Mesh& mesh, const MultiSlice& cut, MeshChange& change, std::string* error)
{
    std::vector<std::vector<double>> params;
    if (!multiSliceParameters(mesh, cut, params, error)) return false;
    const size_t m = cut.edges.size();
    const int n = cut.slices;
    MeshEditor ed(mesh);
    std::vector<int> wantVertices;
    // Prefetches the ends of every edge involved, for the origin lookups in EdgePoints::origin.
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
    // An end that is absent or not snapped gives -1, which add drops.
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
    edgePoints.insert();

    std::set<std::vector<int>> done;
    for (int j = 0; j < n; ++j) {
        std::vector<int> slice;
        // Skips missing ends and repeated vertices in a row, for example when clamping sends
        // neighbouring parameters to the same edge end.
        auto add = [&](int v) {
            if (v >= 0 && (slice.empty() || slice.back() != v)) slice.push_back(v);
        };
        add(start);
        for (size_t k = 0; k < m; ++k) add(ids[k][static_cast<size_t>(j)]);
        add(end);
        // Slices that came out identical, for example after clamping, are cut only once.
        if (!done.insert(slice).second) continue;
        for (size_t i = 0; i + 1 < slice.size(); ++i)
            if (!cutter.cut(slice[i], slice[i + 1], {}, -1, cut.subdivisions, error)) return false;
    }
    return ed.commit(change, error);
}

}  // namespace hevra::geometry

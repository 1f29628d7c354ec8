// Cutting: vertices inserted on edges (with their uvs and colours) and
// faces cut in two along paths of vertices.
#include "geometry/edits/kernel/Toolkit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace hevra::geometry {

namespace {

bool contains(const std::vector<int>& list, int x)
{
    return std::find(list.begin(), list.end(), x) != list.end();
}

}  // namespace

// e keeps its id as the first piece; new edges follow. With two points p0, p1: piece[0] = e (v0 to
// p0), piece[1] = p0 to p1, piece[2] = p1 to v1. Each face that held e then gets the points
// spliced in after the corner leaving along e.
void insertEdgeVertices(MeshEditor& ed, int e, const std::vector<std::pair<double, int>>& points)
{
    if (points.empty()) return;
    const MeshEdge old = ed.edge(e);
    const int k = static_cast<int>(points.size());
    std::vector<int> piece(static_cast<size_t>(k) + 1);
    piece[0] = e;
    // Shortened before the faces are edited. The loops still name e, and now it ends at the first
    // point.
    ed.setEdge(e, MeshEdge{old.v0, points[0].second, old.smooth});
    for (int i = 1; i <= k; ++i)
        piece[static_cast<size_t>(i)] = ed.addEdge(points[static_cast<size_t>(i) - 1].second,
                                                   i < k ? points[static_cast<size_t>(i)].second : old.v1, old.smooth);
    // New uv ids per (set, end ids, point): faces that shared both ends share the new ones.
    std::map<std::tuple<int, int, int, int>, int> made;
    // Faces of e in the mesh as it was, each edited once through its working loop.
    for (int f : ed.facesOfEdge(e)) {
        FaceLoop& loop = ed.editFace(f);
        int pos = -1;
        // Takes the last position where the loop leaves along e; only that occurrence gets the
        // points.
        for (int i = 0; i < loop.size(); ++i)
            if (loop.edges[static_cast<size_t>(i)] == e) pos = i;
        // A face whose working loop no longer leaves along e gets nothing.
        if (pos < 0) continue;
        // A loop walking e from v1 gets the points in reverse order. There the edge leaving point
        // i toward v0 is piece[i], not piece[i + 1].
        const bool forward = loop.verts[static_cast<size_t>(pos)] == old.v0;
        const int sets = static_cast<int>(loop.uvs.size());
        std::vector<int> verts, edges;
        std::vector<std::vector<int>> uvs(static_cast<size_t>(sets));
        std::vector<std::vector<float>> colors(loop.colors.size());
        for (int n = 0; n < k; ++n) {
            const int i = forward ? n : k - 1 - n;  // point index in edge order
            verts.push_back(points[static_cast<size_t>(i)].second);
            edges.push_back(forward ? piece[static_cast<size_t>(i) + 1] : piece[static_cast<size_t>(i)]);
            for (int s = 0; s < sets; ++s) {
                const std::vector<int>& ids = loop.uvs[static_cast<size_t>(s)];
                // The uv ids of the edge's two corners, put in v0-to-v1 order so that t runs from
                // a to b.
                int a = ids[static_cast<size_t>(pos)], b = ids[static_cast<size_t>(loop.next(pos))];
                if (!forward) std::swap(a, b);
                int id = -1;
                // A point gets a uv only when both corners have one; otherwise its id is -1.
                if (a >= 0 && b >= 0) {
                    // Two faces that share both corner ids share the new id too. Faces split by a
                    // seam get separate ids.
                    auto key = std::make_tuple(s, a, b, i);
                    auto it = made.find(key);
                    if (it != made.end()) {
                        id = it->second;
                    } else {
                        const auto ua = ed.uv(s, a), ub = ed.uv(s, b);
                        const double t = points[static_cast<size_t>(i)].first;
                        // Linear along the edge: ua = 0.2, ub = 0.6 and t = 0.25 give u = 0.3.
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
                // All four channels at -1 mark a corner with no colour; the point then gets -1 in
                // all four too.
                const bool set = !(a[0] == -1 && a[1] == -1 && a[2] == -1 && a[3] == -1) &&
                                 !(b[0] == -1 && b[1] == -1 && b[2] == -1 && b[3] == -1);
                const double t = points[static_cast<size_t>(i)].first;
                for (int ch = 0; ch < 4; ++ch)
                    colors[c].push_back(set ? static_cast<float>(a[ch] + (b[ch] - a[ch]) * t) : -1.0f);
            }
        }
        // Reversed, the corner at pos is v1 and now leaves toward the last point, so its edge
        // becomes the last piece.
        if (!forward) loop.edges[static_cast<size_t>(pos)] = piece[static_cast<size_t>(k)];
        // Insertion right after pos puts the points between the edge's two corners. Colours hold
        // four floats per face-vertex, hence the 4 * at offset.
        const auto at = static_cast<long>(pos) + 1;
        loop.verts.insert(loop.verts.begin() + at, verts.begin(), verts.end());
        loop.edges.insert(loop.edges.begin() + at, edges.begin(), edges.end());
        for (int s = 0; s < sets; ++s) {
            std::vector<int>& ids = loop.uvs[static_cast<size_t>(s)];
            ids.insert(ids.begin() + at, uvs[static_cast<size_t>(s)].begin(), uvs[static_cast<size_t>(s)].end());
        }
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
    const int n = loop.size();
    const HPoint p = ed.point(vertex);
    FaceLoop out = FaceLoop::shaped(loop);
    out.verts.push_back(vertex);
    // The edge is a placeholder: FaceLoop::append takes the edge from its caller.
    out.edges.push_back(-1);
    // With fewer than three corners there is no triangle to weigh in, so every set gets none.
    if (n < 3) {
        for (auto& ids : out.uvs) ids.push_back(-1);
        for (auto& c : out.colors) c.assign(4, -1.0f);
        return out;
    }
    std::vector<HPoint> q(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) q[static_cast<size_t>(k)] = ed.point(loop.verts[static_cast<size_t>(k)]);
    HVector normal;
    // A normal summed over the loop's edges. It only orients the signed areas below, so the
    // weights work in the face's plane even when the loop is not flat.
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
    // Fan triangles (q0, qk, qk+1). The first that holds p, within 1e-9, sets the weights of its
    // three corners; every other corner keeps 0.
    for (int k = 1; k + 1 < n && !found; ++k) {
        const HVector e1 = q[static_cast<size_t>(k)] - q[0], e2 = q[static_cast<size_t>(k) + 1] - q[0];
        const HVector d = p - q[0];
        const HVector c = e1 ^ e2;
        const double area = c * normal;
        // Skips a degenerate triangle (zero or non-finite area) rather than dividing by it.
        if (area == 0.0 || !std::isfinite(area)) continue;
        // Ratios of signed areas: p = q0 + 0.5 * e1 gives b1 = 0.5, b2 = 0 and w[0] = 0.5.
        const double b1 = ((d ^ e2) * normal) / area, b2 = ((e1 ^ d) * normal) / area;
        const double eps = 1e-9;
        if (b1 >= -eps && b2 >= -eps && b1 + b2 <= 1.0 + eps) {
            w[0] = 1.0 - b1 - b2;
            w[static_cast<size_t>(k)] = b1;
            w[static_cast<size_t>(k) + 1] = b2;
            found = true;
        }
    }
    // Outside every triangle, each corner weighs the same, e.g. 0.25 in a quad.
    if (!found)
        for (double& x : w) x = 1.0 / n;
    // If any corner lacks a uv in a set, the inner vertex gets -1 there. Otherwise it gets a new
    // uv id of its own.
    for (size_t s = 0; s < loop.uvs.size(); ++s) {
        double u = 0.0, v = 0.0;
        bool ok = true;
        for (int k = 0; k < n; ++k) {
            const int id = loop.uvs[s][static_cast<size_t>(k)];
            if (id < 0) {
                ok = false;
                break;
            }
            const auto uv = ed.uv(static_cast<int>(s), id);
            u += uv.first * w[static_cast<size_t>(k)];
            v += uv.second * w[static_cast<size_t>(k)];
        }
        out.uvs[s].push_back(ok ? ed.addUV(static_cast<int>(s), static_cast<float>(u), static_cast<float>(v)) : -1);
    }
    for (size_t s = 0; s < loop.colors.size(); ++s) {
        double c[4] = {0, 0, 0, 0};
        bool ok = true;
        // The first corner without colour ends the sum, and ok then makes all four channels -1.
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

// Depth first: f, then each face cut from it, as cutFace records them, and their pieces in turn.
void FaceCutter::descendants(int f, std::vector<int>& out) const
{
    out.push_back(f);
    auto it = m_children.find(f);
    if (it == m_children.end()) return;
    for (int g : it->second) descendants(g, out);
}

// Expands v's origin faces to all their pieces and keeps, once each, those whose working loop
// still holds v. A vertex with no origin set gets none.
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

int FaceCutter::cutFace(int f, int ia, int ib, const std::vector<int>& path)
{
    // path runs from the vertex at ia to the vertex at ib; its cut edges in order.
    const int m = static_cast<int>(path.size());
    // cuts[i] joins path[i] to path[i + 1]: m - 1 new smooth edges.
    std::vector<int> cuts;
    for (int i = 0; i + 1 < m; ++i)
        cuts.push_back(m_ed.addEdge(path[static_cast<size_t>(i)], path[static_cast<size_t>(i) + 1], true));
    std::vector<int> p(path);
    // Puts ia before ib. Reversing the path and its edges keeps p running from the corner at ia to
    // the one at ib.
    if (ia > ib) {
        std::swap(ia, ib);
        std::reverse(p.begin(), p.end());
        std::reverse(cuts.begin(), cuts.end());
    }
    const FaceLoop old = m_ed.face(f);
    // Inner vertices' uvs and colours, from the loop before the cut.
    std::vector<FaceLoop> inner;
    // Weights come from the whole loop before the split, in the path's own order.
    for (int i = 1; i + 1 < m; ++i) inner.push_back(innerCorner(m_ed, old, path[static_cast<size_t>(i)]));

    FaceLoop keep = FaceLoop::shaped(old), other = FaceLoop::shaped(old);
    auto take = [&](FaceLoop& to, int k, int edge) { to.append(old, k, edge); };
    auto takeInner = [&](FaceLoop& to, int i, int edge) { to.append(inner[static_cast<size_t>(i) - 1], 0, edge); };
    // Inner uvs were made in path order; after a reversal index them the same way.
    if (ia != ib && p.front() != path.front()) std::reverse(inner.begin(), inner.end());
    // keep: corners before ia, the corner at ia along the cut, the inner vertices, then ib to the
    // end. A quad cut from 0 to 2 gives keep (0, 2, 3) and other (0, 1, 2).
    for (int k = 0; k < ia; ++k) take(keep, k, old.edges[static_cast<size_t>(k)]);
    take(keep, ia, cuts[0]);
    for (int i = 1; i + 1 < m; ++i) takeInner(keep, i, cuts[static_cast<size_t>(i)]);
    for (int k = ib; k < old.size(); ++k) take(keep, k, old.edges[static_cast<size_t>(k)]);
    // other: corners ia to ib - 1 along their own edges, then ib back along the cut edges in
    // reverse.
    for (int k = ia; k < ib; ++k) take(other, k, old.edges[static_cast<size_t>(k)]);
    take(other, ib, cuts[static_cast<size_t>(m) - 2]);
    for (int i = m - 2; i >= 1; --i) takeInner(other, i, cuts[static_cast<size_t>(i) - 1]);
    // f keeps its id for one piece. The new face is recorded as its child, so that facesOf finds
    // it for later segments.
    m_ed.editFace(f) = std::move(keep);
    const int g = m_ed.addFace(std::move(other));
    m_children[f].push_back(g);
    return g;
}

bool FaceCutter::cut(int a, int b, const std::vector<int>& innerIds, int face, int subdivisions, std::string* error)
{
    // One vertex with no inner points is an empty cut.
    if (a == b && innerIds.empty()) return true;
    // With a face given, only that face and the pieces cut from it may be chosen.
    std::vector<int> allowed;
    if (face >= 0) descendants(face, allowed);
    int chosen = -1;
    bool neighbours = false;
    // The first working face of a that also holds b. A face where they are neighbours with no
    // inner point is passed over but remembered.
    for (int f : facesOf(a)) {
        if (face >= 0 && !contains(allowed, f)) continue;
        const FaceLoop& loop = m_ed.face(f);
        const int ia = loop.find(a), ib = loop.find(b);
        if (ib < 0) continue;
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
    // The same vertex at both ends with inner points would close a loop; this is refused.
    if (a == b) return editFailed(error, "A cut cannot start and end at vertex " + std::to_string(a) + ".");
    // The path with the extra vertices of each straight piece.
    std::vector<int> path{a};
    std::vector<int> stops(innerIds);
    stops.push_back(b);
    for (int stop : stops) {
        const int start = path.back();
        const HPoint from = m_ed.point(start), to = m_ed.point(stop);
        // Adds subdivisions - 1 vertices per straight piece: with 3, vertices at t = 1/3 and 2/3
        // with weights (2/3, 1/3) and (1/3, 2/3). 1 or less adds none.
        for (int j = 1; j < subdivisions; ++j) {
            const double t = static_cast<double>(j) / subdivisions;
            path.push_back(m_ed.addVertex(lerp(from, to, t), {{start, 1.0 - t}, {stop, t}}));
        }
        path.push_back(stop);
    }
    const FaceLoop& loop = m_ed.face(chosen);
    const int ia = loop.find(a), ib = loop.find(b);
    // A path of only a and b along a side of the face has nothing to cut.
    if (path.size() == 2 && (loop.next(ia) == ib || loop.next(ib) == ia)) return true;
    cutFace(chosen, ia, ib, path);
    return true;
}

// Ends return the edge's own vertices. The same t on the same edge returns the vertex made before,
// compared exactly. Positions and weights come from the mesh as it was: t = 0.25 weighs v0 by
// 0.75.
int EdgePoints::vertex(int e, double t)
{
    const MeshEdge edge = m_ed.mesh().edge(e);
    if (t <= 0.0) return edge.v0;
    if (t >= 1.0) return edge.v1;
    auto& list = m_points[e];
    for (const auto& p : list)
        if (p.first == t) return p.second;
    // The first point on an edge records it, so insert() handles edges in the order they were
    // first asked for.
    if (list.empty()) m_order.push_back(e);
    const int v = m_ed.addVertex(lerp(m_ed.mesh().point(edge.v0), m_ed.mesh().point(edge.v1), t),
                                 {{edge.v0, 1.0 - t}, {edge.v1, t}});
    list.emplace_back(t, v);
    return v;
}

void EdgePoints::insert()
{
    for (int e : m_order) {
        // A sorted copy, since insertEdgeVertices needs its points in parameter order.
        auto list = m_points[e];
        std::sort(list.begin(), list.end());
        insertEdgeVertices(m_ed, e, list);
    }
}

// An end point starts in every face of its vertex; an inner point starts in the faces of its edge.
std::vector<int> EdgePoints::origin(int e, double t)
{
    const MeshEdge edge = m_ed.mesh().edge(e);
    if (t <= 0.0) return m_ed.facesOfVertex(edge.v0);
    if (t >= 1.0) return m_ed.facesOfVertex(edge.v1);
    return m_ed.facesOfEdge(e);
}

}  // namespace hevra::geometry

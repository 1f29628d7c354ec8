// Splitting along a path of points on edges and inside faces.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/Toolkit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hevra::geometry {

namespace {

// Checked before inFace so that a face point with a non-finite coordinate gets its own message
// instead of being reported as lying outside its face.
bool finite(const HPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool contains(const std::vector<int>& list, int x)
{
    return std::find(list.begin(), list.end(), x) != list.end();
}

// The distance from p to the nearest point of the triangle abc.
double distanceToTriangle(const HPoint& p, const HPoint& a, const HPoint& b, const HPoint& c)
{
    // The nearest point is found by region. d1 to d6 are dot products of the edges ab and ac with
    // p's offset from each corner, and their signs decide whether the nearest point is a corner, a
    // point on an edge, or inside the triangle. Each early return measures the distance to that
    // point.
    const HVector ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab * ap, d2 = ac * ap;
    if (d1 <= 0.0 && d2 <= 0.0) return p.distanceTo(a);
    const HVector bp = p - b;
    const double d3 = ab * bp, d4 = ac * bp;
    if (d3 >= 0.0 && d4 <= d3) return p.distanceTo(b);
    const double vc = d1 * d4 - d3 * d2;
    // vc <= 0 puts p outside edge ab, and d1 >= 0 with d3 <= 0 puts its projection between a and
    // b, at the fraction d1 / (d1 - d3) along ab.
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return p.distanceTo(a + ab * (d1 / (d1 - d3)));
    const HVector cp = p - c;
    const double d5 = ab * cp, d6 = ac * cp;
    if (d6 >= 0.0 && d5 <= d6) return p.distanceTo(c);
    const double vb = d5 * d2 - d1 * d6;
    // The same test for edge ac, where the nearest point lies at the fraction d2 / (d2 - d6) along
    // ac.
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return p.distanceTo(a + ac * (d2 / (d2 - d6)));
    const double va = d3 * d6 - d5 * d4;
    // The same test for edge bc, measured from b.
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0)
        return p.distanceTo(b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
    const double sum = va + vb + vc;
    if (!(sum != 0.0)) return p.distanceTo(a);  // a triangle with no area
    // Inside the triangle, vb / sum and vc / sum are the barycentric weights of b and c, so this
    // is p's projection onto the triangle's plane.
    return p.distanceTo(a + ab * (vb / sum) + ac * (vc / sum));
}

// Whether a point lies in a face: no farther from its triangles than a
// thousandth of the face's size, which takes in rounding and points on
// slightly bent faces.
bool inFace(const Mesh& mesh, int f, const HPoint& p)
{
    const int* fv = mesh.faceVertices(f);
    const int n = mesh.faceSize(f);
    HPoint lo = mesh.point(fv[0]), hi = lo;
    for (int k = 1; k < n; ++k) {
        const HPoint& q = mesh.point(fv[k]);
        lo = HPoint(std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z));
        hi = HPoint(std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z));
    }
    // The tolerance scales with the box diagonal. A unit square has a diagonal of about 1.414, so
    // a point may lie up to about 0.0014 away from it. A face whose corners all coincide gets a
    // tolerance of 0, and only exact hits pass.
    const double tolerance = 1e-3 * lo.distanceTo(hi);
    std::vector<int> corners;
    // The triangles come back as triples of positions in the face's own vertex list, hence
    // fv[corners[k]]. A trailing incomplete triple is never read.
    mesh.triangulate(f, corners);
    for (size_t k = 0; k + 2 < corners.size(); k += 3)
        if (distanceToTriangle(p, mesh.point(fv[corners[k]]), mesh.point(fv[corners[k + 1]]),
                               mesh.point(fv[corners[k + 2]])) <= tolerance)
            return true;
    return false;
}

std::string pointText(const HPoint& p)
{
    char text[96];
    // snprintf truncates rather than overruns if the three %g values ever exceed the buffer.
    std::snprintf(text, sizeof text, "(%g, %g, %g)", p.x, p.y, p.z);
    return text;
}

}  // namespace

bool splitPath(Mesh& mesh, const std::vector<SplitPoint>& path, int subdivisions, MeshChange& change,
               std::string* error)
{
    if (subdivisions < 1) return editFailed(error, "The number of subdivisions must be at least 1.");
    if (path.empty()) return editFailed(error, "A split needs at least one point.");
    const int n = static_cast<int>(path.size());
    // Every point is checked against the mesh before a MeshEditor exists, so these refusals touch
    // nothing.
    for (int i = 0; i < n; ++i) {
        const SplitPoint& p = path[static_cast<size_t>(i)];
        if (p.onEdge) {
            if (!edgesExist(mesh, {p.index}, error)) return false;
            // The ends 0 and 1 are allowed; later they stand for the edge's v0 and v1. NaN fails
            // isfinite and is refused here.
            if (!std::isfinite(p.t) || p.t < 0.0 || p.t > 1.0)
                return editFailed(
                    error, "The parameter on edge " + std::to_string(p.index) + " must be a number from 0 to 1.");
        } else {
            if (p.index < 0 || p.index >= mesh.numFaces())
                return editFailed(error, "Face " + std::to_string(p.index) + " does not exist (the mesh has " +
                                             std::to_string(mesh.numFaces()) + " faces).");
            if (!finite(p.position))
                return editFailed(error, "The point in face " + std::to_string(p.index) + " is not finite.");
            if (!inFace(mesh, p.index, p.position))
                return editFailed(error, "The face point " + pointText(p.position) + " lies outside face " +
                                             std::to_string(p.index) + ".");
        }
    }
    // This is an upper bound on the new vertices, n points times subdivisions. It is computed in
    // long long so that a large product cannot overflow int.
    if (mesh.numVertices() + static_cast<long long>(n) * subdivisions > kMaxEditVertices)
        return editFailed(error, "The split would make more than 16000000 vertices.");

    MeshEditor ed(mesh);
    // The faces of the points' edges and vertices, in one pass.
    std::vector<int> wantEdges, wantVertices;
    // A point at t 0 or 1 is an existing vertex, so its faces are those of that vertex. prefetch
    // gathers the faces of all points in one call, before facesOfPoint asks for them one at a
    // time.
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
    // On a three-quad strip, the midpoints of edges 0-4 and 3-7 have the face lists {0} and {2},
    // which do not meet, so the pair is refused.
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
    for (int i = 0; i < n; ++i) {
        const SplitPoint& p = path[static_cast<size_t>(i)];
        if (p.onEdge) {
            // Edge points get their vertex ids here, but edges are rewritten only by insert()
            // below, once every point on them is known. The closed cube band in the tests gets 4
            // new vertices from 5 points, so a point repeating the first edge and t reuses its
            // vertex.
            ids[static_cast<size_t>(i)] = edgePoints.vertex(p.index, p.t);
            cutter.setOrigin(ids[static_cast<size_t>(i)], edgePoints.origin(p.index, p.t));
        } else {
            // A face point's weights come from faceWeights over its original face, so its uv is
            // interpolated where it lies: (0.4, 0.5) in a unit quad gets u 0.4.
            ids[static_cast<size_t>(i)] = ed.addVertex(p.position, faceWeights(mesh, p.index, p.position));
        }
    }
    edgePoints.insert();

    // Cuts between consecutive boundary points, through the face points between them.
    int from = -1, face = -1;
    std::vector<int> inner;
    for (int i = 0; i < n; ++i) {
        const SplitPoint& p = path[static_cast<size_t>(i)];
        if (!p.onEdge) {
            if (from < 0) return editFailed(error, "A point inside a face must come after a point on an edge.");
            // Face points between two edge points must all lie in one face, since a single cut
            // crosses a single face.
            if (face >= 0 && face != p.index)
                return editFailed(error, "Points inside faces " + std::to_string(face) + " and " +
                                             std::to_string(p.index) + " follow each other without an edge point.");
            face = p.index;
            inner.push_back(ids[static_cast<size_t>(i)]);
            continue;
        }
        const int v = ids[static_cast<size_t>(i)];
        // The first edge point only sets from. Each later edge point cuts from the previous one,
        // through inner, in face; face is -1 when inner is empty. A path of a single edge point
        // makes no cut and only splits its edge.
        if (from >= 0 && !cutter.cut(from, v, inner, face, subdivisions, error)) return false;
        from = v;
        face = -1;
        inner.clear();
    }
    // Face points at the end of the path would be left without a cut to carry them.
    if (!inner.empty()) return editFailed(error, "A point inside a face must be followed by a point on an edge.");
    // The refusals made after the editor was created return before this commit.
    return ed.commit(change, error);
}

}  // namespace hevra::geometry

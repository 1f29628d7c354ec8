/*
 * Casts a ray against every face of a mesh, and separately edits per-face-vertex uvs that faces
 * may share. For the ray, all points are projected once into a 2D frame across the ray, and faces
 * whose projected bounds clearly miss the ray are skipped. The remaining faces are triangulated
 * and each triangle gets a Möller–Trumbore test, and the hits are sorted by distance. For uvs,
 * countUVUsers builds a use count per uv id, which setFaceVertexUV needs as input and keeps
 * current, so an edit never moves the uv of a face-vertex in another face.
 */
#include "geometry/MeshQuery.h"

#include <algorithm>
#include <cmath>

namespace hevra::geometry {

namespace {

bool finite(const HVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool intersectRay(const Mesh& mesh, const HPoint& origin, const HVector& direction, double tolerance,
                  std::vector<RayHit>& hits)
{
    // Cleared first, so a false return also leaves the list empty.
    hits.clear();
    const double dd = direction * direction;
    // The negated comparison also rejects a NaN length, which finite() alone would not catch for
    // the squared sum.
    if (!finite(direction) || !(dd > 0.0) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !std::isfinite(origin.z))
        return false;
    // A negative, NaN or infinite tolerance falls back to 0 rather than failing the query.
    if (!(tolerance >= 0.0) || !std::isfinite(tolerance)) tolerance = 0.0;
    const std::vector<HPoint>& pts = mesh.points();
    // Every point in a frame across the ray (origin at the ray): a face
    // whose points all lie on one side of the ray in either axis is missed
    // without a closer look.
    const HVector dir = direction / std::sqrt(dd);
    // Crosses the unit direction with whichever world axis it is far from. When |dir.x| >= 0.6,
    // |dir.y| <= 0.8, so the cross with y cannot vanish. For example, dir (0,0,1) gives x × z =
    // (0,-1,0).
    HVector ax = std::fabs(dir.x) < 0.6 ? HVector(1, 0, 0) ^ dir : HVector(0, 1, 0) ^ dir;
    ax.normalize();
    // dir and ax are orthonormal, so ay is unit too, and (ax, ay) spans the plane across the ray,
    // with the ray itself at (0,0).
    const HVector ay = dir ^ ax;
    // Interleaved: entry 2i is point i's ax coordinate and entry 2i+1 its ay coordinate.
    std::vector<double> across(pts.size() * 2);
    for (size_t i = 0; i < pts.size(); ++i) {
        const HVector d = pts[i] - origin;
        across[2 * i] = d * ax;
        across[2 * i + 1] = d * ay;
    }
    // Adds a rounding allowance that grows with the origin's size. With tolerance 0 and origin
    // (100,0,0), the margin is about 1.01e-7.
    const double margin = tolerance + 1e-9 * (1.0 + std::fabs(origin.x) + std::fabs(origin.y) + std::fabs(origin.z));
    std::vector<int> corners;
    for (int f = 0; f < mesh.numFaces(); ++f) {
        const int* fv = mesh.faceVertices(f);
        const int size = mesh.faceSize(f);
        double minX = across[2 * static_cast<size_t>(fv[0])], maxX = minX;
        double minY = across[2 * static_cast<size_t>(fv[0]) + 1], maxY = minY;
        for (int k = 1; k < size; ++k) {
            const double x = across[2 * static_cast<size_t>(fv[k])], y = across[2 * static_cast<size_t>(fv[k]) + 1];
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        // The projected bounds lie entirely to one side of (0,0) on some axis by more than the
        // margin, so no triangle of this face can reach the ray.
        if (minX > margin || maxX < -margin || minY > margin || maxY < -margin) continue;
        corners.clear();
        // corners receives face-local vertex indices, three per triangle; they are mapped to mesh
        // points through fv.
        mesh.triangulate(f, corners);
        // Holds the previous accepted t in this face only; -1 marks none yet.
        double lastT = -1.0;
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            const HPoint& p0 = pts[static_cast<size_t>(fv[corners[i]])];
            const HPoint& p1 = pts[static_cast<size_t>(fv[corners[i + 1]])];
            const HPoint& p2 = pts[static_cast<size_t>(fv[corners[i + 2]])];
            const HVector e1 = p1 - p0, e2 = p2 - p0;
            // Möller–Trumbore: det = e1·(d×e2) = -d·n, so it is zero when the ray is parallel to
            // the triangle's plane.
            const HVector pv = direction ^ e2;
            const double det = e1 * pv;
            const HVector n = e1 ^ e2;
            const double nn = n * n;
            // Parallel to the plane (or a degenerate triangle): no crossing.
            if (!(det * det > 1e-24 * nn * dd) || nn == 0.0) continue;
            const double inv = 1.0 / det;
            const HVector tv = origin - p0;
            // u and v weight p1 and p2. t uses the unnormalised direction, so it is measured in
            // units of the direction's length, as RayHit::distance states.
            const double u = (tv * pv) * inv;
            const HVector qv = tv ^ e1;
            const double v = (direction * qv) * inv;
            const double t = (e2 * qv) * inv;
            // The slack in barycentric terms: tolerance over the triangle's height.
            const double slack = tolerance > 0.0 ? tolerance * std::sqrt(std::max(e1 * e1, e2 * e2) / nn) : 0.0;
            // t == 0 is kept, so a hit at the origin itself counts.
            if (u < -slack || v < -slack || u + v > 1.0 + slack || t < 0.0) continue;
            // A ray through the diagonal shared by two triangles of one face hits both at the same
            // t. Only the previous triangle's hit is compared, with a relative bound of 1e-12.
            if (lastT >= 0.0 && std::fabs(t - lastT) <= 1e-12 * std::max(1.0, t)) continue;  // shared diagonal
            lastT = t;
            hits.push_back(RayHit{t, origin + direction * t, f});
        }
    }
    // Stable, so hits at equal distance stay in ascending face order, which is the order they were
    // found.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    return true;
}

}  // namespace hevra::geometry

namespace hevra::geometry {

void countUVUsers(const UVSet& set, std::vector<int>& users)
{
    // One zeroed count per uv id. Negative ids and ids past the table are not counted.
    users.assign(set.u.size(), 0);
    for (int id : set.faceVertexUV)
        if (id >= 0 && static_cast<size_t>(id) < users.size()) ++users[static_cast<size_t>(id)];
}

void setFaceVertexUV(Mesh& mesh, int set, int f, int k, float u, float v, std::vector<int>& users)
{
    UVSet& s = mesh.uvSet(set);
    const int start = mesh.faceOffset(f), n = mesh.faceSize(f);
    // A reference into the face-vertex table, so the assignment to id further down rewrites this
    // face-vertex's entry. Growing u and v does not move it.
    int& id = s.faceVertexUV[static_cast<size_t>(start + k)];
    // A negative id means the face-vertex has no uv yet, and it goes straight to a fresh id.
    if (id >= 0) {
        int inFace = 0;
        // Counts how many face-vertices of this face hold the same id, this one included.
        for (int i = 0; i < n; ++i) inFace += s.faceVertexUV[static_cast<size_t>(start + i)] == id ? 1 : 0;
        // If every user is inside this face, the edit is done in place; other face-vertices of
        // this face with that id move too. Example: users 3 and 1 in the face gives a decrement to
        // 2 and a new id.
        if (users[static_cast<size_t>(id)] <= inFace) {
            s.u[static_cast<size_t>(id)] = u;
            s.v[static_cast<size_t>(id)] = v;
            return;
        }
        --users[static_cast<size_t>(id)];
    }
    // The new id is the next index, and users grows in step so that it stays indexed by id.
    id = static_cast<int>(s.u.size());
    s.u.push_back(u);
    s.v.push_back(v);
    users.push_back(1);
}

}  // namespace hevra::geometry

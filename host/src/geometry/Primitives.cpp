/*
 * Builds plane, grid, box and sphere meshes centred on the origin. Each generator except makeGrid
 * first computes exact totals for points, uvs, faces and face-vertices, and sizes a Builder with
 * them. It then appends points, uv values and faces with their uv ids in order, and moves the
 * tables into the mesh through Builder::build. makeGrid instead fills plain vectors and calls a
 * Mesh::build overload that takes counts and ids as raw arrays and no uvs. The 64-bit face-count
 * functions compute the same totals the generators produce.
 */
#include "geometry/Primitives.h"

#include <bigblocks/BigBlocks.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace hevra::geometry {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Points, faces and uvs written straight into the tables of the mesh to
// be: each table gets its room (Mesh::roomFor) first, its fresh memory
// faulted in at once, and becomes the mesh's without a copy.
struct Builder {
    // counts holds the vertex count of each face, and ids the flattened vertex index of each
    // face-vertex in face order.
    std::vector<HPoint> points;
    std::vector<int> counts, ids;
    UVSet uvs;  // u, v and the uv id of each face-vertex

    // Arguments are totals: points, uv values, faces and face-vertices. Each generator passes what
    // it will append.
    Builder(size_t points, size_t uvs, size_t faces, size_t corners)
    {
        bigblocks::FreshTables fresh;
        fresh.reserve(this->points, Mesh::roomFor(points));
        fresh.reserve(this->uvs.u, Mesh::roomFor(uvs));
        fresh.reserve(this->uvs.v, Mesh::roomFor(uvs));
        fresh.reserve(counts, Mesh::roomFor(faces));
        fresh.reserve(ids, Mesh::roomFor(corners));
        fresh.reserve(this->uvs.faceVertexUV, Mesh::roomFor(corners));
        fresh.faultIn();
    }
    // Expects one uv id per vertex in the same order; the two lists are not compared.
    void face(std::initializer_list<int> vertices, std::initializer_list<int> uvIds)
    {
        counts.push_back(static_cast<int>(vertices.size()));
        ids.insert(ids.end(), vertices);
        uvs.faceVertexUV.insert(uvs.faceVertexUV.end(), uvIds);
    }
    // Returns the new uv's id, which is its index in u and v.
    int uv(double uu, double vv)
    {
        uvs.u.push_back(static_cast<float>(uu));
        uvs.v.push_back(static_cast<float>(vv));
        return static_cast<int>(uvs.u.size() - 1);
    }
    // Moves every table out, so the builder holds nothing usable afterwards and is built once.
    Mesh build()
    {
        Mesh m;
        m.build(std::move(points), std::move(counts), std::move(ids), std::move(uvs), nullptr);
        return m;
    }
};

}  // namespace

long long planeFaces(int sx, int sy)
{
    // Widened before the multiply: 50000 × 50000 = 2.5e9 would overflow int.
    return static_cast<long long>(sx) * sy;
}
long long cubeFaces(int sx, int sy, int sz)
{
    // Opposite sides come in pairs of sx·sy, sy·sz and sx·sz quads; 1,1,1 gives 6.
    return 2LL * (static_cast<long long>(sx) * sy + static_cast<long long>(sy) * sz + static_cast<long long>(sx) * sz);
}
long long sphereFaces(int sx, int sy)
{
    // sx triangles at each pole plus sx·(sy − 2) quads between them sum to sx·sy.
    return static_cast<long long>(sx) * sy;
}

Mesh makePlane(double width, double height, int sx, int sy)
{
    // Points and uvs both form the same lattice, so a vertex's uv id equals its vertex id.
    const size_t lattice = static_cast<size_t>(sx + 1) * static_cast<size_t>(sy + 1);
    const size_t faces = static_cast<size_t>(planeFaces(sx, sy));
    Builder b(lattice, lattice, faces, 4 * faces);
    for (int j = 0; j <= sy; ++j)
        for (int i = 0; i <= sx; ++i) {
            // x runs from -width/2 to +width/2 with i. z runs from +height/2 down to -height/2
            // with j, while v rises with j.
            b.points.emplace_back(-width / 2 + width * i / sx, 0.0, height / 2 - height * j / sy);
            b.uv(double(i) / sx, double(j) / sy);
        }
    auto at = [&](int i, int j) { return j * (sx + 1) + i; };
    for (int j = 0; j < sy; ++j)
        for (int i = 0; i < sx; ++i)
            b.face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)},
                   {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    return b.build();
}

Mesh makeGrid(double width, double height, int sx, int sy)
{
    std::vector<HPoint> points;
    points.reserve(size_t(sx + 1) * size_t(sy + 1));
    for (int j = 0; j <= sy; ++j)
        for (int i = 0; i <= sx; ++i)
            points.emplace_back(-width / 2 + width * i / sx, -height / 2 + height * j / sy, 0.0);
    // Every face is a quad; ids is filled corner by corner below.
    std::vector<int> counts(size_t(sx) * size_t(sy), 4), ids;
    ids.reserve(counts.size() * 4);
    for (int j = 0; j < sy; ++j)
        for (int i = 0; i < sx; ++i) {
            const int a = j * (sx + 1) + i;
            // Corners counter-clockwise seen from +z: a, right, up-right (a + sx + 2) and up (a +
            // sx + 1). For sx = 2 and a = 0, that gives 0, 1, 4, 3.
            ids.insert(ids.end(), {a, a + 1, a + sx + 2, a + sx + 1});
        }
    Mesh m;
    m.build(std::move(points), counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr);
    return m;
}

Mesh makeCube(double width, double height, double depth, int sx, int sy, int sz)
{
    const size_t faces = static_cast<size_t>(cubeFaces(sx, sy, sz));
    // A closed quad surface has E = 2F, so Euler's V − E + F = 2 gives V = F + 2 points. The uv
    // room covers every side's own (nu + 1)(nv + 1) lattice.
    Builder b(faces + 2, faces + 6 * static_cast<size_t>(sx + sy + sz + 1), faces, 4 * faces);
    const int n[3] = {sx, sy, sz};
    const double size[3] = {width, height, depth};
    // One vertex per lattice point on the box's surface (as many as faces,
    // and two), found by the number of its point in the box's lattice.
    std::unordered_map<uint64_t, int> ids;
    ids.reserve(static_cast<size_t>(cubeFaces(sx, sy, sz)) + 2);
    auto vertex = [&](int i, int j, int k) {
        // Flattens (i, j, k) in the (sx+1)(sy+1)(sz+1) lattice, so edges and corners reached from
        // different sides map to one vertex. For 1,1,1, (1,0,1) gives (1·2 + 0)·2 + 1 = 5.
        const uint64_t key =
            (static_cast<uint64_t>(i) * (n[1] + 1) + static_cast<uint64_t>(j)) * (n[2] + 1) + static_cast<uint64_t>(k);
        auto it = ids.find(key);
        if (it != ids.end()) return it->second;
        int id = static_cast<int>(b.points.size());
        // Lattice index 0..n maps to -size/2..+size/2 on each axis.
        b.points.emplace_back(size[0] * (double(i) / n[0] - 0.5), size[1] * (double(j) / n[1] - 0.5),
                              size[2] * (double(k) / n[2] - 0.5));
        ids.emplace(key, id);
        return id;
    };
    // Each side: the fixed axis and its end, the axes along its u and v
    // (u x v points out), its tile in the atlas.
    struct Side {
        int axis, end, ua, va;
        bool flipU, flipV;
        int tileX, tileY;
    };
    const Side sides[6] = {
        {2, 1, 0, 1, false, false, 0, 0},  // front (+z)
        {0, 1, 2, 1, true, false, 1, 0},   // right (+x)
        {2, 0, 0, 1, true, false, 2, 0},   // back (-z)
        {0, 0, 2, 1, false, false, 0, 1},  // left (-x)
        {1, 1, 0, 2, false, true, 1, 1},   // top (+y)
        {1, 0, 0, 2, false, false, 2, 1},  // bottom (-y)
    };
    // Vertices are shared across sides through vertex(), but each side appends its own uv lattice,
    // so uvs split along the box's edges.
    for (const Side& s : sides) {
        const int nu = n[s.ua], nv = n[s.va];
        const int firstUV = static_cast<int>(b.uvs.u.size());
        for (int j = 0; j <= nv; ++j)
            for (int i = 0; i <= nu; ++i) b.uv((s.tileX + double(i) / nu) / 3.0, (s.tileY + double(j) / nv) / 2.0);
        auto lattice = [&](int i, int j) {
            int c[3];
            // end picks the low (0) or high (n) face of the lattice on the fixed axis.
            c[s.axis] = s.end ? n[s.axis] : 0;
            // Flipping reverses an axis so that u × v still points out. The back side runs u along
            // -x, and (-x) × y = -z.
            c[s.ua] = s.flipU ? nu - i : i;
            c[s.va] = s.flipV ? nv - j : j;
            return vertex(c[0], c[1], c[2]);
        };
        // Uv ids are local to this side's lattice, offset by where it starts.
        auto uvAt = [&](int i, int j) { return firstUV + j * (nu + 1) + i; };
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i)
                b.face({lattice(i, j), lattice(i + 1, j), lattice(i + 1, j + 1), lattice(i, j + 1)},
                       {uvAt(i, j), uvAt(i + 1, j), uvAt(i + 1, j + 1), uvAt(i, j + 1)});
    }
    Mesh m = b.build();
    return m;
}

Mesh makeSphere(double radius, int sx, int sy)
{
    // sy − 1 interior rings of sx points each, between two pole points. The Builder totals add sx
    // pole uvs and sx triangles with 3 corners at each pole.
    const size_t rings = static_cast<size_t>(std::max(0, sy - 1));
    const size_t around = static_cast<size_t>(sx);
    Builder b(around * rings + 2, (around + 1) * rings + 2 * around, around * static_cast<size_t>(sy),
              6 * around + 4 * around * (rings > 0 ? rings - 1 : 0));
    // The sines and cosines of each ring's and each segment's angle, worked
    // out once.
    std::vector<double> ringCos(static_cast<size_t>(sy)), ringSin(static_cast<size_t>(sy));
    for (int j = 1; j < sy; ++j) {
        // Latitude rises from -π/2 at the south pole; with sy = 4, ring 2 is the equator (φ = 0).
        const double phi = -kPi / 2 + kPi * j / sy;
        ringCos[static_cast<size_t>(j)] = std::cos(phi);
        ringSin[static_cast<size_t>(j)] = std::sin(phi);
    }
    std::vector<double> segmentSin(around), segmentCos(around);
    for (int i = 0; i < sx; ++i) {
        const double theta = 2 * kPi * i / sx;
        segmentSin[static_cast<size_t>(i)] = std::sin(theta);
        segmentCos[static_cast<size_t>(i)] = std::cos(theta);
    }
    const int south = 0;
    b.points.emplace_back(0.0, -radius, 0.0);
    for (int j = 1; j < sy; ++j) {
        const double c = ringCos[static_cast<size_t>(j)], y = radius * ringSin[static_cast<size_t>(j)];
        for (int i = 0; i < sx; ++i)
            b.points.emplace_back(radius * c * segmentSin[static_cast<size_t>(i)], y,
                                  radius * c * segmentCos[static_cast<size_t>(i)]);
    }
    const int north = static_cast<int>(b.points.size());
    b.points.emplace_back(0.0, radius, 0.0);
    // Index 0 is the south pole. i % sx wraps i = sx back to segment 0, so the last face of each
    // ring closes the loop.
    auto ring = [&](int j, int i) { return 1 + (j - 1) * sx + (i % sx); };
    // uvs: a grid of (sx + 1) by (sy - 1) for the rings (the first uvs),
    // one pole uv per segment.
    for (int j = 1; j < sy; ++j)
        for (int i = 0; i <= sx; ++i) b.uv(double(i) / sx, double(j) / sy);
    // No wrap here: column sx is a separate uv at u = 1, so the seam has distinct uvs on either
    // side even though its vertices are shared.
    auto uvAt = [&](int j, int i) { return (j - 1) * (sx + 1) + i; };
    for (int i = 0; i < sx; ++i) {
        // Each pole triangle gets its own pole uv at its segment's middle u. These uvs are
        // appended after the ring grid, so uvAt's ids are unaffected.
        int pole = b.uv((i + 0.5) / sx, 0.0);
        b.face({south, ring(1, i + 1), ring(1, i)}, {pole, uvAt(1, i + 1), uvAt(1, i)});
    }
    // Quads between rings j and j + 1; the loop runs 0 times when sy = 2.
    for (int j = 1; j + 1 < sy; ++j)
        for (int i = 0; i < sx; ++i)
            b.face({ring(j, i), ring(j, i + 1), ring(j + 1, i + 1), ring(j + 1, i)},
                   {uvAt(j, i), uvAt(j, i + 1), uvAt(j + 1, i + 1), uvAt(j + 1, i)});
    for (int i = 0; i < sx; ++i) {
        int pole = b.uv((i + 0.5) / sx, 1.0);
        // The north cap mirrors the south one on ring sy − 1 with v = 1.
        b.face({ring(sy - 1, i), ring(sy - 1, i + 1), north}, {uvAt(sy - 1, i), uvAt(sy - 1, i + 1), pole});
    }
    return b.build();
}

}  // namespace hevra::geometry

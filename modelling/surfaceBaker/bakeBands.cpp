// The normal bake on the host's worker threads (bakeBands.h).
#include "bakeBands.h"

#include <hevra/HWorkers.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace bake {

namespace {

// Below these a bake is drawn by the caller alone: handing pieces to the
// host's worker threads, and waiting at the end for the last of them on a
// busy machine, costs more than they save.
constexpr int kFewestFaces = 8192;
constexpr long long kFewestPixels = 512 * 512;
// Bands a thread: enough that a thread whose bands hold fewer faces takes
// more of them, few enough that most faces lie in one band.
constexpr unsigned kBandsPerThread = 12;
// Ranges of faces a thread, each a piece of its own: a thread held up by
// others on the machine leaves its share to the rest.
constexpr unsigned kRangesPerThread = 8;
constexpr unsigned kMostThreads = 64;

// A face's rows: first .. last, both inclusive (none when last < first).
struct Rows {
    int first, last;
};

// What the bake keeps from one bake to the next (fresh memory costs more
// than the work it holds): for each range of faces, the faces each band
// gets, in face order.
std::vector<std::vector<std::vector<int>>> g_lists;  // [range][band]

// One piece's face reads and scan.
struct FaceDrawer {
    const HItMeshPolygonReader& faces;
    const ScreenMap& map;
    HFloatArray u, v;
    HVectorArray normals;
    HIntArray corners;
    Poly poly{}, tri{};
    NormalScanner scanner;

    FaceDrawer(const HItMeshPolygonReader& f, const ScreenMap& m) : faces(f), map(m)
    {
        poly.mask = tri.mask = kAttributes[normal].mask;
        tri.n = 3;
    }

    double sx(int j) const { return static_cast<float>(u[static_cast<unsigned>(j)] - map.umin) * map.su; }
    double sy(int j) const { return static_cast<float>(v[static_cast<unsigned>(j)] - map.vmin) * map.sv; }

    // Face k's rows within the window's: those of its corners' screen
    // rows that a scan can draw (rows ceil(top - 0.5) to floor(bottom +
    // 0.5) - 1). None when its uvs cannot be read or no corner has a
    // finite row.
    Rows rowsOf(int k, const Poly_window& window)
    {
        Rows none{1, 0};
        if (!faces.getUVs(k, u, v)) return none;
        const int n = static_cast<int>(u.length());
        if (n <= 0 || v.length() != u.length()) return none;
        double lo = INFINITY, hi = -INFINITY;
        for (int j = 0; j < n; ++j) {
            const double y = sy(j);
            if (y < lo) lo = y;
            if (y > hi) hi = y;
        }
        if (!(lo <= hi)) return none;
        const double first = std::max(std::ceil(lo - 0.5), static_cast<double>(window.y0));
        const double last = std::min(std::floor(hi + 0.5) - 1.0, static_cast<double>(window.y1));
        if (!(first <= last)) return none;
        return Rows{static_cast<int>(first), static_cast<int>(last)};
    }

    void fill(Poly_vert& pv, int j) const
    {
        pv.sx = sx(j);
        pv.sy = sy(j);
        const HVector& n = normals[static_cast<unsigned>(j)];
        pv.nx = n.x;
        pv.ny = n.y;
        pv.nz = n.z;
    }

    // Draws face k within the window as the one-thread bake draws it: a
    // triangle as it is, a larger face by its triangles.
    void draw(int k, const Poly_window& window)
    {
        if (!faces.getUVs(k, u, v)) return;
        const int n = static_cast<int>(u.length());
        if (n <= 0 || v.length() != u.length()) return;
        if (!faces.getNormals(k, normals) || normals.length() != u.length()) return;
        const int triangles = n - 2;
        if (triangles < 2) {
            poly.n = n;
            for (int j = 0; j < n && j < POLY_NMAX; ++j) fill(poly.vert[j], j);
            scanner.scan(&poly, &window);
            return;
        }
        if (!faces.getTriangleCorners(k, corners) || corners.length() != 3u * static_cast<unsigned>(triangles)) return;
        const int* c = corners.vector().data();
        for (int t = 0; t < triangles; ++t, c += 3) {
            if (static_cast<unsigned>(c[0]) >= static_cast<unsigned>(n) ||
                static_cast<unsigned>(c[1]) >= static_cast<unsigned>(n) ||
                static_cast<unsigned>(c[2]) >= static_cast<unsigned>(n))
                continue;
            for (int i = 0; i < 3; ++i) fill(tri.vert[i], c[i]);
            scanner.scan(&tri, &window);
        }
    }
};

// Every face drawn in order by the caller.
void drawAll(const HItMeshPolygonReader& faces, const ScreenMap& map, const Poly_window& window)
{
    FaceDrawer drawer(faces, map);
    const int count = faces.count();
    for (int k = 0; k < count; ++k) drawer.draw(k, window);
    drawer.scanner.finish();
}

}  // namespace

unsigned normalBakeThreads(int faces, int width, int height)
{
    if (faces < kFewestFaces || static_cast<long long>(width) * height < kFewestPixels) return 1;
    return std::min({HWorkers::threadCount(), kMostThreads, static_cast<unsigned>(faces / kFewestFaces)});
}

void bakeNormalsInBands(const HItMeshPolygonReader& faces, const ScreenMap& map, const Poly_window& window,
                        unsigned threads)
{
    const int count = faces.count();
    const int rows = window.y1 - window.y0 + 1;
    // The faces' normals, worked out for the first bake of a mesh, are
    // worked out at once (by the host, on its worker threads) before the
    // pieces read them: one at a time, each read would work them out under
    // the mesh's lock, the pieces waiting on one another.
    if (threads <= 1 || count <= 0 || rows <= 0 || !faces.keepNormals()) {
        drawAll(faces, map, window);
        return;
    }
    // Bands of equal rows; band b starts at row top(b).
    const unsigned bands = std::min<unsigned>(threads * kBandsPerThread, static_cast<unsigned>(rows));
    auto top = [&](unsigned b) { return window.y0 + static_cast<int>(static_cast<long long>(rows) * b / bands); };
    const unsigned ranges = std::min<unsigned>(threads * kRangesPerThread, static_cast<unsigned>(count));
    auto range = [&](unsigned r, int& begin, int& end) {
        begin = static_cast<int>(static_cast<long long>(count) * r / ranges);
        end = static_cast<int>(static_cast<long long>(count) * (r + 1) / ranges);
    };
    std::vector<std::vector<std::vector<int>>>& lists = g_lists;
    std::vector<int> bandOfRow;
    try {
        if (lists.size() < ranges) lists.resize(ranges);
        for (unsigned r = 0; r < ranges; ++r) {
            lists[r].resize(bands);
            for (std::vector<int>& list : lists[r]) list.clear();
        }
        bandOfRow.resize(static_cast<size_t>(rows));
        for (unsigned b = 0; b < bands; ++b)
            std::fill(bandOfRow.begin() + (top(b) - window.y0), bandOfRow.begin() + (top(b + 1) - window.y0),
                      static_cast<int>(b));
    } catch (const std::exception&) {
        drawAll(faces, map, window);
        return;
    }
    // Each range's faces listed with the bands their rows touch, in face
    // order: a range a piece, on the host's worker threads.
    const HStatus listed = HWorkers::run(ranges, [&](unsigned r) {
        FaceDrawer reader(faces, map);
        const int* bandOf = bandOfRow.data() - window.y0;
        std::vector<std::vector<int>>& list = lists[r];
        int begin, end;
        range(r, begin, end);
        for (int k = begin; k < end; ++k) {
            const Rows reach = reader.rowsOf(k, window);
            if (reach.first > reach.last) continue;
            const int last = bandOf[reach.last];
            for (int b = bandOf[reach.first]; b <= last; ++b) list[static_cast<size_t>(b)].push_back(k);
        }
    });
    if (!listed) {
        drawAll(faces, map, window);
        return;
    }
    // A band a piece, drawn range after range.
    const HStatus drawn = HWorkers::run(bands, [&](unsigned b) {
        FaceDrawer drawer(faces, map);
        const Poly_window clip{window.x0, top(b), window.x1, top(b + 1) - 1};
        for (unsigned r = 0; r < ranges; ++r)
            for (int k : lists[r][b]) drawer.draw(k, clip);
        drawer.scanner.finish();
    });
    // A piece that stopped (out of memory) left bands undrawn: every face
    // drawn again in order gives each pixel its last face.
    if (!drawn) drawAll(faces, map, window);
}

}  // namespace bake

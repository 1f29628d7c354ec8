// The normal bake on several threads (bakeBands.h).
#include "bakeBands.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace bake {

namespace {

// Below these a bake is drawn by the caller alone: starting threads costs
// more than they save.
constexpr int kFewestFaces = 8192;
constexpr int kFewestRows = 64;
// Bands a thread: enough that a thread whose bands hold fewer faces takes
// more of them.
constexpr unsigned kBandsPerThread = 8;
constexpr unsigned kMostThreads = 64;

unsigned processors()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

// Runs work(t) for t in [0, count): t = 0 on the caller, the others on
// threads of their own (on the caller after it when a thread cannot be
// started). Every work(t) is done when it returns; false when one of them
// threw (the others still ran).
template <class Work>
bool parallel(unsigned count, const Work& work)
{
    std::atomic<bool> failed{false};
    auto guarded = [&](unsigned t) {
        try {
            work(t);
        } catch (...) {
            failed = true;
        }
    };
    std::vector<std::thread> threads;
    std::vector<unsigned> left;
    try {
        threads.reserve(count);
    } catch (...) {
        failed = true;
    }
    for (unsigned t = 1; t < count; ++t) {
        try {
            threads.emplace_back(guarded, t);
        } catch (...) {
            left.push_back(t);
        }
    }
    guarded(0);
    for (unsigned t : left) guarded(t);
    for (std::thread& thread : threads) thread.join();
    return !failed;
}

// A face's rows: first .. last, both inclusive (none when last < first).
struct Rows {
    int first, last;
};

// What the bake keeps from one bake to the next (fresh memory costs more
// than the work it holds): faces' rows, per thread the faces each band
// gets, in face order, and the count of faces by their first row.
struct Kept {
    std::vector<Rows> rows;
    std::vector<std::vector<std::vector<int>>> lists;  // [thread][band]
    std::vector<std::vector<unsigned>> starts;         // [thread][row]
    std::vector<int> bandOfRow;
    std::vector<int> bandTop;  // first row of each band, and the end
};
Kept g_kept;

// One thread's face reads and scan.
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

    // Face k's rows within the window's, from its corners' screen rows
    // (a scan draws rows ceil(top - 0.5) to floor(bottom + 0.5) - 1 at
    // most; one more either side). None when its uvs cannot be read or no
    // corner has a finite row.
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
        const double first = std::max(std::floor(lo - 0.5) - 1.0, static_cast<double>(window.y0));
        const double last = std::min(std::ceil(hi + 0.5) + 1.0, static_cast<double>(window.y1));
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

unsigned normalBakeThreads(int faces, int height)
{
    if (faces < kFewestFaces || height < kFewestRows) return 1;
    return std::min({processors(), kMostThreads, static_cast<unsigned>(faces / (kFewestFaces / 2))});
}

void bakeNormalsInBands(const HItMeshPolygonReader& faces, const ScreenMap& map, const Poly_window& window,
                        unsigned threads)
{
    const int count = faces.count();
    const int rows = window.y1 - window.y0 + 1;
    if (threads <= 1 || count <= 0 || rows <= 0) {
        drawAll(faces, map, window);
        return;
    }
    const unsigned bands = std::min<unsigned>(threads * kBandsPerThread, static_cast<unsigned>(rows));
    Kept& kept = g_kept;
    // The faces' ranges, one a thread.
    auto range = [&](unsigned t, int& begin, int& end) {
        begin = static_cast<int>(static_cast<long long>(count) * t / threads);
        end = static_cast<int>(static_cast<long long>(count) * (t + 1) / threads);
    };
    bool ready = true;
    try {
        kept.rows.resize(static_cast<size_t>(count));
        kept.lists.resize(threads);
        kept.starts.resize(threads);
        for (unsigned t = 0; t < threads; ++t) {
            kept.lists[t].resize(bands);
            kept.starts[t].assign(static_cast<size_t>(rows), 0u);
        }
        kept.bandOfRow.resize(static_cast<size_t>(rows));
        kept.bandTop.resize(bands + 1);
    } catch (const std::exception&) {
        ready = false;
    }
    // Each face's rows, and how many faces start on each row.
    ready = ready && parallel(threads, [&](unsigned t) {
                FaceDrawer reader(faces, map);
                std::vector<unsigned>& starts = kept.starts[t];
                int begin, end;
                range(t, begin, end);
                for (int k = begin; k < end; ++k) {
                    const Rows r = reader.rowsOf(k, window);
                    kept.rows[static_cast<size_t>(k)] = r;
                    if (r.first <= r.last) ++starts[static_cast<size_t>(r.first - window.y0)];
                }
            });
    if (!ready) {
        drawAll(faces, map, window);
        return;
    }
    // Bands of about as many faces each (a band at least one row).
    {
        unsigned long long total = 0;
        for (unsigned t = 0; t < threads; ++t)
            for (unsigned s : kept.starts[t]) total += s;
        unsigned long long sum = 0;
        unsigned band = 0;
        kept.bandTop[0] = window.y0;
        for (int r = 0; r < rows; ++r) {
            kept.bandOfRow[static_cast<size_t>(r)] = static_cast<int>(band);
            for (unsigned t = 0; t < threads; ++t) sum += kept.starts[t][static_cast<size_t>(r)];
            const int rowsLeft = rows - 1 - r;
            const unsigned bandsLeft = bands - 1 - band;
            if (bandsLeft > 0 && (sum * bands >= total * (band + 1) || rowsLeft <= static_cast<int>(bandsLeft))) {
                ++band;
                kept.bandTop[band] = window.y0 + r + 1;
            }
        }
        for (unsigned b = band + 1; b <= bands; ++b) kept.bandTop[b] = window.y1 + 1;
    }
    // Each range's faces by band, in face order.
    ready = parallel(threads, [&](unsigned t) {
        std::vector<std::vector<int>>& lists = kept.lists[t];
        for (std::vector<int>& list : lists) list.clear();
        int begin, end;
        range(t, begin, end);
        const int* bandOf = kept.bandOfRow.data() - window.y0;
        for (int k = begin; k < end; ++k) {
            const Rows r = kept.rows[static_cast<size_t>(k)];
            if (r.first > r.last) continue;
            const int last = bandOf[r.last];
            for (int b = bandOf[r.first]; b <= last; ++b) lists[static_cast<size_t>(b)].push_back(k);
        }
    });
    if (!ready) {
        drawAll(faces, map, window);
        return;
    }
    // The bands, taken in turn by the threads.
    std::atomic<unsigned> next{0};
    parallel(threads, [&](unsigned) {
        FaceDrawer drawer(faces, map);
        for (unsigned b; (b = next.fetch_add(1, std::memory_order_relaxed)) < bands;) {
            const Poly_window clip{window.x0, kept.bandTop[b], window.x1, kept.bandTop[b + 1] - 1};
            if (clip.y0 > clip.y1) continue;
            for (unsigned t = 0; t < threads; ++t)
                for (int k : kept.lists[t][b]) drawer.draw(k, clip);
        }
        drawer.scanner.finish();
    });
}

}  // namespace bake

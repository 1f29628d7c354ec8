// The normal bake on several threads (bakeBands.h).
#include "bakeBands.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace bake {

namespace {

// Below these a bake is drawn by the caller alone: starting threads, and
// waiting at the end for the last of them on a busy machine, costs more
// than they save.
constexpr int kFewestFaces = 8192;
constexpr long long kFewestPixels = 512 * 512;
// Bands a thread: enough that a thread whose bands hold fewer faces takes
// more of them, few enough that most faces lie in one band.
constexpr unsigned kBandsPerThread = 12;
// Ranges of faces a thread, taken in turn: a thread held up by others on
// the machine leaves its share to the rest.
constexpr unsigned kRangesPerThread = 8;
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

// Threads kept from bake to bake that join in the work of the caller. A
// piece of work is a function that takes items from a shared counter until
// none are left: run() hands it to up to `helpers` of the threads and runs
// it on the caller too, then waits only for the threads that took it up
// (not for threads the machine has not got round to waking: they find the
// work withdrawn and go back to sleep).
class Helpers {
public:
    ~Helpers()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }

    // False when the work threw on any thread.
    bool run(unsigned helpers, const std::function<void()>& work)
    {
        while (m_threads.size() < helpers) {
            try {
                m_threads.emplace_back([this] { serve(); });
            } catch (...) {
                break;  // fewer helpers
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_work = &work;
            m_wanted = std::min<size_t>(helpers, m_threads.size());
            m_failed = false;
        }
        m_wake.notify_all();
        const bool ok = ranWhole(work);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_work = nullptr;
        m_wanted = 0;
        m_idle.wait(lock, [this] { return m_inside == 0; });
        return ok && !m_failed;
    }

private:
    // False when the work threw.
    static bool ranWhole(const std::function<void()>& work)
    {
        try {
            work();
            return true;
        } catch (...) {
            return false;
        }
    }

    void serve()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || (m_work && m_wanted > 0); });
            if (m_stopping) return;
            --m_wanted;
            ++m_inside;
            const std::function<void()>& work = *m_work;
            lock.unlock();
            const bool ok = ranWhole(work);
            lock.lock();
            m_failed = m_failed || !ok;
            if (--m_inside == 0) m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    const std::function<void()>* m_work = nullptr;
    size_t m_wanted = 0;
    unsigned m_inside = 0;
    bool m_failed = false, m_stopping = false;
    std::vector<std::thread> m_threads;
};
Helpers g_helpers;

// A face's rows: first .. last, both inclusive (none when last < first).
struct Rows {
    int first, last;
};

// What the bake keeps from one bake to the next (fresh memory costs more
// than the work it holds): for each range of faces, the faces each band
// gets, in face order.
std::vector<std::vector<std::vector<int>>> g_lists;  // [range][band]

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
    return std::min({processors(), kMostThreads, static_cast<unsigned>(faces / kFewestFaces)});
}

void bakeNormalsInBands(const HItMeshPolygonReader& faces, const ScreenMap& map, const Poly_window& window,
                        unsigned threads)
{
    const int count = faces.count();
    const int rows = window.y1 - window.y0 + 1;
    // The faces' normals, worked out for the first bake of a mesh, are
    // worked out at once (on threads of the host's) before the threads
    // here read them: one at a time, each read would work them out under
    // the mesh's lock, the threads waiting on one another.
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
    // order; the ranges taken in turn.
    std::atomic<unsigned> next{0};
    const bool listed = g_helpers.run(threads - 1, [&] {
        FaceDrawer reader(faces, map);
        const int* bandOf = bandOfRow.data() - window.y0;
        for (unsigned r; (r = next.fetch_add(1, std::memory_order_relaxed)) < ranges;) {
            std::vector<std::vector<int>>& list = lists[r];
            int begin, end;
            range(r, begin, end);
            for (int k = begin; k < end; ++k) {
                const Rows reach = reader.rowsOf(k, window);
                if (reach.first > reach.last) continue;
                const int last = bandOf[reach.last];
                for (int b = bandOf[reach.first]; b <= last; ++b) list[static_cast<size_t>(b)].push_back(k);
            }
        }
    });
    if (!listed) {
        drawAll(faces, map, window);
        return;
    }
    // The bands, taken in turn, each drawn range after range.
    next = 0;
    const bool drawn = g_helpers.run(threads - 1, [&] {
        FaceDrawer drawer(faces, map);
        for (unsigned b; (b = next.fetch_add(1, std::memory_order_relaxed)) < bands;) {
            const Poly_window clip{window.x0, top(b), window.x1, top(b + 1) - 1};
            for (unsigned r = 0; r < ranges; ++r)
                for (int k : lists[r][b]) drawer.draw(k, clip);
        }
        drawer.scanner.finish();
    });
    // A thread that stopped (out of memory) left bands undrawn: every
    // face drawn again in order gives each pixel its last face.
    if (!drawn) drawAll(faces, map, window);
}

}  // namespace bake

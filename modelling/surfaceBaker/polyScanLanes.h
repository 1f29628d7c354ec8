// The scan of a triangle (polyScanImpl.h) with the screen x and up to three
// consecutive fields held side by side in the four lanes of one 256-bit
// register: lane 0 is sx, lanes 1 to 3 the fields. Every lane takes the
// same operations, in the same order, as the field-by-field scan, so the
// pixels and their values are the same to the bit (the values of a span
// without pixels aside); an edge's set-up, its step per row and a span's
// set-up are one vector operation each, and a row takes no branch on its
// data but one seldom taken (edges crossed by rounding).
//
// Compiled for processors with AVX2 (and without fused multiply-add, which
// would round differently): call it only where lanesAvailable().
//
//   if (polyscan::lanesAvailable() && polyscan::lanesApply<13, 3>(p) && polyscan::lanes::usable(p->vert))
//       polyscan::scanTriangleLanes<13, 3>(p, *win, [&](int y, int lx, int count, __m256d first, __m256d step) {
//           ... // pixels lx .. lx + count - 1 of row y: first, first + step, ... (none when count is 0)
//       });
#pragma once

#include "polyScanImpl.h"

#include <cmath>
#include <cstddef>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define POLYSCAN_LANES 1
#include <immintrin.h>
#endif

namespace polyscan {

// Whether this processor (and system) runs the four-lane scan.
inline bool lanesAvailable()
{
#if defined(POLYSCAN_LANES)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

// Whether the four-lane scan of fields First .. First + Count - 1 draws
// polygon p: a triangle whose span fields (the mask without sx and sy) are
// just those.
template <int First, int Count>
inline bool lanesApply(const Poly* p)
{
    static_assert(First >= 2 && Count >= 1 && Count <= 3 && First + Count <= 16, "three fields after sy at most");
    constexpr unsigned fields = ((1u << Count) - 1u) << First;
    return p->n == 3 && (p->mask & 0xFFFCu) == fields;
}

}  // namespace polyscan

#if defined(POLYSCAN_LANES)

#pragma GCC push_options
#pragma GCC target("avx2")

namespace polyscan {
namespace lanes {

static_assert(sizeof(Poly_vert) == 16 * sizeof(double) && offsetof(Poly_vert, nz) == 15 * sizeof(double),
              "the fields of a vertex lie in order");

// Lane 0 sx, lanes 1 .. Count the fields from First, the lanes beyond 0.
// Loaded one double at a time: a vertex is usually written a field at a
// time just before, and a wider load of fields stored apart waits until
// the stores are done.
template <int First, int Count>
inline __m256d load(const Poly_vert& v)
{
    const double* f = reinterpret_cast<const double*>(&v);
    const __m128d low = _mm_set_pd(f[First], v.sx);
    const __m128d high = _mm_set_pd(Count > 2 ? f[First + 2] : 0.0, Count > 1 ? f[First + 1] : 0.0);
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
}

// One boundary edge: its lanes at the centre of the current row and their
// change per row.
struct Edge {
    __m256d value, step;
};

// The edge from a to b (lanes, and their sy), at the centre of row `row`.
inline Edge edgeAt(__m256d a, double ay, __m256d b, double by, double row)
{
    double d = by - ay;
    if (d == 0.0) d = 1.0;
    const double frac = row + 0.5 - ay;
    Edge e;
    e.step = _mm256_div_pd(_mm256_sub_pd(b, a), _mm256_set1_pd(d));
    e.value = _mm256_add_pd(_mm256_mul_pd(e.step, _mm256_set1_pd(frac)), a);
    return e;
}

inline double floorLane(double x)
{
    const __m128d v = _mm_set_sd(x);
    return _mm_cvtsd_f64(_mm_round_sd(v, v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}

inline double ceilLane(double x)
{
    const __m128d v = _mm_set_sd(x);
    return _mm_cvtsd_f64(_mm_round_sd(v, v, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
}

// coordinatesUsable for a triangle: every |sx| and |sy| within
// kCoordinateLimit (not a number fails). Loaded one double at a time (see
// load).
inline bool usable(const Poly_vert* v)
{
    auto pair = [](const Poly_vert& u) { return _mm_loadh_pd(_mm_load_sd(&u.sx), &u.sy); };
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m256d limit = _mm256_set1_pd(kCoordinateLimit);
    const __m256d a = _mm256_insertf128_pd(_mm256_castpd128_pd256(pair(v[0])), pair(v[1]), 1);
    const __m128d b = pair(v[2]);
    const int okA = _mm256_movemask_pd(_mm256_cmp_pd(_mm256_and_pd(a, magnitude), limit, _CMP_LE_OQ));
    const int okB =
        _mm_movemask_pd(_mm_cmple_pd(_mm_and_pd(b, _mm256_castpd256_pd128(magnitude)), _mm256_castpd256_pd128(limit)));
    return (okA | okB << 4) == 0x3F;
}

}  // namespace lanes

// The rows of triangle p in window `win`: for each row y the triangle
// covers within the window, span(y, lx, count, first, step) with the span's
// first column and number of columns (clipped to the window; 0 for none,
// and then lx, first and step hold any value), the lanes at the centre of
// pixel lx and their change per column. The coordinates must have passed
// coordinatesUsable.
//
// The rows, edges and values are those of walkChains and rowPass for a
// triangle: from the top vertex T (the first of smallest sy) one chain
// goes to the vertex before it, then on to the vertex after it; the other
// chain goes to the vertex after it, then to the one before. Each chain's
// first edge serves the rows before its vertex's row, its second the rows
// from there on. Which chain is called left does not change a row: its
// span goes from the edge of smaller sx to the other (the second edge first
// when it is smaller or either is not a number), and edges of the same sx
// (or not a number) have no columns between them. So the chain that lies
// left by the triangle's turn is taken as left, and a row only swaps its
// edges (a branch seldom taken) where rounding has crossed them.
template <int First, int Count, class Span>
inline void scanTriangleLanes(const Poly* p, const Poly_window& win, Span&& span)
{
    const Poly_vert* vert = p->vert;
    int t = 0;
    double least = vert[0].sy;
    if (vert[1].sy < least) {
        least = vert[1].sy;
        t = 1;
    }
    if (vert[2].sy < least) {
        least = vert[2].sy;
        t = 2;
    }
    const Poly_vert& T = vert[t];
    const Poly_vert* Lp = &vert[t == 0 ? 2 : t - 1];
    const Poly_vert* Rp = &vert[t == 2 ? 0 : t + 1];
    // L to the left of the line from T to R (rows go down): its chain then
    // lies left of the other.
    const double turn = (Lp->sx - T.sx) * (Rp->sy - T.sy) - (Lp->sy - T.sy) * (Rp->sx - T.sx);
    if (turn > 0.0) std::swap(Lp, Rp);
    const Poly_vert& L = *Lp;
    const Poly_vert& R = *Rp;
    const double topRow = lanes::ceilLane(least - 0.5);
    const int top = static_cast<int>(topRow);
    const int lEnd = static_cast<int>(lanes::floorLane(L.sy + 0.5));
    const int rEnd = static_cast<int>(lanes::floorLane(R.sy + 0.5));
    // Rows top .. bottom - 1; the chain whose vertex comes first goes on to
    // the other's at row `middle`.
    const int middle = lEnd < rEnd ? lEnd : rEnd;
    int bottom = lEnd < rEnd ? rEnd : lEnd;
    if (bottom > win.y1) bottom = win.y1 + 1;
    if (top >= bottom) return;

    const __m256d t4 = lanes::load<First, Count>(T);
    const __m128d x0 = _mm_set_sd(win.x0), x1 = _mm_set_sd(win.x1);
    const __m128d half = _mm_set_sd(0.5), one = _mm_set_sd(1.0);
    const int y0 = win.y0;
    lanes::Edge left{_mm256_setzero_pd(), _mm256_setzero_pd()}, right = left;

    // One row from edge values el and er. The scalar operations work on
    // lane 0 (sx) of the lanes' low half, the rest of it left as it is.
    auto row = [&](int y, __m256d el, __m256d er) __attribute__((always_inline))
    {
        __m256d l = el, r = er;
        if (__builtin_expect(!(_mm256_cvtsd_f64(er) >= _mm256_cvtsd_f64(el)), 0)) {
            l = er;
            r = el;
        }
        const __m128d lsx = _mm256_castpd256_pd128(l), rsx = _mm256_castpd256_pd128(r);
        // The columns as spanColumns works them out: first = ceil(lsx -
        // 0.5) (x0 when less), last = floor(rsx - 0.5), less 1 when that is
        // whole (x1 when more); count = last - first + 1, 0 when last <
        // first or either is not a number.
        __m128d first = _mm_sub_sd(lsx, half);
        first = _mm_round_sd(first, first, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
        first = _mm_max_sd(x0, first);  // x0 when first < x0 (not a number stays)
        const __m128d tr = _mm_sub_sd(rsx, half);
        __m128d last = _mm_round_sd(tr, tr, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        last = _mm_sub_sd(last, _mm_and_pd(_mm_cmpeq_sd(last, tr), one));
        last = _mm_min_sd(x1, last);  // x1 when last > x1
        const __m128d columns = _mm_and_pd(_mm_cmple_sd(first, last), _mm_add_sd(_mm_sub_sd(last, first), one));
        const int count = _mm_cvttsd_si32(columns);
        const int lx = _mm_cvttsd_si32(first);
        // dx = rsx - lsx and frac = lx + 0.5 - lsx, lx being `first` when
        // there are columns. (rowPass takes dx as 1 where it is 0: then lsx
        // = rsx and the span has no columns, so the values of such a row,
        // here not numbers, are never used.)
        const __m256d diff = _mm256_sub_pd(r, l);
        const __m128d frac = _mm_sub_sd(_mm_add_sd(first, half), lsx);
        const __m256d change = _mm256_div_pd(diff, _mm256_broadcastsd_pd(_mm256_castpd256_pd128(diff)));
        span(y, lx, count, _mm256_add_pd(_mm256_mul_pd(change, _mm256_broadcastsd_pd(frac)), l), change);
    };

    // The chains' first edges, set up at the top row, serve the rows above
    // `middle` (one that ends there is passed over); from there the chain
    // whose vertex comes first goes on to the other's vertex, by an edge set
    // up at that row.
    if (top < lEnd) left = lanes::edgeAt(t4, T.sy, lanes::load<First, Count>(L), L.sy, topRow);
    if (top < rEnd) right = lanes::edgeAt(t4, T.sy, lanes::load<First, Count>(R), R.sy, topRow);
    // Rows above the window only move the edges on.
    auto advance = [&]() __attribute__((always_inline))
    {
        left.value = _mm256_add_pd(left.value, left.step);
        right.value = _mm256_add_pd(right.value, right.step);
    };
    int y = top;
    const int upper = middle < bottom ? middle : bottom;
    if (__builtin_expect(y < y0, 0))
        for (; y < upper && y < y0; ++y) advance();
    for (; y < upper; ++y) {
        row(y, left.value, right.value);
        advance();
    }
    if (y >= bottom) return;
    // (The vertices' lanes loaded again: fewer registers held over the
    // rows.)
    const __m256d l4 = lanes::load<First, Count>(L), r4 = lanes::load<First, Count>(R);
    if (lEnd < rEnd)
        left = lanes::edgeAt(l4, L.sy, r4, R.sy, y);
    else
        right = lanes::edgeAt(r4, R.sy, l4, L.sy, y);
    if (__builtin_expect(y < y0, 0))
        for (; y < bottom && y < y0; ++y) advance();
    for (; y < bottom; ++y) {
        row(y, left.value, right.value);
        advance();
    }
}

}  // namespace polyscan

#pragma GCC pop_options

#endif

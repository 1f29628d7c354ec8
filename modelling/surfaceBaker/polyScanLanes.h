// The scan of a triangle (polyScanImpl.h) with the screen x and up to three
// consecutive fields held side by side in the four lanes of one 256-bit
// register: lane 0 is sx, lanes 1 to 3 the fields. Every lane takes the
// same operations, in the same order, as the field-by-field scan, so the
// pixels and their values are the same to the bit; an edge's set-up, its
// step per row and a span's set-up are one vector operation each, and a
// row takes no branch on its data.
//
// Compiled for processors with AVX2 (and without fused multiply-add, which
// would round differently): call it only where lanesAvailable().
//
//   if (polyscan::lanesAvailable() && polyscan::lanesApply<13, 3>(p) && polyscan::coordinatesUsable(p))
//       polyscan::scanTriangleLanes<13, 3>(p, *win, [&](int y, int lx, int count, __m256d first, __m256d step) {
//           ... // pixels lx .. lx + count - 1 of row y: first, first + step, ... (none when count is 0)
//       });
#pragma once

#include "polyScanImpl.h"

#include <cmath>
#include <cstddef>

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
inline Edge edgeAt(__m256d a, double ay, __m256d b, double by, int row)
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

// The columns of a span from sx l to sx r, as spanColumns works them out,
// without a branch: the first column (any value when there is none) and
// the number of columns (0 for none).
__attribute__((always_inline)) inline int spanLanes(double l, double r, __m128d x0, __m128d x1, int& count)
{
    __m128d first = _mm_set_sd(l - 0.5);
    first = _mm_round_sd(first, first, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
    first = _mm_max_sd(x0, first);  // x0 when first < x0 (not a number stays)
    const __m128d t = _mm_set_sd(r - 0.5);
    __m128d last = _mm_round_sd(t, t, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    last = _mm_sub_sd(last, _mm_and_pd(_mm_cmpeq_sd(last, t), _mm_set_sd(1.0)));
    last = _mm_min_sd(x1, last);  // x1 when last > x1
    const __m128d columns = _mm_and_pd(_mm_cmple_sd(first, last), _mm_add_sd(_mm_sub_sd(last, first), _mm_set_sd(1.0)));
    count = _mm_cvttsd_si32(columns);
    return _mm_cvttsd_si32(first);
}

}  // namespace lanes

// The rows of triangle p in window `win`: for each row y the triangle
// covers within the window, span(y, lx, count, first, step) with the span's
// first column and number of columns (clipped to the window; 0 for none,
// and then lx, first and step hold any value), the lanes at the centre of
// pixel lx and their change per column. Rows go without a branch on their
// data. The coordinates must have passed coordinatesUsable.
//
// The rows, edges and values are those of walkChains and rowPass for a
// triangle: from the top vertex T (the first of smallest sy) the left chain
// goes to the vertex before it, L, then on to R, the vertex after it; the
// right chain goes to R, then to L. Each chain's first edge serves the rows
// before its vertex's row, its second the rows from there on.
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
    const Poly_vert& L = vert[t == 0 ? 2 : t - 1];
    const Poly_vert& R = vert[t == 2 ? 0 : t + 1];
    const int top = static_cast<int>(lanes::ceilLane(least - 0.5));
    const int lEnd = static_cast<int>(lanes::floorLane(L.sy + 0.5));
    const int rEnd = static_cast<int>(lanes::floorLane(R.sy + 0.5));
    // Rows top .. bottom - 1; the chain whose vertex comes first goes on to
    // the other's at row `middle`.
    const int middle = lEnd < rEnd ? lEnd : rEnd;
    int bottom = lEnd < rEnd ? rEnd : lEnd;
    if (bottom > win.y1) bottom = win.y1 + 1;
    if (top >= bottom) return;

    const __m256d t4 = lanes::load<First, Count>(T);
    const __m256d l4 = lanes::load<First, Count>(L);
    const __m256d r4 = lanes::load<First, Count>(R);
    const __m128d x0 = _mm_set_sd(win.x0), x1 = _mm_set_sd(win.x1);
    const int y0 = win.y0;

    // One row: the span from the edge of smaller sx to the other (the right
    // edge first when it is smaller or either is not a number).
    auto row = [&](int y, __m256d el, __m256d er) __attribute__((always_inline))
    {
        if (y < y0) return;
        const __m256d swap = _mm256_permute4x64_pd(_mm256_cmp_pd(er, el, _CMP_NGE_UQ), 0);
        const __m256d l = _mm256_blendv_pd(el, er, swap);
        const __m256d r = _mm256_blendv_pd(er, el, swap);
        const double lsx = _mm256_cvtsd_f64(l), rsx = _mm256_cvtsd_f64(r);
        int count;
        const int lx = lanes::spanLanes(lsx, rsx, x0, x1, count);
        double dx = rsx - lsx;
        if (dx == 0.0) dx = 1.0;
        const double frac = lx + 0.5 - lsx;
        const __m256d change = _mm256_div_pd(_mm256_sub_pd(r, l), _mm256_set1_pd(dx));
        span(y, lx, count, _mm256_add_pd(_mm256_mul_pd(change, _mm256_set1_pd(frac)), l), change);
    };

    // The chains' first edges, set up at the top row, serve the rows above
    // `middle` (one that ends there is passed over); from there the chain
    // whose vertex comes first goes on to the other's vertex, by an edge set
    // up at that row.
    lanes::Edge left{_mm256_setzero_pd(), _mm256_setzero_pd()}, right = left;
    if (top < lEnd) left = lanes::edgeAt(t4, T.sy, l4, L.sy, top);
    if (top < rEnd) right = lanes::edgeAt(t4, T.sy, r4, R.sy, top);
    int y = top;
    const int upper = middle < bottom ? middle : bottom;
    for (; y < upper; ++y) {
        row(y, left.value, right.value);
        left.value = _mm256_add_pd(left.value, left.step);
        right.value = _mm256_add_pd(right.value, right.step);
    }
    if (y >= bottom) return;
    if (lEnd < rEnd)
        left = lanes::edgeAt(l4, L.sy, r4, R.sy, y);
    else
        right = lanes::edgeAt(r4, R.sy, l4, L.sy, y);
    for (; y < bottom; ++y) {
        row(y, left.value, right.value);
        left.value = _mm256_add_pd(left.value, left.step);
        right.value = _mm256_add_pd(right.value, right.step);
    }
}

}  // namespace polyscan

#pragma GCC pop_options

#endif

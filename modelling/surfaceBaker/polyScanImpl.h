// The body of the convex polygon scan converter (polyScan.h), for callers
// whose pixel procedure and field mask are known when compiling: the
// procedure is then called directly, where the compiler can inline it.
// poly_scan is this scan with the procedure called through its pointer;
// both hand over the same pixels with the same bits.
//
//   polyscan::scanFixed<POLY_MASK_SX | POLY_MASK_SY | POLY_MASK_U | POLY_MASK_V>(
//       &p, &win, [](int x, int y, Poly_vert* at) { ... });
#pragma once

#include "polyScan.h"

#include <cfloat>
#include <cmath>
#include <type_traits>
#include <utility>

namespace polyscan {

inline constexpr double Poly_vert::*kFields[16] = {
    &Poly_vert::sx, &Poly_vert::sy, &Poly_vert::sz, &Poly_vert::sw, &Poly_vert::x, &Poly_vert::y,
    &Poly_vert::z,  &Poly_vert::u,  &Poly_vert::v,  &Poly_vert::r,  &Poly_vert::g, &Poly_vert::b,
    &Poly_vert::a,  &Poly_vert::nx, &Poly_vert::ny, &Poly_vert::nz,
};

inline constexpr int kSx = 0, kSy = 1;

// Screen coordinates beyond this many pixels draw nothing: rows and columns
// then always fit an int, and a scan ends in bounded time.
inline constexpr double kCoordinateLimit = 16777216.0;  // 2^24

// The fields a scan interpolates besides the two screen coordinates. Each
// field is worked on alone, so the order they are visited in does not
// change a bit of the result.
//
// The baker's masks are known when compiling: their fields are visited by
// an expansion, the member offsets fixed, nothing looked up per pixel.
template <int... K>
struct FixedFields {
    template <class Op>
    void each(Op&& op) const
    {
        (op(std::integral_constant<int, K>{}), ...);
    }
};

// Any other mask: the indices of its set bits, in field order.
struct MaskFields {
    int count = 0;
    int index[16];
    explicit MaskFields(unsigned mask)
    {
        for (mask &= 0xFFFFu; mask; mask &= mask - 1) index[count++] = __builtin_ctz(mask);
    }
    template <class Op>
    void each(Op&& op) const
    {
        for (int i = 0; i < count; ++i) op(index[i]);
    }
};

// floor and ceil without a library call for the values a scan meets
// (finite and within 2^52); anything else goes to the library.
inline constexpr double kWhole = 4503599627370496.0;  // 2^52

inline double floorOf(double x)
{
    if (!(std::fabs(x) < kWhole)) return std::floor(x);
    const double t = static_cast<double>(static_cast<long long>(x));
    return t > x ? t - 1.0 : t;
}

inline double ceilOf(double x)
{
    if (!(std::fabs(x) < kWhole)) return std::ceil(x);
    const double t = static_cast<double>(static_cast<long long>(x));
    return t < x ? t + 1.0 : t;
}

inline bool coordinatesUsable(const Poly* p)
{
    for (int i = 0; i < p->n; ++i) {
        const double sx = p->vert[i].sx, sy = p->vert[i].sy;
        if (!(std::fabs(sx) <= kCoordinateLimit) || !(std::fabs(sy) <= kCoordinateLimit))
            return false;  // also false for not-a-number
    }
    return true;
}

// One boundary edge: its values at the centre of the current row (or
// column) and their change per row. Only the fields scanned are set.
struct Edge {
    Poly_vert value, step;
};

// Sets every field to 0, field by field: clearing the vertex as one block
// of memory compiles to a string instruction that costs more than a small
// triangle's scan.
inline void clear(Poly_vert& v)
{
    v.sx = v.sy = v.sz = v.sw = v.x = v.y = v.z = v.u = v.v = v.r = v.g = v.b = v.a = v.nx = v.ny = v.nz = 0.0;
}

// The two chains of edges from the vertex with the smallest coordinate
// `Along` (sy for rows, sx for columns), walked one row (or column) at a
// time: the left chain by decreasing and the right chain by increasing
// vertex index. Each edge carries the other coordinate `Across` and the
// fields. visit(at, left, right) is called for every row from the first
// up to `last`; rows beyond `last` are not walked.
template <int Along, int Across, class Fields, class Visit>
inline void walkChains(const Poly* p, const Fields& fields, int last, Visit&& visit)
{
    constexpr double Poly_vert::*along = kFields[Along];
    const int n = p->n;
    const Poly_vert* vert = p->vert;
    double least = vert[0].*along;
    if (least > FLT_MAX) least = FLT_MAX;
    int top = 0;
    for (int i = 1; i < n; ++i)
        if (vert[i].*along < least) {
            least = vert[i].*along;
            top = i;
        }
    int at = static_cast<int>(ceilOf(least - 0.5));
    int li = top, ri = top, lEnd = at - 1, rEnd = at - 1, rem = n;
    Edge l, r;

    // The edge from a to b, holding its values at the centre of row `at`.
    auto setup = [&fields](Edge& e, const Poly_vert& a, const Poly_vert& b, int row) {
        double d = b.*along - a.*along;
        if (d == 0.0) d = 1.0;
        const double frac = row + 0.5 - a.*along;
        auto one = [&](auto k) {
            double Poly_vert::*f = kFields[k];
            e.step.*f = (b.*f - a.*f) / d;
            e.value.*f = e.step.*f * frac + a.*f;
        };
        one(std::integral_constant<int, Across>{});
        fields.each(one);
    };
    auto advance = [&fields](Edge& e) {
        auto one = [&](auto k) {
            double Poly_vert::*f = kFields[k];
            e.value.*f += e.step.*f;
        };
        one(std::integral_constant<int, Across>{});
        fields.each(one);
    };

    // An edge that ends before the row it starts at is passed over, so its
    // values are only worked out once a row uses it (lFrom, rFrom: its
    // first vertex, -1 once set up).
    int lFrom = -1, rFrom = -1;
    while (rem > 0) {
        while (lEnd <= at && rem > 0) {
            --rem;
            int i = li - 1;
            if (i < 0) i = n - 1;
            lFrom = li;
            lEnd = static_cast<int>(floorOf(vert[i].*along + 0.5));
            li = i;
        }
        while (rEnd <= at && rem > 0) {
            --rem;
            int i = ri + 1;
            if (i >= n) i = 0;
            rFrom = ri;
            rEnd = static_cast<int>(floorOf(vert[i].*along + 0.5));
            ri = i;
        }
        if (!(at < lEnd && at < rEnd)) continue;
        if (at > last) return;
        if (lFrom >= 0) setup(l, vert[lFrom], vert[li], at);
        if (rFrom >= 0) setup(r, vert[rFrom], vert[ri], at);
        lFrom = rFrom = -1;
        while (at < lEnd && at < rEnd) {
            if (at > last) return;
            visit(at, l.value, r.value);
            ++at;
            advance(l);
            advance(r);
        }
    }
}

// The columns of one span: first lx, last rx (both clipped to the window).
// False when the span is empty.
inline bool spanColumns(double lsx, double rsx, int x0, int x1, int& lx, int& rx)
{
    double first = ceilOf(lsx - 0.5);
    if (first < x0) first = x0;
    const double t = rsx - 0.5;
    double last = floorOf(t);
    if (last == t) last -= 1.0;
    if (last > x1) last = x1;
    if (!(first <= last)) return false;
    lx = static_cast<int>(first);
    rx = static_cast<int>(last);
    return true;
}

// No work shared between neighbouring pixels.
struct NoPair {};

// The row pass: for every row of the window the polygon covers, the span
// from the edge of smaller sx to the other, clipped to columns x0 .. x1:
// `point` holds the fields at the centre of the span's first pixel and
// `step` their change per column; pixel(x, y) is called for each column,
// after which the step is added.
//
// With a `pair` procedure, columns go two at a time while two are left:
// pair(x, y, point, next) draws columns x and x + 1, `next` holding the
// fields of column x + 1 (point plus step), and `point` then moves on to
// column x + 2 (next plus step): the same values as one column at a time.
// With a `quad` procedure as well, columns first go four at a time while
// four are left: quad(x, y, point, second, third, fourth), each the one
// before plus step.
template <class Fields, class Pixel, class Pair = NoPair, class Quad = NoPair>
void rowPass(const Poly* p, const Poly_window& win, int x0, int x1, const Fields& fields, Poly_vert& point,
             Poly_vert& step, Pixel&& pixel, Pair&& pair = Pair{}, Quad&& quad = Quad{})
{
    // The pixels of one span, from `point` and `step`.
    auto draw = [&](int y, int lx, int rx) {
        int x = lx;
        if constexpr (!std::is_same<std::decay_t<Quad>, NoPair>::value) {
            Poly_vert second, third, fourth;
            for (; x + 3 <= rx; x += 4) {
                fields.each([&](auto k) {
                    double Poly_vert::*f = kFields[k];
                    second.*f = point.*f + step.*f;
                    third.*f = second.*f + step.*f;
                    fourth.*f = third.*f + step.*f;
                });
                quad(x, y, point, second, third, fourth);
                fields.each([&](auto k) {
                    double Poly_vert::*f = kFields[k];
                    point.*f = fourth.*f + step.*f;
                });
            }
        }
        if constexpr (!std::is_same<std::decay_t<Pair>, NoPair>::value) {
            Poly_vert next;
            for (; x < rx; x += 2) {
                fields.each([&](auto k) {
                    double Poly_vert::*f = kFields[k];
                    next.*f = point.*f + step.*f;
                });
                pair(x, y, point, next);
                fields.each([&](auto k) {
                    double Poly_vert::*f = kFields[k];
                    point.*f = next.*f + step.*f;
                });
            }
        }
        for (; x <= rx; ++x) {
            pixel(x, y);
            fields.each([&](auto k) {
                double Poly_vert::*f = kFields[k];
                point.*f += step.*f;
            });
        }
    };

    // A span's first values and steps are worked out before the span of
    // the row before it is drawn: the divisions of one row then go on while
    // the pixels of the other are written, rather than after the end of a
    // span the processor could not foresee. The pixels and their values
    // are the same, in the same order.
    Poly_vert first, change;
    int drawY = 0, drawL = 0, drawR = -1;
    walkChains<kSy, kSx>(p, fields, win.y1, [&](int y, const Poly_vert& el, const Poly_vert& er) {
        if (y < win.y0) return;
        const bool swap = er.sx < el.sx || std::isnan(el.sx) || std::isnan(er.sx);
        const Poly_vert& l = swap ? er : el;
        const Poly_vert& r = swap ? el : er;
        int lx, rx;
        if (!spanColumns(l.sx, r.sx, x0, x1, lx, rx)) return;
        double dx = r.sx - l.sx;
        if (dx == 0.0) dx = 1.0;
        const double frac = lx + 0.5 - l.sx;
        fields.each([&](auto k) {
            double Poly_vert::*f = kFields[k];
            change.*f = (r.*f - l.*f) / dx;
            first.*f = change.*f * frac + l.*f;
        });
        if (drawL <= drawR) draw(drawY, drawL, drawR);
        fields.each([&](auto k) {
            double Poly_vert::*f = kFields[k];
            step.*f = change.*f;
            point.*f = first.*f;
        });
        drawY = y;
        drawL = lx;
        drawR = rx;
    });
    if (drawL <= drawR) draw(drawY, drawL, drawR);
}

// Draws the polygon with the given fields, calling pixel(x, y, point) (and
// pair(x, y, point, next) for two columns at once and quad(x, y, point,
// second, third, fourth) for four, when given).
template <class Fields, class Pixel, class Pair = NoPair, class Quad = NoPair>
inline void scanFields(const Poly* p, const Poly_window& win, const Fields& fields, Pixel&& pixel, Pair&& pair = Pair{},
                       Quad&& quad = Quad{})
{
    // Fields outside the mask are handed over as 0.
    Poly_vert point, step;
    clear(point);
    rowPass(
        p, win, win.x0, win.x1, fields, point, step, [&](int x, int y) { pixel(x, y, &point); }, pair, quad);
}

// The fields of a mask known when compiling (sx and sy aside); masks other
// than the attribute baker's go through MaskFields.
template <unsigned SpanMask>
struct FieldsOf {
    using type = void;
};
template <>
struct FieldsOf<0> {
    using type = FixedFields<>;
};
template <>
struct FieldsOf<POLY_MASK_X | POLY_MASK_Y | POLY_MASK_Z> {
    using type = FixedFields<4, 5, 6>;
};
template <>
struct FieldsOf<POLY_MASK_U | POLY_MASK_V> {
    using type = FixedFields<7, 8>;
};
template <>
struct FieldsOf<POLY_MASK_R | POLY_MASK_G | POLY_MASK_B | POLY_MASK_A> {
    using type = FixedFields<9, 10, 11, 12>;
};
template <>
struct FieldsOf<POLY_MASK_NX | POLY_MASK_NY | POLY_MASK_NZ> {
    using type = FixedFields<13, 14, 15>;
};

// poly_scan for a polygon whose mask is `Mask` (checked: any other mask is
// scanned by its own fields), calling pixel(x, y, point) for each pixel, or
// pair(x, y, first, second) for two neighbouring pixels and quad(x, y,
// first, second, third, fourth) for four (see rowPass) when given and the
// mask is `Mask`.
template <unsigned Mask, class Pixel, class Pair = NoPair, class Quad = NoPair>
inline void scanFixed(const Poly* p, const Poly_window* win, Pixel&& pixel, Pair&& pair = Pair{}, Quad&& quad = Quad{})
{
    using Fields = typename FieldsOf<Mask & 0xFFFCu>::type;
    static_assert(!std::is_void<Fields>::value, "no fixed fields for this mask");
    if (p->n > POLY_NMAX || p->n <= 0 || !coordinatesUsable(p)) return;
    if ((p->mask & 0xFFFCu) == (Mask & 0xFFFCu))
        scanFields(p, *win, Fields{}, pixel, pair, quad);
    else
        scanFields(p, *win, MaskFields(p->mask & 0xFFFCu), pixel);
}

}  // namespace polyscan

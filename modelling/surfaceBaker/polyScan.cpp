// Convex polygon scan conversion: incremental interpolation along the two
// boundary chains from the top vertex, one span per pixel row.
#include "polyScan.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

constexpr double Poly_vert::*kFields[16] = {
    &Poly_vert::sx, &Poly_vert::sy, &Poly_vert::sz, &Poly_vert::sw, &Poly_vert::x, &Poly_vert::y,
    &Poly_vert::z,  &Poly_vert::u,  &Poly_vert::v,  &Poly_vert::r,  &Poly_vert::g, &Poly_vert::b,
    &Poly_vert::a,  &Poly_vert::nx, &Poly_vert::ny, &Poly_vert::nz,
};

constexpr int kSx = 0, kSy = 1;

// Screen coordinates beyond this many pixels draw nothing: rows and columns
// then always fit an int, and a scan ends in bounded time.
constexpr double kCoordinateLimit = 16777216.0;  // 2^24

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
constexpr double kWhole = 4503599627370496.0;  // 2^52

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

bool coordinatesUsable(const Poly* p)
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

// The row pass: for every row of the window the polygon covers, the span
// from the edge of smaller sx to the other, clipped to columns x0 .. x1:
// `point` holds the fields at the centre of the span's first pixel and
// `step` their change per column; pixel(x, y) is called for each column,
// after which the step is added.
template <class Fields, class Pixel>
void rowPass(const Poly* p, const Poly_window& win, int x0, int x1, const Fields& fields, Poly_vert& point,
             Poly_vert& step, Pixel&& pixel)
{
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
            step.*f = (r.*f - l.*f) / dx;
            point.*f = step.*f * frac + l.*f;
        });
        for (int x = lx; x <= rx; ++x) {
            pixel(x, y);
            fields.each([&](auto k) {
                double Poly_vert::*f = kFields[k];
                point.*f += step.*f;
            });
        }
    });
}

template <class Fields>
void scanWith(const Poly* p, const Poly_window& win, const Fields& fields, Poly_pixel_proc pixelproc)
{
    // Fields outside the mask are handed over as 0.
    Poly_vert point, step;
    clear(point);
    rowPass(p, win, win.x0, win.x1, fields, point, step, [&](int x, int y) { pixelproc(x, y, &point); });
}

void printField(int k, double value)
{
    if (k <= 1)
        std::printf(" %6.1f", value);
    else if (k <= 8)
        std::printf(" %6.2f", value);
    else if (k <= 11)
        std::printf(" %6.4f", value);
    else if (k >= 13)
        std::printf(" %6.3f", value);
}

void printFields(const Poly_vert& v, int mask)
{
    for (int k = 0; k < 16; ++k)
        if (mask & (1 << k)) printField(k, v.*kFields[k]);
}

}  // namespace

double& poly_field(Poly_vert& v, int k)
{
    return v.*kFields[k & 15];
}
double poly_field(const Poly_vert& v, int k)
{
    return v.*kFields[k & 15];
}

void poly_scan(const Poly* p, const Poly_window* win, Poly_pixel_proc pixelproc)
{
    if (p->n > POLY_NMAX || p->n <= 0 || !coordinatesUsable(p)) return;
    const Poly_window w = *win;
    // The fields of a span: the mask without sx and sy.
    switch (p->mask & 0xFFFCu) {
        case 0:
            return scanWith(p, w, FixedFields<>{}, pixelproc);
        case POLY_MASK_X | POLY_MASK_Y | POLY_MASK_Z:
            return scanWith(p, w, FixedFields<4, 5, 6>{}, pixelproc);
        case POLY_MASK_U | POLY_MASK_V:
            return scanWith(p, w, FixedFields<7, 8>{}, pixelproc);
        case POLY_MASK_R | POLY_MASK_G | POLY_MASK_B | POLY_MASK_A:
            return scanWith(p, w, FixedFields<9, 10, 11, 12>{}, pixelproc);
        case POLY_MASK_NX | POLY_MASK_NY | POLY_MASK_NZ:
            return scanWith(p, w, FixedFields<13, 14, 15>{}, pixelproc);
        default:
            return scanWith(p, w, MaskFields(p->mask & 0xFFFCu), pixelproc);
    }
}

void poly_scan_with_ranges(const Poly* p, const Poly_window* win, Poly_pixel_range_proc pixelproc)
{
    if (p->n > POLY_NMAX || p->n <= 0 || !coordinatesUsable(p)) return;
    const Poly_window w = *win;
    if (w.x1 < w.x0 || w.y1 < w.y0) return;
    const MaskFields spanFields(p->mask & 0xFFFCu);

    // Column pass: the change per row of every field, one entry per column
    // of the window that the polygon can reach (a margin of two columns
    // beyond its extent). Columns the polygon does not cover stay zero.
    double xmin = p->vert[0].sx, xmax = xmin;
    for (int i = 1; i < p->n; ++i) {
        xmin = std::min(xmin, p->vert[i].sx);
        xmax = std::max(xmax, p->vert[i].sx);
    }
    const int cx0 = static_cast<int>(std::max<double>(w.x0, floorOf(xmin) - 2));
    const int cx1 = static_cast<int>(std::min<double>(w.x1, ceilOf(xmax) + 2));
    if (cx1 < cx0) return;
    const size_t width = static_cast<size_t>(static_cast<long long>(cx1) - cx0 + 1);
    Poly_vert* columns = static_cast<Poly_vert*>(std::calloc(width, sizeof(Poly_vert)));
    if (!columns) return;
    walkChains<kSx, kSy>(p, spanFields, cx1, [&](int x, const Poly_vert& a, const Poly_vert& b) {
        if (x < cx0) return;
        const Poly_vert* upper = &a;
        const Poly_vert* lower = &b;
        if (lower->sy < upper->sy) std::swap(upper, lower);
        double top = ceilOf(upper->sy - 0.5);
        double bottom = floorOf(lower->sy - 0.5);
        if (top < w.y0) top = w.y0;
        if (bottom > w.y1) bottom = w.y1;
        if (top > bottom) return;
        double d = lower->sy - upper->sy;
        if (d == 0.0) d = 1.0;
        Poly_vert& entry = columns[x - cx0];
        spanFields.each([&](int k) {
            double Poly_vert::*f = kFields[k];
            entry.*f = (lower->*f - upper->*f) / d;
        });
    });

    Poly_vert point{}, step{};
    rowPass(p, w, cx0, cx1, spanFields, point, step,
            [&](int x, int y) { pixelproc(x, y, &point, &step, &columns[x - cx0]); });
    std::free(columns);
}

void poly_vert_label(const char* str, int mask)
{
    static const char* const labels[16] = {
        "   sx  ", "   sy  ", "   sz  ", "   sw  ", "   x   ", "   y   ", "   z   ", "   u   ",
        "   v   ", "   r   ", "   g   ", "   b   ", "",        "   nx  ", "   ny  ", "   nz  ",
    };
    std::printf("%s", str);
    for (int k = 0; k < 16; ++k)
        if (mask & (1 << k)) std::printf("%s", labels[k]);
    std::printf("\n");
}

void poly_print(const char* str, const Poly* p)
{
    std::printf("%s: %d sides\n", str, p->n);
    poly_vert_label("        ", static_cast<int>(p->mask));
    for (int i = 0; i < p->n && i < POLY_NMAX; ++i) {
        std::printf("   v[%d] ", i);
        printFields(p->vert[i], static_cast<int>(p->mask));
        std::printf("\n");
    }
}

void poly_vert_print(const char* str, const Poly_vert* v, int mask)
{
    std::printf("%s", str);
    printFields(*v, mask);
    std::printf("\n");
}

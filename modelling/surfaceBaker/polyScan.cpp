// Convex polygon scan conversion: incremental interpolation along the two
// boundary chains from the top vertex, one span per pixel row.
#include "polyScan.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <utility>

namespace {

double Poly_vert::*const kFields[16] = {
    &Poly_vert::sx, &Poly_vert::sy, &Poly_vert::sz, &Poly_vert::sw, &Poly_vert::x, &Poly_vert::y,
    &Poly_vert::z,  &Poly_vert::u,  &Poly_vert::v,  &Poly_vert::r,  &Poly_vert::g, &Poly_vert::b,
    &Poly_vert::a,  &Poly_vert::nx, &Poly_vert::ny, &Poly_vert::nz,
};

// Screen coordinates beyond this many pixels draw nothing: rows and columns
// then always fit an int, and a scan ends in bounded time.
constexpr double kCoordinateLimit = 16777216.0;  // 2^24

// The indices of the set bits of a mask, in field order.
struct FieldList {
    int count = 0;
    int index[16];
    explicit FieldList(unsigned mask)
    {
        for (mask &= 0xFFFFu; mask; mask &= mask - 1) index[count++] = __builtin_ctz(mask);
    }
};

// Working values of one polygon: the two edges with their steps, and a
// span's point with its step. Zeroed once, so that fields outside the mask
// hold 0 and their steps add nothing.
struct Scratch {
    Poly_vert l, r, dl, dr, point, step;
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

// Edge from a to b, holding its values at the centre of row (or column)
// `at`, measured along the coordinate `along` (sy for rows, sx for columns).
inline void edgeSetup(const Poly_vert& a, const Poly_vert& b, double Poly_vert::*along, int at, const FieldList& fields,
                      Poly_vert& value, Poly_vert& step)
{
    double d = b.*along - a.*along;
    if (d == 0.0) d = 1.0;
    const double frac = at + 0.5 - a.*along;
    for (int i = 0; i < fields.count; ++i) {
        double Poly_vert::*f = kFields[fields.index[i]];
        step.*f = (b.*f - a.*f) / d;
        value.*f = step.*f * frac + a.*f;
    }
}

// Adds the step to every field. Steps of fields outside the mask stay 0
// (the scratch is zeroed once per polygon), so only the masked fields
// change; adding all sixteen keeps the loop free of branches and lookups.
inline void advance(Poly_vert& value, const Poly_vert& step, const FieldList&)
{
    value.sx += step.sx;
    value.sy += step.sy;
    value.sz += step.sz;
    value.sw += step.sw;
    value.x += step.x;
    value.y += step.y;
    value.z += step.z;
    value.u += step.u;
    value.v += step.v;
    value.r += step.r;
    value.g += step.g;
    value.b += step.b;
    value.a += step.a;
    value.nx += step.nx;
    value.ny += step.ny;
    value.nz += step.nz;
}

// The columns of one span: first lx, last rx (both clipped to the window).
// False when the span is empty.
inline bool spanColumns(const Poly_vert& l, const Poly_vert& r, const Poly_window& win, int& lx, int& rx)
{
    double first = ceilOf(l.sx - 0.5);
    if (first < win.x0) first = win.x0;
    const double t = r.sx - 0.5;
    double last = floorOf(t);
    if (last == t) last -= 1.0;
    if (last > win.x1) last = win.x1;
    if (!(first <= last)) return false;
    lx = static_cast<int>(first);
    rx = static_cast<int>(last);
    return true;
}

// Sets up the span's start point and per-column step; `fields` excludes sx.
inline void spanSetup(const Poly_vert& l, const Poly_vert& r, int lx, const FieldList& fields, Poly_vert& point,
                      Poly_vert& step)
{
    double dx = r.sx - l.sx;
    if (dx == 0.0) dx = 1.0;
    const double frac = lx + 0.5 - l.sx;
    for (int i = 0; i < fields.count; ++i) {
        double Poly_vert::*f = kFields[fields.index[i]];
        step.*f = (r.*f - l.*f) / dx;
        point.*f = step.*f * frac + l.*f;
    }
}

// Draws one span: calls pixel(x, point, step) for each column from the
// edge l to the edge r, clipped to the window. `point` and `step` are the
// caller's scratch (zeroed once per polygon).
template <class Pixel>
inline void scanline(const Poly_vert& l, const Poly_vert& r, const Poly_window& win, const FieldList& fields,
                     Poly_vert& point, Poly_vert& step, Pixel pixel)
{
    int lx, rx;
    if (!spanColumns(l, r, win, lx, rx)) return;
    spanSetup(l, r, lx, fields, point, step);
    // Only the span's own fields move along the row.
    double Poly_vert::*f[16];
    const int count = fields.count;
    for (int i = 0; i < count; ++i) f[i] = kFields[fields.index[i]];
    for (int x = lx; x <= rx; ++x) {
        pixel(x, point, step);
        for (int i = 0; i < count; ++i) point.*f[i] += step.*f[i];
    }
}

// The two chains of edges from the vertex with the smallest coordinate
// `along`, walked one row (or column) at a time: the left chain by
// decreasing and the right chain by increasing vertex index.
class ChainWalk {
public:
    ChainWalk(const Poly* p, double Poly_vert::*along, const FieldList& fields, Scratch& scratch)
        : m_p(p), m_along(along), m_fields(fields), m_l(scratch.l), m_r(scratch.r), m_dl(scratch.dl), m_dr(scratch.dr)
    {
        double least = p->vert[0].*along;
        if (least > FLT_MAX) least = FLT_MAX;
        int top = 0;
        for (int i = 1; i < p->n; ++i)
            if (p->vert[i].*along < least) {
                least = p->vert[i].*along;
                top = i;
            }
        m_at = static_cast<int>(ceilOf(least - 0.5));
        m_li = m_ri = top;
        m_lEnd = m_rEnd = m_at - 1;
        m_rem = p->n;
    }

    bool more() const { return m_rem > 0; }
    int at() const { return m_at; }
    bool inside() const { return m_at < m_lEnd && m_at < m_rEnd; }
    const Poly_vert& left() const { return m_l; }
    const Poly_vert& right() const { return m_r; }

    // Replaces the edges that end at or before the current row.
    void nextEdges()
    {
        while (m_lEnd <= m_at && m_rem > 0) {
            --m_rem;
            int i = m_li - 1;
            if (i < 0) i = m_p->n - 1;
            edgeSetup(m_p->vert[m_li], m_p->vert[i], m_along, m_at, m_fields, m_l, m_dl);
            m_lEnd = static_cast<int>(floorOf(m_p->vert[i].*m_along + 0.5));
            m_li = i;
        }
        while (m_rEnd <= m_at && m_rem > 0) {
            --m_rem;
            int i = m_ri + 1;
            if (i >= m_p->n) i = 0;
            edgeSetup(m_p->vert[m_ri], m_p->vert[i], m_along, m_at, m_fields, m_r, m_dr);
            m_rEnd = static_cast<int>(floorOf(m_p->vert[i].*m_along + 0.5));
            m_ri = i;
        }
    }

    void step()
    {
        ++m_at;
        advance(m_l, m_dl, m_fields);
        advance(m_r, m_dr, m_fields);
    }

private:
    const Poly* m_p;
    double Poly_vert::*m_along;
    const FieldList& m_fields;
    int m_at, m_li, m_ri, m_lEnd, m_rEnd, m_rem;
    Poly_vert &m_l, &m_r, &m_dl, &m_dr;
};

// The row pass: calls span(y, l, r) for every row in the window, with l the
// edge of smaller sx.
template <class Span>
void rowPass(const Poly* p, const Poly_window& win, const FieldList& edgeFields, Scratch& scratch, Span span)
{
    ChainWalk walk(p, &Poly_vert::sy, edgeFields, scratch);
    while (walk.more()) {
        walk.nextEdges();
        while (walk.inside()) {
            const int y = walk.at();
            if (y >= win.y0 && y <= win.y1) {
                const Poly_vert& l = walk.left();
                const Poly_vert& r = walk.right();
                if (r.sx < l.sx || std::isnan(l.sx) || std::isnan(r.sx))
                    span(y, r, l);
                else
                    span(y, l, r);
            }
            walk.step();
        }
    }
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
    // The edges always carry sx, which places the spans.
    const unsigned mask = (p->mask & 0xFFFFu) | POLY_MASK_SX;
    const FieldList edgeFields(mask & ~POLY_MASK_SY);
    const FieldList spanFields(mask & ~(POLY_MASK_SX | POLY_MASK_SY));
    const Poly_window w = *win;
    Scratch scratch{};
    rowPass(p, w, edgeFields, scratch, [&](int y, const Poly_vert& l, const Poly_vert& r) {
        scanline(l, r, w, spanFields, scratch.point, scratch.step,
                 [&](int x, Poly_vert& at, Poly_vert&) { pixelproc(x, y, &at); });
    });
}

void poly_scan_with_ranges(const Poly* p, const Poly_window* win, Poly_pixel_range_proc pixelproc)
{
    if (p->n > POLY_NMAX || p->n <= 0 || !coordinatesUsable(p)) return;
    const Poly_window w = *win;
    if (w.x1 < w.x0 || w.y1 < w.y0) return;
    const unsigned mask = (p->mask & 0xFFFFu) | POLY_MASK_SX | POLY_MASK_SY;
    const FieldList spanFields(mask & ~(POLY_MASK_SX | POLY_MASK_SY));

    // Column pass: the change per row of every field, one entry per column
    // of the window that the polygon can reach (a margin of two columns
    // beyond its extent). Columns the polygon does not cover stay zero.
    double xmin = p->vert[0].sx, xmax = xmin;
    for (int i = 1; i < p->n; ++i) {
        xmin = std::min(xmin, p->vert[i].sx);
        xmax = std::max(xmax, p->vert[i].sx);
    }
    Poly_window t = w;
    t.x0 = static_cast<int>(std::max<double>(w.x0, floorOf(xmin) - 2));
    t.x1 = static_cast<int>(std::min<double>(w.x1, ceilOf(xmax) + 2));
    if (t.x1 < t.x0) return;
    const size_t width = static_cast<size_t>(static_cast<long long>(t.x1) - t.x0 + 1);
    Poly_vert* columns = static_cast<Poly_vert*>(std::calloc(width, sizeof(Poly_vert)));
    if (!columns) return;
    const FieldList columnFields(mask & ~POLY_MASK_SX);
    Scratch columnScratch{};
    ChainWalk walk(p, &Poly_vert::sx, columnFields, columnScratch);
    while (walk.more()) {
        walk.nextEdges();
        while (walk.inside()) {
            const int x = walk.at();
            if (x >= t.x0 && x <= t.x1) {
                const Poly_vert* upper = &walk.left();
                const Poly_vert* lower = &walk.right();
                if (lower->sy < upper->sy) std::swap(upper, lower);
                double top = ceilOf(upper->sy - 0.5);
                double bottom = floorOf(lower->sy - 0.5);
                if (top < w.y0) top = w.y0;
                if (bottom > w.y1) bottom = w.y1;
                if (top <= bottom) {
                    double d = lower->sy - upper->sy;
                    if (d == 0.0) d = 1.0;
                    Poly_vert& entry = columns[x - t.x0];
                    for (int i = 0; i < spanFields.count; ++i) {
                        double Poly_vert::*f = kFields[spanFields.index[i]];
                        entry.*f = (lower->*f - upper->*f) / d;
                    }
                }
            }
            walk.step();
        }
    }

    const FieldList edgeFields(mask & ~POLY_MASK_SY);
    Scratch scratch{};
    rowPass(p, w, edgeFields, scratch, [&](int y, const Poly_vert& l, const Poly_vert& r) {
        scanline(l, r, t, spanFields, scratch.point, scratch.step,
                 [&](int x, Poly_vert& at, Poly_vert& dx) { pixelproc(x, y, &at, &dx, &columns[x - t.x0]); });
    });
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

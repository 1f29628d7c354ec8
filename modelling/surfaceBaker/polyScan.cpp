// Convex polygon scan conversion: incremental interpolation along the two
// boundary chains from the top vertex, one span per pixel row (the body is
// in polyScanImpl.h).
#include "polyScan.h"
#include "polyScanImpl.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <utility>

using namespace polyscan;

namespace {

// Prints one field with a precision set by its index; field 12 (a) prints nothing, matching its
// empty label in poly_vert_label.
void printField(int k, double value)
{
    // Fields 0–1 (sx, sy) get one decimal, 2–8 two, 9–11 four and 13–15 three.
    if (k <= 1)
        std::printf(" %6.1f", value);
    else if (k <= 8)
        std::printf(" %6.2f", value);
    else if (k <= 11)
        std::printf(" %6.4f", value);
    else if (k >= 13)
        std::printf(" %6.3f", value);
}

// Visits mask bits 0 to 15 in member order, so the printed columns line up with the labels from
// poly_vert_label.
void printFields(const Poly_vert& v, int mask)
{
    for (int k = 0; k < 16; ++k)
        if (mask & (1 << k)) printField(k, v.*kFields[k]);
}

}  // namespace

// Masking with 15 keeps the index inside the sixteen-entry table: for example, k = 17 reaches
// field 1 (sy).
double& poly_field(Poly_vert& v, int k)
{
    return v.*kFields[k & 15];
}
double poly_field(const Poly_vert& v, int k)
{
    return v.*kFields[k & 15];
}

// Dispatches on the span mask, with sx and sy cleared. For example, SX|SY|U|V gives 0x180, which
// takes the U|V case and its fixed field list.
void poly_scan(const Poly* p, const Poly_window* win, Poly_pixel_proc pixelproc)
{
    // The fields of a span: the mask without sx and sy.
    switch (p->mask & 0xFFFCu) {
        // scanFixed checks n and the coordinates itself, so these cases need no guard here.
        case 0:
            return scanFixed<0>(p, win, pixelproc);
        case POLY_MASK_X | POLY_MASK_Y | POLY_MASK_Z:
            return scanFixed<POLY_MASK_X | POLY_MASK_Y | POLY_MASK_Z>(p, win, pixelproc);
        case POLY_MASK_U | POLY_MASK_V:
            return scanFixed<POLY_MASK_U | POLY_MASK_V>(p, win, pixelproc);
        case POLY_MASK_R | POLY_MASK_G | POLY_MASK_B | POLY_MASK_A:
            return scanFixed<POLY_MASK_R | POLY_MASK_G | POLY_MASK_B | POLY_MASK_A>(p, win, pixelproc);
        case POLY_MASK_NX | POLY_MASK_NY | POLY_MASK_NZ:
            return scanFixed<POLY_MASK_NX | POLY_MASK_NY | POLY_MASK_NZ>(p, win, pixelproc);
        default:
            // scanFields does no checks of its own, so this path checks n and the coordinates
            // before scanning.
            if (p->n > POLY_NMAX || p->n <= 0 || !coordinatesUsable(p)) return;
            return scanFields(p, *win, MaskFields(p->mask & 0xFFFCu), pixelproc);
    }
}

void poly_scan_with_ranges(const Poly* p, const Poly_window* win, Poly_pixel_range_proc pixelproc)
{
    if (p->n > POLY_NMAX || p->n <= 0 || !coordinatesUsable(p)) return;
    const Poly_window w = *win;
    // An inverted window covers no pixel.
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
    // For example, with xmin 3.7, xmax 10.2 and a window of columns 0..100, cx0 is 1, cx1 is 13
    // and the width is 13 columns.
    const int cx0 = static_cast<int>(std::max<double>(w.x0, floorOf(xmin) - 2));
    const int cx1 = static_cast<int>(std::min<double>(w.x1, ceilOf(xmax) + 2));
    if (cx1 < cx0) return;
    const size_t width = static_cast<size_t>(static_cast<long long>(cx1) - cx0 + 1);
    Poly_vert* columns = static_cast<Poly_vert*>(std::calloc(width, sizeof(Poly_vert)));
    if (!columns) return;
    // Walks the boundary by columns: a and b are the two boundary points at this column's centre.
    // Their difference over the sy distance gives each field's change per row. Columns past cx1
    // are never walked, and columns before cx0 are skipped.
    walkChains<kSx, kSy>(p, spanFields, cx1, [&](int x, const Poly_vert& a, const Poly_vert& b) {
        if (x < cx0) return;
        const Poly_vert* upper = &a;
        const Poly_vert* lower = &b;
        if (lower->sy < upper->sy) std::swap(upper, lower);
        // These are the rows whose centres lie within this column's span. When the span leaves the
        // window, the entry stays zero.
        double top = ceilOf(upper->sy - 0.5);
        double bottom = floorOf(lower->sy - 0.5);
        if (top < w.y0) top = w.y0;
        if (bottom > w.y1) bottom = w.y1;
        if (top > bottom) return;
        double d = lower->sy - upper->sy;
        // Guards the division when both boundary points share one sy.
        if (d == 0.0) d = 1.0;
        Poly_vert& entry = columns[x - cx0];
        spanFields.each([&](int k) {
            double Poly_vert::*f = kFields[k];
            entry.*f = (lower->*f - upper->*f) / d;
        });
    });

    // rowPass fills only the masked fields, so the rest stay 0. The procedure gets step as dx and
    // the column's entry as dy.
    Poly_vert point{}, step{};
    rowPass(p, w, cx0, cx1, spanFields, point, step,
            [&](int x, int y) { pixelproc(x, y, &point, &step, &columns[x - cx0]); });
    // Freed only after rowPass has handed over every pixel.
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
    // A count above POLY_NMAX prints only the stored vertices.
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

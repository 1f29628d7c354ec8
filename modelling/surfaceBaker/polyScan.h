// Convex polygon scan conversion.
//
// A convex polygon in screen coordinates is turned into pixels: every pixel
// whose centre (x + 0.5, y + 0.5) lies inside the polygon and inside an
// integer window is handed to a pixel procedure, together with the chosen
// per-vertex values interpolated linearly to that centre. A centre on the
// top row of the polygon or on its right boundary is outside; on a flat
// bottom edge or on the left boundary it is inside.
//
// Values are interpolated incrementally in doubles: each edge starts at
// step * fraction + start at the centre of its first row and adds its
// per-row step; each span starts the same way at its first column and adds
// its per-column step. Only the fields in the polygon's mask are touched.
//
// A polygon with a screen coordinate (sx or sy) that is not finite or lies
// beyond +-2^24 draws nothing.
//
// Example (draw a triangle, interpolating u and v):
//
//   Poly p{};
//   p.n = 3;
//   p.mask = POLY_MASK_SX | POLY_MASK_SY | POLY_MASK_U | POLY_MASK_V;
//   p.vert[0].sx = 0; p.vert[0].sy = 0; p.vert[0].u = 0; p.vert[0].v = 0;
//   ...
//   Poly_window win{0, 0, width - 1, height - 1};
//   poly_scan(&p, &win, [](int x, int y, Poly_vert* at) { ... at->u ... });
#pragma once

// One polygon vertex: sixteen doubles. Bit k of a field mask (1 << k)
// selects field k, in the order of the members.
struct Poly_vert {
    double sx, sy;   // screen position, in pixels
    double sz, sw;   // screen depth and homogeneous weight
    double x, y, z;  // position
    double u, v;     // texture coordinates
    double r, g, b, a;
    double nx, ny, nz;
};

enum : unsigned {
    POLY_MASK_SX = 1u << 0,
    POLY_MASK_SY = 1u << 1,
    POLY_MASK_SZ = 1u << 2,
    POLY_MASK_SW = 1u << 3,
    POLY_MASK_X = 1u << 4,
    POLY_MASK_Y = 1u << 5,
    POLY_MASK_Z = 1u << 6,
    POLY_MASK_U = 1u << 7,
    POLY_MASK_V = 1u << 8,
    POLY_MASK_R = 1u << 9,
    POLY_MASK_G = 1u << 10,
    POLY_MASK_B = 1u << 11,
    POLY_MASK_A = 1u << 12,
    POLY_MASK_NX = 1u << 13,
    POLY_MASK_NY = 1u << 14,
    POLY_MASK_NZ = 1u << 15,
};

// The most vertices a polygon holds.
constexpr int POLY_NMAX = 12;

// A convex polygon: its first n vertices, in boundary order (either
// direction), and the fields to interpolate.
struct Poly {
    int n;
    unsigned mask;
    Poly_vert vert[POLY_NMAX];
};

// The first and last pixel column and row that may be drawn, all inclusive.
struct Poly_window {
    int x0, y0, x1, y1;
};

// Field k of a vertex (k in 0..15, the order of the members).
double& poly_field(Poly_vert& v, int k);
double poly_field(const Poly_vert& v, int k);

// Called for each covered pixel with the values of the masked fields at its
// centre; the point's sx, sy and every field outside the mask are not set.
using Poly_pixel_proc = void (*)(int x, int y, Poly_vert* point);

// As above, with the change of every masked field (other than sx and sy)
// per column (dx) and per row (dy) at that pixel.
using Poly_pixel_range_proc = void (*)(int x, int y, Poly_vert* point, Poly_vert* dx, Poly_vert* dy);

// Draws the polygon. Nothing is drawn when n is not in 1..12.
void poly_scan(const Poly* p, const Poly_window* win, Poly_pixel_proc pixelproc);

// Draws the same pixels as poly_scan, handing the procedure the rates of
// change too. The per-row rates come from a table with one entry per
// column, taken from the heap and zero-filled; nothing is drawn when it
// cannot be had.
void poly_scan_with_ranges(const Poly* p, const Poly_window* win, Poly_pixel_range_proc pixelproc);

// Debugging printers, to the standard output: the labels of the masked
// fields after a text; a whole polygon; one vertex.
void poly_vert_label(const char* str, int mask);
void poly_print(const char* str, const Poly* p);
void poly_vert_print(const char* str, const Poly_vert* v, int mask);

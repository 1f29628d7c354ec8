// The convex polygon scan converter on its own: which pixels a polygon
// covers, the interpolated values bit for bit, polygons it refuses, the
// variant with rates of change and the printers.
#include "polyScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;  // (x, y)
using Pixels = std::set<Pixel>;

// What the pixel procedures saw; a procedure takes no context, so it goes
// to file-scope state that each test clears.
std::vector<Pixel> g_order;
// Copy of the Poly_vert handed to each call, in the same order as g_order, so index i of both
// vectors describes one pixel.
std::vector<Poly_vert> g_points;
// Column (dx) and row (dy) rates from poly_scan_with_ranges; only recordRanges fills them, so
// after a plain scan they stay empty.
std::vector<Poly_vert> g_dx, g_dy;

// Procedure for poly_scan: appends the pixel and a copy of its values. Tests can then check
// positions and values together by index.
void record(int x, int y, Poly_vert* point)
{
    g_order.emplace_back(x, y);
    g_points.push_back(*point);
}

// Procedure for poly_scan_with_ranges: does what record does and also copies both rate vectors, so
// all four vectors grow together.
void recordRanges(int x, int y, Poly_vert* point, Poly_vert* dx, Poly_vert* dy)
{
    g_order.emplace_back(x, y);
    g_points.push_back(*point);
    g_dx.push_back(*dx);
    g_dy.push_back(*dy);
}

// scan and scanRanges call this first, so every check after them sees only that one scan's pixels.
void clearRecord()
{
    g_order.clear();
    g_points.clear();
    g_dx.clear();
    g_dy.clear();
}

// Sets only sx and sy; every other field stays zero from the value-initialised Poly. n is the full
// corner count even past POLY_NMAX, while only the first POLY_NMAX corners are copied, so an
// oversized count reaches poly_scan unchanged.
Poly makePoly(const std::vector<std::pair<double, double>>& corners, unsigned mask = POLY_MASK_SX | POLY_MASK_SY)
{
    Poly p{};
    p.n = static_cast<int>(corners.size());
    p.mask = mask;
    for (size_t i = 0; i < corners.size() && i < POLY_NMAX; ++i) {
        p.vert[i].sx = corners[i].first;
        p.vert[i].sy = corners[i].second;
    }
    return p;
}

// Walks the same corners in the other order. When n exceeds POLY_NMAX the copy is returned as it
// is, so refusal cases still hand over the same count.
Poly reversed(const Poly& p)
{
    Poly r = p;
    for (int i = 0; i < p.n && p.n <= POLY_NMAX; ++i) r.vert[i] = p.vert[p.n - 1 - i];
    return r;
}

// The set drops duplicates, so comparing its size with the list of calls catches any pixel drawn
// twice. g_order and g_points stay filled for the caller.
Pixels scan(const Poly& p, const Poly_window& win)
{
    clearRecord();
    poly_scan(&p, &win, record);
    Pixels out(g_order.begin(), g_order.end());
    EXPECT_EQ(out.size(), g_order.size()) << "a pixel was drawn twice";
    return out;
}

// Works like scan but goes through poly_scan_with_ranges, leaving g_dx and g_dy filled as well.
Pixels scanRanges(const Poly& p, const Poly_window& win)
{
    clearRecord();
    poly_scan_with_ranges(&p, &win, recordRanges);
    Pixels out(g_order.begin(), g_order.end());
    EXPECT_EQ(out.size(), g_order.size()) << "a pixel was drawn twice";
    return out;
}

// Window bounds are inclusive, as the random test's window check shows; at -100 to 100 no coverage
// case is clipped.
const Poly_window kLarge{-100, -100, 100, 100};

// One row of the coverage table, checked in both vertex orders and through both entry points.
struct CoverageCase {
    const char* name;
    std::vector<std::pair<double, double>> corners;
    int n;  // vertex count handed over (differs from corners for refusals)
    Poly_window window;
    Pixels expected;
};

// Traced on the triangle: the right edge runs from (4, 0) to (0, 4) and is 3.5 at row 0's centre.
// t = 3.0 is whole, so the last column is 2 and pixels 0 to 2 are drawn. Rows 1 and 2 end at
// columns 1 and 0, and row 3's span is empty.
std::vector<CoverageCase> coverageCases()
{
    std::vector<std::pair<double, double>> thirteen;
    // Thirteen points on a circle of radius 4 about (5, 5), 0.48 radians apart; 12 * 0.48 = 5.76
    // stays under a full turn, so the polygon is convex.
    for (int i = 0; i < 13; ++i) thirteen.emplace_back(5 + 4 * std::cos(i * 0.48), 5 + 4 * std::sin(i * 0.48));
    // In the half-pixel square, centres on the left edge (x = 0.5) and the bottom edge (y = 2.5)
    // are drawn, but those on the right and top edges are not. Row 0's span runs between the left
    // edge and the flat top edge, both at sx 0.5, so it is empty.
    return {
        {"no vertices", {{0, 0}, {4, 0}, {0, 4}}, 0, kLarge, {}},
        {"thirteen vertices", thirteen, 13, kLarge, {}},
        {"triangle", {{0, 0}, {4, 0}, {0, 4}}, 3, kLarge, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}}},
        {"square on half pixels",
         {{0.5, 0.5}, {2.5, 0.5}, {2.5, 2.5}, {0.5, 2.5}},
         4,
         kLarge,
         {{0, 1}, {1, 1}, {0, 2}, {1, 2}}},
        {"square on whole pixels", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 4, kLarge, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"diamond through pixel centres", {{1, 0}, {2, 1}, {1, 2}, {0, 1}}, 4, kLarge, {{0, 0}, {0, 1}}},
        {"window of four pixels",
         {{-50, -50}, {60, -40}, {50, 70}, {-30, 40}},
         4,
         Poly_window{0, 0, 1, 1},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    };
}

// All three scans must give the same set, so coverage cannot depend on winding or on which entry
// point is used.
TEST(PolyScan, CoverageTable)
{
    for (const CoverageCase& c : coverageCases()) {
        SCOPED_TRACE(c.name);
        Poly p = makePoly(c.corners);
        // Overrides the count makePoly set: "no vertices" keeps three corners in vert but hands
        // over n = 0.
        p.n = c.n;
        EXPECT_EQ(scan(p, c.window), c.expected);
        EXPECT_EQ(scan(reversed(p), c.window), c.expected) << "other vertex order";
        EXPECT_EQ(scanRanges(p, c.window), c.expected) << "with ranges";
    }
}

TEST(PolyScan, SpansGoLeftToRightRowByRowFromTheTop)
{
    const Poly p = makePoly({{0, 0}, {4, 0}, {0, 4}});
    scan(p, kLarge);
    // Compares the list, not the set: rows in rising y, each row's columns in rising x.
    const std::vector<Pixel> expected{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}};
    EXPECT_EQ(g_order, expected);
}

TEST(PolyScan, UEqualToSxIsThePixelCentre)
{
    // With u = sx and v = sy at every corner, both interpolations must give the pixel centre. This
    // checks the half-pixel offsets in both the edge setup and the span setup.
    Poly p = makePoly({{0.25, 0.75}, {9.5, 2.0}, {7.0, 8.25}, {1.5, 6.0}}, 0x183);
    for (int i = 0; i < p.n; ++i) {
        p.vert[i].u = p.vert[i].sx;
        p.vert[i].v = p.vert[i].sy;
    }
    scan(p, kLarge);
    ASSERT_FALSE(g_order.empty());
    for (size_t i = 0; i < g_order.size(); ++i) {
        EXPECT_NEAR(g_points[i].u, g_order[i].first + 0.5, 1e-12);
        EXPECT_NEAR(g_points[i].v, g_order[i].second + 0.5, 1e-12);
    }
}

// The stepping the values follow exactly, as the scan converter does it: an
// edge from a to b first used at row s holds step * (s + 0.5 - a.sy) + a at
// that row and adds its step once per row; a span holds
// step * (lx + 0.5 - l.sx) + l at its first column and adds its step once
// per column.
struct RefEdge {
    // Value of sx, u and v on the edge at the wanted row, and their steps per row.
    double sx, u, v, dsx, du, dv;
    // firstRow is where the scan starts this edge; row is the row wanted. The value is reached by
    // adding one step per row, not by computing it at row directly. Repeated addition rounds
    // differently, and expectRow compares bits.
    RefEdge(const Poly_vert& a, const Poly_vert& b, int firstRow, int row)
    {
        double dy = b.sy - a.sy;
        // A flat edge divides by 1 instead of 0, as referenceScan does.
        if (dy == 0) dy = 1;
        const double frac = firstRow + 0.5 - a.sy;
        dsx = (b.sx - a.sx) / dy;
        du = (b.u - a.u) / dy;
        dv = (b.v - a.v) / dy;
        sx = dsx * frac + a.sx;
        u = du * frac + a.u;
        v = dv * frac + a.v;
        for (int y = firstRow; y < row; ++y) {
            sx += dsx;
            u += du;
            v += dv;
        }
    }
};

// Rebuilds row y's span from its two edges and checks that the recorded pixels of that row are
// exactly those columns, in order and with the same bits. Its first column is ceil(l.sx - 0.5);
// its last is the one whose centre lies strictly left of r.sx.
void expectRow(int y, const RefEdge& l, const RefEdge& r)
{
    int lx = static_cast<int>(std::ceil(l.sx - 0.5));
    const double t = r.sx - 0.5;
    int rx = static_cast<int>(std::floor(t));
    // A right end exactly on a pixel centre leaves that pixel out: r.sx = 3.5 gives t = 3 and rx =
    // 2.
    if (std::floor(t) == t) --rx;
    double dx = r.sx - l.sx;
    if (dx == 0) dx = 1;
    const double du = (r.u - l.u) / dx, dv = (r.v - l.v) / dx;
    // Values start at the first column's centre lx + 0.5 and grow by one step per column, again by
    // addition.
    double u = du * (lx + 0.5 - l.sx) + l.u;
    double v = dv * (lx + 0.5 - l.sx) + l.v;
    std::vector<std::pair<double, double>> expected, got;
    for (int x = lx; x <= rx; ++x) {
        expected.emplace_back(u, v);
        u += du;
        v += dv;
    }
    for (size_t i = 0; i < g_order.size(); ++i)
        if (g_order[i].second == y) {
            // The row's pixels must be consecutive columns from lx, in the order they were
            // recorded.
            EXPECT_EQ(g_order[i].first, lx + static_cast<int>(got.size()));
            got.emplace_back(g_points[i].u, g_points[i].v);
        }
    // An empty expected span would make the row check pass on nothing, so each tested row must
    // have pixels.
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(got.size(), expected.size()) << "row " << y;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, expected[i].first) << "row " << y << " pixel " << i;
        EXPECT_EQ(got[i].second, expected[i].second) << "row " << y << " pixel " << i;
    }
}

TEST(PolyScan, RowValuesBitForBit)
{
    // Top vertex A; the left chain runs A -> D -> C, the right A -> B -> C.
    Poly p = makePoly({{0.3, 0.2}, {7.6, 1.1}, {6.9, 5.7}, {0.8, 4.9}}, 0x183);
    // Values such as 1/3 and 0.93 have no exact binary form. A different order of the arithmetic
    // would change low bits and fail the exact comparisons in expectRow.
    const double us[4] = {0.1, 0.93, 0.77, 0.013};
    const double vs[4] = {0.7, 0.31, 1.0 / 3.0, 0.59};
    for (int i = 0; i < 4; ++i) {
        p.vert[i].u = us[i];
        p.vert[i].v = vs[i];
    }
    const Poly_vert &a = p.vert[0], &b = p.vert[1], &c = p.vert[2], &d = p.vert[3];
    scan(p, kLarge);
    // Rows 0: A->D and A->B; 1 to 4: A->D and B->C (from row 1); 5: D->C
    // (from row 5) and B->C.
    expectRow(0, RefEdge(a, d, 0, 0), RefEdge(a, b, 0, 0));
    // B->C starts at row 1 because B's sy 1.1 gives floor(1.6) = 1. D->C starts at row 5 because
    // D's sy 4.9 gives floor(5.4) = 5.
    for (int y = 1; y <= 4; ++y) expectRow(y, RefEdge(a, d, 0, y), RefEdge(b, c, 1, y));
    expectRow(5, RefEdge(d, c, 5, 5), RefEdge(b, c, 1, 5));
    // C at sy 5.7 ends both chains at floor(6.2) = 6, so row 5 is the last drawn.
    int lastRow = 0;
    for (const Pixel& px : g_order) lastRow = std::max(lastRow, px.second);
    EXPECT_EQ(lastRow, 5);
}

TEST(PolyScan, RandomConvexPolygonsCoverExactlyTheCentresInside)
{
    // Regular polygons of 3 to 12 corners, turned, stretched and moved at
    // random: a pixel whose centre is clearly inside is drawn once, one
    // clearly outside (or outside the window) never.
    unsigned seed = 12345;
    // Linear congruential generator with a fixed seed, so every run scans the same polygons. It
    // returns 16 bits scaled to [0, 1].
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65535.0;
    };
    const Poly_window win{0, 0, 19, 14};
    for (int round = 0; round < 400; ++round) {
        const int n = 3 + round % 10;
        // Centres from -4 to 24 and -4 to 18 with radii 1 to 10, so many polygons cross the
        // window's edges at 0..19 and 0..14.
        const double cx = -4 + 28 * next(), cy = -4 + 22 * next(), rx = 1 + 9 * next(), ry = 1 + 9 * next();
        const double turn = 6.283 * next();
        const bool backwards = next() < 0.5;
        std::vector<std::pair<double, double>> corners;
        for (int i = 0; i < n; ++i) {
            // backwards turns the corners clockwise instead of counter-clockwise.
            const double a = turn + (backwards ? -1 : 1) * 6.283185307179586 * i / n;
            corners.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
        }
        const Poly p = makePoly(corners);
        const Pixels drawn = scan(p, win);
        EXPECT_EQ(scanRanges(p, win), drawn) << "round " << round;
        // Includes a margin of two pixels outside the window, so clipping is checked too.
        for (int y = -2; y <= 17; ++y)
            for (int x = -2; x <= 22; ++x) {
                double least = 1e300;  // distance inside, signed, to the nearest side
                for (int i = 0; i < n; ++i) {
                    const auto& a = corners[i];
                    const auto& b = corners[(i + 1) % n];
                    const double ex = b.first - a.first, ey = b.second - a.second;
                    // Cross product of the side with the centre's offset, divided by the side's
                    // length. For counter-clockwise corners it is the signed distance, positive
                    // inside; backwards flips its sign, hence the negation.
                    double d = (ex * (y + 0.5 - a.second) - ey * (x + 0.5 - a.first)) / std::hypot(ex, ey);
                    if (backwards) d = -d;
                    least = std::min(least, d);
                }
                const bool inWindow = x >= win.x0 && x <= win.x1 && y >= win.y0 && y <= win.y1;
                const bool isDrawn = drawn.count({x, y}) != 0;
                // Centres within 1e-9 of a side are not checked either way; the table and
                // bit-exact tests cover centres lying on edges.
                if (!inWindow || least < -1e-9) {
                    EXPECT_FALSE(isDrawn) << "round " << round << " pixel " << x << ", " << y;
                } else if (least > 1e-9) {
                    EXPECT_TRUE(isDrawn) << "round " << round << " pixel " << x << ", " << y;
                }
            }
    }
}

// The scan written out step by step as the algorithm reads, on doubles,
// with every field of the mask: what poly_scan must hand over bit for bit.
struct RefPixel {
    // One pixel the reference scan produces, with its interpolated values.
    int x, y;
    Poly_vert point;
};

// Rebuilds the scan on doubles and returns every pixel and its values in the order poly_scan must
// hand them over.
std::vector<RefPixel> referenceScan(const Poly& p, const Poly_window& win)
{
    std::vector<RefPixel> out;
    // Any n outside 1 to POLY_NMAX draws nothing.
    if (p.n > POLY_NMAX || p.n <= 0) return out;
    for (int i = 0; i < p.n; ++i)
        if (!(std::fabs(p.vert[i].sx) <= 16777216.0) || !(std::fabs(p.vert[i].sy) <= 16777216.0)) return out;
    // Only the low 16 mask bits count, and sy is removed. Field 0 is still stepped on every edge
    // whatever the mask, since the span ends are read from sx.
    const unsigned mask = (p.mask & 0xFFFFu) & ~unsigned(POLY_MASK_SY);
    // top is the first vertex with the strictly smallest sy, so a tie goes to the lowest index.
    double ymin = std::min(p.vert[0].sy, 3.4028234663852886e38);
    int top = 0;
    for (int i = 1; i < p.n; ++i)
        if (p.vert[i].sy < ymin) {
            ymin = p.vert[i].sy;
            top = i;
        }
    Poly_vert l{}, r{}, dl{}, dr{};
    // Starts an edge from a to b at row y: each field's step per row and its value at that row's
    // centre y + 0.5, as in RefEdge.
    auto setup = [&](const Poly_vert& a, const Poly_vert& b, int y, Poly_vert& value, Poly_vert& step) {
        double dy = b.sy - a.sy;
        if (dy == 0) dy = 1;
        const double frac = y + 0.5 - a.sy;
        for (int k = 0; k < 16; ++k)
            if (k == 0 || (mask & (1u << k))) {
                poly_field(step, k) = (poly_field(b, k) - poly_field(a, k)) / dy;
                poly_field(value, k) = poly_field(step, k) * frac + poly_field(a, k);
            }
    };
    // First row whose centre y + 0.5 is at or below ymin: ymin 0.2 gives ceil(-0.3) = 0, and ymin
    // 0.5 gives row 0 with its centre on the vertex.
    int y = static_cast<int>(std::ceil(ymin - 0.5));
    // li walks backwards through the vertex array and ri forwards, both from top. ly and ry are
    // the rows where the current edges stop; y - 1 makes both loops below load an edge first. rem
    // limits the walk to n edges in all.
    int li = top, ri = top, ly = y - 1, ry = y - 1, rem = p.n;
    while (rem > 0) {
        // Skips any edge that stops at or before the current row, so flat or short edges draw
        // nothing. An edge stops at floor(sy + 0.5), the first row whose centre lies past its
        // lower vertex.
        while (ly <= y && rem > 0) {
            --rem;
            const int i = li - 1 < 0 ? p.n - 1 : li - 1;
            setup(p.vert[li], p.vert[i], y, l, dl);
            ly = static_cast<int>(std::floor(p.vert[i].sy + 0.5));
            li = i;
        }
        while (ry <= y && rem > 0) {
            --rem;
            const int i = ri + 1 >= p.n ? 0 : ri + 1;
            setup(p.vert[ri], p.vert[i], y, r, dr);
            ry = static_cast<int>(std::floor(p.vert[i].sy + 0.5));
            ri = i;
        }
        // Draws rows while both current edges still cover them.
        while (y < ly && y < ry) {
            if (y >= win.y0 && y <= win.y1) {
                // The edges are ordered by sx at each row, so either winding works; a NaN sx also
                // swaps them.
                const bool swap = r.sx < l.sx || std::isnan(l.sx) || std::isnan(r.sx);
                const Poly_vert& a = swap ? r : l;
                const Poly_vert& b = swap ? l : r;
                double lx = std::ceil(a.sx - 0.5);
                // Columns are clipped to the window here; rows outside the window are skipped
                // above, but the edges still step through them.
                if (lx < win.x0) lx = win.x0;
                const double t = b.sx - 0.5;
                double rx = std::floor(t);
                if (rx == t) rx -= 1;
                if (rx > win.x1) rx = win.x1;
                if (lx <= rx) {
                    double dx = b.sx - a.sx;
                    if (dx == 0) dx = 1;
                    Poly_vert point{}, step{};
                    // Spans interpolate only fields 2 to 15; the pixel's position takes the place
                    // of sx and sy.
                    for (int k = 2; k < 16; ++k)
                        if (mask & (1u << k)) {
                            poly_field(step, k) = (poly_field(b, k) - poly_field(a, k)) / dx;
                            poly_field(point, k) = poly_field(step, k) * (lx + 0.5 - a.sx) + poly_field(a, k);
                        }
                    for (int x = static_cast<int>(lx); x <= static_cast<int>(rx); ++x) {
                        out.push_back({x, y, point});
                        for (int k = 2; k < 16; ++k)
                            if (mask & (1u << k)) poly_field(point, k) += poly_field(step, k);
                    }
                }
            }
            // Edges step for every row, clipped or not, so later rows get the same bits as an
            // unclipped scan.
            ++y;
            for (int k = 0; k < 16; ++k)
                if (k == 0 || (mask & (1u << k))) {
                    poly_field(l, k) += poly_field(dl, k);
                    poly_field(r, k) += poly_field(dr, k);
                }
        }
    }
    return out;
}

TEST(PolyScan, MatchesTheStepByStepScanBitForBit)
{
    // Random convex polygons (corners on a grid of quarter pixels or
    // anywhere, so that centres fall on edges too), random values in every
    // field, the masks of the baker's attributes and random ones, windows
    // that clip: the same pixels in the same order with the same bits.
    unsigned seed = 777;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65535.0;
    };
    // Fixed masks alternate with random ones; every fourth round's random mask also carries bit
    // 16, which the reference ignores.
    const unsigned masks[] = {0x3, 0x73, 0xE003, 0x1E03, 0x183, 0xFFFF, 0x1, 0x2, 0x0};
    for (int round = 0; round < 3000; ++round) {
        const int n = 3 + round % 10;
        const double cx = -6 + 40 * next(), cy = -6 + 30 * next(), rx = 0.3 + 12 * next(), ry = 0.3 + 12 * next();
        const double turn = 6.283 * next();
        const bool backwards = next() < 0.5, snapped = round % 3 == 0;
        Poly p{};
        p.n = n;
        const unsigned randomMask = static_cast<unsigned>(next() * 65535.0) | (round % 4 == 0 ? 0x10000u : 0u);
        p.mask = round % 2 ? masks[round / 2 % 9] : randomMask;
        for (int i = 0; i < n; ++i) {
            const double a = turn + (backwards ? -1 : 1) * 6.283185307179586 * i / n;
            double x = cx + rx * std::cos(a), y = cy + ry * std::sin(a);
            // Every third round snaps corners to quarter pixels, so pixel centres land exactly on
            // edges and vertices.
            if (snapped) x = std::round(x * 4) / 4, y = std::round(y * 4) / 4;
            p.vert[i].sx = x;
            p.vert[i].sy = y;
            for (int k = 2; k < 16; ++k) poly_field(p.vert[i], k) = -3 + 6 * next();
        }
        // Every fifth round clips to a small window inside most polygons' range.
        const Poly_window win = round % 5 == 0 ? Poly_window{3, 2, 9, 11} : Poly_window{-10, -10, 40, 30};
        const std::vector<RefPixel> expected = referenceScan(p, win);
        clearRecord();
        poly_scan(&p, &win, record);
        ASSERT_EQ(g_order.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(g_order[i], Pixel(expected[i].x, expected[i].y)) << "round " << round << " pixel " << i;
            for (int k = 2; k < 16; ++k) {
                // Fields outside the mask are not compared.
                if (!(p.mask & (1u << k))) continue;
                // ASSERT_EQ compares the doubles exactly, bit for bit.
                ASSERT_EQ(poly_field(g_points[i], k), poly_field(expected[i].point, k))
                    << "round " << round << " pixel " << i << " field " << k;
            }
        }
    }
}

TEST(PolyScan, UnusableCoordinatesDrawNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Just past 16777216 in size, so refused like NaN and the infinities.
    const double beyond = 16777216.0 * 1.0000001;
    const std::vector<std::pair<double, double>> bad{{nan, 0},    {0, nan},     {inf, 0},      {0, -inf},
                                                     {beyond, 0}, {0, -beyond}, {1e300, 1e300}};
    for (const auto& corner : bad) {
        SCOPED_TRACE(::testing::Message() << corner.first << ", " << corner.second);
        const Poly p = makePoly({{0, 0}, {4, 0}, corner, {0, 4}});
        EXPECT_TRUE(scan(p, kLarge).empty());
        EXPECT_TRUE(scanRanges(p, kLarge).empty());
    }
    // Infinite values in fields other than the coordinates are the caller's.
    Poly p = makePoly({{0, 0}, {4, 0}, {0, 4}}, 0x183);
    p.vert[1].u = inf;
    // An infinite u does not refuse the polygon: all six pixels of the triangle are still drawn.
    EXPECT_EQ(scan(p, kLarge).size(), 6u);
}

TEST(PolyScan, CoordinatesAtTheLimitStillDraw)
{
    const double edge = 16777216.0;
    // Corners of size exactly 16777216 pass the coordinate check and still produce pixels.
    const Poly p = makePoly({{edge - 2, -edge}, {edge, -edge}, {edge, -edge + 2}});
    const Poly_window win{static_cast<int>(edge) - 10, static_cast<int>(-edge), static_cast<int>(edge),
                          static_cast<int>(-edge) + 10};
    const Pixels expected{{16777215, -16777216}, {16777214, -16777216}, {16777215, -16777215}};
    EXPECT_EQ(scan(p, win), expected);
    EXPECT_EQ(scanRanges(p, win), expected);
}

TEST(PolyScanWithRanges, RatesOfChangeOverAWideWindow)
{
    // u grows by 2 a column, v by 3 a row: the rates are the same everywhere.
    Poly p = makePoly({{10.2, 3.1}, {30.7, 5.4}, {25.3, 20.9}, {8.8, 15.5}}, 0x183);
    for (int i = 0; i < p.n; ++i) {
        p.vert[i].u = 2 * p.vert[i].sx;
        p.vert[i].v = 3 * p.vert[i].sy;
    }
    // Columns from -2^30 to 2^30, so the window never clips the polygon.
    const int big = 1 << 30;
    const Poly_window wide{-big, -100, big, 100};
    const Pixels withRanges = scanRanges(p, wide);
    ASSERT_FALSE(withRanges.empty());
    // With u = 2 * sx and v = 3 * sy, the column rate is (2, 0) and the row rate (0, 3) at every
    // pixel.
    for (size_t i = 0; i < g_order.size(); ++i) {
        EXPECT_NEAR(g_dx[i].u, 2, 1e-12);
        EXPECT_NEAR(g_dx[i].v, 0, 1e-12);
        EXPECT_NEAR(g_dy[i].u, 0, 1e-12);
        EXPECT_NEAR(g_dy[i].v, 3, 1e-12);
        EXPECT_NEAR(g_points[i].u, 2 * (g_order[i].first + 0.5), 1e-9);
    }
    // poly_scan must give the same u as the ranges variant, pixel by pixel in the same order.
    const std::vector<Poly_vert> pointsWithRanges = g_points;
    EXPECT_EQ(scan(p, wide), withRanges);
    for (size_t i = 0; i < g_points.size(); ++i)
        EXPECT_EQ(g_points[i].u, pointsWithRanges[i].u) << "the same values as poly_scan";
}

TEST(PolyScanWithRanges, ColumnsOutsideThePolygonHoldZero)
{
    // A window narrower than the polygon: only its columns are drawn, each
    // with the polygon's rate.
    Poly p = makePoly({{0, 0}, {8, 0}, {8, 8}, {0, 8}}, 0x183);
    for (int i = 0; i < p.n; ++i) p.vert[i].v = p.vert[i].sy;
    const Poly_window win{2, 2, 3, 3};
    EXPECT_EQ(scanRanges(p, win), (Pixels{{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
    // u and r are zero at every corner, so their rates are zero; v = sy gives a row rate of
    // exactly 1.
    for (const Poly_vert& dy : g_dy) {
        EXPECT_DOUBLE_EQ(dy.v, 1);
        EXPECT_EQ(dy.u, 0);
        EXPECT_EQ(dy.r, 0);
    }
}

TEST(PolyPrint, PrintersText)
{
    Poly p{};
    p.n = 2;
    p.mask = POLY_MASK_SX | POLY_MASK_SY | POLY_MASK_U | POLY_MASK_R | POLY_MASK_A | POLY_MASK_NZ;
    p.vert[0] = Poly_vert{1.25, 2.5, 0, 0, 0, 0, 0, 0.125, 0, 0.5, 0, 0, 0.75, 0, 0, -1};
    p.vert[1] = Poly_vert{10, 20, 0, 0, 0, 0, 0, 1, 0, 0.25, 0, 0, 1, 0, 0, 0.5};

    ::testing::internal::CaptureStdout();
    // The label prints its text, then one padded column name per field in the mask passed.
    poly_vert_label("lbl", 0xFFFF);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "lbl   sx     sy     sz     sw     x      y      z      u      v      r      g      b   "
              "   nx     ny     nz  \n");

    ::testing::internal::CaptureStdout();
    // One row per vertex, showing only the masked fields in fixed widths and precisions: 1.25
    // prints as 1.2, 0.125 as 0.12 and r with four decimals.
    poly_print("tri", &p);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "tri: 2 sides\n"
              "           sx     sy     u      r      nz  \n"
              "   v[0]     1.2    2.5   0.12 0.5000 -1.000\n"
              "   v[1]    10.0   20.0   1.00 0.2500  0.500\n");

    ::testing::internal::CaptureStdout();
    poly_vert_print("at", &p.vert[0], 0xFFFF);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "at    1.2    2.5   0.00   0.00   0.00   0.00   0.00   0.12   0.00 0.5000 0.0000 0.0000 "
              " 0.000  0.000 -1.000\n");
}

}  // namespace

// The baker's scans (bakeScan.h) against poly_scan with the plain pixel
// procedures: the same pixels with the same bytes, over many random
// polygons, among them the awkward ones (degenerate, huge, tiny, clipped,
// on pixel centres, with values that are not finite or normals of length
// 0).
#include "bakeScan.h"
#include "polyScanLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

constexpr unsigned kWidth = 83, kHeight = 61;

// A small deterministic generator.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return m_state >> 17;
    }
    double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }  // [0, 1)
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    double between(double a, double b) { return a + (b - a) * unit(); }

private:
    uint64_t m_state;
};

// A screen coordinate around [lo, hi]: mostly anywhere, sometimes on a
// whole or half pixel or just beside one.
double coordinate(Random& r, double lo, double hi)
{
    const double x = r.between(lo, hi);
    switch (r.below(8)) {
        case 0:
            return std::floor(x);
        case 1:
            return std::floor(x) + 0.5;
        case 2:
            return std::nextafter(std::floor(x) + 0.5, r.below(2) ? kInf : -kInf);
        default:
            return x;
    }
}

// A field value: mostly in [-1.5, 1.5], sometimes 0, large, tiny or not
// finite.
double fieldValue(Random& r)
{
    switch (r.below(40)) {
        case 0:
            return kNan;
        case 1:
            return r.below(2) ? kInf : -kInf;
        case 2:
            return 0.0;
        case 3:
            return r.between(-1, 1) * 1e-11;  // squared lengths about 1e-20
        case 4:
            return r.between(-1, 1) * 1e200;  // squared lengths beyond doubles
        case 5:
            return r.between(-1, 1) * 2e7;  // times 255 beyond 32 bits
        default:
            return r.between(-1.5, 1.5);
    }
}

// A random polygon with the attribute's mask: mostly triangles (the
// baker's), sometimes convex polygons of up to 12 vertices, 0 or 13.
Poly randomPolygon(Random& r, unsigned mask)
{
    Poly p{};
    p.mask = mask;
    const int kind = r.below(20);
    p.n = kind == 0 ? 4 + r.below(9) : (kind == 1 ? (r.below(2) ? 0 : 13) : 3);
    // Size: mostly a few pixels, sometimes sub-pixel or beyond the image.
    const int sizeKind = r.below(10);
    const double size = sizeKind == 0 ? r.between(0, 1.5) : (sizeKind == 1 ? r.between(20, 120) : r.between(1, 12));
    const double cx = coordinate(r, -10, kWidth + 10), cy = coordinate(r, -10, kHeight + 10);
    const double turn = r.between(0, 6.283185307179586);
    const bool clockwise = r.below(2) != 0;
    for (int i = 0; i < p.n && i < POLY_NMAX; ++i) {
        Poly_vert& v = p.vert[i];
        if (p.n == 3 && r.below(4) == 0) {
            // Any three points, often on pixel rows, columns and centres.
            v.sx = coordinate(r, cx - size, cx + size);
            v.sy = coordinate(r, cy - size, cy + size);
        } else {
            const double a = turn + (clockwise ? -1 : 1) * 6.283185307179586 * i / p.n;
            v.sx = cx + size * std::cos(a);
            v.sy = cy + size * std::sin(a);
        }
        for (int k = 2; k < 16; ++k) poly_field(v, k) = fieldValue(r);
    }
    if (p.n == 3) {
        switch (r.below(16)) {
            case 0:  // two vertices alike
                p.vert[1].sx = p.vert[0].sx, p.vert[1].sy = p.vert[0].sy;
                break;
            case 1:  // all on one row
                p.vert[1].sy = p.vert[2].sy = p.vert[0].sy;
                break;
            case 2:  // all on one line
                p.vert[2].sx = 2 * p.vert[1].sx - p.vert[0].sx, p.vert[2].sy = 2 * p.vert[1].sy - p.vert[0].sy;
                break;
            case 3:  // a coordinate that is not finite, or beyond 2^24
                poly_field(p.vert[r.below(3)], r.below(2)) = r.below(2) ? kNan : (r.below(2) ? kInf : 3e7);
                break;
            case 4:  // a flat top or bottom
                p.vert[1].sy = p.vert[0].sy;
                break;
            default:
                break;
        }
    }
    return p;
}

// A window within the image: mostly all of it, sometimes a part.
Poly_window randomWindow(Random& r)
{
    if (r.below(3)) return Poly_window{0, 0, int(kWidth) - 1, int(kHeight) - 1};
    const int x0 = r.below(kWidth), y0 = r.below(kHeight);
    return Poly_window{x0, y0, x0 + r.below(kWidth - x0), y0 + r.below(kHeight - y0)};
}

// The image after drawing `count` random polygons of the attribute with
// `scan` (the same polygons and windows for the same seed), over a
// background of 0xA5.
std::vector<unsigned char> drawn(bake::Attribute attribute, uint64_t seed, int count,
                                 void (*scan)(const Poly*, const Poly_window*))
{
    std::vector<unsigned char> pixels(kWidth * kHeight * 4, 0xA5);
    bake::ImageScope scope(pixels.data(), kWidth);
    Random r(seed);
    for (int i = 0; i < count; ++i) {
        const Poly p = randomPolygon(r, bake::kAttributes[attribute].mask);
        const Poly_window window = randomWindow(r);
        scan(&p, &window);
    }
    return pixels;
}

template <bake::Attribute A>
void plainScan(const Poly* p, const Poly_window* window)
{
    poly_scan(p, window, bake::kAttributes[A].pixel);
}

struct Case {
    bake::Attribute attribute;
    void (*plain)(const Poly*, const Poly_window*);
};

const Case kCases[] = {
    {bake::position, plainScan<bake::position>}, {bake::normal, plainScan<bake::normal>},
    {bake::color, plainScan<bake::color>},       {bake::uv, plainScan<bake::uv>},
    {bake::tangent, plainScan<bake::tangent>},   {bake::binormal, plainScan<bake::binormal>},
};

// The first pixel where two images differ, for the message.
std::string firstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (a[i + c] != b[i + c])
                return "pixel (" + std::to_string(i / 4 % kWidth) + ", " + std::to_string(i / 4 / kWidth) +
                       ") channel " + std::to_string(c) + ": " + std::to_string(a[i + c]) + " vs " +
                       std::to_string(b[i + c]);
    return "none";
}

TEST(BakeScans, DrawTheImageOfPolyScanWithThePlainProcedures)
{
    for (const Case& c : kCases)
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            const std::vector<unsigned char> plain = drawn(c.attribute, seed, 150, c.plain);
            const std::vector<unsigned char> fast = drawn(c.attribute, seed, 150, bake::kScans[c.attribute]);
            ASSERT_EQ(fast, plain) << bake::kAttributes[c.attribute].name << ", seed " << seed << ": "
                                   << firstDifference(fast, plain);
            const std::vector<unsigned char> scalar = drawn(c.attribute, seed, 150, bake::kScalarScans[c.attribute]);
            ASSERT_EQ(scalar, plain) << bake::kAttributes[c.attribute].name << ", seed " << seed << ": "
                                     << firstDifference(scalar, plain);
        }
}

TEST(BakeScans, RandomPolygonsReachTheAwkwardCases)
{
    // The polygons above draw something, leave pixels alone and write
    // bytes of every kind of value.
    const std::vector<unsigned char> normals = drawn(bake::normal, 7, 150, plainScan<bake::normal>);
    int background = 0, zeroOrOdd = 0;
    for (size_t i = 0; i < normals.size(); i += 4) {
        if (normals[i + 3] == 0xA5) ++background;
        if (normals[i + 3] == 255 && normals[i] == 127 && normals[i + 1] == 127 && normals[i + 2] == 127) ++zeroOrOdd;
    }
    EXPECT_GT(background, 0);
    EXPECT_LT(background, int(kWidth * kHeight));
    EXPECT_GT(zeroOrOdd, 0);  // normals of no length or not finite
}

// One normal triangle whose rows are longer than the pixels the batch holds
// at once, covering the image.
TEST(BakeScans, LargeTrianglesAndLongRows)
{
    Poly p{};
    p.n = 3;
    p.mask = bake::kAttributes[bake::normal].mask;
    const double corners[3][2] = {{-5.25, -3.5}, {kWidth + 40.0, 7.75}, {10.5, kHeight + 9.0}};
    for (int i = 0; i < 3; ++i) {
        p.vert[i].sx = corners[i][0];
        p.vert[i].sy = corners[i][1];
        p.vert[i].nx = i == 0 ? 1 : -0.25;
        p.vert[i].ny = i == 1 ? 1 : 0.5;
        p.vert[i].nz = i == 2 ? -1 : 0.125;
    }
    const Poly_window window{0, 0, int(kWidth) - 1, int(kHeight) - 1};
    std::vector<unsigned char> plain(kWidth * kHeight * 4, 0xA5), fast = plain;
    {
        bake::ImageScope scope(plain.data(), kWidth);
        poly_scan(&p, &window, bake::normalPixelProcessor);
    }
    {
        bake::ImageScope scope(fast.data(), kWidth);
        bake::kScans[bake::normal](&p, &window);
    }
    EXPECT_EQ(fast, plain) << firstDifference(fast, plain);
    int covered = 0;
    for (size_t i = 0; i < plain.size(); i += 4) covered += plain[i + 3] == 255;
    EXPECT_GT(covered, 1000);
}

// A mesh's worth of small triangles as the baker draws them: quads of a
// grid split in two, wound one way in the left half and the other way in
// the right (a mirrored shell), sharing their edges, with varying normals;
// in a window that cuts off rows and columns, and whole.
TEST(BakeScans, AGridOfTrianglesWoundBothWays)
{
    const int columns = 14, rows = 11;
    auto corner = [&](int i, int j) {
        Poly_vert v{};
        v.sx = -3.0 + i * (kWidth + 6.0) / columns + 0.37 * (j % 3);
        v.sy = -2.0 + j * (kHeight + 4.0) / rows + 0.21 * (i % 2);
        v.nx = std::sin(0.7 * i + 0.3 * j), v.ny = std::cos(0.4 * i - 0.9 * j), v.nz = 0.5 + 0.1 * i;
        return v;
    };
    const Poly_window windows[] = {{0, 0, int(kWidth) - 1, int(kHeight) - 1}, {5, 7, 70, 50}};
    for (const Poly_window& window : windows) {
        std::vector<unsigned char> plain(kWidth * kHeight * 4, 0xA5), fast = plain;
        for (int pass = 0; pass < 2; ++pass) {
            bake::ImageScope scope(pass ? fast.data() : plain.data(), kWidth);
            Poly p{};
            p.n = 3;
            p.mask = bake::kAttributes[bake::normal].mask;
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < columns; ++i) {
                    const Poly_vert a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1),
                                    d = corner(i, j + 1);
                    const bool mirrored = 2 * i >= columns;
                    const Poly_vert tri[2][3] = {{a, b, c}, {a, c, d}};
                    for (const auto& t : tri) {
                        for (int k = 0; k < 3; ++k) p.vert[k] = t[mirrored ? 2 - k : k];
                        if (pass)
                            bake::kScans[bake::normal](&p, &window);
                        else
                            poly_scan(&p, &window, bake::normalPixelProcessor);
                    }
                }
        }
        EXPECT_EQ(fast, plain) << firstDifference(fast, plain);
    }
}

// A bottom vertex on a pixel centre: on its row both edges come to it with
// rounding, and may cross; the span then goes from the smaller to the
// larger and holds that pixel.
TEST(BakeScans, EdgesCrossedByRoundingAtAVertexOnAPixelCentre)
{
    const double corners[3][2] = {
        {53.5, 39.5}, {56.209689140319824, 27.172378867864609}, {59.532259464263916, 37.174470394849777}};
    const Poly_window window{0, 0, int(kWidth) - 1, int(kHeight) - 1};
    for (int order = 0; order < 2; ++order) {
        Poly p{};
        p.n = 3;
        p.mask = bake::kAttributes[bake::normal].mask;
        for (int k = 0; k < 3; ++k) {
            const int c = order ? (3 - k) % 3 : k;  // either direction
            p.vert[k].sx = corners[c][0], p.vert[k].sy = corners[c][1];
            p.vert[k].nx = 0.3, p.vert[k].ny = 0.4, p.vert[k].nz = 0.5;
        }
        std::vector<unsigned char> plain(kWidth * kHeight * 4, 0xA5), fast = plain;
        {
            bake::ImageScope scope(plain.data(), kWidth);
            poly_scan(&p, &window, bake::normalPixelProcessor);
        }
        {
            bake::ImageScope scope(fast.data(), kWidth);
            bake::kScans[bake::normal](&p, &window);
        }
        EXPECT_EQ(fast, plain) << "order " << order << ": " << firstDifference(fast, plain);
        if (order == 0) {
            EXPECT_EQ(plain[4 * (53 + 39 * kWidth) + 3], 255);  // the vertex's pixel is drawn
        }
    }
}

// Triangles of one normal each (every pixel then holds it exactly), at the
// edges of the normalising test: a squared length of exactly 1e-20 (left
// as it is) and just above, of no length, beyond doubles, not finite.
TEST(BakeScans, NormalsAtTheEdgesOfNormalising)
{
    const double atLimit = 9.999999999999936e-11, filler = 1.1309013456949455e-17;
    ASSERT_EQ((atLimit * atLimit + 0.0 * 0.0) + filler * filler, 1e-20);
    const double normals[][3] = {
        {atLimit, 0, filler},
        {std::nextafter(atLimit, 1.0), 0, filler},
        {0, 0, 0},
        {-0.0, 0, -0.0},
        {1e-160, 1e-160, 1e-160},
        {1e200, 0.5, -0.5},
        {1e154, 1e154, -1e154},
        {kNan, 0, 1},
        {0.5, kInf, 0.5},
        {-kInf, kInf, kNan},
        {4.9e-324, 0, 0},
        {0.6, -0.8, 0},
        {-1, 0, 0},
    };
    const Poly_window window{0, 0, int(kWidth) - 1, int(kHeight) - 1};
    std::vector<unsigned char> plain(kWidth * kHeight * 4, 0xA5), fast = plain;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < int(sizeof normals / sizeof normals[0]); ++i) {
            Poly p{};
            p.n = 3;
            p.mask = bake::kAttributes[bake::normal].mask;
            const double x = 6.0 * i, y = 30.0 * row;
            const double corners[3][2] = {{x, y}, {x + 5.5, y + 1.25}, {x + 0.75, y + 14.5}};
            for (int k = 0; k < 3; ++k) {
                p.vert[k].sx = corners[row ? 2 - k : k][0];  // either direction
                p.vert[k].sy = corners[row ? 2 - k : k][1];
                p.vert[k].nx = normals[i][0];
                p.vert[k].ny = normals[i][1];
                p.vert[k].nz = normals[i][2];
            }
            {
                bake::ImageScope scope(plain.data(), kWidth);
                poly_scan(&p, &window, bake::normalPixelProcessor);
            }
            bake::ImageScope scope(fast.data(), kWidth);
            bake::kScans[bake::normal](&p, &window);
        }
    EXPECT_EQ(fast, plain) << firstDifference(fast, plain);
    // The normal at the limit stays as it is (bytes 127), the one above is
    // normalised (254 in red).
    EXPECT_EQ(plain[4 * (1 + 3 * kWidth)], 127);
    EXPECT_EQ(plain[4 * (7 + 3 * kWidth)], 254);
}

TEST(BakeScans, TheLanesDrawTheBakersTrianglesOnly)
{
    Poly p{};
    p.n = 3;
    p.mask = bake::kAttributes[bake::normal].mask;
    EXPECT_TRUE((polyscan::lanesApply<13, 3>(&p)));
    p.mask |= POLY_MASK_SZ;
    EXPECT_FALSE((polyscan::lanesApply<13, 3>(&p)));
    p.mask = bake::kAttributes[bake::normal].mask & ~POLY_MASK_SX;  // sx and sy do not count
    EXPECT_TRUE((polyscan::lanesApply<13, 3>(&p)));
    p.n = 4;
    EXPECT_FALSE((polyscan::lanesApply<13, 3>(&p)));
}

}  // namespace

// The scallop pattern step, called directly.
#include <scallopPattern.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace texnode {
namespace {

ScallopInputs unitCells()
{
    ScallopInputs in;
    in.uFrequency = 1.0f;
    in.vFrequency = 1.0f;
    return in;
}

void expectColor(const Vec3f& got, const Vec3f& want)
{
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

TEST(ScallopPattern, DegenerateSettingsGiveBackground)
{
    struct Case {
        float radius, width, uf, vf;
    } cases[] = {{0.0f, 0.2f, 6.0f, 6.0f},  {0.5f, 0.0f, 6.0f, 6.0f},  {0.5f, 0.2f, 0.0f, 6.0f},
                 {0.5f, 0.2f, 6.0f, 0.0f},  {-1.0f, 0.2f, 6.0f, 6.0f}, {0.5f, -0.2f, 6.0f, 6.0f},
                 {0.5f, 0.2f, -6.0f, 6.0f}, {0.5f, 0.2f, 6.0f, -6.0f}};
    for (const Case& c : cases) {
        ScallopInputs in;
        in.backgroundColor = {0.1f, 0.2f, 0.3f};
        in.radius = c.radius;
        in.width = c.width;
        in.uFrequency = c.uf;
        in.vFrequency = c.vf;
        const Sample s = scallopPattern(0.0f, 0.1f, in);
        expectColor(s.color, in.backgroundColor);
        EXPECT_EQ(s.alpha, 0.0f);
    }
}

// Unit cells, radius 0.5, width 0.2, edge falloff 0.3: ef = 0.06, e0 = 0.44.
TEST(ScallopPattern, ReferencePoints)
{
    const ScallopInputs in = unitCells();
    struct Case {
        float u, v, alpha;
    } cases[] = {
        {0.0f, 0.1f, 1.0f},  // x 0.5, y 0.1: d1 0.4, d2 0.6: the crescent
        {0.0f, 0.5f, 0.0f},  // the cut-out: d1 0, d2 0.2
        {0.5f, 0.5f, 0.0f},  // x = fmodf(1, 1) = 0: d1 0.5, on the rim
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        const Sample s = scallopPattern(c.u, c.v, in);
        EXPECT_EQ(s.alpha, c.alpha);
        expectColor(s.color, c.alpha == 1.0f ? in.scallopColor : in.backgroundColor);
    }
}

TEST(ScallopPattern, EdgeFalloff)
{
    ScallopInputs in = unitCells();
    // d1 = 0.4999 lies in the soft edge of width 0.06 but outside the 1e-6 one.
    const float v = 0.5f - 0.4999f;
    EXPECT_LT(scallopPattern(0.0f, v, in).alpha, 0.01f);
    in.edgeFalloff = 0.0f;  // ef raised to 1e-6: a nearly hard edge
    EXPECT_EQ(scallopPattern(0.0f, v, in).alpha, 1.0f);
    in.edgeFalloff = -1.0f;
    EXPECT_EQ(scallopPattern(0.0f, v, in).alpha, 1.0f);
}

TEST(ScallopPattern, RowParity)
{
    struct Case {
        float vv, row;
        bool even;
    } cases[] = {{1.5f, 1.0f, false},    {2.5f, 2.0f, true},        {-2.5f, -2.0f, true},
                 {-0.5f, 0.0f, true},    {-1.5f, -1.0f, false},     {0.9f, 0.0f, true},
                 {7.0f, 7.0f, false},    {-7.0f, -7.0f, false},     {2147483520.0f, 2147483520.0f, true},
                 {3.0e9f, 3.0e9f, true}, {-1.0e30f, -1.0e30f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vv);
        const ScallopRow r = scallopRow(c.vv);
        EXPECT_EQ(r.row, c.row);
        EXPECT_EQ(r.even, c.even);
        if (std::fabs(c.vv) < 2147483648.0f) {
            const int row = static_cast<int>(c.vv);
            EXPECT_EQ(r.row, static_cast<float>(row));
            EXPECT_EQ(r.even, row % 2 == 0);
        }
    }
    // The shift shows in the pattern: on row 1 (odd) u = 0 gives x = 0, on row
    // 2 (even) x = 0.5; y = 0.1 in both.
    const ScallopInputs in = unitCells();
    EXPECT_EQ(scallopPattern(0.0f, 2.1f, in).alpha, 1.0f);
    EXPECT_EQ(scallopPattern(0.0f, 1.1f, in).alpha, 0.0f);
}

// Cell coordinates are not folded: u = -0.3 on an odd row gives x = -0.3,
// far outside both discs, where x = 0.7 would lie in the crescent.
TEST(ScallopPattern, NegativeCoordinatesNotFolded)
{
    const ScallopInputs in = unitCells();
    EXPECT_EQ(scallopPattern(-0.3f, 1.1f, in).alpha, 0.0f);
    EXPECT_GT(scallopPattern(0.7f, 1.1f, in).alpha, 0.9f);
}

// A v whose row no int can hold (through a connection) still has a defined
// row: an even one with y = 0, the same cell values as v = 0.
TEST(ScallopPattern, HugeAndNaNRows)
{
    const ScallopInputs in = unitCells();
    for (float v : {3.0e9f, -3.0e9f, 1.0e30f, -1.0e30f, std::numeric_limits<float>::max()}) {
        for (float u : {0.0f, 0.2f, 0.45f}) {
            SCOPED_TRACE(testing::Message() << u << ", " << v);
            const Sample huge = scallopPattern(u, v, in);
            const Sample zero = scallopPattern(u, 0.0f, in);
            EXPECT_EQ(huge.alpha, zero.alpha);
            expectColor(huge.color, zero.color);
        }
    }
    // Not a number: no row, so no cell; the arithmetic carries the NaN through.
    const Sample s = scallopPattern(0.25f, std::numeric_limits<float>::quiet_NaN(), in);
    EXPECT_TRUE(std::isnan(s.alpha));
    const Sample inf = scallopPattern(0.25f, std::numeric_limits<float>::infinity(), in);
    EXPECT_TRUE(std::isnan(inf.alpha));
}

}  // namespace
}  // namespace texnode

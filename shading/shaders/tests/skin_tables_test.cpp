// The constant data of the layered-skin model: the Gauss rule derived anew,
// and every fixed property of the generated coefficient tables.
#include "skin/skin_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace hevra::skin;

namespace {

// Rounds through the same "%.6g" text the tables are written in, so a computed value compares
// exactly with a stored six-digit constant; for example a node near 0.04830766 becomes
// "0.0483077", the value checked for Gauss_nodes[0].
double sixDigits(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return std::strtod(buf, nullptr);
}

// Reads the four-dimensional table as one contiguous run of doubles, so a single index from 0 to
// kTableValues - 1 reaches every coefficient.
const double* flat(const SkinTable& t)
{
    return &t[0][0][0][0];
}

}  // namespace

TEST(GaussRule, NodesAndWeightsAreTheRoundedLegendreRule)
{
    // Positive roots of P32 by Newton's method, weights 2 / ((1 - x^2) P32'(x)^2).
    const int n = 32;
    for (int k = 0; k < kGaussPoints; ++k) {
        const int i = kGaussPoints - k;  // root index counted from the largest
        // Standard first guess for the i-th largest root of P32; because i falls as k rises, the
        // nodes come out ascending, which the EXPECT_GT below relies on.
        long double x = std::cos(3.14159265358979323846 * (i - 0.25) / (n + 0.5));
        long double dp = 1.0L;
        // A fixed 50 Newton steps with no stopping test; once converged, further steps leave x
        // where it is.
        for (int it = 0; it < 50; ++it) {
            long double p0 = 1.0L, p1 = x;
            for (int j = 2; j <= n; ++j) {
                const long double p2 = ((2 * j - 1) * x * p1 - (j - 1) * p0) / j;
                p0 = p1;
                p1 = p2;
            }
            // Derivative from the recurrence's last two values, P32' = n (x P32 - P31) / (x^2 -
            // 1); the value from the final step also feeds the weight.
            dp = n * (x * p1 - p0) / (x * x - 1.0L);
            x -= p1 / dp;
        }
        const long double w = 2.0L / ((1.0L - x * x) * dp * dp);
        // Both sides are six-digit values, so equality is exact rather than a tolerance.
        EXPECT_EQ(Gauss_nodes[k], sixDigits(static_cast<double>(x))) << k;
        EXPECT_EQ(Gauss_weights[k], sixDigits(static_cast<double>(w))) << k;
        if (k > 0) {
            EXPECT_GT(Gauss_nodes[k], Gauss_nodes[k - 1]);
        }
    }
    EXPECT_EQ(Gauss_nodes[0], 0.0483077);
    EXPECT_EQ(Gauss_weights[0], 0.0965401);
    EXPECT_EQ(Gauss_nodes[15], 0.997264);
    EXPECT_EQ(Gauss_weights[15], 0.00701861);
    double sum = 0.0;
    for (double w : Gauss_weights) sum += w;
    // The tight tolerance pins the sum of the rounded weights, which is slightly above the exact
    // half-rule total of 1.
    EXPECT_NEAR(sum, 1.00000011, 1e-14);
}

TEST(SkinTables, AlbedoOrderAndZeroTable)
{
    const double albedo[kSkinTables] = {0.0, 0.1, 0.5, 0.75, 0.9, 0.99, 1.0};
    const SkinTable* tables[kSkinTables] = {&SkinData_000, &SkinData_010, &SkinData_050, &SkinData_075,
                                            &SkinData_090, &SkinData_099, &SkinData_100};
    for (int i = 0; i < kSkinTables; ++i) {
        EXPECT_EQ(SkinAlbedo[i], albedo[i]);
        EXPECT_EQ(SkinData[i], tables[i]);
    }
    // 64,000 bytes is 8,000 eight-byte doubles, the size of the table at each albedo.
    EXPECT_EQ(sizeof(SkinTable), 64000u);
    // ASSERT stops at the first nonzero entry and reports its flat index.
    for (int i = 0; i < kTableValues; ++i) ASSERT_EQ(flat(SkinData_000)[i], 0.0) << i;
}

// What every stored table must honour: finite values, between 1,223 and
// 1,336 negative ones, no azimuthal orders at anisotropy index 0, and
// symmetric patches c[4b + a] = c[4a + b].
TEST(SkinTables, EveryStoredTableHonoursTheFixedProperties)
{
    struct Case {
        const char* name;
        // A reference, so the 64 KB tables are not copied into the case array.
        const SkinTable& table;
    } cases[] = {{"SkinData_010", SkinData_010}, {"SkinData_050", SkinData_050}, {"SkinData_075", SkinData_075},
                 {"SkinData_090", SkinData_090}, {"SkinData_099", SkinData_099}, {"SkinData_100", SkinData_100}};
    for (const Case& c : cases) {
        int negatives = 0;
        for (int i = 0; i < kTableValues; ++i) {
            const double v = flat(c.table)[i];
            ASSERT_TRUE(std::isfinite(v)) << c.name << " " << i;
            if (v < 0.0) ++negatives;
        }
        EXPECT_GE(negatives, 1223) << c.name;
        EXPECT_LE(negatives, 1336) << c.name;
        int asymmetric = 0;
        int azimuthalAtZero = 0;
        for (int h = 0; h < kRoughnessSteps; ++h)
            for (int j = 0; j < kAnisotropySteps; ++j)
                for (int m = 0; m < kFourierOrders; ++m)
                    for (int a = 0; a < 4; ++a)
                        for (int b = 0; b < 4; ++b) {
                            // Each off-diagonal pair is visited twice, so one asymmetric pair adds
                            // 2 to the count.
                            if (c.table[h][j][m][4 * b + a] != c.table[h][j][m][4 * a + b]) ++asymmetric;
                            // j == 0 is the isotropic anisotropy index, where orders above 0 must
                            // be exactly zero.
                            if (j == 0 && m > 0 && c.table[h][j][m][4 * b + a] != 0.0) ++azimuthalAtZero;
                        }
        EXPECT_EQ(asymmetric, 0) << c.name;
        EXPECT_EQ(azimuthalAtZero, 0) << c.name;
    }
}

TEST(SkinTables, ReferenceRowsAndExtremes)
{
    const double row010[16] = {6.29949e-06, 0.000176435, 9.05096e-05, 0.00010732, 0.000176435, 0.00494257,
                               0.00253168,  0.00300007,  9.05096e-05, 0.00253168, 0.00131175,  0.00156097,
                               0.00010732,  0.00300007,  0.00156097,  0.00186116};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(SkinData_010[0][0][0][c], row010[c]) << c;
    // Only the first four coefficients are fixed references; their symmetric partners at indices
    // 4, 8 and 12 are covered by the symmetry test.
    const double start100[4] = {0.000876487, 0.024184, 0.0136598, 0.0171131};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(SkinData_100[0][0][0][c], start100[c]) << c;

    struct Case {
        const char* name;
        const SkinTable& table;
        double min, max;
    } cases[] = {{"SkinData_010", SkinData_010, -0.000200176, 0.00494257},
                 {"SkinData_100", SkinData_100, -0.00296842, 0.671692}};
    for (const Case& c : cases) {
        // Starting from the first element rather than from infinities keeps lo and hi actual table
        // values.
        double lo = flat(c.table)[0], hi = lo;
        for (int i = 0; i < kTableValues; ++i) {
            lo = std::fmin(lo, flat(c.table)[i]);
            hi = std::fmax(hi, flat(c.table)[i]);
        }
        // Exact comparison holds because the stored extremes are the six-digit references
        // themselves.
        EXPECT_EQ(lo, c.min) << c.name;
        EXPECT_EQ(hi, c.max) << c.name;
    }
}

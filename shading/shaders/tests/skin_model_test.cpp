// Layered-skin reflectance model: table blending, patches, Fresnel,
// shadowing, specular lobe and the two reflectance operations, with values
// worked out from the reference rows and the closed forms.
#include "skin/skin_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace hevra::skin;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// R of the blend for one table at a grid position, written out.
double blendCell(const SkinTable& t, int h, double fh, int j, double fj, int m, int c)
{
    return (1.0 - fh) * (fj * t[h][j + 1][m][c] + (1.0 - fj) * t[h][j][m][c]) +
           fh * (fj * t[h + 1][j + 1][m][c] + (1.0 - fj) * t[h + 1][j][m][c]);
}

}  // namespace

TEST(SkinGrid, PositionOfAnisotropyAndRoughness)
{
    struct Case {
        double x;
        int index;
        double weight;
    } cases[] = {
        {0.0, 0, 0.0},    {0.45, 4, 0.5},  {0.9, 8, 1.0},   {0.95, 8, 1.0},   {3.0, 8, 1.0},  {kInf, 8, 1.0},
        {-0.05, 0, -0.5}, {-0.1, 0, -1.0}, {-5.0, 0, -1.0}, {-kInf, 0, -1.0}, {kNaN, 0, 0.0}, {1e300, 8, 1.0},
    };
    for (const Case& c : cases) {
        int index = -7;
        double weight = -7.0;
        skinGridPosition(c.x, index, weight);
        EXPECT_EQ(index, c.index) << c.x;
        EXPECT_DOUBLE_EQ(weight, c.weight) << c.x;
    }
}

TEST(SkinCoefficients, AlbedoBracketsAndBlends)
{
    CoeffBlock block;
    // Albedo 0.1 on the grid origin: the table's patch unchanged.
    get_Coeff(block, 0.1, 0.0, 0.0);
    for (int m = 0; m < kFourierOrders; ++m)
        for (int c = 0; c < kPatchCoefficients; ++c) EXPECT_EQ(block[m][c], SkinData_010[0][0][m][c]);
    // Albedo 0: all zero.
    get_Coeff(block, 0.0, 0.4, 0.3);
    for (auto& row : block)
        for (double v : row) EXPECT_EQ(v, 0.0);

    struct Case {
        double albedo;
        const SkinTable& lo;
        const SkinTable& hi;
        double t;  // weight of hi
    } cases[] = {
        {0.995, SkinData_099, SkinData_100, 0.5}, {1.0, SkinData_099, SkinData_100, 1.0},
        {1.7, SkinData_099, SkinData_100, 1.0},   {kNaN, SkinData_099, SkinData_100, 1.0},
        {0.3, SkinData_010, SkinData_050, 0.5},   {-0.05, SkinData_000, SkinData_010, -0.5},
    };
    for (const Case& c : cases) {
        get_Coeff(block, c.albedo, 0.37, 0.52);
        for (int m = 0; m < kFourierOrders; ++m)
            for (int k = 0; k < kPatchCoefficients; ++k) {
                const double expected =
                    c.t * blendCell(c.hi, 5, 0.2, 3, 0.7, m, k) + (1.0 - c.t) * blendCell(c.lo, 5, 0.2, 3, 0.7, m, k);
                EXPECT_NEAR(block[m][k], expected, 1e-12 * (std::fabs(expected) + 1e-6)) << c.albedo;
            }
    }

    // Anisotropy 0.45 blends grid points 4 and 5 half and half; 0.9 and above
    // read point 9 alone.
    get_Coeff(block, 0.5, 0.45, 0.0);
    EXPECT_DOUBLE_EQ(block[2][6], 0.5 * (SkinData_050[0][4][2][6] + SkinData_050[0][5][2][6]));
    get_Coeff(block, 0.5, 3.0, 0.9);
    EXPECT_EQ(block[3][1], SkinData_050[9][9][3][1]);
}

// Anisotropy and roughness below -0.1, or not numbers (possible through a
// connection), read inside the tables: held at the end of the extrapolation,
// or at 0.
TEST(SkinCoefficients, OutOfRangeInputsStayInsideTheTables)
{
    CoeffBlock held, below, nan, zero;
    get_Coeff(held, 0.9, -0.1, -0.1);
    get_Coeff(zero, 0.9, 0.0, 0.0);
    for (double x : {-0.5, -5.0, -1e300, -kInf}) {
        get_Coeff(below, 0.9, x, x);
        for (int m = 0; m < kFourierOrders; ++m)
            for (int c = 0; c < kPatchCoefficients; ++c) EXPECT_EQ(below[m][c], held[m][c]) << x;
    }
    get_Coeff(nan, 0.9, kNaN, kNaN);
    for (int m = 0; m < kFourierOrders; ++m)
        for (int c = 0; c < kPatchCoefficients; ++c) EXPECT_EQ(nan[m][c], zero[m][c]);

    for (double p : {-5.0, kNaN, 7.0})
        for (double q : {-5.0, kNaN, 0.5}) {
            EXPECT_TRUE(std::isfinite(amb_BRDF(1.0, 0.9, p, q, 10.0, 0.4))) << p << " " << q;
            EXPECT_TRUE(std::isfinite(compute_BRDF(1.0, 0.9, p, q, 10.0, 40.0, 0.3, 0.0, 0.4, 1.0))) << p << " " << q;
        }
}

TEST(SkinPatch, BernsteinAndFourierSums)
{
    double ones[16];
    for (double& c : ones) c = 1.0;
    double corners[16] = {};
    corners[0] = 1.0;
    corners[3] = 2.0;
    corners[12] = 3.0;
    corners[15] = 4.0;
    struct Case {
        const double* c;
        double u, v, expected;
    } cases[] = {
        {ones, 0.3, 0.8, 1.0},    {corners, 0.0, 0.0, 1.0}, {corners, 1.0, 0.0, 2.0},
        {corners, 0.0, 1.0, 3.0}, {corners, 1.0, 1.0, 4.0}, {corners, 0.5, 0.5, 10.0 / 64.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(bernsteinPatch(c.c, c.u, c.v), c.expected, 1e-15);

    // Light and view along the normal read the patches' last coefficients.
    CoeffBlock block = {};
    for (int m = 0; m < kFourierOrders; ++m) block[m][15] = m + 1.0;
    EXPECT_NEAR(fourierAzimuthSum(block, 0.0, 0.0, 0.0), 15.0, 1e-12);
    EXPECT_NEAR(fourierAzimuthSum(block, 0.0, 0.0, 3.141592653589793), 1 - 2 + 3 - 4 + 5, 1e-12);
}

TEST(SkinOptics, FresnelShadowingAndLobe)
{
    struct Case {
        const char* what;
        double value, expected;
    } cases[] = {
        {"fresnelAtCosine(1, 1.5)", fresnelAtCosine(1.0, 1.5), 0.04},
        {"fresnelAtCosine(1, 1.4)", fresnelAtCosine(1.0, 1.4), 0.4 * 0.4 / (2.4 * 2.4)},
        {"fresnelAtCosine(0, 1.5)", fresnelAtCosine(0.0, 1.5), 1.0},
        {"fresnelAtCosine(-0.3, 1.4)", fresnelAtCosine(-0.3, 1.4), 1.0},
        {"fresnelAtCosine(1.2, 1.5)", fresnelAtCosine(1.2, 1.5), (1.0 / 81.0 + 4.0 / 49.0) * 0.5},
        {"fresnelAtCosine(0.5, 1)", fresnelAtCosine(0.5, 1.0), 0.0},
        {"fresnelAtCosine(0, 1) grazing on index 1", fresnelAtCosine(0.0, 1.0), 1.0},
        {"fresnelAtCosine total reflection", fresnelAtCosine(0.2, 0.5), 1.0},
        {"smithLambda(0.9, 0)", smithLambda(0.9, 0.0), 0.0},
        {"smithLambda(0.5, 1.2)", smithLambda(0.5, 1.2), 0.144541343115},
        {"shadowingMasking both normal", shadowingMasking(0.7, 0.0, 0.0), 1.0},
        {"shadowingMasking larger angle in full", shadowingMasking(0.5, 0.0, 1.2), 1.0 / (1.0 + 0.144541343115)},
        {"shadowingMasking smaller angle by half", shadowingMasking(0.5, 1.2, 1.3),
         1.0 / (0.5 * 0.144541343115 + smithLambda(0.5, 1.3) + 1.0)},
        {"specularLobe head-on", specularLobe(0.3, 0.0, 0.0, 0.0, 0.0), 0.04 / (4.0 * 6.2831854 * 0.09)},
        {"specularLobe smooth", specularLobe(0.9e-5, 0.3, 0.0, 0.3, 3.14159), 0.0},
        {"specularLobe roughness not a number", specularLobe(kNaN, 0.3, 0.0, 0.3, 3.14159), 0.0},
        {"specularLobe negative roughness", specularLobe(-5.0, 0.3, 0.0, 0.3, 3.14159), 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-9 * std::fabs(c.expected) + 1e-15) << c.what;
    EXPECT_TRUE(std::isnan(fresnelAtCosine(kNaN, 1.5)));
    EXPECT_DOUBLE_EQ(smithLambda(0.5, -1.2), smithLambda(0.5, 1.2));
    EXPECT_DOUBLE_EQ(shadowingMasking(0.5, 0.4, 1.1), shadowingMasking(0.5, 1.1, 0.4));
    // The mirror direction is the lobe's peak.
    EXPECT_GT(specularLobe(0.2, 0.5, 0.0, 0.5, 3.14159265), specularLobe(0.2, 0.5, 0.0, 0.5, 2.5));
}

// Reference values from the albedo-0.1 row: with the view along the normal
// the ambient quadrature integrates (c12 B0 + c13 B1 + c14 B2 + c15 B3)(u) u
// over u, which is (c12 + 2 c13 + 3 c14 + 4 c15) / 20. The half of the
// symmetric 32-point rule is not exact on [0, 1] (5.5e-5 here).
TEST(SkinReflectance, AmbientAndDirectReferenceValues)
{
    EXPECT_NEAR(amb_BRDF(1.0, 0.1, 0.0, 0.0, 1.0, 0.0), 0.0009117505, 1e-4 * 0.0009117505);
    EXPECT_DOUBLE_EQ(amb_BRDF(2.0, 0.1, 0.0, 0.0, 10.0, 0.0), 20.0 * amb_BRDF(1.0, 0.1, 0.0, 0.0, 1.0, 0.0));
    EXPECT_EQ(compute_BRDF(1.0, 0.1, 0.0, 0.0, 1.0, 40.0, 0.0, 0.0, 0.0, 0.0), 0.00186116);
    EXPECT_EQ(compute_BRDF(2.0, 0.1, 0.0, 0.0, 3.0, 40.0, 0.0, 0.0, 0.0, 0.0), 6.0 * 0.00186116);
    // Albedo 0: nothing below the surface, only the lobe.
    EXPECT_EQ(amb_BRDF(1.0, 0.0, 0.5, 0.5, 10.0, 0.3), 0.0);
    EXPECT_NEAR(compute_BRDF(1.0, 0.0, 0.5, 0.3, 10.0, 2.0, 0.0, 0.0, 0.0, 0.0), 2.0 * 0.04 / (4.0 * 6.2831854 * 0.09),
                1e-12);
    // Roughness below 1e-5: the subsurface part alone.
    CoeffBlock block;
    get_Coeff(block, 0.75, 0.35, 0.0);
    const double sum = fourierAzimuthSum(block, 0.6, 0.4, 1.0 + 3.1415927 - 0.0);
    EXPECT_GT(sum, 0.0);
    EXPECT_EQ(compute_BRDF(2.0, 0.75, 0.35, 0.0, 1.5, 40.0, 0.6, 0.0, 0.4, 1.0), sum * 2.0 * 1.5);
}

TEST(SkinReflectance, NegativeSumsAndAzimuthIndependence)
{
    // Albedo -0.5 extrapolates to minus five times the albedo-0.1 table:
    // negative sums count as 0, the lobe still counts.
    EXPECT_EQ(amb_BRDF(1.0, -0.5, 0.0, 0.3, 10.0, 0.2), 0.0);
    EXPECT_EQ(compute_BRDF(1.0, -0.5, 0.0, 0.3, 10.0, 2.0, 0.5, 0.0, 0.4, 2.0),
              specularLobe(0.3, 0.5, 0.0, 0.4, 2.0) * 2.0);
    // Anisotropy 0 has no azimuthal orders: without the lobe the azimuth of
    // the view changes nothing.
    const double a = compute_BRDF(1.0, 0.9, 0.0, 0.4, 10.0, 0.0, 0.7, 0.0, 0.5, 0.0);
    for (double phiV : {0.5, 1.5, 3.0, 5.0})
        EXPECT_EQ(compute_BRDF(1.0, 0.9, 0.0, 0.4, 10.0, 0.0, 0.7, 0.0, 0.5, phiV), a) << phiV;
    // With anisotropy it does.
    EXPECT_NE(compute_BRDF(1.0, 0.9, 0.8, 0.4, 10.0, 0.0, 0.7, 0.0, 0.5, 0.0),
              compute_BRDF(1.0, 0.9, 0.8, 0.4, 10.0, 0.0, 0.7, 0.0, 0.5, 3.0));
}

TEST(SkinReflectance, ClampedArcCosine)
{
    EXPECT_EQ(clampedAcos(static_cast<double>(1.0000001f)), 0.0);
    EXPECT_EQ(clampedAcos(2.0), 0.0);
    EXPECT_EQ(clampedAcos(-1.5), std::acos(-1.0));
    EXPECT_EQ(clampedAcos(0.25), std::acos(0.25));
    EXPECT_TRUE(std::isnan(clampedAcos(kNaN)));
}

// One block per channel, filled once and used for the ambient term and every
// light, gives the per-call results bit for bit.
TEST(SkinReflectance, SharedBlockFormsMatchPerCallForms)
{
    const struct {
        double s, a, p, q;
    } channels[] = {{1.0, 0.993, 0.8595, 0.5}, {0.7, 0.42, -0.05, 0.0}, {2.0, 1.3, 0.95, 0.9}, {1.0, 0.0, 0.3, 0.2}};
    const struct {
        double wd, ws, thetaL, phiL, thetaV, phiV;
    } lights[] = {{10.0, 40.0, 0.3, 0.0, 0.4, 1.2}, {0.0, 40.0, 1.2, 0.0, 0.1, 3.0}, {5.0, 0.0, 0.0, 0.0, 1.5, 0.0}};
    for (const auto& c : channels) {
        CoeffBlock block;
        get_Coeff(block, c.a, c.p, c.q);
        for (double thetaV : {0.0, 0.7, 1.5})
            EXPECT_EQ(amb_BRDF_coeffs(block, c.s, 10.0, thetaV), amb_BRDF(c.s, c.a, c.p, c.q, 10.0, thetaV));
        for (const auto& l : lights)
            EXPECT_EQ(compute_BRDF_coeffs(block, c.s, c.q, l.wd, l.ws, l.thetaL, l.phiL, l.thetaV, l.phiV),
                      compute_BRDF(c.s, c.a, c.p, c.q, l.wd, l.ws, l.thetaL, l.phiL, l.thetaV, l.phiV));
    }
}

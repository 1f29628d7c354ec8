// Grating spectrum optics of the SpectralSheen shader: the colour-matching
// table against its source file, the scalar optics functions, and the
// spectrum for set-ups whose result can be worked out by hand.
#include "optics/grating_optics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace hevra::sheen;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct CsvRow {
    int nm;
    std::string r, g, b;
};

std::vector<CsvRow> readCieCsv()
{
    std::ifstream in(HEVRA_TEST_SOURCE_DIR "/shading/shaders/data/cie1931_rgb_cmf_5nm.csv");
    std::vector<CsvRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == 'w') continue;
        std::stringstream ss(line);
        std::string nm;
        CsvRow row;
        std::getline(ss, nm, ',');
        std::getline(ss, row.r, ',');
        std::getline(ss, row.g, ',');
        std::getline(ss, row.b, ',');
        row.nm = std::atoi(nm.c_str());
        rows.push_back(row);
    }
    return rows;
}

void expectNear(float actual, double expected, const char* what)
{
    EXPECT_NEAR(actual, expected, 2e-6 * std::fabs(expected) + 1e-12) << what;
}

struct Rgb {
    float r, g, b;
};

Rgb spectrum(short method, float thetaL, float phiL, float thetaV, float phiV, float separation, float highlight,
             float cr = 1.0f, float cg = 1.0f, float cb = 1.0f)
{
    Rgb out{};
    gratingSpectrum(method, thetaL, phiL, thetaV, phiV, 0.15f, 0.5f, 1.0f, separation, highlight, cr, cg, cb, out.r,
                    out.g, out.b);
    return out;
}

}  // namespace

TEST(CieTable, EveryRowMatchesTheDataFile)
{
    const std::vector<CsvRow> rows = readCieCsv();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kRGBRows));
    for (int i = 0; i < kRGBRows; ++i) {
        const CsvRow& row = rows[i];
        ASSERT_EQ(row.nm, 380 + 5 * i);
        char micrometres[16];
        std::snprintf(micrometres, sizeof micrometres, "%d.%03d", row.nm / 1000, row.nm % 1000);
        EXPECT_EQ(RGBdata[i][0], std::strtof(micrometres, nullptr)) << row.nm;
        EXPECT_EQ(RGBdata[i][1], std::strtof(row.r.c_str(), nullptr)) << row.nm;
        EXPECT_EQ(RGBdata[i][2], std::strtof(row.g.c_str(), nullptr)) << row.nm;
        EXPECT_EQ(RGBdata[i][3], std::strtof(row.b.c_str(), nullptr)) << row.nm;
    }
    // A few rows as published, so that a damaged data file shows up too.
    EXPECT_EQ(RGBdata[0][3], 0.00117f);
    EXPECT_EQ(RGBdata[24][0], 0.5f);
    EXPECT_EQ(RGBdata[24][1], -0.07137f);
    EXPECT_EQ(RGBdata[24][2], 0.08536f);
    EXPECT_EQ(RGBdata[24][3], 0.04776f);
    EXPECT_EQ(RGBdata[80][0], 0.78f);
}

TEST(GratingOptics, ScalarFunctions)
{
    const float pi = kPi;
    struct Case {
        const char* what;
        float value;
        double expected;
    } cases[] = {
        {"sincOverPi(0)", sincOverPi(0.0f), 0.31830996},
        {"sincOverPi(1e-9)", sincOverPi(1e-9f), 0.31830996},
        {"sincOverPi(1)", sincOverPi(1.0f), std::sin(1.0) / 3.141592},
        {"sincOverPi(-2)", sincOverPi(-2.0f), std::sin(2.0) / (2.0 * 3.141592)},
        {"FourierT other method", FourierT(2, 1.0f, 2.0f, 3.0f), 1.0},
        {"FourierT negative method", FourierT(-1, 1.0f, 2.0f, 3.0f), 1.0},
        {"FourierT disc, flat phases, depth pi", FourierT(0, 0.0f, 0.0f, pi), 4.0 / std::pow(3.141592, 4)},
        {"FourierT disc, depth 0", FourierT(0, 0.3f, 0.7f, 0.0f), 0.0},
        {"FourierT grating, depth 0", FourierT(1, 0.0f, 0.0f, 0.0f), 0.0},
        {"FourierT grating, depth 2pi", FourierT(1, 0.0f, 0.0f, kTwoPi), 1.0 / std::pow(3.141592, 4)},
        {"fresnelAtAngle(0, 1.5)", fresnelAtAngle(0.0f, 1.5f), 0.04},
        {"fresnelAtAngle(0, 1)", fresnelAtAngle(0.0f, 1.0f), 0.0},
        {"fresnelAtAngle(0, 150)", fresnelAtAngle(0.0f, 150.0f), std::pow(149.0 / 151.0, 2)},
        {"fresnelAtAngle total reflection", fresnelAtAngle(1.2f, 0.5f), 1.0},
        {"fresnelAtAngle zero index at 0.3", fresnelAtAngle(0.3f, 0.0f), 1.0},
        {"fresnelAtAngle zero index head-on", fresnelAtAngle(0.0f, 0.0f), 1.0},
        {"lobeGeometry head-on", lobeGeometry(0.0f, 0.0f, 0.0f, 0.0f), 1.0},
        {"lobeGeometry mirror", lobeGeometry(0.0f, 0.5f, pi, 0.5f), 1.0},
        {"lobeGeometry same side", lobeGeometry(0.0f, 0.5f, 0.0f, 0.5f), 1.0 / std::pow(std::cos(0.5), 4)},
        {"lobeGeometry light at 90 degrees", lobeGeometry(0.0f, asinf(1.0f), 0.0f, 0.2f), 0.0},
        {"lobeGeometry view at 90 degrees", lobeGeometry(0.3f, 0.2f, 1.0f, asinf(1.0f)), 0.0},
        {"lobeGeometry both beyond 90 degrees", lobeGeometry(0.0f, 2.0f, 0.0f, 2.0f), 0.0},
        {"highlightFalloff(0)", highlightFalloff(0.0f), 1.0},
        {"highlightFalloff(0.5)", highlightFalloff(0.5f), 0.5},
        {"highlightFalloff(1)", highlightFalloff(1.0f), 0.0},
        {"highlightFalloff(1.0001)", highlightFalloff(1.0001f), 0.0},
        {"highlightFalloff(2)", highlightFalloff(2.0f), 0.0},
        {"highlightFalloff(-0.5)", highlightFalloff(-0.5f), 0.0},
        {"highlightFalloff(-1)", highlightFalloff(-1.0f), -4.0},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(std::isnan(c.value)) << c.what;
        if (c.expected == 0.0)
            EXPECT_NEAR(c.value, 0.0, 1e-6) << c.what;
        else
            expectNear(c.value, c.expected, c.what);
    }
}

// Head-on light and view (u = 0): no order, the highlight at full weight.
// With the "any other method" Fourier term of 1 each highlight sample is
// 1 / wavelength.
TEST(GratingSpectrum, HeadOnGivesOnlyTheHighlight)
{
    const Rgb out = spectrum(2, 0.0f, 0.0f, 0.0f, 0.0f, 2.5f, 0.01f, 1.0f, 0.5f, 0.2f);
    const double lambda[4] = {456.4, 490.9, 557.7, 631.4};
    const double weights[3][4] = {{0.15507, -0.477381, 0.52995, 1.05578},
                                  {1.05578, -0.158048, 0.40719, 0.79508},
                                  {0.79508, -0.0401287, 1.04403, 0.0532603}};
    const double colour[3] = {1.0, 0.5, 0.2};
    const float actual[3] = {out.r, out.g, out.b};
    for (int ch = 0; ch < 3; ++ch) {
        double sum = 0.0;
        for (int i = 0; i < 4; ++i) sum += weights[ch][i] / lambda[i];
        const double n = colour[ch] * 150.0;
        const double fresnel = std::pow((1.0 - n) / (1.0 + n), 2);
        expectNear(actual[ch], sum * 0.38 * 1.0 * fresnel, "head-on highlight");
    }
    // The highlight falls off with u / highlight and is gone from 1 upwards
    // and from -0.5 downwards; no highlight at all for highlight 0.
    const float theta = asinf(0.25f);  // u = -2 sin(theta) with both azimuths 0
    struct Case {
        float highlight;
        bool lit;
    } cases[] = {{0.0f, false}, {0.5f, false}, {0.9f, false}, {2.0f, true}, {-1.0f, false}};
    for (const Case& c : cases) {
        const Rgb h = spectrum(2, theta, 0.0f, theta, 0.0f, 0.0f, c.highlight);
        EXPECT_EQ(h.g > 0.0f, c.lit) << c.highlight;
    }
    const Rgb up = spectrum(2, theta, kPi, theta, kPi, 0.0f, 0.45f);  // u = +0.5: ratio 1.11
    EXPECT_EQ(up.g, 0.0f);
    const Rgb upWide = spectrum(2, theta, kPi, theta, kPi, 0.0f, 0.6f);
    EXPECT_GT(upWide.g, 0.0f);
}

// u = 0.5 and separation 1: J = 0.5, so the only order is n = 1 with
// wavelength 0.5 (table row 500 nm, whose red is negative and drops out).
TEST(GratingSpectrum, SingleOrderReadsTheColourTable)
{
    const float theta = asinf(0.25f);
    const Rgb out = spectrum(2, theta, kPi, theta, kPi, 1.0f, 0.0f);
    const float G = lobeGeometry(kPi, theta, kPi, theta);
    const float F = fresnelAtAngle(theta, 150.0f);
    EXPECT_NEAR(G, 1.0 / std::pow(1.0 - 1.0 / 16.0, 2), 1e-5);
    EXPECT_EQ(out.r, 0.0f);
    EXPECT_NEAR(out.g, 0.08536 / 0.5 * 0.38 * G * F, 2e-5 * out.g);
    EXPECT_NEAR(out.b, 0.04776 / 0.5 * 0.38 * G * F, 2e-5 * out.b);

    // No orders without a period. J = 0.78: order 1 at 780 nm is dropped,
    // order 2 at 390 nm (green negative there) remains.
    const Rgb none = spectrum(2, theta, kPi, theta, kPi, 0.0f, 0.0f);
    EXPECT_EQ(none.r + none.g + none.b, 0.0f);
    const Rgb violet = spectrum(2, theta, kPi, theta, kPi, 1.56f, 0.0f);
    EXPECT_EQ(violet.g, 0.0f);
    EXPECT_NEAR(violet.b, 0.00359 / 0.39 * 0.38 * G * F, 1e-3 * violet.b);
}

// Negative J visits negative orders with the same wavelengths: mirroring
// both azimuths by pi flips u and v and leaves the result (without the
// one-sided highlight) unchanged for the symmetric compact-disc profile and
// the constant term (the grating profile is not symmetric in its depth).
TEST(GratingSpectrum, NegativeOrdersMirrorPositiveOnes)
{
    for (short method : {0, 5}) {
        const Rgb plus = spectrum(method, 0.7f, 0.4f, 0.5f, 1.1f, 7.5f, 0.0f, 0.9f, 0.6f, 0.3f);
        const Rgb minus = spectrum(method, 0.7f, 0.4f + kPi, 0.5f, 1.1f + kPi, 7.5f, 0.0f, 0.9f, 0.6f, 0.3f);
        EXPECT_GT(plus.r + plus.g + plus.b, 0.0f) << method;
        EXPECT_NEAR(minus.r, plus.r, 1e-4 * plus.r + 1e-9) << method;
        EXPECT_NEAR(minus.g, plus.g, 1e-4 * plus.g + 1e-9) << method;
        EXPECT_NEAR(minus.b, plus.b, 1e-4 * plus.b + 1e-9) << method;
    }
    // A method other than 0 and 1 makes every Fourier term 1.
    const Rgb five = spectrum(5, 0.7f, 0.4f, 0.5f, 1.1f, 7.5f, 0.01f);
    const Rgb nine = spectrum(-3, 0.7f, 0.4f, 0.5f, 1.1f, 7.5f, 0.01f);
    EXPECT_EQ(five.r, nine.r);
    EXPECT_EQ(five.g, nine.g);
    EXPECT_EQ(five.b, nine.b);
}

// Degenerate inputs that a connection can bring: the result stays finite.
TEST(GratingSpectrum, DegenerateInputsStayFinite)
{
    const float theta = asinf(0.25f);
    const Rgb highlightOnly = spectrum(1, theta, kPi, theta, kPi, 0.0f, 0.9f);
    for (float separation : {kNaN, kInf, -kInf}) {
        // A J that is not finite visits no order; the highlight still counts.
        const Rgb out = spectrum(1, theta, kPi, theta, kPi, separation, 0.9f);
        EXPECT_EQ(out.r, highlightOnly.r) << separation;
        EXPECT_EQ(out.g, highlightOnly.g) << separation;
        EXPECT_EQ(out.b, highlightOnly.b) << separation;
    }
    // A huge period is limited to J = 100 micrometres (here u = 0.5).
    const Rgb capped = spectrum(1, theta, kPi, theta, kPi, 400.0f, 0.0f);
    EXPECT_GT(capped.g, 0.0f);
    for (float separation : {1e6f, 3e9f, 1e30f}) {
        const Rgb out = spectrum(1, theta, kPi, theta, kPi, separation, 0.0f);
        EXPECT_EQ(out.r, capped.r) << separation;
        EXPECT_EQ(out.g, capped.g) << separation;
        EXPECT_EQ(out.b, capped.b) << separation;
    }
    const Rgb cappedNegative = spectrum(1, theta, 0.0f, theta, 0.0f, 400.0f, 0.0f);
    const Rgb hugeNegative = spectrum(1, theta, 0.0f, theta, 0.0f, 1e30f, 0.0f);
    EXPECT_GT(cappedNegative.g, 0.0f);
    EXPECT_EQ(hugeNegative.g, cappedNegative.g);

    // A black colour channel seen head-on: Fresnel 1, not 0/0.
    const Rgb black = spectrum(0, 0.0f, 0.0f, 0.0f, 0.0f, 2.5f, 0.01f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(std::isfinite(black.r));
    EXPECT_GT(black.r, 0.0f);
    // A refracted angle of 90 degrees (index 1, grazing view): no light.
    const Rgb grazing = spectrum(0, 0.4f, 0.0f, asinf(1.0f), 2.0f, 2.5f, 0.01f);
    EXPECT_EQ(grazing.r, 0.0f);
    EXPECT_EQ(grazing.g, 0.0f);
    EXPECT_EQ(grazing.b, 0.0f);
}

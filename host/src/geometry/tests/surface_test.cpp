// Spline surfaces: evaluation against de Boor curves, derivatives, spans,
// the closest point against a dense search, and bad input.
#include "geometry/Curve.h"
#include "geometry/Mesh.h"
#include "geometry/Surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using hevra::geometry::NurbsCurve;
using hevra::geometry::NurbsSurface;

namespace {

// Uniform knots for n points of degree d with the ends clamped: d - 1
// repeated zeros, 0 ... spans, d - 1 repeated ends.
std::vector<double> clampedKnots(int n, int d)
{
    std::vector<double> k;
    const int spans = n - d;
    for (int i = 0; i < d - 1; ++i) k.push_back(0.0);
    for (int i = 0; i <= spans; ++i) k.push_back(i);
    for (int i = 0; i < d - 1; ++i) k.push_back(spans);
    return k;
}

// A wavy surface of spansU x spansV patches over [0, sx] x [0, sy].
NurbsSurface wavy(int spansU, int spansV, int degree, double sx, double sy, double amplitude, bool rational = false)
{
    NurbsSurface s;
    s.degreeU = s.degreeV = degree;
    s.numU = spansU + degree;
    s.numV = spansV + degree;
    s.knotsU = clampedKnots(s.numU, degree);
    s.knotsV = clampedKnots(s.numV, degree);
    s.rational = rational;
    for (int i = 0; i < s.numU; ++i)
        for (int j = 0; j < s.numV; ++j) {
            const double x = sx * i / (s.numU - 1), y = sy * j / (s.numV - 1);
            HPoint p(x, y, amplitude * std::sin(1.3 * x) * std::cos(0.9 * y));
            p.w = rational ? 1.0 + 0.3 * ((i + j) % 3) : 1.0;
            s.points.push_back(p);
        }
    std::string error;
    EXPECT_TRUE(NurbsSurface::check(s.points, s.numU, s.numV, s.knotsU, s.knotsV, degree, degree, &error)) << error;
    s.prepare();
    return s;
}

double dist(const HPoint& a, const HPoint& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(Surface, BilinearPatchPassesThroughItsPoints)
{
    NurbsSurface s;
    s.numU = s.numV = 2;
    s.knotsU = s.knotsV = {0, 1};
    s.points = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 2}};
    ASSERT_TRUE(NurbsSurface::check(s.points, 2, 2, s.knotsU, s.knotsV, 1, 1, nullptr));
    EXPECT_EQ(s.spansU(), 1);
    EXPECT_EQ(s.spansV(), 1);
    HPoint p = s.pointAt(1, 1);
    EXPECT_DOUBLE_EQ(p.z, 2.0);
    p = s.pointAt(0.5, 0.5);
    EXPECT_DOUBLE_EQ(p.x, 0.5);
    EXPECT_DOUBLE_EQ(p.y, 0.5);
    EXPECT_DOUBLE_EQ(p.z, 0.75);
    p = s.pointAt(-4, 9);  // clamped to (0, 1)
    EXPECT_DOUBLE_EQ(p.y, 1.0);
    EXPECT_DOUBLE_EQ(p.x, 0.0);
}

// Along a row of points (u at a knot of a degree-1 direction) the surface
// is the de Boor curve of that row.
TEST(Surface, RowsAreCurves)
{
    NurbsSurface s = wavy(3, 4, 3, 3.0, 4.0, 0.7);
    EXPECT_EQ(s.spansU(), 3);
    EXPECT_EQ(s.spansV(), 4);
    EXPECT_DOUBLE_EQ(s.minU(), 0.0);
    EXPECT_DOUBLE_EQ(s.maxV(), 4.0);
    NurbsCurve row;
    row.degree = 3;
    row.knots = s.knotsV;
    row.points.assign(s.points.begin(), s.points.begin() + s.numV);  // u = 0 is the first row
    for (double v : {0.0, 0.3, 1.7, 4.0}) {
        HPoint a = s.pointAt(0.0, v), b = row.pointAt(v);
        EXPECT_NEAR(dist(a, b), 0.0, 1e-12) << v;
    }
}

TEST(Surface, DerivativesMatchDifferences)
{
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        NurbsSurface s = wavy(3, 2, 3, 3.0, 2.0, 0.8, rational);
        const double h = 1e-5;
        for (auto [u, v] : {std::pair{0.4, 0.7}, std::pair{1.5, 1.2}, std::pair{2.6, 0.1}}) {
            auto d = s.derivativesAt(u, v);
            HPoint p = s.pointAt(u, v);
            EXPECT_NEAR(dist(p, HPoint(d.s.x, d.s.y, d.s.z)), 0.0, 1e-12);
            auto du0 = s.derivativesAt(u - h, v), du1 = s.derivativesAt(u + h, v);
            auto dv0 = s.derivativesAt(u, v - h), dv1 = s.derivativesAt(u, v + h);
            HVector su = (du1.s - du0.s) / (2 * h), sv = (dv1.s - dv0.s) / (2 * h);
            HVector suu = (du1.su - du0.su) / (2 * h), svv = (dv1.sv - dv0.sv) / (2 * h);
            HVector suv = (dv1.su - dv0.su) / (2 * h);
            for (auto [a, b] : {std::pair{d.su, su}, std::pair{d.sv, sv}, std::pair{d.suu, suu}, std::pair{d.svv, svv},
                                std::pair{d.suv, suv}})
                EXPECT_NEAR((a - b).length(), 0.0, 1e-5);
        }
    }
}

// On a curved surface every closest point is as close as the best point of
// a dense grid of parameters (within 1e-4), for points above, below and
// beyond the edges.
TEST(Surface, ClosestPointAgreesWithDenseSearch)
{
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        NurbsSurface s = wavy(4, 3, 3, 4.0, 3.0, 0.9, rational);
        const int dense = 400;
        std::vector<HPoint> grid;
        for (int i = 0; i <= dense; ++i)
            for (int j = 0; j <= dense; ++j) grid.push_back(s.pointAt(4.0 * i / dense, 3.0 * j / dense));
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> x(-0.5, 4.5), y(-0.5, 3.5), z(-1.5, 1.5);
        for (int n = 0; n < 60; ++n) {
            HPoint p(x(rng), y(rng), z(rng));
            double u = -1, v = -1;
            HPoint on;
            ASSERT_TRUE(s.closestPoint(p, u, v, 1e-4, &on));
            EXPECT_GE(u, 0.0);
            EXPECT_LE(u, 4.0);
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 3.0);
            EXPECT_NEAR(dist(on, s.pointAt(u, v)), 0.0, 1e-12);
            double brute = HUGE_VAL;
            for (const HPoint& g : grid) brute = std::min(brute, dist(g, p));
            EXPECT_LE(dist(on, p), brute + 1e-4) << p.x << " " << p.y << " " << p.z;
            // Deterministic: the same query gives the same answer.
            double u2, v2;
            s.closestPoint(p, u2, v2, 1e-4);
            EXPECT_EQ(u, u2);
            EXPECT_EQ(v, v2);
        }
    }
}

// The answer to a query does not hang on the queries before it (the search
// starts from the previous answer): points asked in order, in reverse (each
// twice) and each after a far one give the same bits, on a curved surface and on a flat
// one of many patches where samples tie (points over the samples' columns).
TEST(Surface, ClosestPointDoesNotDependOnTheQueriesBefore)
{
    for (auto [patches, amplitude] : {std::pair{4, 0.9}, std::pair{40, 0.0}}) {
        SCOPED_TRACE(patches);
        NurbsSurface s = wavy(patches, patches, 3, patches, patches, amplitude);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> x(-1.0, patches + 1.0), z(-2.0, 2.0);
        std::vector<HPoint> points;
        for (int k = 0; k < 400; ++k) {
            HPoint p(x(rng), x(rng), z(rng));
            if (k % 2) p = HPoint(std::round(p.x * 4) / 4, std::round(p.y * 4) / 4, 1.0);
            points.push_back(p);
        }
        auto ask = [&s](const HPoint& p) {
            double u = 0, v = 0;
            EXPECT_TRUE(s.closestPoint(p, u, v, 1e-4));
            return std::pair{u, v};
        };
        std::vector<std::pair<double, double>> forward;
        for (const HPoint& p : points) forward.push_back(ask(p));
        for (size_t k = points.size(); k-- > 0;)
            for (int twice = 0; twice < 2; ++twice) EXPECT_EQ(ask(points[k]), forward[k]) << k;
        for (size_t k = 0; k < points.size(); ++k) {
            ask(HPoint(-50.0, 3.0 * patches, 7.0));
            EXPECT_EQ(ask(points[k]), forward[k]) << k;
        }
    }
}

TEST(Surface, ClosestPointOnAPlaneIsTheFoot)
{
    NurbsSurface s = wavy(4, 2, 3, 4.0, 2.0, 0.0);
    double u, v;
    ASSERT_TRUE(s.closestPoint(HPoint(2.0, 1.0, 5.0), u, v));
    EXPECT_NEAR(u, 2.0, 1e-6);
    EXPECT_NEAR(v, 1.0, 1e-6);
    // Beyond a corner: the corner.
    ASSERT_TRUE(s.closestPoint(HPoint(9.0, -3.0, 1.0), u, v));
    EXPECT_DOUBLE_EQ(u, 4.0);
    EXPECT_DOUBLE_EQ(v, 0.0);
    // Without prepared samples the answer is the same.
    NurbsSurface raw = s;
    raw.points = s.points;
    double u2, v2;
    NurbsSurface copy;
    copy.points = s.points;
    copy.knotsU = s.knotsU;
    copy.knotsV = s.knotsV;
    copy.numU = s.numU;
    copy.numV = s.numV;
    copy.degreeU = copy.degreeV = 3;
    ASSERT_TRUE(copy.closestPoint(HPoint(1.3, 0.4, 2.0), u2, v2));
    ASSERT_TRUE(s.closestPoint(HPoint(1.3, 0.4, 2.0), u, v));
    EXPECT_EQ(u, u2);
    EXPECT_EQ(v, v2);
    EXPECT_FALSE(s.closestPoint(HPoint(NAN, 0, 0), u, v));
    EXPECT_FALSE(s.closestPoint(HPoint(0, INFINITY, 0), u, v));
}

TEST(Surface, BadInput)
{
    const std::vector<HPoint> four = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    struct Row {
        std::vector<HPoint> points;
        int numU, numV;
        std::vector<double> knotsU, knotsV;
        int degreeU, degreeV;
        const char* message;
    };
    const std::vector<Row> rows = {
        {four, 2, 2, {0, 1}, {0, 1}, 0, 1, "at least 1"},
        {four, 2, 2, {0, 1}, {0, 1}, 1, -2, "at least 1"},
        {four, 2, 2, {1, 0}, {0, 1}, 1, 1, "must not decrease"},
        {four, 2, 2, {0, 1}, {0, 1, 2}, 1, 1, "needs 2 knots in v"},
        {four, 2, 2, {0, 1, 2}, {0, 1}, 1, 1, "needs 2 knots in u"},
        {four, 2, 2, {0, 0}, {0, 1}, 1, 1, "range in u is empty"},
        {four, 4, 1, {0, 1, 2, 3}, {0}, 1, 1, "at least 2 x 2"},
        {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 2, 2, {0, 1}, {0, 1}, 1, 1, "needs 4 points"},
        {{{0, 0, 0}, {0, NAN, 0}, {1, 0, 0}, {1, 1, 0}}, 2, 2, {0, 1}, {0, 1}, 1, 1, "finite"},
        {four, 2, 2, {0, INFINITY}, {0, 1}, 1, 1, "finite"},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_FALSE(NurbsSurface::check(r.points, r.numU, r.numV, r.knotsU, r.knotsV, r.degreeU, r.degreeV, &error))
            << r.message;
        EXPECT_NE(error.find(r.message), std::string::npos) << error;
    }
}

// The drawing grid: perSpan x perSpan quads per patch, points on the
// surface, the parameters as uvs.
TEST(Surface, Tessellate)
{
    NurbsSurface s = wavy(3, 2, 3, 3.0, 2.0, 0.5);
    hevra::geometry::Mesh m = hevra::geometry::tessellate(s, 4);
    EXPECT_EQ(m.numFaces(), 12 * 8);
    EXPECT_EQ(m.numVertices(), 13 * 9);
    const auto& set = m.uvSet(m.currentUVSet());
    for (int f = 0; f < m.numFaces(); f += 5)
        for (int k = 0; k < 4; ++k) {
            const int id = set.faceVertexUV[static_cast<size_t>(m.faceOffset(f) + k)];
            ASSERT_GE(id, 0);
            HPoint p = s.pointAt(set.u[static_cast<size_t>(id)], set.v[static_cast<size_t>(id)]);
            EXPECT_NEAR(dist(p, m.point(m.faceVertices(f)[k])), 0.0, 1e-6);
        }
    EXPECT_EQ(hevra::geometry::tessellate(NurbsSurface(), 4).numFaces(), 0);
}

}  // namespace

// Spline curves: de Boor evaluation, the knot convention and bad input.
#include "geometry/Curve.h"

#include <gtest/gtest.h>

#include <cmath>

using hevra::geometry::NurbsCurve;

namespace {

// Builds a curve only after asserting that `check` accepts its data. The fields are then set
// directly, and `form` keeps its default.
NurbsCurve curve(std::vector<HPoint> points, std::vector<double> knots, int degree, bool rational = false)
{
    NurbsCurve c;
    std::string error;
    EXPECT_TRUE(NurbsCurve::check(points, knots, degree, &error)) << error;
    c.points = std::move(points);
    c.knots = std::move(knots);
    c.degree = degree;
    c.rational = rational;
    return c;
}

// Knots number points + degree − 1 (3 points at degree 1 take 3 knots). Parameters outside the
// knots clamp to the end points. Example: the Bezier at 0.5 gives x = (0 + 3·1 + 3·3 + 4)/8 = 2
// and y = (6 + 6)/8 = 1.5.
TEST(Curve, PointsAtParameters)
{
    struct Row {
        const char* name;
        NurbsCurve c;
        double u;
        HPoint expected;
    };
    // sqrt(0.5) is both the middle weight of the quarter circle and each coordinate of its point
    // at 45 degrees.
    const double h = std::sqrt(0.5);
    const std::vector<Row> rows = {
        {"degree 1 at a knot", curve({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, {0, 1, 2}, 1), 1.0, {1, 0, 0}},
        {"degree 1 between knots", curve({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, {0, 1, 2}, 1), 1.25, {1, 0.5, 0}},
        {"degree 1 clamped below", curve({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, {0, 1, 2}, 1), -3.0, {0, 0, 0}},
        {"degree 1 clamped above", curve({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, {0, 1, 2}, 1), 9.0, {1, 2, 0}},
        {"cubic Bezier", curve({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {0, 0, 0, 1, 1, 1}, 3), 0.5, {2, 1.5, 0}},
        {"rational quarter circle",
         curve({{1, 0, 0, 1}, {1, 1, 0, h}, {0, 1, 0, 1}}, {0, 0, 1, 1}, 2, true),
         0.5,
         {h, h, 0}},
        {"uniform quadratic", curve({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {4, 2, 0}}, {0, 1, 2, 3, 4}, 2), 2.0, {2, 1, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HPoint p = r.c.pointAt(r.u);
        EXPECT_NEAR(p.x, r.expected.x, 1e-12);
        EXPECT_NEAR(p.y, r.expected.y, 1e-12);
        EXPECT_NEAR(p.z, r.expected.z, 1e-12);
    }
}

// Closing turns knots 0,1,2 into 0,1,2,3. At u = 2.5 the point lies halfway from (1,1) to the
// appended (0,0), which is (0.5, 0.5).
TEST(Curve, CloseAppendsTheFirstPointAndAKnot)
{
    NurbsCurve c = curve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2}, 1);
    c.close();
    ASSERT_EQ(c.points.size(), 4u);
    EXPECT_EQ(c.knots, (std::vector<double>{0, 1, 2, 3}));
    HPoint p = c.pointAt(2.5);
    EXPECT_DOUBLE_EQ(p.x, 0.5);
    EXPECT_DOUBLE_EQ(p.y, 0.5);
    EXPECT_EQ(c.form, NurbsCurve::Closed);
}

// Each row breaks one rule, such as a degree of 3 with 2 points or 2 knots where 3 are needed.
// `check` must refuse it with a message holding the given phrase.
TEST(Curve, BadInput)
{
    struct Row {
        std::vector<HPoint> points;
        std::vector<double> knots;
        int degree;
        const char* message;
    };
    const std::vector<Row> rows = {
        {{{0, 0, 0}, {1, 0, 0}}, {0, 1, 2, 3}, 3, "at least 4 points"},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 2, 1}, 1, "must not decrease"},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1}, 1, "needs 3 knots"},
        {{{0, 0, 0}, {1, 0, 0}}, {0, 1}, 0, "at least 1"},
        {{{0, 0, 0}, {NAN, 0, 0}}, {0, 1}, 1, "finite"},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_FALSE(NurbsCurve::check(r.points, r.knots, r.degree, &error));
        EXPECT_NE(error.find(r.message), std::string::npos) << error;
    }
}

}  // namespace

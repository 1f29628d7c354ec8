// Spline curves: control points, knots and degree, evaluated by de Boor.
//
// Knots follow the host's convention: a curve of n control points and
// degree d has n + d - 1 knots (the outermost knot at each end is implied,
// equal to its neighbour). The parameter runs from knot d - 1 to knot n - 1.
// A degree-1 curve with knots 0, 1, 2, ... passes through control point i
// at parameter i. Rational curves keep the weight in each point's w.
#pragma once

#include <hevra/HMath.h>

#include <string>
#include <vector>

namespace hevra::geometry {

// The point of a B-spline at u (clamped to the range) by de Boor's
// algorithm. `knots` holds count + degree - 1 values; homogeneous
// coordinates are blended when `rational` and divided out at the end.
// Surfaces evaluate each direction with it.
HPoint deBoor(const HPoint* points, int count, const double* knots, int degree, double u, bool rational);

struct NurbsCurve {
    enum Form { Open = 1, Closed = 2, Periodic = 3 };

    std::vector<HPoint> points;
    std::vector<double> knots;
    int degree = 1;
    int form = Open;
    bool rational = false;
    bool twoD = false;

    // Checks a curve's data: a degree of at least 1, at least degree + 1
    // finite points, points + degree - 1 finite knots that never decrease.
    static bool check(const std::vector<HPoint>& points, const std::vector<double>& knots, int degree,
                      std::string* error);

    double minParam() const { return knots[static_cast<size_t>(degree) - 1]; }
    double maxParam() const { return knots[points.size() - 1]; }
    HPoint pointAt(double u) const;

    // Closes the curve: appends the first point again and a knot one past
    // the last.
    void close();
};

}  // namespace hevra::geometry

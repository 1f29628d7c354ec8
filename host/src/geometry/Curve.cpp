/*
 * Evaluates spline curves by de Boor's algorithm over a knot vector whose outermost knots are
 * implied, and checks and closes curve data. deBoor clamps the parameter, finds the knot span,
 * blends degree + 1 weighted control points in a working table and divides by the weight for
 * rational curves; pointAt hands it a curve's stored fields. deBoor indexes points and knots
 * without checks, so the sizes that check requires must hold. close grows points and knots
 * together so their counts stay related.
 */
#include "geometry/Curve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace hevra::geometry {

HPoint deBoor(const HPoint* points, int count, const double* knots, int degree, double u, bool rational)
{
    const int n = count, p = degree;
    // Full knot vector t of n + p + 1 values: the given ones with the ends repeated.
    auto t = [&](int i) {
        if (i <= 0) return knots[0];
        // With 4 points and degree 2, the 5 stored knots k0..k4 give t = k0, k0, k1, k2, k3, k4,
        // k4.
        if (i >= n + p) return knots[n + p - 2];
        return knots[i - 1];
    };
    // t(p) is knots[p - 1] and t(n) is knots[n - 1], the header's parameter range.
    const double lo = t(p), hi = t(n);
    if (!(u >= lo)) u = lo;  // also NaN
    if (u > hi) u = hi;
    // The span k, p <= k <= n - 1, with t(k) <= u < t(k + 1) (the last non-empty one at the end).
    int k = p;
    while (k < n - 1 && t(k + 1) <= u) ++k;
    while (k > p && t(k) == t(k + 1)) --k;
    // Degrees up to 63 blend in a stack table; higher degrees use the heap vector as rows of four
    // doubles.
    double d[64][4];
    std::vector<std::array<double, 4>> big;
    double(*work)[4] = d;
    if (p + 1 > 64) {
        big.resize(static_cast<size_t>(p) + 1);
        work = reinterpret_cast<double(*)[4]>(big.data());
    }
    for (int j = 0; j <= p; ++j) {
        const HPoint& q = points[j + k - p];
        const double w = rational ? q.w : 1.0;
        work[j][0] = q.x * w;
        work[j][1] = q.y * w;
        work[j][2] = q.z * w;
        work[j][3] = w;
    }
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const double a0 = t(j + k - p), a1 = t(j + 1 + k - r);
            // Coinciding knots give alpha 0 instead of a division by zero.
            const double alpha = a1 > a0 ? (u - a0) / (a1 - a0) : 0.0;
            for (int c = 0; c < 4; ++c) work[j][c] = (1.0 - alpha) * work[j - 1][c] + alpha * work[j][c];
        }
    const double* r = work[p];
    // A zero weight returns the blended coordinates undivided.
    if (rational && r[3] != 0.0) return HPoint(r[0] / r[3], r[1] / r[3], r[2] / r[3]);
    return HPoint(r[0], r[1], r[2]);
}

bool NurbsCurve::check(const std::vector<HPoint>& points, const std::vector<double>& knots, int degree,
                       std::string* error)
{
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    if (degree < 1) return fail("The degree must be at least 1.");
    if (points.size() < static_cast<size_t>(degree) + 1)
        return fail("A curve of degree " + std::to_string(degree) + " needs at least " + std::to_string(degree + 1) +
                    " points; " + std::to_string(points.size()) + " were given.");
    // For example, 4 points of degree 3 need 6 knots.
    if (knots.size() != points.size() + static_cast<size_t>(degree) - 1)
        return fail("A curve of " + std::to_string(points.size()) + " points and degree " + std::to_string(degree) +
                    " needs " + std::to_string(points.size() + static_cast<size_t>(degree) - 1) + " knots; " +
                    std::to_string(knots.size()) + " were given.");
    for (const HPoint& q : points)
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
            return fail("The curve's points must be finite.");
    for (size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i])) return fail("The curve's knots must be finite.");
        if (i > 0 && knots[i] < knots[i - 1])
            return fail("The curve's knots must not decrease (knot " + std::to_string(i) + ").");
    }
    return true;
}

HPoint NurbsCurve::pointAt(double u) const
{
    return deBoor(points.data(), static_cast<int>(points.size()), knots.data(), degree, u, rational);
}

void NurbsCurve::close()
{
    if (points.empty() || knots.empty()) return;
    points.push_back(points.front());
    // One knot per added point keeps the count rule; the new span has length 1.
    knots.push_back(knots.back() + 1.0);
    form = Closed;
}

}  // namespace hevra::geometry

/*
 * Casts a ray through each pixel centre of row y from the camera origin at the sphere described in
 * SphereView.h, and keeps the nearer hit of every ray that meets it, with its normal and tangents
 * in float.
 */
#include "geometry/SphereView.h"

#include <cmath>

namespace hevra::geometry {

void sphereRow(int width, int height, int y, std::vector<SphereSample>& out)
{
    out.clear();
    const double C[3] = {0.0, 0.0, -3.0};
    const double halfSpan = std::tan(20.0 * 3.14159265358979323846 / 180.0);
    const double aspect = static_cast<double>(width) / height;
    for (int x = 0; x < width; ++x) {
        double d[3] = {(2.0 * (x + 0.5) / width - 1.0) * halfSpan * aspect, (1.0 - 2.0 * (y + 0.5) / height) * halfSpan,
                       -1.0};
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double& e : d) e /= len;
        // With unit d, |t d - C| = 1 becomes t² - 2bt + |C|² - 1 = 0. The centre ray d = (0, 0,
        // -1) gives b = 3, disc = 1 and the near root t = 2, so p = (0, 0, -2) and n = (0, 0, 1).
        const double b = d[0] * C[0] + d[1] * C[1] + d[2] * C[2];
        const double disc = b * b - (C[0] * C[0] + C[1] * C[1] + C[2] * C[2] - 1.0);
        if (disc < 0.0) continue;
        const double t = b - std::sqrt(disc);
        const double p[3] = {t * d[0], t * d[1], t * d[2]};
        const double n[3] = {p[0] - C[0], p[1] - C[1], p[2] - C[2]};
        // u runs around the vertical axis, v = n x u.
        double u[3] = {n[2], 0.0, -n[0]};
        const double ul = std::sqrt(u[0] * u[0] + u[2] * u[2]);
        if (ul > 0.0) u[0] /= ul, u[2] /= ul;
        const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
        auto f = [](const double* a) {
            return HFloatVector(static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]));
        };
        out.push_back({x, y, f(p), f(n), f(u), f(v)});
    }
}

}  // namespace hevra::geometry

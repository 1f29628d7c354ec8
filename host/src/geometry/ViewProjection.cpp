/*
 * Maps points between world space, camera space and the port's continuous pixel coordinates for
 * one camera, and maps a pixel back to a world ray. The constructor derives the world-to-camera
 * matrix and one pixels-per-unit scale. Every projection then scales camera x and y, divides them
 * by depth (−z) in perspective, and offsets them by half the port. worldToView rounds the result
 * to the pixel convention and clamps it to 16 bits, and projectSegment clips against the near
 * plane before the divide. Two free functions give the 2D box and triangle tests used for picking.
 */
#include "geometry/ViewProjection.h"

#include <algorithm>
#include <cmath>

namespace hevra::geometry {

ViewProjection::ViewProjection(const ViewCamera& camera) : m_camera(camera)
{
    m_worldToCamera = camera.cameraToWorld.inverse();
    // Width is at least 1, so a zero-width port still gives a nonzero scale. Example: width 640
    // with orthoWidth 10 gives 64 pixels per unit; perspective with fov 0.8 gives 320 / tan(0.4) ≈
    // 757 pixels per unit at depth 1. The fov clamp keeps the tangent finite and positive.
    double w = std::max(1, camera.width);
    if (camera.ortho)
        m_scale = w / std::max(1e-12, camera.orthoWidth);
    else
        m_scale = (w / 2.0) / std::tan(std::clamp(camera.horizontalFieldOfView, 1e-6, 3.14159) / 2.0);
}

HPoint ViewProjection::toCamera(const HPoint& world) const
{
    // Row-vector convention: the point multiplies the matrix from the left.
    return world * m_worldToCamera;
}

bool ViewProjection::cameraToPixel(const HPoint& c, double& px, double& py) const
{
    // The camera looks down −z, so positive depth is in front. Orthographic positions ignore
    // depth, but depth still decides the clip test at the end.
    double depth = -c.z;
    double halfW = m_camera.width / 2.0, halfH = m_camera.height / 2.0;
    if (m_camera.ortho) {
        px = halfW + m_scale * c.x;
        py = halfH + m_scale * c.y;
    } else {
        // Written as a negation so that a NaN depth is rejected too; the outputs are zeroed rather
        // than left unset.
        if (!(depth > 0.0)) {
            px = py = 0.0;
            return false;
        }
        px = halfW + m_scale * c.x / depth;
        py = halfH + m_scale * c.y / depth;
    }
    // Points on the clipping planes (up to rounding) are in the view.
    const double slack = 1e-9;
    return depth >= m_camera.nearClip * (1.0 - slack) && depth <= m_camera.farClip * (1.0 + slack) &&
           std::isfinite(px) && std::isfinite(py);
}

bool ViewProjection::worldToPixel(const HPoint& world, double& px, double& py) const
{
    return cameraToPixel(toCamera(world), px, py);
}

bool ViewProjection::worldToView(const HPoint& world, short& x, short& y) const
{
    double px, py;
    bool visible = worldToPixel(world, px, py);
    auto clamp16 = [&](double v, short& out) {
        // Rounds to the pixel convention: 100.5 becomes 101 and −0.5 becomes 0. A NaN fails both
        // comparisons, so it is marked not visible and written as 0. Out-of-range values are
        // marked not visible and pinned to the 16-bit limits.
        double f = nearestPixel(v);
        if (!(f >= -32768.0 && f <= 32767.0)) {
            visible = false;
            f = std::isnan(f) ? 0.0 : std::clamp(f, -32768.0, 32767.0);
        }
        out = static_cast<short>(f);
    };
    clamp16(px, x);
    clamp16(py, y);
    return visible;
}

void ViewProjection::pixelRay(double px, double py, HPoint& nearPoint, HPoint& farPoint) const
{
    // Undoes cameraToPixel. In perspective, dx and dy are camera-space x and y per unit of depth,
    // so scaling them by the near and far distances puts the two points on those planes.
    // Orthographic views use them as offsets directly. Example: a pixel one scale right of centre
    // gives dx = 1 and the near point (near, 0, −near).
    double dx = (px - m_camera.width / 2.0) / m_scale;
    double dy = (py - m_camera.height / 2.0) / m_scale;
    HPoint n, f;
    if (m_camera.ortho) {
        n = HPoint(dx, dy, -m_camera.nearClip);
        f = HPoint(dx, dy, -m_camera.farClip);
    } else {
        n = HPoint(dx * m_camera.nearClip, dy * m_camera.nearClip, -m_camera.nearClip);
        f = HPoint(dx * m_camera.farClip, dy * m_camera.farClip, -m_camera.farClip);
    }
    nearPoint = n * m_camera.cameraToWorld;
    farPoint = f * m_camera.cameraToWorld;
}

bool ViewProjection::projectSegment(const HPoint& a, const HPoint& b, double& x0, double& y0, double& x1,
                                    double& y1) const
{
    HPoint p = a, q = b;
    if (!m_camera.ortho) {
        double n = m_camera.nearClip;
        double da = -p.z - n, db = -q.z - n;  // >= 0: in front of the near plane
        if (da < 0.0 && db < 0.0) return false;
        if (da < 0.0 || db < 0.0) {
            // da and db have opposite signs here, so t lies in [0, 1] and the cut lands on z = −n.
            // Only the endpoint behind the plane is replaced. Example: da = −1, db = 3 gives t =
            // 0.25.
            double t = da / (da - db);
            HPoint cut(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, -n);
            (da < 0.0 ? p : q) = cut;
        }
        double halfW = m_camera.width / 2.0, halfH = m_camera.height / 2.0;
        // Both endpoints now have depth of at least nearClip. The far plane does not clip
        // segments.
        x0 = halfW + m_scale * p.x / -p.z;
        y0 = halfH + m_scale * p.y / -p.z;
        x1 = halfW + m_scale * q.x / -q.z;
        y1 = halfH + m_scale * q.y / -q.z;
    } else {
        // cameraToPixel's clip result is not used here; only finiteness decides the return value.
        cameraToPixel(p, x0, y0);
        cameraToPixel(q, x1, y1);
    }
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
}

bool ViewProjection::facesCamera(const HPoint& world, const HVector& normal) const
{
    // Orthographic views share one look direction, so the normal must oppose it. In perspective
    // the normal must point from the surface point towards the eye.
    if (m_camera.ortho) return normal * viewDirection() < 0.0;
    return normal * (eye() - world) > 0.0;
}

HPoint ViewProjection::eye() const
{
    const HMatrix& m = m_camera.cameraToWorld;
    // With row vectors, the fourth row of camera-to-world is the eye's position.
    return HPoint(m[3][0], m[3][1], m[3][2]);
}

HVector ViewProjection::viewDirection() const
{
    const HMatrix& m = m_camera.cameraToWorld;
    // The third row is the backward axis, so its negation is the look direction.
    return HVector(-m[2][0], -m[2][1], -m[2][2]).normal();
}

bool segmentTouchesBox(double x0, double y0, double x1, double y1, double bx0, double by0, double bx1, double by1)
{
    // Liang-Barsky: the part of the segment inside the box.
    double t0 = 0.0, t1 = 1.0;
    double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - bx0, bx1 - x0, y0 - by0, by1 - y0};
    for (int k = 0; k < 4; ++k) {
        // A zero component means the segment runs parallel to that edge; it can touch only if its
        // start lies on the inner side.
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return false;
            continue;
        }
        double r = q[k] / p[k];
        // Negative p enters through this edge and raises t0; positive p leaves and lowers t1.
        // Example: (0,0)-(10,0) against x in [2, 4] gives t0 = 0.2 and t1 = 0.4, so it touches.
        if (p[k] < 0.0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
    }
    return t0 <= t1;
}

bool pointInTriangle(double px, double py, double ax, double ay, double bx, double by, double cx, double cy)
{
    // Each d is a cross product that tells which side of one edge the point lies on. The point is
    // inside when no two of them have opposite signs, which works for either winding; zeros let
    // edges and corners count.
    double d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by);
    double d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy);
    double d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

}  // namespace hevra::geometry

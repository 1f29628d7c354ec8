// Projection of a view: a camera (perspective or orthographic) seen through
// a port of W x H pixels, both ways, with near-plane clipping, and the 2D
// tests screen picking uses.
//
// Pixel coordinates: pixel (i, j) covers [i, i + 1) x [j, j + 1) with (0, 0)
// the bottom-left pixel and y up. The horizontal field of view (or the
// orthographic width) spans the port's width; pixels are square.
#pragma once

#include <hevra/HMatrix.h>
#include <hevra/HPoint.h>
#include <hevra/HVector.h>

namespace hevra::geometry {

struct ViewCamera {
    // Camera to world: rows are the right, up and backward axes (the camera
    // looks down its -z axis) and the eye point (row vectors, p * M).
    HMatrix cameraToWorld;
    bool ortho = false;
    double horizontalFieldOfView = 0.8;  // radians, perspective
    double orthoWidth = 10.0;            // scene units, orthographic
    double nearClip = 0.1, farClip = 10000.0;
    int width = 640, height = 480;
};

class ViewProjection {
public:
    ViewProjection() = default;
    explicit ViewProjection(const ViewCamera& camera);

    const ViewCamera& camera() const { return m_camera; }

    HPoint toCamera(const HPoint& world) const;
    // Continuous pixel coordinates of a camera-space point; false when it is
    // not in front of the near plane or lies behind the far plane.
    bool cameraToPixel(const HPoint& cameraPoint, double& px, double& py) const;
    bool worldToPixel(const HPoint& world, double& px, double& py) const;
    // The pixel a world point falls on, clamped to 16 bits; false when it is
    // clipped (as cameraToPixel) or outside the 16-bit range.
    bool worldToView(const HPoint& world, short& x, short& y) const;
    // The ray through a point of the port (continuous coordinates: pixel
    // centres are at i + 0.5): its points on the near and far planes (world).
    void pixelRay(double px, double py, HPoint& nearPoint, HPoint& farPoint) const;

    // Clips a camera-space segment to the near plane (perspective views) and
    // projects it; false when nothing of it is in front of the near plane.
    bool projectSegment(const HPoint& cameraA, const HPoint& cameraB, double& x0, double& y0, double& x1,
                        double& y1) const;
    // Whether a face with this world-space normal through this world point
    // is turned to the camera.
    bool facesCamera(const HPoint& world, const HVector& worldNormal) const;

    HPoint eye() const;
    HVector viewDirection() const;  // world, unit length

private:
    ViewCamera m_camera;
    HMatrix m_worldToCamera;
    double m_scale = 1.0;  // pixels per unit at distance 1 (perspective) or per unit (orthographic)
};

// Whether the segment touches the closed box [bx0, bx1] x [by0, by1].
bool segmentTouchesBox(double x0, double y0, double x1, double y1, double bx0, double by0, double bx1, double by1);
// Whether a point lies inside a triangle (edges included).
bool pointInTriangle(double px, double py, double ax, double ay, double bx, double by, double cx, double cy);

}  // namespace hevra::geometry

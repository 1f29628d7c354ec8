// Projection of a view: a camera (perspective or orthographic) seen through
// a port of W x H pixels, both ways, with near-plane clipping, and the 2D
// tests screen picking uses.
//
// Continuous coordinates measure the port in pixel widths from its
// bottom-left corner, y up; the horizontal field of view (or the
// orthographic width) spans the port's width and pixels are square.
//
// View pixels, the one convention for both directions: the integer
// coordinates (x, y) of the view (events, worldToView, viewRay, picking)
// name the pixel centred on the continuous point (x, y), which covers
// [x - 0.5, x + 0.5) x [y - 0.5, y + 0.5). A point is on the pixel nearest
// to it, and a point drawn on a pixel (on its ray) projects back to that
// pixel, however the camera's turn rounds.
#pragma once

#include <hevra/HMatrix.h>
#include <hevra/HPoint.h>
#include <hevra/HVector.h>

#include <cmath>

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

    // The pixel convention above: a pixel's centre and edges in continuous
    // coordinates, and the pixel nearest to a continuous coordinate.
    static double pixelCentre(int pixel) { return pixel; }
    static double pixelLow(int pixel) { return pixel - 0.5; }
    static double pixelHigh(int pixel) { return pixel + 0.5; }
    static double nearestPixel(double continuous) { return std::floor(continuous + 0.5); }

    const ViewCamera& camera() const { return m_camera; }
    const HMatrix& worldToCamera() const { return m_worldToCamera; }
    // Pixels per unit: at distance 1 (perspective) or anywhere (orthographic).
    double pixelsPerUnit() const { return m_scale; }

    HPoint toCamera(const HPoint& world) const;
    // Continuous pixel coordinates of a camera-space point; false when it is
    // not in front of the near plane or lies behind the far plane.
    bool cameraToPixel(const HPoint& cameraPoint, double& px, double& py) const;
    bool worldToPixel(const HPoint& world, double& px, double& py) const;
    // The pixel a world point falls on, clamped to 16 bits; false when it is
    // clipped (as cameraToPixel) or outside the 16-bit range.
    bool worldToView(const HPoint& world, short& x, short& y) const;
    // The ray through a point of the port in continuous coordinates: its
    // points on the near and far planes (world).
    void pixelRay(double px, double py, HPoint& nearPoint, HPoint& farPoint) const;
    // The ray through the centre of view pixel (x, y).
    void viewRay(int x, int y, HPoint& nearPoint, HPoint& farPoint) const
    {
        pixelRay(pixelCentre(x), pixelCentre(y), nearPoint, farPoint);
    }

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

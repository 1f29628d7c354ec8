// A 3D view of the scene. One view is always active (640 x 480 pixels
// looking through "eyeCam" when the host runs without windows).
//
// View pixels: (0, 0) is the bottom-left pixel and y grows upwards, the
// same in HEvent, HGlobal::selectFromScreen and XOR drawing.
#pragma once

#include <hevra/HColor.h>
#include <hevra/HDagPath.h>
#include <hevra/HPoint.h>
#include <hevra/HStatus.h>
#include <hevra/HVector.h>

class HEVRA_API H3dView {
public:
    enum LineStipplePattern {
        stipplePattern0 = 0,  // solid
        stippleDotted = 1,
        stippleDashed = 2,
    };

    H3dView() = default;

    static H3dView active3dView(HStatus* ReturnStatus = nullptr);

    // The camera shape the view looks through.
    HStatus getCamera(HDagPath& camera) const;
    int portWidth(HStatus* ReturnStatus = nullptr) const;
    int portHeight(HStatus* ReturnStatus = nullptr) const;

    // The pixel a world point falls on, clamped to 16 bits. False when the
    // point is clipped: not in front of the camera's near plane (or behind
    // its far plane), or outside the 16-bit range.
    bool worldToView(const HPoint& worldPoint, short& x, short& y, HStatus* ReturnStatus = nullptr) const;
    // The ray through the centre of a pixel: its point on the near plane and
    // its direction (unit length), or its points on the near and far planes.
    HStatus viewToWorld(short x, short y, HPoint& worldPoint, HVector& worldVector) const;
    HStatus viewToWorld(short x, short y, HPoint& nearClipPoint, HPoint& farClipPoint) const;

    // Redraws the view (what it shows is the scene XOR its overlay).
    HStatus refresh(bool all = false, bool force = false);

    // Drawing into the view's overlay with logic op XOR: between the two
    // calls glVertex2i(x, y) lands on pixel (x, y) when `pixelProjection`
    // is true; `noDepthTest` turns the depth test off. Drawing the same
    // lines twice leaves the overlay as it was.
    HStatus beginXorDrawing(bool pixelProjection = true, bool noDepthTest = true, float lineWidth = 1.0f,
                            LineStipplePattern stipple = stipplePattern0, const HColor& color = HColor(1, 1, 1, 1));
    HStatus endXorDrawing();

private:
    bool m_valid = false;
};

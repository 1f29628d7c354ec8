// Function set of cameras.
//
// A camera is a shape under a transform: it stands at the transform's
// origin, looks down its local -z axis and has its local +y axis up. The
// film is horizontalFilmAperture by verticalFilmAperture (inches), so the
// aspect ratio is their quotient and the horizontal field of view is
// 2 atan(horizontalFilmAperture * 25.4 / 2 / focalLength).
//
// Spaces: spaceWorld works in the scene's space; every other space in the
// space of the transform's parent.
//
// Up vectors: set and setCenterOfInterestPoint build the camera's frame from
// a view direction and an up direction (the current up for the latter).
// When the up direction is parallel to the view direction (a camera looking
// straight down with the world y axis as up, say), the camera takes another
// up: the world -z axis when it looks down the y axis, the world +z axis when
// it looks up it, otherwise the world y axis.
#pragma once

#include <hevra/HFnDagNode.h>
#include <hevra/HSpace.h>

class HEVRA_API HFnCamera : public HFnDagNode {
public:
    HFnCamera() = default;
    explicit HFnCamera(const HObject& node, HStatus* ReturnStatus = nullptr);
    explicit HFnCamera(const HDagPath& path, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    // A camera shape under `parent` when given (the shape is returned), else
    // under a new transform (the transform is returned). The function set is
    // attached to the shape.
    HObject create(const HObject& parent = HObject::kNullObj, HStatus* ReturnStatus = nullptr);

    HPoint eyePoint(HSpace::Space space = HSpace::spaceObject, HStatus* ReturnStatus = nullptr) const;
    HStatus setEyePoint(const HPoint& eye, HSpace::Space space = HSpace::spaceObject);
    HVector viewDirection(HSpace::Space space = HSpace::spaceObject, HStatus* ReturnStatus = nullptr) const;
    HVector upDirection(HSpace::Space space = HSpace::spaceObject, HStatus* ReturnStatus = nullptr) const;
    HVector rightDirection(HSpace::Space space = HSpace::spaceObject, HStatus* ReturnStatus = nullptr) const;
    HPoint centerOfInterestPoint(HSpace::Space space = HSpace::spaceObject, HStatus* ReturnStatus = nullptr) const;
    // Turns the camera to look at a point, keeping its eye; a point at the
    // eye (or not finite) fails and changes nothing.
    HStatus setCenterOfInterestPoint(const HPoint& point, HSpace::Space space = HSpace::spaceObject);
    double centerOfInterest(HStatus* ReturnStatus = nullptr) const;
    HStatus setCenterOfInterest(double distance);

    // Places the camera (world space): eye, view direction, up direction,
    // horizontal field of view (radians, between 0 and pi) and aspect ratio
    // (above 0). Fails and changes nothing on a zero or non-finite direction
    // or an out-of-range angle or ratio.
    HStatus set(const HPoint& eye, const HVector& viewDirection, const HVector& up, double horizontalFieldOfView,
                double aspectRatio);

    double horizontalFieldOfView(HStatus* ReturnStatus = nullptr) const;
    HStatus setHorizontalFieldOfView(double angle);
    double verticalFieldOfView(HStatus* ReturnStatus = nullptr) const;
    double aspectRatio(HStatus* ReturnStatus = nullptr) const;
    HStatus setAspectRatio(double aspectRatio);
    double focalLength(HStatus* ReturnStatus = nullptr) const;
    HStatus setFocalLength(double focalLength);
    double nearClippingPlane(HStatus* ReturnStatus = nullptr) const;
    HStatus setNearClippingPlane(double distance);
    double farClippingPlane(HStatus* ReturnStatus = nullptr) const;
    HStatus setFarClippingPlane(double distance);
    bool isOrtho(HStatus* ReturnStatus = nullptr) const;
};

// Function set of spline (NURBS) surfaces.
//
// A surface has a grid of numCVsInU x numCVsInV control points, given and
// returned u-major (all points of the first u row, v running fastest, then
// the next row), a degree in each direction and knots as for curves: n
// points of degree d take n + d - 1 knots that never decrease, and the
// parameter runs from knot d - 1 to knot n - 1. The patches (spans) in a
// direction are the non-empty knot intervals inside that range.
//
// The function set works on a surface shape (the nurbsSurface node) or on a
// surface data object (the value of a dataNurbsSurface attribute, such as a
// shape's outSurface and worldSurface). A data object has no transform:
// every space gives the stored points.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HFnDagNode.h>
#include <hevra/HSpace.h>

class HEVRA_API HFnNurbsSurface : public HFnDagNode {
public:
    enum Form { formInvalid = 0, formOpen = 1, formClosed = 2, formPeriodic = 3, formLast };

    HFnNurbsSurface() = default;
    explicit HFnNurbsSurface(const HObject& object, HStatus* ReturnStatus = nullptr);
    explicit HFnNurbsSurface(const HDagPath& path, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;
    HStatus setObject(const HObject& object) override;
    HStatus setObject(const HDagPath& path);

    // Creates a surface from the points (u-major) and the knots of each
    // direction; the point counts follow from the knot counts and degrees.
    // With `parentOrOwner` a transform the shape goes under it and is
    // returned; with a null parent a new transform is made above the shape
    // and the transform is returned; with a surface data object the data
    // takes the surface (it is returned). The function set is attached to
    // what holds the surface. Degrees below 1, knots that decrease or whose
    // counts do not match the points, points or knots that are not finite, a
    // form outside formOpen to formPeriodic, or an empty parameter range fail
    // and create nothing.
    HObject create(const HPointArray& controlVertices, const HDoubleArray& uKnotSequences,
                   const HDoubleArray& vKnotSequences, unsigned int degreeInU, unsigned int degreeInV, Form formU,
                   Form formV, bool createRational, const HObject& parentOrOwner = HObject::kNullObj,
                   HStatus* ReturnStatus = nullptr);

    int numCVsInU(HStatus* ReturnStatus = nullptr) const;
    int numCVsInV(HStatus* ReturnStatus = nullptr) const;
    int numKnotsInU(HStatus* ReturnStatus = nullptr) const;
    int numKnotsInV(HStatus* ReturnStatus = nullptr) const;
    int numSpansInU(HStatus* ReturnStatus = nullptr) const;
    int numSpansInV(HStatus* ReturnStatus = nullptr) const;
    // The number of patches in a direction: its spans.
    unsigned int numPatchesInU(HStatus* ReturnStatus = nullptr) const;
    unsigned int numPatchesInV(HStatus* ReturnStatus = nullptr) const;
    int degreeU(HStatus* ReturnStatus = nullptr) const;
    int degreeV(HStatus* ReturnStatus = nullptr) const;
    Form formInU(HStatus* ReturnStatus = nullptr) const;
    Form formInV(HStatus* ReturnStatus = nullptr) const;
    bool isRational(HStatus* ReturnStatus = nullptr) const;
    HStatus getKnotsInU(HDoubleArray& knots) const;
    HStatus getKnotsInV(HDoubleArray& knots) const;
    HStatus getKnotDomain(double& startU, double& endU, double& startV, double& endV) const;
    HStatus getCVs(HPointArray& points, HSpace::Space space = HSpace::spaceObject) const;

    // The point at (u, v), clamped to the parameter range.
    HStatus getPointAtParam(double paramU, double paramV, HPoint& point,
                            HSpace::Space space = HSpace::spaceObject) const;

    // The surface point closest to `toThisPoint` and its parameters: every
    // patch is sampled, then Newton steps refine the best sample (clamped to
    // the range; the sample is kept when they do not do better). The
    // tolerance is the parameter change at which the steps stop (scaled
    // down by 1e-4). Deterministic. This host keeps no trims, so
    // `ignoreTrimBoundaries` changes nothing. A point that is not finite
    // fails.
    HPoint closestPoint(const HPoint& toThisPoint, double* paramU = nullptr, double* paramV = nullptr,
                        bool ignoreTrimBoundaries = false, double tolerance = 1e-3,
                        HSpace::Space space = HSpace::spaceObject, HStatus* ReturnStatus = nullptr) const;
};

// Function set of spline (NURBS) curves.
//
// A curve of n control points and degree d has n + d - 1 knots that never
// decrease; its parameter runs from knot d - 1 to knot n - 1. A degree-1
// curve with knots 0, 1, 2, ... passes through control point i at
// parameter i. Curves are evaluated by de Boor's algorithm.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HFnDagNode.h>
#include <hevra/HSpace.h>

class HEVRA_API HFnNurbsCurve : public HFnDagNode {
public:
    enum Form { formInvalid = 0, curveForm1 = 1, curveForm2 = 2, curveForm3 = 3, formLast };

    HFnNurbsCurve() = default;
    explicit HFnNurbsCurve(const HObject& node, HStatus* ReturnStatus = nullptr);
    explicit HFnNurbsCurve(const HDagPath& path, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    // Creates a curve shape under `parentOrOwner` (a transform; the shape is
    // returned), else under a new transform (the transform is returned). The
    // function set is attached to the shape. Fails and creates nothing for
    // fewer than degree + 1 points, a knot count other than points +
    // degree - 1, knots that decrease, values that are not finite or a form
    // outside curveForm1 to curveForm3.
    HObject create(const HPointArray& controlVertices, const HDoubleArray& knotSequences, unsigned int degree,
                   Form form, bool create2D, bool createRational, const HObject& parentOrOwner = HObject::kNullObj,
                   HStatus* ReturnStatus = nullptr);

    // The point at a parameter (clamped to the curve's range); spaceWorld
    // through the shape's world matrix.
    HStatus getPointAtParam(double param, HPoint& point, HSpace::Space space = HSpace::spaceObject) const;

    int numCVs(HStatus* ReturnStatus = nullptr) const;
    int numKnots(HStatus* ReturnStatus = nullptr) const;
    int numSpans(HStatus* ReturnStatus = nullptr) const;
    int degree(HStatus* ReturnStatus = nullptr) const;
    Form form(HStatus* ReturnStatus = nullptr) const;
    HStatus getCVs(HPointArray& points, HSpace::Space space = HSpace::spaceObject) const;
    HStatus getKnots(HDoubleArray& knots) const;
    HStatus getKnotDomain(double& start, double& end) const;
};

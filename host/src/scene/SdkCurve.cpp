// HFnNurbsCurve.
#include "scene/CurveShape.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "scene/Hooks.h"
#include "scene/SdkAccess.h"

#include <hevra/HFnNurbsCurve.h>

using hevra::hooks::shouldFail;
using namespace hevra::scene;

namespace {

// Resolves a handle to its curve shape. Every accessor below treats a null result as failure.
CurveShapeNode* curveOf(const HObject& o)
{
    return CurveShapeNode::of(liveNode(o));
}

}  // namespace

HFnNurbsCurve::HFnNurbsCurve(const HObject& node, HStatus* st)
{
    // The constructor reports setObject's result through st, so a failed bind is visible to the
    // caller.
    setStatus(st, setObject(node));
}
HFnNurbsCurve::HFnNurbsCurve(const HDagPath& path, HStatus* st)
{
    setStatus(st, setObject(path));
}

HFn::Type HFnNurbsCurve::type() const
{
    return HFn::typeNurbsCurve;
}

HObject HFnNurbsCurve::create(const HPointArray& controlVertices, const HDoubleArray& knotSequences,
                              unsigned int degree, Form form, bool create2D, bool createRational,
                              const HObject& parentOrOwner, HStatus* st)
{
    // The inputs are copied into vectors so that NurbsCurve::check can validate them. The same
    // vectors are later moved into the geometry without a second copy.
    std::vector<HPoint> points;
    for (unsigned int i = 0; i < controlVertices.length(); ++i) points.push_back(controlVertices[i]);
    std::vector<double> knots;
    for (unsigned int i = 0; i < knotSequences.length(); ++i) knots.push_back(knotSequences[i]);
    // All validation runs before the scene is touched, so a rejected call creates nothing. The
    // checks are the failure hook, a degree cap of 64, a form in curveForm1..curveForm3, and the
    // geometric check of points, knots and degree.
    if (shouldFail("HFnNurbsCurve::create") || degree > 64 || form < curveForm1 || form > curveForm3 ||
        !hevra::geometry::NurbsCurve::check(points, knots, static_cast<int>(degree), nullptr)) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HObject();
    }
    Scene& scene = Scene::active();
    Node* parent = liveNode(parentOrOwner);
    // A non-null parentOrOwner must resolve to a live transform. A null one is allowed and means a
    // new transform is made to hold the shape.
    if (!parentOrOwner.isNull() && (!parent || !isTransform(parent))) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HObject();
    }
    // Only the no-owner case creates a transform, named "curve1". The shape is then named after
    // its owner plus "Shape", for example "curve1Shape".
    Node* transform = parent ? nullptr : createDagNode(scene, "transform", nullptr, "curve1");
    Node* owner = parent ? parent : transform;
    edit::ShapeGeometry geometry;
    geometry.curve.emplace();
    geometry.curve->points = std::move(points);
    geometry.curve->knots = std::move(knots);
    geometry.curve->degree = static_cast<int>(degree);
    geometry.curve->form = static_cast<int>(form);
    geometry.curve->twoD = create2D;
    geometry.curve->rational = createRational;
    // This scope keeps the shape's creation out of the recorded edits while it lives.
    Unrecorded sdk;
    Node* shape = nullptr;
    if (!owner ||
        !edit::createDagNode("nurbsCurve", owner, owner->name() + "Shape", &shape, nullptr, std::move(geometry))) {
        // Deletes the transform made above so that a failed shape leaves no empty transform
        // behind. A caller-supplied parent is left as it was.
        if (transform) edit::deleteNode(transform);
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    // The function set binds to the new shape. The return value is the new transform when one was
    // made, otherwise the shape itself.
    setObject(shape->handle());
    setStatus(st, HStatus::statusSuccess);
    return transform ? transform->handle() : shape->handle();
}

// Declares c in the calling method, sets st to success or failure, and returns fail_value early
// when there is no curve. The calling method must have a parameter named st.
#define CURVE_OR(fail_value)                                            \
    CurveShapeNode* c = curveOf(m_object);                              \
    setStatus(st, c ? HStatus::statusSuccess : HStatus::statusFailure); \
    if (!c) return fail_value

HStatus HFnNurbsCurve::getPointAtParam(double param, HPoint& point, HSpace::Space space) const
{
    CurveShapeNode* c = curveOf(m_object);
    // A curve with no control points fails here instead of being evaluated.
    if (!c || c->curve().points.empty()) return HStatus::statusFailure;
    point = c->curve().pointAt(param);
    // For world space, the local point is multiplied on the right by the shape's world matrix.
    if (space == HSpace::spaceWorld) point = point * worldMatrix(c->self());
    return HStatus::statusSuccess;
}

int HFnNurbsCurve::numCVs(HStatus* st) const
{
    CURVE_OR(0);
    return static_cast<int>(c->curve().points.size());
}

int HFnNurbsCurve::numKnots(HStatus* st) const
{
    CURVE_OR(0);
    return static_cast<int>(c->curve().knots.size());
}

int HFnNurbsCurve::numSpans(HStatus* st) const
{
    CURVE_OR(0);
    // Spans are control vertices minus degree: 7 CVs at degree 3 give 4 spans.
    return static_cast<int>(c->curve().points.size()) - c->curve().degree;
}

int HFnNurbsCurve::degree(HStatus* st) const
{
    CURVE_OR(0);
    return c->curve().degree;
}

HFnNurbsCurve::Form HFnNurbsCurve::form(HStatus* st) const
{
    CURVE_OR(formInvalid);
    // The stored int is cast back to Form. create only stores values in curveForm1..curveForm3.
    return static_cast<Form>(c->curve().form);
}

HStatus HFnNurbsCurve::getCVs(HPointArray& points, HSpace::Space space) const
{
    CurveShapeNode* c = curveOf(m_object);
    if (!c) return HStatus::statusFailure;
    // The world matrix is computed once, outside the loop. In object space it is a default matrix
    // and is not applied.
    const HMatrix w = space == HSpace::spaceWorld ? worldMatrix(c->self()) : HMatrix();
    // Clears the array first, so it ends holding exactly this curve's CVs.
    points.clear();
    for (const HPoint& p : c->curve().points) points.append(space == HSpace::spaceWorld ? p * w : p);
    return HStatus::statusSuccess;
}

HStatus HFnNurbsCurve::getKnots(HDoubleArray& knots) const
{
    CurveShapeNode* c = curveOf(m_object);
    if (!c) return HStatus::statusFailure;
    knots.clear();
    for (double k : c->curve().knots) knots.append(k);
    return HStatus::statusSuccess;
}

HStatus HFnNurbsCurve::getKnotDomain(double& start, double& end) const
{
    CurveShapeNode* c = curveOf(m_object);
    // An empty knot vector fails before minParam or maxParam is asked for a range.
    if (!c || c->curve().knots.empty()) return HStatus::statusFailure;
    start = c->curve().minParam();
    end = c->curve().maxParam();
    return HStatus::statusSuccess;
}

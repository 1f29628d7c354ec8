// HFnNurbsSurface and HFnNurbsSurfaceData.
#include "scene/Edit.h"
#include "scene/Dag.h"
#include "scene/Hooks.h"
#include "scene/SdkAccess.h"
#include "scene/SurfaceShape.h"

#include <hevra/HFnNurbsSurface.h>
#include <hevra/HFnNurbsSurfaceData.h>

#include <cmath>

using hevra::hooks::shouldFail;
using namespace hevra::scene;
namespace geometry = hevra::geometry;

namespace {

// The surface behind a function set's object and the matrix from its space
// to the world (identity for data objects).
struct SurfaceSource {
    // Null when the object has no surface or its surface has no control points; every query below
    // treats that as failure.
    const geometry::NurbsSurface* surface = nullptr;
    // Set only for shape nodes in the scene. Data objects leave it null, so they have no world
    // matrix and world-space requests on them fall back to local space.
    Node* shape = nullptr;

    HMatrix world() const { return shape ? worldMatrix(shape) : HMatrix(); }
};

// A surface data record is checked first. Otherwise the object must be a live surface shape node,
// and only then is the shape kept for world-space lookups.
SurfaceSource sourceOf(const HObject& object)
{
    SurfaceSource s;
    if (SurfaceDataRecord* d = surfaceDataOf(object)) {
        s.surface = d->surface.get();
    } else if (SurfaceShapeNode* n = SurfaceShapeNode::of(liveNode(object))) {
        s.surface = n->surface().get();
        s.shape = n->self();
    }
    // A surface with no control points is reported as absent, so queries fail instead of returning
    // sizes of zero.
    if (s.surface && s.surface->points.empty()) s.surface = nullptr;
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// HFnNurbsSurface

HFnNurbsSurface::HFnNurbsSurface(const HObject& object, HStatus* st)
{
    setStatus(st, setObject(object));
}
HFnNurbsSurface::HFnNurbsSurface(const HDagPath& path, HStatus* st)
{
    setStatus(st, setObject(path));
}

HFn::Type HFnNurbsSurface::type() const
{
    return HFn::typeNurbsSurface;
}

// Surface data objects have no DAG path, so they are accepted here with an empty path; anything
// else goes through the DAG node check.
HStatus HFnNurbsSurface::setObject(const HObject& object)
{
    if (surfaceDataOf(object)) {
        m_object = object;
        m_path = HDagPath();
        return HStatus::statusSuccess;
    }
    return HFnDagNode::setObject(object);
}

HStatus HFnNurbsSurface::setObject(const HDagPath& path)
{
    return HFnDagNode::setObject(path);
}

HObject HFnNurbsSurface::create(const HPointArray& controlVertices, const HDoubleArray& uKnotSequences,
                                const HDoubleArray& vKnotSequences, unsigned int degreeInU, unsigned int degreeInV,
                                Form formU, Form formV, bool createRational, const HObject& parentOrOwner, HStatus* st)
{
    geometry::NurbsSurface s;
    s.points.assign(controlVertices.begin(), controlVertices.end());
    s.knotsU.assign(uKnotSequences.begin(), uKnotSequences.end());
    s.knotsV.assign(vKnotSequences.begin(), vKnotSequences.end());
    // Degrees above 64 become 0 before the cast to int, which keeps the arithmetic below in range.
    s.degreeU = degreeInU > 64 ? 0 : static_cast<int>(degreeInU);
    s.degreeV = degreeInV > 64 ? 0 : static_cast<int>(degreeInV);
    // The CV count is the knot count minus the degree plus one: degree 3 with 6 knots gives 6 - 3
    // + 1 = 4 control vertices in U.
    s.numU = static_cast<int>(s.knotsU.size()) - s.degreeU + 1;
    s.numV = static_cast<int>(s.knotsV.size()) - s.degreeV + 1;
    s.formU = formU;
    s.formV = formV;
    s.rational = createRational;
    // A non-rational surface keeps every weight at 1, whatever weights the caller passed.
    if (!createRational)
        for (HPoint& p : s.points) p.w = 1.0;
    // Fails with an invalid parameter when the test hook asks for it, when either form lies
    // outside formOpen..formPeriodic, or when the points, counts, knots and degrees do not agree.
    if (shouldFail("HFnNurbsSurface::create") || formU < formOpen || formU > formPeriodic || formV < formOpen ||
        formV > formPeriodic ||
        !geometry::NurbsSurface::check(s.points, s.numU, s.numV, s.knotsU, s.knotsV, s.degreeU, s.degreeV, nullptr)) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HObject();
    }
    // prepare runs only after the check passes, on the final data, before the surface is moved
    // into its owner.
    s.prepare();
    // With a surface data owner, the new surface replaces whatever that data held. The function
    // set attaches to the data, and the data object itself is returned; no scene node is made.
    if (SurfaceDataRecord* data = surfaceDataOf(parentOrOwner)) {
        data->surface = std::make_shared<const geometry::NurbsSurface>(std::move(s));
        setObject(parentOrOwner);
        setStatus(st, HStatus::statusSuccess);
        return parentOrOwner;
    }
    Scene& scene = Scene::active();
    Node* parent = liveNode(parentOrOwner);
    // A non-null owner must be a live transform; a null owner makes a new transform to hold the
    // shape.
    if (!parentOrOwner.isNull() && (!parent || !isTransform(parent))) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HObject();
    }
    Node* transform = parent ? nullptr : createDagNode(scene, "transform", nullptr, "surface1");
    Node* owner = parent ? parent : transform;
    edit::ShapeGeometry geometry;
    geometry.surface = std::move(s);
    // The guard lives until return, so it covers the node creation and any cleanup below.
    Unrecorded sdk;
    Node* shape = nullptr;
    // The shape is named after its owner plus "Shape". On failure, a transform made by this call
    // is deleted so that no empty transform is left behind.
    if (!owner ||
        !edit::createDagNode("nurbsSurface", owner, owner->name() + "Shape", &shape, nullptr, std::move(geometry))) {
        if (transform) edit::deleteNode(transform);
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    // The function set always ends on the new shape. The caller gets the new transform if one was
    // made, and the shape otherwise.
    setObject(shape->handle());
    setStatus(st, HStatus::statusSuccess);
    return transform ? transform->handle() : shape->handle();
}

// Binds s to the surface and sets st to success or failure. When there is no surface it returns
// fail_value from the enclosing method.
#define SURFACE_OR(fail_value)                                                    \
    const SurfaceSource src = sourceOf(m_object);                                 \
    setStatus(st, src.surface ? HStatus::statusSuccess : HStatus::statusFailure); \
    if (!src.surface) return fail_value;                                          \
    const geometry::NurbsSurface& s = *src.surface

int HFnNurbsSurface::numCVsInU(HStatus* st) const
{
    SURFACE_OR(0);
    return s.numU;
}

int HFnNurbsSurface::numCVsInV(HStatus* st) const
{
    SURFACE_OR(0);
    return s.numV;
}

int HFnNurbsSurface::numKnotsInU(HStatus* st) const
{
    SURFACE_OR(0);
    return static_cast<int>(s.knotsU.size());
}

int HFnNurbsSurface::numKnotsInV(HStatus* st) const
{
    SURFACE_OR(0);
    return static_cast<int>(s.knotsV.size());
}

int HFnNurbsSurface::numSpansInU(HStatus* st) const
{
    SURFACE_OR(0);
    return s.spansU();
}

int HFnNurbsSurface::numSpansInV(HStatus* st) const
{
    SURFACE_OR(0);
    return s.spansV();
}

// The patch count equals the span count here.
unsigned int HFnNurbsSurface::numPatchesInU(HStatus* st) const
{
    SURFACE_OR(0u);
    return static_cast<unsigned int>(s.spansU());
}

unsigned int HFnNurbsSurface::numPatchesInV(HStatus* st) const
{
    SURFACE_OR(0u);
    return static_cast<unsigned int>(s.spansV());
}

int HFnNurbsSurface::degreeU(HStatus* st) const
{
    SURFACE_OR(0);
    return s.degreeU;
}

int HFnNurbsSurface::degreeV(HStatus* st) const
{
    SURFACE_OR(0);
    return s.degreeV;
}

HFnNurbsSurface::Form HFnNurbsSurface::formInU(HStatus* st) const
{
    SURFACE_OR(formInvalid);
    return static_cast<Form>(s.formU);
}

HFnNurbsSurface::Form HFnNurbsSurface::formInV(HStatus* st) const
{
    SURFACE_OR(formInvalid);
    return static_cast<Form>(s.formV);
}

bool HFnNurbsSurface::isRational(HStatus* st) const
{
    SURFACE_OR(false);
    return s.rational;
}

namespace {

// which selects knotsU or knotsV. On failure knots is left untouched; on success it is cleared and
// refilled.
HStatus copyKnots(const HObject& object, std::vector<double> geometry::NurbsSurface::*which, HDoubleArray& knots)
{
    const SurfaceSource src = sourceOf(object);
    if (!src.surface) return HStatus::statusFailure;
    knots.clear();
    for (double k : src.surface->*which) knots.append(k);
    return HStatus::statusSuccess;
}

}  // namespace

HStatus HFnNurbsSurface::getKnotsInU(HDoubleArray& knots) const
{
    return copyKnots(m_object, &geometry::NurbsSurface::knotsU, knots);
}

HStatus HFnNurbsSurface::getKnotsInV(HDoubleArray& knots) const
{
    return copyKnots(m_object, &geometry::NurbsSurface::knotsV, knots);
}

// All four outputs are written only when a surface exists.
HStatus HFnNurbsSurface::getKnotDomain(double& startU, double& endU, double& startV, double& endV) const
{
    const SurfaceSource src = sourceOf(m_object);
    if (!src.surface) return HStatus::statusFailure;
    startU = src.surface->minU();
    endU = src.surface->maxU();
    startV = src.surface->minV();
    endV = src.surface->maxV();
    return HStatus::statusSuccess;
}

// World space applies only to shapes; for data objects the request returns local points. Each
// position is transformed without its weight and the weight is then copied back, so rational
// weights are kept.
HStatus HFnNurbsSurface::getCVs(HPointArray& points, HSpace::Space space) const
{
    const SurfaceSource src = sourceOf(m_object);
    if (!src.surface) return HStatus::statusFailure;
    const bool world = space == HSpace::spaceWorld && src.shape;
    const HMatrix w = world ? src.world() : HMatrix();
    points.clear();
    for (const HPoint& p : src.surface->points) {
        HPoint q = world ? HPoint(p.x, p.y, p.z) * w : p;
        q.w = p.w;
        points.append(q);
    }
    return HStatus::statusSuccess;
}

HStatus HFnNurbsSurface::getPointAtParam(double paramU, double paramV, HPoint& point, HSpace::Space space) const
{
    const SurfaceSource src = sourceOf(m_object);
    // Non-finite parameters fail before the surface is evaluated.
    if (!src.surface || !std::isfinite(paramU) || !std::isfinite(paramV)) return HStatus::statusFailure;
    point = src.surface->pointAt(paramU, paramV);
    if (space == HSpace::spaceWorld && src.shape) point = point * src.world();
    return HStatus::statusSuccess;
}

// The unnamed bool argument is not used.
HPoint HFnNurbsSurface::closestPoint(const HPoint& toThisPoint, double* paramU, double* paramV, bool, double tolerance,
                                     HSpace::Space space, HStatus* st) const
{
    const SurfaceSource src = sourceOf(m_object);
    if (shouldFail("HFnNurbsSurface::closestPoint") || !src.surface) {
        setStatus(st, HStatus::statusFailure);
        return HPoint();
    }
    const bool world = space == HSpace::spaceWorld && src.shape;
    const HMatrix w = world ? src.world() : HMatrix();
    HPoint local = toThisPoint;
    // A homogeneous query point with a weight other than 0 or 1 is divided through first, so (2,
    // 4, 6, 2) becomes (1, 2, 3).
    if (toThisPoint.w != 0.0 && toThisPoint.w != 1.0 && std::isfinite(toThisPoint.w))
        local = HPoint(toThisPoint.x / toThisPoint.w, toThisPoint.y / toThisPoint.w, toThisPoint.z / toThisPoint.w);
    // In world space the query is moved into the shape's local space, and the found point is moved
    // back out at return.
    if (world) local = local * w.inverse();
    double u = 0.0, v = 0.0;
    HPoint on;
    // A non-finite weight, or a search that does not succeed, gives an invalid parameter and a
    // default HPoint. paramU and paramV are then left as they were.
    if (!std::isfinite(toThisPoint.w) || !src.surface->closestPoint(local, u, v, tolerance, &on)) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HPoint();
    }
    // Either output pointer may be null to skip that parameter.
    if (paramU) *paramU = u;
    if (paramV) *paramV = v;
    setStatus(st, HStatus::statusSuccess);
    return world ? on * w : on;
}

// ---------------------------------------------------------------------------
// HFnNurbsSurfaceData

HFnNurbsSurfaceData::HFnNurbsSurfaceData(const HObject& data, HStatus* st)
{
    setStatus(st, setObject(data));
}
HFn::Type HFnNurbsSurfaceData::type() const
{
    return HFn::typeNurbsSurfaceData;
}

HObject HFnNurbsSurfaceData::create(HStatus* st)
{
    if (shouldFail("HFnNurbsSurfaceData::create")) {
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    // The new data object holds no surface, so surface queries on it fail until
    // HFnNurbsSurface::create is called with it as the owner.
    m_object = makeSurfaceData(nullptr);
    setStatus(st, HStatus::statusSuccess);
    return m_object;
}

// The SDK's view: H3dView.
#include "engine/ViewPicking.h"
#include "scene/Scene.h"
#include "view/ViewImage.h"

#include <hevra/H3dView.h>

using namespace hevra;

namespace {

// Writes the outcome only when the caller passed a status pointer, so every method below accepts a
// null one.
void setStatus(HStatus* st, bool ok)
{
    if (st) *st = ok ? HStatus::statusSuccess : HStatus::statusFailure;
}

}  // namespace

// ---------------------------------------------------------------------------
// H3dView

H3dView H3dView::active3dView(HStatus* st)
{
    // The handle holds only a validity flag and no view of its own: each query reads the engine's
    // active view and camera at the moment it is called.
    H3dView view;
    view.m_valid = true;
    setStatus(st, true);
    return view;
}

HStatus H3dView::getCamera(HDagPath& camera) const
{
    scene::Node* cam = engine::activeViewCamera();
    // Fails when the handle is invalid or when the engine has no active camera; on success the
    // path is filled from the camera node's handle.
    if (!m_valid || !cam) return HStatus::statusFailure;
    return HDagPath::getAPathTo(cam->handle(), camera);
}

int H3dView::portWidth(HStatus* st) const
{
    setStatus(st, m_valid);
    // An invalid handle gives 0 and a failure status; a valid one gives the active view's current
    // width.
    return m_valid ? engine::activeViewSettings().width : 0;
}

int H3dView::portHeight(HStatus* st) const
{
    setStatus(st, m_valid);
    return m_valid ? engine::activeViewSettings().height : 0;
}

bool H3dView::worldToView(const HPoint& worldPoint, short& x, short& y, HStatus* st) const
{
    geometry::ViewProjection view;
    // The projection is asked for only when the handle is valid; on failure x and y are set to 0,
    // so the caller never reads old values.
    bool ok = m_valid && engine::activeProjection(view);
    setStatus(st, ok);
    if (!ok) {
        x = y = 0;
        return false;
    }
    // The status reports only whether a projection was available; the return value reports whether
    // this point maps into the view.
    return view.worldToView(worldPoint, x, y);
}

HStatus H3dView::viewToWorld(short x, short y, HPoint& worldPoint, HVector& worldVector) const
{
    HPoint nearPoint, farPoint;
    // Built on the near/far overload: the origin is the near-clip point and the direction is the
    // unit vector pointing toward the far-clip point.
    HStatus st = viewToWorld(x, y, nearPoint, farPoint);
    if (!st) return st;
    worldPoint = nearPoint;
    worldVector = (farPoint - nearPoint).normal();
    return HStatus::statusSuccess;
}

HStatus H3dView::viewToWorld(short x, short y, HPoint& nearClipPoint, HPoint& farClipPoint) const
{
    geometry::ViewProjection view;
    if (!m_valid || !engine::activeProjection(view)) return HStatus::statusFailure;
    view.viewRay(x, y, nearClipPoint, farClipPoint);
    return HStatus::statusSuccess;
}

// Both flags are ignored; the result depends only on whether the handle is valid.
HStatus H3dView::refresh(bool, bool)
{
    return m_valid ? HStatus::statusSuccess : HStatus::statusFailure;
}

HStatus H3dView::beginXorDrawing(bool pixelProjection, bool noDepthTest, float lineWidth, LineStipplePattern stipple,
                                 const HColor& color)
{
    if (!m_valid) return HStatus::statusFailure;
    view::XorStyle style;
    style.pixelProjection = pixelProjection;
    style.noDepthTest = noDepthTest;
    style.lineWidth = lineWidth;
    style.stipple = static_cast<int>(stipple);
    style.color = color;
    const engine::ViewSettings& v = engine::activeViewSettings();
    std::string error;
    // The drawing is sized to the active view's width and height; beginXor's error text stays
    // local, so the caller sees only a failure status.
    return view::beginXor(v.width, v.height, style, &error) ? HStatus::statusSuccess : HStatus::statusFailure;
}

HStatus H3dView::endXorDrawing()
{
    if (!m_valid) return HStatus::statusFailure;
    view::endXor();
    return HStatus::statusSuccess;
}

// The SDK's view: H3dView, and HGlobal's picks from the screen.
#include "engine/ActiveView.h"
#include "engine/Selection.h"
#include "engine/Tools.h"
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/MeshShape.h"
#include "scene/SdkAccess.h"

#include <hevra/H3dView.h>
#include <hevra/HGlobal.h>
#include <hevra/HSelectionList.h>

#include <algorithm>
#include <cmath>

using namespace hevra;

namespace {

void setStatus(HStatus* st, bool ok)
{
    if (st) *st = ok ? HStatus::statusSuccess : HStatus::statusFailure;
}

}  // namespace

// ---------------------------------------------------------------------------
// H3dView

H3dView H3dView::active3dView(HStatus* st)
{
    H3dView view;
    view.m_valid = true;
    setStatus(st, true);
    return view;
}

HStatus H3dView::getCamera(HDagPath& camera) const
{
    scene::Node* cam = engine::activeViewCamera();
    if (!m_valid || !cam) return HStatus::statusFailure;
    return HDagPath::getAPathTo(cam->handle(), camera);
}

int H3dView::portWidth(HStatus* st) const
{
    setStatus(st, m_valid);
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
    bool ok = m_valid && engine::activeProjection(view);
    setStatus(st, ok);
    if (!ok) {
        x = y = 0;
        return false;
    }
    return view.worldToView(worldPoint, x, y);
}

HStatus H3dView::viewToWorld(short x, short y, HPoint& worldPoint, HVector& worldVector) const
{
    HPoint nearPoint, farPoint;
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
    view.pixelRay(x + 0.5, y + 0.5, nearClipPoint, farClipPoint);
    return HStatus::statusSuccess;
}

HStatus H3dView::refresh(bool, bool) { return m_valid ? HStatus::statusSuccess : HStatus::statusFailure; }

HStatus H3dView::beginXorDrawing(bool, bool, float, LineStipplePattern, const HColor&)
{
    return m_valid ? HStatus::statusSuccess : HStatus::statusFailure;
}

HStatus H3dView::endXorDrawing() { return m_valid ? HStatus::statusSuccess : HStatus::statusFailure; }

// ---------------------------------------------------------------------------
// HGlobal: picks from the screen

namespace {

// The mesh shapes of the hilited objects (a transform stands for its shapes).
std::vector<scene::Node*> hilitedMeshes()
{
    std::vector<scene::Node*> out;
    auto add = [&](scene::Node* n) {
        if (scene::MeshShapeNode::of(n) && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    };
    for (const engine::SelectionItem& item : engine::hilitedObjects()) {
        scene::Node* n = scene::liveNode(item.node);
        if (!n) continue;
        add(n);
        for (scene::Node* s : scene::shapesOf(n)) add(s);
    }
    return out;
}

// What a mesh pick selects in object mode: the shape's transform.
HObject objectOf(scene::Node* shape)
{
    scene::Node* parent = scene::dagParent(shape);
    return parent && !scene::MeshShapeNode::of(parent) ? parent->handle() : shape->handle();
}

HStatus pick(const engine::PickBox& box, bool point, HGlobal::ListAdjustment mode)
{
    const engine::SelectionSettings& settings = engine::selectionSettings();
    HSelectionList list;
    if (settings.mode == HGlobal::selectionModeComponent) {
        if (settings.componentMask.intersects(HSelectionMask::selectMeshEdges)) {
            for (engine::PickedEdges& picked : engine::pickEdges(hilitedMeshes(), box)) {
                HObject component = scene::makeComponent(HFn::typeMeshEdgeComponent);
                scene::componentOf(component)->elements = std::move(picked.edges);
                list.items().push_back(HSelectionList::Item{picked.shape->handle(), component});
            }
        }
    } else if (settings.objectMask.intersects(HSelectionMask::selectMeshes)) {
        if (point) {
            if (scene::Node* hit = engine::pickMeshAt(box.x0, box.y0))
                list.items().push_back(HSelectionList::Item{objectOf(hit), HObject()});
        } else {
            for (scene::Node* hit : engine::pickMeshes(box))
                list.items().push_back(HSelectionList::Item{objectOf(hit), HObject()});
        }
    }
    return HGlobal::setActiveSelectionList(list, mode);
}

}  // namespace

HStatus HGlobal::selectFromScreen(short x, short y, ListAdjustment mode, SelectionMethod)
{
    return pick(engine::PickBox{x, y, x, y}, true, mode);
}

HStatus HGlobal::selectFromScreen(short startX, short startY, short endX, short endY, ListAdjustment mode,
                                  SelectionMethod)
{
    return pick(engine::PickBox{startX, startY, endX, endY}, false, mode);
}

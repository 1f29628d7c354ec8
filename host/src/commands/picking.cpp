// HGlobal's selections by path and from the screen, and the host's select
// tool (click and marquee in the active view, Shift adds, Delete deletes the
// selection).
#include "engine/ViewPicking.h"
#include "engine/Selection.h"
#include "engine/Tools.h"
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/MeshShape.h"
#include "scene/SdkAccess.h"

#include <hevra/HDagPath.h>
#include <hevra/HGlobal.h>
#include <hevra/HSelectionList.h>

#include <algorithm>
#include <cstdlib>

using namespace hevra;

// ---------------------------------------------------------------------------
// HGlobal: single selections

HStatus HGlobal::select(const HDagPath& path, const HObject& component, ListAdjustment mode)
{
    HObject node = path.node();
    if (!hevra::scene::liveNode(node)) return HStatus::statusInvalidParameter;
    HSelectionList list;
    HStatus st = list.add(path, component);
    if (!st) return st;
    return setActiveSelectionList(list, mode);
}

HStatus HGlobal::selectCommand(const HSelectionList& list, ListAdjustment mode)
{
    return setActiveSelectionList(list, mode);
}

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
    for (const engine::SelectionItem& item : engine::hiliteList()) {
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

// ---------------------------------------------------------------------------
// The select tool

namespace {

struct SelectGesture {
    bool pressed = false, marquee = false;
    short x = 0, y = 0, toX = 0, toY = 0;
};

// Two selections of the same items in the same order (components compared
// element by element).
bool sameSelection(const std::vector<engine::SelectionItem>& a, const std::vector<engine::SelectionItem>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const engine::SelectionItem& x, const engine::SelectionItem& y) {
                          if (x.node != y.node) return false;
                          const scene::ComponentRecord* cx = scene::componentOf(x.component);
                          const scene::ComponentRecord* cy = scene::componentOf(y.component);
                          if (!cx || !cy) return !cx && !cy;
                          return cx->apiType() == cy->apiType() && cx->complete == cy->complete &&
                                 cx->elements == cy->elements;
                      });
}

// Delete takes the selection out of the scene, one undo step; with nothing
// selected it does nothing.
void deleteSelection()
{
    std::string text = "delete";
    for (const engine::SelectionItem& item : engine::activeSelection())
        for (const std::string& name : scene::selectionItemNames(item.node, item.component)) text += " " + name;
    if (text != "delete") HGlobal::executeCommand(HString(text), false, true);
}

void selectToolEvent(engine::ToolEvent kind, const HEvent::State& e)
{
    static SelectGesture g;
    if (kind == engine::ToolEvent::deleteKey) {
        if (!g.pressed) deleteSelection();
        return;
    }
    // The marquee shows from the press point to the pointer while dragged.
    auto showMarquee = [](bool on) {
        if (g.marquee != on) engine::xorMarquee(g.x, g.y, g.toX, g.toY);
        g.marquee = on;
    };
    if (kind == engine::ToolEvent::press) {
        showMarquee(false);
        g = SelectGesture{true, false, e.x, e.y, e.x, e.y};
        return;
    }
    if (kind == engine::ToolEvent::drag && g.pressed) {
        showMarquee(false);
        g.toX = e.x;
        g.toY = e.y;
        showMarquee(true);
        return;
    }
    if (kind != engine::ToolEvent::release || !g.pressed) return;
    showMarquee(false);
    g.pressed = false;
    // The tool picks objects, whatever mode the selection was left in, and
    // selects them with the select command: each pick is one undo step.
    std::vector<scene::Node*> hits;
    if (std::abs(e.x - g.x) <= 1 && std::abs(e.y - g.y) <= 1) {
        if (scene::Node* hit = engine::pickMeshAt(g.x, g.y)) hits.push_back(hit);
    } else {
        hits = engine::pickMeshes(engine::PickBox{g.x, g.y, e.x, e.y});
    }
    // A pick that leaves the selection as it was runs nothing (and records
    // no undo step).
    const std::vector<engine::SelectionItem> before = engine::activeSelection();
    std::vector<engine::SelectionItem> after = e.shift ? before : std::vector<engine::SelectionItem>{};
    std::string text = e.shift ? "select -add" : hits.empty() ? "select -cl" : "select -r";
    for (scene::Node* hit : hits) {
        text += " " + scene::liveNode(objectOf(hit))->name();
        after.push_back(engine::SelectionItem{objectOf(hit), HObject()});
    }
    if (sameSelection(engine::mergeItems(after), before)) return;
    HGlobal::executeCommand(HString(text), false, true);
}

[[maybe_unused]] const bool handlerSet = engine::setHostToolHandler("select", selectToolEvent);

}  // namespace

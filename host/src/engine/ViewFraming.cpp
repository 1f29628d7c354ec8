// Framing the selection in the active view.
#include "engine/ViewPicking.h"

#include "engine/CommandDoor.h"
#include "engine/Selection.h"
#include "scene/BuiltinNodes.h"
#include "scene/Components.h"
#include "scene/CurveShape.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "scene/MeshShape.h"
#include "scene/SdkAccess.h"
#include "scene/SurfaceShape.h"

#include <hevra/HFnCamera.h>

#include <algorithm>
#include <cmath>

namespace hevra::engine {

namespace {

// A margin round what is framed: it fills this share of the view.
constexpr double kFill = 0.9;

bool shownInView(scene::Node* node)
{
    for (scene::Node* n = node; n; n = scene::dagParent(n))
        if (!scene::isVisible(n)) return false;
    return true;
}

// The world points of a shape the view draws (a mesh that is not an
// intermediate one, a curve, a surface), only the given vertices of a mesh
// when `vertices` is set; false for other nodes.
bool addShapePoints(scene::Node* n, const std::vector<int>* vertices, std::vector<HPoint>& out)
{
    const std::vector<HPoint>* points = nullptr;
    if (scene::MeshShapeNode* mesh = scene::MeshShapeNode::of(n)) {
        if (mesh->isIntermediate() && !vertices) return false;
        points = &mesh->current().points();
    } else if (scene::CurveShapeNode* curve = scene::CurveShapeNode::of(n)) {
        points = &curve->curve().points;
    } else if (scene::SurfaceShapeNode* surface = scene::SurfaceShapeNode::of(n)) {
        if (surface->surface()) points = &surface->surface()->points;
    }
    if (!points) return false;
    const HMatrix world = scene::worldMatrix(n);
    if (vertices) {
        for (int v : *vertices)
            if (v >= 0 && static_cast<size_t>(v) < points->size()) out.push_back((*points)[static_cast<size_t>(v)] * world);
    } else {
        for (const HPoint& p : *points) out.push_back(p * world);
    }
    return true;
}

// The vertices a component of a mesh stands for.
std::vector<int> componentVertices(scene::Node* shape, const scene::ComponentRecord& c)
{
    scene::MeshShapeNode* mesh = scene::MeshShapeNode::of(shape);
    if (!mesh) return {};
    const geometry::Mesh& m = mesh->current();
    std::vector<int> elements = c.resolved(shape), out;
    switch (c.kind()) {
        case scene::ComponentKind::vertex:
            return elements;
        case scene::ComponentKind::edge:
            for (int e : elements)
                if (e >= 0 && e < m.numEdges()) out.insert(out.end(), {m.edge(e).v0, m.edge(e).v1});
            break;
        case scene::ComponentKind::face:
            for (int f : elements)
                if (f >= 0 && f < m.numFaces()) out.insert(out.end(), m.faceVertices(f), m.faceVertices(f) + m.faceSize(f));
            break;
    }
    return out;
}

// What `f` frames: the selected objects (all that is drawn below them, or
// where they are when nothing is) and components; everything the view draws
// when nothing is selected.
std::vector<HPoint> framedPoints()
{
    std::vector<HPoint> out;
    const std::vector<SelectionItem> selection = activeSelection();
    if (selection.empty()) {
        for (scene::Node* n : scene::Scene::active().nodes())
            if (n && !n->dead && shownInView(n)) addShapePoints(n, nullptr, out);
        return out;
    }
    for (const SelectionItem& item : selection) {
        scene::Node* n = scene::liveNode(item.node);
        if (!n) continue;
        if (const scene::ComponentRecord* c = scene::componentOf(item.component)) {
            std::vector<scene::Node*> shapes = scene::shapesOf(n);
            for (scene::Node* s : shapes) {
                const std::vector<int> vertices = componentVertices(s, *c);
                addShapePoints(s, &vertices, out);
            }
            continue;
        }
        bool drawn = addShapePoints(n, nullptr, out);
        for (scene::Node* below : scene::nodesBelow(n)) drawn = addShapePoints(below, nullptr, out) || drawn;
        if (!drawn && scene::isDagNode(n)) out.push_back(HPoint(0, 0, 0) * scene::worldMatrix(n));
    }
    return out;
}

}  // namespace

bool frameView(std::string* error, bool* framed)
{
    if (framed) *framed = false;
    scene::Node* camera = movableViewCamera(error);
    if (!camera) return false;
    const std::vector<HPoint> points = framedPoints();
    if (points.empty()) {
        postMessage(MessageKind::warning, "There is nothing to frame.");
        return true;
    }
    HPoint low = points[0], high = points[0];
    for (const HPoint& p : points) {
        low = HPoint(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = HPoint(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    const HPoint center((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
    HFnCamera fn(camera->handle());
    const HVector dir = fn.viewDirection(HSpace::spaceWorld).normal(), up = fn.upDirection(HSpace::spaceWorld).normal();
    const HVector right = fn.rightDirection(HSpace::spaceWorld).normal();
    const ViewSettings& v = activeViewSettings();
    const double aspect = double(v.height) / double(std::max(1, v.width));
    const double nearClip = std::max(1e-6, fn.nearClippingPlane());
    // The points round the centre in the camera's frame: across, up, deep.
    double across = 0, upward = 0, nearest = 0, spread = 0;
    for (const HPoint& p : points) {
        const HVector d = p - center;
        across = std::max(across, std::abs(d * right));
        upward = std::max(upward, std::abs(d * up));
        nearest = std::min(nearest, d * dir);
        spread = std::max(spread, d.length());
    }
    double distance = fn.centerOfInterest();
    if (fn.isOrtho()) {
        // The width shows the points across and up; the eye stays far
        // enough in front of them.
        const double width = std::max(2 * across, 2 * upward / aspect) / kFill;
        if (width > 1e-9) {
            scene::Unrecorded sdk;
            scene::writeNumbers(camera, "orthoWidth", {width});
        }
        distance = std::max(distance, 2 * nearClip - nearest + spread);
    } else if (spread > 1e-9) {
        // The nearest eye from which each point is inside the view (its
        // offset across and up within the field's share, kFill).
        const double tanAcross = std::tan(fn.horizontalFieldOfView() / 2) * kFill, tanUp = tanAcross * aspect;
        distance = 2 * nearClip - nearest;
        for (const HPoint& p : points) {
            const HVector d = p - center;
            const double deep = d * dir;
            distance = std::max({distance, std::abs(d * right) / tanAcross - deep, std::abs(d * up) / tanUp - deep});
        }
    }
    if (!fn.set(center - dir * distance, dir, up, fn.horizontalFieldOfView(), fn.aspectRatio()) ||
        !fn.setCenterOfInterest(distance)) {
        if (error) *error = "The camera could not be moved.";
        return false;
    }
    if (framed) *framed = true;
    return true;
}

}  // namespace hevra::engine

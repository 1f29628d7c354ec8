#include "engine/ViewPicking.h"

#include "engine/Engine.h"
#include "scene/BuiltinNodes.h"
#include "scene/Dag.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "engine/Selection.h"
#include "scene/Components.h"
#include "scene/SdkAccess.h"
#include "view/ViewImage.h"

#include <hevra/HFnCamera.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace hevra::engine {

namespace {

// The projected edges of one mesh, kept while nothing they depend on
// changes, bucketed in a grid of cells for small boxes.
struct ProjectedMesh {
    const geometry::Mesh* mesh = nullptr;
    int vertexCount = 0, edgeCount = 0;
    HMatrix world;
    bool culled = false;
    unsigned long generation = 0;
    std::vector<float> segments;  // x0 y0 x1 y1 per edge (NaN: not drawn)
    static constexpr int kCell = 32;
    int cellsX = 0, cellsY = 0, originX = 0, originY = 0;
    std::vector<int> cellStart, cellEdges;  // edges per cell (on-port part of each edge)
    std::vector<int> outside;               // edges reaching beyond the grid
    mutable std::vector<unsigned> stamp;
    mutable unsigned stampValue = 0;
};

struct PickCache {
    geometry::ViewCamera camera;
    std::unordered_map<const scene::Node*, ProjectedMesh> meshes;
    unsigned long generation = 1;
    int subscription = 0;
};

PickCache& cache()
{
    static PickCache* c = new PickCache;  // lives as long as the process
    return *c;
}

bool sameMatrix(const HMatrix& a, const HMatrix& b)
{
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            if (a[r][k] != b[r][k]) return false;
    return true;
}

bool sameCamera(const geometry::ViewCamera& a, const geometry::ViewCamera& b)
{
    return sameMatrix(a.cameraToWorld, b.cameraToWorld) && a.ortho == b.ortho &&
           a.horizontalFieldOfView == b.horizontalFieldOfView && a.orthoWidth == b.orthoWidth &&
           a.nearClip == b.nearClip && a.farClip == b.farClip && a.width == b.width && a.height == b.height;
}

void watchChanges()
{
    PickCache& c = cache();
    if (c.subscription) return;
    c.subscription = subscribeChanges([](const std::vector<scene::Change>& changes) {
        for (const scene::Change& ch : changes)
            if (ch.changesValues()) {
                ++cache().generation;
                return;
            }
    });
}

HPoint drawnPoint(scene::MeshShapeNode* shape, int v)
{
    return shape->current().point(v);
}

const ProjectedMesh& project(scene::Node* node, const geometry::ViewProjection& view)
{
    PickCache& c = cache();
    watchChanges();
    if (!sameCamera(c.camera, view.camera())) {
        c.meshes.clear();
        c.camera = view.camera();
    }
    auto* shape = scene::MeshShapeNode::of(node);
    const geometry::Mesh& mesh = shape->current();
    HMatrix world = scene::worldMatrix(node);
    bool culled = backfaceCulling(node) == 3;
    ProjectedMesh& p = c.meshes[node];
    if (p.mesh == &mesh && p.vertexCount == mesh.numVertices() && p.edgeCount == mesh.numEdges() &&
        p.generation == c.generation && p.culled == culled && sameMatrix(p.world, world))
        return p;
    p = ProjectedMesh{};
    p.mesh = &mesh;
    p.vertexCount = mesh.numVertices();
    p.edgeCount = mesh.numEdges();
    p.world = world;
    p.culled = culled;
    p.generation = c.generation;

    const int nv = mesh.numVertices(), ne = mesh.numEdges();
    std::vector<HPoint> cameraPoints(static_cast<size_t>(nv));
    for (int v = 0; v < nv; ++v) cameraPoints[static_cast<size_t>(v)] = view.toCamera(drawnPoint(shape, v) * world);
    std::vector<char> drawn(static_cast<size_t>(ne), culled ? 0 : 1);
    if (culled) {
        HMatrix normalMatrix = world.inverse().transpose();
        for (int f = 0; f < mesh.numFaces(); ++f) {
            HVector n = mesh.faceNormal(f) * normalMatrix;
            HPoint at = drawnPoint(shape, mesh.faceVertices(f)[0]) * world;
            if (!view.facesCamera(at, n)) continue;
            const int* edges = mesh.faceEdges(f);
            for (int k = 0; k < mesh.faceSize(f); ++k) drawn[static_cast<size_t>(edges[k])] = 1;
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    p.segments.assign(static_cast<size_t>(ne) * 4, nan);
    const int w = view.camera().width, h = view.camera().height;
    p.cellsX = (w + ProjectedMesh::kCell - 1) / ProjectedMesh::kCell;
    p.cellsY = (h + ProjectedMesh::kCell - 1) / ProjectedMesh::kCell;
    std::vector<int> counts(static_cast<size_t>(p.cellsX * p.cellsY) + 1, 0);
    auto cellOf = [](double v, int cells) {
        return std::clamp(static_cast<int>(std::floor(v / ProjectedMesh::kCell)), 0, cells - 1);
    };
    std::vector<int> range(static_cast<size_t>(ne) * 4, -1);
    for (int e = 0; e < ne; ++e) {
        if (!drawn[static_cast<size_t>(e)]) continue;
        const geometry::MeshEdge& edge = mesh.edge(e);
        double x0, y0, x1, y1;
        if (!view.projectSegment(cameraPoints[static_cast<size_t>(edge.v0)], cameraPoints[static_cast<size_t>(edge.v1)],
                                 x0, y0, x1, y1))
            continue;
        float* s = &p.segments[static_cast<size_t>(e) * 4];
        s[0] = static_cast<float>(x0), s[1] = static_cast<float>(y0), s[2] = static_cast<float>(x1),
        s[3] = static_cast<float>(y1);
        double lx = std::min(x0, x1), hx = std::max(x0, x1), ly = std::min(y0, y1), hy = std::max(y0, y1);
        if (hx < 0 || hy < 0 || lx > w || ly > h) continue;  // off the port: never under a box on it
        if (lx < -1e6 || hx > 1e6 || ly < -1e6 || hy > 1e6) {
            p.outside.push_back(e);
            continue;
        }
        int* r = &range[static_cast<size_t>(e) * 4];
        r[0] = cellOf(lx, p.cellsX), r[1] = cellOf(hx, p.cellsX), r[2] = cellOf(ly, p.cellsY),
        r[3] = cellOf(hy, p.cellsY);
        for (int cy = r[2]; cy <= r[3]; ++cy)
            for (int cx = r[0]; cx <= r[1]; ++cx) ++counts[static_cast<size_t>(cy * p.cellsX + cx)];
    }
    p.cellStart.assign(counts.size(), 0);
    for (size_t k = 1; k < counts.size(); ++k) p.cellStart[k] = p.cellStart[k - 1] + counts[k - 1];
    p.cellEdges.assign(static_cast<size_t>(p.cellStart.back()), 0);
    std::vector<int> fill(p.cellStart.begin(), p.cellStart.end() - 1);
    for (int e = 0; e < ne; ++e) {
        const int* r = &range[static_cast<size_t>(e) * 4];
        if (r[0] < 0) continue;
        for (int cy = r[2]; cy <= r[3]; ++cy)
            for (int cx = r[0]; cx <= r[1]; ++cx)
                p.cellEdges[static_cast<size_t>(fill[static_cast<size_t>(cy * p.cellsX + cx)]++)] = e;
    }
    p.stamp.assign(static_cast<size_t>(ne), 0);
    return p;
}

std::vector<int> edgesInBox(const ProjectedMesh& p, const PickBox& box, bool stopAtFirst)
{
    using geometry::ViewProjection;
    double bx0 = ViewProjection::pixelLow(std::min(box.x0, box.x1));
    double bx1 = ViewProjection::pixelHigh(std::max(box.x0, box.x1));
    double by0 = ViewProjection::pixelLow(std::min(box.y0, box.y1));
    double by1 = ViewProjection::pixelHigh(std::max(box.y0, box.y1));
    std::vector<int> out;
    auto test = [&](int e) {
        const float* s = &p.segments[static_cast<size_t>(e) * 4];
        if (std::isnan(s[0])) return false;
        return geometry::segmentTouchesBox(s[0], s[1], s[2], s[3], bx0, by0, bx1, by1);
    };
    for (int e : p.outside)
        if (test(e)) {
            out.push_back(e);
            if (stopAtFirst) return out;
        }
    if (p.cellsX > 0 && p.cellsY > 0 && bx1 >= 0 && by1 >= 0 && bx0 <= p.cellsX * ProjectedMesh::kCell &&
        by0 <= p.cellsY * ProjectedMesh::kCell) {
        if (++p.stampValue == 0) {
            std::fill(p.stamp.begin(), p.stamp.end(), 0u);
            p.stampValue = 1;
        }
        auto cell = [](double v, int cells) {
            return std::clamp(static_cast<int>(std::floor(v / ProjectedMesh::kCell)), 0, cells - 1);
        };
        int cx0 = cell(bx0, p.cellsX), cx1 = cell(bx1, p.cellsX), cy0 = cell(by0, p.cellsY), cy1 = cell(by1, p.cellsY);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx) {
                size_t k = static_cast<size_t>(cy * p.cellsX + cx);
                for (int i = p.cellStart[k]; i < p.cellStart[k + 1]; ++i) {
                    int e = p.cellEdges[static_cast<size_t>(i)];
                    if (p.stamp[static_cast<size_t>(e)] == p.stampValue) continue;
                    p.stamp[static_cast<size_t>(e)] = p.stampValue;
                    if (test(e)) {
                        out.push_back(e);
                        if (stopAtFirst) return out;
                    }
                }
            }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<scene::Node*> visibleMeshes()
{
    std::vector<scene::Node*> out;
    for (scene::Node* n : scene::Scene::active().nodes()) {
        auto* shape = scene::MeshShapeNode::of(n);
        if (!shape || shape->isIntermediate()) continue;
        bool shown = true;
        for (scene::Node* up = n; up && shown; up = scene::dagParent(up)) shown = scene::isVisible(up);
        if (shown) out.push_back(n);
    }
    return out;
}

// Nearest depth at which a mesh's faces (turned to the camera when culled)
// cover the pixel centre; infinity when none does.
double depthAt(scene::Node* node, const geometry::ViewProjection& view, double px, double py)
{
    auto* shape = scene::MeshShapeNode::of(node);
    const geometry::Mesh& mesh = shape->current();
    HMatrix world = scene::worldMatrix(node);
    bool culled = backfaceCulling(node) == 3;
    HMatrix normalMatrix = world.inverse().transpose();
    double best = std::numeric_limits<double>::infinity();
    std::vector<int> corners;
    for (int f = 0; f < mesh.numFaces(); ++f) {
        if (culled) {
            HVector n = mesh.faceNormal(f) * normalMatrix;
            if (!view.facesCamera(drawnPoint(shape, mesh.faceVertices(f)[0]) * world, n)) continue;
        }
        corners.clear();  // triangulate appends
        mesh.triangulate(f, corners);
        const int* fv = mesh.faceVertices(f);
        for (size_t k = 0; k + 2 < corners.size(); k += 3) {
            double x[3], y[3], z[3];
            bool ok = true;
            for (int j = 0; j < 3; ++j) {
                HPoint c = view.toCamera(drawnPoint(shape, fv[corners[k + static_cast<size_t>(j)]]) * world);
                ok = ok && view.cameraToPixel(c, x[j], y[j]);
                z[j] = -c.z;
            }
            if (!ok || !geometry::pointInTriangle(px, py, x[0], y[0], x[1], y[1], x[2], y[2])) continue;
            double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
            if (area == 0.0) continue;
            double b1 = ((px - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (py - y[0])) / area;
            double b2 = ((x[1] - x[0]) * (py - y[0]) - (px - x[0]) * (y[1] - y[0])) / area;
            best = std::min(best, z[0] + b1 * (z[1] - z[0]) + b2 * (z[2] - z[0]));
        }
    }
    return best;
}

}  // namespace

ViewSettings& activeViewSettings()
{
    static ViewSettings* s = new ViewSettings;  // lives as long as the process
    return *s;
}

bool setViewSize(int width, int height, std::string* error)
{
    if (width < 1 || width > 8192 || height < 1 || height > 8192) {
        if (error) *error = "The width and the height must be from 1 to 8192.";
        return false;
    }
    ViewSettings& v = activeViewSettings();
    v.width = width;
    v.height = height;
    std::string ignored;
    view::clearOverlay();
    return true;
}

bool viewPicture(geometry::Image& out, std::string* error)
{
    scene::Node* camera = activeViewCamera();
    if (!camera) {
        if (error) *error = "The scene has no camera to look through.";
        return false;
    }
    view::Highlights h;
    auto addShapes = [](scene::Node* n, std::vector<scene::Node*>& to) {
        if (!n) return;
        if (scene::MeshShapeNode::of(n)) to.push_back(n);
        for (scene::Node* s : scene::shapesOf(n))
            if (scene::MeshShapeNode::of(s)) to.push_back(s);
    };
    for (const SelectionItem& item : hiliteList()) addShapes(scene::liveNode(item.node), h.hilited);
    for (const SelectionItem& item : activeSelection()) {
        scene::Node* n = scene::liveNode(item.node);
        scene::ComponentRecord* c = scene::componentOf(item.component);
        if (!n) continue;
        if (!c) {
            addShapes(n, h.selectedObjects);
        } else if (c->kind() == scene::ComponentKind::edge) {
            std::vector<scene::Node*> shapes;
            addShapes(n, shapes);
            for (scene::Node* s : shapes) h.selectedEdges.push_back(view::Highlights::Edges{s, c->resolved(s)});
        }
    }
    const ViewSettings& v = activeViewSettings();
    return view::viewImage(scene::Scene::active(), camera, v.width, v.height, h, out, error);
}

void xorMarquee(int x0, int y0, int x1, int y1)
{
    const ViewSettings& v = activeViewSettings();
    std::string error;
    view::xorRectangle(v.width, v.height, x0, y0, x1, y1, &error);
}

bool navigateCamera(Navigation how, int dx, int dy, std::string* error)
{
    scene::Node* camera = activeViewCamera();
    scene::Node* transform = camera ? scene::dagParent(camera) : nullptr;
    if (!camera || !transform) {
        if (error) *error = "The view has no camera to move.";
        return false;
    }
    scene::Scene& sc = scene::Scene::active();
    for (const char* attribute : {"translate", "rotate"}) {
        scene::PlugRef plug;
        if (sc.findPlug(transform, attribute, &plug) && sc.isLocked(plug)) {
            if (error)
                *error = "The camera \"" + transform->name + "\" is locked: its " + attribute + " cannot change.";
            return false;
        }
    }
    HFnCamera fn(camera->handle());
    HPoint eye = fn.eyePoint(HSpace::spaceWorld);
    HVector dir = fn.viewDirection(HSpace::spaceWorld), up = fn.upDirection(HSpace::spaceWorld);
    HVector right = fn.rightDirection(HSpace::spaceWorld);
    double distance = std::max(1e-3, fn.centerOfInterest());
    HPoint center = eye + dir * distance;
    const ViewSettings& v = activeViewSettings();
    double unitsPerPixel = fn.isOrtho()
                               ? 10.0 / std::max(1, v.width)
                               : 2.0 * distance * std::tan(fn.horizontalFieldOfView() / 2.0) / std::max(1, v.width);
    auto rotate = [](const HVector& a, const HVector& axis, double angle) {
        HVector k = axis.normal();
        return a * std::cos(angle) + (k ^ a) * std::sin(angle) + k * ((k * a) * (1.0 - std::cos(angle)));
    };
    switch (how) {
        case Navigation::orbit: {
            // The side of the scene facing the camera follows the pointer.
            double yaw = -dx * 0.01, pitch = dy * 0.01;
            HVector offset = eye - center;
            offset = rotate(offset, HVector(0, 1, 0), yaw);
            right = rotate(right, HVector(0, 1, 0), yaw);
            offset = rotate(offset, right, pitch);
            up = rotate(rotate(up, HVector(0, 1, 0), yaw), right, pitch);
            eye = center + offset;
            dir = (center - eye).normal();
            break;
        }
        case Navigation::pan:
            eye = eye - right * (dx * unitsPerPixel) - up * (dy * unitsPerPixel);
            break;
        case Navigation::dolly: {
            // Right or down comes closer, left or up goes away.
            double step = std::clamp((dx - dy) * 0.01, -0.9, 0.9);
            eye = eye + (center - eye) * step;
            fn.setCenterOfInterest(std::max(1e-3, distance * (1.0 - step)));
            break;
        }
    }
    HStatus st = fn.set(eye, dir, up, fn.horizontalFieldOfView(), fn.aspectRatio());
    if (!st) {
        if (error) *error = "The camera could not be moved.";
        return false;
    }
    if (how == Navigation::orbit || how == Navigation::pan) fn.setCenterOfInterest(distance);
    return true;
}

scene::Node* activeViewCamera()
{
    scene::Scene& sc = scene::Scene::active();
    // Only a camera below a transform: the view moves and locks it there.
    auto placed = [](scene::Node* n) { return n->type && n->type->name == "camera" && scene::dagParent(n); };
    auto cameraShape = [&](scene::Node* n) -> scene::Node* {
        if (!n || n->dead) return nullptr;
        if (placed(n)) return n;
        for (scene::Node* s : scene::shapesOf(n))
            if (placed(s)) return s;
        return nullptr;
    };
    if (scene::Node* named = cameraShape(sc.findNode(activeViewSettings().camera))) return named;
    for (scene::Node* n : sc.nodes())
        if (n && !n->dead && placed(n)) return n;
    return nullptr;
}

namespace {

// Changes with each change notice that may change a value
// (Change::changesValues): the active projection is kept while it stays.
std::atomic<uint64_t> g_valuesStamp{0};

void hearChange(const scene::Change& change)
{
    if (change.changesValues()) g_valuesStamp.fetch_add(1, std::memory_order_acq_rel);
}

[[maybe_unused]] const bool g_hearsChanges = scene::watchChanges(hearChange);

uint64_t valuesStamp()
{
    return g_valuesStamp.load(std::memory_order_acquire);
}

bool workOutProjection(geometry::ViewProjection& projection)
{
    scene::Node* cam = activeViewCamera();
    if (!cam) return false;
    HFnCamera fn(cam->handle());
    geometry::ViewCamera c;
    c.cameraToWorld = scene::worldMatrix(cam);
    c.ortho = fn.isOrtho();
    c.horizontalFieldOfView = fn.horizontalFieldOfView();
    std::vector<double> width;
    if (scene::readNumbers(cam, "orthoWidth", width) && !width.empty() && width[0] > 0.0) c.orthoWidth = width[0];
    c.nearClip = fn.nearClippingPlane();
    c.farClip = fn.farClippingPlane();
    c.width = activeViewSettings().width;
    c.height = activeViewSettings().height;
    // The rows of a camera's frame may carry its transform's scale.
    for (int r = 0; r < 3; ++r) {
        HVector axis(c.cameraToWorld[r][0], c.cameraToWorld[r][1], c.cameraToWorld[r][2]);
        double len = axis.length();
        if (len > 0.0)
            for (int k = 0; k < 3; ++k) c.cameraToWorld[r][k] /= len;
    }
    projection = geometry::ViewProjection(c);
    return true;
}

}  // namespace

bool activeProjection(geometry::ViewProjection& projection)
{
    // Tools place many points on the view one call at a time: the
    // projection is kept while the view's settings and every value in the
    // scene stay the same (no change notice says otherwise).
    struct Kept {
        const scene::Scene* scene = nullptr;
        uint64_t changes = 0;
        ViewSettings settings;
        bool valid = false, found = false;
        geometry::ViewProjection projection;
    };
    thread_local Kept kept;
    const scene::Scene* sc = &scene::Scene::active();
    const ViewSettings& settings = activeViewSettings();
    const uint64_t changes = valuesStamp();
    if (kept.valid && kept.scene == sc && kept.changes == changes && kept.settings.camera == settings.camera &&
        kept.settings.width == settings.width && kept.settings.height == settings.height) {
        if (kept.found) projection = kept.projection;
        return kept.found;
    }
    const bool found = workOutProjection(projection);
    // Kept only when working it out changed nothing.
    kept.valid = valuesStamp() == changes;
    if (kept.valid) {
        kept.scene = sc;
        kept.changes = changes;
        kept.settings = settings;
        kept.found = found;
        if (found) kept.projection = projection;
    }
    return found;
}

int backfaceCulling(scene::Node* shape)
{
    std::vector<double> v;
    return scene::readNumbers(shape, "backfaceCulling", v) && !v.empty() ? static_cast<int>(v[0]) : 0;
}

std::vector<PickedEdges> pickEdges(const std::vector<scene::Node*>& shapes, const PickBox& box)
{
    std::vector<PickedEdges> out;
    geometry::ViewProjection view;
    if (!activeProjection(view)) return out;
    for (scene::Node* s : shapes) {
        if (!scene::MeshShapeNode::of(s)) continue;
        std::vector<int> edges = edgesInBox(project(s, view), box, false);
        if (!edges.empty()) out.push_back(PickedEdges{s, std::move(edges)});
    }
    return out;
}

std::vector<scene::Node*> pickMeshes(const PickBox& box)
{
    std::vector<scene::Node*> out;
    geometry::ViewProjection view;
    if (!activeProjection(view)) return out;
    double cx = (view.pixelCentre(box.x0) + view.pixelCentre(box.x1)) / 2.0;
    double cy = (view.pixelCentre(box.y0) + view.pixelCentre(box.y1)) / 2.0;
    for (scene::Node* s : visibleMeshes()) {
        if (!edgesInBox(project(s, view), box, true).empty() || std::isfinite(depthAt(s, view, cx, cy)))
            out.push_back(s);
    }
    return out;
}

scene::Node* pickMeshAt(int x, int y)
{
    geometry::ViewProjection view;
    if (!activeProjection(view)) return nullptr;
    scene::Node* best = nullptr;
    double bestDepth = std::numeric_limits<double>::infinity();
    for (scene::Node* s : visibleMeshes()) {
        double d = depthAt(s, view, view.pixelCentre(x), view.pixelCentre(y));
        if (d < bestDepth) bestDepth = d, best = s;
    }
    return best;
}

void clearPickCache()
{
    cache().meshes.clear();
    ++cache().generation;
}

}  // namespace hevra::engine

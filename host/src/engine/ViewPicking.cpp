#include "engine/ViewPicking.h"

#include "geometry/FaceTree.h"
#include "scene/BuiltinNodes.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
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
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <unordered_map>

namespace hevra::engine {

namespace {

// Which boxes of a mesh's face tree may hold points that project into a
// rectangle of the port: a box goes to camera space through the object's
// world matrix and the camera (as the points do), its depths are cut to the
// range the pick keeps, and its projection is compared with the rectangle.
// Every test errs towards entering: a box grows by far more than the
// rounding of the points' own projections, and one that is not a finite
// box is always entered.
class ScreenCull {
public:
    // The rectangle in continuous coordinates; points at depths outside
    // [nearest, farthest] do not count.
    ScreenCull(const geometry::ViewProjection& view, const HMatrix& world, double x0, double y0, double x1, double y1,
               double nearest, double farthest)
        : m_world(world),
          m_toCamera(view.worldToCamera()),
          m_ortho(view.camera().ortho),
          m_scale(view.pixelsPerUnit()),
          m_halfW(view.camera().width / 2.0),
          m_halfH(view.camera().height / 2.0),
          m_x0(x0),
          m_y0(y0),
          m_x1(x1),
          m_y1(y1),
          m_nearest(nearest),
          m_farthest(farthest)
    {}

    bool mayHold(const geometry::FaceTree::Box& box) const
    {
        constexpr double kSlack = 1e-9;
        double c[4], e[4];
        for (int a = 0; a < 3; ++a) {
            const double lo = box.lo[a], hi = box.hi[a];
            if (!std::isfinite(lo) || !std::isfinite(hi)) return true;
            c[a] = 0.5 * (lo + hi);
            e[a] = 0.5 * (hi - lo);
        }
        c[3] = 1.0, e[3] = 0.0;
        // Object to world (x, y, z and w), then world to camera.
        double wc[4], we[4], cc[3], ce[3];
        through(m_world, c, e, wc, we, 4);
        through(m_toCamera, wc, we, cc, ce, 3);
        const double xlo = cc[0] - ce[0], xhi = cc[0] + ce[0], ylo = cc[1] - ce[1], yhi = cc[1] + ce[1];
        double dlo = -(cc[2] + ce[2]), dhi = -(cc[2] - ce[2]);
        if (!std::isfinite(xlo) || !std::isfinite(xhi) || !std::isfinite(ylo) || !std::isfinite(yhi) ||
            !std::isfinite(dlo) || !std::isfinite(dhi))
            return true;
        if (dhi < m_nearest || dlo > m_farthest) return false;
        double pxlo, pxhi, pylo, pyhi;
        if (m_ortho) {
            pxlo = xlo, pxhi = xhi, pylo = ylo, pyhi = yhi;
        } else {
            dlo = std::max(dlo, m_nearest);
            if (!(dlo > 0.0)) return true;
            pxlo = std::min(xlo / dlo, xlo / dhi), pxhi = std::max(xhi / dlo, xhi / dhi);
            pylo = std::min(ylo / dlo, ylo / dhi), pyhi = std::max(yhi / dlo, yhi / dhi);
        }
        pxlo = m_halfW + m_scale * pxlo, pxhi = m_halfW + m_scale * pxhi;
        pylo = m_halfH + m_scale * pylo, pyhi = m_halfH + m_scale * pyhi;
        const double tx = kSlack * (1.0 + m_halfW + std::fabs(pxlo) + std::fabs(pxhi));
        const double ty = kSlack * (1.0 + m_halfH + std::fabs(pylo) + std::fabs(pyhi));
        return !(pxhi + tx < m_x0 || pxlo - tx > m_x1 || pyhi + ty < m_y0 || pylo - ty > m_y1);
    }

private:
    // The box of centre c and half sizes e (n = 4: x, y, z, w; w of an
    // object point is 1) through a matrix, grown by kSlack of the size of
    // the terms that make each coordinate.
    static void through(const HMatrix& m, const double* c, const double* e, double* oc, double* oe, int outputs)
    {
        constexpr double kSlack = 1e-9;
        for (int k = 0; k < outputs; ++k) {
            double centre = 0.0, half = 0.0, size = 0.0;
            for (int r = 0; r < 4; ++r) {
                centre += c[r] * m[r][k];
                half += e[r] * std::fabs(m[r][k]);
                size += std::fabs(c[r] * m[r][k]);
            }
            oc[k] = centre;
            oe[k] = half + kSlack * (size + half) + 1e-300;
        }
    }

    HMatrix m_world, m_toCamera;
    bool m_ortho;
    double m_scale, m_halfW, m_halfH;
    double m_x0, m_y0, m_x1, m_y1, m_nearest, m_farthest;
};

// The shape's mesh as drawn, with what a pick needs of its placement.
struct PickedMesh {
    const geometry::Mesh& mesh;
    HMatrix world, normalMatrix;
    bool culled;

    explicit PickedMesh(scene::Node* node)
        : mesh(scene::MeshShapeNode::of(node)->current()),
          world(scene::worldMatrix(node)),
          normalMatrix(world.inverse().transpose()),
          culled(backfaceCulling(node) == 3)
    {}
    // Faces of up to this many corners have their normals and triangles
    // worked out on the spot: a pick meets few faces, and the mesh's table of
    // kept normals and triangles, which the first pick after an edit would
    // have to make again, costs more than those few. Bigger faces (whose
    // triangles cost time growing with the square of their corners) are
    // worked out once and kept.
    static constexpr int kOnTheSpot = 16;

    // Whether face f is drawn (with culling, only faces turned to the camera).
    bool drawn(const geometry::ViewProjection& view, int f) const
    {
        if (!culled) return true;
        HVector n = (mesh.faceSize(f) <= kOnTheSpot ? mesh.faceNormal(f) : mesh.keptFaceNormal(f)) * normalMatrix;
        return view.facesCamera(mesh.point(mesh.faceVertices(f)[0]) * world, n);
    }
};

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

// Gives `leaf` the faces a pick looks at: those of the leaves of the mesh's
// face tree that `enter` lets in, or with `everyFace` every face of the mesh
// (not the tree's: the reference its answer must equal).
template <class Enter, class Leaf>
void walkFaces(const geometry::Mesh& mesh, bool everyFace, Enter&& enter, Leaf&& leaf)
{
    if (!everyFace) {
        mesh.faceTree().walk(enter, leaf);
        return;
    }
    std::vector<int> all(static_cast<size_t>(mesh.numFaces()));
    std::iota(all.begin(), all.end(), 0);
    leaf(all.data(), mesh.numFaces());
}

// What the edge picks keep of a mesh shape: the projection of each edge
// once worked out, while the mesh's geometry (the serial of its face tree),
// its world matrix and the camera stay the same, so that picking the same
// place again (the many small boxes of a stroke) projects nothing; and the
// marks that look at an edge once per pick.
struct KeptEdges {
    static constexpr unsigned kShown = 1, kFar = 2, kFlagBits = 2;  // low bits of `stamp`
    static constexpr unsigned kFlags = (1u << kFlagBits) - 1;
    struct Projected {
        float s[4];      // x0 y0 x1 y1, continuous pixels
        unsigned stamp;  // generation << kFlagBits | flags; generation 0: not worked out
        unsigned seen;   // the last pick that looked at the edge
    };
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };

    uint64_t tree = 0;
    HMatrix world;
    geometry::ViewCamera camera;
    size_t size = 0;
    unsigned generation = 0, pick = 0;
    std::unique_ptr<Projected[], Free> projected;  // zeroed pages: only those used are touched

    // Ready for a pick of this mesh as placed and seen now.
    void start(const geometry::FaceTree& faceTree, const HMatrix& placed, const geometry::ViewCamera& seenBy, int edges)
    {
        const size_t n = static_cast<size_t>(edges);
        if (!projected || size != n || generation >= (1u << (32 - kFlagBits)) - 1 || pick == ~0u) {
            projected.reset(static_cast<Projected*>(std::calloc(std::max<size_t>(n, 1), sizeof(Projected))));
            if (!projected) throw std::bad_alloc();
            size = n;
            generation = pick = 0;
        }
        if (generation == 0 || tree != faceTree.serial() || !sameMatrix(world, placed) || !sameCamera(camera, seenBy)) {
            ++generation;
            tree = faceTree.serial();
            world = placed;
            camera = seenBy;
        }
        ++pick;
    }
    // True the first time in a pick.
    bool first(int e)
    {
        unsigned& s = projected[static_cast<size_t>(e)].seen;
        if (s == pick) return false;
        s = pick;
        return true;
    }
};

std::unordered_map<const scene::Node*, KeptEdges>& keptEdgeMap()
{
    static auto* kept = new std::unordered_map<const scene::Node*, KeptEdges>;  // lives as long as the process
    return *kept;
}

KeptEdges& keptEdges(const scene::Node* node)
{
    // A few shapes' worth: picks of edges go to the hilited meshes.
    auto& kept = keptEdgeMap();
    if (kept.size() >= 8 && !kept.count(node)) kept.clear();
    return kept[node];
}

// The drawn edges of a mesh whose projection, clipped at the near plane,
// touches the box and is (at least partly) on the port, ascending; only the
// first one found with `stopAtFirst`. With `everyFace` the face tree is not
// used to skip faces (the reference the tree's answer must equal).
std::vector<int> edgesInBox(scene::Node* node, const geometry::ViewProjection& view, const PickBox& box,
                            bool stopAtFirst, bool everyFace)
{
    using geometry::ViewProjection;
    const PickedMesh pm(node);
    const geometry::Mesh& mesh = pm.mesh;
    const double bx0 = ViewProjection::pixelLow(std::min(box.x0, box.x1));
    const double bx1 = ViewProjection::pixelHigh(std::max(box.x0, box.x1));
    const double by0 = ViewProjection::pixelLow(std::min(box.y0, box.y1));
    const double by1 = ViewProjection::pixelHigh(std::max(box.y0, box.y1));
    const int w = view.camera().width, h = view.camera().height;
    // The box must reach the port, taken in whole cells of 32 pixels, unless
    // the edge's projection reaches a million pixels from it.
    constexpr int kCell = 32;
    const bool boxOnPort =
        bx1 >= 0 && by1 >= 0 && bx0 <= (w + kCell - 1) / kCell * kCell && by0 <= (h + kCell - 1) / kCell * kCell;
    const geometry::FaceTree& tree = mesh.faceTree();
    KeptEdges& kept = keptEdges(node);
    kept.start(tree, pm.world, view.camera(), mesh.numEdges());
    const unsigned now = kept.generation << KeptEdges::kFlagBits;
    auto touches = [&](int e) {
        KeptEdges::Projected& p = kept.projected[static_cast<size_t>(e)];
        if ((p.stamp & ~KeptEdges::kFlags) != now) {
            const geometry::MeshEdge& edge = mesh.edge(e);
            double x0, y0, x1, y1;
            unsigned flags = 0;
            if (view.projectSegment(view.toCamera(mesh.point(edge.v0) * pm.world),
                                    view.toCamera(mesh.point(edge.v1) * pm.world), x0, y0, x1, y1)) {
                const double lx = std::min(x0, x1), hx = std::max(x0, x1), ly = std::min(y0, y1), hy = std::max(y0, y1);
                if (!(hx < 0 || hy < 0 || lx > w || ly > h)) flags |= KeptEdges::kShown;  // on the port
                if (lx < -1e6 || hx > 1e6 || ly < -1e6 || hy > 1e6) flags |= KeptEdges::kFar;
                // As drawn: in single precision.
                p.s[0] = static_cast<float>(x0), p.s[1] = static_cast<float>(y0), p.s[2] = static_cast<float>(x1),
                p.s[3] = static_cast<float>(y1);
            }
            p.stamp = now | flags;
        }
        if (!(p.stamp & KeptEdges::kShown)) return false;
        if (!boxOnPort && !(p.stamp & KeptEdges::kFar)) return false;
        return geometry::segmentTouchesBox(p.s[0], p.s[1], p.s[2], p.s[3], bx0, by0, bx1, by1);
    };
    std::vector<int> out;
    if (!pm.culled)
        for (int e : everyFace ? geometry::FaceTree::looseEdgesOf(mesh) : tree.looseEdges(mesh))
            if (touches(e)) {
                out.push_back(e);
                if (stopAtFirst) return out;
            }
    const double nearest = view.camera().ortho ? -std::numeric_limits<double>::infinity() : view.camera().nearClip;
    const ScreenCull cull(view, pm.world, bx0, by0, bx1, by1, nearest, std::numeric_limits<double>::infinity());
    walkFaces(
        mesh, everyFace, [&](const geometry::FaceTree::Box& b) { return cull.mayHold(b); },
        [&](const int* faces, int count) {
            for (int i = 0; i < count; ++i) {
                const int f = faces[i];
                if (!pm.drawn(view, f)) continue;
                const int* edges = mesh.faceEdges(f);
                for (int k = 0, n = mesh.faceSize(f); k < n; ++k)
                    if (kept.first(edges[k]) && touches(edges[k])) {
                        out.push_back(edges[k]);
                        if (stopAtFirst) return false;
                    }
            }
            return true;
        });
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<scene::Node*> visibleMeshes()
{
    std::vector<scene::Node*> out;
    for (scene::Node* n : scene::Scene::active().nodes())
        if (scene::MeshShapeNode::of(n) && view::isDrawn(n)) out.push_back(n);
    return out;
}

// Nearest depth at which a mesh's drawn faces cover a point of the port;
// infinity when none does. `everyFace` as for edgesInBox.
double depthAt(scene::Node* node, const geometry::ViewProjection& view, double px, double py, bool everyFace)
{
    const PickedMesh pm(node);
    const geometry::Mesh& mesh = pm.mesh;
    double best = std::numeric_limits<double>::infinity();
    // cameraToPixel keeps depths within the clipping planes up to this.
    const double slack = 1e-9;
    const ScreenCull cull(view, pm.world, px, py, px, py, view.camera().nearClip * (1.0 - slack),
                          view.camera().farClip * (1.0 + slack));
    std::vector<int> split;
    auto face = [&](int f) {
        if (!pm.drawn(view, f)) return;
        const int* corners = nullptr;
        if (mesh.faceSize(f) <= PickedMesh::kOnTheSpot) {
            split.clear();
            mesh.triangulate(f, split);
            corners = split.data();
        } else {
            corners = mesh.keptTriangles(f);
        }
        const int* fv = mesh.faceVertices(f);
        for (int k = 0, n = 3 * geometry::Mesh::numTriangles(mesh.faceSize(f)); k < n; k += 3) {
            double x[3], y[3], z[3];
            bool ok = true;
            for (int j = 0; j < 3; ++j) {
                HPoint c = view.toCamera(mesh.point(fv[corners[k + j]]) * pm.world);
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
    };
    walkFaces(
        mesh, everyFace, [&](const geometry::FaceTree::Box& b) { return cull.mayHold(b); },
        [&](const int* faces, int count) {
            for (int i = 0; i < count; ++i) face(faces[i]);
            return true;
        });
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
        } else {
            std::vector<scene::Node*> shapes;
            addShapes(n, shapes);
            auto& to = c->kind() == scene::ComponentKind::edge     ? h.selectedEdges
                       : c->kind() == scene::ComponentKind::vertex ? h.selectedVertices
                                                                   : h.selectedFaces;
            for (scene::Node* s : shapes) to.push_back(view::Highlights::Elements{s, c->resolved(s)});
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

scene::Node* movableViewCamera(std::string* error)
{
    scene::Node* camera = activeViewCamera();
    scene::Node* transform = camera ? scene::dagParent(camera) : nullptr;
    if (!camera || !transform) {
        if (error) *error = "The view has no camera to move.";
        return nullptr;
    }
    scene::Scene& sc = scene::Scene::active();
    for (const char* attribute : {"translate", "rotate"}) {
        scene::PlugRef plug;
        if (sc.findPlug(transform, attribute, &plug) && sc.isLocked(plug)) {
            if (error)
                *error = "The camera \"" + transform->name() + "\" is locked: its " + attribute + " cannot change.";
            return nullptr;
        }
    }
    return camera;
}

// ln 2 / 200: 200 pixels of a dolly halve (or double) the distance.
constexpr double kDollyPerPixel = 0.0034657359027997265;

bool navigateCamera(Navigation how, int dx, int dy, std::string* error)
{
    scene::Node* camera = movableViewCamera(error);
    if (!camera) return false;
    HFnCamera fn(camera->handle());
    HPoint eye = fn.eyePoint(HSpace::spaceWorld);
    HVector dir = fn.viewDirection(HSpace::spaceWorld), up = fn.upDirection(HSpace::spaceWorld);
    HVector right = fn.rightDirection(HSpace::spaceWorld);
    double distance = std::max(1e-3, fn.centerOfInterest());
    HPoint center = eye + dir * distance;
    const ViewSettings& v = activeViewSettings();
    std::vector<double> orthoWidth;
    if (!scene::readNumbers(camera, "orthoWidth", orthoWidth) || orthoWidth.empty() || !(orthoWidth[0] > 0.0))
        orthoWidth = {10.0};
    double unitsPerPixel = fn.isOrtho()
                               ? orthoWidth[0] / std::max(1, v.width)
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
            // Right or down comes closer, left or up goes away, by a share
            // of the distance (or width) per pixel.
            const double scale = std::exp(-(dx - dy) * kDollyPerPixel);
            if (fn.isOrtho()) {
                scene::Unrecorded sdk;
                scene::writeNumbers(camera, "orthoWidth", {std::clamp(orthoWidth[0] * scale, 1e-4, 1e7)});
                return true;
            }
            const double closer = std::clamp(distance * scale, 1e-3, 1e7);
            eye = center - dir.normal() * closer;
            fn.setCenterOfInterest(closer);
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

[[maybe_unused]] const bool g_hearsChanges = scene::watchChanges({"the active view's projection", hearChange});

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

std::vector<PickedEdges> pickEdges(const std::vector<scene::Node*>& shapes, const PickBox& box, bool everyFace)
{
    std::vector<PickedEdges> out;
    geometry::ViewProjection view;
    if (!activeProjection(view)) return out;
    for (scene::Node* s : shapes) {
        if (!scene::MeshShapeNode::of(s)) continue;
        std::vector<int> edges = edgesInBox(s, view, box, false, everyFace);
        if (!edges.empty()) out.push_back(PickedEdges{s, std::move(edges)});
    }
    return out;
}

std::vector<scene::Node*> pickMeshes(const PickBox& box, bool everyFace)
{
    std::vector<scene::Node*> out;
    geometry::ViewProjection view;
    if (!activeProjection(view)) return out;
    double cx = (view.pixelCentre(box.x0) + view.pixelCentre(box.x1)) / 2.0;
    double cy = (view.pixelCentre(box.y0) + view.pixelCentre(box.y1)) / 2.0;
    for (scene::Node* s : visibleMeshes()) {
        if (!edgesInBox(s, view, box, true, everyFace).empty() || std::isfinite(depthAt(s, view, cx, cy, everyFace)))
            out.push_back(s);
    }
    return out;
}

scene::Node* pickMeshAt(int x, int y, bool everyFace)
{
    geometry::ViewProjection view;
    if (!activeProjection(view)) return nullptr;
    scene::Node* best = nullptr;
    double bestDepth = std::numeric_limits<double>::infinity();
    for (scene::Node* s : visibleMeshes()) {
        double d = depthAt(s, view, view.pixelCentre(x), view.pixelCentre(y), everyFace);
        if (d < bestDepth) bestDepth = d, best = s;
    }
    return best;
}

void clearPickCache()
{
    keptEdgeMap().clear();
}

}  // namespace hevra::engine

/*
 * Draws a scene with fixed-function OpenGL. renderScene reads the camera into a CameraView, makes
 * the shared context current, creates a framebuffer, calls drawScene and reads the image back.
 * drawScene sets up depth and projection and passes each drawn mesh shape and tessellated surface
 * to drawMesh. drawMesh batches triangles in object space, using headlight-scaled corner colours
 * and optional checker uvs, then adds edge lines. Curves follow in a second pass.
 */
#include "view/SceneDraw.h"

#include "scene/BuiltinNodes.h"
#include "scene/CurveShape.h"
#include "scene/Dag.h"
#include "geometry/Surface.h"
#include "scene/MeshShape.h"
#include "scene/SurfaceShape.h"
#include "view/Framebuffer.h"
#include "view/GLContext.h"

#include <hevra/HFnCamera.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hevra::view {

const HColor kBackground(0.22f, 0.24f, 0.28f, 1.0f);
const HColor kSurface(0.78f, 0.78f, 0.74f, 1.0f);
const HColor kCurve(0.95f, 0.75f, 0.2f, 1.0f);
const HColor kEdge(0.08f, 0.08f, 0.1f, 1.0f);

namespace {

// Accepts the camera shape itself or, for a transform, the first camera shape among its shapes;
// anything else gives null.
scene::Node* cameraShapeOf(scene::Node* node)
{
    if (scene::CameraShapeNode::of(node)) return node;
    for (scene::Node* s : scene::shapesOf(node))
        if (scene::CameraShapeNode::of(s)) return s;
    return nullptr;
}

// Walks up the DAG parents, so any hidden ancestor hides the node.
bool visibleAll(scene::Node* node)
{
    for (scene::Node* n = node; n; n = scene::dagParent(n))
        if (!scene::isVisible(n)) return false;
    return true;
}

// Triangles collected and drawn in batches.
struct Batch {
    // Positions and colours hold three floats per corner; uvs hold two per corner and are filled
    // only when textured.
    std::vector<float> positions, colors, uvs;
    bool textured = false;

    void flush()
    {
        if (positions.empty()) return;
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glColorPointer(3, GL_FLOAT, 0, colors.data());
        if (textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, uvs.data());
        }
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(positions.size() / 3));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        positions.clear();
        colors.clear();
        uvs.clear();
    }
};

// 196608 corners, or 65536 triangles. The check runs after each whole face, so a batch can
// overshoot by part of one face.
constexpr size_t kBatchCorners = 3 * 65536;

unsigned int checkerTexture()
{
    static unsigned int texture = 0;
    // The texture is cached across calls and remade when its name is no longer a texture in the
    // current context.
    if (texture && glIsTexture(texture)) return texture;
    const uint8_t light = 230, dark = 90;
    // 2 x 2 RGB texels, light on one diagonal and dark on the other. Nearest filtering and repeat
    // wrapping turn scaled uvs into sharp tiled squares.
    const uint8_t texels[2 * 2 * 3] = {light, light, light, dark, dark, dark, dark, dark, dark, light, light, light};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

void loadMatrix(const HMatrix& m)
{
    // HMatrix is row-vector with translation in row 3, which is already OpenGL's column-major
    // order, so its doubles load without a transpose.
    glLoadMatrixd(&m.matrix[0][0]);
}

void drawMesh(const geometry::Mesh& m, scene::Node* node, const CameraView& camera, const DrawOptions& options)
{
    const HMatrix world = scene::worldMatrix(node);
    // Normals go through the inverse transpose of the world matrix so that non-uniform scale keeps
    // them perpendicular to their faces.
    const HMatrix normals = world.inverse().transpose();
    glMatrixMode(GL_MODELVIEW);
    // Row vectors apply left to right: object to world, then world to eye. Positions are therefore
    // batched in object space.
    loadMatrix(world * camera.worldToEye);

    const int colorSet = m.currentColorSet();
    const int uvSet = m.numUVSets() ? m.currentUVSet() : -1;
    const bool textured = options.shading == Shading::uv;
    Batch batch;
    batch.textured = textured;
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, checkerTexture());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    // The checker's texture holds 2 x 2 squares.
    const float uvScale = kCheckerPerUnit / 2.0f;
    std::vector<int> corners;
    // Back-face culling (.bck 3): faces turned away from the camera, and
    // edges of no other face, are not drawn.
    std::vector<double> culling;
    // Culling is on only when backfaceCulling can be read and its first number is 3; edgeShown
    // gets a slot per edge only then.
    const bool culled = scene::readNumbers(node, "backfaceCulling", culling) && !culling.empty() && culling[0] == 3;
    std::vector<char> edgeShown(culled ? static_cast<size_t>(m.numEdges()) : 0, 0);
    const HMatrix eyeToWorld = camera.worldToEye.inverse();
    const HPoint eye(eyeToWorld[3][0], eyeToWorld[3][1], eyeToWorld[3][2]);
    for (int f = 0; f < m.numFaces(); ++f) {
        if (culled) {
            const HVector n = m.faceNormal(f) * normals;
            const HPoint at = m.point(m.faceVertices(f)[0]) * world;
            // Orthographic views compare the world normal with the shared view direction.
            // Perspective views use the world-space vector from the face's first vertex to the
            // eye.
            const bool facing = camera.orthographic ? n * camera.viewDirection < 0.0 : n * (eye - at) > 0.0;
            if (!facing) continue;
            // Edges of each facing face are marked so the wire pass draws only those.
            for (int k = 0; k < m.faceSize(f); ++k) edgeShown[static_cast<size_t>(m.faceEdges(f)[k])] = 1;
        }
        const double light = headlight(m.faceNormal(f) * normals, camera.viewDirection);
        const int* fv = m.faceVertices(f);
        const int start = m.faceOffset(f);
        // A face is textured only if every corner has a uv id of 0 or more in the current set;
        // otherwise it keeps kSurface and uv (0, 0).
        bool hasUVs = uvSet >= 0;
        if (textured && hasUVs)
            for (int k = 0; k < m.faceSize(f) && hasUVs; ++k)
                hasUVs = m.uvSet(uvSet).faceVertexUV[static_cast<size_t>(start + k)] >= 0;
        corners.clear();
        m.triangulate(f, corners);
        // triangulate yields indices into the face's corners, so fv[k] picks the vertex and start
        // + k the face-vertex slot for uvs and colours.
        for (int k : corners) {
            const HPoint& p = m.point(fv[k]);
            batch.positions.insert(batch.positions.end(),
                                   {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
            HColor c = kSurface;
            if (textured) {
                // White lets GL_MODULATE show the checker before the headlight scales it; colour
                // sets are ignored while textured.
                c = hasUVs ? HColor(1, 1, 1) : kSurface;
                float u = 0.0f, v = 0.0f;
                if (hasUVs) {
                    const geometry::UVSet& s = m.uvSet(uvSet);
                    const int id = s.faceVertexUV[static_cast<size_t>(start + k)];
                    u = s.u[static_cast<size_t>(id)] * uvScale;
                    v = s.v[static_cast<size_t>(id)] * uvScale;
                }
                batch.uvs.insert(batch.uvs.end(), {u, v});
            } else if (colorSet >= 0 && m.colorSet(colorSet).isSet(start + k)) {
                c = m.faceVertexColor(colorSet, start + k);
            }
            batch.colors.insert(batch.colors.end(), {static_cast<float>(c.r * light), static_cast<float>(c.g * light),
                                                     static_cast<float>(c.b * light)});
        }
        if (batch.positions.size() >= kBatchCorners * 3) batch.flush();
    }
    batch.flush();
    if (textured) glDisable(GL_TEXTURE_2D);

    // Edges use one glColor and no colour array. The polygon offset set in drawScene pushes faces
    // back so these lines pass the depth test.
    if (!options.wire) return;
    glColor3f(kEdge.r, kEdge.g, kEdge.b);
    std::vector<float> lines;
    auto flushLines = [&] {
        if (lines.empty()) return;
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, lines.data());
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() / 3));
        glDisableClientState(GL_VERTEX_ARRAY);
        lines.clear();
    };
    for (int e = 0; e < m.numEdges(); ++e) {
        if (culled && !edgeShown[static_cast<size_t>(e)]) continue;
        for (int end : {m.edge(e).v0, m.edge(e).v1}) {
            const HPoint& p = m.point(end);
            lines.insert(lines.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        }
        if (lines.size() >= kBatchCorners * 3) flushLines();
    }
    flushLines();
}

// A curve as a line: through its points for degree 1, else sampled along
// each span.
void drawCurve(scene::CurveShapeNode* shape, scene::Node* node, const CameraView& camera)
{
    const geometry::NurbsCurve& c = shape->curve();
    if (c.points.size() < 2 || c.knots.empty()) return;
    glMatrixMode(GL_MODELVIEW);
    loadMatrix(scene::worldMatrix(node) * camera.worldToEye);
    std::vector<float> line;
    // Degree 1 joins the points directly: n points give n - 1 segments. Other degrees take 16 even
    // parameter samples per span, so 4 points of degree 3 give one span and 17 points.
    const int spans = static_cast<int>(c.points.size()) - c.degree;
    const int samples = c.degree == 1 ? spans : spans * 16;
    const double u0 = c.minParam(), u1 = c.maxParam();
    for (int i = 0; i <= samples; ++i) {
        const HPoint p = c.degree == 1 ? c.points[static_cast<size_t>(i)] : c.pointAt(u0 + (u1 - u0) * i / samples);
        line.insert(line.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
    glDisable(GL_TEXTURE_2D);
    glLineWidth(2.0f);
    glColor3f(kCurve.r, kCurve.g, kCurve.b);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, line.data());
    glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(line.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
    glLineWidth(1.0f);
}

}  // namespace

double headlight(const HVector& worldNormal, const HVector& viewDirection)
{
    // l points back at the eye, and dividing by both lengths turns the dot into a cosine. A zero
    // or non-finite length product gives just kAmbient. Seen straight on, a face gets 1.0; at 60
    // degrees it gets 0.2 + 0.8 × 0.5 = 0.6.
    HVector n = worldNormal, l = -viewDirection;
    const double nl = n.length() * l.length();
    const double d = nl > 0.0 && std::isfinite(nl) ? (n * l) / nl : 0.0;
    return kAmbient + (1.0 - kAmbient) * std::abs(d);
}

bool cameraView(scene::Node* camera, CameraView& out, std::string* error)
{
    scene::Node* shape = cameraShapeOf(camera);
    if (!shape) {
        if (error) *error = "\"" + (camera ? camera->name() : std::string()) + "\" is not a camera.";
        return false;
    }
    HFnCamera fn(shape->handle());
    // The eye matrix inverts the camera shape's world matrix, even when the caller passed its
    // transform.
    out.worldToEye = scene::worldMatrix(shape).inverse();
    out.viewDirection = fn.viewDirection(HSpace::spaceWorld);
    out.orthographic = fn.isOrtho();
    out.horizontalFieldOfView = fn.horizontalFieldOfView();
    std::vector<double> width;
    // orthoWidth falls back to 10 scene units when the attribute cannot be read or is empty.
    out.orthoWidth = scene::readNumbers(shape, "orthoWidth", width) && !width.empty() ? width[0] : 10.0;
    out.nearClip = fn.nearClippingPlane();
    out.farClip = fn.farClippingPlane();
    // A far plane not beyond the near one, or NaN, becomes near × 1e6; near 0.1 gives 100000.
    if (!(out.farClip > out.nearClip)) out.farClip = out.nearClip * 1e6;
    return true;
}

bool isDrawn(scene::Node* shape)
{
    const scene::MeshShapeNode* mesh = scene::MeshShapeNode::of(shape);
    return !(mesh && mesh->isIntermediate()) && visibleAll(shape);
}

void drawScene(scene::Scene& scene, const CameraView& camera, int width, int height, const DrawOptions& options)
{
    glClearColor(kBackground.r, kBackground.g, kBackground.b, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_FLAT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glLineWidth(1.0f);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The field of view is horizontal, so the vertical extent scales by height / width. At 640 x
    // 480 with 90 degrees and near 0.1, r is 0.1 and t is 0.075.
    const double aspect = double(height) / double(width);
    if (camera.orthographic) {
        const double hw = camera.orthoWidth / 2.0, hh = hw * aspect;
        glOrtho(-hw, hw, -hh, hh, camera.nearClip, camera.farClip);
    } else {
        const double r = camera.nearClip * std::tan(camera.horizontalFieldOfView / 2.0), t = r * aspect;
        glFrustum(-r, r, -t, t, camera.nearClip, camera.farClip);
    }
    for (scene::Node* n : scene.nodes()) {
        if (!isDrawn(n)) continue;
        if (scene::MeshShapeNode* shape = scene::MeshShapeNode::of(n)) {
            drawMesh(shape->current(), n, camera, options);
        } else if (scene::SurfaceShapeNode* surface = scene::SurfaceShapeNode::of(n)) {
            // Surfaces are drawn as a grid of quads, 8 by 8 per patch, their
            // parameters as uvs.
            drawMesh(geometry::tessellate(*surface->surface(), 8), n, camera, options);
        }
    }
    // Curves are drawn after every mesh and surface, in a separate pass over all nodes.
    for (scene::Node* n : scene.nodes()) {
        scene::CurveShapeNode* curve = scene::CurveShapeNode::of(n);
        if (curve && isDrawn(n)) drawCurve(curve, n, camera);
    }
    // glFinish waits for all drawing to complete before the caller reads pixels back.
    glFinish();
}

bool renderScene(scene::Scene& scene, scene::Node* camera, int width, int height, const DrawOptions& options,
                 geometry::Image& out, std::string* error)
{
    CameraView view;
    // The camera is checked before any OpenGL work, so a bad camera fails even where no context
    // can be made.
    if (!cameraView(camera, view, error)) return false;
    if (!makeCurrent(error)) return false;
    // The framebuffer is local, so its destructor deletes the GL objects on return, after read has
    // copied the pixels.
    Framebuffer fb;
    if (!fb.create(width, height, error)) return false;
    fb.bind();
    drawScene(scene, view, width, height, options);
    out = fb.read();
    Framebuffer::unbind();
    return out.isValid();
}

}  // namespace hevra::view

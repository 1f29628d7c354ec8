/*
 * Renders the active view's picture: the scene goes into a framebuffer kept for the process,
 * highlight geometry is drawn over it, and the result is XORed pixel by pixel with a separate
 * overlay framebuffer. The overlay's buffer and drawn flag live in the one OverlayState that
 * overlay() returns, and every overlay entry point goes through ensureOverlay or checks for a
 * buffer first. Tools bracket their drawing with beginXor and endXor, which bind the overlay, set
 * XOR logic op and then undo that state; xorRectangle is the whole sequence for one outline.
 * viewImage reads the overlay through overlayImage and XORs only its RGB bytes into the scene's.
 */
#include "view/ViewImage.h"

#include "scene/Dag.h"
#include "scene/MeshShape.h"
#include "view/Framebuffer.h"
#include "view/GLContext.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <memory>

namespace hevra::view {

const HColor kHilite(0.45f, 0.85f, 1.0f);
const HColor kSelected(1.0f, 0.55f, 0.1f);

namespace {

struct OverlayState {
    std::unique_ptr<Framebuffer> buffer;
    bool drawn = false;
};

OverlayState& overlay()
{
    static auto* s = new OverlayState;  // lives as long as the process (and its context)
    return *s;
}

bool ensureOverlay(int width, int height, std::string* error)
{
    if (!makeCurrent(error)) return false;
    OverlayState& o = overlay();
    // An unchanged size returns at once so that existing strokes survive; a new or first size
    // makes the buffer again and clears it below.
    if (o.buffer && o.buffer->width() == width && o.buffer->height() == height) return true;
    if (!o.buffer) o.buffer = std::make_unique<Framebuffer>();
    if (!o.buffer->create(width, height, error)) {
        // Dropping a failed buffer makes the next call start from a fresh Framebuffer, and
        // overlayImage and clearOverlay see no overlay meanwhile.
        o.buffer.reset();
        return false;
    }
    o.buffer->bind();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Framebuffer::unbind();
    o.drawn = false;
    return true;
}

void drawEdges(scene::Node* node, const CameraView& camera, const std::vector<int>* only, const HColor& color,
               float width)
{
    scene::MeshShapeNode* shape = scene::MeshShapeNode::of(node);
    // Nodes that are not mesh shapes, or are not drawn, add nothing.
    if (!shape || !isDrawn(node)) return;
    const geometry::Mesh& m = shape->current();
    glMatrixMode(GL_MODELVIEW);
    HMatrix mv = scene::worldMatrix(node) * camera.worldToEye;
    glLoadMatrixd(&mv.matrix[0][0]);
    glColor3f(color.r, color.g, color.b);
    glLineWidth(width);
    std::vector<float> lines;
    auto edge = [&](int e) {
        // Out-of-range edge indices are skipped rather than read from the mesh.
        if (e < 0 || e >= m.numEdges()) return;
        // Each edge adds both end points, six floats, which matches the reserve of six per edge.
        for (int end : {m.edge(e).v0, m.edge(e).v1}) {
            const HPoint& p = m.point(end);
            lines.insert(lines.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        }
    };
    if (only) {
        lines.reserve(only->size() * 6);
        for (int e : *only) edge(e);
    } else {
        lines.reserve(static_cast<size_t>(m.numEdges()) * 6);
        for (int e = 0; e < m.numEdges(); ++e) edge(e);
    }
    if (lines.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, lines.data());
    // The vertex count is floats / 3: four edges give 24 floats, 8 vertices and 4 GL_LINES
    // segments.
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Selected vertices: squares in the selection colour with a dark rim.
void drawVertices(scene::Node* node, const CameraView& camera, const std::vector<int>& vertices)
{
    scene::MeshShapeNode* shape = scene::MeshShapeNode::of(node);
    if (!shape || !isDrawn(node)) return;
    const geometry::Mesh& m = shape->current();
    std::vector<float> points;
    points.reserve(vertices.size() * 3);
    for (int v : vertices) {
        if (v < 0 || v >= m.numVertices()) continue;
        const HPoint& p = m.point(v);
        points.insert(points.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
    if (points.empty()) return;
    // A square lies flat before the eye, the surface round its vertex may
    // not: each vertex comes a hundredth of its distance nearer (the same
    // pixel), so that its whole square shows where the vertex does.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // In eye space the camera looks down -z, so a positive translation moves points nearer.
    // Scaling about the eye instead keeps x/z and y/z: a point at z -200 goes to -198 on the same
    // pixel.
    if (camera.orthographic)
        glTranslated(0.0, 0.0, camera.orthoWidth * 0.01);
    else
        glScaled(0.99, 0.99, 0.99);
    HMatrix mv = scene::worldMatrix(node) * camera.worldToEye;
    glMultMatrixd(&mv.matrix[0][0]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points.data());
    // A 9-pixel square in kEdge is drawn first, then a 6-pixel one in kSelected over it, which
    // leaves a rim 1.5 pixels wide on each side.
    for (auto [size, color] : {std::pair{9.0f, kEdge}, std::pair{6.0f, kSelected}}) {
        glPointSize(size);
        glColor3f(color.r, color.g, color.b);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.size() / 3));
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    // Resetting the point size keeps later point drawing on this context at one pixel.
    glPointSize(1.0f);
}

// Selected faces: the surface tinted with the selection colour.
void drawFaces(scene::Node* node, const CameraView& camera, const std::vector<int>& faces)
{
    scene::MeshShapeNode* shape = scene::MeshShapeNode::of(node);
    if (!shape || !isDrawn(node)) return;
    const geometry::Mesh& m = shape->current();
    std::vector<float> triangles;
    std::vector<int> corners;
    for (int f : faces) {
        // Faces with fewer than three corners cannot make a triangle and are skipped.
        if (f < 0 || f >= m.numFaces() || m.faceSize(f) < 3) continue;
        corners.clear();
        m.triangulate(f, corners);
        for (int k : corners) {
            const HPoint& p = m.point(m.faceVertices(f)[k]);
            triangles.insert(triangles.end(),
                             {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        }
    }
    if (triangles.empty()) return;
    glMatrixMode(GL_MODELVIEW);
    HMatrix mv = scene::worldMatrix(node) * camera.worldToEye;
    glLoadMatrixd(&mv.matrix[0][0]);
    // At the surface's own depth (drawScene's offset), blended over it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Alpha 0.5 with this blend function gives half the surface's colour and half kSelected.
    glColor4f(kSelected.r, kSelected.g, kSelected.b, 0.5f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, triangles.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
}

}  // namespace

bool resizeOverlay(int width, int height, std::string* error)
{
    return ensureOverlay(width, height, error);
}

bool beginXor(int width, int height, const XorStyle& style, std::string* error)
{
    if (!ensureOverlay(width, height, error)) return false;
    OverlayState& o = overlay();
    o.buffer->bind();
    o.drawn = true;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (style.pixelProjection) {
        // Without pixel projection the projection stays identity, so coordinates run from -1 to 1
        // across the overlay.
        glOrtho(0, width, 0, height, -1, 1);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Integer vertices at pixel centres: glVertex2i(x, y) lands on pixel (x, y).
    if (style.pixelProjection) glTranslatef(0.5f, 0.5f, 0.0f);
    // When noDepthTest is false, depth testing is left as the context had it.
    if (style.noDepthTest) glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
    glLineWidth(std::max(1.0f, style.lineWidth));
    if (style.stipple == 0) {
        glDisable(GL_LINE_STIPPLE);
    } else {
        glEnable(GL_LINE_STIPPLE);
        // 0x5555 turns every other pixel on, giving dots; 0x0F0F gives runs of four on and four
        // off, giving dashes.
        glLineStipple(1, style.stipple == 1 ? 0x5555 : 0x0F0F);
    }
    // XOR with a channel's top bit moves it by half its range whatever its
    // value: the lines show on any colour (white would leave mid-grey
    // nearly as it was).
    auto topBit = [](float c) { return c >= 0.5f ? 128.0f / 255.0f : 0.0f; };
    // White (1,1,1) becomes 128/255 in each channel and so flips every top bit; a channel below
    // 0.5 becomes 0 and leaves that channel unchanged.
    glColor4f(topBit(style.color.r), topBit(style.color.g), topBit(style.color.b), style.color.a);
    return true;
}

void endXor()
{
    // The commands are flushed while XOR is still enabled, and then the logic op and stipple are
    // turned off so later drawing is normal.
    glFlush();
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_LINE_STIPPLE);
    Framebuffer::unbind();
}

bool xorRectangle(int width, int height, int x0, int y0, int x1, int y1, std::string* error)
{
    // The default XorStyle means pixel projection, no depth test, solid lines and white.
    if (!beginXor(width, height, XorStyle{}, error)) return false;
    // Drawing the same loop a second time XORs those pixels back to what they were, which erases
    // the marquee.
    glBegin(GL_LINE_LOOP);
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
    glEnd();
    endXor();
    return true;
}

geometry::Image overlayImage()
{
    OverlayState& o = overlay();
    std::string error;
    // With no overlay buffer, or no current context, this returns an empty image.
    if (!o.buffer || !makeCurrent(&error)) return geometry::Image();
    geometry::Image image = o.buffer->read();
    Framebuffer::unbind();
    return image;
}

void clearOverlay()
{
    OverlayState& o = overlay();
    std::string error;
    if (!o.buffer || !makeCurrent(&error)) return;
    o.buffer->bind();
    glClearColor(0, 0, 0, 0);
    // Only colour is cleared here, whereas ensureOverlay also clears depth after it makes a
    // buffer.
    glClear(GL_COLOR_BUFFER_BIT);
    Framebuffer::unbind();
    o.drawn = false;
}

bool viewImage(scene::Scene& scene, scene::Node* camera, int width, int height, const Highlights& highlights,
               geometry::Image& out, std::string* error)
{
    CameraView view;
    if (!cameraView(camera, view, error)) return false;
    if (!makeCurrent(error)) return false;
    static Framebuffer* sceneBuffer = new Framebuffer;  // kept for the process, as the context is
    Framebuffer& fb = *sceneBuffer;
    // The buffer is made again only when the requested size differs from the one it has.
    if ((fb.width() != width || fb.height() != height) && !fb.create(width, height, error)) return false;
    fb.bind();
    drawScene(scene, view, width, height, DrawOptions{});
    // drawScene leaves the camera's projection loaded.
    glDepthFunc(GL_LEQUAL);
    for (scene::Node* n : highlights.hilited) drawEdges(n, view, nullptr, kHilite, 1.0f);
    for (scene::Node* n : highlights.selectedObjects) drawEdges(n, view, nullptr, kSelected, 1.0f);
    // Faces are tinted before edges and vertices so that the tint does not cover them.
    for (const Highlights::Elements& f : highlights.selectedFaces) drawFaces(f.shape, view, f.elements);
    for (const Highlights::Elements& e : highlights.selectedEdges) drawEdges(e.shape, view, &e.elements, kSelected, 3.0f);
    for (const Highlights::Elements& v : highlights.selectedVertices) drawVertices(v.shape, view, v.elements);
    // glFinish makes sure every draw has completed before the pixels are read back.
    glFinish();
    out = fb.read();
    Framebuffer::unbind();
    if (!out.isValid()) return false;
    geometry::Image over = overlayImage();
    // An overlay that is missing or a different size is ignored, so the scene is returned alone.
    if (over.isValid() && over.width() == width && over.height() == height) {
        uint8_t* p = out.bytes();
        const uint8_t* q = over.bytes();
        const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
        // Pixels are four bytes each, RGBA. Only bytes 0 to 2 are XORed, so the scene's alpha
        // stays; a red of 200 XOR an overlay byte of 128 gives 72.
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) p[i * 4 + static_cast<size_t>(c)] ^= q[i * 4 + static_cast<size_t>(c)];
    }
    return true;
}

}  // namespace hevra::view

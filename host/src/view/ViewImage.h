// The active view's pictures: the scene drawn into a framebuffer of its own
// and an overlay framebuffer that tools draw into with logic op XOR. What
// the view shows is the scene XOR the overlay, so redrawing the scene never
// disturbs a stroke, and drawing the same lines twice leaves the overlay as
// it was. Each channel of the drawing colour counts by its top bit: white
// flips the top bit of every channel, which moves it by half its range, so
// the lines contrast with any colour under them.
//
// Overlay pixels: between beginXor and endXor (pixel projection on),
// glVertex2i(x, y) lands on pixel (x, y), (0, 0) being the bottom-left one.
#pragma once

#include "geometry/Image.h"
#include "view/SceneDraw.h"

#include <hevra/HMath.h>

#include <string>
#include <vector>

namespace hevra::view {

struct XorStyle {
    bool pixelProjection = true;
    bool noDepthTest = true;
    float lineWidth = 1.0f;
    int stipple = 0;  // 0 solid, 1 dotted, 2 dashed
    HColor color{1, 1, 1, 1};
};

// Sets the overlay's size; a new size clears it.
bool resizeOverlay(int width, int height, std::string* error);
// Starts XOR drawing into the overlay (the context current, its framebuffer
// bound and set up); false with `error` when there is no OpenGL.
bool beginXor(int width, int height, const XorStyle& style, std::string* error);
void endXor();
// Draws (or, drawn again, erases) a rectangle's outline in the overlay:
// the marquee of a selection.
bool xorRectangle(int width, int height, int x0, int y0, int x1, int y1, std::string* error);
// The overlay (RGBA, top row first); an empty image before any drawing.
geometry::Image overlayImage();
void clearOverlay();

// What a view shows besides the shaded scene.
struct Highlights {
    std::vector<scene::Node*> hilited;  // mesh shapes whose edges show hilited
    // Elements of a mesh shape: vertices, edges or faces.
    struct Elements {
        scene::Node* shape;
        std::vector<int> elements;
    };
    // Drawn in the selection colour: edges as thick lines, vertices as
    // squares with a dark rim, faces tinted; hidden where the surface is
    // in front of them.
    std::vector<Elements> selectedEdges, selectedVertices, selectedFaces;
    std::vector<scene::Node*> selectedObjects;
};
extern const HColor kHilite;
extern const HColor kSelected;

// The scene seen by `camera` with the highlights, XOR the overlay.
bool viewImage(scene::Scene& scene, scene::Node* camera, int width, int height, const Highlights& highlights,
               geometry::Image& out, std::string* error);

}  // namespace hevra::view

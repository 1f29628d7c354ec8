// Drawing the scene with legacy OpenGL: the visible mesh shapes and spline
// surfaces (as a grid of quads, their parameters as uvs) seen from a camera,
// flat shaded under a headlight (or with a checker of their current uv set),
// their edges as dark lines.
//
// Use:
//     view::DrawOptions options;             // flat, with edges
//     geometry::Image image;
//     if (!view::renderScene(scene, cameraShape, 640, 480, options, image, &error)) ...
//
// A viewport draws into its own framebuffer with drawScene. Curves are
// drawn as lines.
#pragma once

#include "geometry/Image.h"
#include "scene/Scene.h"

#include <hevra/HMath.h>

#include <string>

namespace hevra::view {

enum class Shading { flat, uv };

struct DrawOptions {
    Shading shading = Shading::flat;
    bool wire = true;
};

// Colours of a drawing (linear 0..1).
extern const HColor kBackground;    // the cleared framebuffer
extern const HColor kSurface;       // a face without colours, fully lit
extern const HColor kEdge;          // the edge lines
extern const HColor kCurve;         // curves, drawn as lines
constexpr double kAmbient = 0.2;    // the light a face seen edge-on still gets
constexpr int kCheckerPerUnit = 8;  // checker squares per uv unit

// What a camera sees: its world-to-eye matrix and projection.
struct CameraView {
    HMatrix worldToEye;
    HVector viewDirection;  // in world space
    bool orthographic = false;
    double horizontalFieldOfView = 0.0;  // radians (perspective)
    double orthoWidth = 0.0;             // scene units (orthographic)
    double nearClip = 0.1, farClip = 10000.0;
};

// The view of a camera shape (or of the transform above one); false with
// an error for anything else.
bool cameraView(scene::Node* camera, CameraView& out, std::string* error);

// The shading of a face under the headlight: kAmbient + (1 - kAmbient) *
// |normal . towards the eye|. The light comes from the eye, so the side of a
// face the eye sees is the side it lights, whichever way the face is wound.
double headlight(const HVector& worldNormal, const HVector& viewDirection);

// Whether a shape is drawn: it and every node above it visible, and not a
// mesh's intermediate shape (the mesh as it was before its history). What
// is not drawn shows no highlight either.
bool isDrawn(scene::Node* shape);

// Draws into the bound framebuffer of the current context (width x height).
void drawScene(scene::Scene& scene, const CameraView& camera, int width, int height, const DrawOptions& options);

// Makes the context and a framebuffer, draws and reads the picture back.
bool renderScene(scene::Scene& scene, scene::Node* camera, int width, int height, const DrawOptions& options,
                 geometry::Image& out, std::string* error);

}  // namespace hevra::view

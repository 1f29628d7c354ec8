// The active view: the camera it looks through and its size in pixels, its
// projection, and picking meshes and edges from the screen.
//
// Batch hosts have one view of 640 x 480 pixels looking through "eyeCam"
// (the first camera below a transform while there is none of that name; a
// camera without a transform is never looked through).
// Picking looks only at the faces whose boxes in the mesh's face tree
// (geometry/FaceTree.h, kept with the mesh until it changes) can reach the
// pixel or the box picked, so that a pick costs about the faces it meets.
#pragma once

#include "geometry/Image.h"
#include "geometry/ViewProjection.h"

#include <hevra/HObject.h>
#include <hevra/HStatus.h>

#include <string>
#include <vector>

namespace hevra::scene {
class Node;
}

namespace hevra::engine {

struct ViewSettings {
    std::string camera = "eyeCam";  // the camera's transform or shape
    int width = 640, height = 480;
};
ViewSettings& activeViewSettings();
// A new size (1 to 8192 pixels a side) clears the view's overlay.
bool setViewSize(int width, int height, std::string* error);
// What the view shows: the scene (hilited meshes' edges and the selected
// objects and edges in their colours) XOR the overlay. False with `error`
// when it cannot be drawn.
bool viewPicture(geometry::Image& out, std::string* error);

// Moving the view's camera with the mouse: orbiting round its centre of
// interest (the scene's near side follows the pointer), panning, dollying
// (right or down comes closer; each pixel takes the same share of the
// distance to the centre of interest, so 200 pixels halve it, near or far;
// an orthographic camera narrows its width instead); dx, dy in pixels, dy
// upwards. Refused (false, with `error`) while its transform's translate or
// rotate is locked.
enum class Navigation { orbit, pan, dolly };
bool navigateCamera(Navigation how, int dx, int dy, std::string* error);
// Frames the selection (objects with all that is drawn below them, and
// components), or everything the view draws when nothing is selected: the
// camera keeps its direction, looks at the middle of their box (its centre
// of interest there) and comes as close as shows them all with a margin (an
// orthographic camera takes the width that does). Nothing to frame: a
// warning, nothing moves, `framed` false. Refused like navigateCamera.
bool frameView(std::string* error, bool* framed = nullptr);
// The camera shape of the view when its transform may move (translate and
// rotate unlocked); nullptr with `error` otherwise.
scene::Node* movableViewCamera(std::string* error);

// Draws a marquee's outline into the view's overlay in XOR (drawn again, it
// is erased).
void xorMarquee(int x0, int y0, int x1, int y1);

// The camera shape the view looks through (nullptr when the scene has none).
scene::Node* activeViewCamera();
// The view's projection; false when it has no camera.
bool activeProjection(geometry::ViewProjection& projection);

// A box pick: view pixels, corners in any order, both inclusive.
struct PickBox {
    int x0, y0, x1, y1;
};
struct PickedEdges {
    scene::Node* shape;
    std::vector<int> edges;  // ascending
};
// The edges of `shapes` (mesh shapes) whose projection, clipped at the near
// plane, touches the box (and the port); with `.bck` 3 on a shape only
// edges of its faces turned to the camera. Shapes without any are left out.
// `everyFace` (in these three): look at every face rather than skip those
// the face tree rules out; the answer is the same (tests compare them).
std::vector<PickedEdges> pickEdges(const std::vector<scene::Node*>& shapes, const PickBox& box, bool everyFace = false);
// Visible mesh shapes whose drawn faces or edges touch the box.
std::vector<scene::Node*> pickMeshes(const PickBox& box, bool everyFace = false);
// The nearest visible mesh shape whose drawn faces cover the pixel.
scene::Node* pickMeshAt(int x, int y, bool everyFace = false);

// The `.bck` value of a mesh shape (0 when it has none).
int backfaceCulling(scene::Node* shape);

// Lets go of the picks' scratch memory (tests and benchmarks).
void clearPickCache();

}  // namespace hevra::engine

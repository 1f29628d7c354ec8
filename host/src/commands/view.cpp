// Built-in commands that draw the scene: renderScene.
#include "commands/Builtins.h"
#include "geometry/Image.h"
#include "scene/Dag.h"
#include "view/SceneDraw.h"

#include <algorithm>
#include <cctype>

namespace hevra::commands {

namespace {

// The upper bound for each side of -size. A side of 8192 is accepted, and 8193 fails.
constexpr int kMaxSize = 8192;

// renderScene -file PATH [-camera CAM] [-size W H] [-shading flat|uv]
// [-wire BOOL]: draws the visible meshes as CAM (default eyeCam) sees them
// into a W x H (default 640 x 480) picture and writes it (png, jpg, tif).
// Changes nothing in the scene.
const CommandSyntax kRenderScene{
    "draws the visible meshes as a camera sees them and writes the picture; gives the path",
    "-file PATH [flags]",
    {
        {"f", "file", "path", "the picture to write: .png, .jpg or .tif"},
        {"cam", "camera", "name", "the camera (default eyeCam)"},
        {"s", "size", "int int", "width and height in pixels, 1 to 8192 (default 640 480)"},
        {"sh", "shading", "string", "flat (the default) or uv: the uv checker"},
        {"w", "wire", "bool", "draw the edges as dark lines (default true)"},
    }};

// Checks every argument before drawing anything, and writes the file only after the drawing
// succeeds. Because of that, a bad flag never leaves a partial picture behind. On success the
// result is the path.
bool renderScene(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (!f.has("file") || f.text("file").empty()) return c.fail("Give the image file with -file.");
    if (!f.objects.empty()) return c.fail("Unexpected argument \"" + f.objects[0].toString() + "\".");
    const std::string path = f.text("file");
    std::string format = geometry::Image::formatOf(path);
    // The file format is taken from the path, and only the three formats named here pass. This
    // check comes before any drawing.
    if (format != "png" && format != "jpeg" && format != "tiff")
        return c.fail("Write the picture as .png, .jpg or .tif, not \"" + path + "\".");
    // Without -size the picture is 640 by 480. "-size 0 100" fails here, and so does a width of
    // 9000.
    int width = 640, height = 480;
    if (f.has("size")) {
        if (!toInt(c, f.value("size", 0), "-size", width) || !toInt(c, f.value("size", 1), "-size", height))
            return false;
        if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
            return c.fail("-size must be 1 to " + std::to_string(kMaxSize) + " pixels each way.");
    }
    view::DrawOptions options;
    if (f.has("shading")) {
        const std::string s = f.text("shading");
        if (s == "uv")
            options.shading = view::Shading::uv;
        else if (s != "flat")
            return c.fail("-shading must be flat or uv, not \"" + s + "\".");
    }
    // The -wire value is converted straight into options.wire. Without the flag, the default of
    // DrawOptions stays.
    if (f.has("wire") && !toBool(c, f.value("wire"), "-wire", options.wire)) return false;
    const std::string cameraName = f.has("camera") ? f.text("camera") : std::string("eyeCam");
    // Any node found under that name in the active scene is passed on, and view::renderScene
    // decides whether it can draw through it.
    scene::Node* camera = activeScene().findNode(cameraName);
    if (!camera) return c.fail("No camera \"" + cameraName + "\".");
    geometry::Image image;
    std::string error;
    if (!view::renderScene(activeScene(), camera, width, height, options, image, &error)) return c.fail(error);
    if (!image.write(path, "", &error)) return c.fail(error);
    c.result = lang::Value(path);
    return true;
}

// Registers renderScene under the group "view" when static objects are initialised.
[[maybe_unused]] const bool registered = engine::addBuiltins("view", {
                                                                         {"renderScene", renderScene, kRenderScene},
                                                                     });

}  // namespace

}  // namespace hevra::commands

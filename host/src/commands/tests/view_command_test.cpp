// renderScene: the scene drawn offscreen and written as a picture.
#include "testing/EngineFixture.h"

#include "geometry/Image.h"
#include "scene/Hooks.h"
#include "view/SceneDraw.h"

#include <cmath>
#include <cstdio>

using namespace hevra::testing;

namespace {

class RenderScene : public EngineTest {
protected:
    std::string path(const std::string& name) const { return ::testing::TempDir() + "renderScene_" + name; }
};

int byte(float v)
{
    return static_cast<int>(std::lround(v * 255.0f));
}

TEST_F(RenderScene, CubeFromTheTopCamera)
{
    ASSERT_TRUE(run("meshCube -w 4 -h 1 -d 4 -n box").ok);
    const std::string file = path("top.png");
    Ran r = run("renderScene -file \"" + file + "\" -camera topCam -size 200 100");
    ASSERT_TRUE(r.ok) << r.error;
    hevra::geometry::Image image;
    std::string error;
    ASSERT_TRUE(hevra::geometry::Image::readPng(file, image, &error)) << error;
    ASSERT_EQ(image.width(), 200);
    ASSERT_EQ(image.height(), 100);
    // The top faces the camera: lit fully, the surface colour. The corners
    // lie outside the box (10 units across the view, the box 4).
    const HColor face = hevra::view::kSurface, back = hevra::view::kBackground;
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_NEAR(byte(image.channel(100, 50, ch)), byte(face[ch]), 1) << ch;
        EXPECT_NEAR(byte(image.channel(0, 0, ch)), byte(back[ch]), 1) << ch;
        EXPECT_NEAR(byte(image.channel(199, 99, ch)), byte(back[ch]), 1) << ch;
    }
    // The box spans 4 of the 10 units across: 80 pixels around the centre.
    EXPECT_NEAR(byte(image.channel(62, 50, 0)), byte(face.r), 1);
    EXPECT_NEAR(byte(image.channel(57, 50, 0)), byte(back.r), 1);
    // Hidden and intermediate shapes are not drawn.
    for (const char* hide : {"setAttr box.visibility 0", "setAttr box.visibility 1; setAttr boxShape.intermediate 1"}) {
        ASSERT_TRUE(run(hide).ok) << hide;
        ASSERT_TRUE(run("renderScene -file \"" + file + "\" -camera topCam -size 200 100").ok) << hide;
        ASSERT_TRUE(hevra::geometry::Image::readPng(file, image, &error)) << error;
        EXPECT_NEAR(byte(image.channel(100, 50, 0)), byte(back.r), 1) << hide;
    }
    // The uv checker and no edges: a picture is written too.
    const std::string uv = path("uv.jpg");
    ASSERT_TRUE(run("renderScene -file \"" + uv + "\" -shading uv -wire false").ok);
    hevra::geometry::Image::Header header;
    ASSERT_TRUE(hevra::geometry::Image::readHeader(uv, header, &error)) << error;
    EXPECT_EQ(header.width, 640);
    EXPECT_EQ(header.format, "jpeg");
    std::remove(file.c_str());
    std::remove(uv.c_str());
}

// The headlight lights a face on the side the camera sees, whichever way its
// normal points: a plane turned over is drawn as bright as the right way up
// (flat polygons wound either way, such as seven-segment digits, read alike).
TEST_F(RenderScene, FacesAreLitOnTheSideTheCameraSees)
{
    ASSERT_TRUE(run("meshPlane -w 4 -h 4 -n floor").ok);
    const std::string file = path("turned.png");
    hevra::geometry::Image image;
    std::string error;
    for (const char* rotate : {"0", "180"}) {
        ASSERT_TRUE(run(std::string("setAttr floor.rotateX ") + rotate).ok);
        ASSERT_TRUE(run("renderScene -file \"" + file + "\" -camera topCam -size 100 100 -wire false").ok);
        ASSERT_TRUE(hevra::geometry::Image::readPng(file, image, &error)) << error;
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(byte(image.channel(50, 50, ch)), byte(hevra::view::kSurface[ch]), 1) << rotate << " " << ch;
    }
    std::remove(file.c_str());
}

TEST_F(RenderScene, BadInputIsRefused)
{
    ASSERT_TRUE(run("meshCube -n box").ok);
    const std::string file = path("bad.png");
    const std::vector<std::pair<std::string, std::string>> table = {
        {"renderScene", "-file"},
        {"renderScene -file \"" + file + "\" -camera nobody", "No camera \"nobody\""},
        {"renderScene -file \"" + file + "\" -camera box", "not a camera"},
        {"renderScene -file \"" + file + "\" -size 0 10", "-size must be 1 to 8192"},
        {"renderScene -file \"" + file + "\" -size 8193 10", "-size must be 1 to 8192"},
        {"renderScene -file \"" + file + "\" -shading smooth", "flat or uv"},
        {"renderScene -file \"" + file + "\" -wire maybe", "-wire"},
        {"renderScene -file \"" + path("bad.bmp") + "\"", ".png, .jpg or .tif"},
    };
    for (const auto& [text, message] : table) {
        Ran r = run(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_NE(r.error.find(message), std::string::npos) << text << ": " << r.error;
    }
    FILE* f = std::fopen(file.c_str(), "rb");
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
}

TEST_F(RenderScene, WithoutOpenGLAClearErrorAndNoFile)
{
    ASSERT_TRUE(run("meshCube -n box").ok);
    const std::string file = path("nogl.png");
    std::remove(file.c_str());
    hevra::hooks::arm("GLContext::makeCurrent", 1, 1000);
    Ran r = run("renderScene -file \"" + file + "\" -camera topCam -size 64 32");
    const int calls = hevra::hooks::callsSeen("GLContext::makeCurrent");
    hevra::hooks::disarmAll();
    EXPECT_FALSE(r.ok);
    EXPECT_GE(calls, 1);
    EXPECT_NE(r.error.find("OpenGL is not available"), std::string::npos) << r.error;
    FILE* f = std::fopen(file.c_str(), "rb");
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
    // With OpenGL back the same text draws and writes the picture.
    r = run("renderScene -file \"" + file + "\" -camera topCam -size 64 32");
    ASSERT_TRUE(r.ok) << r.error;
    hevra::geometry::Image image;
    std::string error;
    ASSERT_TRUE(hevra::geometry::Image::readPng(file, image, &error)) << error;
    EXPECT_EQ(image.width(), 64);
    EXPECT_EQ(image.height(), 32);
    std::remove(file.c_str());
}

}  // namespace

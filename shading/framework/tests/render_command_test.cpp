// The renderTexture command run as command text: texture nodes rendered to
// image files through the host's per-sample evaluation path.
#include "textureHostTest.h"

#include "engine/Engine.h"
#include "geometry/Image.h"

#include <hevra/HGlobal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace texhost {
namespace {

// Each name gets a file prefix inside the test temp folder, so these images sit apart from other
// output written there.
std::string tempPath(const std::string& name)
{
    return testing::TempDir() + "renderTexture_" + name;
}

// Reads the whole file as raw bytes; a file that is missing or cannot be opened gives an empty
// string.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Turns a sampled value into the 0–255 byte that the image is compared against. NaN and values at
// or below 0 give 0, because the negated test also catches NaN. Values of 1 and above give 255,
// and the rest are rounded: 0.5 gives 127.5, which becomes 128.
int toByte(float v)
{
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<int>(std::lround(v * 255.0f));
}

class RenderCommand : public testing::Test {
protected:
    // Before each test, plug-ins are looked up in both test plug-in folders, so the plug-ins the
    // tests load are found there.
    void SetUp() override { hevra::engine::plugins().setSearchPath({HEVRA_TEST_PLUGIN_DIR, HEVRA_TESTPLUGINS_DIR}); }
    HStatus run(const std::string& text) { return HGlobal::executeCommand(text); }
};

// Left half outColor, right half outAlpha as grey, row 0 at v = 1; each
// pixel the node's value at its centre.
TEST_F(RenderCommand, TwoDimensionalSwatch)
{
    PluginScope p("shellArcs");
    ASSERT_TRUE(p.loaded()) << p.error();
    ASSERT_TRUE(run("createNode scallop -n swatch; setAttr swatch.uFrequency 2; setAttr swatch.vFrequency 3;"));
    const std::string path = tempPath("scallop.png");
    std::remove(path.c_str());
    HString result;
    ASSERT_TRUE(HGlobal::executeCommand("renderTexture swatch -file \"" + path + "\" -resolution 16", result));
    EXPECT_EQ(result, HString(path));
    hevra::geometry::Image image;
    std::string error;
    ASSERT_TRUE(hevra::geometry::Image::readPng(path, image, &error)) << error;
    // The image is twice as wide as the resolution: 16 colour columns, then 16 alpha columns.
    ASSERT_EQ(image.width(), 32);
    ASSERT_EQ(image.height(), 16);
    Node* n = hevra::scene::Scene::active().findNode("swatch");
    Sampler s(n);
    ASSERT_TRUE(s.ok());
    int differing = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            s.clearOverrides();
            // Each sample is taken at a pixel centre, with rows flipped. For x = 0, u = 0.5/16 =
            // 0.03125, and row 0 gives v = 1 - 0.03125 = 0.96875.
            s.setFloat2("uvCoord", (x + 0.5f) / 16.0f, 1.0f - (y + 0.5f) / 16.0f);
            ASSERT_TRUE(s.run());
            const Result r = s.result();
            // Mismatches are counted rather than failing at the first one. Red and blue are
            // checked on the left half, and alpha is checked against the red channel of the pixel
            // 16 columns to the right.
            differing += toByte(r.r) != std::lround(image.channel(x, y, 0) * 255.0f);
            differing += toByte(r.b) != std::lround(image.channel(x, y, 2) * 255.0f);
            differing += toByte(r.alpha) != std::lround(image.channel(16 + x, y, 0) * 255.0f);
        }
    EXPECT_EQ(differing, 0);
}

// A 3D texture over the plane z = depth; the same file from 1 and 8 threads.
TEST_F(RenderCommand, SolidSliceSameOnAnyThreadCount)
{
    PluginScope p("oxideBloom");
    ASSERT_TRUE(p.loaded()) << p.error();
    ASSERT_TRUE(run("createNode corrosion -n rust;"));
    const std::string one = tempPath("one.png"), eight = tempPath("eight.png");
    ASSERT_TRUE(run("renderTexture rust -file \"" + one + "\" -resolution 24 -depth 0.3 -threads 1"));
    // This is the same render written with the short flags, so it also checks that -f, -res, -d
    // and -t mean the same as the long names.
    ASSERT_TRUE(run("renderTexture rust -f \"" + eight + "\" -res 24 -d 0.3 -t 8"));
    const std::string a = fileBytes(one), b = fileBytes(eight);
    EXPECT_FALSE(a.empty());
    // Byte-equal files show that spreading the render over 8 threads changes no pixel.
    EXPECT_EQ(a, b);
    hevra::geometry::Image image;
    ASSERT_TRUE(hevra::geometry::Image::readPng(one, image));
    // The corner pixel (x = 0, row 0) is the point (-1 + 1/24, 1 - 1/24, 0.3).
    Node* n = hevra::scene::Scene::active().findNode("rust");
    Sampler s(n);
    s.setBool("local", true);
    s.setFloat3("refPointObj", -1.0f + 1.0f / 24.0f, 1.0f - 1.0f / 24.0f, 0.3f);
    ASSERT_TRUE(s.run());
    // Pixel (0, 0) holds green, and pixel (24, 0), the first alpha column, holds alpha; both must
    // match the sampler at the corner point.
    EXPECT_EQ(std::lround(image.channel(0, 0, 1) * 255.0f), toByte(s.result().g));
    EXPECT_EQ(std::lround(image.channel(24, 0, 0) * 255.0f), toByte(s.result().alpha));
}

TEST_F(RenderCommand, RefusesBadArguments)
{
    PluginScope p("shellArcs"), other("testNodes");
    ASSERT_TRUE(p.loaded()) << p.error();
    ASSERT_TRUE(other.loaded()) << other.error();
    // testMix has uvCoord and outColor but is not classified as a texture.
    ASSERT_TRUE(run("createNode scallop -n tile; createNode testMix -n notTexture;"));
    const std::string path = tempPath("refused.png");
    std::remove(path.c_str());
    const char* refused[] = {
        "renderTexture tile",                        // no file
        "renderTexture -file \"x.png\"",             // no node
        "renderTexture missing -file \"x.png\"",     // no such node
        "renderTexture notTexture -file \"x.png\"",  // not a texture
        "renderTexture tile -file \"x.bmp\"",        // unknown format
        "renderTexture tile -file \"x.png\" -resolution 0",
        "renderTexture tile -file \"x.png\" -threads 0",
        "renderTexture tile -file \"x.png\" -depth many",
        "renderTexture tile -file \"/no/such/folder/x.png\"",  // cannot write
    };
    for (const char* text : refused) {
        // Messages are cleared before each command, so an error left by an earlier command cannot
        // pass the check for this one.
        hevra::engine::clearMessages();
        EXPECT_FALSE(run(text)) << text;
        bool reported = false;
        for (const auto& m : hevra::engine::messages())
            reported = reported || m.kind == hevra::engine::MessageKind::error;
        EXPECT_TRUE(reported) << text;
    }
    EXPECT_TRUE(fileBytes(path).empty());
}

}  // namespace
}  // namespace texhost

// renderShader and contactSheet run as command text: surface shaders loaded
// as plug-ins and rendered on a lit sphere, images tiled into a sheet, each
// file read back.
#include "testing/EngineFixture.h"

#include "commands/Render.h"
#include "geometry/Image.h"
#include "scene/Scene.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

using namespace hevra;
using namespace hevra::testing;
using lang::Value;

namespace {

std::string tempPath(const std::string& name)
{
    return ::testing::TempDir() + "renderCommand_" + name;
}

bool exists(const std::string& path)
{
    return std::ifstream(path).good();
}

std::string num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

int toByte(double v)
{
    if (!(v > 0.0)) return 0;
    if (v >= 1.0) return 255;
    return static_cast<int>(std::lround(v * 255.0));
}

int byteAt(const geometry::Image& image, int x, int y, int c)
{
    return static_cast<int>(std::lround(image.channel(x, y, c) * 255.0f));
}

int sum(const geometry::Image& image, int x, int y)
{
    return byteAt(image, x, y, 0) + byteAt(image, x, y, 1) + byteAt(image, x, y, 2);
}

geometry::Image readBack(const std::string& path)
{
    geometry::Image image;
    std::string error;
    EXPECT_TRUE(geometry::Image::readPng(path, image, &error)) << error;
    return image;
}

class RenderShader : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(run("loadPlugin dermalSurface; loadPlugin spectralSheen").ok);
    }
    // The node's light elements as stored: logical indices and values.
    static std::pair<std::vector<int>, std::vector<double>> storedLights(const std::string& name)
    {
        scene::Node* n = scene::Scene::active().findNode(name);
        const scene::Attribute* a = n->type->findAttribute("lightDataArray");
        const scene::ArrayValue& v = n->values().arrays[static_cast<size_t>(a->arrayIndex)];
        return {v.indices, v.words};
    }
};

// A diffuse light from one side brightens that side of the sphere; the
// corners are the background (grey 0.2), and without lights the sphere is
// black (the shader's reflected colour is black by default).
TEST_F(RenderShader, LitSideIsBrighterAndBackgroundIsGrey)
{
    value("createNode DermalSurface -n skin");
    const struct {
        const char* light;
        int brighterX, darkerX;  // on the middle row of a 48 x 48 image
    } cases[] = {
        {"-light 1 0 0.2 1 1 1 0 1 0", 38, 10},
        {"-light -1 0 0.2 1 1 1 0 1 0", 10, 38},
    };
    const std::string path = tempPath("side.png");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.light);
        ASSERT_TRUE(run("renderShader skin -file \"" + path + "\" -resolution 48 " + k.light).ok);
        const geometry::Image image = readBack(path);
        ASSERT_EQ(image.width(), 48);
        ASSERT_EQ(image.height(), 48);
        EXPECT_GT(sum(image, k.brighterX, 24), sum(image, k.darkerX, 24) + 60);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(byteAt(image, 0, 0, c), 51);
            EXPECT_EQ(byteAt(image, 47, 47, c), 51);
        }
    }
    ASSERT_TRUE(run("renderShader skin -file \"" + path + "\" -resolution 48").ok);
    const geometry::Image dark = readBack(path);
    EXPECT_EQ(sum(dark, 24, 24), 0);
    EXPECT_EQ(sum(dark, 10, 24), 0);
    EXPECT_EQ(byteAt(dark, 0, 24, 0), 51);
}

// The middle pixel of an odd-sized image sees the sphere head-on: point
// (0, 0, -2), normal (0, 0, 1), tangents along x and y. Its colour is what
// the node computes there with the given lights (direction normalised) set
// as attributes; the lights' order and flags reach the node.
TEST_F(RenderShader, PixelIsWhatTheNodeComputesThere)
{
    value("createNode DermalSurface -n skin; createNode SpectralSheen -n sheen");
    for (const char* node : {"skin", "sheen"}) {
        SCOPED_TRACE(node);
        const std::string n = node;
        const std::string path = tempPath(n + "_middle.png");
        ASSERT_TRUE(run("renderShader " + n + " -file \"" + path +
                        "\" -resolution 9 -light 0 0 5 0.3 0.2 0.1 true false false -light 2 2 2 0.8 0.6 0.4 0 1 1")
                        .ok);
        const geometry::Image image = readBack(path);
        const double k = 1.0 / std::sqrt(3.0);
        ASSERT_TRUE(
            run("setAttr " + n + ".lightDataArray[0].lightDirection 0 0 1; setAttr " + n +
                ".lightDataArray[0].lightIntensity 0.3 0.2 0.1; setAttr " + n +
                ".lightDataArray[0].lightAmbient 1; setAttr " + n + ".lightDataArray[0].lightDiffuse 0; setAttr " + n +
                ".lightDataArray[1].lightDirection " + num(k) + " " + num(k) + " " + num(k) + "; setAttr " + n +
                ".lightDataArray[1].lightIntensity 0.8 0.6 0.4; setAttr " + n +
                ".lightDataArray[1].lightAmbient 0; setAttr " + n + ".lightDataArray[1].lightSpecular 1; setAttr " + n +
                ".pointCamera 0 0 -2; setAttr " + n + ".normalCamera 0 0 1; setAttr " + n +
                ".tangentUCamera 1 0 0; setAttr " + n + ".tangentVCamera 0 1 0")
                .ok);
        const std::vector<double> rgb = value("getAttr " + n + ".outColor").floatArray();
        ASSERT_EQ(rgb.size(), 3u);
        EXPECT_GT(rgb[0] + rgb[1] + rgb[2], 0.05);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(byteAt(image, 4, 4, c), toByte(rgb[static_cast<size_t>(c)]), 1) << c;
    }
}

// The node keeps its own light elements (a sparse one here) and its values;
// nothing goes on the undo queue.
TEST_F(RenderShader, LeavesTheNodesLightsAsTheyWere)
{
    value("createNode DermalSurface -n skin");
    ASSERT_TRUE(run("setAttr skin.lightDataArray[3].lightIntensity 0.1 0.2 0.3").ok);
    ASSERT_TRUE(run("setAttr skin.lightDataArray[3].lightDirection 0 1 0").ok);
    const auto before = storedLights("skin");
    const Value colour = value("getAttr skin.outColor");
    const std::vector<std::string> queue = engine::undoQueue();
    const std::string path = tempPath("kept.png");
    ASSERT_TRUE(
        run("renderShader skin -file \"" + path + "\" -res 16 -l 1 1 1 1 1 1 1 1 1 -l 0 0 1 2 2 2 0 1 0 -t 3").ok);
    EXPECT_EQ(storedLights("skin"), before);
    ASSERT_EQ(before.first, std::vector<int>{3});
    EXPECT_EQ(value("getAttr skin.outColor"), colour);
    EXPECT_EQ(engine::undoQueue(), queue);
}

// The same file from one thread and from eight.
TEST_F(RenderShader, SameImageOnAnyThreadCount)
{
    value("createNode SpectralSheen -n sheen");
    const std::string one = tempPath("one.png"), eight = tempPath("eight.png");
    const std::string lights = " -resolution 40 -light 0 0 1 0.2 0.2 0.2 1 0 0 -light -1 1 1 1 1 1 0 1 1";
    ASSERT_TRUE(run("renderShader sheen -file \"" + one + "\" -threads 1" + lights).ok);
    ASSERT_TRUE(run("renderShader sheen -file \"" + eight + "\" -threads 8" + lights).ok);
    const geometry::Image a = readBack(one), b = readBack(eight);
    ASSERT_EQ(a.width(), 40);
    ASSERT_EQ(b.width(), 40);
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c) differing += byteAt(a, x, y, c) != byteAt(b, x, y, c);
    EXPECT_EQ(differing, 0);
}

// Refused with a clear error; no file written, the node's lights unchanged.
TEST_F(RenderShader, RefusesBadArguments)
{
    value("createNode DermalSurface -n skin; createNode DermalSurface -n other; createNode testMix -n mix");
    ASSERT_TRUE(run("setAttr skin.lightDataArray[1].lightIntensity 0.5 0.5 0.5").ok);
    const auto lights = storedLights("skin");
    const std::string path = tempPath("refused.png");
    std::remove(path.c_str());
    const std::string file = " -file \"" + path + "\"";
    const struct {
        std::string text, error;
    } cases[] = {
        {"renderShader skin", "Give the image file with -file"},
        {"renderShader" + file, "Name one surface shader"},
        {"renderShader skin other" + file, "Name one surface shader"},
        {"renderShader missing" + file, "No object matches name: missing"},
        {"renderShader mix" + file, "\"mix\" is not a surface shader"},
        {"renderShader skin -file \"x.bmp\"", "Cannot tell the image format"},
        {"renderShader skin" + file + " -resolution 0", "-resolution must lie between 1 and 8192"},
        {"renderShader skin" + file + " -resolution 9000", "-resolution must lie between 1 and 8192"},
        {"renderShader skin" + file + " -threads 0", "-threads must lie between 1 and 256"},
        {"renderShader skin" + file + " -light 0 0 1 1 1 1 1 1", "Flag -light needs 9 values"},
        {"renderShader skin" + file + " -light 0 0 1 1 1 1 1 1 1 -light 0 0 up 1 1 1 1 1 1",
         "-light 2 DZ must be a number, not \"up\""},
        {"renderShader skin" + file + " -light 0 0 1 1 1e999 1 1 1 1", "-light 1 G must be a finite number"},
        {"renderShader skin" + file + " -light 0 0 0 1 1 1 1 1 1", "The direction of -light 1 has no length"},
        {"renderShader skin" + file + " -light 0 0 1 1 1 1 maybe 1 1", "-light 1 AMB must be true or false"},
        {"renderShader skin -file \"/no/such/folder/x.png\"", "Cannot write \"/no/such/folder/x.png\""},
        {"renderShader skin" + file + " -light 0 0 1 1 1 1 1 1 1 -colour 1", "Invalid flag: -colour"},
    };
    for (const auto& k : cases) {
        const Ran r = run(k.text);
        EXPECT_FALSE(r.ok) << k.text;
        EXPECT_NE(r.error.find(k.error), std::string::npos) << k.text << "\n  " << r.error;
    }
    EXPECT_EQ(storedLights("skin"), lights);
    // Lights that come through a connection are not the command's to set.
    ASSERT_TRUE(run("connectAttr other.outColor skin.lightDataArray[0].lightIntensity").ok);
    const auto connected = storedLights("skin");
    const Ran r = run("renderShader skin" + file);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("\"skin.lightDataArray\" has an incoming connection"), std::string::npos) << r.error;
    EXPECT_EQ(storedLights("skin"), connected);
    EXPECT_FALSE(exists(path));
}

// ---------------------------------------------------------------------------

class ContactSheet : public EngineTest {};

// Images tiled row by row, each centred in a cell of the largest size, cells
// 8 pixels apart on dark grey; grey images stay grey, alpha is dropped.
TEST_F(ContactSheet, TilesImagesInOrder)
{
    const std::string a = tempPath("a.png"), b = tempPath("b.png"), c = tempPath("c.png");
    geometry::Image red(4, 2, 3), grey(2, 2, 1), blue(3, 3, 4);
    red.fill(1.0f, 0.0f, 0.0f);
    grey.fill(0.6f, 0.0f, 0.0f);
    blue.fill(0.0f, 0.0f, 1.0f, 0.5f);
    ASSERT_TRUE(red.write(a));
    ASSERT_TRUE(grey.write(b));
    ASSERT_TRUE(blue.write(c));
    const std::string sheet = tempPath("sheet.png");
    EXPECT_EQ(value("contactSheet -file \"" + sheet + "\" \"" + a + "\" \"" + b + "\" \"" + c + "\""), Value(sheet));
    geometry::Image s = readBack(sheet);
    // Two columns by default for three images; cells 4 x 3.
    ASSERT_EQ(s.width(), 2 * (4 + 8) + 8);
    ASSERT_EQ(s.height(), 2 * (3 + 8) + 8);
    const struct {
        int x, y, r, g, b;
    } pixels[] = {
        {0, 0, 26, 26, 26},  {7, 8, 26, 26, 26},     {8, 8, 255, 0, 0},      {11, 9, 255, 0, 0},  {8, 10, 26, 26, 26},
        {20, 8, 26, 26, 26}, {21, 8, 153, 153, 153}, {22, 9, 153, 153, 153}, {23, 9, 26, 26, 26}, {8, 19, 0, 0, 255},
        {10, 21, 0, 0, 255}, {11, 19, 26, 26, 26},   {25, 25, 26, 26, 26},
    };
    for (const auto& p : pixels) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(byteAt(s, p.x, p.y, 0), p.r);
        EXPECT_EQ(byteAt(s, p.x, p.y, 1), p.g);
        EXPECT_EQ(byteAt(s, p.x, p.y, 2), p.b);
    }
    // One column, from an array.
    ASSERT_TRUE(
        run("string $all[] = {\"" + a + "\", \"" + b + "\"}; contactSheet -file \"" + sheet + "\" -columns 1 $all").ok);
    s = readBack(sheet);
    EXPECT_EQ(s.width(), 4 + 16);
    EXPECT_EQ(s.height(), 2 * (2 + 8) + 8);
}

// With labels every cell has a band of kLabelBand pixels under its image,
// the label written in it in light grey, centred and inside the cell; an
// empty label leaves its band empty.
TEST_F(ContactSheet, WritesALabelUnderEachImage)
{
    const std::string a = tempPath("la.png"), b = tempPath("lb.png"), c = tempPath("lc.png");
    geometry::Image red(40, 20, 3), green(30, 30, 3);
    red.fill(1.0f, 0.0f, 0.0f);
    green.fill(0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(red.write(a));
    ASSERT_TRUE(green.write(b));
    ASSERT_TRUE(red.write(c));
    const std::string sheet = tempPath("labelSheet.png");
    // -label repeated, or a string array; a label wider than the cell (40) is cut.
    for (const std::string& labels :
         {std::string("-label \"red\" -label \"\" -label \"a long name\""),
          std::string("-label $labels")}) {
        SCOPED_TRACE(labels);
        ASSERT_TRUE(run("string $labels[] = {\"red\", \"\", \"a long name\"}; contactSheet -file \"" + sheet +
                        "\" -columns 2 " + labels + " \"" + a + "\" \"" + b + "\" \"" + c + "\"")
                        .ok);
        const geometry::Image s = readBack(sheet);
        const int cellW = 40, cellH = 30, row = cellH + commands::kLabelBand + 8;
        ASSERT_EQ(s.width(), 2 * (cellW + 8) + 8);
        ASSERT_EQ(s.height(), 2 * row + 8);
        // Light pixels in each band, by cell; none beside the cells or above the text.
        auto light = [&](int x0, int x1, int y0, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) n += byteAt(s, x, y, 0) == 217 && byteAt(s, x, y, 2) == 217;
            return n;
        };
        const int band0 = 8 + cellH, band1 = 8 + row + cellH;
        EXPECT_GT(light(8, 8 + cellW, band0, band0 + commands::kLabelBand), 0);
        EXPECT_EQ(light(56, 56 + cellW, band0, band0 + commands::kLabelBand), 0);
        EXPECT_GT(light(8, 8 + cellW, band1, band1 + commands::kLabelBand), 0);
        EXPECT_EQ(light(0, s.width(), 0, band0 + commands::kLabelPadding), 0);
        EXPECT_EQ(light(0, 8, 0, s.height()) + light(8 + cellW, 56, 0, s.height()), 0);
        // "red" (17 font pixels at twice the size) centred under the first image.
        EXPECT_EQ(light(8, 8 + 3, band0, band0 + commands::kLabelBand), 0);
        EXPECT_GT(light(8 + 3, 8 + 5, band0, band0 + commands::kLabelBand), 0);
        // The image keeps its place above its band.
        EXPECT_EQ(byteAt(s, 8, 8 + 5, 0), 255);
        EXPECT_EQ(byteAt(s, 8, band0, 0), 26);
    }
}

// A PNG file whose header declares width x height pixels while it holds the
// data of one pixel: its header reads, its pixels do not decode.
std::string declaredPng(const std::string& name, uint32_t width, uint32_t height)
{
    const std::string path = tempPath(name);
    EXPECT_TRUE(geometry::Image(1, 1, 3).write(path));
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Signature (8), then the IHDR chunk: length (4), type (4), width and
    // height big-endian at 16 and 20, 13 bytes of data, the CRC of type and data.
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<size_t>(16 + i)] = static_cast<char>(width >> (24 - 8 * i));
        bytes[static_cast<size_t>(20 + i)] = static_cast<char>(height >> (24 - 8 * i));
    }
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17);
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(29 + i)] = static_cast<char>(crc >> (24 - 8 * i));
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Sizes come from the headers: an image or a sheet beyond the pixel limit is
// refused before any image is decoded (these could not be), and no sheet is
// written.
TEST_F(ContactSheet, SizesAreCheckedBeforeAnythingIsDecoded)
{
    const std::string huge = declaredPng("huge.png", 20000, 20000);
    const std::string big = declaredPng("big.png", 8192, 8192);
    const std::string wide = declaredPng("wide.png", 100000, 3000);
    const std::string small = declaredPng("small.png", 64, 64);
    const std::string jpeg = tempPath("photo.jpg");
    ASSERT_TRUE(geometry::Image(2, 2, 3).write(jpeg));
    const std::string sheet = tempPath("limitSheet.png");
    std::remove(sheet.c_str());
    const std::string file = " -file \"" + sheet + "\" ";
    const std::string q = "\"";
    const struct {
        std::string images, error;
    } cases[] = {
        {q + huge + q, q + huge + "\" is too large: 20000 x 20000 pixels, more than the 268435456"},
        {q + big + q + " " + q + huge + q, q + huge + "\" is too large"},
        {q + wide + q, "is too large: 100000 x 3000 pixels"},
        {q + big + q + " " + q + big + q + " " + q + big + q + " " + q + big + q,
         "The sheet is too large: 16408 x 16408"},
        {"-columns 4 " + q + big + q + " " + q + big + q + " " + q + big + q + " " + q + big + q,
         "The sheet is too large: 32808 x 8208"},
        {q + jpeg + q, q + jpeg + "\" is not a PNG image."},
        {q + small + q, "Cannot read \"" + small + "\""},  // within the limits, so it is decoded (and fails)
    };
    for (const auto& k : cases) {
        const Ran r = run("contactSheet" + file + k.images);
        EXPECT_FALSE(r.ok) << k.images;
        EXPECT_NE(r.error.find(k.error), std::string::npos) << k.images << "\n  " << r.error;
    }
    EXPECT_FALSE(exists(sheet));
    for (const std::string& p : {huge, big, wide, small, jpeg}) std::remove(p.c_str());
}

TEST_F(ContactSheet, RefusesBadArguments)
{
    const std::string a = tempPath("ok.png");
    ASSERT_TRUE(geometry::Image(2, 2, 3).write(a));
    const std::string sheet = tempPath("refusedSheet.png");
    std::remove(sheet.c_str());
    const std::string file = " -file \"" + sheet + "\"";
    const struct {
        std::string text, error;
    } cases[] = {
        {"contactSheet \"" + a + "\"", "Give the sheet's image file with -file"},
        {"contactSheet" + file, "Name the PNG images"},
        {"contactSheet" + file + " -columns 0 \"" + a + "\"", "-columns must be at least 1"},
        {"contactSheet" + file + " \"" + a + "\" \"" + tempPath("none.png") + "\"", tempPath("none.png")},
        {"contactSheet -file \"x.gif\" \"" + a + "\"", "Cannot tell the image format"},
        {"contactSheet" + file + " -label one -label two \"" + a + "\"", "Give one -label per image: 1 image, 2 labels."},
    };
    for (const auto& k : cases) {
        const Ran r = run(k.text);
        EXPECT_FALSE(r.ok) << k.text;
        EXPECT_NE(r.error.find(k.error), std::string::npos) << k.text << "\n  " << r.error;
    }
    EXPECT_FALSE(exists(sheet));
}

}  // namespace

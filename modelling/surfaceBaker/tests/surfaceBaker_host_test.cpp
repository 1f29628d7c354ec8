// The surfaceBaker plug-in loaded in the host: flags and their refusals,
// every attribute's bytes on meshes made for the test, faces split into
// triangles, file names and the Info line naming each file written, texture
// nodes, undo and redo.
#include "engine/CommandDoor.h"
#include "engine/Engine.h"
#include "engine/Plugins.h"
#include "scene/Scene.h"

#include <hevra/HFnDependencyNode.h>
#include <hevra/HFnMesh.h>
#include <hevra/HImage.h>

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using hevra::lang::Value;
using Bytes = std::vector<int>;

// Result of one command text: ok from the engine's status, the returned value, and the error text.
struct Ran {
    bool ok = false;
    Value result;
    std::string error;
};

// A baked image read back: pixel (x, y) with y upwards (v grows with y).
struct Map {
    // Rows of width pixels, four bytes each.
    unsigned width = 0, height = 0;
    std::vector<unsigned char> pixels;
    // x must be below width and y below height.
    Bytes at(unsigned x, unsigned y) const
    {
        const unsigned char* p = &pixels[4 * (x + y * width)];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Loads the plug-in once per suite. Each test gets a fresh session, no messages, and its own
// folder, with TMPDIR pointed there, so default output names land in m_dir.
class SurfaceBakerHost : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // Messages are not echoed; the tests read them through messages().
        hevra::engine::setMessageEcho(false);
        // Loads only when not yet loaded, so the suite can run again in the same process.
        if (!hevra::engine::plugins().isLoaded("surfaceBaker")) {
            std::string error;
            ASSERT_TRUE(hevra::engine::plugins().load("surfaceBaker", nullptr, &error)) << error;
        }
    }

protected:
    void SetUp() override
    {
        hevra::engine::resetSession();
        hevra::engine::clearMessages();
        // Named after the process id and the test, so separate runs and tests do not share files.
        // The trailing slash lets tests append file names.
        m_dir = std::string(::testing::TempDir()) + "baker_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // Removes leftovers of an earlier run before making the folder.
        std::system(("rm -rf '" + m_dir + "' && mkdir -p '" + m_dir + "'").c_str());
        // Keeps the old TMPDIR, and whether it was set, so TearDown restores it, or unsets it when
        // it was absent.
        const char* old = std::getenv("TMPDIR");
        m_oldTmp = old ? old : "";
        m_hadTmp = old != nullptr;
        ::setenv("TMPDIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        hevra::engine::resetSession();
        if (m_hadTmp)
            ::setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        // Removes the test's folder and every file baked into it.
        std::system(("rm -rf '" + m_dir + "'").c_str());
    }

    static Ran run(const std::string& text)
    {
        // Turns the engine's outcome into a Ran.
        hevra::engine::TextOutcome o = hevra::engine::runText(text, "t", false, true);
        return Ran{static_cast<bool>(o.status), o.result, o.error};
    }
    // Empty when there is no message; used only to explain a failure.
    static std::string lastMessage()
    {
        const auto& m = hevra::engine::messages();
        return m.empty() ? std::string() : m.back().text;
    }
    // True when any message of that kind contains part anywhere in its text.
    static bool hasMessage(hevra::engine::MessageKind kind, const std::string& part)
    {
        for (const auto& m : hevra::engine::messages())
            if (m.kind == kind && m.text.find(part) != std::string::npos) return true;
        return false;
    }
    // The texts of the messages of one kind, in order.
    static std::vector<std::string> messagesOf(hevra::engine::MessageKind kind)
    {
        std::vector<std::string> texts;
        for (const auto& m : hevra::engine::messages())
            if (m.kind == kind) texts.push_back(m.text);
        return texts;
    }
    static bool exists(const std::string& path)
    {
        // stat succeeds for folders as well as files, so the folders made to block a write count
        // as existing.
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    }
    static int count(const std::string& type)
    {
        // Number of nodes of the type, taken from the length of the ls -type result.
        return static_cast<int>(run("ls -type " + type).result.toStringArray().size());
    }

    static Map read(const std::string& path)
    {
        Map m;
        HImage image;
        // A failed read records a test failure and returns an empty Map, so the following width
        // checks fail instead of reading pixels.
        EXPECT_TRUE(image.readFromFile(path)) << path << ": " << image.lastError().str();
        if (!image.pixels()) return m;
        image.getSize(m.width, m.height);
        // Copies width * height * 4 bytes from the image.
        m.pixels.assign(image.pixels(), image.pixels() + 4 * m.width * m.height);
        return m;
    }

    // A mesh named `name` (shape `name`Shape) from points, faces and one uv
    // per point (face-vertex uvs follow the vertices).
    static void makeMesh(const std::string& name, const HPointArray& points, const HIntArray& counts,
                         const HIntArray& connects, const std::vector<std::pair<float, float>>& uvs)
    {
        HFnMesh fn;
        HObject transform =
            fn.create(static_cast<int>(points.length()), static_cast<int>(counts.length()), points, counts, connects);
        ASSERT_FALSE(transform.isNull());
        HFloatArray us, vs;
        for (const auto& uv : uvs) {
            us.append(uv.first);
            vs.append(uv.second);
        }
        // uvs are set and assigned only when given, so a mesh made with none has no uvs at all.
        if (!uvs.empty()) {
            ASSERT_TRUE(fn.setUVs(us, vs));
            // The uvs reuse the face counts and connects, so each face corner's uv index equals
            // its point index.
            ASSERT_TRUE(fn.assignUVs(counts, connects));
        }
        // Names the shape name plus "Shape" and the transform name, so commands can select either.
        HFnDependencyNode(fn.object()).setName(HString(name + "Shape"));
        HFnDependencyNode(transform).setName(HString(name));
    }
    // The unit quad in the plane z = 0 with uv = (x, y).
    static void makeQuad(const std::string& name)
    {
        makeMesh(name, HPointArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, HIntArray{4}, HIntArray{0, 1, 2, 3},
                 {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    }
    // Sets one vertex colour, first creating a set called "colours" when the mesh has none.
    static void colour(const std::string& shape, int vertex, const HColor& c)
    {
        HFnMesh fn(hevra::scene::Scene::active().findNode(shape)->handle());
        if (fn.numColorSets() == 0) fn.createColorSetWithName("colours");
        ASSERT_TRUE(fn.setVertexColor(c, vertex));
    }

    // Every pixel of an 8 x 8 bake against bytes computed from the pixel
    // centre's uv (u, v in [0, 1]).
    static void expectEveryPixel(const Map& m, const std::function<Bytes(double u, double v)>& expected)
    {
        // Compares all 64 pixels, details at most five mismatches, then checks the total.
        ASSERT_EQ(m.width, 8u);
        ASSERT_EQ(m.height, 8u);
        int wrong = 0;
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 8; ++x) {
                // Pixel centre uv: x = 0 gives u = 0.0625.
                const Bytes want = expected((x + 0.5) / 8, (y + 0.5) / 8);
                if (m.at(x, y) != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << ::testing::PrintToString(m.at(x, y))
                                  << " not " << ::testing::PrintToString(want);
            }
        EXPECT_EQ(wrong, 0);
    }
    // Truncates v * 255 and keeps the low eight bits: 0.0625 gives 15 and 1.0 gives 255, while a
    // value just past 1 wraps to 0 instead of clamping.
    static int byteOf(double v) { return static_cast<int>(static_cast<long long>(v * 255) & 255); }

    std::string m_dir, m_oldTmp;
    bool m_hadTmp = false;
};

TEST_F(SurfaceBakerHost, EachAttributeOnAQuadSpanningTheUvSquare)
{
    makeQuad("quad");
    // Colours linear in x and y, so that either triangle gives the same field.
    colour("quadShape", 0, HColor(0, 0, 0.25f, 1));
    // Each corner's red is its x and green its y, so both triangles interpolate the same linear
    // field.
    colour("quadShape", 1, HColor(1, 0, 0.25f, 1));
    colour("quadShape", 2, HColor(1, 1, 0.25f, 1));
    colour("quadShape", 3, HColor(0, 1, 0.25f, 1));
    ASSERT_TRUE(run("select -r quadShape").ok);
    struct Case {
        const char* attribute;
        std::function<Bytes(double, double)> bytes;
    };
    const Case cases[] = {
        {"uv",
         [](double u, double v) {
             // uv is u in red and v in green.
             return Bytes{byteOf(u), byteOf(v), 0, 255};
         }},
        // The box is the unit square, flat in z: z scales by 0.
        {"position",
         [](double u, double v) {
             return Bytes{byteOf(u), byteOf(v), 0, 255};
         }},
        {"normal",
         [](double, double) {
             // The expected normal bytes fit 127 + 127 * component: 0 gives 127, 1 gives 254, and
             // in NormalsInWorldOrObjectSpace -1 gives 0.
             return Bytes{127, 127, 254, 255};
         }},
        {"color",
         [](double u, double v) {
             auto f = [](double c) {
                 // The colour is truncated in float arithmetic, unlike byteOf; blue 0.25f * 255 =
                 // 63.75 gives 63.
                 return static_cast<int>(static_cast<long long>(static_cast<float>(c) * 255.0f) & 255);
             };
             return Bytes{f(u), f(v), f(0.25), 255};
         }},
        {"tangent",
         [](double, double) {
             // Tangent along +x and binormal along +y, in the same byte mapping as the normal.
             return Bytes{254, 127, 127, 255};
         }},
        {"binormal",
         [](double, double) {
             return Bytes{127, 254, 127, 255};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        const Ran r = run(std::string("surfaceBaker -wt 8 -ht 8 -cf false -at ") + c.attribute);
        ASSERT_TRUE(r.ok) << r.error;
        // Without -fn a file is named shape, underscore, attribute and .iff in the TMPDIR folder.
        expectEveryPixel(read(m_dir + "quadShape_" + c.attribute + ".iff"), c.bytes);
    }
    EXPECT_EQ(count("file"), 0) << "-cf false makes no texture nodes";
}

TEST_F(SurfaceBakerHost, AQuadIsDrawnAsItsTwoTriangles)
{
    // Red 1 at corner 2 only: the triangles (0, 1, 2) and (0, 2, 3) give
    // red = v below the diagonal and u above it (bilinear would be u * v).
    makeQuad("quad");
    // Red 1 only at vertex 2, the corner (1, 1).
    for (int k = 0; k < 4; ++k) colour("quadShape", k, HColor(k == 2 ? 1.0f : 0.0f, 0, 0, 1));
    ASSERT_TRUE(run("select -r quadShape").ok);
    ASSERT_TRUE(run("surfaceBaker -wt 8 -ht 8 -cf false -at color").ok);
    expectEveryPixel(read(m_dir + "quadShape_color.iff"), [](double u, double v) {
        // Below the diagonal (v < u), triangle (0, 1, 2) weights corner 2 by v; above it, (0, 2,
        // 3) weights it by u. So red is min(u, v), truncated in float.
        return Bytes{static_cast<int>(static_cast<float>(std::min(u, v)) * 255.0f), 0, 0, 255};
    });
}

TEST_F(SurfaceBakerHost, AFaceOfThirteenVerticesIsDrawnByTriangles)
{
    HPointArray points;
    std::vector<std::pair<float, float>> uvs;
    HIntArray connects;
    for (int i = 0; i < 13; ++i) {
        const double a = 2 * M_PI * i / 13;
        const double x = 0.5 + 0.5 * std::cos(a), y = 0.5 + 0.5 * std::sin(a);
        points.append(HPoint(x, y, 0));
        uvs.emplace_back(static_cast<float>(x), static_cast<float>(y));
        connects.append(i);
    }
    makeMesh("gon", points, HIntArray{13}, connects, uvs);
    ASSERT_TRUE(run("select -r gonShape").ok);
    // Background 0, 0, 255, 255, as the check outside the circle expects.
    ASSERT_TRUE(run("surfaceBaker -wt 64 -ht 64 -cf false -dbc 0 0 1 1").ok);
    const Map m = read(m_dir + "gonShape_uv.iff");
    ASSERT_EQ(m.width, 64u);
    // Pixels well inside the circle of the inscribed 13-gon are drawn with
    // their uv; those outside the circle keep the background.
    float umin = 1, umax = 0, vmin = 1, vmax = 0;
    for (const auto& uv : uvs) {
        umin = std::min(umin, uv.first), umax = std::max(umax, uv.first);
        vmin = std::min(vmin, uv.second), vmax = std::max(vmax, uv.second);
    }
    int drawn = 0;
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            const double u = umin + (x + 0.5) / 64 * (umax - umin), v = vmin + (y + 0.5) / 64 * (vmax - vmin);
            const double r = std::hypot(u - 0.5, v - 0.5);
            const Bytes got = m.at(x, y);
            // A regular 13-gon of radius 0.5 has an inscribed circle of radius 0.5 cos(pi/13); the
            // 0.02 margin keeps checked pixels clear of the sides.
            if (r < 0.5 * std::cos(M_PI / 13) - 0.02) {
                ++drawn;
                EXPECT_NEAR(got[0], u * 255, 1.01) << x << ", " << y;
                EXPECT_NEAR(got[1], v * 255, 1.01) << x << ", " << y;
            } else if (r > 0.5) {
                EXPECT_EQ(got, (Bytes{0, 0, 255, 255})) << x << ", " << y;
            }
        }
    // Guards against an empty bake passing: at least 2500 of the 4096 pixels must have been
    // checked as drawn.
    EXPECT_GT(drawn, 2500);
}

TEST_F(SurfaceBakerHost, TheLaterOfTwoOverlappingFacesWins)
{
    // Two quads on the same uv square: red then green.
    makeMesh("pair",
             HPointArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
             HIntArray{4, 4}, HIntArray{0, 1, 2, 3, 4, 5, 6, 7},
             {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Face 0's corners are red and face 1's green; both faces cover the same uv square.
    for (int k = 0; k < 8; ++k) colour("pairShape", k, k < 4 ? HColor(1, 0, 0, 1) : HColor(0, 1, 0, 1));
    ASSERT_TRUE(run("select -r pairShape").ok);
    ASSERT_TRUE(run("surfaceBaker -wt 8 -ht 8 -cf false -at color").ok);
    // Green everywhere: face 1, drawn later, overwrites face 0.
    expectEveryPixel(read(m_dir + "pairShape_color.iff"), [](double, double) { return Bytes{0, 255, 0, 255}; });
}

TEST_F(SurfaceBakerHost, ColoursWithoutAColourSetLeaveTheBackground)
{
    makeQuad("quad");
    ASSERT_TRUE(run("select -r quadShape").ok);
    ASSERT_TRUE(run("surfaceBaker -wt 8 -ht 8 -cf false -at color -dbc 0.2 0.4 0.6 1").ok);
    // Without a colour set the color bake draws nothing, and the whole image is the -dbc
    // background.
    expectEveryPixel(read(m_dir + "quadShape_color.iff"), [](double, double) { return Bytes{51, 102, 153, 255}; });
}

TEST_F(SurfaceBakerHost, DefaultAttributeColourFillsUnsetChannelsClamped)
{
    makeQuad("quad");
    // Channels below 0 stand for no value; alpha is set.
    for (int k = 0; k < 4; ++k) colour("quadShape", k, HColor(-0.5f, -1, -1, 1));
    ASSERT_TRUE(run("select -r quadShape").ok);
    // -dac red 2 clamps to 255, green -1 to 0, and blue 0.5 gives 127.
    ASSERT_TRUE(run("surfaceBaker -wt 8 -ht 8 -cf false -at color -dac 2 -1 0.5 1").ok);
    expectEveryPixel(read(m_dir + "quadShape_color.iff"), [](double, double) { return Bytes{255, 0, 127, 255}; });
}

TEST_F(SurfaceBakerHost, ImageSizesAfterTheFixUp)
{
    makeQuad("quad");
    ASSERT_TRUE(run("select -r quadShape").ok);
    struct Case {
        const char* flags;
        unsigned width, height;
    };
    // From the table: a side of 0 takes the other side's value (0 and 0 give 2 x 2), 1 becomes 2,
    // a missing flag gives 512, and 16384 is accepted.
    const Case cases[] = {
        {"-wt 0 -ht 0", 2, 2},         {"-wt 0 -ht 300", 300, 300}, {"-wt 1", 2, 512},
        {"-wt 1 -ht 0", 2, 2},         {"-ht 1", 512, 2},           {"", 512, 512},
        {"-wt 16384 -ht 3", 16384, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_TRUE(run(std::string("surfaceBaker -cf false ") + c.flags).ok);
        const Map m = read(m_dir + "quadShape_uv.iff");
        EXPECT_EQ(m.width, c.width);
        EXPECT_EQ(m.height, c.height);
    }
}

TEST_F(SurfaceBakerHost, RefusalsBakeNothing)
{
    makeQuad("quad");
    ASSERT_TRUE(run("select -r quadShape").ok);
    struct Case {
        const char* flags;
        const char* message;
    };
    // -wt takes "-ht" as its value in "-wt -ht 64", leaving 64 read as a flag. Sizes past 16384 or
    // below 0 are refused with the size in the message.
    const Case cases[] = {
        {"-ca", "Invalid flag: -ca"},
        {"-copyAttrib", "Invalid flag: -copyAttrib"},
        {"-bogus 1", "Invalid flag: -bogus"},
        // -dbc always takes four values: "-at" is the fourth, and "uv" a flag.
        {"-dbc 1 0 0 -at uv", "Invalid flag: uv"},
        {"-wt -ht 64", "Invalid flag: 64"},
        {"-wt 16385", "16385 x 512"},
        {"-wt 64 -ht -5", "64 x -5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        hevra::engine::clearMessages();
        const Ran r = run(std::string("surfaceBaker ") + c.flags);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(hasMessage(hevra::engine::MessageKind::error, c.message)) << lastMessage();
        // No refusal leaves a file behind.
        EXPECT_FALSE(exists(m_dir + "quadShape_uv.iff"));
    }
    EXPECT_EQ(count("file"), 0);

    // Nothing selected.
    ASSERT_TRUE(run("select -cl").ok);
    hevra::engine::clearMessages();
    // An empty selection is an error.
    const Ran empty = run("surfaceBaker");
    EXPECT_FALSE(empty.ok);
    EXPECT_TRUE(hasMessage(hevra::engine::MessageKind::error, "No objects selected for command to work on."))
        << lastMessage();
    // Only other things selected: nothing to bake, no error.
    run("shadingNode -asTexture file -n pic");
    ASSERT_TRUE(run("select -r pic").ok);
    EXPECT_TRUE(run("surfaceBaker").ok);
    EXPECT_FALSE(exists(m_dir + "quadShape_uv.iff"));
}

TEST_F(SurfaceBakerHost, HelpListsTheFlagsAndEndsTheCommand)
{
    makeQuad("quad");
    ASSERT_TRUE(run("select -r quadShape").ok);
    // -h prints the help and ends the command: -bogus after it raises no error, and -wt 8 bakes
    // nothing.
    const Ran r = run("surfaceBaker -wt 8 -h -bogus");
    ASSERT_TRUE(r.ok) << r.error;
    const std::vector<std::string> lines = r.result.toStringArray();
    // Seventeen strings, some of them holding two lines.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "Synopsis : surfaceBaker [flags]\n");
    EXPECT_EQ(lines[3],
              "   -ca/copyAttrib          : Copy the attribute from the second selected surface to the first\n");
    // The default path in the help is built from the TMPDIR that SetUp set.
    EXPECT_EQ(lines[10], "                             Default value is " + m_dir +
                             "<polyPathName>_<attributeName>.<outputType>.");
    EXPECT_EQ(lines[13], "                             Default type is \"iff\".\n");
    EXPECT_EQ(lines[15],
              "   -h/help                 : Print this help message.\n"
              "   -os/objectSpace         : Compute normals and positions in object space. Default is world space.\n");
    EXPECT_FALSE(exists(m_dir + "quadShape_uv.iff"));
}

TEST_F(SurfaceBakerHost, UnknownAttributeKeepsUvAndNamesFollowTheAttribute)
{
    makeQuad("quad");
    ASSERT_TRUE(run("select -r quadShape").ok);
    hevra::engine::clearMessages();
    // An unknown attribute bakes uv, with no warning and no error.
    ASSERT_TRUE(run("surfaceBaker -wt 4 -ht 4 -cf false -at curvature").ok);
    EXPECT_TRUE(exists(m_dir + "quadShape_uv.iff"));
    EXPECT_TRUE(messagesOf(hevra::engine::MessageKind::warning).empty()) << lastMessage();
    EXPECT_TRUE(messagesOf(hevra::engine::MessageKind::error).empty()) << lastMessage();
    for (const char* a : {"position", "normal", "color", "tangent", "binormal"}) {
        // The long flag -attribute works like -at, and each file is named after its attribute.
        ASSERT_TRUE(run(std::string("surfaceBaker -wt 4 -ht 4 -cf false -attribute ") + a).ok);
        EXPECT_TRUE(exists(m_dir + "quadShape_" + a + ".iff")) << a;
    }
}

TEST_F(SurfaceBakerHost, TwoMeshesTwoFilesTwoTextureNodesAndTheSelectionBack)
{
    makeQuad("left");
    makeQuad("right");
    // A lambert in a shading group assigned to leftShape only.
    run("shadingNode -asShader lambert -n clay");
    run("sets -renderable true -noSurfaceShader true -empty -name claySG");
    run("defaultNavigation -ce -source clay -destination claySG");
    run("sets -edit -forceElement claySG leftShape");
    ASSERT_TRUE(run("select -r rightShape leftShape").ok);
    const Ran r = run("surfaceBaker -wt 4 -ht 4");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(exists(m_dir + "rightShape_uv.iff"));
    EXPECT_TRUE(exists(m_dir + "leftShape_uv.iff"));
    // One file node and one place2dTexture per baked mesh when -cf is left at its default.
    EXPECT_EQ(count("file"), 2);
    EXPECT_EQ(count("place2dTexture"), 2);
    // The selection comes back in the same order after the command.
    EXPECT_EQ(run("ls -sl").result.toStringArray(), (std::vector<std::string>{"rightShape", "leftShape"}));
    // file1 belongs to rightShape, the first selected, so nodes are made in selection order.
    EXPECT_EQ(run("getAttr file1.fileTextureName").result, Value(m_dir + "rightShape_uv.iff"));
    EXPECT_EQ(run("getAttr file2.fileTextureName").result, Value(m_dir + "leftShape_uv.iff"));
    EXPECT_EQ(run("getAttr place2dTexture1.repeatU").result, Value(1.0));
    // rightShape has no shader: a warning, nothing connected; leftShape's
    // shader gets the second file.
    EXPECT_TRUE(hasMessage(hevra::engine::MessageKind::warning, "rightShape"));
    hevra::scene::PlugRef colour;
    hevra::scene::Scene& scene = hevra::scene::Scene::active();
    ASSERT_TRUE(scene.findPlug("clay.color", &colour, nullptr));
    ASSERT_NE(scene.incoming(colour), nullptr);
    // clay.color is driven by file2, leftShape's file.
    EXPECT_EQ(scene.plugName(scene.incoming(colour)->src), "file2.outColor");
}

// Each file written is named in one Info line; a mesh without uvs and a
// file that cannot be written get none; a redo names its files again.
TEST_F(SurfaceBakerHost, EachWrittenFileIsNamedInOneInfoLine)
{
    makeQuad("quad");
    makeQuad("other");
    makeQuad("blocked");
    // bare has no uvs.
    makeMesh("bare", HPointArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, HIntArray{3}, HIntArray{0, 1, 2}, {});
    ASSERT_TRUE(run("select -r quadShape bareShape blockedShape otherShape").ok);
    const std::string prefix = m_dir + "maps";
    // A folder at blocked's png path makes that one write fail.
    ASSERT_EQ(::mkdir((prefix + "_blockedShape_normal.png").c_str(), 0755), 0);
    // Info lines in selection order, with none for bare or blocked.
    const std::vector<std::string> named = {
        "surfaceBaker: Wrote the normal map of \"quadShape\" (6 x 4) to \"" + prefix + "_quadShape_normal.png\".",
        "surfaceBaker: Wrote the normal map of \"otherShape\" (6 x 4) to \"" + prefix + "_otherShape_normal.png\".",
    };
    hevra::engine::clearMessages();
    // One failed write fails the command, while the other meshes are still written.
    EXPECT_FALSE(run("surfaceBaker -wt 6 -ht 4 -at normal -cf false -fo png -fn \"" + prefix + "\"").ok);
    EXPECT_EQ(messagesOf(hevra::engine::MessageKind::info), named);
    EXPECT_TRUE(exists(prefix + "_quadShape_normal.png"));
    EXPECT_TRUE(exists(prefix + "_otherShape_normal.png"));

    // After otherShape is baked again, undo then redo must name its file exactly once.
    ASSERT_TRUE(run("select -r otherShape").ok);
    ASSERT_TRUE(run("surfaceBaker -wt 6 -ht 4 -at normal -cf false -fo png -fn \"" + prefix + "\"").ok);
    hevra::engine::clearMessages();
    ASSERT_TRUE(run("undo").ok);
    ASSERT_TRUE(run("redo").ok);
    const std::vector<std::string> info = messagesOf(hevra::engine::MessageKind::info);
    EXPECT_EQ(std::count(info.begin(), info.end(), named[1]), 1);
    EXPECT_EQ(std::count_if(info.begin(), info.end(),
                            [](const std::string& m) { return m.find("Wrote") != std::string::npos; }),
              1);
}

// The names a shared library takes from others (its undefined dynamic
// symbols); empty when the file is no 64-bit ELF file.
std::vector<std::string> importedNames(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    // Compares bytes with size - at, so no sum can overflow.
    auto fits = [&](size_t at, size_t bytes) { return at <= file.size() && bytes <= file.size() - at; };
    Elf64_Ehdr header;
    if (!fits(0, sizeof header)) return names;
    std::memcpy(&header, file.data(), sizeof header);
    // Only 64-bit ELF files are read.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return names;
    // Section header i, or an all-zero header when it lies outside the file; its type then matches
    // no dynamic symbol table.
    auto section = [&](size_t i) {
        Elf64_Shdr s{};
        if (fits(header.e_shoff + i * sizeof s, sizeof s))
            std::memcpy(&s, file.data() + header.e_shoff + i * sizeof s, sizeof s);
        return s;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        // Only dynamic symbol tables lying inside the file.
        if (symbols.sh_type != SHT_DYNSYM || !fits(symbols.sh_offset, symbols.sh_size)) continue;
        // A symbol table's sh_link names its string table.
        const Elf64_Shdr strings = section(symbols.sh_link);
        for (size_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + symbols.sh_offset + at, sizeof symbol);
            // Keeps only undefined symbols with a name inside that string table.
            if (symbol.st_shndx != SHN_UNDEF || symbol.st_name == 0 || symbol.st_name >= strings.sh_size ||
                !fits(strings.sh_offset, strings.sh_size))
                continue;
            const char* name = file.data() + strings.sh_offset + symbol.st_name;
            // strnlen stops at the string table's end when the name has no terminator there.
            names.emplace_back(name, strnlen(name, strings.sh_size - symbol.st_name));
        }
    }
    return names;
}

// The plug-in starts no thread: its big bakes run on the host's worker
// threads. Its library takes none of the calls that start one.
TEST(SurfaceBakerLibrary, StartsNoThreadOfItsOwn)
{
    const std::vector<std::string> imported = importedNames(HEVRA_TEST_PLUGIN_DIR "/surfaceBaker.so");
    // An empty list would let the thread check pass on nothing.
    ASSERT_FALSE(imported.empty()) << "no dynamic symbols read";
    // The library must import the host's worker call, named by its mangled symbol.
    EXPECT_NE(std::find(imported.begin(), imported.end(), "_ZN8HWorkers3runEjPFvPvjES0_"), imported.end())
        << "the host's workers run its pieces";
    auto startsAThread = [](const std::string& name) {
        // Exact C names first, then prefixes of mangled names.
        for (const char* call : {"pthread_create", "thrd_create", "clone", "clone3", "fork", "vfork"})
            if (name == call) return true;
        // std::thread and std::jthread.
        for (const char* type : {"_ZNSt6thread", "_ZNSt7jthread"})
            if (name.rfind(type, 0) == 0) return true;
        return false;
    };
    for (const std::string& name : imported) EXPECT_FALSE(startsAThread(name)) << name;
}

TEST_F(SurfaceBakerHost, PrefixNamesUndoAndRedoWriteTheSameFiles)
{
    makeQuad("quad");
    makeQuad("other");
    ASSERT_TRUE(run("select -r quadShape otherShape").ok);
    const std::string prefix = m_dir + "maps";
    // -fn gives a prefix: each file is prefix, underscore, shape, underscore, attribute, then the
    // extension.
    ASSERT_TRUE(run("surfaceBaker -wt 4 -ht 4 -cf false -fo png -fn \"" + prefix + "\"").ok);
    EXPECT_TRUE(exists(prefix + "_quadShape_uv.png"));
    EXPECT_TRUE(exists(prefix + "_otherShape_uv.png")) << "the prefix is reused unchanged";
    // Removed so that redo has to write them again.
    std::remove((prefix + "_quadShape_uv.png").c_str());
    std::remove((prefix + "_otherShape_uv.png").c_str());
    hevra::engine::clearMessages();
    ASSERT_TRUE(run("undo").ok);
    // Undo reports itself in an Info message.
    EXPECT_TRUE(hasMessage(hevra::engine::MessageKind::info, "surfaceBaker command undone!"));
    ASSERT_TRUE(run("redo").ok);
    EXPECT_TRUE(exists(prefix + "_quadShape_uv.png"));
    EXPECT_TRUE(exists(prefix + "_otherShape_uv.png"));
    // Redo reuses the prefix, not a first file's name as a new prefix.
    EXPECT_FALSE(exists(prefix + "_quadShape_uv_quadShape_uv.png"));
}

TEST_F(SurfaceBakerHost, AFileNameWithQuotesIsStoredVerbatim)
{
    makeQuad("quad");
    makeQuad("ball");
    ASSERT_TRUE(run("select -r quadShape").ok);
    const std::string prefix = m_dir + "a\"; delete ball; \"";
    // The prefix given through a variable, as a script would.
    ASSERT_TRUE(run("string $p = \"" + m_dir + "a\\\"; delete ball; \\\"\"; surfaceBaker -wt 4 -ht 4 -fn $p").ok);
    const std::string file = prefix + "_quadShape_uv.iff";
    EXPECT_TRUE(exists(file));
    EXPECT_EQ(run("getAttr file1.fileTextureName").result, Value(file));
    EXPECT_NE(hevra::scene::Scene::active().findNode("ball"), nullptr) << "nothing deleted";
}

TEST_F(SurfaceBakerHost, AFileThatCannotBeWrittenFailsThatMeshOnly)
{
    makeQuad("quad");
    makeQuad("other");
    ASSERT_TRUE(run("select -r quadShape otherShape").ok);
    // A folder where quad's file would go: its write fails, other's does not.
    const std::string prefix = m_dir + "maps";
    // The folder makes quadShape's write fail.
    ASSERT_EQ(::mkdir((prefix + "_quadShape_uv.iff").c_str(), 0755), 0);
    hevra::engine::clearMessages();
    EXPECT_FALSE(run("surfaceBaker -wt 4 -ht 4 -fn \"" + prefix + "\"").ok);
    EXPECT_TRUE(hasMessage(hevra::engine::MessageKind::error, "quadShape")) << lastMessage();
    EXPECT_TRUE(hasMessage(hevra::engine::MessageKind::error, prefix + "_quadShape_uv.iff")) << lastMessage();
    EXPECT_TRUE(exists(prefix + "_otherShape_uv.iff"));
    // Texture nodes only for the file that was written.
    EXPECT_EQ(count("file"), 1) << "texture nodes for the written file only";
    EXPECT_EQ(run("getAttr file1.fileTextureName").result, Value(prefix + "_otherShape_uv.iff"));

    // An unwritable folder and an unknown type fail every mesh.
    EXPECT_FALSE(run("surfaceBaker -wt 4 -ht 4 -fn \"/nonexistent-folder/x\"").ok);
    EXPECT_FALSE(run("surfaceBaker -wt 4 -ht 4 -fo bmp").ok);
    EXPECT_TRUE(hasMessage(hevra::engine::MessageKind::error, "bmp"));
    EXPECT_FALSE(exists(m_dir + "quadShape_uv.bmp"));
    // Still the one node from the first run.
    EXPECT_EQ(count("file"), 1);
}

TEST_F(SurfaceBakerHost, AMovedMeshsPositionsStayInsideTheUnitRange)
{
    makeQuad("quad");
    // Moved, scaled and turned about z only, so the quad stays flat in z in both spaces.
    ASSERT_TRUE(run("setAttr quad.translate 10 -4 2; setAttr quad.scale 3 2 1; setAttr quad.rotateZ 30").ok);
    ASSERT_TRUE(run("select -r quadShape").ok);
    for (const char* space : {"false", "true"}) {
        SCOPED_TRACE(space);
        ASSERT_TRUE(run(std::string("surfaceBaker -wt 8 -ht 8 -cf false -at position -os ") + space).ok);
        const Map m = read(m_dir + "quadShape_position.iff");
        ASSERT_EQ(m.width, 8u);
        // Corners of the box map to near 0 and near 255 without wrapping:
        // red and green grow (weakly) towards the corner the box's maximum is at.
        int lowest = 255, highest = 0;
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 8; ++x) {
                lowest = std::min({lowest, m.at(x, y)[0], m.at(x, y)[1]});
                highest = std::max({highest, m.at(x, y)[0], m.at(x, y)[1]});
                EXPECT_EQ(m.at(x, y)[2], 0) << "flat in z: channel 0";
            }
        // Both extremes are reached without wrapping, so positions are scaled to the box.
        EXPECT_LT(lowest, 64);
        EXPECT_GT(highest, 190);
        // Along row 0, red never decreases as x grows.
        for (unsigned x = 1; x < 8; ++x) EXPECT_GE(m.at(x, 0)[0], m.at(x - 1, 0)[0]) << x;
    }
}

TEST_F(SurfaceBakerHost, NormalsInWorldOrObjectSpace)
{
    // Turned a quarter about x, the quad's normal +z points to -y in the world.
    makeQuad("quad");
    ASSERT_TRUE(run("setAttr quad.rotateX 90").ok);
    ASSERT_TRUE(run("select -r quadShape").ok);
    ASSERT_TRUE(run("surfaceBaker -wt 8 -ht 8 -cf false -at normal").ok);
    // Turned to -y in world space: bytes 127, 0, 127.
    expectEveryPixel(read(m_dir + "quadShape_normal.iff"), [](double, double) { return Bytes{127, 0, 127, 255}; });
    ASSERT_TRUE(run("surfaceBaker -wt 8 -ht 8 -cf false -at normal -os true").ok);
    // In object space the normal stays +z.
    expectEveryPixel(read(m_dir + "quadShape_normal.iff"), [](double, double) { return Bytes{127, 127, 254, 255}; });
}

TEST_F(SurfaceBakerHost, AMeshWithoutUvsIsPassedOverWithAWarning)
{
    makeMesh("bare", HPointArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, HIntArray{3}, HIntArray{0, 1, 2}, {});
    makeQuad("quad");
    ASSERT_TRUE(run("select -r bareShape quadShape").ok);
    hevra::engine::clearMessages();
    ASSERT_TRUE(run("surfaceBaker -wt 4 -ht 4 -cf false").ok);
    // The mesh without uvs is named in a warning, gets no file, and does not stop the other mesh.
    EXPECT_TRUE(hasMessage(hevra::engine::MessageKind::warning, "bareShape"));
    EXPECT_FALSE(exists(m_dir + "bareShape_uv.iff"));
    EXPECT_TRUE(exists(m_dir + "quadShape_uv.iff"));
}

// A face with a corner that has no uv in the current set is passed over
// (its pixels keep the background), whatever the attribute; the face
// beside it is drawn.
TEST_F(SurfaceBakerHost, AFaceMissingAUvIsPassedOver)
{
    // Two quads sharing the edge from point 1 to point 2: the left spans u 0 to 0.5, the right 0.5
    // to 1.
    makeMesh("pair", HPointArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}, HIntArray{4, 4},
             HIntArray{0, 1, 2, 3, 1, 4, 5, 2}, {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}, {1, 0}, {1, 1}});
    HFnMesh fn(hevra::scene::Scene::active().findNode("pairShape")->handle());
    // Reassigns the uvs with -1 at face 1's third corner.
    ASSERT_TRUE(fn.assignUVs(HIntArray{4, 4}, HIntArray{0, 1, 2, 3, 1, 4, -1, 2}));
    for (int k = 0; k < 6; ++k) colour("pairShape", k, HColor(0.5f, 0.25f, 1, 1));
    ASSERT_TRUE(run("select -r pairShape").ok);
    for (const char* attribute : {"position", "normal", "color", "uv", "tangent", "binormal"}) {
        SCOPED_TRACE(attribute);
        // Background 0, 0, 255, 127, since 0.5 * 255 = 127.5 truncates to 127.
        ASSERT_TRUE(run(std::string("surfaceBaker -wt 8 -ht 8 -cf false -dbc 0 0 1 0.5 -at ") + attribute).ok);
        const Map m = read(m_dir + "pairShape_" + attribute + ".iff");
        ASSERT_EQ(m.width, 8u);
        int drawn = 0;
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 8; ++x) drawn += m.at(x, y) != Bytes{0, 0, 255, 127};
        // The left half is 4 columns by 8 rows, 32 pixels.
        EXPECT_EQ(drawn, 32) << "the left half only";
        // Pixel (1, 4) lies inside face 0.
        EXPECT_NE(m.at(1, 4), (Bytes{0, 0, 255, 127}));
    }
}

// A selected transform stands for its mesh; an item that is no mesh is
// named in a warning and the others are baked.
TEST_F(SurfaceBakerHost, ASelectedTransformIsBakedAndAnItemThatIsNoMeshIsNamed)
{
    ASSERT_TRUE(run("meshPlane -n pl").ok);
    ASSERT_TRUE(run("select -r topCam pl").ok);
    hevra::engine::clearMessages();
    // -cf 0 gives false as a number.
    ASSERT_TRUE(run("surfaceBaker -wt 4 -ht 4 -fo png -fn " + m_dir + "p -cf 0").ok);
    // The file is named after the selected transform pl.
    EXPECT_TRUE(exists(m_dir + "p_pl_uv.png"));
    EXPECT_TRUE(hasMessage(hevra::engine::MessageKind::warning, "\"topCam\" is neither a mesh"));
    // Only topCam is warned about, not pl.
    EXPECT_FALSE(hasMessage(hevra::engine::MessageKind::warning, "\"pl\""));
}

TEST_F(SurfaceBakerHost, AllUAlikeDrawsNothingAndWritesTheBackground)
{
    // All three uvs have u = 0.5, so the triangle has no width in u.
    makeMesh("line", HPointArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, HIntArray{3}, HIntArray{0, 1, 2},
             {{0.5f, 0}, {0.5f, 0.5f}, {0.5f, 1}});
    ASSERT_TRUE(run("select -r lineShape").ok);
    ASSERT_TRUE(run("surfaceBaker -wt 8 -ht 8 -dbc 0 1 0 1").ok);
    // Nothing is drawn: the image is the -dbc background.
    expectEveryPixel(read(m_dir + "lineShape_uv.iff"), [](double, double) { return Bytes{0, 255, 0, 255}; });
    // Placement still gets repeat 1 and offset 0 although u has no range.
    EXPECT_EQ(run("getAttr place2dTexture1.repeatU").result, Value(1.0));
    EXPECT_EQ(run("getAttr place2dTexture1.offsetU").result, Value(0.0));
    EXPECT_EQ(run("getAttr place2dTexture1.repeatV").result, Value(1.0));
}

TEST_F(SurfaceBakerHost, SelectedFacesOnly)
{
    makeMesh("pair", HPointArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}, HIntArray{4, 4},
             HIntArray{0, 1, 2, 3, 1, 4, 5, 2}, {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}, {1, 0}, {1, 1}});
    // Only face 1 is selected.
    ASSERT_TRUE(run("select -r pairShape.f[1]").ok);
    ASSERT_TRUE(run("surfaceBaker -wt 8 -ht 8 -cf false -dbc 0 0 1 1").ok);
    const Map m = read(m_dir + "pairShape_uv.iff");
    ASSERT_EQ(m.width, 8u);
    // Pixel (1, 4) lies in face 0 and keeps the background.
    EXPECT_EQ(m.at(1, 4), (Bytes{0, 0, 255, 255})) << "face 0 is not baked";
    EXPECT_EQ(m.at(6, 4)[3], 255);
    // Pixel (6, 4) in face 1 gets its uv: u = 6.5 / 8.
    EXPECT_EQ(m.at(6, 4)[0], byteOf(6.5 / 8));
}

}  // namespace

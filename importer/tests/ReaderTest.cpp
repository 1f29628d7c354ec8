// Chunk reader: event traces for small files, conversions, reads through the
// window and the matrix helpers.
#include "ReaderTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kvxtest;

namespace {

using Build = std::function<void(KvxWriter&)>;

// Wraps the body between start and finish, so each case writes only its own chunks; the returned
// bytes form a complete file for readTrace.
std::vector<uint8_t> inEditor(const Build& body)
{
    KvxWriter w;
    start(w);
    body(w);
    finish(w);
    return w.bytes();
}

// One-face mesh with three vertices and no uvs, groups or matrix set, reused by several tests
// under different names.
MeshSpec triangle(const std::string& name)
{
    MeshSpec m;
    m.name = name;
    m.vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    m.faces = {{0, 1, 2, 0}};
    return m;
}

// One reader run: the bytes to feed, the value readTrace must return (1 where the walk finishes, 0
// where it fails in these cases), the exact event lines in order, and the object names the filter
// callback asks to skip.
struct TraceCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int result;
    std::vector<std::string> events;
    std::set<std::string> skip = {};
};

std::vector<TraceCase> traceCases()
{
    std::vector<TraceCase> cases;
    {
        KvxWriter w;
        // A main chunk with no children still yields begin and end events and succeeds.
        w.begin(0x4D4D).end();
        cases.push_back({"empty main chunk", w.bytes(), 1, {"begin", "end"}});
    }
    {
        MaterialSpec m;
        m.name = "red";
        m.hasDiffuse = true;
        // Diffuse bytes 255,0,0 appear as d=1,0,0; specular and opacity are not set and no texture
        // is given, so those fields print 1,1,1 and (null).
        m.diffuse[0] = 255, m.diffuse[1] = 0, m.diffuse[2] = 0;
        cases.push_back({"material",
                         inEditor([&](KvxWriter& w) { writeMaterial(w, m); }),
                         1,
                         {"begin", "material red shader=paintedplastic d=1,0,0 s=1,1,1 o=1,1,1 tex=(null)", "end"}});
    }
    {
        MeshSpec m = triangle("box");
        m.uvs = {{0, 0}, {1, 0}, {1, 1}};
        // Two groups share face 0; the mesh line lists them in the order they were written.
        m.groups = {{"red", {0}}, {"blue", {0}}};
        cases.push_back(
            {"mesh",
             inEditor([&](KvxWriter& w) { writeMesh(w, m); }),
             1,
             {"begin", "filter box", "mesh box faces=1 verts=3 uvs=3 groups=2 hidden=0 [red] [blue]", "end"}});
    }
    {
        MeshSpec m = triangle("ghost");
        m.hidden = true;
        cases.push_back({"hidden mesh",
                         inEditor([&](KvxWriter& w) { writeMesh(w, m); }),
                         1,
                         {"begin", "filter ghost", "mesh ghost faces=1 verts=3 uvs=0 groups=0 hidden=1", "end"}});
    }
    // Every object, light or camera included, passes through the filter event before its own
    // event.
    cases.push_back({"light",
                     inEditor([](KvxWriter& w) { writeLight(w, "sun"); }),
                     1,
                     {"begin", "filter sun", "light sun", "end"}});
    cases.push_back({"camera",
                     inEditor([](KvxWriter& w) {
                         // Position (1,2,3) comes out as -1,3,-2 and target (4,5,6) as -4,6,-5,
                         // the same axis swap applied to mesh vertices.
                         writeCamera(w, "cam", {1, 2, 3}, {4, 5, 6}, 15, 35);
                     }),
                     1,
                     {"begin", "filter cam", "camera cam pos=-1,3,-2 target=-4,6,-5 bank=15 lens=35 hidden=0", "end"}});
    cases.push_back({"light chunk after a face list of 0 faces",
                     inEditor([](KvxWriter& w) {
                         // A mesh chunk whose face list has a count of 0 is followed by a light
                         // chunk in the same object; only the light event is expected, with no
                         // mesh line.
                         w.begin(0x4000).str("l").begin(0x4100).begin(0x4120).u16(0).end().end();
                         w.chunk(0x4600).end();
                     }),
                     1,
                     {"begin", "filter l", "light l", "end"}});
    cases.push_back({"face list of 5 faces after a camera chunk",
                     inEditor([](KvxWriter& w) {
                         // A camera chunk of eight zero floats comes first, yet the object is
                         // reported as a mesh with 5 faces and no vertices, and no camera event
                         // appears.
                         w.begin(0x4000).str("m").begin(0x4700);
                         for (int i = 0; i < 8; ++i) w.f32(0);
                         w.end().begin(0x4100).begin(0x4120).u16(5);
                         for (int i = 0; i < 5; ++i) w.u16(0).u16(1).u16(2).u16(0);
                         w.end().end().end();
                     }),
                     1,
                     {"begin", "filter m", "mesh m faces=5 verts=0 uvs=0 groups=0 hidden=0", "end"}});
    // "skip" is in the filter set, so the callback answers 1: its filter line is logged but no
    // mesh event follows, while "keep" is reported normally.
    cases.push_back(
        {"name filter skips the whole object",
         inEditor([](KvxWriter& w) {
             writeMesh(w, triangle("skip"));
             writeMesh(w, triangle("keep"));
         }),
         1,
         {"begin", "filter skip", "filter keep", "mesh keep faces=1 verts=3 uvs=0 groups=0 hidden=0", "end"},
         {"skip"}});
    cases.push_back({"zero-length chunk fails the walk",
                     inEditor([](KvxWriter& w) {
                         // A header with length 0 and no body: the result is 0 and the light
                         // written after it is never reported, though begin and end still are.
                         w.header(0x1234, 0);
                         writeLight(w, "after");
                     }),
                     0,
                     {"begin", "end"}});
    {
        KvxWriter w;
        start(w);
        // The material inside the keyframer chunk and the light inside the unknown chunk produce
        // no events; only the light written after them at top level is reported.
        w.begin(0xB000);
        writeMaterial(w, namedMaterial("inKeyframer"));
        w.end();
        w.begin(0x7777);
        writeLight(w, "inUnknown");
        w.end();
        writeLight(w, "seen");
        finish(w);
        cases.push_back({"unknown and keyframer chunks are skipped whole",
                         w.bytes(),
                         1,
                         {"begin", "filter seen", "light seen", "end"}});
    }
    {
        // Object name of 80 bytes without NUL: the 81st byte is lost, the walk goes on.
        std::string name(80, 'n');
        KvxWriter w;
        start(w);
        // The 'X' follows the 80 name bytes directly, then a light chunk with no body; the
        // expected name carries no X.
        w.begin(0x4000).raw(name).u8('X');
        w.chunk(0x4600);
        w.end();
        finish(w);
        cases.push_back(
            {"80-byte object name without NUL", w.bytes(), 1, {"begin", "filter " + name, "light " + name, "end"}});
    }
    {
        KvxWriter w;
        start(w);
        // The same layout for a material name inside a material chunk gives result 0, and neither
        // the material nor the following light is reported.
        w.begin(0xAFFF).begin(0xA000).raw(std::string(80, 'm')).u8('X').end().end();
        writeLight(w, "after");
        finish(w);
        cases.push_back({"80-byte material name without NUL fails the walk", w.bytes(), 0, {"begin", "end"}});
    }
    return cases;
}

}  // namespace

TEST(KvxReader, EventTraces)
{
    for (const TraceCase& c : traceCases()) {
        // Names the case in any failure message, since all cases run inside one test.
        SCOPED_TRACE(c.name);
        Trace trace;
        // Each case gets a fresh Trace, so events from one case never carry into the next.
        trace.skipNames = c.skip;
        EXPECT_EQ(readTrace(c.bytes, trace), c.result);
        EXPECT_EQ(trace.events, c.events);
    }
}

TEST(KvxReader, AltMagicsAreAcceptedOthersRefusedWithoutEvents)
{
    // 0x4C4D and 0x0000 are the values expected to be refused in this list.
    for (uint16_t magic : {0x4D4D, 0x3DAA, 0x3DC2, 0x4C4D, 0x0000}) {
        KvxWriter w;
        w.begin(magic).end();
        Trace trace;
        bool accepted = magic == 0x4D4D || magic == 0x3DAA || magic == 0x3DC2;
        EXPECT_EQ(readTrace(w.bytes(), trace), accepted ? 1 : 0) << magic;
        // A refused file gets no begin event at all, while an accepted empty one gets exactly
        // begin and end.
        EXPECT_EQ(trace.events.size(), accepted ? 2u : 0u) << magic;
    }
}

// A skipped or walked chunk of length 1 to 5 is not refused: the next header is
// read from inside its own header (here it lands on an unknown chunk whose
// length runs past the main chunk, which ends the walk normally). A stay chunk
// cannot hold its count in such a length and fails the walk.
TEST(KvxReader, ShortChunkLengths)
{
    struct Kind {
        const char* name;
        uint16_t id;
        int result;
    } kinds[] = {{"skipped (unknown)", 0x0002, 1},    {"skipped (hidden flag)", 0x4010, 1},
                 {"walked (editor)", 0x3D3D, 1},      {"walked (mesh)", 0x4100, 1},
                 {"stay (vertex list)", 0x4110, 0},   {"stay (face list)", 0x4120, 0},
                 {"stay (face material)", 0x4130, 0}, {"stay (uv list)", 0x4140, 0}};
    for (const Kind& k : kinds) {
        for (uint32_t length = 1; length <= 5; ++length) {
            // Every chunk kind is tried with every length from 1 to 5, each run labelled for
            // failure messages.
            SCOPED_TRACE(std::string(k.name) + " length " + std::to_string(length));
            KvxWriter w;
            w.begin(0x4D4D).header(k.id, length);
            // Filler placed directly after the header: a header read from inside the short header
            // takes part of its id and length from these bytes.
            w.raw(std::vector<uint8_t>(8, 0x7F));
            writeLight(w, "after");
            w.end();
            Trace trace;
            EXPECT_EQ(readTrace(w.bytes(), trace), k.result);
            // In every combination the light written after the filler is never reached, whether
            // the result is 1 or 0.
            EXPECT_EQ(trace.events, (std::vector<std::string>{"begin", "end"}));
        }
    }
}

TEST(KvxReader, Conversions)
{
    // Vertex (x, y, z) -> (-x, z, -y); uv (u, v) -> (u, 1 - v).
    MeshSpec m;
    m.name = "m";
    m.vertices = {{1, 2, 3}, {-4.5f, 0, 8}};
    m.uvs = {{0.25f, 0.25f}, {1, 0}};
    // Winding: flags & 7 set gives (a, c, b); 8 has no low bit set.
    m.faces = {{0, 1, 2, 0}, {0, 1, 2, 1}, {0, 1, 2, 2}, {0, 1, 2, 4}, {0, 1, 2, 7}, {0, 1, 2, 8}};
    Trace trace;
    ASSERT_EQ(readTrace(inEditor([&](KvxWriter& w) { writeMesh(w, m); }), trace), 1);
    // The second vertex traces as (-4.5, 0, 8) to (4.5, 8, -0); -0.0f compares equal to 0 under
    // ==, so its sign is not checked.
    EXPECT_EQ(trace.vertices, (std::vector<float>{-1, 3, -2, 4.5f, 8, -0.0f}));
    // (0.25, 0.25) becomes (0.25, 0.75) and (1, 0) becomes (1, 1).
    EXPECT_EQ(trace.uvs, (std::vector<float>{0.25f, 0.75f, 1, 1}));
    // Three indices per face: flags 0 and 8 keep 0,1,2, while flags 1, 2, 4 and 7 each give 0,2,1.
    EXPECT_EQ(trace.indices, (std::vector<int>{0, 1, 2, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 1, 2}));

    // Colour bytes / 255; transparency percent -> opacity 1 - p/100; float percent too.
    MaterialSpec mat;
    mat.name = "c";
    mat.hasDiffuse = true;
    mat.diffuse[0] = 255, mat.diffuse[1] = 128, mat.diffuse[2] = 0;
    mat.hasSpecular = true;
    mat.specular[0] = 0, mat.specular[1] = 51, mat.specular[2] = 255;
    mat.transparency = 30;
    Trace colours;
    ASSERT_EQ(readTrace(inEditor([&](KvxWriter& w) {
                            writeMaterial(w, mat);
                            // A second material with no name or colours, whose nested chunks carry
                            // the float 50; it is expected as opacity 0.5 with default white
                            // colours.
                            w.begin(0xAFFF).begin(0xA050).begin(0x0031).f32(50).end().end().end();
                        }),
                        colours),
              1);
    // Four events: begin, the two material lines, end.
    ASSERT_EQ(colours.events.size(), 4u);
    // Expected text is built with fmt3, so 128/255 and 51/255 print exactly as the trace prints
    // them; transparency 30 gives opacity 1 - 30/100 = 0.7 on all three channels.
    EXPECT_EQ(colours.events[1],
              "material c shader=paintedplastic d=" + fmt3(std::vector<float>{1.0f, 128 / 255.0f, 0}.data()) +
                  " s=" + fmt3(std::vector<float>{0, 51 / 255.0f, 1}.data()) +
                  " o=" + fmt3(std::vector<float>{0.7f, 0.7f, 0.7f}.data()) + " tex=(null)");
    EXPECT_EQ(colours.events[2], "material (null) shader=paintedplastic d=1,1,1 s=1,1,1 o=0.5,0.5,0.5 tex=(null)");
}

TEST(KvxReader, FaceGroupsAfterTheFaceDataInFileOrder)
{
    MeshSpec m = triangle("g");
    m.faces = {{0, 1, 2, 0}, {0, 2, 1, 0}, {1, 2, 0, 0}};
    // Group b has no faces yet still counts and keeps its place between a and c; groupFaces holds
    // each group's face indices in the order written.
    m.groups = {{"a", {0, 2}}, {"b", {}}, {"c", {1}}};
    Trace trace;
    ASSERT_EQ(readTrace(inEditor([&](KvxWriter& w) { writeMesh(w, m); }), trace), 1);
    EXPECT_EQ(trace.events[2], "mesh g faces=3 verts=3 uvs=0 groups=3 hidden=0 [a] [b] [c]");
    EXPECT_EQ(trace.groupFaces, (std::vector<std::vector<uint16_t>>{{0, 2}, {}, {1}}));
}

TEST(KvxReader, MeshMatrixIsInvertedAndASingularOneLeavesIdentity)
{
    // Three rows of axes, then a translation row (5,-2,3); the inverse keeps identity axes and has
    // the negated translation -5,2,-3 in its last row, as expected holds.
    const float translate[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, -2, 3};
    // The second row is twice the first, so the 3x3 part has determinant 0 and the mesh matrix is
    // left as identity.
    const float singular[12] = {1, 2, 3, 2, 4, 6, 0, 0, 1, 0, 0, 0};
    float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, 2, -3, 1};
    float identity[16];
    kvxMatrixIdentity(identity);
    for (auto [m, want] : {std::pair{translate, expected}, std::pair{singular, identity}}) {
        MeshSpec mesh = triangle("x");
        mesh.matrix = m;
        Trace trace;
        ASSERT_EQ(readTrace(inEditor([&](KvxWriter& w) { writeMesh(w, mesh); }), trace), 1);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(trace.matrix[i], want[i]) << i;
    }
}

TEST(KvxReader, FileShorterThanDeclaredFailsAfterEventsSent)
{
    std::vector<uint8_t> bytes = inEditor([](KvxWriter& w) {
        writeLight(w, "first");
        writeMesh(w, triangle("cut"));
    });
    // Cutting the last 10 bytes leaves the mesh declared longer than the data that remains.
    bytes.resize(bytes.size() - 10);
    Trace trace;
    EXPECT_EQ(readTrace(bytes, trace), 0);
    // Events sent before the cut stay: the first light is reported, the cut mesh reaches its
    // filter event but not its mesh event, and end is still sent although the result is 0.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"begin", "filter first", "light first", "filter cut", "end"}));
}

TEST(KvxReader, ReadsThroughTheWindow)
{
    // 3000 bytes: larger than the first window, read in pieces and after seeks.
    std::vector<uint8_t> bytes(3000);
    // Byte i holds i*7 truncated to 8 bits, so any offset can be checked by value; offset 999
    // holds 6993 mod 256 = 81.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    KvxMemFile file(bytes);
    kvxContext* ctx = file.context();
    uint8_t buf[2000];
    ASSERT_TRUE(kvxReadBytes(ctx, buf, 1000));
    EXPECT_EQ(buf[999], static_cast<uint8_t>(999 * 7));
    // The second read continues where the first stopped, so buf[0] is byte 1000.
    ASSERT_TRUE(kvxReadBytes(ctx, buf, 2000));  // grows the buffer
    EXPECT_EQ(buf[0], static_cast<uint8_t>(1000 * 7));
    EXPECT_EQ(kvxTell(ctx), 3000u);
    // At end of input a 1-byte read fails and leaves the position at 3000.
    EXPECT_FALSE(kvxReadBytes(ctx, buf, 1));
    EXPECT_EQ(kvxTell(ctx), 3000u);
    ASSERT_TRUE(kvxSeek(ctx, 10));
    uint16_t v16;
    ASSERT_TRUE(kvxReadU16(ctx, &v16));
    // Without the swap flag a u16 is read low byte first.
    EXPECT_EQ(v16, static_cast<uint16_t>(bytes[10] | (bytes[11] << 8)));
    kvxSetSwapFlag(ctx, 1);
    kvxSeek(ctx, 10);
    ASSERT_TRUE(kvxReadU16(ctx, &v16));
    // With the swap flag set, the same two bytes are read high byte first.
    EXPECT_EQ(v16, static_cast<uint16_t>(bytes[11] | (bytes[10] << 8)));
    // Reset clears the swap flag and moves the position back to 0.
    EXPECT_TRUE(kvxResetContext(ctx));
    EXPECT_EQ(kvxSwapFlag(ctx), 0);
    EXPECT_EQ(kvxTell(ctx), 0u);
    EXPECT_TRUE(kvxFillWindow(ctx, 5000));  // cut to the bytes left in the file
    EXPECT_EQ(ctx->bytesInWindow, 3000u);
    // Null contexts are accepted and give 0.
    EXPECT_EQ(kvxFreeContext(nullptr), 0);
    EXPECT_EQ(kvxTell(nullptr), 0u);
}

TEST(KvxReader, StringLineAndWordReads)
{
    // Layout: "abc" and NUL, "line one" and newline, "xy" and NUL, two spaces, "word1", tab, "w2",
    // space, then ten z with no terminator.
    std::string text =
        std::string("abc\0", 4) + "line one\nxy" + std::string("\0", 1) + "  word1\tw2 " + std::string(10, 'z');
    KvxMemFile file(std::vector<uint8_t>(text.begin(), text.end()));
    kvxContext* ctx = file.context();
    // 16 bytes leave room for a terminator after up to 15 characters, the largest limit used; the
    // limit-4 word read below fills exactly 4 characters.
    char buf[16];
    // Limit 8 covers the 4 bytes up to and including the NUL, so "abc" comes back with 1.
    EXPECT_EQ(kvxReadString(ctx, buf, 8), 1);
    EXPECT_STREQ(buf, "abc");
    // Reads up to the newline, which is not kept in buf.
    EXPECT_EQ(kvxReadLine(ctx, buf, 15), 1);
    EXPECT_STREQ(buf, "line one");
    EXPECT_EQ(kvxReadString(ctx, buf, 1), 0);  // "xy" has no NUL within 1 byte: 2 bytes consumed
    EXPECT_STREQ(buf, "x");
    char nul;
    // The NUL after "xy" comes next because the failed string read took two bytes.
    ASSERT_TRUE(kvxReadChar(ctx, &nul));
    EXPECT_EQ(nul, '\0');
    // The leading spaces before word1 are skipped and the tab ends the word.
    EXPECT_EQ(kvxReadWord(ctx, buf, 15), 1);
    EXPECT_STREQ(buf, "word1");
    EXPECT_EQ(kvxReadWord(ctx, buf, 15), 1);
    EXPECT_STREQ(buf, "w2");
    // A word longer than the limit is cut there and reported; the rest stays unread.
    EXPECT_EQ(kvxReadWord(ctx, buf, 4), 0);
    EXPECT_STREQ(buf, "zzzz");
    // The six remaining z are returned, but the call reports 0 because input ends before any
    // separator.
    EXPECT_EQ(kvxReadWord(ctx, buf, 15), 0);  // end of input
    EXPECT_STREQ(buf, "zzzzzz");
}

TEST(KvxReader, MatrixHelpers)
{
    float m[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 1, 2, 3, 1};
    // Diagonal 2, 4, 0.5 with a translation row gives determinant 2 * 4 * 0.5 = 4.
    EXPECT_FLOAT_EQ(kvxMatrixDeterminant(m), 4.0f);
    float inv[16];
    // On success the output pointer itself is returned.
    ASSERT_EQ(kvxMatrixInvert(m, inv), inv);
    float p[3] = {1, 1, 1}, q[3];
    kvxProjectPoint(p, m, q);
    float back[3];
    kvxProjectPoint(q, inv, back);
    // Projecting with m and then with its inverse brings (1,1,1) back within 1e-6.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-6);
    float singular[16] = {};
    float untouched[16];
    kvxMatrixIdentity(untouched);
    // A zero matrix cannot be inverted: nullptr is returned and the output keeps its identity
    // values.
    EXPECT_EQ(kvxMatrixInvert(singular, untouched), nullptr);
    EXPECT_EQ(untouched[0], 1.0f);
    // In place.
    ASSERT_EQ(kvxMatrixInvert(m, m), m);
    // Inverting a scale of 2 in place gives 0.5.
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    // Rotation of 90 degrees about z maps x to y (row vectors).
    float r[16];
    kvxRotationXYZ(r, 0, 0, static_cast<float>(M_PI / 2));
    float x[3] = {1, 0, 0}, y[3];
    kvxProjectPoint(x, r, y);
    EXPECT_NEAR(y[0], 0, 1e-6);
    EXPECT_NEAR(y[1], 1, 1e-6);
    kvxTrack track;
    // A null track and a track with no keys both give 0; once keys exist, the first value is
    // returned.
    EXPECT_EQ(kvxTrackFirstValue(nullptr), 0.0f);
    EXPECT_EQ(kvxTrackFirstValue(&track), 0.0f);
    track.times = {0, 1};
    track.values = {7, 8};
    EXPECT_EQ(kvxTrackFirstValue(&track), 7.0f);
}

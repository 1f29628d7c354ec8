// Files read from disk are untrusted: counts and lengths are checked, nesting
// is bounded, records are reset whole, process-wide lists never outlive their
// import, and what an import builds is released exactly once.
#include "ParserHelpers.h"
#include "ReaderTrace.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kvxtest;

namespace {

std::vector<uint8_t> scene(const std::function<void(KvxWriter&)>& body)
{
    KvxWriter w;
    start(w);
    body(w);
    finish(w);
    return w.bytes();
}

}  // namespace

// The vertex and uv counts are kept, so that faces pointing past the vertex
// list and uv lists shorter than the vertex list can be recognised.
TEST(KvxHardening, VertexAndUvCountsAreKept)
{
    MeshSpec m;
    m.name = "short";
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 65535, 0}};
    m.uvs = {{0, 0}, {1, 1}};
    auto bytes = scene([&](KvxWriter& w) { writeMesh(w, m); });
    Trace trace;
    ASSERT_EQ(readTrace(bytes, trace), 1);
    EXPECT_EQ(trace.events[2], "mesh short faces=1 verts=3 uvs=2 groups=0 hidden=0");
    auto p = parseBytes(bytes);
    auto meshes = p->meshes();
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->vertexListCount, 3);
    EXPECT_EQ(meshes[0]->uvListCount, 2);
    EXPECT_EQ(meshes[0]->largestIndex(), 65535);
    // Normals cannot be averaged over points the list does not hold.
    meshes[0]->computeNormals();
    EXPECT_EQ(meshes[0]->normals, nullptr);
}

// Stay chunks trust their record count: the records must fit in the chunk's
// declared length and in the parent's end, else the walk fails. (A length of
// 1 to 5, which ends inside the chunk's own header, bounds nothing: see
// StayChunksWhoseLengthEndsInTheirHeaderReadTheirData.)
TEST(KvxHardening, StayChunkRecordsMustFit)
{
    struct Case {
        const char* name;
        std::function<void(KvxWriter&)> body;
        int result;
    } cases[] = {
        {"vertex count beyond the chunk",
         [](KvxWriter& w) {
             w.begin(0x4110).u16(100);
             for (int i = 0; i < 9; ++i) w.f32(1);
             w.end();
             w.raw(std::vector<uint8_t>(2000, 0));  // bytes the count would run into
         },
         0},
        {"vertex list that fits", [](KvxWriter& w) { w.begin(0x4110).u16(1).f32(1).f32(2).f32(3).end(); }, 1},
        {"face count beyond the chunk",
         [](KvxWriter& w) {
             w.begin(0x4120).u16(3).u16(0).u16(1).u16(2).u16(0).end();
             w.raw(std::vector<uint8_t>(64, 0));
         },
         0},
        {"face material count beyond the chunk",
         [](KvxWriter& w) {
             w.begin(0x4130).str("m").u16(50).u16(0).end();
             w.raw(std::vector<uint8_t>(200, 0));
         },
         0},
        {"uv count beyond the chunk",
         [](KvxWriter& w) {
             w.begin(0x4140).u16(2).f32(0).f32(0).end();
             w.raw(std::vector<uint8_t>(64, 0));
         },
         0},
        {"vertex list fitting its own length but not the parent's end",
         [](KvxWriter& w) {
             w.begin(0x4100);
             w.begin(0x4110).u16(2).f32(0).f32(0).f32(0).f32(0).f32(0).f32(0).end();
             w.endWithLength(6 + 6 + 2 + 12);  // the mesh chunk ends inside the second vertex
         },
         0},
    };
    for (const Case& c : cases) {
        Trace trace;
        EXPECT_EQ(readTrace(scene(c.body), trace), c.result) << c.name;
    }
}

// A stay chunk whose length (1 to 5) ends inside its own header reads its
// records from the byte after the header, bounded by the parent's end, and
// the walk goes on after them; a count running past the parent's end still
// fails the walk.
TEST(KvxHardening, StayChunksWhoseLengthEndsInTheirHeaderReadTheirData)
{
    auto triangle = [](uint16_t shortId, uint32_t length, uint16_t uvCount) {
        return scene([=](KvxWriter& w) {
            writeTriangleWithLength(w, "m", "g", shortId, length, 3, uvCount);
            writeLight(w, "after");
        });
    };
    for (uint16_t id : {0x4110, 0x4120, 0x4130, 0x4140})
        for (uint32_t length = 1; length <= 5; ++length) {
            Trace trace;
            EXPECT_EQ(readTrace(triangle(id, length, 3), trace), 1) << id << " " << length;
            EXPECT_EQ(trace.events, (std::vector<std::string>{"begin", "filter m",
                                                              "mesh m faces=1 verts=3 uvs=3 groups=1 hidden=0 [g]",
                                                              "filter after", "light after", "end"}))
                << id << " " << length;
            EXPECT_EQ(trace.indices, (std::vector<int>{0, 1, 2}));
            EXPECT_EQ(trace.vertices, (std::vector<float>{-1, 3, -2, -4, 6, -5, -7, 10, -8}));
            EXPECT_EQ(trace.uvs, (std::vector<float>{0.25f, 0.5f, 1, 1, 0, 0}));
        }
    // 100 uv pairs run past the mesh chunk: the walk fails there.
    Trace trace;
    EXPECT_EQ(readTrace(triangle(0x4140, 1, 100), trace), 0);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"begin", "filter m", "end"}));
}

// Every walked chunk opens one level; more than 32 levels fail the walk
// instead of exhausting the call stack.
TEST(KvxHardening, NestingDepthIsCapped)
{
    auto nested = [](int levels) {
        KvxWriter w;
        w.begin(0x4D4D);
        for (int i = 0; i < levels; ++i) w.begin(0x3D3D);
        return finish(w).bytes();
    };
    Trace ok, tooDeep, huge;
    EXPECT_EQ(readTrace(nested(kvxMaxDepth - 1), ok), 1);  // main + 31 levels
    EXPECT_EQ(readTrace(nested(kvxMaxDepth), tooDeep), 0);
    EXPECT_EQ(tooDeep.events, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(readTrace(nested(300000), huge), 0);  // 1.8 MB of nested headers
}

// A named object inside a named object, or a material inside a material, is
// read where it stands: it resets the one record of its kind, is handed
// over, and the outer one goes on into that record (the outer object ends
// with the inner one's name, a parser that took the name over leaves none).
TEST(KvxHardening, NestedObjectsAndMaterialsAreReadWhereTheyStand)
{
    auto bytes = scene([](KvxWriter& w) {
        w.begin(0x4000).str("outer");
        writeLight(w, "inner");
        w.chunk(0x4010);  // hidden, after the inner object
        w.begin(0x4100).begin(0x4110).u16(3);
        for (int i = 0; i < 9; ++i) w.f32(0);
        w.end().begin(0x4120).u16(1).u16(0).u16(1).u16(2).u16(0).end().end();
        w.end();
        w.begin(0xAFFF).begin(0xA000).str("outerMat").end();
        writeMaterial(w, namedMaterial("innerMat"));
        w.begin(0xA300).str("tex.png").end();
        w.end();
    });
    Trace trace;
    ASSERT_EQ(readTrace(bytes, trace), 1);
    EXPECT_EQ(trace.events,
              (std::vector<std::string>{
                  "begin", "filter outer", "filter inner", "light inner",
                  "mesh inner faces=1 verts=3 uvs=0 groups=0 hidden=1",
                  "material innerMat shader=paintedplastic d=1,1,1 s=1,1,1 o=1,1,1 tex=(null)",
                  "material innerMat shader=paintedplastic d=1,1,1 s=1,1,1 o=1,1,1 tex=tex.png", "end"}));

    // Through the parser, which takes names over: a nameless mesh and a
    // material without a name or shader, both recorded without harm.
    auto p = parseBytes(bytes);
    ASSERT_EQ(p->result, 1);
    EXPECT_TRUE(p->kovex()->walkSucceeded());
    ASSERT_EQ(p->meshes().size(), 1u);
    EXPECT_EQ(p->meshes()[0]->polygonCount, 1);
    EXPECT_EQ(Parsed::children(sceneTreeRoot), (std::vector<std::string>{"2:Materials", "6:inner", "1:(null)"}));
}

// Resetting the object record resets every field: a camera object followed by
// an object without a kind chunk sends nothing for the second one, and flags
// and groups do not carry over.
TEST(KvxHardening, ObjectRecordResetIsComplete)
{
    auto bytes = scene([](KvxWriter& w) {
        writeCamera(w, "cam", {1, 2, 3}, {0, 0, 0}, 0, 35);
        w.begin(0x4000).str("empty").end();
        w.begin(0x4000).str("hiddenLight").chunk(0x4010).chunk(0x4600).end();
        MeshSpec m;
        m.name = "mesh";
        m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        m.faces = {{0, 1, 2, 0}};
        writeMesh(w, m);
        w.begin(0x4000).str("cam2").begin(0x4700).end().end();  // camera chunk too short: zeroed record
    });
    Trace trace;
    EXPECT_EQ(readTrace(bytes, trace), 0);  // the short camera chunk fails the walk
    EXPECT_EQ(trace.events, (std::vector<std::string>{
                                "begin", "filter cam", "camera cam pos=-1,3,-2 target=-0,0,-0 bank=0 lens=35 hidden=0",
                                "filter empty", "filter hiddenLight", "light hiddenLight", "filter mesh",
                                "mesh mesh faces=1 verts=3 uvs=0 groups=0 hidden=0", "filter cam2",
                                "camera cam2 pos=0,0,0 target=0,0,0 bank=0 lens=0 hidden=0", "end"}));
}

// A file of 2 to 5 bytes starting "MM" passes the magic check but has no main
// chunk header: no begin event is sent, the parse reports failure, and nothing
// of an earlier import is left in the process-wide lists.
TEST(KvxHardening, UnreadableMainHeaderFailsAndResetsTheLists)
{
    auto first = parseBytes(scene([](KvxWriter& w) {
        writeMaterial(w, namedMaterial("m"));
        writeLight(w, "l");
    }));
    ASSERT_EQ(first->result, 1);
    ASSERT_NE(materialList, nullptr);
    for (size_t size = 2; size <= 5; ++size) {
        std::vector<uint8_t> bytes = {0x4D, 0x4D, 0x40, 0, 0};
        bytes.resize(size);
        Trace trace;
        EXPECT_EQ(readTrace(bytes, trace), 0);
        EXPECT_TRUE(trace.events.empty());
        auto p = parseBytes(bytes);
        ASSERT_NE(p->parser, nullptr);
        EXPECT_EQ(p->result, 0) << size;
        EXPECT_EQ(materialList, nullptr);
        EXPECT_EQ(sceneTreeRoot, nullptr);
    }
}

// The lists are kept after the parse for the build that reads them, released
// when the parser is deleted, or by the next parse when that comes first; each
// exactly once.
TEST(KvxHardening, SceneIsReleasedExactlyOnceAfterTheBuild)
{
    auto bytes = scene([](KvxWriter& w) {
        writeMaterial(w, namedMaterial("m"));
        writeCamera(w, "cam", {0, 0, 10}, {0, 0, 0}, 0, 35);
        MeshSpec m;
        m.name = "mesh";
        m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        m.faces = {{0, 1, 2, 0}};
        writeMesh(w, m);
    });
    auto a = parseBytes(bytes);
    ASSERT_EQ(a->result, 1);
    RtMaterial* listA = materialList;
    ASSERT_NE(listA, nullptr);
    ASSERT_NE(sceneTreeRoot, nullptr);
    ASSERT_NE(RiSceneHead(), nullptr);
    // The tree's mesh node and the recording share the payload.
    EXPECT_EQ(sceneTreeRoot->findByName("mesh")->data, a->meshes()[0]);

    auto b = parseBytes(bytes);  // the second parse releases the first scene
    ASSERT_EQ(b->result, 1);
    RtMaterial* listB = materialList;
    RtScene* headB = RiSceneHead();
    a.reset();  // the first parser no longer owns anything: nothing released twice
    EXPECT_EQ(materialList, listB);
    EXPECT_EQ(RiSceneHead(), headB);
    EXPECT_STREQ(sceneTreeRoot->findByName("mesh")->name, "mesh");
    b.reset();
    EXPECT_EQ(materialList, nullptr);
    EXPECT_EQ(sceneTreeRoot, nullptr);
    EXPECT_EQ(RiSceneHead(), nullptr);
    TparseKovex::releaseScene();  // nothing left: harmless
}

TEST(KvxHardening, WalkFailureIsReportedBesideTheParsedScene)
{
    auto bytes = scene([](KvxWriter& w) {
        writeLight(w, "kept");
        w.header(0x1234, 0);
    });
    auto p = parseBytes(bytes);
    EXPECT_EQ(p->result, 1);
    EXPECT_FALSE(p->kovex()->walkSucceeded());
    EXPECT_EQ(Parsed::children(sceneTreeRoot), (std::vector<std::string>{"2:Materials", "6:kept"}));
    // The begin block is still closed.
    EXPECT_EQ(p->codes().back(), kEndID);
}

TEST(KvxHardening, WordReadsHaveALimit)
{
    std::string text = "  " + std::string(300, 'w') + " next";
    KvxMemFile file(std::vector<uint8_t>(text.begin(), text.end()));
    char buf[17];
    EXPECT_EQ(file.source()->readWord(buf, 16), 0);
    EXPECT_EQ(std::string(buf), std::string(16, 'w'));
    kvxSeek(file.context(), 0);
    EXPECT_EQ(kvxReadWord(file.context(), buf, 16), 0);
    EXPECT_EQ(std::string(buf), std::string(16, 'w'));
    char line[9];
    kvxSeek(file.context(), 0);
    EXPECT_EQ(file.source()->readLine(line, 8), 0);
    EXPECT_EQ(std::string(line), "  wwwwww");
}

// A walked chunk whose length runs past its parent's end is walked only up to
// the parent's end: what follows the parent is read once, by the level above,
// instead of once per level (duplicate objects, and quadratic time on files
// made of many such chunks).
TEST(KvxHardening, WalksStopAtTheParentsEnd)
{
    KvxWriter light;
    writeLight(light, "after");
    for (uint16_t childId : {uint16_t(0x3D3D), uint16_t(0xAFFF), uint16_t(0x4000)}) {
        KvxWriter w;
        w.begin(0x4D4D);
        w.header(0x3D3D, 12);                                        // parent: holds only the child's header
        w.header(childId, 6 + static_cast<uint32_t>(light.size()));  // child: runs over the light
        w.raw(light.bytes());
        w.end();
        Trace trace;
        EXPECT_EQ(readTrace(w.bytes(), trace), 1) << childId;
        // Whatever the child makes of the parent's few bytes, the light is read once.
        EXPECT_EQ(std::count(trace.events.begin(), trace.events.end(), "light after"), 1) << childId;
        if (childId == 0x3D3D) {
            EXPECT_EQ(trace.events, (std::vector<std::string>{"begin", "filter after", "light after", "end"}));
        }
    }
}

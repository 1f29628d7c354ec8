// The translator's answers and the import driver's results: recognizeFile
// and readFile on good, foreign, short and damaged files, the choice of the
// translator by `file -import`, opening refused, registration and unloading.
#include "KvxHostFixture.h"

#include <hevra/HGlobal.h>

#include <algorithm>
#include <functional>

using namespace kvxhost;
using namespace kvxtest;

namespace {

std::vector<uint8_t> goodFile()
{
    SceneSpec s;
    s.materials = {namedMaterial("mat")};
    s.meshes = {triangle("tri", "mat")};
    return kvxFile(s);
}

struct Recognized {
    const char* what;
    std::vector<uint8_t> bytes;
    HPxFileTranslator::FileMatch expected;
};

TEST_F(KvxHostTest, RecognizeFileLooksAtTheFirstTwoBytes)
{
    const std::vector<Recognized> table = {
        {"main chunk", goodFile(), HPxFileTranslator::fileMatchYes},
        {"MM only", {0x4D, 0x4D}, HPxFileTranslator::fileMatchYes},
        {"other magic", {0xAA, 0x3D, 6, 0, 0, 0}, HPxFileTranslator::fileMatchNo},
        {"one byte", {0x4D}, HPxFileTranslator::fileMatchNo},
        {"empty", {}, HPxFileTranslator::fileMatchNo},
        {"M then L", {0x4D, 0x4C}, HPxFileTranslator::fileMatchNo},
    };
    std::unique_ptr<HPxFileTranslator> reader = hevra::engine::makeTranslator("KVX");
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->supportsReading());
    EXPECT_FALSE(reader->supportsOpening());
    EXPECT_EQ(reader->fileExtension(), "kvx");
    HFileObject unused;
    for (const Recognized& r : table)
        EXPECT_EQ(reader->recognizeFile(unused, reinterpret_cast<const char*>(r.bytes.data()),
                                        static_cast<short>(r.bytes.size())),
                  r.expected)
            << r.what;
    EXPECT_EQ(reader->recognizeFile(unused, nullptr, 2), HPxFileTranslator::fileMatchNo);
}

struct ReadCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool exists;
    bool ok;
    int meshes;  // mesh shapes made
};

std::vector<uint8_t> truncatedFile()
{
    std::vector<uint8_t> bytes = goodFile();
    SceneSpec s;
    s.meshes = {triangle("first"), triangle("second")};
    bytes = kvxFile(s);
    bytes.resize(bytes.size() - 10);  // the second mesh loses its end
    return bytes;
}

// Cut inside the first object's name: nothing in the file can be read.
std::vector<uint8_t> damagedFromTheStart()
{
    SceneSpec s;
    s.meshes = {triangle("only")};
    std::vector<uint8_t> bytes = kvxFile(s);
    bytes.resize(6 + 6 + 6 + 2);  // the main, editor and object headers
    return bytes;
}

// A body of chunks in the editor chunk, then (when `damage`) a chunk of
// length 0 that stops the walk.
std::vector<uint8_t> editorFile(const std::function<void(KvxWriter&)>& body, bool damage = true)
{
    KvxWriter w;
    start(w);
    body(w);
    if (damage) w.header(0x1234, 0);
    finish(w);
    return w.bytes();
}

std::vector<uint8_t> otherMagic()
{
    std::vector<uint8_t> bytes = goodFile();
    bytes[0] = 0xAA;
    bytes[1] = 0x3D;
    return bytes;
}

TEST_F(KvxHostTest, ReadFileResults)
{
    const std::vector<ReadCase> table = {
        {"good", goodFile(), true, true, 1},
        {"missing", {}, false, false, 0},
        {"empty", {}, true, false, 0},
        {"one byte", {0x4D}, true, false, 0},
        {"not KVX", {'X', 'Y', 6, 0, 0, 0}, true, false, 0},
        {"header cut short", {0x4D, 0x4D, 6, 0}, true, false, 0},
        {"other magic", otherMagic(), true, true, 1},
        {"damaged", truncatedFile(), true, true, 1},
        {"damaged from the start", damagedFromTheStart(), true, false, 0},
    };
    for (const ReadCase& c : table) {
        hevra::engine::resetSession();
        hevra::engine::clearMessages();
        std::string path = file(c.bytes);
        if (!c.exists) std::remove(path.c_str());
        size_t before = scene().nodes().size();
        std::unique_ptr<HPxFileTranslator> reader = hevra::engine::makeTranslator("KVX");
        HFileObject f;
        f.setRawFullName(HString(path));
        EXPECT_EQ(static_cast<bool>(reader->readFile(f, "any options", HPxFileTranslator::importAccessMode)), c.ok)
            << c.what;
        EXPECT_EQ(namesOfType("mesh").size(), static_cast<size_t>(c.meshes)) << c.what;
        if (c.meshes == 0 && !c.ok) {
            EXPECT_EQ(scene().nodes().size(), before) << c.what;
        }
    }
}

// A walk stopped by a damaged chunk keeps what came before it and warns
// naming the file. The import succeeds when the build makes anything of what
// was read (a named material, a mesh with points and a face it keeps, a
// camera: a script goes on with the scene it changed) and fails, leaving the
// scene exactly as it was, when it makes nothing.
TEST_F(KvxHostTest, DamagedFileKeepsWhatWasReadAndWarns)
{
    MaterialSpec nameless;
    nameless.hasName = false;
    MeshSpec facesOnly = triangle("facesOnly");
    facesOnly.vertices.clear();
    MeshSpec noFaceKept = triangle("flat");
    noFaceKept.faces = {{0, 0, 1, 0}, {2, 2, 2, 0}};
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        Strings made;  // meshes, shaders and cameras the import made
    } cases[] = {
        {"cut inside the second mesh", truncatedFile(), true, {"plastic", "firstShape"}},
        {"named material", editorFile([](KvxWriter& w) { writeMaterial(w, namedMaterial("kept")); }), true,
         {"plastic", "kept"}},
        {"camera", editorFile([](KvxWriter& w) { writeCamera(w, "cam", {0, -10, 0}, {0, 0, 0}, 0, 35); }), true,
         {"plastic", "camera1Shape"}},
        {"cut inside the first object's name", damagedFromTheStart(), false, {}},
        {"material without a name", editorFile([&](KvxWriter& w) { writeMaterial(w, nameless); }), false, {}},
        {"first material of length 1", editorFile([](KvxWriter& w) { w.header(0xAFFF, 1); }, false), false, {}},
        {"object with faces and no vertex list", editorFile([&](KvxWriter& w) { writeMesh(w, facesOnly); }), false,
         {}},
        {"mesh keeping no face", editorFile([&](KvxWriter& w) { writeMesh(w, noFaceKept); }), false, {}},
        {"light", editorFile([](KvxWriter& w) { writeLight(w, "sun"); }), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hevra::engine::resetSession();
        hevra::engine::clearMessages();
        ASSERT_TRUE(run("createNode transform -n keep; select -r keep").ok);
        const std::string before = hevra::testing::snapshot();
        Strings had;
        for (Node* n : scene().nodes()) had.push_back(n->name());
        std::string path = file(c.bytes);
        Ran r = import(path);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (!c.ok) {
            EXPECT_NE(r.error.find("could not read"), std::string::npos) << r.error;
            EXPECT_EQ(hevra::testing::snapshot(), before);
        }
        Strings made;
        for (const char* type : {"phong", "mesh", "camera"})
            for (const std::string& name : namesOfType(type))
                if (std::find(had.begin(), had.end(), name) == had.end()) made.push_back(name);
        EXPECT_EQ(made, c.made);
        const std::string warning = "The KVX file \"" + path + "\" is damaged; " +
                                    (c.ok ? "only the part before the damage was imported."
                                          : "nothing in it could be imported.");
        bool warned = false;
        for (const auto& m : hevra::engine::messages())
            warned = warned || (m.kind == hevra::engine::MessageKind::warning && m.text == warning);
        EXPECT_TRUE(warned);
    }
}

// A file that ends in its first chunk's header: too short to hold the id
// (0 or 1 byte), it is no KVX file and fails without a word of damage; with
// the id but not the whole length (2 to 5 bytes), it is damaged like every
// other file that ends early, and nothing in it is imported. A whole header
// whose length holds nothing imports nothing; one whose length runs past
// the file's end is damaged.
TEST_F(KvxHostTest, AFileEndingInItsFirstHeaderIsDamaged)
{
    const std::vector<uint8_t> header = {0x4D, 0x4D, 6, 0, 0, 0};
    struct Case {
        std::string what;
        std::vector<uint8_t> bytes;
        bool ok, warns;
    };
    std::vector<Case> cases;
    for (size_t n = 0; n <= header.size(); ++n)
        cases.push_back({std::to_string(n) + " bytes", std::vector<uint8_t>(header.begin(), header.begin() + n),
                         n == header.size(), n >= 2 && n < header.size()});
    cases.push_back({"the other id and 1 byte", {0xAA, 0x3D, 6}, false, true});
    cases.push_back({"length 7 in 6 bytes", {0x4D, 0x4D, 7, 0, 0, 0}, false, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hevra::engine::resetSession();
        hevra::engine::clearMessages();
        const std::string before = hevra::testing::snapshot();
        const std::string path = file(c.bytes);
        Ran r = import(path);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (!c.ok) {
            EXPECT_EQ(hevra::testing::snapshot(), before);
        }
        Strings warnings;
        for (const auto& m : hevra::engine::messages())
            if (m.kind == hevra::engine::MessageKind::warning) warnings.push_back(m.text);
        EXPECT_EQ(warnings, c.warns
                                ? Strings{"The KVX file \"" + path + "\" is damaged; nothing in it could be imported."}
                                : Strings{});
    }
}

// A material "mat", a triangle "tri" of that material whose chunk `shortId`
// has `length` as its length (writeTriangleWithLength), then a camera "cam".
std::vector<uint8_t> stayChunkFile(uint16_t shortId, uint32_t length, uint16_t vertexCount = 3)
{
    KvxWriter w;
    start(w);
    writeMaterial(w, namedMaterial("mat"));
    writeTriangleWithLength(w, "tri", "mat", shortId, length, vertexCount);
    writeCamera(w, "cam", {0, -10, 0}, {0, 0, 0}, 0, 35);
    finish(w);
    return w.bytes();
}

// A vertex, uv, face or face-material chunk whose length (1 to 5) puts its
// end inside its own header is read from its data on, its records bounded by
// the enclosing chunk's end, and the walk goes on after them: the mesh is
// whole and the camera after it is read. A count running past the enclosing
// chunk's end still stops the walk there.
TEST_F(KvxHostTest, StayChunksWhoseLengthEndsInTheirHeaderAreReadOn)
{
    for (uint16_t id : {0x4110, 0x4140, 0x4120, 0x4130})
        for (uint32_t length : {1u, 5u}) {
            SCOPED_TRACE(std::to_string(id) + " of length " + std::to_string(length));
            hevra::engine::resetSession();
            hevra::engine::clearMessages();
            Ran r = import(file(stayChunkFile(id, length)));
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_TRUE(hevra::engine::messages().empty()) << hevra::engine::messages().front().text;
            const hevra::geometry::Mesh* m = meshOf("triShape");
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->numVertices(), 3);
            EXPECT_EQ(m->point(2), HPoint(-7, 10, 8));
            EXPECT_EQ(m->allFaceVertices(), (std::vector<int>{0, 1, 2}));
            EXPECT_EQ(m->uvSet(m->currentUVSet()).u, (std::vector<float>{0.25f, 1, 0}));
            EXPECT_EQ(faceGroups("triShape"), (Strings{"matSG"}));
            EXPECT_EQ(typeOf("cam"), "transform");
        }

    hevra::engine::resetSession();
    Ran r = import(file(stayChunkFile(0x4110, 1, 50)));  // more points than the mesh chunk holds
    EXPECT_TRUE(r.ok) << r.error;                         // the material before them is imported
    EXPECT_EQ(typeOf("mat"), "phong");
    EXPECT_TRUE(namesOfType("mesh").empty());
    EXPECT_EQ(typeOf("cam"), "<none>");
}

// The translator comes from -type, else from the extension; recognizeFile
// is asked only when neither decides.
TEST_F(KvxHostTest, FileImportChoosesTheTranslator)
{
    std::string kvx = file(otherMagic());  // ".kvx" although recognizeFile says no
    EXPECT_TRUE(import(kvx).ok);
    std::string dat = file(goodFile(), ".dat");  // recognised by its bytes
    EXPECT_TRUE(import(dat).ok);
    std::string foreign = file(otherMagic(), ".dat");
    Ran r = import(foreign);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("No file translator recognises"), std::string::npos) << r.error;
    r = run("file -import " + quoted(foreign) + " -type KVX");
    EXPECT_TRUE(r.ok) << r.error;
    r = run("file -import " + quoted(kvx) + " -type NOPE");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("No file translator is named \"NOPE\""), std::string::npos) << r.error;
    EXPECT_EQ(namesOfType("mesh").size(), 3u);
}

TEST_F(KvxHostTest, KvxFileCannotBeOpenedAsAScene)
{
    ASSERT_TRUE(run("createNode transform -n keep").ok);
    Ran r = run("file -open " + quoted(file(goodFile())));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot open a file as a scene"), std::string::npos) << r.error;
    EXPECT_EQ(typeOf("keep"), "transform");
    EXPECT_TRUE(namesOfType("mesh").empty());
}

TEST_F(KvxHostTest, RegistrationAndUnloading)
{
    bool registered = false;
    for (const auto& r : hevra::engine::registrations())
        registered = registered || (r.call == "registerFileTranslator" && r.plugin == "kvxReader" && r.name == "KVX" &&
                                    r.status == HStatus::statusSuccess);
    EXPECT_TRUE(registered);
    EXPECT_EQ(hevra::engine::translatorNames(), (Strings{"KVX"}));

    // The calls about translators in the registration log, as "call plug-in name status".
    auto translatorLog = [] {
        Strings out;
        for (const auto& r : hevra::engine::registrations())
            if (r.call.find("FileTranslator") != std::string::npos || r.call == "unloadPlugin")
                out.push_back(r.call + " " + r.plugin + " " + r.name + " " + (r.status ? "ok" : "failed"));
        return out;
    };
    std::string error;
    const std::string kvx = file(goodFile());
    for (bool pluginDeregisters : {true, false}) {
        SCOPED_TRACE(pluginDeregisters ? "the plug-in deregisters its translator" : "its deregistration fails");
        hevra::engine::clearRegistrations();
        // A plug-in that leaves its translator registered (here: its own
        // deregistration fails) still loses it at unload, logged like the
        // node types and commands the host removes.
        if (!pluginDeregisters) hevra::hooks::arm("HFnPlugin::deregisterFileTranslator", 1);
        ASSERT_TRUE(hevra::engine::plugins().unload("kvxReader", &error)) << error;
        hevra::hooks::disarmAll();
        Strings expected = pluginDeregisters ? Strings{"deregisterFileTranslator kvxReader KVX ok"}
                                             : Strings{"deregisterFileTranslator kvxReader KVX failed",
                                                       "deregisterFileTranslator kvxReader KVX ok"};
        Strings logged = translatorLog();
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.back().rfind("unloadPlugin kvxReader", 0), 0u) << logged.back();
        logged.pop_back();
        EXPECT_EQ(logged, expected);
        EXPECT_TRUE(hevra::engine::translatorNames().empty());
        // No translator is left to read a KVX file: a clear error, nothing made.
        Ran r = import(kvx);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("No file translator recognises \"" + kvx + "\""), std::string::npos) << r.error;
        r = run("file -import " + quoted(kvx) + " -type KVX");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("No file translator is named \"KVX\""), std::string::npos) << r.error;
        EXPECT_TRUE(namesOfType("mesh").empty());
        // Loading it again brings the translator back.
        ASSERT_TRUE(hevra::engine::plugins().load("kvxReader", nullptr, &error)) << error;
        EXPECT_EQ(hevra::engine::translatorNames(), (Strings{"KVX"}));
        r = import(kvx);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(namesOfType("mesh").size(), 1u);
        ASSERT_TRUE(run("file -new -f").ok);
    }
}

}  // namespace

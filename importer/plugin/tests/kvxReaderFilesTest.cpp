// The translator's answers and the import driver's results: recognizeFile
// and readFile on good, foreign, short and damaged files, the choice of the
// translator by `file -import`, opening refused, registration and unloading.
#include "KvxHostFixture.h"

#include <hevra/HGlobal.h>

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
// naming the file; the import succeeds when anything was read (a script goes
// on with the scene it changed) and fails, changing nothing, when nothing was.
TEST_F(KvxHostTest, DamagedFileKeepsWhatWasReadAndWarns)
{
    const struct {
        std::vector<uint8_t> bytes;
        bool ok;
        Strings meshes;
        const char* warning;
    } cases[] = {
        {truncatedFile(), true, {"firstShape"}, "only the part before the damage was imported"},
        {damagedFromTheStart(), false, {}, "nothing in it could be imported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        hevra::engine::resetSession();
        hevra::engine::clearMessages();
        const size_t before = scene().nodes().size();
        std::string path = file(c.bytes);
        Ran r = import(path);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (!c.ok) {
            EXPECT_NE(r.error.find("could not read"), std::string::npos) << r.error;
            EXPECT_EQ(scene().nodes().size(), before);
        }
        EXPECT_EQ(namesOfType("mesh"), c.meshes);
        bool warned = false;
        for (const auto& m : hevra::engine::messages())
            warned = warned || (m.kind == hevra::engine::MessageKind::warning &&
                                m.text.find(path) != std::string::npos && m.text.find(c.warning) != std::string::npos);
        EXPECT_TRUE(warned);
    }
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

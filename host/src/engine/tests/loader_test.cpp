// The test plug-in through the loader: registration, nodes, evaluation
// through a connection and on many threads, injected failures, unloading,
// and the loader's refusals.
#include "scene/Edit.h"
#include "scene/FastEvaluator.h"
#include "scene/Hooks.h"
#include "engine/CommandDoor.h"
#include "scene/NodeType.h"
#include "engine/Plugins.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

using namespace hevra;
using namespace hevra::engine;
using scene::Node;
using scene::PlugRef;
using scene::Scene;

namespace {

// Set by the build; the fixture puts it on the plug-in search path.
const std::string kDir = HEVRA_TESTPLUGINS_DIR;  // the host's test plug-ins

// Calls a function the test plug-in exports for tests.
int pluginCounter(const char* function)
{
    // RTLD_NOLOAD gives a handle only when the plug-in is already loaded, so this never loads it;
    // -1 when it is not loaded or lacks the function, and dlclose drops the reference dlopen took.
    void* h = dlopen((kDir + "/testNodes.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return -1;
    auto f = reinterpret_cast<int (*)()>(dlsym(h, function));
    int v = f ? f() : -1;
    dlclose(h);
    return v;
}

// Resets the journal, messages and registrations so indices start at this test's first entry, with
// the echo off; TearDown clears the scene before unloading everything, since unload refuses while
// nodes of a plug-in's types exist.
struct LoaderTest : testing::Test {
    void SetUp() override
    {
        plugins().setSearchPath({kDir});
        clearJournal();
        clearMessages();
        clearRegistrations();
        setMessageEcho(false);
    }
    void TearDown() override
    {
        hooks::disarmAll();
        hooks::clearInjected();
        hevra::scene::edit::clearScene();
        std::string error;
        EXPECT_TRUE(plugins().unloadAll(&error)) << error;
        setMessageEcho(true);
    }

    // Loads by name or by path; the plug-in name output is not wanted, and without `error` the
    // message is discarded.
    HStatus load(const std::string& name, std::string* error = nullptr)
    {
        std::string ignored;
        return plugins().load(name, nullptr, error ? error : &ignored);
    }
    // Creates a testMix node, so the plug-in must be loaded; a failure is recorded when it cannot
    // be created.
    Node* create(const char* name)
    {
        Node* n = nullptr;
        std::string error;
        EXPECT_TRUE(hevra::scene::edit::createNode("testMix", name, &n, &error)) << error;
        return n;
    }
    PlugRef plug(const std::string& path)
    {
        PlugRef p;
        std::string error;
        EXPECT_TRUE(Scene::active().findPlug(path, &p, &error)) << error;
        return p;
    }
    // Reads a plug's numbers by path through the active scene; set writes them back through an
    // edit.
    std::vector<double> get(const std::string& path)
    {
        std::vector<double> v;
        std::string error;
        EXPECT_TRUE(Scene::active().getNumbers(plug(path), v, &error)) << error;
        return v;
    }
    void set(const std::string& path, std::vector<double> v)
    {
        std::string error;
        EXPECT_TRUE(hevra::scene::edit::setNumbers(plug(path), v.data(), v.size(), &error)) << error;
    }
};

}  // namespace

TEST_F(LoaderTest, LoadsRegistersEvaluatesThroughAConnectionAndUnloads)
{
    std::string error;
    ASSERT_TRUE(load("testNodes", &error)) << error;
    EXPECT_TRUE(plugins().isLoaded("testNodes"));
    scene::NodeType* type = scene::registry().find("testMix");
    ASSERT_TRUE(type);
    // 0x7F001 is 520193, the id the duplicate-name test's message names.
    EXPECT_EQ(type->id, 0x7F001u);
    EXPECT_EQ(type->classification, "utility/general");
    ASSERT_FALSE(registrations().empty());
    EXPECT_EQ(registrations()[0].call, "registerNode");
    EXPECT_EQ(registrations()[0].plugin, "testNodes");
    EXPECT_TRUE(registrations()[0].status);
    // The entry point ran its command text, with numbers written as the language reads them.
    ASSERT_EQ(journal().size(), 1u);
    EXPECT_EQ(journal()[0].text, "if (`window -exists testNodesWindow`) refreshTestNodes \"utility/general\" 1 0.5;\n");
    EXPECT_FALSE(journal()[0].display);
    EXPECT_FALSE(journal()[0].undo);

    Node* a = create("a");
    Node* b = create("b");
    EXPECT_TRUE(a->mpSafe);  // set by its postConstructor
    // b's inputA takes a's outValue, so reading b needs a to compute first.
    ASSERT_TRUE(hevra::scene::edit::connect(plug("a.outValue"), plug("b.inputA"), &error)) << error;
    set("a.inputA", {3.0});
    int before = pluginCounter("testNodesComputeCount");
    // a: (3 + 2) * 1 + 2 * 0.25 = 5.5; b: (5.5 + 2) + 0.5 = 8; color (0.5,0.5,0.5) * tint (1,0.25,1) * 8.
    EXPECT_EQ(get("b.outValue")[0], 8.0);
    EXPECT_EQ(get("b.outColor"), (std::vector<double>{4.0, 1.0, 4.0}));
    // Both reads together computed each node once, so the plug-in's counter rose by exactly 2.
    EXPECT_EQ(pluginCounter("testNodesComputeCount") - before, 2);
    set("b.mode", {1.0});  // multiply: 5.5 * 2 + 0.5
    EXPECT_EQ(get("b.outValue")[0], 11.5);
    set("b.ltd[0].li", {0.25, 0, 0});
    set("b.ltd[3].lightIntensityR", {0.5});
    // The element values set above, 0.25 through the short child name and 0.5 through the long
    // one, add to the multiply mode's 11.5 to give 12.25.
    EXPECT_EQ(get("b.outValue")[0], 12.25);
    EXPECT_EQ(get("b.ltd[7].la")[0], 1.0);  // element default

    // The nodes go first because unload refuses while nodes of its types exist.
    ASSERT_TRUE(hevra::scene::edit::deleteNode(a));
    ASSERT_TRUE(hevra::scene::edit::deleteNode(b));
    ASSERT_TRUE(plugins().unload("testNodes", &error)) << error;
    EXPECT_FALSE(plugins().isLoaded("testNodes"));
    // Unloading removes the type and logs an unloadPlugin registration.
    EXPECT_EQ(scene::registry().find("testMix"), nullptr);
    EXPECT_EQ(registrations().back().call, "unloadPlugin");

    // And again, by path.
    ASSERT_TRUE(load(kDir + "/testNodes.so", &error)) << error;
    EXPECT_TRUE(scene::registry().find("testMix"));
}

TEST_F(LoaderTest, TestPluginsAreNotFoundByNameInTheDefaultFolderButLoadByPath)
{
    // A loader of its own with the default path, apart from plugins() and the fixture's search
    // path.
    PluginLoader fresh;  // the default plug-in path
    ASSERT_EQ(fresh.searchPath(), std::vector<std::string>{HEVRA_TEST_PLUGIN_DIR});
    std::string path, name, error;
    EXPECT_TRUE(fresh.resolve("rindPattern", path, name, &error)) << error;  // a plug-in of the suite
    // None of the test plug-ins is on the default path, so resolving by name fails with the path
    // in the message, while the full path resolves and gives the file's name without its folder
    // and .so.
    for (const char* test :
         {"testNodes", "testNodesDup", "noEntryPoints", "futureApi", "testCommands", "testWindow", "testContext"}) {
        EXPECT_FALSE(fresh.resolve(test, path, name, &error)) << test;
        EXPECT_EQ(error, "Cannot find plug-in \"" + std::string(test) + "\" on the plug-in path (" +
                             HEVRA_TEST_PLUGIN_DIR + ").");
        EXPECT_TRUE(fresh.resolve(kDir + "/" + test + ".so", path, name, &error)) << error;
        EXPECT_EQ(name, test);
    }
    EXPECT_TRUE(fresh.load(kDir + "/testNodes.so", &name, &error)) << error;
    EXPECT_TRUE(fresh.unload("testNodes", &error)) << error;
}

TEST_F(LoaderTest, EvaluatesOnManyThreadsWithIdenticalResults)
{
    ASSERT_TRUE(load("testNodes"));
    create("a");
    Node* b = create("b");
    ASSERT_TRUE(hevra::scene::edit::connect(plug("a.outValue"), plug("b.scale")));
    set("b.ltd[0].li", {0.125, 0, 0});
    std::string error;
    scene::NodeType* type = scene::registry().find("testMix");
    // The type's attribute handles for uvCoord and outColor name the evaluator's slots.
    HObject uv(type->attributeHandle(type->findAttribute("uvCoord")->slot));
    HObject outColor(type->attributeHandle(type->findAttribute("outColor")->slot));
    auto eval = scene::FastEvaluator::prepare(b, outColor, &error);
    ASSERT_TRUE(eval) << error;
    // The prepared evaluation must run in parallel; uvSlot's size of 8 matches the two floats each
    // override passes.
    ASSERT_TRUE(eval->parallel());
    auto uvSlot = eval->slot(uv), outSlot = eval->slot(outColor);
    ASSERT_EQ(uvSlot.size, 8);

    const int samples = 64 * 64;
    // Each call gets its own scratch and takes samples first, first+step and so on; the override
    // replaces uvCoord for that one evaluation, and an ASSERT inside returns from the lambda
    // alone.
    auto render = [&](std::vector<HFloatVector>& out, int first, int step) {
        auto scratch = eval->makeScratch();
        for (int i = first; i < samples; i += step) {
            float value[2] = {static_cast<float>(i % 64) / 64.0f, static_cast<float>(i / 64) / 64.0f};
            scene::FastEvaluator::Override o{uvSlot, value};
            ASSERT_TRUE(eval->evaluate(*scratch, &o, 1));
            out[i] = scratch->get<HFloatVector>(outSlot);
        }
    };
    std::vector<HFloatVector> serial(samples), parallel(samples);
    render(serial, 0, 1);
    std::vector<std::thread> threads;
    // Eight threads interleave the samples, thread t taking t, t+8, t+16 and so on, so they write
    // disjoint elements of `parallel`.
    for (int t = 0; t < 8; ++t) threads.emplace_back(render, std::ref(parallel), t, 8);
    for (auto& t : threads) t.join();
    // Results must match the serial run exactly; sample 16*64+32 has i%64 = 32 and i/64 = 16, so u
    // = 32/64 = 0.5 and v = 16/64 = 0.25.
    for (int i = 0; i < samples; ++i) ASSERT_EQ(serial[i], parallel[i]) << i;
    // Sample (u, v) = (0.5, 0.25): value = (1 + 2) * 3.5 + 5 + 25 + 0.5 + 0.125 = 41.125; red = 0.5 * 41.125.
    EXPECT_EQ(serial[16 * 64 + 32].x, 0.5f * 41.125f);
    EXPECT_EQ(get("b.uvCoord"), (std::vector<double>{0.0, 0.0}));  // the stored scene is untouched
}

TEST_F(LoaderTest, RefusalsGiveClearErrors)
{
    std::string error;
    struct Case {
        const char* plugin;
        const char* message;
    } cases[] = {
        {"noEntryPoints", "is not a plug-in: it does not export initializePlugin uninitializePlugin HApiVersion"},
        {"futureApi", "was built for host API version \"20990000\""},
        {"noSuchPlugin", "Cannot find plug-in \"noSuchPlugin\" on the plug-in path"},
        {"/no/such/dir/x.so", "Cannot find plug-in file"},
    };
    // Each refused load leaves nothing loaded; the messages are matched as substrings.
    for (const Case& c : cases) {
        EXPECT_FALSE(load(c.plugin, &error)) << c.plugin;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(plugins().loaded().empty());
    }

    ASSERT_TRUE(load("testNodes"));
    // A second load, by name or by path, is refused as already loaded.
    EXPECT_FALSE(load("testNodes", &error));
    EXPECT_EQ(error, "Plug-in \"testNodes\" is already loaded.");
    EXPECT_FALSE(load(kDir + "/testNodes.so", &error));

    Node* n = create("n");
    // While a node of its type exists the unload is refused and the plug-in and its type stay;
    // once the node is deleted it unloads, and a second unload reports it is not loaded.
    EXPECT_FALSE(plugins().unload("testNodes", &error));
    EXPECT_EQ(error, "Cannot unload plug-in \"testNodes\": 1 node of its types (testMix) exists. Delete them first.");
    EXPECT_TRUE(plugins().isLoaded("testNodes"));
    EXPECT_TRUE(scene::registry().find("testMix"));
    ASSERT_TRUE(hevra::scene::edit::deleteNode(n));
    EXPECT_TRUE(plugins().unload("testNodes", &error)) << error;
    EXPECT_FALSE(plugins().unload("testNodes", &error));
    EXPECT_EQ(error, "Plug-in \"testNodes\" is not loaded.");
}

// Files that are not whole shared objects of this machine never reach the
// system loader: cut short, damaged headers, another class or machine, not
// ELF at all. Each is refused with a clear error and the host goes on.
TEST_F(LoaderTest, DamagedAndForeignFilesAreRefused)
{
    // The whole good plug-in, which checkSharedObject accepts with an empty message, is the base
    // for each damaged copy.
    std::ifstream in(kDir + "/testNodes.so", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 10000u);
    EXPECT_EQ(checkSharedObject(kDir + "/testNodes.so"), "");
    // Returns a copy of the file with the bytes at offset `at` overwritten by `bytes`, keeping its
    // length.
    auto patched = [&](size_t at, const std::string& bytes) {
        std::string s = whole;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // The two bytes of v in this machine's byte order, the order of a file built here.
    auto put16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"the first 5,000 bytes", whole.substr(0, 5000), "is damaged or cut short"},
        {"all but its last 100 bytes", whole.substr(0, whole.size() - 100), "is damaged or cut short"},
        {"half of it", whole.substr(0, whole.size() / 2), "is damaged or cut short"},
        {"its ELF header only", whole.substr(0, 64), "is damaged or cut short"},
        {"30 bytes", whole.substr(0, 30), "is too short to be a shared object"},
        {"empty", "", "is too short to be a shared object"},
        {"text", std::string(200, 'x'), "is not a shared object (no ELF header)"},
        {"32-bit class", patched(EI_CLASS, std::string(1, ELFCLASS32)), "is built for 32-bit machines"},
        {"other byte order", patched(EI_DATA, std::string(1, ELFDATA2MSB)), "byte order of another machine"},
        {"other machine", patched(offsetof(Elf64_Ehdr, e_machine), put16(EM_S390)), "built for another machine"},
        {"an executable", patched(offsetof(Elf64_Ehdr, e_type), put16(ET_EXEC)), "is not a shared object (ELF type"},
        {"program headers past the end", patched(offsetof(Elf64_Ehdr, e_phnum), put16(60000)),
         "program headers lie outside the file"},
    };
    // Every case rewrites the same file, so the plug-in name is damagedPlugin and the error must
    // start with that name and the path.
    const std::string path = testing::TempDir() + "/damagedPlugin.so";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        }
        std::string error;
        EXPECT_FALSE(load(path, &error));
        EXPECT_EQ(error.rfind("Cannot load plug-in \"damagedPlugin\": \"" + path + "\" ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(plugins().loaded().empty());
    }
    // Removes the scratch file, then checks that a good plug-in still loads after all the
    // refusals.
    std::remove(path.c_str());
    EXPECT_TRUE(load("testNodes"));  // the loader still works
}

TEST_F(LoaderTest, DuplicateNamesAndIdsAreRefused)
{
    ASSERT_TRUE(load("testNodes"));
    std::string error;
    testing::internal::CaptureStderr();
    // testNodesDup registers testMixOther under testMix's id and then testMix again; both fail,
    // the first for the id and the second for the name, so its initializePlugin fails and testMix
    // keeps its id.
    EXPECT_FALSE(load("testNodesDup", &error));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("The initializePlugin of plug-in \"testNodesDup\" failed"), std::string::npos) << error;
    EXPECT_NE(err.find("registerNode: failure"), std::string::npos) << err;
    ASSERT_GE(messages().size(), 2u);
    EXPECT_EQ(messages()[0].text,
              "Cannot register node type \"testMixOther\": type id 520193 is already used by \"testMix\".");
    EXPECT_EQ(messages()[1].text, "Cannot register node type \"testMix\": the name is already registered.");
    EXPECT_EQ(messages()[1].kind, MessageKind::error);
    EXPECT_EQ(scene::registry().find("testMix")->id, 0x7F001u);
    EXPECT_FALSE(plugins().isLoaded("testNodesDup"));

    // Alone it loads; unloading also removes the type it does not deregister itself.
    ASSERT_TRUE(plugins().unload("testNodes", &error)) << error;
    ASSERT_TRUE(load("testNodesDup", &error)) << error;
    EXPECT_TRUE(scene::registry().find("testMixOther"));
    ASSERT_TRUE(plugins().unload("testNodesDup", &error)) << error;
    EXPECT_FALSE(scene::registry().find("testMixOther"));
    EXPECT_FALSE(scene::registry().find("testMix"));
}

TEST_F(LoaderTest, InjectedFailuresReachThePluginsErrorPaths)
{
    std::string error;
    // The second setDefault of the initializer fails: reported, and the load goes on.
    hooks::arm("HFnNumericAttribute::setDefault", 2);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(load("testNodes", &error)) << error;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("testNodes: n.setDefault(1.0f) failed"), std::string::npos) << err;
    // The plug-in counts exactly one failed call, and the created node's scale keeps 0.0 instead
    // of the default it asked for.
    EXPECT_EQ(pluginCounter("testNodesFailedCalls"), 1);
    create("n");
    EXPECT_EQ(get("n.scale")[0], 0.0);  // the failed default left the created one
    hevra::scene::edit::clearScene();
    ASSERT_TRUE(plugins().unload("testNodes", &error)) << error;
    // Disarming and clearing the record leaves injected() listing only the registerNode failure
    // that follows.
    hooks::disarmAll();
    hooks::clearInjected();

    // A failing registerNode: initializePlugin reports and returns it, and nothing stays.
    hooks::arm("HFnPlugin::registerNode", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load("testNodes", &error));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("registerNode: failure"), std::string::npos) << err;
    EXPECT_FALSE(plugins().isLoaded("testNodes"));
    EXPECT_FALSE(scene::registry().find("testMix"));
    ASSERT_EQ(hooks::injected().size(), 1u);
    EXPECT_EQ(hooks::injected()[0].call, "HFnPlugin::registerNode");

    // A registration that fails after another succeeded: the loader takes the first back.
    hooks::arm("HFnPlugin::registerNode", 2);
    // testNodesDup's second registration fails, and the loader removes testMixOther, which its
    // first registration had added.
    EXPECT_FALSE(load("testNodesDup", &error));
    EXPECT_FALSE(scene::registry().find("testMixOther"));
}

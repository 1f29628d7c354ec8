// help: the commands grouped by who registered them, and what one command,
// plug-in or node type is; loadPlugin's line on what a plug-in added.
#include "testing/EngineFixture.h"

#include <cstdlib>
#include <unistd.h>

namespace hevra::testing {
namespace {

class HelpTest : public EngineTest {
public:
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        loadPlugins({"testContext"});
    }

protected:
    static void unloadIfLoaded(const char* plugin)
    {
        if (!engine::plugins().isLoaded(plugin)) return;
        std::string error;
        ASSERT_TRUE(engine::plugins().unload(plugin, &error)) << error;
    }
    // What `help` (with `text` after it) printed; fails the test when it failed.
    std::string help(const std::string& text)
    {
        output.clear();
        Ran r = run("help " + text);
        EXPECT_TRUE(r.ok) << text << ": " << r.error;
        return output;
    }
};

TEST_F(HelpTest, ListsTheCommandsByAreaAndPlugin)
{
    unloadIfLoaded("shellArcs");
    const std::string all = help("");
    EXPECT_EQ(all.rfind("Commands (help NAME says more of a command, plug-in or node type):\n", 0), 0u) << all;
    for (const std::string line : {
             "built-in, scene: createNode, delete, ls, rename\n",
             "built-in, undo: redo, undo\n",
             "plug-in testNodes: node testMix\n",
             "plug-in testContext: command testContextLog; tool context command testContextCmd\n",
         })
        EXPECT_NE(all.find(line), std::string::npos) << line << " in\n" << all;
    EXPECT_NE(all.find("plug-in testCommands: commands testNested, testCount, testCounter,"), std::string::npos) << all;
    // A plug-in on the path that is not loaded is named, by its file name.
    const size_t notLoaded = all.find("Plug-ins not loaded (loadPlugin NAME):");
    ASSERT_NE(notLoaded, std::string::npos) << all;
    EXPECT_NE(all.find(" shellArcs", notLoaded), std::string::npos) << all;
    EXPECT_EQ(all.find(" testNodes,", notLoaded), std::string::npos) << all;
    // The tool commands are listed with the tools, not with skinning.
    auto area = [&](const std::string& name) {
        const size_t at = all.find("built-in, " + name + ":");
        if (at == std::string::npos) return std::string();
        size_t end = at;
        while ((end = all.find('\n', end + 1)) != std::string::npos && all.compare(end + 1, 4, "    ") == 0) {}
        return all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    for (const char* name : {" setToolTo", " currentCtx", " selectType"}) {
        EXPECT_NE(area("tools").find(name), std::string::npos) << name << " in\n" << all;
        EXPECT_EQ(area("skinning").find(name), std::string::npos) << name << " in\n" << all;
    }
    // Lines are cut at 100 columns, the rest indented.
    for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 100u) << all.substr(start, end - start);
}

TEST_F(HelpTest, SaysWhatOneNameIs)
{
    const std::string testNodesPath = std::string(HEVRA_TESTPLUGINS_DIR) + "/testNodes.so";
    struct Case {
        const char* name;
        std::string says;
    } cases[] = {
        {"testCount",
         "testCount (command of plug-in testCommands), flags:\n"
         "  -f  -fail  (no argument)\n"
         "  -b  -by    int\n"},
        {"testCounter",
         "testCounter (command of plug-in testCommands): it declares no syntax; its flags are read by "
         "the command itself\n"},
        {"testContextCmd",
         "testContextCmd (command of plug-in testContext): testContextCmd [NAME] makes a tool context (named "
         "testContextCmd1, 2, ... without NAME)\n"
         "  -e   -edit    string\n"
         "  -q   -query   string\n"
         "  -ex  -exists  string\n"},
        {"createNode", "createNode (built-in command, scene): its flags are read by the command itself\n"},
        {"testNodes", "plug-in testNodes (" + testNodesPath + "; Hevra tests, 1.0): node testMix\n"},
        {"testMix", "node type testMix (plug-in testNodes; utility/general)\n"},
        {"transform", "node type transform (built-in)\n"},
        {"shellArcs", "plug-in shellArcs: not loaded (loadPlugin shellArcs loads it and says what it adds)\n"},
    };
    unloadIfLoaded("shellArcs");
    for (const Case& c : cases) EXPECT_EQ(help(c.name), c.says) << c.name;
}

// An empty folder on the plug-in path is the current one, for help as for
// loadPlugin.
TEST_F(HelpTest, NamesThePluginsNotLoadedOfTheCurrentFolder)
{
    unloadIfLoaded("shellArcs");
    const std::vector<std::string> path = engine::plugins().searchPath();
    char* before = ::getcwd(nullptr, 0);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(::chdir(HEVRA_TEST_PLUGIN_DIR), 0);
    engine::plugins().setSearchPath({""});
    const std::string says = help("shellArcs");
    engine::plugins().setSearchPath(path);
    EXPECT_EQ(::chdir(before), 0);
    std::free(before);
    EXPECT_EQ(says, "plug-in shellArcs: not loaded (loadPlugin shellArcs loads it and says what it adds)\n");
}

TEST_F(HelpTest, RefusesWhatItDoesNotKnowAndOffersTheNamesNearIt)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"help crateNode",
         "help: No command, plug-in or node type is named \"crateNode\". Did you mean \"createNode\"?"},
        {"help testMx", "help: No command, plug-in or node type is named \"testMx\". Did you mean \"testMix\"?"},
        {"help shelArcs", "help: No command, plug-in or node type is named \"shelArcs\". Did you mean \"shellArcs\"?"},
        {"help nothingLikeIt", "help: No command, plug-in or node type is named \"nothingLikeIt\"."},
        {"help a b", "help: Name at most one command, plug-in or node type (help [NAME])."},
        {"help -x", "help: Invalid flag: -x"},
    };
    for (const Case& c : cases) {
        Ran r = run(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

TEST_F(HelpTest, LoadPluginSaysWhatThePluginAdded)
{
    struct Case {
        const char* plugin;
        const char* says;
    } cases[] = {
        {"shellArcs", "Loaded plug-in shellArcs: node scallop."},
        {"splineCaster", "Loaded plug-in splineCaster: command polyMapCutFacesBorder; node splineCasterNode."},
    };
    for (const Case& c : cases) {
        unloadIfLoaded(c.plugin);
        engine::clearMessages();
        ASSERT_TRUE(run(std::string("loadPlugin ") + c.plugin).ok) << lastMessage();
        ASSERT_EQ(engine::messages().size(), 1u);
        EXPECT_EQ(engine::messages()[0].kind, engine::MessageKind::info);
        EXPECT_EQ(engine::messages()[0].text, c.says);
    }
    // Loading it again is refused and says nothing more.
    engine::clearMessages();
    EXPECT_FALSE(run("loadPlugin shellArcs").ok);
    EXPECT_EQ(lastMessage().find("Loaded"), std::string::npos);
}

}  // namespace
}  // namespace hevra::testing

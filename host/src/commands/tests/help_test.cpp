// help: the commands grouped by who registered them, and what one command,
// plug-in or node type is; loadPlugin's line on what a plug-in added.
#include "testing/EngineFixture.h"
#include "testing/HelpCheck.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sstream>
#include <unistd.h>

namespace hevra::testing {
namespace {

// The testContext plug-in is loaded once for the whole suite, so the listing and the
// testContextCmd help find its commands.
class HelpTest : public EngineTest {
public:
    static void SetUpTestSuite()
    {
        // The base engine setup runs first, so the plug-in loads into a running engine.
        EngineTest::SetUpTestSuite();
        loadPlugins({"testContext"});
    }

protected:
    // Earlier tests may have loaded a plug-in. Unloading it makes the "not loaded" texts
    // predictable, and a failed unload stops the test with the error given.
    static void unloadIfLoaded(const char* plugin)
    {
        if (!engine::plugins().isLoaded(plugin)) return;
        std::string error;
        ASSERT_TRUE(engine::plugins().unload(plugin, &error)) << error;
    }
    // What `help` (with `text` after it) printed; fails the test when it failed.
    std::string help(const std::string& text)
    {
        // Output is cleared first, so the returned text holds only what this one help call
        // printed.
        output.clear();
        Ran r = run("help " + text);
        EXPECT_TRUE(r.ok) << text << ": " << r.error;
        return output;
    }
};

TEST_F(HelpTest, ListsTheCommandsByAreaAndPlugin)
{
    // shellArcs must be unloaded to appear in the not-loaded section checked below.
    unloadIfLoaded("shellArcs");
    const std::string all = help("");
    // rfind with start 0 can only match at position 0, so this checks that the listing begins with
    // the header.
    EXPECT_EQ(all.rfind("Commands (help NAME says more of a command, plug-in or node type):\n", 0), 0u) << all;
    for (const std::string line : {
             "built-in, scene: createNode, delete, ls, rename\n",
             "built-in, undo: redo, undo\n",
             "plug-in testNodes: node testMix\n",
             "plug-in testContext: command testContextLog; tool context command testContextCmd\n",
         })
        EXPECT_NE(all.find(line), std::string::npos) << line << " in\n" << all;
    // Only the start of the testCommands line is matched, since its command list goes on and may
    // wrap.
    EXPECT_NE(all.find("plug-in testCommands: commands testNested, testCount, testCounter,"), std::string::npos) << all;
    // A plug-in on the path that is not loaded is named, by its file name.
    const size_t notLoaded = all.find("Plug-ins not loaded (loadPlugin NAME):");
    ASSERT_NE(notLoaded, std::string::npos) << all;
    // Searching from the section header looks only at text after it. testNodes is loaded, so "
    // testNodes," must not appear there.
    EXPECT_NE(all.find(" shellArcs", notLoaded), std::string::npos) << all;
    EXPECT_EQ(all.find(" testNodes,", notLoaded), std::string::npos) << all;
    // The tool commands are listed with the tools, not with skinning.
    auto area = [&](const std::string& name) {
        const size_t at = all.find("built-in, " + name + ":");
        if (at == std::string::npos) return std::string();
        size_t end = at;
        // Each pass moves to the next newline and goes on while the line after it starts with four
        // spaces. It stops at the newline ending the area's last line, or at npos.
        while ((end = all.find('\n', end + 1)) != std::string::npos && all.compare(end + 1, 4, "    ") == 0) {}
        // With no newline left, the area runs to the end of the text.
        return all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    // The leading space keeps a name from matching as the tail of a longer word.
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
    // The plug-in line names the file it was loaded from, built here from the test plug-in folder.
    const std::string testNodesPath = std::string(HEVRA_TESTPLUGINS_DIR) + "/testNodes.so";
    struct Case {
        const char* name;
        std::string says;
    } cases[] = {
        {"testCount",
         "testCount (command of plug-in testCommands)\n"
         "  testCount [flags]\n"
         "flags:\n"
         "  -f  -fail\n"
         "  -b  -by    int\n"},
        {"testCounter",
         "testCounter (command of plug-in testCommands): it declares no syntax; its flags are read by "
         "the command itself\n"},
        {"testContextCmd",
         "testContextCmd (command of plug-in testContext): makes a tool context (named NAME, or after the\n"
         "    command: NAME1, NAME2, ...); with a flag, works on one it made\n"
         "  testContextCmd [NAME]\n"
         "  testContextCmd -e NAME\n"
         "  testContextCmd -q NAME\n"
         "  testContextCmd -ex NAME\n"
         "flags:\n"
         "  -e   -edit    runs the tool's edit step on the context\n"
         "  -q   -query   runs the tool's query step on the context\n"
         "  -ex  -exists  1 when a tool context of that name exists, else 0\n"},
        {"createNode",
         "createNode (built-in command, scene): makes a node of a type; gives its name\n"
         "  createNode [flags] TYPE\n"
         "flags:\n"
         "  -n  -name    string  the node's name (default: after its type)\n"
         "  -p  -parent  name    the DAG node to put the new one under\n"},
        {"skinCluster",
         "skinCluster (built-in command, skinning): binds a mesh to joints (weights by distance); with -e\n"
         "    smooths the weights of the selected vertices; with -q reads the cluster\n"
         "  skinCluster [flags] JOINT... MESH\n"
         "  skinCluster -e -sw CHANGE [-swi N] [-omi BOOL] CLUSTER\n"
         "  skinCluster -q -inf|-g|-mi|-vw VERTEX CLUSTER\n"
         "flags; with -q (-query) or -e (-edit):\n"
         "  -n    -name                        string  C    the new skin cluster's name\n"
         "  -mi   -maximumInfluences           int     C Q  the most joints a vertex follows (1 or more;\n"
         "                                                  default: all)\n"
         "  -sw   -smoothWeights               float   E    smooth until no weight changes more than this\n"
         "  -swi  -smoothWeightsMaxIterations  int     E    at most this many smoothing passes, 0 to 1000\n"
         "                                                  (default 1)\n"
         "  -omi  -obeyMaxInfluences           bool    E    keep the maximum influences while smoothing\n"
         "  -inf  -influence                           Q    the cluster's joints\n"
         "  -g    -geometry                            Q    the cluster's mesh shape\n"
         "  -vw   -vertexWeights               int     Q    the weights of one vertex, one per joint\n"
         "  (C: in the plain form; E: with -e (-edit); Q: with -q (-query))\n"
         "node type skinCluster (built-in)\n"},
        {"help",
         "help (built-in command, help): lists the commands by area and plug-in; with a name, says what that\n"
         "    command (its flags), plug-in or node type is\n"
         "  help [NAME]\n"
         "no flags\n"},
        {"testNodes", "plug-in testNodes (" + testNodesPath + "; Hevra tests, 1.0): node testMix\n"},
        {"testMix", "node type testMix (plug-in testNodes; utility/general)\n"},
        {"transform", "node type transform (built-in)\n"},
        {"shellArcs", "plug-in shellArcs: not loaded (loadPlugin shellArcs loads it and says what it adds)\n"},
    };
    // Unloaded so the shellArcs case gets the not-loaded text.
    unloadIfLoaded("shellArcs");
    // Whole texts are compared, so any change of wording, spacing or wrapping at 100 columns fails
    // the case.
    for (const Case& c : cases) EXPECT_EQ(help(c.name), c.says) << c.name;
}

// Every command a person can type answers `help NAME` with its flags, each
// on a line of its own by its short and long name, or says it has none.
TEST_F(HelpTest, EveryCommandListsItsFlags)
{
    // Every plug-in of the suite: those with commands by name, so none is
    // missed, and whatever else the plug-in folder holds.
    loadPlugins({"FacetKit", "surfaceBaker", "splineCaster", "strokeCleaver", "strokeDecimator", "influenceSheet"});
    // Every .so in the folder is loaded too, so commands of plug-ins not named above are also
    // checked.
    if (DIR* d = ::opendir(HEVRA_TEST_PLUGIN_DIR)) {
        while (const dirent* e = ::readdir(d)) {
            const std::string file = e->d_name;
            // Names of three characters or fewer, such as "." and "..", and files not ending in
            // ".so" are skipped; "shellArcs.so" gives "shellArcs".
            if (file.size() <= 3 || file.compare(file.size() - 3, 3, ".so") != 0) continue;
            const std::string name = file.substr(0, file.size() - 3);
            std::string error;
            if (!engine::plugins().isLoaded(name)) {
                // A failed load is reported but the loop goes on, so the other plug-ins still
                // load.
                EXPECT_TRUE(engine::plugins().load(name, nullptr, &error)) << error;
            }
        }
        ::closedir(d);
    }
    // The check is handed a way to get help text by name and returns how many commands it checked.
    const size_t commands = expectEveryCommandListsItsFlags([this](const std::string& name) { return help(name); });
    // More than five guards against a check that ran over almost no commands.
    EXPECT_GT(commands, 5u);
}

// Plug-in commands: FacetKit's flags are the attributes of the node each
// makes (with what they do, their defaults and limits), the baker's come
// from the table it reads them by; the border cut takes none.
TEST_F(HelpTest, PluginCommandsListTheirFlags)
{
    // These plug-ins provide polyDual, polyDigits, polyMapCutFacesBorder and surfaceBaker.
    loadPlugins({"FacetKit", "surfaceBaker", "splineCaster"});
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {
        {"polyDual",
         "polyDual (command of plug-in FacetKit): inserts a polyDual node into the history of each named (or\n"
         "    selected) mesh; the flags set the node's attributes\n"
         "  polyDual [flags] [MESH | MESH.f[N]]...\n"
         "  polyDual -e [flags] NODE...\n"
         "  polyDual -q -FLAG NODE\n"
         "flags; with -q (-query) or -e (-edit):\n"
         "  -nb  -nbSteps  int  C E Q  how many times the dual is taken (at most 100; 0 or less: none)\n"
         "                             (default 1)\n"
         "  (C: in the plain form; E: with -e (-edit); Q: with -q (-query))\n"
         "node type polyDual (plug-in FacetKit)\n"},
        {"polyMapCutFacesBorder",
         "polyMapCutFacesBorder (command of plug-in splineCaster)\n"
         "  polyMapCutFacesBorder\n"
         "no flags\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(help(c.name), c.says) << c.name;
    // For polyDigits, only a few flag lines are pinned. The newline on both ends of each makes it
    // match a whole line.
    const std::string digits = help("polyDigits");
    for (const char* line : {
             "\n  -nd   -numDigits         int    C E Q  digit cells (default 3, 1 to 10)\n",
             "\n  -nlz  -noLeadZero        bool   C E Q  leave leading zeros out (default true)\n",
             "\n  -ds   -digitSpacing      float  C E Q  the gap between digit cells (default 0.1, -1 to 10)\n",
         })
        EXPECT_NE(digits.find(line), std::string::npos) << line << " in\n" << digits;
    // The baker's flags show only their types, with no C E Q marks or descriptions.
    const std::string baker = help("surfaceBaker");
    for (const char* line : {
             "\n  -wt   -width                   int\n",
             "\n  -cf   -createFileTextureNode   bool\n",
             "\n  -dbc  -defaultBackgroundColor  4 floats\n",
             "\n  -h    -help                              the command's own help text\n",
         })
        EXPECT_NE(baker.find(line), std::string::npos) << line << " in\n" << baker;
}

// What a built-in declares is whole: every flag named once, its arguments
// of the known types, a few words on what it does, query and edit marks only
// where the command has those forms (whose -q and -e no flag takes).
TEST_F(HelpTest, DeclaredSyntaxesAreWhole)
{
    // Commands that declare no syntax, such as testCounter, read their own flags and are skipped.
    for (const std::string& name : engine::commandNames()) {
        const engine::CommandRegistration* reg = engine::findCommand(name);
        if (!reg || !reg->declared) continue;
        // The syntax must carry words describing the command.
        const engine::CommandSyntax& s = *reg->declared;
        EXPECT_FALSE(s.words.empty()) << name;
        std::vector<std::string> names;
        for (const engine::FlagSyntax& f : s.flags) {
            SCOPED_TRACE(name + " -" + f.longName);
            EXPECT_FALSE(f.shortName.empty() || f.longName.empty() || f.words.empty());
            for (const std::string* n : {&f.shortName, &f.longName}) {
                // When the long name equals the short one, it is counted once and not taken for a
                // duplicate.
                if (n == &f.longName && f.longName == f.shortName) continue;
                // Names gathered from earlier flags of the same command must not repeat, short or
                // long alike.
                EXPECT_EQ(std::count(names.begin(), names.end(), *n), 0) << *n;
                names.push_back(*n);
                // A flag named q, query, e or edit would clash with the command's own -q or -e
                // form.
                EXPECT_FALSE(s.query && (*n == "q" || *n == "query"));
                EXPECT_FALSE(s.edit && (*n == "e" || *n == "edit"));
            }
            // args holds the flag's argument types separated by spaces; each must be a known type.
            std::istringstream types(f.args);
            for (std::string t; types >> t;) EXPECT_TRUE(engine::isArgumentType(t)) << t;
            // Every flag must be usable in at least one form.
            EXPECT_NE(f.use & (engine::kCreate | engine::kEdit | engine::kQuery | engine::kQueryArgs), 0u);
            // Query and edit marks are allowed only where the command has those forms.
            EXPECT_FALSE(!s.query && f.queried());
            EXPECT_FALSE(!s.edit && (f.use & engine::kEdit));
        }
    }
}

// A flag refused says where the flags are told; a short name that stands
// for a flag with a value (meshCube -h is -height) says which flag it is.
TEST_F(HelpTest, RefusedFlagsSayWhereTheFlagsAreTold)
{
    // Each error must contain its expected text. For meshCube, -h is the short name of -height,
    // which needs a value, so the message says which flag it is.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"meshCube -h", "meshCube: Flag -height needs 1 value. \"help meshCube\" lists the flags (-h is -height)."},
        {"createNode transform -name", "createNode: Flag -name needs 1 value. \"help createNode\" lists the flags."},
        {"meshCube -x", "meshCube: Invalid flag: -x. \"help meshCube\" lists the flags."},
        {"skinCluster -q -n c", "skinCluster: Flag -name cannot be queried. \"help skinCluster\" lists the flags."},
        {"skinCluster -inf c", "skinCluster: Flag -influence goes with -q. \"help skinCluster\" lists the flags."},
        {"selectType -ocm -bogus", "selectType: Invalid flag: -bogus. \"help selectType\" lists the flags."},
    };
    for (const Case& c : cases) {
        Ran r = run(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

// An empty folder on the plug-in path is the current one, for help as for
// loadPlugin.
TEST_F(HelpTest, NamesThePluginsNotLoadedOfTheCurrentFolder)
{
    // shellArcs must be unloaded for help to report it as not loaded.
    unloadIfLoaded("shellArcs");
    const std::vector<std::string> path = engine::plugins().searchPath();
    // getcwd with a null buffer and size 0 allocates the returned string, which free releases
    // below.
    char* before = ::getcwd(nullptr, 0);
    ASSERT_NE(before, nullptr);
    // The current folder becomes the plug-in folder, so the single empty path entry finds
    // shellArcs there.
    ASSERT_EQ(::chdir(HEVRA_TEST_PLUGIN_DIR), 0);
    engine::plugins().setSearchPath({""});
    const std::string says = help("shellArcs");
    // The path and folder are restored before the check, so later tests see them unchanged even
    // when it fails.
    engine::plugins().setSearchPath(path);
    EXPECT_EQ(::chdir(before), 0);
    std::free(before);
    EXPECT_EQ(says, "plug-in shellArcs: not loaded (loadPlugin shellArcs loads it and says what it adds)\n");
}

// A close misspelling such as crateNode or shelArcs gets a suggestion; nothingLikeIt gets none;
// two names or an unknown flag are refused.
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
        // Each plug-in is unloaded first, so loadPlugin really loads it and prints its line.
        unloadIfLoaded(c.plugin);
        // Messages are cleared, so the one message left must be the info line from this load.
        engine::clearMessages();
        ASSERT_TRUE(run(std::string("loadPlugin ") + c.plugin).ok) << lastMessage();
        // Loading prints exactly one message.
        ASSERT_EQ(engine::messages().size(), 1u);
        EXPECT_EQ(engine::messages()[0].kind, engine::MessageKind::info);
        EXPECT_EQ(engine::messages()[0].text, c.says);
    }
    // Loading it again is refused and says nothing more.
    engine::clearMessages();
    // The loop has just loaded shellArcs, so loading it again fails.
    EXPECT_FALSE(run("loadPlugin shellArcs").ok);
    // The refusal adds no "Loaded" line.
    EXPECT_EQ(lastMessage().find("Loaded"), std::string::npos);
}

}  // namespace
}  // namespace hevra::testing

// A plug-in's commands in the registry and the runner: names in use refused,
// the syntax checked before doIt, no unloading while one of them runs, a
// deregistered command's undo and redo entries gone with it, a
// texture plug-in's refresh text on load and unload, and their results of
// every kind through HGlobal.
#include "testing/EngineFixture.h"

#include <hevra/HGlobal.h>

using namespace hevra;
using namespace hevra::testing;
using lang::Value;

namespace {

TEST_F(EngineTest, RegistryRefusesCommandNamesInUse)
{
    // The creator is never called, since each registration here is refused.
    auto creator = []() -> void* { return nullptr; };
    std::string error;
    // A name is checked against the host's commands and against plug-ins' commands, and the error
    // names the owner.
    EXPECT_FALSE(engine::registerPluginCommand(nullptr, "setAttr", creator, nullptr, &error));
    EXPECT_EQ(error, "Cannot register command \"setAttr\": the host has a command of that name.");
    EXPECT_FALSE(engine::registerPluginCommand(nullptr, "testCount", creator, nullptr, &error));
    EXPECT_EQ(error, "Cannot register command \"testCount\": plug-in \"testCommands\" has a command of that name.");
    // An empty name is refused too; its message is not checked.
    EXPECT_FALSE(engine::registerPluginCommand(nullptr, "", creator, nullptr, &error));
    // Each of these host built-ins must be found by name.
    for (const char* name :
         {"loadPlugin",     "unloadPlugin", "createNode", "delete",      "rename",         "ls",
          "select",         "setAttr",      "getAttr",    "connectAttr", "disconnectAttr", "listAttr",
          "attributeQuery", "optionVar",    "undo",       "redo",        "print",          "file",
          "window",         "refresh"})
        EXPECT_NE(engine::findCommand(name), nullptr) << name;
}

TEST_F(EngineTest, TheSyntaxIsCheckedBeforeDoIt)
{
    // The counter's value before the bad calls. Any call that reached doIt would change it.
    int start = value("testCounter").intValue();
    // Each case's error must contain the given text. The -by flag takes one argument of a fixed
    // type; x does not fit it, and neither does 1.5.
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"testCount -nope", "testCount: Invalid flag: -nope"},
        {"testCount -by", "testCount: Flag -by needs 1 argument."},
        {"testCount -by x", "testCount: Flag -by needs 1 argument; \"x\" does not fit."},
        {"testCount -by 1.5", "does not fit"},
        {"testCount -q", "has no query form"},
    };
    for (auto& c : cases) {
        Ran r = run(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << ": " << r.error;
    }
    // An unchanged counter shows that no refused call got as far as doIt.
    EXPECT_EQ(value("testCounter"), Value(start));
    // A command without a syntax function parses by hand.
    EXPECT_EQ(value("testResult -int"), Value(42));
}

TEST_F(EngineTest, APluginCannotBeUnloadedNorItsCommandRemovedWhileTheCommandRuns)
{
    // testUnloadSelf tries, while it runs, to unload its own plug-in and remove its own command.
    // Afterwards both are still there.
    EXPECT_EQ(value("testUnloadSelf"), Value("1 1"));
    EXPECT_TRUE(engine::plugins().isLoaded("testCommands"));
    EXPECT_NE(engine::findCommand("testUnloadSelf"), nullptr);
}

TEST_F(EngineTest, ADeregisteredCommandTakesItsQueuedEntriesAlongARefusedOneNone)
{
    // This leaves one testCount on the undo queue and one on the redo queue.
    ASSERT_TRUE(run("createNode testMix -n n; testCount; testCount; undo").ok);
    const engine::CommandRegistration* count = engine::findCommand("testCount");
    ASSERT_NE(count, nullptr);
    // The creator and syntax are kept so the command can be registered again at the end.
    const HCreatorFunction creator = count->creator;
    const HCreateSyntaxFunction syntax = count->syntaxFunction;
    engine::PluginRecord* commands = engine::plugins().find("testCommands");
    std::string error;
    // testNodes does not own testCount, so it is refused and both queues stay as they were.
    EXPECT_FALSE(engine::deregisterCommandOf(engine::plugins().find("testNodes"), "testCount", &error));
    EXPECT_EQ(engine::undoQueue(), (Strings{"createNode testMix -n n", "testCount"}));
    EXPECT_EQ(engine::redoQueue(), Strings{"testCount"});

    // The owner's deregistration drops every testCount entry from both queues, leaving only
    // createNode.
    ASSERT_TRUE(engine::deregisterCommandOf(commands, "testCount", &error)) << error;
    EXPECT_EQ(engine::undoQueue(), Strings{"createNode testMix -n n"});
    EXPECT_TRUE(engine::redoQueue().empty());
    // The remaining undo entry still works and deletes n.
    ASSERT_TRUE(run("undo").ok);
    EXPECT_TRUE(namesOfType("testMix").empty());
    // Back for the plug-in's own deregistration when it unloads.
    ASSERT_TRUE(engine::registerPluginCommand(commands, "testCount", creator, syntax, &error)) << error;
}

TEST_F(EngineTest, ATexturePluginsRefreshTextDoesNothingInAHostWithoutTheWindow)
{
    for (const char* text : {"loadPlugin shellArcs", "unloadPlugin shellArcs"}) {
        engine::clearJournal();
        engine::clearMessages();
        ASSERT_TRUE(run(text).ok) << lastMessage();
        bool refreshed = false;
        // rfind at position 0 tests whether a journal line starts with the refresh text.
        for (auto& j : engine::journal())
            if (j.text.rfind("if( `window -exists createRenderNodeWindow` )", 0) == 0) {
                refreshed = true;
                EXPECT_TRUE(j.status) << j.text;
                // A depth above 0 means the refresh ran nested inside the load or unload command.
                EXPECT_GT(j.depth, 0);
            }
        EXPECT_TRUE(refreshed) << text;
        // Nothing but what loadPlugin says of the plug-in.
        for (const engine::Message& m : engine::messages())
            EXPECT_EQ(m.text, "Loaded plug-in shellArcs: node scallop.") << text;
        // Neither loadPlugin nor unloadPlugin leaves an undo entry.
        EXPECT_TRUE(engine::undoQueue().empty());
    }
}

TEST_F(EngineTest, ExecuteCommandGivesEveryKindOfResult)
{
    int i = 0;
    double d = 0;
    HString s;
    HStringArray sa;
    HIntArray ia;
    HDoubleArray da;
    EXPECT_TRUE(HGlobal::executeCommand("testResult -int", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(HGlobal::executeCommand("testResult -double", d));
    EXPECT_EQ(d, 0.25);
    // An integer result also fills a double.
    EXPECT_TRUE(HGlobal::executeCommand("testResult -int", d));
    EXPECT_EQ(d, 42.0);
    EXPECT_TRUE(HGlobal::executeCommand("testResult -string", s));
    EXPECT_EQ(s, "text \"quoted\"");
    EXPECT_TRUE(HGlobal::executeCommand("testResult -strings", sa));
    ASSERT_EQ(sa.length(), 2u);
    EXPECT_EQ(sa[1], "b c");
    EXPECT_TRUE(HGlobal::executeCommand("testResult -ints", ia));
    ASSERT_EQ(ia.length(), 2u);
    EXPECT_EQ(ia[1], -2);
    EXPECT_TRUE(HGlobal::executeCommand("testResult -doubles", da));
    ASSERT_EQ(da.length(), 2u);
    EXPECT_EQ(da[1], 1e-05);
    // Asked for a string, an array result gives its first element.
    EXPECT_EQ(HGlobal::executeCommandStringResult("testResult -strings"), "a");
    EXPECT_EQ(HGlobal::executeCommandStringResult("testResult -double"), "0.25");
    HStatus st;
    // On error the string is empty, st fails and the error goes to the messages.
    EXPECT_EQ(HGlobal::executeCommandStringResult("testResult -error", false, false, &st), "");
    EXPECT_FALSE(st);
    EXPECT_EQ(engine::messages().front().text, "testResult: an error of testResult");
    // A string result does not fill an int.
    EXPECT_FALSE(HGlobal::executeCommand("testResult -string", i)) << "text is not a number";
    // Backquotes and the last statement's value.
    EXPECT_TRUE(HGlobal::executeCommand("string $r[] = `testResult -strings`; size($r) * 10", i));
    // The last statement's value is the result: size 2 × 10 = 20.
    EXPECT_EQ(i, 20);
}

}  // namespace

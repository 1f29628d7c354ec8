// Undo and redo: of the built-ins, of a plug-in's undoable command, the
// nesting rule on both sides, and what empties or trims the queues (a new
// scene, a plug-in unloaded).
#include "testing/EngineFixture.h"
#include "engine/Events.h"
#include "scene/Scene.h"

#include <hevra/HFnMesh.h>
#include <hevra/HGlobal.h>

#include <functional>

using namespace hevra;
using namespace hevra::testing;
using lang::Value;

namespace {

// One undoable change: the state it is checked by before, after it, after
// undo and after redo.
struct UndoCase {
    // Each test instance is named after this field by the lambda that ends
    // INSTANTIATE_TEST_SUITE_P, so every case needs a distinct name made only of characters a
    // gtest name allows.
    const char* name;
    const char* setup;   // run with undo off
    const char* action;  // run with undo on
    const char* probe;   // its result is compared
    // before is what the probe must return once setup has run, and after is what it must return
    // once the action has run; undo must give back exactly before, and redo exactly after.
    Value before, after;
};

// gtest finds this overload through the parameter's namespace and uses it to print a failing
// instance, so printing only the action keeps the failure message to the one command under test.
void PrintTo(const UndoCase& c, std::ostream* out)
{
    *out << c.action;
}

// Fixture for the table below: each UndoCase listed in INSTANTIATE_TEST_SUITE_P runs the
// UndoPutsBackAndRedoMakesAgain body once, with GetParam returning that case.
class BuiltinUndo : public EngineTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(BuiltinUndo, UndoPutsBackAndRedoMakesAgain)
{
    const UndoCase& c = GetParam();
    // run with false leaves undo off, so setup adds no queue entry, and the single undo later can
    // only revert the action.
    ASSERT_TRUE(run(c.setup, false).ok) << c.setup;
    ASSERT_EQ(value(c.probe), c.before) << c.probe;
    // The queue length is taken here rather than assumed to be empty, so the action has to add
    // exactly one entry whatever is already queued.
    size_t queued = engine::undoQueue().size();
    Ran r = run(c.action);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(engine::undoQueue().size(), queued + 1);
    EXPECT_EQ(value(c.probe), c.after);
    // Two rounds show that a redone entry can be undone again, so undo and redo move the same
    // entry back and forth between the two queues.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(run("undo").ok) << lastMessage();
        EXPECT_EQ(value(c.probe), c.before) << "after undo, round " << round;
        ASSERT_TRUE(run("redo").ok) << lastMessage();
        EXPECT_EQ(value(c.probe), c.after) << "after redo, round " << round;
    }
}

// The empty list that ls returns when nothing matches.
const Strings kNone;

INSTANTIATE_TEST_SUITE_P(
    Commands, BuiltinUndo,
    ::testing::Values(
        UndoCase{"createNode", "", "createNode testMix -n u", "ls -type testMix", Value(kNone), Value(Strings{"u"})},
        UndoCase{
            "delete",
            "createNode testMix -n u; setAttr u.inputA 4; createNode testMix -n v; connectAttr u.outValue v.inputB",
            "delete u", "ls -type testMix u", Value(Strings{"u"}), Value(kNone)},
        UndoCase{"deleteBesideAnotherElement",
                 "createNode testMix -n s; createNode testMix -n u; createNode testMix -n v; "
                 "connectAttr v.outColor s.lightDataArray[5].lightIntensity; "
                 "connectAttr u.outValue s.lightDataArray[1].lightIntensityG",
                 "delete v",
                 "if (size(`ls v`)) { setAttr v.color 0.5 0.5 0.5; getAttr s.lightDataArray[5].lightIntensityR; } "
                 "else -1",
                 Value(1.75), Value(-1)},
        UndoCase{"deleteKeepsValues", "createNode testMix -n u; setAttr u.inputA 4", "delete u",
                 "if (size(`ls u`)) getAttr u.inputA; else -1", Value(4.0), Value(-1)},
        UndoCase{"rename", "createNode testMix -n u", "rename u w", "ls -type testMix", Value(Strings{"u"}),
                 Value(Strings{"w"})},
        UndoCase{"setAttr", "createNode testMix -n u", "setAttr u.inputA 3", "getAttr u.inputA", Value(1.0),
                 Value(3.0)},
        UndoCase{"setAttrCompound", "createNode testMix -n u; setAttr u.color 0 0 0", "setAttr u.color 1 0.5 0.25",
                 "getAttr u.color", Value(std::vector<double>{0, 0, 0}), Value(std::vector<double>{1, 0.5, 0.25})},
        UndoCase{"setAttrString", "createNode testMix -n u", "setAttr -type \"string\" u.label \"new\"",
                 "getAttr u.label", Value("mix"), Value("new")},
        UndoCase{"setAttrLock", "createNode testMix -n u", "setAttr -lock true u.inputA 6",
                 "`getAttr -lock u.inputA` + \" \" + `getAttr u.inputA`", Value("0 1"), Value("1 6")},
        UndoCase{"setAttrUnlock", "createNode testMix -n u; setAttr -lock on u.inputA", "setAttr -lock off u.inputA 6",
                 "`getAttr -lock u.inputA` + \" \" + `getAttr u.inputA`", Value("1 1"), Value("0 6")},
        UndoCase{"connectAttr", "createNode testMix -n u; createNode testMix -n v; setAttr v.inputA 7",
                 "connectAttr u.outValue v.inputA", "`getAttr v.inputA` == 7", Value(1), Value(0)},
        UndoCase{"connectAttrForce",
                 "createNode testMix -n u; createNode testMix -n v; createNode testMix -n w; setAttr w.inputA 7; "
                 "connectAttr u.inputB w.inputA",
                 "connectAttr -f v.scale w.inputA", "getAttr w.inputA", Value(2.0), Value(1.0)},
        UndoCase{"disconnectAttr", "createNode testMix -n u; createNode testMix -n v; connectAttr u.inputB v.inputA",
                 "disconnectAttr u.inputB v.inputA",
                 "setAttr u.inputB (`getAttr u.inputB` + 1); `getAttr v.inputA` == `getAttr u.inputB`", Value(1),
                 Value(0)},
        UndoCase{"select", "createNode testMix -n u; createNode testMix -n v; select u", "select -add v", "ls -sl",
                 Value(Strings{"u"}), Value(Strings{"u", "v"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, DeleteAndItsUndoKeepTheConnectionsAndTheNodeItself)
{
    ASSERT_TRUE(
        run("createNode testMix -n u; createNode testMix -n v; setAttr u.inputA 5; connectAttr u.outValue v.inputA",
            false)
            .ok);
    // The raw pointer is kept so that identity can be compared after undo, which shows the delete
    // entry keeps the node object itself rather than rebuilding one.
    scene::Node* u = scene::Scene::active().findNode("u");
    double before = value("getAttr v.inputA").floatValue();
    ASSERT_TRUE(run("delete u").ok);
    EXPECT_EQ(scene::Scene::active().findNode("u"), nullptr);
    // The setAttr succeeds only because the connection into v.inputA was removed along with u, and
    // it adds a second undo entry of its own.
    ASSERT_TRUE(run("setAttr v.inputA 0").ok) << "the connection went with the node";
    // Two undos: the first reverts the setAttr, the second the delete, and in that order v.inputA
    // ends with the value it had before u was deleted.
    ASSERT_TRUE(run("undo; undo").ok);
    EXPECT_EQ(scene::Scene::active().findNode("u"), u) << "the same node comes back";
    EXPECT_EQ(value("getAttr v.inputA"), Value(before));
    // A connected destination refuses setAttr, so a failure here proves the connection came back.
    EXPECT_FALSE(run("setAttr v.inputA 0").ok) << "connected again";
}

TEST_F(EngineTest, DeletingATransformTakesItsShapeAndUndoBringsBothBackWhole)
{
    // Four points, one four-sided face and a null parent: the checks below show this yields a
    // transform mesh1 with the shape mesh1Shape under it.
    HFnMesh fn;
    HStatus st;
    fn.create(4, 1, HPointArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, HIntArray{4}, HIntArray{0, 1, 2, 3},
              HObject::kNullObj, &st);
    ASSERT_TRUE(st);
    Ran component = run("delete mesh1Shape.f[0]");
    EXPECT_FALSE(component.ok);
    EXPECT_NE(component.error.find("Cannot delete components"), std::string::npos) << component.error;
    // Deleting a component is refused both when it is named and when it is reached through the
    // selection.
    ASSERT_TRUE(run("select mesh1Shape.f[0]; delete").error.find("Cannot delete components") != std::string::npos);
    // The selection is cleared first because it still holds the face, which would make a bare
    // delete refuse again.
    ASSERT_TRUE(run("select -cl; delete mesh1").ok) << lastMessage();
    EXPECT_EQ(value("ls mesh1 mesh1Shape"), Value(kNone));
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(run("undo").ok);
        EXPECT_EQ(value("listRelatives mesh1"), Value(Strings{"mesh1Shape"}));
        EXPECT_EQ(value("listRelatives -p mesh1Shape"), Value(Strings{"mesh1"}));
        // Undo stays off here because an undoable command would clear the redo queue, and the redo
        // below would then find no delete entry.
        ASSERT_TRUE(run("select mesh1Shape.f[0]", false).ok) << "the shape keeps its mesh";
        ASSERT_TRUE(run("redo").ok);
        EXPECT_EQ(value("ls mesh1 mesh1Shape"), Value(kNone));
    }
}

TEST_F(EngineTest, AFailedBuiltinChangesNothingAndIsNotQueued)
{
    // Each failing command below names one existing node and one missing one; the checks show none
    // of them partly applies.
    ASSERT_TRUE(run("createNode testMix -n u; createNode testMix -n v", false).ok);
    EXPECT_FALSE(run("delete u nothere").ok);
    EXPECT_EQ(namesOfType("testMix"), (Strings{"u", "v"}));
    EXPECT_FALSE(run("select -r u nothere").ok);
    EXPECT_EQ(value("ls -sl"), Value(kNone));
    EXPECT_FALSE(run("setAttr -lock on u.inputA nonsense").ok);
    EXPECT_EQ(value("getAttr -lock u.inputA"), Value(0));
    // Setup ran with undo off and each action failed, so nothing was ever queued.
    EXPECT_TRUE(engine::undoQueue().empty());
}

TEST_F(EngineTest, NewCommandsClearRedoAndUndoOffTextsAreNotQueued)
{
    // One text with three commands gives three entries, each holding its command's own text.
    ASSERT_TRUE(run("createNode testMix -n u; setAttr u.inputA 2; setAttr u.inputA 3").ok);
    EXPECT_EQ(engine::undoQueue(), (Strings{"createNode testMix -n u", "setAttr u.inputA 2", "setAttr u.inputA 3"}));
    ASSERT_TRUE(run("undo; undo").ok);
    // The redo queue lists entries in the order they were undone, so the next redo takes the last
    // one.
    EXPECT_EQ(engine::redoQueue(), (Strings{"setAttr u.inputA 3", "setAttr u.inputA 2"}));
    ASSERT_TRUE(run("setAttr u.inputA 8", false).ok);
    EXPECT_EQ(engine::redoQueue().size(), 2u) << "text run with undo off queues nothing and clears nothing";
    // An undoable command empties the redo queue, while a command run with undo off (two lines
    // above) leaves it alone.
    ASSERT_TRUE(run("setAttr u.inputA 9").ok);
    EXPECT_TRUE(engine::redoQueue().empty());
    // What remains queued is createNode and setAttr u.inputA 9.
    EXPECT_EQ(engine::undoQueue().size(), 2u);
    // Nothing more to undo or redo: a warning, not an error.
    ASSERT_TRUE(run("undo; undo; undo").ok);
    EXPECT_EQ(engine::messages().back().kind, engine::MessageKind::warning);
    EXPECT_EQ(lastMessage(), "There are no more commands to undo.");
    EXPECT_TRUE(namesOfType("testMix").empty());
    // Calling engine::redo directly takes the last entry undone, which is createNode.
    ASSERT_TRUE(engine::redo());
    EXPECT_EQ(namesOfType("testMix"), Strings{"u"});
}

TEST_F(EngineTest, AnUndoThatCannotBeDoneSaysWhyAndDropsItsEntry)
{
    ASSERT_TRUE(run("createNode testMix -n u; setAttr u.inputA 3").ok);
    // Locking with undo off changes the attribute without an entry, so the queued setAttr can no
    // longer be reverted.
    ASSERT_TRUE(run("setAttr -lock on u.inputA", false).ok);  // outside the queue
    Ran r = run("undo");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("undo: Undo of \"setAttr u.inputA 3\" failed: \"u.inputA\" is locked"), std::string::npos)
        << r.error;
    // The failed undo leaves the value as it was, drops its entry instead of moving it to redo,
    // and keeps the earlier createNode entry.
    EXPECT_EQ(value("getAttr u.inputA"), Value(3.0));
    EXPECT_EQ(engine::undoQueue(), Strings{"createNode testMix -n u"});
    EXPECT_TRUE(engine::redoQueue().empty());
}

TEST_F(EngineTest, FileNewEmptiesTheSceneAndBothQueues)
{
    // The undo moves createNode v onto redo, so both queues hold something before file -new.
    ASSERT_TRUE(run("createNode testMix -n u; createNode testMix -n v; undo").ok);
    ASSERT_FALSE(engine::undoQueue().empty());
    ASSERT_FALSE(engine::redoQueue().empty());
    ASSERT_TRUE(run("file -new -f").ok);
    EXPECT_TRUE(namesOfType("testMix").empty());
    EXPECT_TRUE(engine::undoQueue().empty());
    EXPECT_TRUE(engine::redoQueue().empty());
}

// ---------------------------------------------------------------------------
// A plug-in's commands

TEST_F(EngineTest, PluginCommandsGoOnTheQueueWhenUndoableAndRunWithUndoOn)
{
    // value runs with undo off, and testCounter itself is not undoable, so reading the counter
    // adds nothing to the queue.
    int start = value("testCounter").intValue();
    EXPECT_EQ(value("testCount"), Value(start + 1)) << "undo off: runs, not queued";
    EXPECT_TRUE(engine::undoQueue().empty());
    ASSERT_TRUE(run("testCount; testCount -by 10; testCount -b 100").ok);
    EXPECT_EQ(engine::undoQueue(), (Strings{"testCount", "testCount -by 10", "testCount -b 100"}));
    EXPECT_EQ(value("testCounter"), Value(start + 112));
    ASSERT_TRUE(run("undo; undo").ok);
    // Two undos take off 100 and 10, leaving start + 2; the redo that follows reapplies only -by
    // 10, giving start + 12.
    EXPECT_EQ(value("testCounter"), Value(start + 2));
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(value("testCounter"), Value(start + 12));
    // A failing doIt: its own message, an error, nothing queued, nothing changed.
    Ran r = run("testCount -fail");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("testCount: the command failed"), std::string::npos) << r.error;
    bool shown = false;
    for (auto& m : engine::messages()) shown = shown || m.text == "testCount: testCount failed on purpose.";
    EXPECT_TRUE(shown);
    // After the undos and the redo, undo holds testCount and testCount -by 10, and redo holds
    // testCount -b 100.
    EXPECT_EQ(engine::undoQueue().size(), 2u);
    EXPECT_EQ(engine::redoQueue().size(), 1u) << "a failed command does not clear redo";
    EXPECT_EQ(value("testCounter"), Value(start + 12));
    // Not undoable: not queued.
    ASSERT_TRUE(run("testCounter").ok);
    EXPECT_EQ(engine::undoQueue().size(), 2u);
}

TEST_F(EngineTest, NestedTextIsNotQueuedAndUndoCallsOnlyTheOuterUndoIt)
{
    ASSERT_TRUE(run("createNode testMix -n n", false).ok);
    // undoIt does nothing: the value set by the nested setAttr stays.
    ASSERT_TRUE(run("testNested n.inputA 5").ok);
    EXPECT_EQ(engine::undoQueue(), Strings{"testNested n.inputA 5"});
    EXPECT_EQ(value("getAttr n.inputA"), Value(5.0));
    // Undo calls only the outer undoIt, which does nothing here, so the nested setAttr's value
    // stays.
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(value("getAttr n.inputA"), Value(5.0));
    EXPECT_TRUE(engine::undoQueue().empty()) << "the nested setAttr had no entry of its own";
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(engine::undoQueue().size(), 1u);

    // undoIt sets the old value back (through command text with undo on,
    // which again gets no entry).
    ASSERT_TRUE(run("setAttr n.inputA 1; testNested -restore n.inputA 7").ok);
    EXPECT_EQ(value("getAttr n.inputA"), Value(7.0));
    // The queue holds the earlier testNested, setAttr n.inputA 1, and testNested -restore.
    EXPECT_EQ(engine::undoQueue().size(), 3u);
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(value("getAttr n.inputA"), Value(1.0));
    EXPECT_EQ(engine::undoQueue().size(), 2u);
    // The setAttr that the restoring undoIt ran as text added no entry, so only the outer command
    // moved to redo.
    EXPECT_EQ(engine::redoQueue(), Strings{"testNested -restore n.inputA 7"});
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(value("getAttr n.inputA"), Value(7.0));

    // Every nested text was journaled with undo on, below the outer command.
    bool nestedSeen = false;
    // Each journal entry records its text, whether undo was on, and its depth; a depth above zero
    // marks text run from inside another command.
    for (auto& j : engine::journal())
        if (j.text == "setAttr n.inputA 7") nestedSeen = nestedSeen || (j.undo && j.depth > 0);
    EXPECT_TRUE(nestedSeen);
}

TEST_F(EngineTest, UndoIsRefusedFromInsideACommand)
{
    ASSERT_TRUE(run("createNode testMix -n n").ok);
    // The createNode entry stays and n still exists, so an undo tried from inside testUndoInside
    // neither reverts nor uses up the queue entry.
    EXPECT_EQ(value("testUndoInside"), Value(1));
    EXPECT_EQ(namesOfType("testMix"), Strings{"n"});
    EXPECT_EQ(engine::undoQueue().size(), 1u);
}

TEST_F(EngineTest, UnloadingDropsTheEntriesOfItsCommandsAndItsCallbacks)
{
    // Of these, testWatch adds no entry and the undo moves testNested to redo, leaving createNode
    // and testCount queued.
    ASSERT_TRUE(run("createNode testMix -n n; testCount; testWatch; testNested n.inputA 2; undo").ok);
    ASSERT_EQ(engine::undoQueue().size(), 2u);
    ASSERT_EQ(engine::redoQueue().size(), 1u);
    ASSERT_EQ(engine::callbackCount("SceneOpened"), 1u);
    // Unloading drops the plug-in's entries from both queues, keeps the built-in createNode entry,
    // and removes its commands and its callback.
    ASSERT_TRUE(run("unloadPlugin testCommands").ok) << lastMessage();
    EXPECT_EQ(engine::undoQueue(), Strings{"createNode testMix -n n"});
    EXPECT_TRUE(engine::redoQueue().empty());
    EXPECT_EQ(engine::callbackCount("SceneOpened"), 0u) << "left behind by the plug-in, removed by the host";
    EXPECT_EQ(engine::findCommand("testCount"), nullptr);
    EXPECT_FALSE(run("testCount").ok);
    ASSERT_TRUE(run("loadPlugin testCommands").ok);
    EXPECT_TRUE(run("testCount").ok);
}

TEST_F(EngineTest, UnloadingANodeTypeDropsEntriesThatHoldItsNodes)
{
    // The delete entry holds the deleted node, and the createNode entry refers to a node of the
    // same type.
    ASSERT_TRUE(run("createNode testMix -n n; delete n").ok);
    ASSERT_EQ(engine::undoQueue().size(), 2u);
    // The deleted node waits on the queue; the plug-in may still go, and
    // the entries holding its node go with it.
    ASSERT_TRUE(run("unloadPlugin testNodes").ok) << lastMessage();
    // Unloading testNodes drops both entries, since each holds a node of a type it registered.
    EXPECT_TRUE(engine::undoQueue().empty());
    ASSERT_TRUE(run("loadPlugin testNodes").ok);
}

}  // namespace

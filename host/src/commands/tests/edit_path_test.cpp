// The edit path through the engine: each operation's undo and redo give the
// scene back exactly, a failing built-in leaves nothing changed, change
// notices arrive once per change and in order, nothing is recorded outside
// a built-in, and mesh edits undo bit for bit with their index map.
#include "testing/EngineFixture.h"
#include "testing/SceneDump.h"

#include "engine/Selection.h"
#include "geometry/edits/MeshEdits.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "scene/MeshShape.h"

#include <hevra/HFnDagNode.h>
#include <hevra/HFnDependencyNode.h>
#include <hevra/HFnMesh.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnNurbsCurve.h>
#include <hevra/HFnPhongShader.h>
#include <hevra/HPlug.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

using namespace hevra;
using namespace hevra::testing;
using lang::Value;

namespace {

// Two quads folded 90 degrees along their shared edge (edge 1).
void makeFold()
{
    // This is the same fold as in the DAG tests: faces 0 and 1 at a right angle, sharing edge 1
    // between vertices 1 and 4.
    HPointArray p = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}};
    HFnMesh fn;
    fn.create(6, 2, p, HIntArray{4, 4}, HIntArray{0, 1, 4, 3, 1, 2, 5, 4});
}

const geometry::Mesh& foldMesh()
{
    // The shape is looked up again on each call, so the reference follows edits and undo.
    return scene::MeshShapeNode::of(scene::Scene::active().findNode("mesh1Shape"))->mesh();
}

scene::edit::MeshOperation removeFaceOperation(int face)
{
    // face is captured by value, so the operation can run after the call that built it returns.
    // editMesh supplies the mesh and the change record.
    return [face](geometry::Mesh& mesh, geometry::MeshChange& change, std::string* error) {
        return geometry::removeFace(mesh, face, change, error);
    };
}

// Built-ins of the test: several edits then a failure; a face removed
// through the path.
bool editsThenFail(engine::Invocation& c)
{
    // Each step goes through scene::edit, and any step that fails returns its own error. Otherwise
    // it ends with a deliberate failure, so the test can check that the engine takes back every
    // step.
    std::string error;
    scene::Node* n = nullptr;
    scene::PlugRef plug, src;
    if (!scene::edit::createNode("testMix", "made", &n, &error)) return c.fail(error);
    scene::Scene& sc = scene::Scene::active();
    // The findPlug results are not checked. This relies on SetUp having made nodes a and b.
    sc.findPlug("a.inputA", &plug);
    if (!scene::edit::setNumbers(plug, std::vector<double>{9}.data(), 1, &error)) return c.fail(error);
    scene::edit::setLocked(plug, true);
    sc.findPlug("made.outValue", &src);
    sc.findPlug("b.inputB", &plug);
    if (!scene::edit::connect(src, plug, &error)) return c.fail(error);
    sc.findPlug("a.outValue", &src);
    sc.findPlug("b.inputA", &plug);
    if (!scene::edit::disconnect(src, plug, &error)) return c.fail(error);
    if (!scene::edit::renameNode(sc.findNode("b"), "renamed", &error)) return c.fail(error);
    if (!scene::edit::deleteNode(sc.findNode("a"), &error)) return c.fail(error);
    if (!scene::edit::setVisible(sc.findNode("mesh1"), false, &error)) return c.fail(error);
    // The selection is changed as well, so taking back the failed command must restore it too.
    engine::setActiveSelection({engine::SelectionItem{n->handle(), HObject()}});
    // Removing face 1 adds a mesh edit to what must be taken back.
    if (!scene::edit::editMesh(sc.findNode("mesh1Shape"), removeFaceOperation(1), &error)) return c.fail(error);
    return c.fail("failed on purpose.");
}

bool removeFace(engine::Invocation& c)
{
    std::string error;
    // The first argument is the shape's name and the second is the face index, as in
    // "testRemoveFace mesh1Shape 0".
    int face = c.args.at(1).value.intValue();
    scene::Node* shape = scene::Scene::active().findNode(c.args.at(0).value.toString());
    auto* s = scene::MeshShapeNode::of(shape);
    // A name that is not a mesh shape fails before any edit is made.
    if (!s) return c.fail("no mesh");
    if (!scene::edit::editMesh(shape, removeFaceOperation(face), &error)) return c.fail(error);
    return true;
}

const engine::CommandSyntax kEditsThenFail{"edits the scene several ways, then fails", "", {}};
const engine::CommandSyntax kRemoveFace{"removes one face of a mesh through the edit path", "MESH FACE", {}};

// Registration happens at static initialization. The bool exists only so that the call runs.
[[maybe_unused]] const bool registered =
    engine::addBuiltins("editPathTest", {
                                            {"testEditsThenFail", editsThenFail, kEditsThenFail},
                                            {"testRemoveFace", removeFace, kRemoveFace},
                                        });

class EditPath : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        makeFold();
        // Runs with undo off, so the setup leaves the undo queue empty. The a.outValue to b.inputA
        // connection here is the one several tests edit or lose.
        ASSERT_TRUE(run("createNode testMix -n a; createNode testMix -n b; createNode testMix -n c;"
                        "connectAttr a.outValue b.inputA;"
                        "sets -renderable true -noSurfaceShader true -empty -name sg;"
                        "shadingNode -asShader phong -n p",
                        false)
                        .ok);
    }
    void TearDown() override
    {
        // Unsubscribing matters because the listeners capture this, and the loop in
        // EachOperationUndoesAndRedoesExactly calls TearDown and SetUp on the same fixture.
        for (int id : m_subscriptions) engine::unsubscribeChanges(id);
        EngineTest::TearDown();
    }
    // Each change as "kind name" (the plug's or node's name).
    std::vector<std::vector<std::string>>& listen()
    {
        // Each delivery becomes one batch of lines of the form "kind name". Renames add "from" and
        // the old name, connections add "from" and the source plug, and any index map is copied
        // into maps.
        m_subscriptions.push_back(engine::subscribeChanges([this](const std::vector<scene::Change>& changes) {
            std::vector<std::string> batch;
            scene::Scene& sc = scene::Scene::active();
            for (const scene::Change& c : changes) {
                std::string text = scene::Change::kindName(c.kind);
                // A plug on a dead node can no longer be named, so the node's own name is used
                // instead.
                if (c.plug.node && !c.plug.node->dead)
                    text += " " + sc.plugName(c.plug);
                else if (c.node)
                    text += " " + c.node->name();
                if (c.kind == scene::Change::nodeRenamed) text += " from " + c.name;
                if (c.source.node) text += " from " + sc.plugName(c.source);
                batch.push_back(text);
                if (c.map) maps.push_back(*c.map);
            }
            batches.push_back(batch);
        }));
        // Returns a reference, so the test reads batches that arrive after this call.
        return batches;
    }
    std::vector<std::vector<std::string>> batches;
    std::vector<geometry::MeshIndexMap> maps;

private:
    std::vector<int> m_subscriptions;
};

struct EditCase {
    const char* setup;    // run with undo off
    const char* command;  // run with undo on, then undone and redone
};

TEST_F(EditPath, EachOperationUndoesAndRedoesExactly)
{
    const EditCase cases[] = {
        {"", "createNode testMix -n d"},
        {"", "shadingNode -asTexture file -n tex"},
        {"setAttr b.lightDataArray[2].lightShadowFraction 0.75; connectAttr c.outValue "
         "b.lightDataArray[2].preShadowIntensity;"
         "setAttr b.inputB 4; connectAttr c.outColor a.color",
         "delete c"},
        // A connection into a plug locked after it was made comes back with
        // the node (and later undos still work).
        {"setAttr -lock true b.inputA", "delete a"},
        {"", "delete mesh1"},
        {"", "rename a z"},
        {"", "setAttr a.inputA 0.25"},
        {"", "setAttr a.color 0.5 0.6 0.7"},
        {"", "setAttr a.count 7"},
        {"", "setAttr -type \"string\" a.label \"new label\""},
        {"", "setAttr a.placement 1 0 0 0 0 2 0 0 0 0 3 0 4 5 6 1"},
        {"", "setAttr a.lightDataArray[3].lightShadowFraction 0.5"},
        {"setAttr a.lightDataArray[3].lightShadowFraction 0.5", "setAttr a.lightDataArray[3].lightShadowFraction 0.25"},
        {"", "setAttr -lock true a.inputB"},
        {"setAttr -lock true a.inputB", "setAttr -lock false a.inputB"},
        {"", "setAttr -lock true a.lightDataArray[1].lightShadowFraction"},
        {"setAttr b.inputB 3", "connectAttr a.outValue b.inputB"},
        {"", "connectAttr a.outValue b.lightDataArray[4].lightShadowFraction"},
        {"setAttr b.lightDataArray[4].preShadowIntensity 0.5",
         "connectAttr a.outValue b.lightDataArray[4].lightShadowFraction"},
        {"", "connectAttr -f c.outValue b.inputA"},
        {"", "disconnectAttr a.outValue b.inputA"},
        {"setAttr b.lightDataArray[6].preShadowIntensity 0.5; connectAttr a.outValue "
         "b.lightDataArray[6].lightShadowFraction",
         "disconnectAttr a.outValue b.lightDataArray[6].lightShadowFraction"},
        {"", "sets -e -forceElement sg mesh1"},
        {"sets -e -forceElement sg mesh1", "sets -e -forceElement initialShadingGroup mesh1Shape.f[1]"},
        {"", "sets -renderable true -name sg2 mesh1Shape.f[0]"},
        {"", "defaultNavigation -connectToExisting -source p -destination sg"},
        {"defaultNavigation -connectToExisting -source p -destination sg; shadingNode -asShader lambert -n l",
         "defaultNavigation -force true -connectToExisting -source l -destination sg"},
        {"", "hide mesh1"},
        {"hide mesh1", "showHidden mesh1"},
        {"", "select a b"},
        {"select a", "select -add mesh1Shape.f[1]"},
        {"select a b", "select -cl"},
        {"", "polySoftEdge -a 30 mesh1"},
        {"polySoftEdge -a 180 mesh1", "polySoftEdge -a 45 mesh1Shape.e[1]"},
        {"", "testRemoveFace mesh1Shape 0"},
    };
    for (const EditCase& t : cases) {
        SCOPED_TRACE(std::string(t.setup) + " | " + t.command);
        // TearDown then SetUp gives each case a fresh scene and drops earlier subscriptions.
        TearDown();
        SetUp();
        if (*t.setup) {
            Ran set = run(t.setup, false);
            ASSERT_TRUE(set.ok) << set.error;
        }
        // snapshot before and after is used below: the command must change it, undo must give back
        // the first and redo the second.
        const std::string before = snapshot();
        Ran r = run(t.command);
        ASSERT_TRUE(r.ok) << r.error;
        const std::string after = snapshot();
        EXPECT_NE(before, after);
        // The setup ran with undo off, so the one queued entry belongs to the command.
        ASSERT_EQ(engine::undoQueue().size(), 1u);
        r = run("undo");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(snapshot(), before);
        r = run("redo");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(snapshot(), after);
        // And once more each way, from the redone state.
        ASSERT_TRUE(run("undo").ok);
        EXPECT_EQ(snapshot(), before);
        ASSERT_TRUE(run("redo").ok);
        EXPECT_EQ(snapshot(), after);
    }
}

TEST_F(EditPath, UndoOfDeleteRestoresConnectionsIntoPlugsLockedSince)
{
    // Returns the name of the plug that feeds name, or "" when nothing feeds it.
    auto incomingOf = [](const char* name) {
        scene::PlugRef plug;
        scene::Scene& sc = scene::Scene::active();
        sc.findPlug(name, &plug);
        const scene::Connection* c = sc.incoming(plug);
        return c ? sc.plugName(c->src) : std::string();
    };
    // These are two queued commands. Deleting a drops its connection into b.inputA even though
    // that plug is locked.
    ASSERT_TRUE(run("setAttr -lock true b.inputA; delete a").ok);
    EXPECT_EQ(incomingOf("b.inputA"), "");
    // Undoing the delete reconnects into the still-locked plug and keeps the lock.
    Ran r = run("undo");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(incomingOf("b.inputA"), "a.outValue");
    EXPECT_EQ(value("getAttr -lock b.inputA"), Value(1));
    // The undos before it still work, and redo goes the whole way again.
    r = run("undo");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(value("getAttr -lock b.inputA"), Value(0));
    EXPECT_EQ(incomingOf("b.inputA"), "a.outValue");
    ASSERT_TRUE(run("redo; redo").ok);
    EXPECT_EQ(incomingOf("b.inputA"), "");
    EXPECT_EQ(scene::Scene::active().findNode("a"), nullptr);
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(incomingOf("b.inputA"), "a.outValue");
}

TEST_F(EditPath, AFailingBuiltinAfterSeveralEditsLeavesNothingChanged)
{
    ASSERT_TRUE(run("select b").ok);
    // The baseline has b selected and empty queues. editsThenFail changes the selection to made,
    // so the check covers restoring the selection.
    engine::clearUndoQueues();
    const std::string before = snapshot();
    auto& seen = listen();
    Ran r = run("testEditsThenFail");
    EXPECT_FALSE(r.ok);
    // The error is prefixed with the command's name.
    EXPECT_NE(r.error.find("testEditsThenFail: failed on purpose."), std::string::npos) << r.error;
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(engine::undoQueue().empty());
    // The changes and their taking back were both announced.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].front(), "nodeAdded made");
    // Built-ins that fail part-way.
    for (const char* text : {"sets -e -forceElement sg mesh1Shape.f[0] mesh1Shape.f[7]",
                             "connectAttr -f c.outColor b.inputA", "delete c initialShadingGroup"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(run(text).ok);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(engine::undoQueue().empty());
    }
}

TEST_F(EditPath, NoticesArriveOncePerChangeInOrderAfterEachCommand)
{
    auto& seen = listen();
    ASSERT_TRUE(run("createNode testMix -n d; setAttr d.inputA 2; rename d e; connectAttr e.outValue c.inputA; "
                    "setAttr -lock true c.inputB; select e; hide mesh1; sets -e -forceElement sg mesh1; delete e")
                    .ok);
    using Batches = std::vector<std::vector<std::string>>;
    // There is one batch per command, in order. delete e also breaks its connection, so that batch
    // holds the disconnect before the removal.
    EXPECT_EQ(seen, (Batches{{"nodeAdded d"},
                             {"valueSet d.inputA"},
                             {"nodeRenamed e from d"},
                             {"connected c.inputA from e.outValue"},
                             {"lockChanged c.inputB"},
                             {"selection"},
                             {"visibility mesh1"},
                             {"membership mesh1Shape"},
                             {"disconnected c.inputA from e.outValue", "nodeRemoved e"}}));
    seen.clear();
    // The first undo reverses delete e: the node comes back, then its connection. The second
    // reverses the membership edit.
    ASSERT_TRUE(run("undo; undo").ok);
    EXPECT_EQ(seen, (Batches{{"nodeAdded e", "connected c.inputA from e.outValue"}, {"membership mesh1Shape"}}));
    // Nothing changed, nothing sent; a subscriber that leaves gets nothing more.
    seen.clear();
    // Queries change nothing, so no batch is sent.
    ASSERT_TRUE(run("getAttr c.inputA; ls").ok);
    EXPECT_TRUE(seen.empty());
}

// A row per kind of change: the change is heard under its kind's name, the
// scene dump the undo tests compare shows it, and undo takes it back out of
// the dump (an SDK attribute is not recorded). A kind without a row fails:
// a new kind of change comes with its row, and with what the dump must print.
TEST_F(EditPath, EveryKindOfChangeIsHeardAndShowsInTheDump)
{
    ASSERT_TRUE(run("gridMesh -n g -sx 1 -sy 1; createNode joint -n j; createNode joint -n k;"
                    "skinCluster -n skin j k g; createNode transform -n t")
                    .ok);
    HFnNurbsCurve curve;
    curve.create(HPointArray{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, HDoubleArray{0, 1, 2, 3}, 1,
                 HFnNurbsCurve::curveForm1, false, false);
    auto node = [](const char* name) { return scene::Scene::active().findNode(name)->handle(); };
    const struct {
        scene::Change::Kind kind;
        const char* text;  // run with undo on; empty: `sdk` instead
        std::function<void()> sdk;
    } rows[] = {
        {scene::Change::nodeAdded, "createNode testMix -n z", {}},
        {scene::Change::nodeAdded, "surfacePlane -n sheet", {}},
        {scene::Change::nodeRemoved, "delete c", {}},
        {scene::Change::nodeRenamed, "rename c q", {}},
        {scene::Change::valueSet, "setAttr c.inputA 3", {}},
        {scene::Change::lockChanged, "setAttr -lock true c.inputA", {}},
        {scene::Change::connected, "connectAttr a.outValue c.inputA", {}},
        {scene::Change::disconnected, "disconnectAttr a.outValue b.inputA", {}},
        {scene::Change::membership, "sets -e -forceElement sg mesh1Shape", {}},
        {scene::Change::visibility, "hide mesh1", {}},
        {scene::Change::selection, "select -r c", {}},
        {scene::Change::geometry, "testRemoveFace mesh1Shape 0", {}},
        {scene::Change::geometry, "closeCurve curve1", {}},
        {scene::Change::parented, "", [&] { HFnDagNode(node("t")).addChild(node("k")); }},
        {scene::Change::weights, "select -r g.vtx[0:1]; skinCluster -e -sw 0.0001 -swi 3 skin", {}},
        {scene::Change::tweaks, "setAttr gShape.pt[1] 0 0.5 0", {}},
        {scene::Change::attributeAdded, "",
         [&] {
             HFnNumericAttribute na;
             HFnDependencyNode(node("c")).addAttribute(na.create("extra", "ex", HNumericTypes::numericDouble, 0.0));
         }},
    };
    // covered is indexed by each kind's number up to kindCount. Any kind with no row is reported
    // at the end.
    std::vector<bool> covered(scene::Change::kindCount, false);
    auto& seen = listen();
    for (const auto& row : rows) {
        const std::string name = scene::Change::kindName(row.kind);
        SCOPED_TRACE(name + ": " + row.text);
        covered[row.kind] = true;
        // Clearing the queues first means the undo loop takes back only this row's command.
        engine::clearUndoQueues();
        seen.clear();
        const std::string before = snapshot();
        // Commands deliver their changes when they finish. SDK calls have no such boundary, so
        // deliverChanges flushes them.
        if (*row.text) {
            ASSERT_TRUE(run(row.text).ok);
        } else {
            row.sdk();
            engine::deliverChanges();
        }
        bool heard = false;
        for (const auto& batch : seen)
            for (const std::string& text : batch) heard = heard || text.rfind(name, 0) == 0;
        EXPECT_TRUE(heard);
        EXPECT_NE(snapshot(), before);
        // SDK rows are not recorded, so they skip the undo check, and their changes stay in the
        // scene for later rows.
        if (*row.text) {
            while (!engine::undoQueue().empty()) ASSERT_TRUE(run("undo").ok);
            EXPECT_EQ(snapshot(), before);
        }
    }
    for (int kind = 0; kind < scene::Change::kindCount; ++kind)
        EXPECT_TRUE(covered[kind]) << "no row for " << scene::Change::kindName(static_cast<scene::Change::Kind>(kind));
}

TEST_F(EditPath, NothingIsRecordedOutsideABuiltinOrInsideAPluginCommand)
{
    // The operations outside any command: changed, announced, not recorded.
    auto& seen = listen();
    scene::PlugRef plug;
    ASSERT_TRUE(scene::Scene::active().findPlug("c.inputA", &plug));
    // No record is open outside a command, so the edit below is applied but not queued.
    EXPECT_EQ(scene::currentRecord(), nullptr);
    ASSERT_TRUE(scene::edit::setNumbers(plug, std::vector<double>{5}.data(), 1));
    EXPECT_TRUE(engine::undoQueue().empty());
    // The notice is held until deliverChanges.
    engine::deliverChanges();
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"valueSet c.inputA"}}));
    // SDK calls go through the path too: announced, never recorded.
    seen.clear();
    HFnDependencyNode fn(scene::Scene::active().findNode("c")->handle());
    HPlug inputB = fn.findPlug("inputB");
    ASSERT_TRUE(inputB.setValue(3.5));
    fn.setName("sdkName");
    HFnPhongShader().create();
    EXPECT_TRUE(engine::undoQueue().empty());
    engine::deliverChanges();
    // The three SDK changes come out in one batch, in the order they were made, because they are
    // delivered together.
    EXPECT_EQ(
        seen,
        (std::vector<std::vector<std::string>>{{"valueSet sdkName.inputB", "nodeRenamed sdkName from c", "nodeAdded phong1"}}));
    // Renaming back with undo off restores the name c for the rest of the test without queueing
    // anything.
    ASSERT_TRUE(run("rename sdkName c", false).ok);
    // A plug-in command whose doIt runs setAttr: only the plug-in command is
    // queued and its undo (which restores nothing without -restore) is all
    // that undo runs.
    ASSERT_TRUE(run("testNested c.inputB 7").ok);
    // Only the plug-in command is queued, not the setAttr its doIt ran. Its undo leaves c.inputB
    // at 7.
    EXPECT_EQ(engine::undoQueue(), Strings{"testNested c.inputB 7"});
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(value("getAttr c.inputB"), Value(7.0));
}

TEST_F(EditPath, AMeshEditUndoesBitForBitAndItsNoticeCarriesTheIndexMap)
{
    // describeMesh gives a text form of the whole mesh, so undo can be compared exactly.
    const std::string before = describeMesh(foldMesh());
    auto& seen = listen();
    ASSERT_TRUE(run("testRemoveFace mesh1Shape 0").ok);
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"geometry mesh1Shape"}}));
    EXPECT_EQ(foldMesh().numFaces(), 1);
    EXPECT_TRUE(foldMesh().isConsistent());
    const std::string after = describeMesh(foldMesh());
    EXPECT_EQ(value("getAttr mesh1Shape.faceCount"), Value(1));
    ASSERT_EQ(maps.size(), 1u);
    // Face 0 (vertices 0 1 4 3) goes; vertices 0 and 3 and three of its
    // edges went with it; the shared edge 1 stays.
    EXPECT_EQ(maps[0].vertices.table(), (std::vector<int>{-1, 0, 1, -1, 2, 3}));
    // Edges 0, 2 and 3 go with face 0. The shared edge 1 becomes 0, and 4, 5 and 6 become 1, 2 and
    // 3.
    EXPECT_EQ(maps[0].edges.table(), (std::vector<int>{-1, 0, -1, -1, 1, 2, 3}));
    EXPECT_EQ(maps[0].faces.table(), (std::vector<int>{-1, 0}));
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(describeMesh(foldMesh()), before);
    EXPECT_EQ(value("getAttr mesh1Shape.faceCount"), Value(2));
    ASSERT_EQ(maps.size(), 2u);
    // Undo's map runs from the edited ids back to the old ones.
    EXPECT_EQ(maps[1].vertices.table(), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(maps[1].edges.table(), (std::vector<int>{1, 4, 5, 6}));
    EXPECT_EQ(maps[1].faces.table(), (std::vector<int>{1}));
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(describeMesh(foldMesh()), after);
    EXPECT_EQ(maps.size(), 3u);
    // polySoftEdge keeps every id: its notice's map is the identity.
    maps.clear();
    // Undo removes the face edit and adds one map, then polySoftEdge adds an identity map, which
    // makes two.
    ASSERT_TRUE(run("undo; polySoftEdge -a 30 mesh1").ok);
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_TRUE(maps[1].identity());
    // At 30 degrees the fold edge stays hard, as in SoftEdgesByAngle.
    EXPECT_FALSE(foldMesh().edge(1).smooth);
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(describeMesh(foldMesh()), before);
}

// The list of watchers in scene/Edit.h is the one registered ("file: what
// it keeps", each once), and every registration in the host's sources (its
// tests aside) is among them, a file whose library this test does not load
// included.
TEST_F(EditPath, TheListOfWatchersIsTheRegisteredOne)
{
    const std::string root = std::string(HEVRA_TEST_SOURCE_DIR) + "/host/src/";
    std::ifstream in(root + "scene/Edit.h");
    ASSERT_TRUE(in.good());
    std::vector<std::string> listed;
    // Matches Edit.h comment lines of the form "//   dir/File.cpp: what it keeps" and captures the
    // text after the slashes and spaces.
    const std::regex entry(R"(^//   ([a-z]+/[A-Za-z]+\.cpp: .+)$)");
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (std::regex_match(text, m, entry)) listed.push_back(m[1]);
    }
    std::vector<std::string> registered = scene::watcherList();
    std::sort(listed.begin(), listed.end());
    // Sorting both lists makes order irrelevant. An entry listed twice on only one side still
    // makes them differ.
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(listed, registered);

    size_t calls = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
        // Skips test sources and files that are not .cpp, so only host code counts.
        if (file.path().extension() != ".cpp" || file.path().parent_path().filename() == "tests") continue;
        std::ifstream source(file.path());
        const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
        // Counts every occurrence of the literal text "watchChanges({", restarting the search one
        // character past each match.
        for (size_t at = text.find("watchChanges({"); at != std::string::npos;
             at = text.find("watchChanges({", at + 1))
            ++calls;
    }
    // One registration per call site means the counted calls must equal the registered list.
    EXPECT_EQ(calls, registered.size());
    // A floor of six stops an empty list from passing against an empty scan.
    EXPECT_GE(registered.size(), 6u);
}

}  // namespace

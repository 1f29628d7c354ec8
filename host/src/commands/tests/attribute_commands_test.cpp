// What the attribute commands refuse (values and connections that cannot
// work), and undo that takes back everything a command made, array elements
// included; also the undo of the shading built-ins that make connections and
// sets.
#include "testing/EngineFixture.h"

#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "scene/Shading.h"

#include <hevra/HFnMesh.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HPxNode.h>

using namespace hevra;
using namespace hevra::testing;
using lang::Value;

namespace {

// A host type for these tests with attributes that cannot be read: a number
// and a compound whose children are readable on their own.
class SecretNode : public HPxNode {
public:
    static void* creator() { return new SecretNode; }
    static HStatus initialize()
    {
        HFnNumericAttribute n;
        HObject secret = n.create("secret", "sec", HNumericTypes::numericFloat, 1.0);
        n.setReadable(false);
        HObject x = n.create("pairX", "px", HNumericTypes::numericFloat, 2.0);
        HObject y = n.create("pairY", "py", HNumericTypes::numericFloat, 3.0);
        HObject pair = n.create("pair", "pr", x, y, HObject::kNullObj);
        n.setReadable(false);
        HObject open = n.create("open", "op", HNumericTypes::numericFloat, 4.0);
        for (const HObject& a : {secret, pair, open})
            if (!addAttribute(a)) return HStatus::statusFailure;
        return HStatus::statusSuccess;
    }
};

class AttributeCommands : public EngineTest {
public:
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        if (!scene::registry().find("testSecret")) {
            std::string error;
            ASSERT_TRUE(engine::registerNodeType(nullptr, "testSecret", 0x7F0A1, SecretNode::creator,
                                                 SecretNode::initialize, HPxNode::nodeKindDependency, "", &error))
                << error;
        }
    }

protected:
    // A quad "mesh1" / "mesh1Shape", two testMix nodes u and v, a file
    // texture "tex" and a testSecret node "h".
    static void makeScene()
    {
        HFnMesh fn;
        HStatus st;
        fn.create(4, 1, HPointArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, HIntArray{4}, HIntArray{0, 1, 2, 3},
                  HObject::kNullObj, &st);
        ASSERT_TRUE(st);
        ASSERT_TRUE(run("createNode testMix -n u; createNode testMix -n v; setAttr u.inputA 3; "
                        "shadingNode -asTexture file -n tex; createNode testSecret -n h",
                        false)
                        .ok);
    }
    // The logical indices of the elements an array plug has.
    static std::vector<int> elements(const std::string& arrayPlug)
    {
        scene::PlugRef p;
        EXPECT_TRUE(scene::Scene::active().findPlug(arrayPlug, &p));
        if (!p.attr || !p.attr->arrayRoot) return {};
        return p.node->values().arrays[p.attr->arrayRoot->arrayIndex].indices;
    }
};

// Values of read-only attributes (outputs, counts a shape keeps) and of the
// children of read-only compounds are refused with a clear error; nothing
// changes, nothing is queued.
TEST_F(AttributeCommands, ReadOnlyAttributesRefuseValues)
{
    makeScene();
    struct Case {
        const char* command;
        const char* error;
        const char* probe;  // must read the same before and after
    } cases[] = {
        {"setAttr mesh1Shape.faceCount 5", "\"mesh1Shape.faceCount\" is read-only; its value cannot be set.",
         "getAttr mesh1Shape.faceCount"},
        {"setAttr mesh1Shape.vc 0", "\"mesh1Shape.vertexCount\" is read-only", "getAttr mesh1Shape.vertexCount"},
        {"setAttr u.outValue 9", "\"u.outValue\" is read-only", "getAttr u.outValue"},
        {"setAttr -lock true u.outValue 9", "\"u.outValue\" is read-only", "getAttr -lock u.outValue"},
        {"setAttr u.outColor 1 0 0", "\"u.outColor\" is read-only", "getAttr u.outColor"},
        {"setAttr u.outColorR 1", "\"u.outColorR\" is part of \"u.outColor\", which is read-only",
         "getAttr u.outColorR"},
        {"setAttr tex.outColor 1 0 0", "\"tex.outColor\" is read-only", "getAttr tex.outColor"},
        {"setAttr tex.outAlpha 0", "\"tex.outAlpha\" is read-only", "getAttr tex.outAlpha"},
    };
    for (const Case& c : cases) {
        Value before = value(c.probe);
        Ran r = run(c.command);
        EXPECT_FALSE(r.ok) << c.command;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.command << ": " << r.error;
        EXPECT_EQ(value(c.probe), before) << c.command;
    }
    EXPECT_TRUE(engine::undoQueue().empty());
    // Writable attributes of the same nodes still take values.
    ASSERT_TRUE(run("setAttr mesh1Shape.visibility 0; setAttr -type \"string\" tex.fileTextureName \"a.png\"").ok);
    EXPECT_EQ(value("getAttr mesh1Shape.visibility"), Value(0));
}

// A connection needs a source that can be read and a destination that can
// be written, also where a compound above the plug says so.
TEST_F(AttributeCommands, ConnectionsNeedReadableSourcesAndWritableDestinations)
{
    makeScene();
    struct Case {
        const char* command;
        const char* error;
    } cases[] = {
        {"connectAttr u.inputA v.outValue", "the destination is not writable"},
        {"connectAttr u.inputA v.outColorR", "the destination is not writable"},
        {"connectAttr u.inputA mesh1Shape.faceCount", "the destination is not writable"},
        {"connectAttr h.secret v.inputA", "the source is not readable"},
        {"connectAttr h.pairX v.inputA", "the source is not readable"},
        {"connectAttr -f h.secret v.inputB", "the source is not readable"},
    };
    ASSERT_TRUE(run("connectAttr u.inputB v.inputB", false).ok);
    const size_t connections = scene::Scene::active().connections().size();
    for (const Case& c : cases) {
        Ran r = run(c.command);
        EXPECT_FALSE(r.ok) << c.command;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.command << ": " << r.error;
        EXPECT_EQ(scene::Scene::active().connections().size(), connections) << c.command;
    }
    EXPECT_EQ(value("getAttr v.inputB"), value("getAttr u.inputB")) << "the forced one kept its old connection";
    EXPECT_TRUE(engine::undoQueue().empty());
    ASSERT_TRUE(run("connectAttr h.open v.inputA; connectAttr u.outValue h.pairX").ok);
    EXPECT_EQ(value("getAttr v.inputA"), Value(4.0));
}

// setAttr and connectAttr into an element an array does not have make the
// element; undo takes it away again (the elements already there stay, with
// their values), redo makes it again.
TEST_F(AttributeCommands, UndoTakesAwayTheArrayElementsACommandMade)
{
    makeScene();
    const std::string lights = "u.lightDataArray";
    ASSERT_TRUE(run("setAttr u.lightDataArray[1].lightAmbient 0", false).ok);
    ASSERT_EQ(elements(lights), (std::vector<int>{1}));
    struct Case {
        const char* action;
        std::vector<int> after;
        const char* probe;  // on the element the action touched, after redo
        Value probed;
    } cases[] = {
        {"setAttr u.lightDataArray[3].lightAmbient 0", {1, 3}, "getAttr u.lightDataArray[3].lightAmbient", Value(0)},
        {"setAttr u.lightDataArray[0].lightIntensity 1 2 3",
         {0, 1},
         "getAttr u.lightDataArray[0].lightIntensityG",
         Value(2.0)},
        {"setAttr u.lightDataArray[1].lightAmbient 1", {1}, "getAttr u.lightDataArray[1].lightAmbient", Value(1)},
        {"connectAttr v.color u.lightDataArray[5].lightIntensity",
         {1, 5},
         "getAttr u.lightDataArray[5].lightIntensityB",
         value("getAttr v.colorB")},
        {"setAttr -lock true u.lightDataArray[7].lightAmbient 0",
         {1, 7},
         "getAttr -lock u.lightDataArray[7].lightAmbient",
         Value(1)},
    };
    for (const Case& c : cases) {
        Ran r = run(c.action);
        ASSERT_TRUE(r.ok) << c.action << ": " << r.error;
        EXPECT_EQ(elements(lights), c.after) << c.action;
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(run("undo").ok) << c.action << ": " << lastMessage();
            EXPECT_EQ(elements(lights), (std::vector<int>{1})) << "after undo of " << c.action;
            EXPECT_EQ(value("getAttr u.lightDataArray[1].lightAmbient"), Value(0)) << "after undo of " << c.action;
            ASSERT_TRUE(run("redo").ok) << c.action << ": " << lastMessage();
            EXPECT_EQ(elements(lights), c.after) << "after redo of " << c.action;
            EXPECT_EQ(value(c.probe), c.probed) << "after redo of " << c.action;
        }
        ASSERT_TRUE(run("undo").ok);
    }
}

// defaultNavigation into a plug with no connection: undo puts back the value
// the plug had (and the element it did not have).
TEST_F(AttributeCommands, DefaultNavigationUndoPutsTheDestinationBack)
{
    makeScene();
    ASSERT_TRUE(run("setAttr v.color 0.5 0.25 0.125; setAttr u.tint 1 1 1", false).ok);
    ASSERT_TRUE(run("defaultNavigation -connectToExisting -source u -destination v.color").ok);
    const Value connected = value("getAttr v.color");
    ASSERT_NE(connected, Value(std::vector<double>{0.5, 0.25, 0.125}));
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(run("undo").ok) << lastMessage();
        EXPECT_EQ(value("getAttr v.color"), Value(std::vector<double>{0.5, 0.25, 0.125}));
        EXPECT_TRUE(run("setAttr v.color 0.5 0.25 0.125", false).ok) << "no connection left";
        ASSERT_TRUE(run("redo").ok) << lastMessage();
        EXPECT_EQ(value("getAttr v.color"), connected);
    }
    ASSERT_TRUE(
        run("defaultNavigation -connectToExisting -source u -destination v.lightDataArray[2].lightIntensity").ok);
    EXPECT_EQ(elements("v.lightDataArray"), (std::vector<int>{2}));
    ASSERT_TRUE(run("undo").ok) << lastMessage();
    EXPECT_TRUE(elements("v.lightDataArray").empty());
}

// A new shading group with members: undo gives the members their old group
// back, redo puts them in the new one again.
TEST_F(AttributeCommands, NewShadingGroupWithMembersUndoesAndRedoes)
{
    makeScene();
    scene::Node* shape = scene::Scene::active().findNode("mesh1Shape");
    auto groupOf = [&] {
        scene::Node* g = scene::shadingGroupOf(shape, 0);
        return g ? g->name() : std::string();
    };
    ASSERT_TRUE(
        run("sets -renderable true -noSurfaceShader true -empty -name red; sets -edit -forceElement red mesh1", false)
            .ok);
    ASSERT_EQ(groupOf(), "red");
    ASSERT_TRUE(run("sets -renderable true -noSurfaceShader true -name blue mesh1").ok);
    EXPECT_EQ(groupOf(), "blue");
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(run("undo").ok) << lastMessage();
        EXPECT_EQ(groupOf(), "red");
        EXPECT_EQ(value("ls blue"), Value(Strings{}));
        EXPECT_EQ(value("sets -q red"), Value(Strings{"mesh1Shape"}));
        ASSERT_TRUE(run("redo").ok) << lastMessage();
        EXPECT_EQ(groupOf(), "blue");
        EXPECT_EQ(value("sets -q blue"), Value(Strings{"mesh1Shape"}));
        EXPECT_EQ(value("sets -q red"), Value(Strings{}));
    }
}

}  // namespace

namespace {

// Naming (or selecting) a transform and its shape together deletes both;
// undo brings both back.
TEST_F(AttributeCommands, DeletingATransformWithItsShapeNamedToo)
{
    makeScene();
    for (const char* text : {"delete mesh1 mesh1Shape", "delete mesh1Shape mesh1", "select mesh1 mesh1Shape; delete"}) {
        Ran r = run(text);
        ASSERT_TRUE(r.ok) << text << ": " << r.error;
        EXPECT_EQ(value("ls mesh1 mesh1Shape"), Value(Strings{})) << text;
        ASSERT_TRUE(run("undo").ok) << text << ": " << lastMessage();
        EXPECT_EQ(value("listRelatives mesh1"), Value(Strings{"mesh1Shape"})) << text;
        EXPECT_EQ(value("getAttr mesh1Shape.faceCount"), Value(1)) << text;
        ASSERT_TRUE(run("redo; undo").ok) << text << ": " << lastMessage();
        EXPECT_EQ(value("listRelatives -p mesh1Shape"), Value(Strings{"mesh1"})) << text;
        ASSERT_TRUE(run("select -cl", false).ok);
    }
}

// A node deleted, brought back by undo and deleted again (which drops the
// first delete from the redo queue) comes back again on the next undo.
TEST_F(AttributeCommands, ANodeDeletedAgainAfterUndoComesBackAgain)
{
    makeScene();
    ASSERT_TRUE(run("delete u; undo").ok) << lastMessage();
    ASSERT_EQ(engine::redoQueue().size(), 1u);
    ASSERT_TRUE(run("delete u").ok);
    EXPECT_TRUE(engine::redoQueue().empty());
    ASSERT_TRUE(run("undo").ok) << lastMessage();
    EXPECT_EQ(value("getAttr u.inputA"), Value(3.0));
    EXPECT_GT(value("getAttr u.outValue").floatValue(), 0.0) << "its plug-in object computes";
}

}  // namespace

// Built-ins of the DAG, shading and modelling: what they do to the scene,
// the errors they give, and undo and redo.
#include "testing/EngineFixture.h"

#include "scene/Dag.h"
#include "scene/MeshShape.h"
#include "scene/Shading.h"

#include <hevra/HFnMesh.h>
#include <hevra/HGlobal.h>
#include <hevra/HSelectionList.h>

using namespace hevra;
using namespace hevra::testing;
using lang::Value;

namespace {

// Fixture with helpers that build the fold mesh and read back its mesh and its shading per face.
class DagCommands : public EngineTest {
protected:
    // Two quads folded 90 degrees along their shared edge (edge 1).
    static void makeFold()
    {
        // Points 0 to 2 are at y = 0 and points 3 to 5 at y = 1. Face 0 (0 1 4 3) lies in the
        // plane z = 0 and face 1 (1 2 5 4) in the plane x = 1. They meet at a right angle along
        // the edge from vertex 1 to vertex 4, and there are 4 + 4 - 1 = 7 edges.
        HPointArray p = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}};
        HFnMesh fn;
        // Six vertices, two faces of four corners each, then the corner list. The helpers below
        // find the result as mesh1Shape, so this must be the first mesh made.
        fn.create(6, 2, p, HIntArray{4, 4}, HIntArray{0, 1, 4, 3, 1, 2, 5, 4});
    }
    static const geometry::Mesh& fold()
    {
        // The shape is looked up anew on each call, so the result reflects later edits, undo and
        // redo.
        return scene::MeshShapeNode::of(scene::Scene::active().findNode("mesh1Shape"))->mesh();
    }
    static Strings strings(const Value& v) { return v.toStringArray(); }
    // Returns the shading group's name for faces 0 and 1, or "" where shadingGroupOf returns null.
    // It always asks for both faces, even after an edit that leaves fewer.
    static std::vector<std::string> groups()
    {
        std::vector<std::string> out;
        scene::Node* n = scene::Scene::active().findNode("mesh1Shape");
        for (int f = 0; f < 2; ++f) {
            scene::Node* g = scene::shadingGroupOf(n, f);
            out.push_back(g ? g->name() : "");
        }
        return out;
    }
};

TEST_F(DagCommands, ShadingNetworkFromCommandText)
{
    // With no -n, the name is the type followed by the first free number.
    EXPECT_EQ(value("shadingNode -asTexture file"), Value("file1"));
    EXPECT_EQ(value("shadingNode -asShader phong -n skin"), Value("skin"));
    // phong is a shader type, so asking for it as a texture is refused with this message.
    Ran r = run("shadingNode -asTexture phong");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("\"phong\" is not a texture"), std::string::npos) << r.error;
    EXPECT_EQ(value("sets -renderable true -noSurfaceShader true -empty -name skinSG"), Value("skinSG"));
    // The second request for an existing name gets the next free suffix instead of failing.
    EXPECT_EQ(value("sets -renderable true -noSurfaceShader true -empty -name skinSG"), Value("skinSG1"));
    ASSERT_TRUE(run("defaultNavigation -force true -connectToExisting -source skin -destination skinSG").ok);
    // Equal values show that skin.outColor now feeds the group's surfaceShader.
    EXPECT_EQ(value("getAttr skinSG.surfaceShader"), value("getAttr skin.outColor"));
    // A second source needs -force to replace the first.
    value("shadingNode -asShader lambert -n flat");
    // Without -force the connection is refused because skin already drives surfaceShader.
    r = run("defaultNavigation -connectToExisting -source flat -destination skinSG");
    EXPECT_NE(r.error.find("already connected"), std::string::npos) << r.error;
    ASSERT_TRUE(run("defaultNavigation -force true -connectToExisting -source flat -destination skinSG").ok);
    // The undo puts skin back as the source. That is why setting surfaceShader directly fails two
    // lines below.
    ASSERT_TRUE(run("undo").ok);
    ASSERT_TRUE(run("setAttr skin.color 0.2 0.3 0.4").ok);
    EXPECT_FALSE(run("setAttr skinSG.surfaceShader 1 1 1").ok);  // still connected to skin
    // In the command text, \" inside a quoted string gives a literal quote in the value.
    ASSERT_TRUE(run("setAttr -type \"string\" file1.fileTextureName \"a b\\\"c.png\"").ok);
    EXPECT_EQ(value("getAttr file1.fileTextureName"), Value("a b\"c.png"));
    // The same call without -renderable and -noSurfaceShader fails.
    EXPECT_FALSE(run("sets -empty -name plain").ok);
}

TEST_F(DagCommands, SetsForceElementWithObjectsAndFaces)
{
    makeFold();
    value("sets -renderable true -noSurfaceShader true -empty -name red");
    value("sets -renderable true -noSurfaceShader true -empty -name blue");
    // Naming the object assigns every face.
    ASSERT_TRUE(run("sets -edit -forceElement red mesh1").ok);
    EXPECT_EQ(groups(), (Strings{"red", "red"}));
    // Naming one face moves only that face. sets -q then reports membership face by face.
    ASSERT_TRUE(run("sets -edit -forceElement blue mesh1Shape.f[1]").ok);
    EXPECT_EQ(groups(), (Strings{"red", "blue"}));
    EXPECT_EQ(strings(value("sets -q red")), (Strings{"mesh1Shape.f[0]"}));
    EXPECT_EQ(strings(value("sets -q blue")), (Strings{"mesh1Shape.f[1]"}));
    // Refused as a whole: nothing changes.
    EXPECT_FALSE(run("sets -edit -forceElement red mesh1Shape.f[0] mesh1Shape.f[5]").ok);
    EXPECT_FALSE(run("sets -edit -forceElement red mesh1Shape.vtx[0]").ok);
    EXPECT_FALSE(run("sets -edit -forceElement mesh1 mesh1Shape.f[0]").ok);
    EXPECT_EQ(groups(), (Strings{"red", "blue"}));
    // f[*] takes every face of the shape.
    ASSERT_TRUE(run("sets -edit -forceElement blue mesh1Shape.f[*]").ok);
    EXPECT_EQ(groups(), (Strings{"blue", "blue"}));
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(groups(), (Strings{"red", "blue"}));
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(groups(), (Strings{"blue", "blue"}));
    // Two undos go back past the f[*] edit and the f[1] edit, to the state after the whole-object
    // assignment.
    ASSERT_TRUE(run("undo; undo").ok);
    EXPECT_EQ(groups(), (Strings{"red", "red"}));
}

// The groups of faces hold while the mesh has those faces; an edit that
// changes the faces leaves them out of effect (kept for its undo), and a
// group given to the new faces replaces them.
TEST_F(DagCommands, FaceShadingFollowsTheFacesItWasGivenFor)
{
    makeFold();
    value("sets -renderable true -noSurfaceShader true -empty -name red");
    value("sets -renderable true -noSurfaceShader true -empty -name blue");
    ASSERT_TRUE(run("sets -edit -forceElement red mesh1Shape.f[1]").ok);
    // Deleting the shared edge with -cv on merges the two faces into one. The face assignments no
    // longer match the mesh, so both lookups give "" and red lists nothing.
    ASSERT_TRUE(run("polyDelEdge -cv on mesh1Shape.e[1]").ok);
    ASSERT_EQ(fold().numFaces(), 1);
    EXPECT_EQ(groups(), (Strings{"", ""}));
    EXPECT_EQ(strings(value("sets -q red")), Strings{});
    ASSERT_TRUE(run("undo").ok);
    // Undo brings back the two faces and red's kept entry for face 1. Face 0 was never assigned,
    // so it stays "".
    EXPECT_EQ(groups(), (Strings{"", "red"}));
    EXPECT_EQ(strings(value("sets -q red")), (Strings{"mesh1Shape.f[1]"}));
    ASSERT_TRUE(run("redo").ok);
    // Giving the merged face to blue replaces red's kept entry, so red now lists nothing.
    ASSERT_TRUE(run("sets -edit -forceElement blue mesh1Shape.f[0]").ok);
    EXPECT_EQ(strings(value("sets -q blue")), (Strings{"mesh1Shape.f[0]"}));
    EXPECT_EQ(strings(value("sets -q red")), Strings{});
    // These undo the blue assignment and then the edge deletion, which brings red's entry back.
    ASSERT_TRUE(run("undo; undo").ok);
    EXPECT_EQ(groups(), (Strings{"", "red"}));
    EXPECT_EQ(strings(value("sets -q blue")), Strings{});
}

TEST_F(DagCommands, SelectedFacesReadBackIntoSets)
{
    makeFold();
    value("sets -renderable true -noSurfaceShader true -empty -name red");
    HSelectionList list;
    // The range is added as one item, and ls -sl returns it as the single string f[0:1].
    ASSERT_TRUE(list.add("mesh1Shape.f[0:1]"));
    HGlobal::setActiveSelectionList(list);
    Strings selected = strings(value("ls -sl"));
    EXPECT_EQ(selected, (Strings{"mesh1Shape.f[0:1]"}));
    // Joining the ls -sl strings back into command text shows that the selection round-trips as
    // valid arguments.
    std::string text = "sets -edit -forceElement red";
    for (const std::string& s : selected) text += " " + s;
    ASSERT_TRUE(run(text).ok);
    EXPECT_EQ(groups(), (Strings{"red", "red"}));
}

TEST_F(DagCommands, SoftEdgesByAngle)
{
    makeFold();
    // At 30 degrees the 90-degree fold edge stays hard and the six other edges become smooth.
    ASSERT_TRUE(run("polySoftEdge -a 30 -ch 0 mesh1").ok);
    EXPECT_EQ(fold().countSmoothEdges(), 6);  // all but the folded edge
    EXPECT_FALSE(fold().edge(1).smooth);
    // At 90 the fold edge becomes smooth, so an edge at exactly the given angle counts as soft.
    ASSERT_TRUE(run("polySoftEdge -a 90 -ch 0 mesh1").ok);
    EXPECT_TRUE(fold().edge(1).smooth);
    // The component form changes only edge 1. That leaves 6 smooth edges, which softEdgeCount
    // reports.
    ASSERT_TRUE(run("polySoftEdge -a 45 mesh1Shape.e[1]").ok);
    EXPECT_FALSE(fold().edge(1).smooth);
    EXPECT_EQ(value("getAttr mesh1Shape.softEdgeCount"), Value(6));
    ASSERT_TRUE(run("undo").ok);
    EXPECT_TRUE(fold().edge(1).smooth);
    // With nothing named, the selection: the faces' edges.
    ASSERT_TRUE(run("polySoftEdge -a 0 mesh1").ok);
    EXPECT_FALSE(fold().edge(1).smooth);
    HSelectionList list;
    list.add("mesh1Shape.f[1]");
    HGlobal::setActiveSelectionList(list);
    // With no object named, the edges of the selected face 1 are used, and edge 1 is among them.
    ASSERT_TRUE(run("polySoftEdge -a 180 -ch 0").ok);
    EXPECT_TRUE(fold().edge(1).smooth);
    // The command refuses 200 as an angle, refuses a shading group as the target, and fails with
    // nothing named and nothing selected.
    EXPECT_FALSE(run("polySoftEdge -a 200 mesh1").ok);
    EXPECT_FALSE(run("polySoftEdge -a 10 initialShadingGroup").ok);
    ASSERT_TRUE(run("select -cl").ok);
    EXPECT_FALSE(run("polySoftEdge -a 10").ok);
}

TEST_F(DagCommands, PolyNormalChecksAndChangesNothing)
{
    makeFold();
    ASSERT_TRUE(run("polyNormal -normalMode 0 -userNormalMode 0 -ch 0 mesh1").ok);
    // It refuses normalMode 9 and an unknown object. The smooth count of 0 shows that the accepted
    // call left the edges alone.
    EXPECT_FALSE(run("polyNormal -normalMode 9 mesh1").ok);
    EXPECT_FALSE(run("polyNormal -normalMode 0 nothing").ok);
    EXPECT_EQ(fold().countSmoothEdges(), 0);
}

TEST_F(DagCommands, HideListAndGetCounts)
{
    makeFold();
    // hide sets the shape's visibility to 0, and undo restores 1. A shading group cannot be
    // hidden.
    ASSERT_TRUE(run("hide mesh1Shape").ok);
    EXPECT_EQ(value("getAttr mesh1Shape.visibility"), Value(0));
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(value("getAttr mesh1Shape.visibility"), Value(1));
    EXPECT_FALSE(run("hide initialShadingGroup").ok);
    EXPECT_EQ(strings(value("listRelatives mesh1")), (Strings{"mesh1Shape"}));
    EXPECT_EQ(strings(value("listRelatives -p mesh1Shape")), (Strings{"mesh1"}));
    // -f gives the full DAG path, starting with | and separating levels with |.
    EXPECT_EQ(strings(value("listRelatives -f -s mesh1")), (Strings{"|mesh1|mesh1Shape"}));
    EXPECT_EQ(strings(value("listRelatives -ad -type mesh mesh1")), (Strings{"mesh1Shape"}));
    EXPECT_EQ(strings(value("ls -type mesh")), (Strings{"mesh1Shape"}));
    EXPECT_EQ(value("getAttr mesh1Shape.vertexCount"), Value(6));
    EXPECT_EQ(value("getAttr mesh1Shape.faceCount"), Value(2));
    // Seven edges: four per quad less the one they share.
    EXPECT_EQ(value("getAttr mesh1Shape.edgeCount"), Value(7));
}

// ls lists nodes in the order they were made (a node put back by undo in its
// old place), each once, whatever the selection holds twice.
TEST_F(DagCommands, ListsInCreationOrderEachNodeOnce)
{
    // This makes cube1 to cube5, each with its shape cubeNShape.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(run("meshCube").ok);
    const Strings shapes{"cube1Shape", "cube2Shape", "cube3Shape", "cube4Shape", "cube5Shape"};
    EXPECT_EQ(strings(value("ls -type mesh")), shapes);
    // Renaming the transform cube4 to box leaves its shape named cube4Shape, so "c*" now matches
    // only cube1, cube3 and cube5.
    ASSERT_TRUE(run("delete cube2; rename cube4 box").ok);
    EXPECT_EQ(strings(value("ls -type mesh")), (Strings{"cube1Shape", "cube3Shape", "cube4Shape", "cube5Shape"}));
    EXPECT_EQ(strings(value("ls -type transform \"c*\"")), (Strings{"cube1", "cube3", "cube5"}));
    // Undoing the rename and the delete puts cube2Shape back in second place, not at the end.
    ASSERT_TRUE(run("undo; undo").ok);
    EXPECT_EQ(strings(value("ls -type mesh")), shapes);
    // Several -type flags and several patterns widen the list together. The result is still in
    // creation order.
    EXPECT_EQ(strings(value("ls -type transform -type mesh \"cube1*\" \"cube3*\"")),
              (Strings{"cube1", "cube1Shape", "cube3", "cube3Shape"}));
    // cube3 is selected twice and cube1 appears after its own faces. ls -sl lists cube3 once at
    // its first position and keeps each face item separate.
    ASSERT_TRUE(run("select -r cube3 cube1Shape.f[0] cube1 cube3 cube1Shape.f[2]").ok);
    EXPECT_EQ(strings(value("ls -sl")), (Strings{"cube3", "cube1Shape.f[0]", "cube1Shape.f[2]", "cube1"}));
}

}  // namespace

namespace {

TEST_F(DagCommands, TheDefaultShadingGroupStays)
{
    // initialShadingGroup refuses delete and rename, and file -new leaves it as the only shading
    // engine.
    Ran r = run("delete initialShadingGroup");
    EXPECT_NE(r.error.find("is a default node; it cannot be deleted"), std::string::npos) << r.error;
    r = run("rename initialShadingGroup other");
    EXPECT_NE(r.error.find("cannot be renamed"), std::string::npos) << r.error;
    ASSERT_TRUE(run("file -new").ok);
    EXPECT_EQ(strings(value("ls -type shadingEngine")), (Strings{"initialShadingGroup"}));
}

}  // namespace

namespace {

// The plug connected into `plug` ("node.attribute"), or "" for none.
std::string sourceOf(const std::string& plug)
{
    scene::Scene& s = scene::Scene::active();
    scene::PlugRef to;
    // "?" marks a plug that is not found, so a mistyped name fails the comparison instead of
    // reading as unconnected.
    if (!s.findPlug(plug, &to, nullptr)) return "?";
    const scene::Connection* c = s.incoming(to);
    return c ? s.plugName(c->src) : std::string();
}

TEST_F(DagCommands, PlaceTwoDimensionalTextureRepeatsAndOffsets)
{
    // A new place2dTexture starts with repeat 1 and offset 0.
    EXPECT_EQ(value("shadingNode -asUtility place2dTexture"), Value("place2dTexture1"));
    EXPECT_EQ(value("getAttr place2dTexture1.repeatU"), Value(1.0));
    EXPECT_EQ(value("getAttr place2dTexture1.offsetV"), Value(0.0));
    ASSERT_TRUE(run("setAttr place2dTexture1.uvCoord 0.5 0.25").ok);
    ASSERT_TRUE(run("setAttr place2dTexture1.repeatU 4").ok);
    ASSERT_TRUE(run("setAttr place2dTexture1.repeatV 2").ok);
    ASSERT_TRUE(run("setAttr place2dTexture1.offsetU -0.5").ok);
    ASSERT_TRUE(run("setAttr place2dTexture1.offsetV 0.125").ok);
    // Each output is the coordinate times repeat plus offset: outU = 0.5 * 4 - 0.5 = 1.5 and outV
    // = 0.25 * 2 + 0.125 = 0.625.
    EXPECT_EQ(value("getAttr place2dTexture1.outU"), Value(1.5));
    EXPECT_EQ(value("getAttr place2dTexture1.outV"), Value(0.625));
    // outU is an output, so setting it is refused.
    EXPECT_FALSE(run("setAttr place2dTexture1.outU 3").ok);
}

TEST_F(DagCommands, DefaultNavigationPlacesAFileTexture)
{
    value("shadingNode -asTexture file");
    value("shadingNode -asUtility place2dTexture");
    ASSERT_TRUE(run("setAttr place2dTexture1.offsetU 0.75").ok);
    // Connecting the placement feeds its outUV into file1.uvCoord. file1.uCoord then reads 0.75,
    // the offsetU set above.
    ASSERT_TRUE(run("defaultNavigation -connectToExisting -source place2dTexture1 -destination file1").ok);
    EXPECT_EQ(sourceOf("file1.uvCoord"), "place2dTexture1.outUV");
    EXPECT_EQ(value("getAttr file1.uCoord"), Value(0.75));
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(sourceOf("file1.uvCoord"), "");
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(sourceOf("file1.uvCoord"), "place2dTexture1.outUV");
    // A second placement takes the first one's place.
    value("shadingNode -asUtility place2dTexture");
    // The short flags -ce, -s and -d work like the long ones. The new placement replaces the old
    // connection, and undo restores it.
    ASSERT_TRUE(run("defaultNavigation -ce -s place2dTexture2 -d file1").ok);
    EXPECT_EQ(sourceOf("file1.uvCoord"), "place2dTexture2.outUV");
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(sourceOf("file1.uvCoord"), "place2dTexture1.outUV");
}

TEST_F(DagCommands, DefaultNavigationConnectsAFileToTheShaderOfAMesh)
{
    makeFold();
    value("shadingNode -asTexture file");
    value("sets -renderable true -noSurfaceShader true -empty -name paint");
    ASSERT_TRUE(run("sets -edit -forceElement paint mesh1Shape.f[1]").ok);

    // A group without a shader: nothing is connected, with a warning.
    engine::clearMessages();
    // paint has no shader, so the command succeeds without connecting anything. It posts a warning
    // that names the shape.
    ASSERT_TRUE(
        run("defaultNavigation -connectToExisting -source file1 -destination mesh1Shape -connectToExisting").ok);
    ASSERT_FALSE(engine::messages().empty());
    EXPECT_EQ(engine::messages().back().kind, engine::MessageKind::warning);
    EXPECT_NE(lastMessage().find("mesh1Shape"), std::string::npos) << lastMessage();

    // With a shader on the first group (face 0 in the default group, face
    // 1 in paint): that shader's color.
    ASSERT_TRUE(run("sets -edit -forceElement initialShadingGroup mesh1Shape.f[0]").ok);
    value("shadingNode -asShader lambert -n clay");
    value("shadingNode -asShader phong -n gloss");
    ASSERT_TRUE(run("defaultNavigation -ce -source clay -destination initialShadingGroup").ok);
    ASSERT_TRUE(run("defaultNavigation -ce -source gloss -destination paint").ok);
    // Naming the transform mesh1 reaches the same shape as naming mesh1Shape.
    ASSERT_TRUE(run("defaultNavigation -connectToExisting -source file1 -destination mesh1 -connectToExisting").ok);
    EXPECT_EQ(sourceOf("clay.color"), "file1.outColor");
    EXPECT_EQ(sourceOf("gloss.color"), "");
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(sourceOf("clay.color"), "");

    // Whole-shape membership counts first; a second file replaces the first.
    ASSERT_TRUE(run("sets -edit -forceElement paint mesh1").ok);
    ASSERT_TRUE(run("defaultNavigation -ce -source file1 -destination mesh1Shape").ok);
    value("shadingNode -asTexture file");
    ASSERT_TRUE(run("defaultNavigation -ce -source file2 -destination mesh1Shape").ok);
    EXPECT_EQ(sourceOf("gloss.color"), "file2.outColor");
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(sourceOf("gloss.color"), "file1.outColor");

    // An unknown destination or an unknown source is refused.
    EXPECT_FALSE(run("defaultNavigation -ce -source file1 -destination nothing").ok);
    EXPECT_FALSE(run("defaultNavigation -ce -source nothing -destination mesh1").ok);
}

}  // namespace

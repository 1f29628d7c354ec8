// FacetKit's commands through the host: history nodes in a mesh's history,
// edit and query, evaluation, undo and redo, bad input.
#include "FacetKitHost.h"

#include "internal/TmeshData.h"
#include "internal/tests/meshFixtures.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "testing/SceneDump.h"

using namespace facetkit_test;
namespace fixtures = hevra::internal::fixtures;
using hevra::geometry::Mesh;

namespace {

class History : public FacetKitHost {
protected:
    // A transform NAME with the mesh shape NAMEShape holding `mesh`.
    static void addMesh(const std::string& name, const Mesh& mesh)
    {
        auto& scene = hevra::scene::Scene::active();
        Node* t = hevra::scene::createDagNode(scene, "transform", nullptr, name);
        ASSERT_NE(t, nullptr);
        // The shape made with the mesh, through the edit path as an SDK call.
        hevra::scene::edit::ShapeGeometry geometry;
        geometry.mesh = std::make_shared<Mesh>(mesh);
        hevra::scene::Unrecorded sdk;
        Node* s = nullptr;
        ASSERT_TRUE(hevra::scene::edit::createDagNode("mesh", t, name + "Shape", &s, nullptr, std::move(geometry)));
    }
    // The mesh a shape shows now (evaluated).
    static Mesh shown(const std::string& shape)
    {
        auto& scene = hevra::scene::Scene::active();
        hevra::scene::PlugRef plug;
        std::string error;
        EXPECT_TRUE(scene.findPlug(shape + ".outMesh", &plug, &error)) << error;
        hevra::scene::PlugValue v;
        EXPECT_TRUE(scene.evaluate(plug, v, &error)) << error;
        auto mesh = hevra::internal::meshOfData(v.data.data);
        return mesh ? *mesh : Mesh();
    }
    static std::vector<int> counts(const Mesh& m) { return {m.numVertices(), m.numEdges(), m.numFaces()}; }
    // The mesh a shape holds itself (not evaluated).
    static const Mesh& held(const std::string& shape)
    {
        return hevra::scene::MeshShapeNode::of(node(shape))->ownMesh();
    }
    static std::string undoCount() { return std::to_string(hevra::engine::undoQueue().size()); }
};

TEST_F(History, ADualNodeGoesIntoTheMeshHistory)
{
    addMesh("box", fixtures::cube());
    ASSERT_TRUE(run("select box"));
    EXPECT_EQ(result("polyDual"), "polyDual1");
    EXPECT_EQ(counts(shown("boxShape")), (std::vector<int>{6, 12, 8}));
    // The mesh as it was lives on in a hidden intermediate shape.
    EXPECT_EQ(result("getAttr boxShapeOrig.intermediate"), "1");
    EXPECT_EQ(counts(shown("boxShapeOrig")), (std::vector<int>{8, 12, 6}));
    // Setting the node's attribute evaluates the mesh again.
    ASSERT_TRUE(run("setAttr polyDual1.nbSteps 2"));
    EXPECT_EQ(counts(shown("boxShape")), (std::vector<int>{8, 12, 6}));

    // Undo takes the nodes out and the mesh back; redo puts them in.
    ASSERT_TRUE(run("undo; undo"));
    EXPECT_EQ(node("polyDual1"), nullptr);
    EXPECT_EQ(node("boxShapeOrig"), nullptr);
    EXPECT_EQ(counts(shown("boxShape")), (std::vector<int>{8, 12, 6}));
    ASSERT_TRUE(run("redo"));
    ASSERT_NE(node("polyDual1"), nullptr);
    EXPECT_EQ(result("getAttr polyDual1.nbSteps"), "1");
    EXPECT_EQ(counts(shown("boxShape")), (std::vector<int>{6, 12, 8}));
}

TEST_F(History, BakingTheHistoryKeepsTheMesh)
{
    addMesh("box", fixtures::cube());
    ASSERT_TRUE(run("select box; polyDual; select box; polyTriPatch -h 1"));
    EXPECT_EQ(shown("boxShape").numFaces(), 8 * 3);
    ASSERT_TRUE(run("bakeHistory box"));
    EXPECT_EQ(node("polyDual1"), nullptr);
    EXPECT_EQ(node("polyTriPatch1"), nullptr);
    EXPECT_EQ(node("boxShapeOrig"), nullptr);
    EXPECT_EQ(shown("boxShape").numFaces(), 8 * 3);
    ASSERT_TRUE(run("undo"));
    EXPECT_NE(node("polyTriPatch1"), nullptr);
    ASSERT_TRUE(run("setAttr polyTriPatch1.hole 0"));
    EXPECT_EQ(shown("boxShape").numFaces(), 8 * 4);
}

TEST_F(History, AModifierOnAMeshWithHistoryChainsAfterIt)
{
    addMesh("box", fixtures::cube());
    ASSERT_TRUE(run("select box; polySubdivideFaceAny; select box; polyDual -nb 1"));
    // Cube, 24 quads, then their dual: one face per inner vertex (26).
    EXPECT_EQ(shown("boxShape").numFaces(), 26);
    EXPECT_EQ(result("polyDual -q -nb polyDual1"), "1");
    ASSERT_TRUE(run("undo"));
    EXPECT_EQ(shown("boxShape").numFaces(), 24);
}

TEST_F(History, AnEditAfterTheHistoryLeavesTheKeptMeshAlone)
{
    // The shape and its intermediate shape start with one mesh between
    // them; an edit of either changes that shape's alone, and undo of all
    // of it gives each mesh back byte for byte.
    addMesh("pl", fixtures::grid(3, 3));
    const std::string start = fixtures::tableBytes(held("plShape"));
    ASSERT_TRUE(run("polySubdivideFaceAny -dv 1 pl.f[4]; polySoftEdge -a 180 plShape"));
    EXPECT_TRUE(fixtures::tableBytes(held("plShapeOrig")) == start);
    const std::string edited = fixtures::tableBytes(held("plShape"));
    EXPECT_TRUE(edited != start);
    ASSERT_TRUE(run("polySoftEdge -a 180 plShapeOrig"));
    const std::string origEdited = fixtures::tableBytes(held("plShapeOrig"));
    EXPECT_TRUE(origEdited != start);
    EXPECT_EQ(shown("plShape").numFaces(), 9 - 1 + 4);
    EXPECT_EQ(shown("plShape").countSmoothEdges(), shown("plShape").numEdges());

    ASSERT_TRUE(run("undo; undo; undo"));
    EXPECT_EQ(node("plShapeOrig"), nullptr);
    EXPECT_TRUE(fixtures::tableBytes(held("plShape")) == start);
    EXPECT_TRUE(fixtures::tableBytes(shown("plShape")) == start);
    ASSERT_TRUE(run("redo; redo"));
    EXPECT_TRUE(fixtures::tableBytes(held("plShapeOrig")) == start);
    EXPECT_TRUE(fixtures::tableBytes(held("plShape")) == edited);
    ASSERT_TRUE(run("redo"));
    EXPECT_TRUE(fixtures::tableBytes(held("plShapeOrig")) == origEdited);
    EXPECT_EQ(shown("plShape").numFaces(), 9 - 1 + 4);
    ASSERT_TRUE(run("undo; undo; undo"));
    EXPECT_TRUE(fixtures::tableBytes(held("plShape")) == start);
    // A history made again after the undo takes the same mesh in and gives
    // it back on undo.
    ASSERT_TRUE(run("polySubdivideFaceAny -dv 1 pl.f[4]"));
    EXPECT_EQ(shown("plShape").numFaces(), 9 - 1 + 4);
    ASSERT_TRUE(run("undo"));
    EXPECT_TRUE(fixtures::tableBytes(shown("plShape")) == start);
}

// A command refused on a mesh that takes its geometry from its history
// leaves the scene as it was, the shape's own mesh included, whatever it
// evaluated on the way: deleting the history node after it, and undo and
// redo of all of it, give what they give without it. Nothing is read
// between the commands (a read evaluates the history too).
TEST_F(History, ARefusedEditLeavesNoTraceOfWhatItEvaluated)
{
    struct Outcome {
        std::string afterDelete, afterUndo, afterRedo, vertexCount;
    };
    auto outcome = [&](const std::string& refused) {
        hevra::engine::resetSession();
        EXPECT_TRUE(run("meshPlane -n plane -sx 3 -sy 3; select -r plane; polyTriPatch -dv 1"));
        if (!refused.empty()) {
            EXPECT_NE(error(refused).find("takes its geometry from a connected inMesh"), std::string::npos);
        }
        EXPECT_TRUE(run("delete polyTriPatch1"));
        Outcome o;
        o.afterDelete = hevra::testing::snapshot();
        o.vertexCount = result("getAttr planeShape.vertexCount");
        EXPECT_TRUE(run("undo; undo"));
        o.afterUndo = hevra::testing::snapshot();
        EXPECT_TRUE(run("redo; redo"));
        o.afterRedo = hevra::testing::snapshot();
        return o;
    };
    const Outcome plain = outcome("");
    // The history node gone, the plane shows its own mesh again.
    EXPECT_EQ(plain.vertexCount, "16");
    EXPECT_EQ(plain.afterRedo, plain.afterDelete);
    for (const char* refused : {"polyCollapseEdge plane.e[0]", "polyDeleteVertex plane.vtx[5]",
                                "polyMergeVertex -d 10 plane.vtx[0] plane.vtx[1]", "polySubdivideEdge -dv 1 plane.e[0]",
                                "polyDelEdge -cv on plane.e[0]", "polySplit -ep 0 0.5 -ep 2 0.5 planeShape",
                                "setAttr planeShape.pt[1] 0 1 0"}) {
        SCOPED_TRACE(refused);
        const Outcome o = outcome(refused);
        EXPECT_EQ(o.vertexCount, plain.vertexCount);
        EXPECT_TRUE(o.afterDelete == plain.afterDelete);
        EXPECT_TRUE(o.afterUndo == plain.afterUndo);
        EXPECT_TRUE(o.afterRedo == plain.afterRedo);
    }
}

TEST_F(History, SelectedFacesFormTheGroup)
{
    addMesh("box", fixtures::cube());
    ASSERT_TRUE(run("select box.f[0:1]"));
    EXPECT_EQ(result("polyTriPatch"), "polyTriPatch1");
    EXPECT_EQ(result("getAttr polyTriPatch1.inputComponents"), "f[0:1]");
    // Two quads, two triangles each, four small triangles per triangle; the
    // other faces are gone.
    EXPECT_EQ(shown("boxShape").numFaces(), 16);
    ASSERT_TRUE(run("setAttr polyTriPatch1.hole 1"));
    EXPECT_EQ(shown("boxShape").numFaces(), 12);
    ASSERT_TRUE(run("select box.f[2]; polySubdivideFaceAny -dv 2"));
    // One small triangle cut twice: 12 quads beside the 11 others.
    EXPECT_EQ(shown("boxShape").numFaces(), 11 + 12);
}

TEST_F(History, SubdivisionAndPatchesKeepColoursAndSharedUvs)
{
    struct Case {
        const char* command;
        int faces;
        const char* uvs;
    };
    // The cube's 24 uvs make six islands. Subdivided, each island keeps its
    // corners and gains a uv for each of its 4 midpoints and its centre;
    // the patches carry no uvs.
    for (const Case& c : {Case{"polySubdivideFaceAny box", 24, "54"}, Case{"polyTriPatch box", 6 * 2 * 4, "0"}}) {
        SCOPED_TRACE(c.command);
        hevra::engine::resetSession();
        ASSERT_TRUE(run("meshCube -n box; meshColor -rgba 0.25 0.5 0.75 1 box"));
        ASSERT_TRUE(run(c.command));
        const Mesh m = shown("boxShape");
        EXPECT_EQ(m.numFaces(), c.faces);
        EXPECT_EQ(result("getAttr boxShape.uvCount"), c.uvs);
        ASSERT_EQ(m.numColorSets(), 1);
        EXPECT_EQ(m.currentColorSet(), 0);
        for (int f = 0; f < m.numFaces(); ++f)
            for (int k = 0; k < m.faceSize(f); ++k)
                EXPECT_EQ(m.faceVertexColor(0, m.faceOffset(f) + k), HColor(0.25f, 0.5f, 0.75f, 1));
    }
}

TEST_F(History, AnEmptyFaceGroupIsCopiedOnceWhateverTheDivisions)
{
    // The faces named are not there: further rounds would copy the same
    // mesh again, two billion times here.
    addMesh("pl", fixtures::grid(2, 2));
    ASSERT_TRUE(run("polySubdivideFaceAny -dv 1 pl.f[0]"));
    ASSERT_TRUE(run("setAttr polySubdFaceAny1.inputComponents -type \"string\" \"f[99]\"; "
                    "setAttr polySubdFaceAny1.divisions 2000000000"));
    EXPECT_EQ(counts(shown("plShape")), counts(fixtures::grid(2, 2)));
}

TEST_F(History, TheDualAlwaysTakesTheWholeMesh)
{
    addMesh("box", fixtures::cube());
    ASSERT_TRUE(run("select box.f[0:1]; polyDual"));
    EXPECT_EQ(result("getAttr polyDual1.inputComponents"), "");
    EXPECT_EQ(counts(shown("boxShape")), (std::vector<int>{6, 12, 8}));
}

TEST_F(History, EditAndQuery)
{
    addMesh("box", fixtures::cube());
    ASSERT_TRUE(run("select box; polyTriPatch -dv 3 -f 0.5 -h true"));
    EXPECT_EQ(result("polyTriPatch -q -divisions polyTriPatch1"), "3");
    EXPECT_EQ(result("polyTriPatch -q -f polyTriPatch1"), "0.5");
    EXPECT_EQ(result("polyTriPatch -q -hole polyTriPatch1"), "1");
    const size_t nodes = nodeCount();
    // Edit mode makes no node; undo puts the value back.
    ASSERT_TRUE(run("polyTriPatch -e -dv 2 -b 0 polyTriPatch1"));
    EXPECT_EQ(nodeCount(), nodes);
    EXPECT_EQ(result("getAttr polyTriPatch1.divisions"), "2");
    EXPECT_EQ(result("getAttr polyTriPatch1.bulge"), "0");
    ASSERT_TRUE(run("undo"));
    EXPECT_EQ(result("getAttr polyTriPatch1.divisions"), "3");
    EXPECT_EQ(result("getAttr polyTriPatch1.bulge"), "1.5");
}

TEST_F(History, BadInputChangesNothing)
{
    addMesh("box", fixtures::cube());
    ASSERT_TRUE(run("select -clear"));
    ASSERT_TRUE(run("createNode polyDual -n other"));
    const size_t nodes = nodeCount();
    const std::string undos = undoCount();
    struct Bad {
        const char* text;
        const char* error;
    };
    const std::vector<Bad> table = {
        {"polyDual", "Select a mesh."},
        {"polyDual -xyz 2 box", "Unknown flag -xyz."},
        {"polyDual -nb 1.5 box", "takes a whole number"},
        {"polyDual -nb many box", "takes a whole number"},
        {"polyTriPatch -f abc box", "takes a number"},
        {"polyTriPatch -h maybe box", "takes true or false"},
        {"polyTriPatch -e -dv 2 other", "is not a polyTriPatch node"},
        {"polyDual -q -nb nowhere", "No object matches name"},
        {"polyDual -nb", "needs a value"},
        {"polyDigits box", "Unexpected argument"},
    };
    for (const Bad& b : table) {
        SCOPED_TRACE(b.text);
        const std::string e = error(b.text);
        EXPECT_NE(e.find(b.error), std::string::npos) << e;
        EXPECT_EQ(nodeCount(), nodes);
        EXPECT_EQ(undoCount(), undos);
    }
    // Values beyond the limits clamp.
    ASSERT_TRUE(run("polyDigits -nd 40 -dp -3"));
    EXPECT_EQ(result("getAttr polyDigits1.numDigits"), "10");
    EXPECT_EQ(result("getAttr polyDigits1.dotPosition"), "0");
}

TEST_F(History, DigitsMakeANewMesh)
{
    EXPECT_EQ(result("polyDigits"), "Digits1 polyDigits1");
    ASSERT_NE(node("DigitsShape1"), nullptr);
    EXPECT_EQ(result("sets -q initialShadingGroup"), "DigitsShape1");
    EXPECT_EQ(hevra::scene::dagParent(node("DigitsShape1")), node("Digits1"));
    Mesh m = shown("DigitsShape1");
    EXPECT_EQ(counts(m), (std::vector<int>{42, 42, 7}));
    ASSERT_TRUE(
        run("setAttr polyDigits1.counter -12345; setAttr polyDigits1.numDigits 6; setAttr polyDigits1.dotPosition 1"));
    // -1,234.5: minus, 1, comma, 2, 3, 4, point, 5.
    m = shown("DigitsShape1");
    EXPECT_EQ(m.numFaces(), 1 + 2 + 1 + 5 + 5 + 4 + 1 + 5);
    // Blurred: the uv set of the transparencies.
    ASSERT_TRUE(run("setAttr polyDigits1.counterBlurRange 3"));
    m = shown("DigitsShape1");
    EXPECT_GE(m.findUVSet("TranspUV"), 0);
    ASSERT_TRUE(run("undo; undo; undo; undo; undo"));
    EXPECT_EQ(node("Digits1"), nullptr);
    EXPECT_EQ(node("polyDigits1"), nullptr);
    ASSERT_TRUE(run("redo"));
    EXPECT_NE(node("DigitsShape1"), nullptr);
    EXPECT_EQ(shown("DigitsShape1").numFaces(), 7);
    EXPECT_EQ(result("polyDigits"), "Digits2 polyDigits2");
    EXPECT_NE(node("DigitsShape2"), nullptr);
}

TEST_F(History, FacesOfAMeshMadeByHistoryCanBeNamedAtOnce)
{
    // 42 and the point: 4 + 5 + 1 hexagons; the first cut into 6 quads.
    ASSERT_TRUE(run("polyDigits -c 42; polySubdivideFaceAny Digits1.f[0]"));
    EXPECT_EQ(shown("DigitsShape1").numFaces(), 9 + 6);
    ASSERT_TRUE(run("polyTriPatch -dv 2 Digits1.f[1:2]"));
    EXPECT_EQ(shown("DigitsShape1").numFaces(), 2 * 2 * 9);
}

TEST_F(History, ConnectedValuesAreHeldWithinTheLimits)
{
    ASSERT_TRUE(run("polyDigits; polyDigits; setAttr polyDigits1.counter 25; setAttr polyDigits2.counter 7"));
    ASSERT_TRUE(run("connectAttr polyDigits1.counter polyDigits2.numDigits"));
    // 25 digits are read as 10: seven leading zeros left out, the 7 and the point.
    EXPECT_EQ(shown("DigitsShape2").numFaces(), 3 + 1);
}

TEST_F(History, AnOversizedPatchPassesTheInputThroughWithAWarning)
{
    addMesh("box", fixtures::cube());
    ASSERT_TRUE(run("select box; polyTriPatch -dv 100000"));
    EXPECT_EQ(counts(shown("boxShape")), (std::vector<int>{8, 12, 6}));
    EXPECT_TRUE(warned("polyTriPatch1"));
}

TEST_F(History, EveryCommandWorksAfterLoadingAgain)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        hevra::engine::resetSession();
        addMesh("box", fixtures::cube());
        ASSERT_TRUE(run("select box; polySubdivideFaceAny; select box; polyDual; select box; polyTriPatch -h 1"));
        // 26 faces of the dual: 8 triangles and 18 quads, 44 triangles in all.
        EXPECT_EQ(shown("boxShape").numFaces(), 44 * 3);
        ASSERT_TRUE(run("polyDigits"));
        EXPECT_EQ(shown("DigitsShape1").numFaces(), 7);
        hevra::engine::resetSession();
        std::string error;
        ASSERT_TRUE(hevra::engine::plugins().unload("FacetKit", &error)) << error;
        load();
    }
}

}  // namespace

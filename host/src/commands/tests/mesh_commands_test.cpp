// Meshes in the graph and the mesh built-ins: creation commands, colours,
// inMesh and outMesh, copy on write, bakeHistory, the default cameras.
#include "testing/EngineFixture.h"

#include "scene/BuiltinNodes.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "scene/SdkAccess.h"

#include <hevra/HDataBlock.h>
#include <hevra/HFnCamera.h>
#include <hevra/HFnMesh.h>
#include <hevra/HFnTypedAttribute.h>
#include <hevra/HItMeshPolygon.h>
#include <hevra/HPlug.h>

using namespace hevra::testing;
using hevra::scene::MeshShapeNode;
using hevra::scene::Scene;

namespace {

// A history node that writes into the mesh it reads: it colours vertex 0 in
// a new colour set and sets every uv of face 0 to (0.5, 0.5), then hands the
// same data object on.
class MeshWriter : public hevra::scene::BuiltinNode {
public:
    // The creator and the initializer are handed to registerBuiltinType in SetUpTestSuite, which
    // is how the engine gets to make meshWriter nodes.
    static void* creator() { return new MeshWriter; }
    static HStatus initialize()
    {
        HFnTypedAttribute t;
        // outMesh is made read-only so only compute fills it. attributeAffects makes a change to
        // inMesh dirty outMesh, so a read downstream pulls a new compute.
        aIn = t.create("inMesh", "i", HFnData::dataMesh);
        aOut = t.create("outMesh", "o", HFnData::dataMesh);
        t.setWritable(false);
        addAttribute(aIn);
        addAttribute(aOut);
        attributeAffects(aIn, aOut);
        return HStatus::statusSuccess;
    }
    HStatus compute(const HPlug& plug, HDataBlock& block) override
    {
        // Only outMesh is computed here; a request for any other plug is turned back.
        if (plug != aOut) return HStatus::statusUnknownParameter;
        // The data object is changed in place below and passed on as it is.
        // ComputeWritesIntoItsOwnCopyOfTheInput checks that the upstream shape does not see these
        // writes.
        HObject data = block.inputValue(aIn).data();
        HFnMesh fn(data);
        // An empty returned name means no set was made, and compute then fails without setting
        // outMesh.
        if (!fn.createColorSetWithName("written").length()) return HStatus::statusFailure;
        fn.setVertexColor(HColor(1, 0, 0, 1), 0);
        // A fresh face iterator stands on face 0, so the loop sets only that face's corners, one
        // uv per face-vertex k.
        HItMeshPolygon faces(data);
        for (unsigned k = 0; k < faces.polygonVertexCount(); ++k) {
            float2 uv = {0.5f, 0.5f};
            faces.setUV(static_cast<int>(k), uv);
        }
        // The output takes the same object that was edited. It is marked clean so it is not
        // computed again until inMesh changes.
        HDataHandle out = block.outputValue(aOut);
        out.set(data);
        out.setClean();
        return HStatus::statusSuccess;
    }
    static HObject aIn, aOut;
};
// The static attribute objects, filled in by initialize.
HObject MeshWriter::aIn, MeshWriter::aOut;

class MeshCommands : public EngineTest {
public:
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        // The function-local static runs the registration once per process, so a second call of
        // SetUpTestSuite does not register meshWriter twice.
        static bool registered = hevra::scene::registerBuiltinType("meshWriter", 0x7F0000F1, HFn::typePluginDependNode,
                                                                   &MeshWriter::creator, &MeshWriter::initialize);
        ASSERT_TRUE(registered);
    }

    static HFnMesh meshOf(const std::string& name)
    {
        // A missing node fails the check but still yields an HFnMesh on a null object, so the
        // caller carries on and its own checks fail.
        hevra::scene::Node* n = Scene::active().findNode(name);
        EXPECT_NE(n, nullptr) << name;
        return HFnMesh(n ? n->handle() : HObject());
    }
    static int count(const std::string& plug)
    {
        // count and number give -1 when getAttr's value does not convert, after recording a
        // failure that names the plug.
        int n = -1;
        EXPECT_TRUE(value("getAttr " + plug).toInt(n)) << plug;
        return n;
    }
    static double number(const std::string& plug)
    {
        double n = -1;
        EXPECT_TRUE(value("getAttr " + plug).toNumber(n)) << plug;
        return n;
    }
};

TEST_F(MeshCommands, CreationCommandsCountTheirElements)
{
    struct Case {
        std::string text;
        int vertices, edges, faces, uvs;
    };
    // Each row gives the command text, then the expected vertex, edge, face and uv counts. For the
    // second plane, 3 by 2 cells give 4 × 3 = 12 vertices, 3 × 3 + 4 × 2 = 17 edges and 6 faces.
    // The small sphere's counts fit 4 vertices on its one inner ring plus two poles, 4 × 1 + 2 =
    // 6, with 4 × 2 = 8 faces.
    const std::vector<Case> table = {
        {"meshPlane -n m", 4, 4, 1, 4},
        {"meshPlane -w 2 -h 3 -sx 3 -sy 2 -n m", 12, 17, 6, 12},
        {"meshCube -n m", 8, 12, 6, 24},
        {"meshCube -sx 2 -sy 3 -sz 1 -n m", 24, 44, 22, 52},
        {"meshSphere -n m", 382, 780, 400, 441 + 40 - 21 - 21},
        {"meshSphere -r 2 -sx 4 -sy 2 -n m", 6, 12, 8, 5 + 8},
    };
    for (const Case& c : table) {
        // Each row starts in a new scene, so the name m is free and the shape comes out as mShape.
        run("file -new");
        Ran r = run(c.text);
        ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
        // The command's result names the transform, then its shape.
        EXPECT_EQ(r.result.toString(), "m mShape") << c.text;
        EXPECT_EQ(count("mShape.vertexCount"), c.vertices) << c.text;
        EXPECT_EQ(count("mShape.edgeCount"), c.edges) << c.text;
        EXPECT_EQ(count("mShape.faceCount"), c.faces) << c.text;
        EXPECT_EQ(count("mShape.uvCount"), c.uvs) << c.text;
        // Every face-vertex has a uv in [0, 1]; faces face outwards for the solids.
        HFnMesh fn = meshOf("mShape");
        HFloatArray u, v;
        fn.getUVs(u, v);
        for (unsigned i = 0; i < u.length(); ++i) {
            EXPECT_TRUE(u[i] >= 0 && u[i] <= 1 && v[i] >= 0 && v[i] <= 1) << c.text;
        }
        HItMeshPolygon it(fn.object());
        for (; !it.isDone(); it.next()) {
            EXPECT_TRUE(it.hasUVs()) << c.text;
            // A plane has no inside, so only the solids get the outward test.
            if (c.text.find("Plane") != std::string::npos) continue;
            HVector n;
            HPointArray pts;
            it.getNormal(n);
            it.getPoints(pts);
            HVector centre;
            // centre is the mean of the face's points.
            for (const HPoint& p : pts) centre += HVector(p.x, p.y, p.z) * (1.0 / pts.length());
            // The solids are taken as centred on the origin. There an outward normal points the
            // same way as the face centre, so their dot product is positive.
            EXPECT_GT(n * centre, 0.0) << c.text << " face " << it.index();
        }
    }
    // Undo takes the object out; redo puts it back.
    run("file -new");
    ASSERT_TRUE(run("meshCube -n box").ok);
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(Scene::active().findNode("box"), nullptr);
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(count("boxShape.faceCount"), 6);
}

// A mesh the host's commands make joins the default shading group; undo of
// the command takes it out again, redo puts it back.
TEST_F(MeshCommands, NewMeshesJoinTheDefaultShadingGroup)
{
    // Four meshes are made in one run. Each creation is its own undo entry, as the two undos below
    // show.
    ASSERT_TRUE(run("meshPlane -n p; meshCube -n c; meshSphere -n s; gridMesh -n g").ok);
    EXPECT_EQ(value("sets -q initialShadingGroup"),
              hevra::lang::Value(Strings{"pShape", "cShape", "sShape", "gShape"}));
    // The two undos take out gShape, then sShape.
    ASSERT_TRUE(run("undo; undo").ok);
    EXPECT_EQ(value("sets -q initialShadingGroup"), hevra::lang::Value(Strings{"pShape", "cShape"}));
    // One redo brings back sShape only; gShape stays out.
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(value("sets -q initialShadingGroup"), hevra::lang::Value(Strings{"pShape", "cShape", "sShape"}));
    // Put in another group, a mesh is in that one alone.
    ASSERT_TRUE(
        run("sets -renderable true -noSurfaceShader true -empty -name other; sets -e -forceElement other c").ok);
    EXPECT_EQ(value("sets -q initialShadingGroup"), hevra::lang::Value(Strings{"pShape", "sShape"}));
    EXPECT_EQ(value("sets -q other"), hevra::lang::Value(Strings{"cShape"}));
}

TEST_F(MeshCommands, BadInputIsRefusedAndChangesNothing)
{
    // Each row pairs a command with a piece of its error text. 2001 × 2000 = 4002000 already
    // passes 4000000; the cube and grid rows pass it by far.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"meshPlane -sx 0", "-subdivisionsX must be 1 or more"},
        {"meshCube -sz -2", "-subdivisionsZ must be 1 or more"},
        {"meshPlane -w 0", "-width must be a finite number above 0"},
        {"meshCube -d -1", "-depth must be a finite number above 0"},
        {"meshSphere -r inf", "-radius"},
        {"meshSphere -sx 2", "3 or more"},
        {"meshPlane -sx 2001 -sy 2000", "at most 4000000"},
        {"meshCube -sx 1000 -sy 1000 -sz 1000", "at most 4000000"},
        {"gridMesh -sx 4096 -sy 4096", "at most 4000000"},
        {"meshColor -rgba 1 0 0", "-rgba"},
        {"meshColor -rgba 2 0 0 1 cubeA", "[0, 1]"},
        {"meshColor -rgba 1 0 0 1 nothing", "nothing"},
        {"meshColor -rgba 1 0 0 1 eyeCam", "neither a mesh"},
        {"bakeHistory", "Name one mesh"},
        {"bakeHistory eyeCam", "is not a mesh"},
    };
    // cubeA gives the meshColor rows a real mesh, so they fail on the colour or the target rather
    // than on a missing object.
    run("meshCube -n cubeA");
    // The node count after cubeA is the baseline that every refusal must leave unchanged.
    const size_t nodes = Scene::active().nodes().size();
    for (const auto& [text, message] : table) {
        Ran r = run(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_NE(r.error.find(message), std::string::npos) << text << ": " << r.error;
        EXPECT_EQ(Scene::active().nodes().size(), nodes) << text;
    }
    // The refused meshColor calls on cubeA made no colour set either.
    EXPECT_EQ(meshOf("cubeAShape").numColorSets(), 0);
}

TEST_F(MeshCommands, MeshColorPaintsVerticesOrMeshesInTheCurrentSet)
{
    ASSERT_TRUE(run("meshCube -n c").ok);
    // Painting one vertex creates the colour set named colours and makes it current.
    ASSERT_TRUE(run("meshColor -rgba 1 0 0 1 c.vtx[0]").ok);
    HFnMesh fn = meshOf("cShape");
    HString set;
    ASSERT_TRUE(fn.getCurrentColorSetName(set));
    EXPECT_EQ(set, HString("colours"));
    HColorArray colors;
    fn.getFaceVertexColors(colors);
    int red = 0, unset = 0;
    // Each face-vertex colour is either the red just set or the unset value (-1, -1, -1, -1).
    for (const HColor& col : colors) {
        red += col == HColor(1, 0, 0, 1);
        unset += col == HColor(-1, -1, -1, -1);
    }
    EXPECT_EQ(red, 3);  // vertex 0 is in three faces
    // The cube has 6 × 4 = 24 face-vertices, so 24 − 3 = 21 stay unset.
    EXPECT_EQ(unset, 21);
    // The selection: the whole mesh.
    ASSERT_TRUE(run("select c; meshColor -rgba 0 0 1 0.5").ok);
    fn.getFaceVertexColors(colors);
    for (const HColor& col : colors) EXPECT_EQ(col, HColor(0, 0, 1, 0.5f));
    // Undo of the whole-mesh paint goes back to the single red vertex, whose colour is the first
    // face-vertex's.
    ASSERT_TRUE(run("undo").ok);
    fn.getFaceVertexColors(colors);
    EXPECT_EQ(colors[0], HColor(1, 0, 0, 1));
    ASSERT_TRUE(run("undo; undo").ok);  // the select, then the first colour
    // Undoing the first meshColor removes the colour set it made.
    EXPECT_EQ(fn.numColorSets(), 0);
}

TEST_F(MeshCommands, ComputeWritesIntoItsOwnCopyOfTheInput)
{
    // upShape feeds w, and w feeds downShape's inMesh.
    ASSERT_TRUE(run("meshCube -n up; meshCube -n down; createNode meshWriter -n w").ok);
    ASSERT_TRUE(run("connectAttr upShape.outMesh w.inMesh; connectAttr w.outMesh downShape.inMesh").ok);
    HFnMesh down = meshOf("downShape"), up = meshOf("upShape");
    // The shape shows the evaluated input: coloured, face 0's uvs moved.
    EXPECT_EQ(down.numColorSets(), 1);
    int id = -1;
    // id is the uv of face 0's first corner, which w set to (0.5, 0.5).
    down.getPolygonUVid(0, 0, id);
    HFloatArray u, v;
    down.getUVs(u, v);
    EXPECT_EQ(u[static_cast<unsigned>(id)], 0.5f);
    // Upstream nothing changed.
    EXPECT_EQ(up.numColorSets(), 0);
    up.getUVs(u, v);
    up.getPolygonUVid(0, 0, id);
    // The same uv upstream is still 0, so w wrote into its own copy and not into upShape's mesh.
    EXPECT_EQ(u[static_cast<unsigned>(id)], 0.0f);
    EXPECT_EQ(up.numUVs(), 24);
    // outMesh gives the mesh; worldOutMesh the points in world space.
    ASSERT_TRUE(run("setAttr up.translateY 5").ok);
    hevra::scene::PlugRef plug;
    hevra::scene::PlugValue pv;
    ASSERT_TRUE(Scene::active().findPlug("upShape.worldOutMesh", &plug));
    ASSERT_TRUE(Scene::active().evaluate(plug, pv));
    HFnMesh world(pv.data.data);
    HPoint p;
    world.getPoint(0, p);
    EXPECT_EQ(p, HPoint(-0.5, 4.5, 0.5));
    up.getPoint(0, p);
    EXPECT_EQ(p, HPoint(-0.5, -0.5, 0.5));
}

TEST_F(MeshCommands, BakeHistoryKeepsTheMeshAndDropsTheHistory)
{
    // srcShape is made intermediate, and dst's plane is fed the cube through w. So dstShape
    // reports 6 faces instead of the plane's 1.
    ASSERT_TRUE(
        run("meshCube -n src; setAttr srcShape.intermediate 1; meshPlane -n dst; createNode meshWriter -n w").ok);
    ASSERT_TRUE(run("connectAttr srcShape.outMesh w.inMesh; connectAttr w.outMesh dstShape.inMesh").ok);
    EXPECT_EQ(count("dstShape.faceCount"), 6);  // read through the shape: pulled
    EXPECT_EQ(meshOf("dstShape").numPolygons(), 6);
    // Baking keeps the evaluated mesh, colour set included. It deletes w, the intermediate
    // srcShape and its transform src.
    ASSERT_TRUE(run("bakeHistory dst").ok);
    Scene& sc = Scene::active();
    EXPECT_EQ(sc.findNode("w"), nullptr);
    EXPECT_EQ(sc.findNode("srcShape"), nullptr);
    EXPECT_EQ(sc.findNode("src"), nullptr);
    HFnMesh dst = meshOf("dstShape");
    EXPECT_EQ(dst.numPolygons(), 6);
    EXPECT_EQ(dst.numColorSets(), 1);
    EXPECT_FALSE(MeshShapeNode::of(sc.findNode("dstShape"))->inputConnected());
    // Baked meshes can be edited again.
    EXPECT_TRUE(run("meshColor -rgba 0 1 0 1 dst").ok);
    // This undoes the meshColor on the baked mesh.
    ASSERT_TRUE(run("undo").ok);
    // Undo puts the history back.
    ASSERT_TRUE(run("undo").ok);
    ASSERT_NE(sc.findNode("w"), nullptr);
    ASSERT_NE(sc.findNode("srcShape"), nullptr);
    EXPECT_TRUE(MeshShapeNode::of(sc.findNode("dstShape"))->inputConnected());
    EXPECT_EQ(meshOf("dstShape").numPolygons(), 6);
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(sc.findNode("w"), nullptr);
    EXPECT_EQ(meshOf("dstShape").numPolygons(), 6);
    // A mesh without history: nothing to do.
    EXPECT_TRUE(run("meshCube -n plain; bakeHistory plain").ok);
}

// The connection bakeHistory breaks is followed in the scene's list by a
// history made later on another mesh: undo puts back that very connection
// (not the one that moved into its place), and the undo after it still works.
TEST_F(MeshCommands, BakeHistoryUndoBesideALaterHistory)
{
    // Two separate histories are built: src → w → dst, then src2 → w2 → dst2. The second is made
    // later, so its connections follow the first's in the scene's list.
    ASSERT_TRUE(run("meshCube -n src; setAttr srcShape.intermediate 1; meshPlane -n dst; createNode meshWriter -n w; "
                    "connectAttr srcShape.outMesh w.inMesh; connectAttr w.outMesh dstShape.inMesh; "
                    "meshCube -n src2; setAttr src2Shape.intermediate 1; meshPlane -n dst2; "
                    "createNode meshWriter -n w2")
                    .ok);
    ASSERT_TRUE(run("connectAttr src2Shape.outMesh w2.inMesh; connectAttr w2.outMesh dst2Shape.inMesh").ok);
    ASSERT_TRUE(run("bakeHistory dst").ok);
    Scene& sc = Scene::active();
    // source gives the name of the plug that feeds plugName, or an empty string when nothing feeds
    // it.
    auto source = [&sc](const char* plugName) {
        hevra::scene::PlugRef plug;
        EXPECT_TRUE(sc.findPlug(plugName, &plug)) << plugName;
        const hevra::scene::Connection* in = sc.incoming(plug);
        return in ? sc.plugName(in->src) : std::string();
    };
    // Two rounds of undo and redo check that a restored connection can be broken and restored
    // again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(run("undo").ok) << lastMessage();
        EXPECT_EQ(source("dstShape.inMesh"), "w.outMesh");
        EXPECT_EQ(source("w.inMesh"), "srcShape.outMesh");
        // The later history is left alone by the bake and by its undo.
        EXPECT_EQ(source("dst2Shape.inMesh"), "w2.outMesh");
        EXPECT_EQ(meshOf("dstShape").numPolygons(), 6);
        ASSERT_TRUE(run("redo").ok) << lastMessage();
        EXPECT_EQ(source("dstShape.inMesh"), "");
    }
    // Back to the start, one entry at a time.
    ASSERT_TRUE(run("undo; undo").ok) << lastMessage();
    EXPECT_EQ(source("dst2Shape.inMesh"), "");
    EXPECT_EQ(source("dstShape.inMesh"), "w.outMesh");
}

TEST_F(MeshCommands, EverySceneHasTheTwoCameras)
{
    // The second round runs on the scene that file -new made, so a fresh scene must have the
    // cameras too.
    for (int round = 0; round < 2; ++round) {
        for (const char* name : {"eyeCam", "eyeCamShape", "topCam", "topCamShape"})
            EXPECT_NE(Scene::active().findNode(name), nullptr) << name;
        EXPECT_EQ(count("topCamShape.orthographic"), 1);
        EXPECT_EQ(count("eyeCamShape.orthographic"), 0);
        EXPECT_GT(number("topCamShape.orthoWidth"), 0.0);
        // Deleting a default camera is refused.
        Ran r = run("delete topCam");
        EXPECT_FALSE(r.ok);
        run("file -new");
    }
    hevra::scene::Node* top = Scene::active().findNode("topCamShape");
    HFnCamera cam(top->handle());
    HVector dir = cam.viewDirection(HSpace::spaceWorld);
    // The top camera looks straight down the world y axis.
    EXPECT_NEAR(dir.y, -1.0, 1e-12);
    hevra::scene::Node* eye = Scene::active().findNode("eyeCamShape");
    HFnCamera eyeFn(eye->handle());
    HPoint e = eyeFn.eyePoint(HSpace::spaceWorld);
    EXPECT_GT(e.y, 0.0);
    // toOrigin is the unit vector from the eye to the origin. A dot product of 1 means the eye
    // camera aims exactly at the origin.
    HVector toOrigin = (HPoint(0, 0, 0) - e).normal();
    EXPECT_NEAR(toOrigin * eyeFn.viewDirection(HSpace::spaceWorld), 1.0, 1e-9);
}

}  // namespace

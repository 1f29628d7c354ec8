// Tools and the view through command text: context commands and their
// naming, the current tool, events with one undo entry each, unloading with
// a current tool, the view's projection and picks from the screen.
#include "testing/EngineFixture.h"

#include "engine/ViewPicking.h"
#include "engine/Selection.h"
#include "engine/Tools.h"
#include "engine/UndoQueue.h"
#include "geometry/Image.h"
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "view/ViewImage.h"

#include <GL/gl.h>

#include <hevra/H3dView.h>
#include <hevra/HFnCamera.h>
#include <hevra/HFnMesh.h>
#include <hevra/HGlobal.h>
#include <hevra/HSelectionList.h>

#include <cmath>
#include <cstring>

using namespace hevra;
using namespace hevra::testing;
using lang::Value;

namespace {

class Tools : public EngineTest {
protected:
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        loadContextPlugin();
    }
    static void loadContextPlugin()
    {
        if (engine::plugins().isLoaded("testContext")) return;
        searchTestPlugins();
        std::string error;
        ASSERT_TRUE(engine::plugins().load("testContext", nullptr, &error)) << error;
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        loadContextPlugin();
        value("testContextLog -clear");
    }
    static Strings log()
    {
        Value v = value("testContextLog");
        return v.kind() == lang::Kind::StringArray ? v.stringArray() : Strings{};
    }
    static void makeGrid(int nx, int ny) { makeGridMesh(nx, ny); }
    // A camera named `name` (its transform) at `eye` looking along `dir`,
    // made the view's camera; orthographic (10 units across) or with a 60
    // degree horizontal field of view.
    static void makeCamera(const std::string& name, HPoint eye, HVector dir, HVector up, bool ortho)
    {
        HFnCamera fn;
        HStatus st;
        HObject t = fn.create(HObject::kNullObj, &st);
        ASSERT_TRUE(st);
        ASSERT_TRUE(fn.set(eye, dir, up, M_PI / 3.0, 4.0 / 3.0));
        ASSERT_TRUE(run("rename " + HFnDagNode(t).name().str() + " " + name).ok);
        if (ortho) {
            ASSERT_TRUE(run("setAttr " + fn.name().str() + ".orthographic 1").ok);
        }
        ASSERT_TRUE(run("viewCamera " + name).ok);
    }
};

TEST_F(Tools, ContextCommandNamesEditsAndInfo)
{
    EXPECT_EQ(value("testContextCmd"), Value("testContextCmd1"));
    EXPECT_EQ(value("testContextCmd"), Value("testContextCmd2"));
    EXPECT_EQ(value("testContextCmd myTool"), Value("myTool"));
    // Each new context had its settings set once.
    EXPECT_EQ(log(), (Strings{"makeObj", "editFlags testContextCmd1", "makeObj", "editFlags testContextCmd2", "makeObj",
                              "editFlags myTool"}));
    EXPECT_EQ(value("optionVar -q testContextEdits"), Value(3));

    EXPECT_EQ(value("testContextCmd -e testContextCmd2"), Value("testContextCmd2"));
    EXPECT_EQ(value("testContextCmd -q myTool"), Value("myTool"));
    EXPECT_EQ(log().back(), "queryFlags myTool");
    EXPECT_EQ(value("contextInfo -ex testContextCmd1"), Value(1));
    EXPECT_EQ(value("contextInfo -ex testContextCmd9"), Value(0));
    EXPECT_EQ(value("contextInfo -c myTool"), Value("testTool"));
    EXPECT_EQ(value("testContextCmd -ex myTool"), Value(1));
    // The smallest free number.
    ASSERT_TRUE(run("testContextCmd testContextCmd4").ok);
    EXPECT_EQ(value("testContextCmd"), Value("testContextCmd3"));
}

TEST_F(Tools, RefusalsChangeNothing)
{
    ASSERT_TRUE(run("testContextCmd; createNode transform -n a; createNode camera -n loneCam").ok);
    value("testContextLog -clear");
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"testContextCmd -e nowhere", "No tool context named \"nowhere\""},
        {"testContextCmd testContextCmd1", "exists"},
        {"testContextCmd \"bad name\"", "not a valid context name"},
        {"setToolTo nowhere", "No tool context named \"nowhere\""},
        {"toolEvent -press 70000 0", "16 bits"},
        {"toolEvent -press 0 -40000", "16 bits"},
        {"toolEvent -press 1 2 -drag 3 4", "Give one event"},
        {"toolEvent", "Give one event"},
        {"toolEvent -press 1 2 -button right", "left or middle"},
        {"viewSize 0 10", "from 1 to 8192"},
        {"viewSize 640 8193", "from 1 to 8192"},
        {"viewCamera a", "\"a\" is not a camera"},
        {"viewCamera nothing", "nothing"},
        {"viewCamera loneCam", "The camera \"loneCam\" has no transform"},
    };
    for (auto& [text, why] : rows) {
        SCOPED_TRACE(text);
        Ran r = run(text);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(why), std::string::npos) << r.error;
    }
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(value("currentCtx"), Value(std::string(engine::kSelectTool)));
    EXPECT_EQ(value("viewSize"), Value(std::vector<int>{640, 480}));
    EXPECT_EQ(value("viewCamera"), Value("eyeCam"));
    EXPECT_TRUE(engine::undoQueue().size() <= 3u);
}

TEST_F(Tools, SetToolToAndEventsInOrder)
{
    ASSERT_TRUE(run("testContextCmd; setToolTo testContextCmd1").ok);
    EXPECT_EQ(value("currentCtx"), Value("testContextCmd1"));
    ASSERT_TRUE(run("toolEvent -press 10 20 -shift; toolEvent -drag 30 40; toolEvent -hold 30 40; "
                    "toolEvent -release 31 41; toolEvent -press 5 6 -button middle -ctrl; toolEvent -release 5 6 "
                    "-button middle -ctrl; toolEvent -delete")
                    .ok);
    EXPECT_EQ(log(),
              (Strings{"makeObj", "editFlags testContextCmd1", "setup", "press 10 20 left s1 c0 l1 m0",
                       "drag 30 40 left s0 c0 l1 m0", "hold 30 40 left s0 c0 l1 m0", "release 31 41 left s0 c0 l0 m0",
                       "press 5 6 middle s0 c1 l0 m1", "release 5 6 middle s0 c1 l0 m0", "delete"}));
    // completeAction runs "setToolTo $gSelect": the global, read at the top level.
    ASSERT_TRUE(run("toolEvent -complete").ok);
    EXPECT_EQ(value("currentCtx"), Value(std::string(engine::kSelectTool)));
    Strings l = log();
    EXPECT_EQ(Strings(l.end() - 2, l.end()), (Strings{"complete", "cleanup"}));
    EXPECT_EQ(value("$gSelect"), Value(std::string(engine::kSelectTool)));
    ASSERT_TRUE(run("setToolTo testContextCmd1; toolEvent -abort").ok);
    EXPECT_EQ(value("currentCtx"), Value(std::string(engine::kSelectTool)));
}

// Events a mouse does not send in that order reach no tool: a drag, hold or
// release without a press, a second press, a release to a tool that did not
// take the press. Each is a warning; the gestures around them go on.
TEST_F(Tools, EventsOutOfAMouseOrderAreNotDelivered)
{
    ASSERT_TRUE(run("testContextCmd; testContextCmd; setToolTo testContextCmd1").ok);
    value("testContextLog -clear");
    const struct {
        const char* text;
        Strings delivered;
    } rows[] = {
        {"toolEvent -drag 3 4", {}},
        {"toolEvent -hold 3 4", {}},
        {"toolEvent -release 3 4", {}},
        {"toolEvent -press 1 1; toolEvent -press 2 2; toolEvent -drag 5 5",
         {"press 1 1 left s0 c0 l1 m0", "drag 5 5 left s0 c0 l1 m0"}},
        {"toolEvent -release 6 6; toolEvent -release 7 7", {"release 6 6 left s0 c0 l0 m0"}},
        {"toolEvent -press 1 1; setToolTo testContextCmd2; toolEvent -drag 2 2; toolEvent -release 2 2; "
         "toolEvent -delete",
         {"press 1 1 left s0 c0 l1 m0", "cleanup", "setup", "delete"}},
        {"toolEvent -press 3 3; toolEvent -release 3 3",
         {"press 3 3 left s0 c0 l1 m0", "release 3 3 left s0 c0 l0 m0"}},
    };
    const int expectedWarnings[] = {1, 1, 1, 1, 1, 2, 0};
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        engine::clearMessages();
        ASSERT_TRUE(run(r.text).ok);
        EXPECT_EQ(log(), r.delivered);
        int warnings = 0;
        for (const engine::Message& m : engine::messages())
            warnings += m.kind == engine::MessageKind::warning && m.text.find("is ignored") != std::string::npos;
        EXPECT_EQ(warnings, expectedWarnings[row++]);
        value("testContextLog -clear");
    }
}

TEST_F(Tools, OneUndoEntryPerEvent)
{
    ASSERT_TRUE(run("createNode transform -n a; testContextCmd; setToolTo testContextCmd1").ok);
    ASSERT_TRUE(run("optionVar -sv testContextRelease \"setAttr a.tx 1; setAttr a.ty 2\" "
                    "-sv testContextRelease2 \"setAttr a.tz 3\"")
                    .ok);
    size_t before = engine::undoQueue().size();
    ASSERT_TRUE(run("toolEvent -press 1 1; toolEvent -release 1 1").ok);
    EXPECT_EQ(engine::undoQueue().size(), before + 1);
    EXPECT_EQ(value("getAttr a.translate"), Value(std::vector<double>{1, 2, 3}));
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(value("getAttr a.translate"), Value(std::vector<double>{0, 0, 0}));
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(value("getAttr a.translate"), Value(std::vector<double>{1, 2, 3}));
    // The step is named after the tool and the event, also when the tool ran
    // one command.
    EXPECT_EQ(engine::undoQueue().back(), "testContextCmd1 release");
    ASSERT_TRUE(run("optionVar -sv testContextRelease \"setAttr a.tx 5\" -sv testContextRelease2 \"\"").ok);
    ASSERT_TRUE(run("toolEvent -press 1 1; toolEvent -release 1 1").ok);
    EXPECT_EQ(engine::undoQueue().size(), before + 2);
    EXPECT_EQ(engine::undoQueue().back(), "testContextCmd1 release");
}

TEST_F(Tools, UnloadingWithTheToolCurrent)
{
    ASSERT_TRUE(run("testContextCmd; setToolTo testContextCmd1").ok);
    engine::clearMessages();
    std::string error;
    ASSERT_TRUE(engine::plugins().unload("testContext", &error)) << error;
    Strings lines;
    for (const auto& m : engine::messages())
        if (m.text.rfind("testContext: ", 0) == 0) lines.push_back(m.text.substr(13));
    EXPECT_EQ(lines, (Strings{"cleanup", "uninitialize", "destroy"}));
    EXPECT_EQ(value("currentCtx"), Value(std::string(engine::kSelectTool)));
    EXPECT_EQ(value("contextInfo -ex testContextCmd1"), Value(0));
    EXPECT_FALSE(run("testContextCmd").ok);
    loadContextPlugin();
}

TEST_F(Tools, ProjectionRoundTrips)
{
    for (const char* camera : {"eyeCam", "topCam"}) {
        SCOPED_TRACE(camera);
        engine::resetSession();
        ASSERT_TRUE(run(std::string("viewCamera ") + camera).ok);
        H3dView view = H3dView::active3dView();
        EXPECT_EQ(view.portWidth(), 640);
        EXPECT_EQ(view.portHeight(), 480);
        HDagPath path;
        ASSERT_TRUE(view.getCamera(path));
        HFnCamera fn(path);
        EXPECT_EQ(fn.name().str(), std::string(camera) + "Shape");
        for (short x : {0, 17, 320, 639})
            for (short y : {0, 240, 479}) {
                HPoint nearPoint, farPoint, p;
                HVector dir;
                ASSERT_TRUE(view.viewToWorld(x, y, nearPoint, farPoint));
                ASSERT_TRUE(view.viewToWorld(x, y, p, dir));
                EXPECT_NEAR((p - nearPoint).length(), 0.0, 1e-9);
                EXPECT_NEAR(dir.length(), 1.0, 1e-9);
                // Any point of the ray falls on the same pixel.
                for (double t : {0.0, 0.25, 0.9}) {
                    HPoint q = nearPoint + (farPoint - nearPoint) * t;
                    short vx, vy;
                    EXPECT_TRUE(view.worldToView(q, vx, vy));
                    EXPECT_EQ(vx, x);
                    EXPECT_EQ(vy, y);
                }
            }
        // The point looked at is the middle of the view; points behind the
        // camera are clipped.
        HPoint eye = fn.eyePoint(HSpace::spaceWorld);
        HVector look = fn.viewDirection(HSpace::spaceWorld);
        short cx, cy;
        EXPECT_TRUE(view.worldToView(eye + look * 5.0, cx, cy));
        EXPECT_NEAR(cx, 320, 1);
        EXPECT_NEAR(cy, 240, 1);
        EXPECT_FALSE(view.worldToView(eye - look * 5.0, cx, cy));
    }
    // Far outside the view: clamped to 16 bits and clipped.
    engine::resetSession();
    makeCamera("cam", HPoint(0, 0, 10), HVector(0, 0, -1), HVector(0, 1, 0), false);
    short x, y;
    EXPECT_FALSE(H3dView::active3dView().worldToView(HPoint(1e6, 0, 9.9), x, y));
    EXPECT_EQ(x, 32767);
}

TEST_F(Tools, ProjectionFollowsEveryChange)
{
    // Where the view shows a point, asked again after each kind of change
    // (no change notices are handed out in between): the projection the
    // view keeps between calls never outlives what it was worked out from.
    struct Row {
        std::string setup, change;
        bool undoable;
    };
    const std::vector<Row> rows = {
        {"viewCamera topCam", "setAttr topCam.translateX 1", true},
        {"viewCamera topCam", "setAttr topCam.rotateY 30", true},
        {"viewCamera topCam", "setAttr topCamShape.orthoWidth 5", true},
        {"viewCamera eyeCam", "setAttr eyeCamShape.focalLength 70", true},
        {"viewCamera eyeCam", "setAttr eyeCamShape.horizontalFilmAperture 0.5", true},
        {"viewCamera eyeCam", "setAttr eyeCamShape.orthographic 1", true},
        {"viewCamera topCam", "viewCamera eyeCam", false},
        {"viewCamera topCam", "viewSize 320 240", false},
        // The view looks through the camera of its name, or the first one.
        {"createNode transform -n c; createNode camera -n cShape -p c; setAttr c.translate 0 0 8; viewCamera c",
         "rename c other", true},
        {"createNode transform -n g; createNode transform -n c -p g; createNode camera -n cShape -p c; "
         "setAttr c.translate 0 0 8; viewCamera c",
         "setAttr g.translateY 1", true},
        {"createNode transform -n driver; setAttr driver.translate 0 20 0; connectAttr driver.translate "
         "topCam.translate; viewCamera topCam",
         "setAttr driver.translateZ 1", true},
    };
    const HPoint point(0.75, 0.25, 0.5);
    auto shown = [&](short& x, short& y) { return H3dView::active3dView().worldToView(point, x, y); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        engine::resetSession();
        ASSERT_TRUE(run(row.setup).ok);
        short x0, y0, x1, y1, x2, y2;
        ASSERT_TRUE(shown(x0, y0));
        ASSERT_TRUE(shown(x1, y1));
        EXPECT_EQ(x1, x0);
        EXPECT_EQ(y1, y0);
        ASSERT_TRUE(run(row.change).ok);
        shown(x1, y1);
        EXPECT_TRUE(x1 != x0 || y1 != y0) << x1 << " " << y1;
        if (!row.undoable) continue;
        ASSERT_TRUE(run("undo").ok);
        ASSERT_TRUE(shown(x2, y2));
        EXPECT_EQ(x2, x0);
        EXPECT_EQ(y2, y0);
    }
    // A change made through the SDK, outside any command.
    engine::resetSession();
    ASSERT_TRUE(run("viewCamera topCam").ok);
    short x0, y0, x1, y1;
    ASSERT_TRUE(shown(x0, y0));
    HDagPath path;
    ASSERT_TRUE(H3dView::active3dView().getCamera(path));
    HFnCamera fn(path);
    ASSERT_TRUE(fn.setEyePoint(fn.eyePoint(HSpace::spaceWorld) + HVector(0.5, 0, 0), HSpace::spaceWorld));
    ASSERT_TRUE(shown(x1, y1));
    EXPECT_NE(x1, x0);
}

TEST_F(Tools, BoxPicksEdgesOfHilitedMeshes)
{
    // A 4 x 4 plane seen from topCam (orthographic, 10 units across): 64
    // pixels a unit, its middle at the middle of the view. Vertex (i, j) is
    // at x = i - 2, z = 2 - j: on screen (320 + 64 (i - 2), 240 + 64 (j - 2)).
    ASSERT_TRUE(run("meshPlane -w 4 -h 4 -sx 4 -sy 4 -n mesh1; viewCamera topCam").ok);
    ASSERT_TRUE(run("select -r mesh1; hilite").ok);
    HGlobal::setComponentSelectionMask(HSelectionMask(HSelectionMask::selectMaskMeshEdges));
    HGlobal::setSelectionMode(HGlobal::selectionModeComponent);
    auto picked = [](short x0, short y0, short x1, short y1) {
        EXPECT_TRUE(HGlobal::selectFromScreen(x0, y0, x1, y1, HGlobal::listAdjustReplace, HGlobal::selectionMethod1));
        HSelectionList list;
        HGlobal::getActiveSelectionList(list);
        HStringArray names;
        list.getSelectionStrings(names);
        Strings out;
        for (unsigned i = 0; i < names.length(); ++i) out.push_back(names[i].str());
        return out;
    };
    auto edge = [](int a, int b) {
        const geometry::Mesh& m = scene::MeshShapeNode::of(scene::Scene::active().findNode("mesh1Shape"))->mesh();
        for (int e = 0; e < m.numEdges(); ++e)
            if ((m.edge(e).v0 == a && m.edge(e).v1 == b) || (m.edge(e).v0 == b && m.edge(e).v1 == a)) return e;
        return -1;
    };
    // The edge from vertex 6 (1, 1) to 7 (2, 1) lies at y = 176, x 256 to 320.
    EXPECT_EQ(picked(280, 170, 290, 180), Strings{"mesh1Shape.e[" + std::to_string(edge(6, 7)) + "]"});
    // Corners in any order; a box over vertex 12 (2, 2) touches its four edges.
    std::vector<int> expect = {edge(7, 12), edge(11, 12), edge(12, 13), edge(12, 17)};
    EXPECT_EQ(picked(322, 242, 318, 238), scene::componentNames("mesh1Shape", scene::ComponentKind::edge, expect));
    HSelectionList list;
    HGlobal::getActiveSelectionList(list);
    EXPECT_EQ(list.length(), 1u);  // one item: the shape and its edges
    // Off the grid: an empty selection.
    EXPECT_TRUE(picked(10, 10, 20, 20).empty());

    // Seen from below, back faces culled (.bck 3): nothing; without
    // culling the same edges as from above, mirrored.
    engine::resetSession();
    ASSERT_TRUE(run("meshPlane -w 4 -h 4 -sx 4 -sy 4 -n mesh1").ok);
    makeCamera("below", HPoint(0, -100, 0), HVector(0, 1, 0), HVector(0, 0, -1), true);
    ASSERT_TRUE(run("select -r mesh1; hilite").ok);
    HGlobal::setComponentSelectionMask(HSelectionMask(HSelectionMask::selectMaskMeshEdges));
    HGlobal::setSelectionMode(HGlobal::selectionModeComponent);
    EXPECT_EQ(picked(350, 170, 360, 180), Strings{"mesh1Shape.e[" + std::to_string(edge(6, 7)) + "]"});
    ASSERT_TRUE(run("setAttr mesh1Shape.bck 3").ok);
    EXPECT_TRUE(picked(350, 170, 360, 180).empty());
}

TEST_F(Tools, PointAndMarqueePicksOfObjects)
{
    makeGrid(2, 2);
    makeCamera("front", HPoint(1, 1, 10), HVector(0, 0, -1), HVector(0, 1, 0), true);
    ASSERT_TRUE(run("select -cl").ok);
    HGlobal::setSelectionMode(HGlobal::selectionModeObject);
    HGlobal::setObjectSelectionMask(HSelectionMask(HSelectionMask::selectMaskMeshes));
    ASSERT_TRUE(HGlobal::selectFromScreen(330, 250));
    EXPECT_EQ(value("ls -sl"), Value(Strings{"mesh1"}));
    ASSERT_TRUE(HGlobal::selectFromScreen(5, 5));
    EXPECT_EQ(value("ls -sl"), Value(Strings{}));
    // A marquee inside a face touches it.
    ASSERT_TRUE(HGlobal::selectFromScreen(300, 250, 310, 260));
    EXPECT_EQ(value("ls -sl"), Value(Strings{"mesh1"}));
    // The host's select tool: a click, Shift adds.
    ASSERT_TRUE(run("select -cl; setToolTo $gSelect; toolEvent -press 330 250; toolEvent -release 330 250").ok);
    EXPECT_EQ(value("ls -sl"), Value(Strings{"mesh1"}));
}

// A click picks a mesh only where one of its faces is: the triangles of
// each face are its own, whatever the sizes of the faces before it (a
// triangle after a quad once reached into the next face's vertices).
TEST_F(Tools, PointPicksOnlyWhereAFaceIs)
{
    HPointArray p;
    for (HPoint q : {HPoint(-5, -5, 0), HPoint(-4, -5, 0), HPoint(-4, -4, 0), HPoint(-5, -4, 0),  // quad
                     HPoint(-3, 0, 0), HPoint(-2, 0, 0), HPoint(-3, 1, 0),                        // triangle
                     HPoint(3, 0, 0), HPoint(4, 0, 0), HPoint(4, 1, 0), HPoint(3, 1, 0)})         // quad
        p.append(q);
    HIntArray counts, ids;
    for (int n : {4, 3, 4}) counts.append(n);
    for (int v = 0; v < 11; ++v) ids.append(v);
    HFnMesh fn;
    HStatus st;
    fn.create(11, 3, p, counts, ids, HObject::kNullObj, &st);
    ASSERT_TRUE(st);
    makeCamera("front", HPoint(0, 0, 10), HVector(0, 0, -1), HVector(0, 1, 0), true);
    ASSERT_TRUE(run("select -cl").ok);
    HGlobal::setSelectionMode(HGlobal::selectionModeObject);
    HGlobal::setObjectSelectionMask(HSelectionMask(HSelectionMask::selectMaskMeshes));
    // Between the triangle and the right quad: no face.
    ASSERT_TRUE(HGlobal::selectFromScreen(320, 253));
    EXPECT_EQ(value("ls -sl"), Value(Strings{}));
    // Inside the triangle, then inside the right quad.
    ASSERT_TRUE(HGlobal::selectFromScreen(140, 250));
    EXPECT_EQ(value("ls -sl"), Value(Strings{"mesh1"}));
    ASSERT_TRUE(run("select -cl").ok);
    ASSERT_TRUE(HGlobal::selectFromScreen(540, 270));
    EXPECT_EQ(value("ls -sl"), Value(Strings{"mesh1"}));
}

// Picks through the face trees give what looking at every face gives:
// random clicks and boxes over overlapping meshes (moved, turned and
// scaled, one culling its back faces, one crumpled at random), from a
// perspective camera close enough for the near plane to cut them and from
// an orthographic one; and the projections the edge picks keep are
// worked out again after each change of what they depend on.
TEST_F(Tools, TreePicksEqualPicksOfEveryFace)
{
    ASSERT_TRUE(run("meshSphere -r 3 -sx 24 -sy 16 -n ball; setAttr ball.translate 1 0.5 -2; "
                    "setAttr ball.rotate 20 35 0; setAttr ball.scale 1 0.6 1.4")
                    .ok);
    ASSERT_TRUE(run("meshCube -w 2 -h 2 -d 2 -sx 5 -sy 5 -sz 5 -n box; setAttr box.translate -2 0 1; "
                    "setAttr boxShape.bck 3")
                    .ok);
    unsigned seed = 11;
    auto random = [&](double lo, double hi) {
        return lo + (hi - lo) * ((seed = seed * 1103515245u + 12345u) >> 8) / 16777216.0;
    };
    const int n = 30;
    HPointArray p;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            p.append(HPoint(-6 + 12.0 * i / n + random(-0.3, 0.3), -4 + 8.0 * j / n, random(-3, 4)));
    HIntArray counts, ids;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            counts.append(4);
            for (int v : {a, a + 1, a + n + 2, a + n + 1}) ids.append(v);
        }
    HFnMesh fn;
    HStatus st;
    fn.create((n + 1) * (n + 1), n * n, p, counts, ids, HObject::kNullObj, &st);
    ASSERT_TRUE(st);
    std::vector<scene::Node*> shapes;
    const std::string gridShape = fn.name().asChar();
    for (const char* name : {"ballShape", "boxShape", gridShape.c_str()}) {
        shapes.push_back(scene::Scene::active().findNode(name));
        ASSERT_TRUE(shapes.back()) << name;
    }

    int hits = 0, edges = 0;
    // Random clicks, object marquees and edge marquees, each compared with
    // the same pick of every face.
    auto comparePicks = [&](int picks, bool ortho) {
        for (int k = 0; k < picks; ++k) {
            const int x = static_cast<int>(random(-20, 660)), y = static_cast<int>(random(-20, 500));
            scene::Node* hit = engine::pickMeshAt(x, y);
            EXPECT_EQ(hit, engine::pickMeshAt(x, y, true)) << ortho << " " << x << " " << y;
            hits += hit != nullptr;
            const int w = static_cast<int>(random(0, 40)), h = static_cast<int>(random(0, 40));
            const engine::PickBox box{x, y, x + w, y - h};
            EXPECT_EQ(engine::pickMeshes(box), engine::pickMeshes(box, true)) << ortho << " " << x << " " << y;
            std::vector<engine::PickedEdges> tree = engine::pickEdges(shapes, box),
                                             every = engine::pickEdges(shapes, box, true);
            ASSERT_EQ(tree.size(), every.size()) << ortho << " " << x << " " << y;
            for (size_t i = 0; i < tree.size(); ++i) {
                EXPECT_EQ(tree[i].shape, every[i].shape);
                EXPECT_EQ(tree[i].edges, every[i].edges);
                edges += static_cast<int>(tree[i].edges.size());
            }
        }
    };
    for (bool ortho : {false, true}) {
        if (ortho)
            makeCamera("side", HPoint(20, 5, 3), HVector(-1, -0.25, -0.15), HVector(0, 1, 0), true);
        else
            makeCamera("close", HPoint(0.5, 0.3, 3.2), HVector(-0.1, -0.05, -1), HVector(0, 1, 0), false);
        comparePicks(400, ortho);
    }
    // The picks met something.
    EXPECT_GT(hits, 200);
    EXPECT_GT(edges, 1000);

    // What the edge picks keep follows each change: picks after it equal
    // picks that start afresh.
    for (const char* change : {"setAttr ball.translate 0 1 -1", "setAttr ballShape.pt[30] 0 2 0",
                               "polyCollapseEdge ball.e[40]", "undo", "setAttr side.rotate 5 95 0"}) {
        SCOPED_TRACE(change);
        for (int k = 0; k < 60; ++k) engine::pickEdges(shapes, engine::PickBox{10 * k, 0, 10 * k + 30, 479});
        ASSERT_TRUE(run(change).ok);
        for (int k = 0; k < 60; ++k) {
            const engine::PickBox box{10 * k, 0, 10 * k + 30, 479};
            std::vector<engine::PickedEdges> kept = engine::pickEdges(shapes, box);
            engine::clearPickCache();
            std::vector<engine::PickedEdges> fresh = engine::pickEdges(shapes, box);
            ASSERT_EQ(kept.size(), fresh.size()) << k;
            for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].edges, fresh[i].edges) << k;
        }
    }

    // Edits bring the meshes' face trees up to date: picks after each edit
    // of a random sequence (point moves, splits, collapses, deletions,
    // undos and redos) still equal those of every face.
    makeCamera("near", HPoint(0.5, 0.3, 6), HVector(-0.1, -0.05, -1), HVector(0, 1, 0), false);
    const std::string gridName = scene::dagParent(shapes[2])->name();
    int applied = 0, kept = 0;
    for (int step = 0; step < 80; ++step) {
        const bool onGrid = random(0, 1) < 0.7;
        const std::string name = onGrid ? gridName : std::string("ball");
        const geometry::Mesh& m = scene::MeshShapeNode::of(shapes[onGrid ? 2 : 0])->current();
        const int kind = static_cast<int>(random(0, 6));
        const int v = static_cast<int>(random(0, m.numVertices())), e = static_cast<int>(random(0, m.numEdges()));
        std::string text;
        if (kind == 0) {
            text = "move -r -os " + std::to_string(random(-2, 2)) + " " + std::to_string(random(-2, 2)) + " " +
                   std::to_string(random(-2, 2)) + " " + name + ".vtx[" + std::to_string(v) + "]";
        } else if (kind == 1) {
            const int f = static_cast<int>(random(0, m.numFaces())), n = m.faceSize(f);
            const int a = static_cast<int>(random(0, n)), b = (a + 1 + static_cast<int>(random(0, n - 1))) % n;
            text = "polySplit -ep " + std::to_string(m.faceEdges(f)[a]) + " 0.5 -ep " +
                   std::to_string(m.faceEdges(f)[b]) + " 0.3 " + name;
        } else if (kind == 2) {
            text = "polyCollapseEdge " + name + ".e[" + std::to_string(e) + "]";
        } else if (kind == 3) {
            text = "polyDelEdge -cv on " + name + ".e[" + std::to_string(e) + "]";
        } else {
            text = kind == 4 ? "undo" : "redo";
        }
        SCOPED_TRACE(text);
        applied += run(text).ok;
        // The edit kept the trees the picks before it built.
        for (int i : {0, 2})
            kept += scene::MeshShapeNode::of(shapes[static_cast<size_t>(i)])->current().faceTreeIfBuilt() != nullptr;
        comparePicks(12, false);
    }
    EXPECT_GT(applied, 50);
    EXPECT_EQ(kept, 2 * 80);
}

}  // namespace

namespace {

// The overlay's pixel (x, y), counted from the bottom-left.
const uint8_t* overlayPixel(const geometry::Image& image, int x, int y)
{
    return image.bytes() + (static_cast<size_t>(image.height() - 1 - y) * image.width() + x) * 4;
}

size_t litPixels(const geometry::Image& image)
{
    size_t n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += overlayPixel(image, x, y)[0] != 0;
    return n;
}

TEST_F(Tools, XorDrawingLandsOnPixelsAndTakesItselfBack)
{
    ASSERT_TRUE(run("viewSize 200 100").ok);
    H3dView view = H3dView::active3dView();
    auto points = [&] {
        ASSERT_TRUE(view.beginXorDrawing(true, true, 1.0f, H3dView::stipplePattern0, HColor(1, 1, 1, 1)));
        glBegin(GL_POINTS);
        glVertex2i(10, 20);
        glVertex2i(0, 0);
        glVertex2i(199, 99);
        glEnd();
        ASSERT_TRUE(view.endXorDrawing());
    };
    points();
    geometry::Image image = view::overlayImage();
    ASSERT_EQ(image.width(), 200);
    // White flips the top bit of each channel.
    EXPECT_EQ(overlayPixel(image, 10, 20)[0], 128);
    EXPECT_EQ(overlayPixel(image, 0, 0)[0], 128);
    EXPECT_EQ(overlayPixel(image, 199, 99)[0], 128);
    EXPECT_EQ(litPixels(image), 3u);

    // The same points again, and a strip drawn twice: nothing is left.
    auto strip = [&] {
        ASSERT_TRUE(view.beginXorDrawing(true, true, 1.0f, H3dView::stipplePattern0, HColor(1, 1, 1, 1)));
        glBegin(GL_LINE_STRIP);
        for (auto [x, y] : {std::pair{5, 5}, {60, 40}, {61, 90}, {150, 10}, {190, 95}}) glVertex2i(x, y);
        glEnd();
        ASSERT_TRUE(view.endXorDrawing());
    };
    points();
    strip();
    EXPECT_GT(litPixels(view::overlayImage()), 150u);
    strip();
    EXPECT_EQ(litPixels(view::overlayImage()), 0u);
}

TEST_F(Tools, SnapshotShowsTheSceneXorTheOverlay)
{
    ASSERT_TRUE(run("meshPlane -w 4 -h 4 -sx 4 -sy 4 -n mesh1; viewCamera topCam; viewSize 320 240").ok);
    const std::string path = ::testing::TempDir() + "view_snapshot.png";
    ASSERT_TRUE(run("viewSnapshot -file \"" + path + "\"").ok);
    geometry::Image plain;
    std::string error;
    ASSERT_TRUE(geometry::Image::readPng(path, plain, &error)) << error;
    EXPECT_EQ(plain.width(), 320);
    EXPECT_EQ(plain.height(), 240);
    // A marquee drawn by a tool shows inverted, and goes at its release.
    ASSERT_TRUE(run("testContextCmd; setToolTo testContextCmd1").ok);
    HPxContext* ctx = engine::pluginContext("testContextCmd1");
    ASSERT_NE(ctx, nullptr);
    HEvent press(HEvent::State{10, 10}), drag(HEvent::State{100, 80});
    ctx->beginMarquee(press);
    ctx->dragMarquee(drag);
    EXPECT_GT(litPixels(view::overlayImage()), 300u);
    geometry::Image marked;
    ASSERT_TRUE(engine::viewPicture(marked, &error)) << error;
    EXPECT_NE(std::vector<uint8_t>(marked.bytes(), marked.bytes() + 4 * 320 * 240),
              std::vector<uint8_t>(plain.bytes(), plain.bytes() + 4 * 320 * 240));
    short top, left, bottom, right;
    ctx->releaseMarquee(drag, top, left, bottom, right);
    EXPECT_EQ((std::vector<int>{top, left, bottom, right}), (std::vector<int>{80, 10, 10, 100}));
    EXPECT_EQ(litPixels(view::overlayImage()), 0u);
    ASSERT_TRUE(run("viewSize 640 480").ok);
}

}  // namespace

namespace {

TEST_F(Tools, ToolWindowStandInsAndDisplaySettings)
{
    // What a tool's option reset runs after setting its controls.
    ASSERT_TRUE(run("deleteUI toolProperties; toolPropertyWindow; polyOptions -global -fullBack").ok);
    EXPECT_TRUE(engine::displaySettings().fullBack);
    ASSERT_TRUE(run("polyOptions -global -backCulling; polyOptions -r -dv true").ok);
    EXPECT_FALSE(engine::displaySettings().fullBack);
    EXPECT_TRUE(engine::displaySettings().displayVertices);
    EXPECT_FALSE(run("polyOptions -fullBack -backCulling").ok);
    EXPECT_FALSE(run("polyOptions -dv maybe").ok);
    // `hilite` with no names hilites the selection; -u takes one off.
    ASSERT_TRUE(run("meshPlane -n p1; meshPlane -n p2; select -r p1 p2; hilite; hilite -u p1").ok);
    ASSERT_EQ(engine::hiliteList().size(), 1u);
    EXPECT_EQ(engine::selectionItemName(engine::hiliteList()[0]), "p2");
    // A procedure reads only the globals it declares.
    EXPECT_FALSE(run("proc string f() { return $gSelect; } f()").ok);
    EXPECT_EQ(value("proc string g() { global string $gSelect; return $gSelect; } g()"),
              Value(std::string(engine::kSelectTool)));
}

}  // namespace

namespace {

// The select tool queues a pick only when it changes the selection.
TEST_F(Tools, APickThatLeavesTheSelectionAsItWasRecordsNothing)
{
    makeGrid(2, 2);
    makeCamera("front", HPoint(1, 1, 10), HVector(0, 0, -1), HVector(0, 1, 0), true);
    ASSERT_TRUE(run("select -cl; setToolTo $gSelect").ok);
    engine::clearUndoQueues();
    const struct {
        const char* events;
        Strings selected;
        size_t queued;
    } rows[] = {
        {"toolEvent -press 5 5; toolEvent -release 5 5", {}, 0},              // empty space, nothing selected
        {"toolEvent -press 5 5; toolEvent -drag 40 40; toolEvent -release 40 40", {}, 0},  // an empty marquee
        {"toolEvent -press 330 250; toolEvent -release 330 250", {"mesh1"}, 1},
        {"toolEvent -press 330 250; toolEvent -release 330 250", {"mesh1"}, 1},           // picked again
        {"toolEvent -press 330 250 -shift; toolEvent -release 330 250 -shift", {"mesh1"}, 1},
        {"toolEvent -press 5 5 -shift; toolEvent -release 5 5 -shift", {"mesh1"}, 1},
        {"toolEvent -press 5 5; toolEvent -release 5 5", {}, 2},
        {"toolEvent -press 5 5; toolEvent -release 5 5", {}, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.events);
        ASSERT_TRUE(run(r.events).ok);
        EXPECT_EQ(value("ls -sl"), Value(r.selected));
        EXPECT_EQ(engine::undoQueue().size(), r.queued);
    }
    // A vertex selection picked as the whole object is a change.
    ASSERT_TRUE(run("select -r mesh1.vtx[4]").ok);
    engine::clearUndoQueues();
    ASSERT_TRUE(run("toolEvent -press 330 250; toolEvent -release 330 250").ok);
    EXPECT_EQ(engine::undoQueue(), Strings{"select -r mesh1"});
}

// The view picture as a viewSnapshot writes it (looked at under TempDir).
geometry::Image snapshot(const std::string& name)
{
    const std::string path = ::testing::TempDir() + name;
    Ran r = Tools::run("viewSnapshot -file \"" + path + "\"");
    EXPECT_TRUE(r.ok) << r.error;
    geometry::Image image;
    std::string error;
    EXPECT_TRUE(geometry::Image::readPng(path, image, &error)) << error;
    return image;
}

// Where a world point shows in the view (x, y from the bottom-left).
std::pair<int, int> viewPixelOf(const HPoint& world)
{
    geometry::ViewProjection projection;
    short x = -1, y = -1;
    EXPECT_TRUE(engine::activeProjection(projection) && projection.worldToView(world, x, y));
    return {x, y};
}

int byteOf(float v)
{
    return static_cast<int>(std::lround(v * 255.0f));
}

double number(const std::string& text)
{
    double d = 0.0;
    EXPECT_TRUE(Tools::value(text).toNumber(d)) << text;
    return d;
}

// Selected vertices show as squares of the selection colour with a dark
// rim, selected faces tinted with it, whoever selected them (a window
// selects vertices by name).
TEST_F(Tools, SelectedComponentsShowInTheView)
{
    ASSERT_TRUE(run("meshPlane -w 4 -h 4 -sx 4 -sy 4 -n plane; viewCamera topCam; viewSize 320 240").ok);
    const geometry::Image plain = snapshot("components_none.png");
    ASSERT_TRUE(run("select -r plane.vtx[6] plane.vtx[12]").ok);
    const geometry::Image vertices = snapshot("components_vertices.png");
    scene::Node* shape = scene::Scene::active().findNode("planeShape");
    ASSERT_NE(shape, nullptr);
    const geometry::Mesh& m = scene::MeshShapeNode::of(shape)->current();
    const std::pair<int, int> middle = viewPixelOf(m.point(12)), corner = viewPixelOf(m.point(6));
    EXPECT_EQ(middle, viewPixelOf(HPoint(0, 0, 0)));
    for (auto [x, y] : {middle, corner})
        for (auto [dx, dy] : {std::pair{0, 0}, {2, 2}, {-2, -2}, {2, -2}}) {
            const uint8_t* p = overlayPixel(vertices, x + dx, y + dy);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(p[ch], byteOf(view::kSelected[ch]), 1) << x + dx << " " << y + dy;
        }
    // The rim, then the surface as it was.
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_NEAR(overlayPixel(vertices, middle.first + 4, middle.second + 3)[ch], byteOf(view::kEdge[ch]), 1);
        EXPECT_EQ(overlayPixel(vertices, middle.first + 9, middle.second + 9)[ch],
                  overlayPixel(plain, middle.first + 9, middle.second + 9)[ch]);
    }
    // Seen at a slant, the whole square shows (not cut by the surface
    // round its vertex).
    ASSERT_TRUE(run("viewCamera eyeCam; select -r plane.vtx[12]; viewFit").ok);
    const geometry::Image slanted = snapshot("components_slanted.png");
    const auto [sx, sy] = viewPixelOf(m.point(12));
    int square = 0;
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx) {
            const uint8_t* p = overlayPixel(slanted, sx + dx, sy + dy);
            square += std::abs(p[0] - byteOf(view::kSelected.r)) + std::abs(p[1] - byteOf(view::kSelected.g)) +
                          std::abs(p[2] - byteOf(view::kSelected.b)) <
                      6;
        }
    EXPECT_GE(square, 30);
    ASSERT_TRUE(run("viewCamera topCam").ok);

    // A face: its middle moves towards the selection colour; the faces
    // round it stay as they were.
    ASSERT_TRUE(run("select -r plane.f[5]").ok);
    const geometry::Image face = snapshot("components_face.png");
    HVector sum;
    for (int k = 0; k < m.faceSize(5); ++k) sum += m.point(m.faceVertices(5)[k]) - HPoint(0, 0, 0);
    const auto [fx, fy] = viewPixelOf(HPoint(0, 0, 0) + sum / m.faceSize(5));
    const uint8_t *tinted = overlayPixel(face, fx, fy), *before = overlayPixel(plain, fx, fy);
    EXPECT_GT(tinted[0] - tinted[2], before[0] - before[2] + 60);
    const auto [ox, oy] = viewPixelOf(HPoint(0, 0, 0) + sum / m.faceSize(5) + HVector(2, 0, 0));
    EXPECT_EQ(std::memcmp(overlayPixel(face, ox, oy), overlayPixel(plain, ox, oy), 3), 0);
    ASSERT_TRUE(run("viewSize 640 480").ok);
}

// The box (x0, y0, x1, y1; view pixels from the bottom-left) of the pixels
// that differ from the background, or with `selected` of those in the
// selection colour (a selected object's edges); x1 < x0 when there are
// none.
std::vector<int> drawnBox(const geometry::Image& image, bool selected)
{
    std::vector<int> box{image.width(), image.height(), -1, -1};
    const HColor& colour = selected ? view::kSelected : view::kBackground;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const uint8_t* p = overlayPixel(image, x, y);
            int off = 0;
            for (int ch = 0; ch < 3; ++ch) off += std::abs(p[ch] - byteOf(colour[ch]));
            if ((off < 6) != selected) continue;
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        }
    return box;
}

// The middle of the box round world points of mesh shapes: all of each
// shape's points, or those of one face.
HPoint middleOf(const std::vector<std::string>& shapes, int face = -1)
{
    HPoint low(1e300, 1e300, 1e300), high(-1e300, -1e300, -1e300);
    for (const std::string& name : shapes) {
        scene::Node* shape = scene::Scene::active().findNode(name);
        EXPECT_NE(shape, nullptr) << name;
        if (!shape) continue;
        const geometry::Mesh& m = scene::MeshShapeNode::of(shape)->current();
        std::vector<int> vertices;
        if (face >= 0)
            vertices.assign(m.faceVertices(face), m.faceVertices(face) + m.faceSize(face));
        else
            for (int v = 0; v < m.numVertices(); ++v) vertices.push_back(v);
        for (int v : vertices) {
            const HPoint p = m.point(v) * scene::worldMatrix(shape);
            low = HPoint(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = HPoint(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
    }
    return HPoint((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
}

// viewFit (the view's F key) frames the selection, or everything: the
// camera keeps its direction, its centre of interest goes to the middle of
// what is framed, and that fills the view but for a margin.
TEST_F(Tools, ViewFitFramesTheSelectionOrEverything)
{
    ASSERT_TRUE(run("meshSphere -r 1 -n ball; setAttr ball.tx 6; meshCube -w 2 -h 2 -d 2 -n box; "
                    "setAttr box.tz -5; viewCamera eyeCam; viewSize 320 240")
                    .ok);
    HFnCamera eye(scene::Scene::active().findNode("eyeCamShape")->handle());
    const HVector direction = eye.viewDirection(HSpace::spaceWorld);
    auto centreOfInterest = [&] {
        return eye.eyePoint(HSpace::spaceWorld) + eye.viewDirection(HSpace::spaceWorld) * eye.centerOfInterest();
    };
    auto near = [](const HPoint& a, const HPoint& b) { return (a - b).length() < 1e-6; };
    const struct {
        const char* selection;
        HPoint middle;
        const char* picture;
    } rows[] = {
        {"select -r ball", middleOf({"ballShape"}), "fit_ball.png"},
        {"select -r box.f[1]", middleOf({"boxShape"}, 1), "fit_face.png"},
        {"select -cl", middleOf({"ballShape", "boxShape"}), "fit_all.png"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.selection);
        ASSERT_TRUE(run(r.selection).ok);
        Ran fit = run("viewFit");
        ASSERT_TRUE(fit.ok) << fit.error;
        EXPECT_TRUE(near(centreOfInterest(), r.middle)) << centreOfInterest().x << " " << centreOfInterest().y << " "
                                                        << centreOfInterest().z;
        EXPECT_LT((eye.viewDirection(HSpace::spaceWorld) - direction).length(), 1e-9);
        const auto [mx, my] = viewPixelOf(r.middle);
        EXPECT_NEAR(mx, 160, 1);
        EXPECT_NEAR(my, 120, 1);
        const std::string selection = r.selection;
        const std::vector<int> box = drawnBox(snapshot(r.picture), selection != "select -cl");
        if (selection == "select -r box.f[1]") continue;  // the rest of the box may fill the view
        // Inside the view, and filling most of its width or height.
        EXPECT_GT(box[0], 0);
        EXPECT_GT(box[1], 0);
        EXPECT_LT(box[2], 319);
        EXPECT_LT(box[3], 239);
        EXPECT_TRUE(box[2] - box[0] > 320 * 0.6 || box[3] - box[1] > 240 * 0.6)
            << box[0] << " " << box[1] << " " << box[2] << " " << box[3];
    }

    // An orthographic camera takes the width that shows the box (2 units
    // each way seen from above; the view is 3 : 4) with the margin.
    ASSERT_TRUE(run("viewCamera topCam; select -r box; viewFit").ok);
    EXPECT_NEAR(number("getAttr topCamShape.orthoWidth"), 2.0 * 4.0 / 3.0 / 0.9, 1e-9);
    const auto [tx, ty] = viewPixelOf(middleOf({"boxShape"}));
    EXPECT_NEAR(tx, 160, 1);
    EXPECT_NEAR(ty, 120, 1);
    snapshot("fit_top.png");

    // Refused while the camera is locked; nothing to frame moves nothing.
    ASSERT_TRUE(run("viewCamera eyeCam; setAttr -lock 1 eyeCam.translate").ok);
    const HPoint before = eye.eyePoint(HSpace::spaceWorld);
    EXPECT_FALSE(run("select -r box; viewFit").ok);
    EXPECT_TRUE(near(eye.eyePoint(HSpace::spaceWorld), before));
    ASSERT_TRUE(run("setAttr -lock 0 eyeCam.translate; delete ball box").ok);
    engine::clearMessages();
    ASSERT_TRUE(run("viewFit").ok);
    EXPECT_EQ(lastMessage(), "There is nothing to frame.");
    EXPECT_TRUE(near(eye.eyePoint(HSpace::spaceWorld), before));
    EXPECT_FALSE(run("viewFit ball").ok);
    ASSERT_TRUE(run("viewSize 640 480").ok);
}

// What the view does not draw shows no highlight: a selected object with
// history shows the edges of its result alone (not those of the mesh as it
// was, the intermediate shape), a hidden shape's selected faces nothing.
TEST_F(Tools, WhatIsNotDrawnShowsNoHighlight)
{
    loadPlugins({"FacetKit"});
    ASSERT_TRUE(run("meshCube -n c -w 2 -h 2 -d 2; viewCamera eyeCam; viewSize 320 240; select -r c; "
                    "polySubdivideFaceAny -dv 2; polyDual; select -r c; viewFit")
                    .ok);
    ASSERT_NE(scene::Scene::active().findNode("cShapeOrig"), nullptr);
    const std::vector<int> selected = drawnBox(snapshot("history_selected.png"), true);
    ASSERT_TRUE(run("select -cl").ok);
    const std::vector<int> drawn = drawnBox(snapshot("history_plain.png"), false);
    ASSERT_LE(selected[0], selected[2]) << "the selected result shows no edges";
    // The result is inside the cube it was made from: orange reaching out
    // of what is drawn is the cube's.
    EXPECT_GE(selected[0], drawn[0]);
    EXPECT_GE(selected[1], drawn[1]);
    EXPECT_LE(selected[2], drawn[2]);
    EXPECT_LE(selected[3], drawn[3]);

    ASSERT_TRUE(run("delete c; meshPlane -w 4 -h 4 -sx 2 -sy 2 -n floor; meshSphere -n ball; viewFit; hide floor").ok);
    const geometry::Image plain = snapshot("hidden_plain.png");
    ASSERT_TRUE(run("select -r floor.f[0:3] floor.e[0] floor.vtx[4]").ok);
    const geometry::Image withComponents = snapshot("hidden_selected.png");
    EXPECT_EQ(std::memcmp(plain.bytes(), withComponents.bytes(), size_t(320) * 240 * 4), 0)
        << "a hidden shape's selected components are drawn";
    ASSERT_TRUE(run("viewSize 640 480").ok);
}

// Delete with the select tool deletes the selection (one undo step); with
// nothing selected it does nothing. Return or Escape leaves the weight
// painting tool, as they leave other tools.
TEST_F(Tools, DeleteDeletesTheSelectionAndEscapeLeavesThePaintTool)
{
    ASSERT_TRUE(run("meshCube -n box; meshSphere -n ball; meshPlane -n floor; select -r box ball").ok);
    engine::clearUndoQueues();
    Ran deleted = run("toolEvent -delete");
    ASSERT_TRUE(deleted.ok) << deleted.error;
    EXPECT_EQ(value("ls -type mesh"), Value(Strings{"floorShape"}));
    EXPECT_EQ(engine::undoQueue(), Strings{"delete box ball"});
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(value("ls -type mesh"), Value(Strings{"boxShape", "ballShape", "floorShape"}));
    EXPECT_EQ(value("ls -sl"), Value(Strings{"box", "ball"}));
    ASSERT_TRUE(run("select -cl").ok);
    engine::clearUndoQueues();
    engine::clearMessages();
    ASSERT_TRUE(run("toolEvent -delete").ok);
    EXPECT_EQ(value("ls -type mesh"), Value(Strings{"boxShape", "ballShape", "floorShape"}));
    EXPECT_TRUE(engine::undoQueue().empty());
    EXPECT_TRUE(engine::messages().empty()) << lastMessage();
    // Components are not deleted: the refusal says so.
    ASSERT_TRUE(run("select -r floor.f[0]").ok);
    ASSERT_TRUE(run("toolEvent -delete").ok);
    EXPECT_NE(lastMessage().find("Cannot delete components"), std::string::npos) << lastMessage();
    EXPECT_EQ(value("ls -type mesh"), Value(Strings{"boxShape", "ballShape", "floorShape"}));

    for (const char* key : {"-abort", "-complete"}) {
        ASSERT_TRUE(run("KroPaintSkinWeightsTool").ok);
        ASSERT_EQ(value("currentCtx"), Value("kroAttrSkinContext"));
        ASSERT_TRUE(run(std::string("toolEvent ") + key).ok);
        EXPECT_EQ(value("currentCtx"), Value(std::string(engine::kSelectTool))) << key;
    }
}

// A dolly takes the same share of the distance to the centre of interest
// per pixel, near or far: 200 pixels halve it; an orthographic view
// narrows instead, and pans by its width.
TEST_F(Tools, DollyTakesAShareOfTheDistancePerPixel)
{
    ASSERT_TRUE(run("viewCamera eyeCam").ok);
    HFnCamera eye(scene::Scene::active().findNode("eyeCamShape")->handle());
    auto centre = [&] {
        return eye.eyePoint(HSpace::spaceWorld) + eye.viewDirection(HSpace::spaceWorld) * eye.centerOfInterest();
    };
    const HPoint middle = centre();
    std::string error;
    for (double far : {1.0, 40.0}) {
        if (far > 1.0) {
            ASSERT_TRUE(engine::navigateCamera(engine::Navigation::dolly, 0, 1000, &error)) << error;
        }
        const double start = (eye.eyePoint(HSpace::spaceWorld) - middle).length();
        ASSERT_TRUE(engine::navigateCamera(engine::Navigation::dolly, 0, -80, &error)) << error;  // down: closer
        const double closer = (eye.eyePoint(HSpace::spaceWorld) - middle).length();
        EXPECT_NEAR(closer / start, std::pow(0.5, 80.0 / 200.0), 1e-6);
        ASSERT_TRUE(engine::navigateCamera(engine::Navigation::dolly, 120, 0, &error)) << error;  // right: closer
        EXPECT_NEAR((eye.eyePoint(HSpace::spaceWorld) - middle).length() / start, 0.5, 1e-6);
        EXPECT_NEAR(eye.centerOfInterest() / start, 0.5, 1e-6);
        EXPECT_LT((centre() - middle).length(), 1e-6);
    }
    ASSERT_TRUE(run("viewCamera topCam").ok);
    HFnCamera top(scene::Scene::active().findNode("topCamShape")->handle());
    const HPoint topEye = top.eyePoint(HSpace::spaceWorld);
    ASSERT_TRUE(engine::navigateCamera(engine::Navigation::dolly, 0, -200, &error)) << error;
    EXPECT_NEAR(number("getAttr topCamShape.orthoWidth"), 5.0, 1e-9);
    EXPECT_LT((top.eyePoint(HSpace::spaceWorld) - topEye).length(), 1e-9);
    // 64 pixels: half a unit at 5 units across 640 pixels.
    ASSERT_TRUE(engine::navigateCamera(engine::Navigation::pan, 64, 0, &error)) << error;
    EXPECT_NEAR((top.eyePoint(HSpace::spaceWorld) - topEye).length(), 0.5, 1e-9);
}

}  // namespace

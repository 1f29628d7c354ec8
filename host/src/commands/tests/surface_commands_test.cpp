// Spline surfaces in the scene: the surface commands, the shape's outputs,
// HFnNurbsSurface on shapes and data objects, undo, and refused input.
#include "testing/EngineFixture.h"

#include "scene/Dag.h"
#include "scene/Scene.h"
#include "scene/SurfaceShape.h"
#include "geometry/Image.h"
#include "view/SceneDraw.h"

#include <hevra/HFnNurbsSurface.h>
#include <hevra/HFnNurbsSurfaceData.h>
#include <hevra/HSelectionList.h>

#include <cmath>
#include <cstdio>

using namespace hevra;
using namespace hevra::testing;
using lang::Value;

namespace {

// Fixture over EngineTest whose two helpers read the active scene directly, so tests can check
// node and plug results without going through commands.
class SurfaceCommands : public EngineTest {
protected:
    // Returns a null HObject when no node has that name; the undo checks below rely on this
    // through isNull().
    static HObject node(const std::string& name)
    {
        scene::Node* n = scene::Scene::active().findNode(name);
        return n ? n->handle() : HObject();
    }
    // The data object an output plug of the scene gives.
    static HObject output(const std::string& plugName)
    {
        scene::Scene& sc = scene::Scene::active();
        scene::PlugRef plug;
        scene::PlugValue v;
        // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
        // void; a failed lookup is still recorded and the helper returns whatever data the
        // unfilled value holds.
        EXPECT_TRUE(sc.findPlug(plugName, &plug)) << plugName;
        EXPECT_TRUE(sc.evaluate(plug, v)) << plugName;
        return v.data.data;
    }
};

TEST_F(SurfaceCommands, PlaneFollowsItsParametersLinearly)
{
    EXPECT_EQ(value("surfacePlane -w 4 -h 2 -u 4 -v 2 -d 3 -n sheet").toStringArray(),
              (Strings{"sheet", "sheetShape"}));
    EXPECT_EQ(value("getAttr sheetShape.spansU"), Value(4));
    EXPECT_EQ(value("getAttr sheetShape.spansV"), Value(2));
    EXPECT_EQ(value("getAttr sheetShape.degreeU"), Value(3));
    HStatus st;
    HFnNurbsSurface fn(node("sheetShape"), &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(fn.numPatchesInU(), 4u);
    EXPECT_EQ(fn.numPatchesInV(), 2u);
    // CVs are spans plus degree: 4 + 3 = 7 in U and 2 + 3 = 5 in V; knots are CVs plus degree
    // minus one: 7 + 3 − 1 = 9.
    EXPECT_EQ(fn.numCVsInU(), 7);
    EXPECT_EQ(fn.numCVsInV(), 5);
    EXPECT_EQ(fn.numKnotsInU(), 9);
    double u0, u1, v0, v1;
    ASSERT_TRUE(fn.getKnotDomain(u0, u1, v0, v1));
    // The domain runs from zero to the span count, and width 4 over 4 spans and height 2 over 2
    // spans make one parameter unit equal one scene unit.
    EXPECT_EQ((std::vector<double>{u0, u1, v0, v1}), (std::vector<double>{0, 4, 0, 2}));
    // u along x from -2 to 2, v along -z from 1 to -1.
    for (auto [u, v] : {std::pair{0.0, 0.0}, std::pair{2.0, 1.0}, std::pair{0.7, 1.9}, std::pair{4.0, 2.0}}) {
        HPoint p;
        ASSERT_TRUE(fn.getPointAtParam(u, v, p));
        EXPECT_NEAR(p.x, -2.0 + u, 1e-12);
        EXPECT_NEAR(p.y, 0.0, 1e-12);
        EXPECT_NEAR(p.z, 1.0 - v, 1e-12);
    }
    double u = -1, v = -1;
    // u and v start at −1 so the checks prove closestPoint wrote them; the point 3 above the
    // origin projects to x = 0, z = 0, which is u = −2 + 2 and v = 1 − 1.
    HPoint on = fn.closestPoint(HPoint(0, 3, 0), &u, &v, true, 0.0001, HSpace::spaceWorld, &st);
    ASSERT_TRUE(st);
    EXPECT_NEAR(u, 2.0, 1e-9);
    EXPECT_NEAR(v, 1.0, 1e-9);
    EXPECT_NEAR(on.y, 0.0, 1e-12);
    // Moved up by 5 and over by 1: world space sees it there, object space not.
    ASSERT_TRUE(run("setAttr sheet.translate 1 5 0").ok);
    // In world space (1,9,0) lies 4 above the moved centre, so u is still 2 and the found point
    // sits at the translated height 5.
    on = fn.closestPoint(HPoint(1, 9, 0), &u, &v, true, 0.0001, HSpace::spaceWorld, &st);
    ASSERT_TRUE(st);
    EXPECT_NEAR(u, 2.0, 1e-9);
    EXPECT_NEAR(on.y, 5.0, 1e-12);
    // In object space the same coordinates are taken unmoved: x = 1 gives u = −2 + u = 1, so u =
    // 3.
    fn.closestPoint(HPoint(1, 9, 0), &u, &v, true, 0.0001, HSpace::spaceObject, &st);
    EXPECT_NEAR(u, 3.0, 1e-9);
    HPoint p;
    // Parameter (2,1) is the object origin, which the translate (1,5,0) carries to x = 1, y = 5.
    ASSERT_TRUE(fn.getPointAtParam(2.0, 1.0, p, HSpace::spaceWorld));
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(p.y, 5.0, 1e-12);
    // A point that is not finite fails.
    fn.closestPoint(HPoint(NAN, 0, 0), &u, &v, true, 0.0001, HSpace::spaceWorld, &st);
    EXPECT_FALSE(st);
}

TEST_F(SurfaceCommands, OutSurfaceAndWorldSurface)
{
    value("surfacePlane -w 2 -h 2 -u 2 -v 2 -d 2 -n sheet");
    value("setAttr sheet.translate 0 3 0");
    HStatus st;
    HFnNurbsSurface local(output("sheetShape.outSurface"), &st);
    ASSERT_TRUE(st);
    HFnNurbsSurface world(output("sheetShape.worldSurface"), &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(local.numPatchesInU(), 2u);
    EXPECT_EQ(world.degreeV(), 2);
    HPoint a, b;
    // A data object has no transform above it, so asking for world space still gives object
    // coordinates and y stays 0 despite the translate of 3.
    ASSERT_TRUE(local.getPointAtParam(1, 1, a, HSpace::spaceWorld));  // data: no transform
    ASSERT_TRUE(world.getPointAtParam(1, 1, b));
    EXPECT_NEAR(a.y, 0.0, 1e-12);
    EXPECT_NEAR(b.y, 3.0, 1e-12);
    // The world surface follows the transform on the next read.
    value("setAttr sheet.translate 0 -1 0");
    // A new evaluation is taken rather than reusing `world`, since the earlier data object was
    // read before the translate changed.
    HFnNurbsSurface again(output("sheetShape.worldSurface"));
    ASSERT_TRUE(again.getPointAtParam(1, 1, b));
    EXPECT_NEAR(b.y, -1.0, 1e-12);
}

TEST_F(SurfaceCommands, FromPointsUndoAndRedo)
{
    // Degree 1 with two knots per direction needs 2 × 2 points; the order lets V vary fastest,
    // since the first two points share x = 0 and differ only in z.
    const std::string text =
        "surfaceFromPoints -degree 1 1 -knotsU 0 -knotsU 2 -knotsV 0 -knotsV 1 -n tile"
        " -point 0 0 0 -point 0 0 -1 -point 2 1 0 -point 2 1 -1";
    ASSERT_TRUE(run(text).ok) << run(text).error;
    ASSERT_TRUE(run("undo").ok);
    EXPECT_TRUE(node("tile").isNull());
    // Running the same text again after undo must succeed, which shows undo freed the name tile.
    ASSERT_TRUE(run(text).ok);
    HFnNurbsSurface fn(node("tileShape"));
    HPoint p;
    // Halfway through both domains (U 0..2, V 0..1) gives the mean of the four points: x = 1, y =
    // 0.5, z = −0.5.
    ASSERT_TRUE(fn.getPointAtParam(1.0, 0.5, p));
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(p.y, 0.5, 1e-12);
    EXPECT_NEAR(p.z, -0.5, 1e-12);
    ASSERT_TRUE(run("undo").ok);
    EXPECT_TRUE(node("tile").isNull());
    ASSERT_TRUE(run("redo").ok);
    EXPECT_FALSE(node("tileShape").isNull());
    // Two U knots at degree 1 give one span.
    EXPECT_EQ(value("getAttr tileShape.spansU"), Value(1));
}

TEST_F(SurfaceCommands, BadInputIsRefusedAndChangesNothing)
{
    // The four points fill the 2 × 2 grid that degree 1 with two knots per direction needs; rows
    // that change the knot count keep them to trigger the count check.
    const std::string four = " -point 0 0 0 -point 0 0 1 -point 1 0 0 -point 1 0 1";
    struct Row {
        std::string text, message;
    };
    // Three U knots at degree 1 give 3 × 2 = 6 points needed; 1e999 lies beyond the range of
    // double, so that point is not finite.
    const std::vector<Row> rows = {
        {"surfaceFromPoints -degree 1 1 -knotsU 1 -knotsU 0 -knotsV 0 -knotsV 1" + four, "must not decrease"},
        {"surfaceFromPoints -degree 1 1 -knotsU 0 -knotsU 1 -knotsU 2 -knotsV 0 -knotsV 1" + four, "needs 6 points"},
        {"surfaceFromPoints -degree 1 1 -knotsU 0 -knotsU 1 -knotsV 0 -knotsV 1 -point 0 0 0", "needs 4 points"},
        {"surfaceFromPoints -degree 0 1 -knotsU 0 -knotsU 1 -knotsV 0 -knotsV 1" + four, "-degree must be"},
        {"surfaceFromPoints -degree 1 1 -knotsU 0 -knotsU 1 -knotsV 0 -knotsV 1 -point 0 0 0 -point 0 0 1"
         " -point 1 0 0 -point 1 1e999 1",
         ""},
        {"surfaceFromPoints -knotsU 0 -knotsU 1 -knotsV 0 -knotsV 1" + four, "-degree DU DV is needed"},
        {"surfacePlane -d 0", "-degree must be"},
        {"surfacePlane -u 0", "-patchesU and -patchesV"},
        {"surfacePlane -w -1", "-width and -height"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // The node count taken before each run proves a refused command leaves no partial
        // transform or shape behind.
        const size_t nodes = scene::Scene::active().nodes().size();
        Ran ran = run(r.text);
        EXPECT_FALSE(ran.ok);
        EXPECT_NE(ran.error.find(r.message), std::string::npos) << ran.error;
        EXPECT_EQ(scene::Scene::active().nodes().size(), nodes);
    }
}

TEST_F(SurfaceCommands, CreateOnShapesAndDataObjects)
{
    HPointArray points = {{0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {1, 0, -1}};
    HDoubleArray k = {0, 1};
    HStatus st;
    HFnNurbsSurfaceData dataFn;
    HObject data = dataFn.create(&st);
    ASSERT_TRUE(st);
    HFnNurbsSurface fn;
    // Attaching to empty data succeeds, but queries on it then fail through the status.
    HFnNurbsSurface empty(data, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(empty.numPatchesInU(&st), 0u);
    EXPECT_FALSE(st);  // holds no surface yet
    // Given a data object as parent, create fills that object and returns it rather than making a
    // node.
    EXPECT_EQ(fn.create(points, k, k, 1, 1, HFnNurbsSurface::formOpen, HFnNurbsSurface::formOpen, false, data, &st),
              data);
    ASSERT_TRUE(st);
    EXPECT_EQ(fn.numPatchesInV(), 1u);
    EXPECT_EQ(data.apiType(), HFn::typeNurbsSurfaceData);
    EXPECT_TRUE(data.hasFn(HFn::typeGeometryData));
    // A new shape under a new transform.
    HObject made = fn.create(points, k, k, 1, 1, HFnNurbsSurface::formOpen, HFnNurbsSurface::formOpen, false,
                             HObject::kNullObj, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(made.apiType(), HFn::typeTransform);
    EXPECT_EQ(fn.object().apiType(), HFn::typeNurbsSurface);
    // Refused: decreasing knots, counts that do not match, degree 0, points
    // that are not finite, a bad form. Nothing is made.
    const size_t nodes = scene::Scene::active().nodes().size();
    HPointArray bad = points;
    bad[2] = HPoint(INFINITY, 0, 0);
    struct Row {
        HPointArray p;
        HDoubleArray ku, kv;
        unsigned du;
        HFnNurbsSurface::Form form;
    };
    // Only the U degree and U form vary across rows; the V degree is always 1 and the V form
    // always open.
    const std::vector<Row> rows = {
        {points, {1, 0}, k, 1, HFnNurbsSurface::formOpen}, {points, {0, 1, 2}, k, 1, HFnNurbsSurface::formOpen},
        {points, k, k, 0, HFnNurbsSurface::formOpen},      {bad, k, k, 1, HFnNurbsSurface::formOpen},
        {points, k, k, 1, HFnNurbsSurface::formInvalid},
    };
    for (const Row& r : rows) {
        HObject o =
            fn.create(r.p, r.ku, r.kv, r.du, 1, r.form, HFnNurbsSurface::formOpen, false, HObject::kNullObj, &st);
        EXPECT_FALSE(st);
        EXPECT_TRUE(o.isNull());
    }
    EXPECT_EQ(scene::Scene::active().nodes().size(), nodes);
}

// renderScene draws surfaces: a plane of 4 x 4 seen from the top camera
// covers the middle of the picture and leaves the corners.
TEST_F(SurfaceCommands, RenderSceneDrawsSurfaces)
{
    // With no -d the default degree is used; the plane spans x −2..2 around the origin, so from
    // the top it fills the image centre.
    value("surfacePlane -w 4 -h 4 -u 2 -v 2 -n sheet");
    const std::string file = ::testing::TempDir() + "surface_top.png";
    // Wireframe is off, so the centre pixel should show only the surface fill colour.
    Ran r = run("renderScene -file \"" + file + "\" -camera topCam -size 200 100 -wire false");
    ASSERT_TRUE(r.ok) << r.error;
    geometry::Image image;
    std::string error;
    ASSERT_TRUE(geometry::Image::readPng(file, image, &error)) << error;
    // Converts 0–1 channel values to 0–255, so the tolerance of 1 absorbs rounding in the PNG
    // round trip.
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    for (int ch = 0; ch < 3; ++ch) {
        // Pixel (100, 50) is the centre of the 200 × 100 image, while (0, 0) is a corner outside
        // the plane.
        EXPECT_NEAR(byte(image.channel(100, 50, ch)), byte(view::kSurface[ch]), 1) << ch;
        EXPECT_NEAR(byte(image.channel(0, 0, ch)), byte(view::kBackground[ch]), 1) << ch;
    }
    std::remove(file.c_str());
}

// commandJournal: the texts run, by prefix, and emptied with -clear.
TEST_F(SurfaceCommands, CommandJournal)
{
    // Clearing first keeps commands run earlier in the fixture out of the journal.
    ASSERT_TRUE(run("commandJournal -clear").ok);
    ASSERT_TRUE(run("surfacePlane -n a").ok);
    // select is journalled too, but the prefix filter below must exclude it.
    ASSERT_TRUE(run("select -cl").ok);
    EXPECT_EQ(value("commandJournal -prefix surf").toStringArray(), (Strings{"surfacePlane -n a"}));
    EXPECT_EQ(value("commandJournal -prefix nothing").toStringArray(), Strings{});
    ASSERT_TRUE(run("commandJournal -clear").ok);
    EXPECT_EQ(value("commandJournal -prefix surf").toStringArray(), Strings{});
    // A stray positional argument is refused.
    EXPECT_FALSE(run("commandJournal extra").ok);
}

}  // namespace

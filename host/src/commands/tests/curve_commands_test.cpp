// Curves through the SDK and command text: HFnNurbsCurve, closeCurve and
// HGlobal::deleteNode.
#include "testing/EngineFixture.h"

#include "scene/CurveShape.h"
#include "scene/Scene.h"
#include "geometry/Image.h"
#include "view/SceneDraw.h"

#include <hevra/HFnNurbsCurve.h>
#include <hevra/HFnTransform.h>
#include <hevra/HGlobal.h>

#include <cmath>
#include <cstdio>

using namespace hevra;
using namespace hevra::testing;
using lang::Value;

namespace {

// Fixture for the curve tests; it adds only the stroke helper to EngineTest. The names curve1 and
// curve1Shape used below assume that stroke made the first curve of the test.
class Curves : public EngineTest {
protected:
    // The split tool's stroke curve: degree 1, knots 0, 1, 2, ...
    static HObject stroke(HFnNurbsCurve& fn, HStatus* st = nullptr)
    {
        // These are the four corners of a 2-by-2 square, left open. With degree 1 and knots 0, 1,
        // 2, 3, parameter k sits on point k, and values in between interpolate in a straight line:
        // 1.5 lies half way from (2, 0, 0) to (2, 2, 0).
        HPointArray p = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
        // fn stays attached to the new shape, so later calls on fn read and follow this curve. The
        // object returned is the parent transform, not the shape.
        return fn.create(p, HDoubleArray{0, 1, 2, 3}, 1, HFnNurbsCurve::curveForm1, false, false, HObject::kNullObj,
                         st);
    }
};

TEST_F(Curves, CreateAndEvaluate)
{
    HFnNurbsCurve fn;
    HStatus st;
    HObject t = stroke(fn, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(t.apiType(), HFn::typeTransform);
    EXPECT_EQ(fn.numCVs(), 4);
    EXPECT_EQ(fn.numKnots(), 4);
    EXPECT_EQ(fn.degree(), 1);
    // Four CVs at degree 1 give three spans, one per pair of neighbouring points.
    EXPECT_EQ(fn.numSpans(), 3);
    EXPECT_EQ(fn.form(), HFnNurbsCurve::curveForm1);
    HPoint p;
    // At 1.5, half way along the second span, the point is (2, 1, 0).
    ASSERT_TRUE(fn.getPointAtParam(1.5, p, HSpace::spaceWorld));
    EXPECT_DOUBLE_EQ(p.x, 2);
    EXPECT_DOUBLE_EQ(p.y, 1);
    // Parameter 7 is past the last knot (3), so it gives the end point (0, 2). The call uses the
    // default space.
    ASSERT_TRUE(fn.getPointAtParam(7, p));  // clamped
    EXPECT_DOUBLE_EQ(p.x, 0);
    EXPECT_DOUBLE_EQ(p.y, 2);
    // World space goes through the transform.
    ASSERT_TRUE(run("setAttr curve1.translate 0 0 5").ok);
    ASSERT_TRUE(fn.getPointAtParam(0, p, HSpace::spaceWorld));
    EXPECT_DOUBLE_EQ(p.z, 5);
    EXPECT_EQ(value("getAttr curve1Shape.spans"), Value(3));
}

TEST_F(Curves, BadCurvesCreateNothing)
{
    // This counts the nodes first so that it can show a failed create leaves neither a transform
    // nor a shape behind.
    const size_t nodes = scene::Scene::active().nodes().size();
    HFnNurbsCurve fn;
    HStatus st;
    // Degree 3 needs at least four points; two are given.
    fn.create(HPointArray{{0, 0, 0}, {1, 0, 0}}, HDoubleArray{0, 1, 2, 3}, 3, HFnNurbsCurve::curveForm1, false, false,
              HObject::kNullObj, &st);
    EXPECT_FALSE(st);  // fewer than degree + 1 points
    fn.create(HPointArray{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, HDoubleArray{0, 2, 1}, 1, HFnNurbsCurve::curveForm1, false,
              false, HObject::kNullObj, &st);
    EXPECT_FALSE(st);  // decreasing knots
    EXPECT_EQ(scene::Scene::active().nodes().size(), nodes);
}

TEST_F(Curves, CloseCurveAppendsTheFirstPointAndUndoes)
{
    HFnNurbsCurve fn;
    stroke(fn);
    // Closing appends the first point (0, 0, 0) as a fifth CV with knot 4. Parameter 3.5 then lies
    // half way from (0, 2) to (0, 0), which gives (0, 1).
    ASSERT_TRUE(run("closeCurve -ch 0 -ps 1 -rpo 1 -bb 0.5 -bki 0 -p 0.1 curve1").ok);
    EXPECT_EQ(fn.numCVs(), 5);
    HDoubleArray knots;
    fn.getKnots(knots);
    EXPECT_EQ(knots[4], 4.0);
    HPoint p;
    fn.getPointAtParam(3.5, p);
    EXPECT_DOUBLE_EQ(p.x, 0);
    EXPECT_DOUBLE_EQ(p.y, 1);
    // fn still refers to the same shape, so undo and redo show through it directly.
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(fn.numCVs(), 4);
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(fn.numCVs(), 5);
    // No curve named or selected: nothing, success.
    ASSERT_TRUE(run("select -cl; closeCurve -ch 0 -ps 1 -rpo 1 -bb 0.5 -bki 0 -p 0.1 \"\"").ok);
    ASSERT_TRUE(run("closeCurve").ok);
    EXPECT_EQ(fn.numCVs(), 5);
}

TEST_F(Curves, DeleteNodeTakesTheTransformWithItsShape)
{
    HFnNurbsCurve fn;
    HObject t = stroke(fn);
    // A null object is refused.
    EXPECT_FALSE(HGlobal::deleteNode(HObject::kNullObj));
    // Deleting the transform also removes its shape, as the two lookups below check.
    ASSERT_TRUE(HGlobal::deleteNode(t));
    EXPECT_EQ(scene::Scene::active().findNode("curve1"), nullptr);
    EXPECT_EQ(scene::Scene::active().findNode("curve1Shape"), nullptr);
    // The handle now names a deleted node, so a second delete fails.
    EXPECT_FALSE(HGlobal::deleteNode(t));
}

TEST_F(Curves, RenderSceneDrawsACurveAsALine)
{
    HFnNurbsCurve fn;
    HStatus st;
    // This line runs from x = -3 to x = 3, which is 6 units long.
    fn.create(HPointArray{{-3, 0, 0}, {3, 0, 0}}, HDoubleArray{0, 1}, 1, HFnNurbsCurve::curveForm1, false, false,
              HObject::kNullObj, &st);
    ASSERT_TRUE(st);
    const std::string file = ::testing::TempDir() + "curve_line.png";
    // The render is 200 by 100 pixels. If the view's 10 units span the 200 pixels, that is 20
    // pixels per unit, so the line covers x from 40 to 160 around the centre at 100.
    Ran r = run("renderScene -file \"" + file + "\" -camera topCam -size 200 100");
    ASSERT_TRUE(r.ok) << r.error;
    geometry::Image image;
    std::string error;
    ASSERT_TRUE(geometry::Image::readPng(file, image, &error)) << error;
    // A pixel counts as curve when each RGB channel is within 0.02 of view::kCurve. This allows
    // small differences from writing and then reading the PNG.
    auto isCurve = [&](int x, int y) {
        for (int ch = 0; ch < 3; ++ch)
            if (std::abs(image.channel(x, y, ch) - view::kCurve[ch]) > 0.02f) return false;
        return true;
    };
    // The line crosses the middle of the view (6 of its 10 units), not its ends.
    EXPECT_TRUE(isCurve(100, 49) || isCurve(100, 50));
    EXPECT_TRUE(isCurve(60, 49) || isCurve(60, 50));
    EXPECT_FALSE(isCurve(100, 20));
    EXPECT_FALSE(isCurve(10, 50));
    // The temporary image is removed so that runs do not leave files behind.
    std::remove(file.c_str());
}

}  // namespace

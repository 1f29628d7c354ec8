// The strokeCleaver plug-in loaded in the host: registration, the option
// reset and the split texts with the mesh after them: strips, snapped ends,
// closed bands, separate chains, parallel slices, inserted vertices, face
// points from the stroke curve and the new vertices selected at exit.
#include "StrokeFixture.h"

#include <hevra/H3dView.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace strokeTest;

namespace {

class Cleaver : public StrokeFixture {
protected:
    static void SetUpTestSuite() { loadPlugin("strokeCleaver"); }
    void SetUp() override
    {
        StrokeFixture::SetUp();
        loadPlugin("strokeCleaver");
    }
    // A mesh seen from topCam, 64 pixels a unit, its middle at (320, 240);
    // the tool current and the mesh selected.
    void meshAndTool(const std::string& make, const std::string& options = "")
    {
        must(make + "; viewCamera topCam; strokeCleaverContext; setToolTo strokeCleaverContext1; select -r mesh1");
        if (!options.empty()) must(options);
        engine::clearJournal();
        engine::clearMessages();
    }
    // A strip of three quads, 3 x 1: its vertical edges are on screen at
    // x = 224, 288, 352 and 416, from y = 208 to 272.
    void stripAndTool(const std::string& options = "")
    {
        meshAndTool("meshPlane -w 3 -h 1 -sx 3 -sy 1 -n mesh1", options);
    }
    static std::vector<Point> across(int y = 240)
    {
        std::vector<Point> out;
        for (int x = 180; x <= 460; x += 40) out.push_back({x, y});
        return out;
    }
    // The face points (" -fp F x y z") of a split text.
    struct FacePoint {
        int face;
        HPoint at;
    };
    static std::vector<FacePoint> facePoints(const std::string& text)
    {
        std::vector<FacePoint> out;
        for (size_t at = text.find(" -fp "); at != std::string::npos; at = text.find(" -fp ", at + 1)) {
            FacePoint p{0, HPoint()};
            EXPECT_EQ(std::sscanf(text.c_str() + at, " -fp %d %lf %lf %lf", &p.face, &p.at.x, &p.at.y, &p.at.z), 4);
            out.push_back(p);
        }
        return out;
    }
    // The distance in pixels from where the view shows `world` to the
    // polyline through `points`.
    static double pixelsFromStroke(const HPoint& world, const std::vector<Point>& points)
    {
        short sx = 0, sy = 0;
        EXPECT_TRUE(H3dView::active3dView().worldToView(world, sx, sy));
        double best = 1e9;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            double ax = points[i].x, ay = points[i].y, bx = points[i + 1].x - ax, by = points[i + 1].y - ay;
            double len2 = bx * bx + by * by;
            double u = len2 > 0 ? std::clamp(((sx - ax) * bx + (sy - ay) * by) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(sx - (ax + u * bx), sy - (ay + u * by)));
        }
        return best;
    }
    // The faces using vertex `v`.
    static int facesAt(int v)
    {
        const geometry::Mesh& m = mesh("mesh1Shape");
        int n = 0;
        for (int f = 0; f < m.numFaces(); ++f)
            for (int k = 0; k < m.faceSize(f); ++k) n += m.faceVertices(f)[k] == v;
        return n;
    }
    // Vertices whose z is `z` (within 1e-6).
    static int verticesAtZ(double z)
    {
        const geometry::Mesh& m = mesh("mesh1Shape");
        int n = 0;
        for (int v = 0; v < m.numVertices(); ++v) n += std::fabs(m.point(v).z - z) < 1e-6;
        return n;
    }
};

TEST_F(Cleaver, Registration)
{
    engine::PluginRecord* p = engine::plugins().find("strokeCleaver");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->vendor, "Corlen|Stelvane Support Plugin");
    EXPECT_EQ(p->version, "4.0");
    EXPECT_EQ(p->apiVersion, "201650");
    EXPECT_EQ(value("strokeCleaverContext"), Value("strokeCleaverContext1"));
    EXPECT_EQ(value("contextInfo -c strokeCleaverContext1"), Value("drawSplit"));
    std::string error;
    ASSERT_TRUE(engine::plugins().unload("strokeCleaver", &error)) << error;
    hevra::hooks::arm("HFnPlugin::registerContextCommand", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(engine::plugins().load("strokeCleaver", nullptr, &error));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("registerContextCommand: "), std::string::npos);
    hevra::hooks::disarmAll();
    loadPlugin("strokeCleaver");
}

TEST_F(Cleaver, ResetTexts)
{
    must("strokeCleaverContext other");
    must("strokeCleaverContext -e other");  // before strokeCleaverContext1 exists
    EXPECT_EQ(value("optionVar -ex ZR_drawSplitMultiSlices"), Value(0));
    // Making a context resets nothing.
    must("optionVar -iv ZR_drawSplitMultiSlices 4");
    engine::clearJournal();
    must("strokeCleaverContext");
    EXPECT_EQ(allTexts(), Strings{"strokeCleaverContext"});
    EXPECT_EQ(value("optionVar -q ZR_drawSplitMultiSlices"), Value(4));
    EXPECT_EQ(value("optionVar -ex ZR_drawSplitMinSampleSize"), Value(0));
    // Run in edit mode, it does.
    engine::clearJournal();
    must("strokeCleaverContext -e other");
    Strings texts = allTexts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[1], "contextInfo -ex strokeCleaverContext1");
    EXPECT_EQ(texts[2],
              "             optionVar -iv ZR_drawSplitMinSampleSize 25;"
              "             optionVar -iv ZR_drawSplitMultiSlices 1;"
              "             optionVar -fv ZR_drawSplitMultiSliceDropoffPower 1;"
              "             optionVar -iv ZR_drawSplitSubdivisions 1;"
              "             optionVar -iv ZR_drawSplitEdgeSnapping 0;"
              "             optionVar -iv ZR_drawSplitEdgeSnappingType 1;"
              "             optionVar -fv ZR_drawSplitEdgeSnappingOffset 0.5;"
              "             optionVar -iv ZR_drawSplitEdgeSnappingIntervals 2;"
              "             optionVar -iv ZR_drawSplitSelectNewVertsUponExit 1;"
              "             optionVar -iv ZR_drawSplitAutoBackfaceCulling 1;"
              "           ");
    EXPECT_EQ(texts[3].rfind("             if (`intSliderGrp -ex ZR_drawSplitMinSampleSizeIntSliderGrp`)"
                             "                intSliderGrp -e -value",
                             0),
              0u);
    EXPECT_EQ(texts[4].rfind("             if (`checkBox -ex ZR_drawSplitEdgeSnappingCheckBox`)"
                             "                checkBox -e -value",
                             0),
              0u);
    const std::vector<std::pair<const char*, Value>> defaults = {
        {"MinSampleSize", Value(25)},       {"MultiSlices", Value(1)},           {"MultiSliceDropoffPower", Value(1.0)},
        {"Subdivisions", Value(1)},         {"EdgeSnapping", Value(0)},          {"EdgeSnappingType", Value(1)},
        {"EdgeSnappingOffset", Value(0.5)}, {"EdgeSnappingIntervals", Value(2)}, {"SelectNewVertsUponExit", Value(1)},
        {"AutoBackfaceCulling", Value(1)},
    };
    for (auto& [name, v] : defaults) EXPECT_EQ(value(std::string("optionVar -q ZR_drawSplit") + name), v) << name;
}

// An option set before the tool's first context is made keeps its value,
// one never set reads its default. The minimum sample size shows in a
// stroke of 4-pixel drags, 20 pixels long, over the edge at x = 288: with 25
// (or 30) the stroke stays one sample, a click; with 7 every other drag is
// a sample, with 1, 0 or less every drag, and the edge is cut.
TEST_F(Cleaver, OptionsSetBeforeTheToolKeepTheirValues)
{
    const struct {
        const char* options;
        int minSampleSize;
        bool cuts;
    } rows[] = {
        {"", 25, false},
        {"optionVar -iv ZR_drawSplitMinSampleSize 7", 7, true},
        {"optionVar -iv ZR_drawSplitMinSampleSize 30", 30, false},
        {"optionVar -iv ZR_drawSplitMinSampleSize 1", 1, true},
        {"optionVar -iv ZR_drawSplitMinSampleSize 0", 0, true},
        {"optionVar -iv ZR_drawSplitMinSampleSize -5", -5, true},
    };
    std::vector<Point> shortStroke;
    for (int x = 278; x <= 298; x += 4) shortStroke.push_back({x, 240});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options);
        engine::resetSession();
        if (*row.options) must(row.options);
        stripAndTool();
        if (*row.options) {
            EXPECT_EQ(value("optionVar -q ZR_drawSplitMinSampleSize"), Value(row.minSampleSize));
        }
        stroke(shortStroke);
        EXPECT_EQ(modellingTexts().size(), row.cuts ? 1u : 0u);
        EXPECT_TRUE(messagesOf(engine::MessageKind::warning).empty());
    }
}

TEST_F(Cleaver, StrokeAcrossAStrip)
{
    stripAndTool();
    stroke(across());
    EXPECT_EQ(modellingTexts(), Strings{"polySplit -ch on -s 1 -ep 8 0.5 -ep 5 0.5 -ep 1 0.5 -ep 3 0.5;\n"});
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 12);
    EXPECT_EQ(mesh("mesh1Shape").numFaces(), 6);
    // The new vertices lie where the stroke was drawn, on the strip's middle.
    EXPECT_EQ(verticesAtZ(0.0), 4);
    EXPECT_EQ(litOverlayPixels(), 0u);
    // One step, named as the other stroke tool names its steps.
    EXPECT_EQ(engine::undoQueue().back(), "strokeCleaverContext1 release");
    must("undo");
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 8);
    EXPECT_EQ(mesh("mesh1Shape").numFaces(), 3);
}

TEST_F(Cleaver, OneCrossingStillSendsItsEdgePoint)
{
    stripAndTool();
    stroke({{270, 240}, {310, 240}});
    EXPECT_EQ(modellingTexts(), Strings{"polySplit -ch on -s 1 -ep 1 0.5;\n"});
}

TEST_F(Cleaver, CtrlFromVertexToVertexIsOneSplit)
{
    stripAndTool("optionVar -iv ZR_drawSplitMultiSlices 3");
    stroke({{228, 212}, {284, 268}}, "-ctrl");
    EXPECT_EQ(modellingTexts(), Strings{"polySplit -ch on -s 1 -ep 1 1 -ep 0 0;\n"});
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 8);
    EXPECT_EQ(mesh("mesh1Shape").numFaces(), 4);
    // A Ctrl press without a drag is a click.
    engine::clearJournal();
    stroke({{228, 212}}, "-ctrl");
    EXPECT_TRUE(modellingTexts().empty());
    EXPECT_EQ(litOverlayPixels(), 0u);
}

TEST_F(Cleaver, ParallelSlicesBetweenSnappedEnds)
{
    // From near the corner vertex 0 at (224, 208) to near vertex 7 at
    // (416, 272): Ctrl at the press snaps the start, Ctrl at the release
    // the end. The chain is walked from its last crossing, so the call's
    // start is the stroke's end; each record names the edge leaving its
    // vertex along the face boundary (edge 9 from vertex 7, edge 3 to vertex 0).
    struct Row {
        std::string pressFlags, releaseFlags;
        std::string text;
        int faces;
        Strings selectedAtExit;
    };
    const std::string head =
        "multiSliceSplit(\"mesh1Shape\", 3, 1, 1, {5, 1}, {2, 1}, {2, 1}, {6, 5}, {0.68125, 0.35625}, ";
    const std::vector<Row> rows = {
        {"-ctrl", "-ctrl", head + "9, 0, 3, 1);\n", 12, {"mesh1Shape.vtx[0]", "mesh1Shape.vtx[7:13]"}},
        {"-ctrl", "", head + "-1, -1, 3, 1);\n", 9, {"mesh1Shape.vtx[0]", "mesh1Shape.vtx[8:13]"}},
        {"", "-ctrl", head + "9, 0, -1, -1);\n", 9, {"mesh1Shape.vtx[7:13]"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pressFlags + " / " + row.releaseFlags);
        engine::resetSession();
        stripAndTool("optionVar -iv ZR_drawSplitMultiSlices 3");
        must("toolEvent -press " + std::string(row.pressFlags.empty() ? "230 240" : "226 210 ") + row.pressFlags);
        for (const char* at : {"260 221", "300 235", "340 248", "380 260"}) must(std::string("toolEvent -drag ") + at);
        must("toolEvent -release 412 270 " + row.releaseFlags);
        EXPECT_EQ(modellingTexts(), Strings{row.text});
        EXPECT_TRUE(hasMessage("Result: Performed a \"multiSliceSplit\"."));
        // Three cuts: three new vertices on each of edges 1 and 5; the cuts
        // fan out of each snapped corner, which then has four faces.
        EXPECT_EQ(mesh("mesh1Shape").numVertices(), 14);
        EXPECT_EQ(mesh("mesh1Shape").numFaces(), row.faces);
        EXPECT_EQ(facesAt(0), row.pressFlags.empty() ? 1 : 4);
        EXPECT_EQ(facesAt(7), row.releaseFlags.empty() ? 1 : 4);
        for (int v = 8; v < 14; ++v) EXPECT_NEAR(std::fabs(mesh("mesh1Shape").point(v).x), 0.5, 1e-12) << v;
        must("setToolTo $gSelect");
        EXPECT_EQ(value("ls -sl"), Value(row.selectedAtExit));
        must("undo");
        EXPECT_EQ(mesh("mesh1Shape").numVertices(), 8);
        EXPECT_EQ(mesh("mesh1Shape").numFaces(), 3);
    }
}

TEST_F(Cleaver, SnappedEndsWithNothingBetweenThemAreSkipped)
{
    // Ctrl from vertex 0 to vertex 5 (288, 272), the two ends of a chain
    // of its own; with three slices that chain has no edge to cut.
    struct Row {
        std::vector<Point> points;
        Strings texts;
        int vertices;
        Strings selectedAtExit;
    };
    const std::vector<Row> rows = {
        // Over face 1 and back: nothing else is crossed, so nothing is run,
        // no result is shown and no snapped vertex is selected at exit (the
        // exit's selection of nothing clears it).
        {{{226, 210}, {250, 230}, {275, 245}, {300, 250}, {326, 250}, {300, 262}, {286, 270}}, {}, 8, {}},
        // Out over the left border and back: only the border's chain is cut.
        {{{226, 210}, {250, 240}, {200, 250}, {180, 260}, {226, 268}, {286, 270}},
         {"multiSliceSplit(\"mesh1Shape\", 3, 1, 1, {3}, {4}, {4}, {0}, {0.41875}, -1, -1, -1, -1);\n"},
         11,
         {"mesh1Shape.vtx[0]", "mesh1Shape.vtx[5]", "mesh1Shape.vtx[8:10]"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.vertices);
        engine::resetSession();
        stripAndTool("optionVar -iv ZR_drawSplitMultiSlices 3");
        stroke(row.points, "-ctrl");
        EXPECT_EQ(modellingTexts(), row.texts);
        EXPECT_EQ(hasMessage("Result: Performed a \"multiSliceSplit\"."), !row.texts.empty());
        EXPECT_EQ(mesh("mesh1Shape").numVertices(), row.vertices);
        EXPECT_EQ(mesh("mesh1Shape").numFaces(), 3);
        must("setToolTo $gSelect");
        EXPECT_EQ(value("ls -sl"), Value(row.selectedAtExit));
    }
}

TEST_F(Cleaver, CtrlOffTheMeshDoesNotSnap)
{
    // A Ctrl release (and press) whose ray misses the mesh: an ordinary
    // stroke ending at the release point, no snapped vertex recorded.
    for (const char* flags : {"", "-ctrl"}) {
        SCOPED_TRACE(flags);
        engine::resetSession();
        stripAndTool();
        stroke(across(), flags, "-ctrl");
        EXPECT_EQ(modellingTexts(), Strings{"polySplit -ch on -s 1 -ep 8 0.5 -ep 5 0.5 -ep 1 0.5 -ep 3 0.5;\n"});
        EXPECT_EQ(mesh("mesh1Shape").numVertices(), 12);
        must("setToolTo $gSelect");
        EXPECT_EQ(value("ls -sl"), Value(Strings{"mesh1Shape.vtx[8:11]"}));
    }
}

TEST_F(Cleaver, LineModeCutFollowsTheMovedEndpoint)
{
    stripAndTool("optionVar -iv ZR_drawSplitSubdivisions 3");
    // A drawn segment along y = 250, a Shift release at (330, 280) that
    // starts a straight segment there, whose end is then dragged to (460, 210).
    must("toolEvent -press 180 250; toolEvent -drag 300 250; toolEvent -release 330 280 -shift");
    must("toolEvent -press 330 280 -shift; toolEvent -drag 400 230 -shift; toolEvent -drag 460 210 -shift");
    EXPECT_TRUE(modellingTexts().empty());
    must("toolEvent -release 460 210");
    Strings texts = modellingTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0],
              "polySplit -ch on -s 1 -ep 8 0.203125 -fp 2 1.171875 0 0.2187499999999778 -fp 2 0.828125 0 "
              "0.1249999999999778 -ep 5 0.453125 -fp 1 0.140625 0 -0.046875000000022204 -fp 1 -0.203125 0 "
              "-0.1250000000000222 -ep 1 0.65625 -fp 0 -0.828125 0 -0.1562500000000222 -fp 0 -1.171875 0 "
              "-0.1562500000000222 -ep 3 0.34375;\n");
    // The stroke curve runs where the line was drawn in the end, not
    // through (330, 280): every face point lies under the drawn line.
    const std::vector<Point> drawn = {{180, 250}, {300, 250}, {460, 210}};
    std::vector<FacePoint> points = facePoints(texts[0]);
    ASSERT_EQ(points.size(), 6u);
    for (size_t k = 0; k < points.size(); ++k) EXPECT_LE(pixelsFromStroke(points[k].at, drawn), 1.5) << k;
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 18);
    EXPECT_EQ(litOverlayPixels(), 0u);
}

TEST_F(Cleaver, MeshWithHistoryIsRefusedByTheHost)
{
    must("meshPlane -w 3 -h 1 -sx 3 -sy 1 -n source; move -a -ws 0 0 5 source");
    stripAndTool();
    must("connectAttr sourceShape.outMesh mesh1Shape.inMesh");
    engine::clearJournal();
    stroke(across());
    stroke(across(), "-button middle");
    EXPECT_EQ(modellingTexts().size(), 2u);
    const std::string refusal =
        "\"mesh1Shape\" takes its geometry from a connected inMesh: run bakeHistory on it before editing it.";
    Strings errors = messagesOf(engine::MessageKind::error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("polySplit: " + refusal), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("polySubdivideEdge: " + refusal), std::string::npos) << errors[1];
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 8);
    EXPECT_EQ(mesh("mesh1Shape").numFaces(), 3);
    EXPECT_EQ(value("getAttr -lock topCam.translate"), Value(0));
}

TEST_F(Cleaver, ClosedBandAroundACube)
{
    meshAndTool("meshCube -n mesh1");
    stroke({{250, 240}, {290, 240}, {330, 240}, {370, 240}, {390, 240}});
    EXPECT_EQ(modellingTexts(),
              Strings{"polySplit -ch on -s 1 -ep 6 0.5 -ep 4 0.5 -ep 10 0.5 -ep 11 0.5 -ep 6 0.5;\n"});
    EXPECT_TRUE(ran("closeCurve -ch 0 -ps 1 -rpo 1 -bb 0.5 -bki 0 -p 0.1 "));
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 12);
    EXPECT_EQ(mesh("mesh1Shape").numFaces(), 10);
}

TEST_F(Cleaver, ZigzagOverAFineGridIsOneOpenCut)
{
    // About a pixel a quad: the zigzag crosses rows back and forth, the
    // seed lies inside the chain and the chain's ends do not meet.
    meshAndTool("meshPlane -w 1 -h 1 -sx 52 -sy 52 -n mesh1", "optionVar -iv ZR_drawSplitMinSampleSize 1");
    std::vector<Point> points;
    for (int k = 0; k <= 6; ++k) points.push_back({290 + 9 * k, 238 + (k % 2) * 3});
    stroke(points);
    Strings texts = modellingTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("polySplit -ch on -s 1 -ep ", 0), 0u);
    EXPECT_FALSE(ran("closeCurve -ch 0 -ps 1 -rpo 1 -bb 0.5 -bki 0 -p 0.1 "));
    EXPECT_TRUE(messagesOf(engine::MessageKind::error).empty()) << messagesOf(engine::MessageKind::error).at(0);
    EXPECT_GT(mesh("mesh1Shape").numFaces(), 52 * 52);
}

TEST_F(Cleaver, SeparateChainsInOneText)
{
    meshAndTool("meshPlane -w 3 -h 3 -sx 3 -sy 3 -n mesh1");
    // Right over the upper row, out of the mesh, back over the lower row.
    std::vector<Point> points = across(200);
    for (Point p : std::vector<Point>{{460, 250}, {460, 300}}) points.push_back(p);
    for (int x = 420; x >= 180; x -= 40) points.push_back({x, 300});
    stroke(points);
    EXPECT_EQ(modellingTexts(),
              Strings{"polySplit -ch on -s 1 -ep 19 0.5625 -ep 17 0.4375 -ep 20 0.4375 -ep 22 0.4375;\n"
                      "polySplit -ch on -s 1 -ep 8 0.875 -ep 5 0.875 -ep 1 0.875 -ep 3 0.125;\n"});
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 24);
    EXPECT_EQ(mesh("mesh1Shape").numFaces(), 15);
    must("undo");
    EXPECT_EQ(mesh("mesh1Shape").numFaces(), 9);
}

TEST_F(Cleaver, ParallelSlices)
{
    stripAndTool("optionVar -iv ZR_drawSplitMultiSlices 3");
    stroke(across());
    EXPECT_EQ(modellingTexts(), Strings{"multiSliceSplit(\"mesh1Shape\", 3, 1, 1, {8, 5, 1, 3}, {3, 2, 1, 4}, "
                                        "{3, 2, 1, 0}, {7, 6, 5, 4}, {0.5, 0.5, 0.5, 0.5}, "
                                        "-1, -1, -1, -1);\n"});
    EXPECT_TRUE(hasMessage("Result: Performed a \"multiSliceSplit\"."));
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 20);
    EXPECT_EQ(mesh("mesh1Shape").numFaces(), 12);
}

TEST_F(Cleaver, MiddleButtonInsertsVertices)
{
    stripAndTool();
    stroke(across(230), "-button middle");
    EXPECT_EQ(modellingTexts(),
              Strings{"polySubdivideEdge -ch 1 -ws 0 -s 0 -dv 1 mesh1Shape.e[3] mesh1Shape.e[1] mesh1Shape.e[5] "
                      "mesh1Shape.e[8];\n"
                      "select -r `polyListComponentConversion -fe -tv \"mesh1Shape.e[3]\"`; select -d "
                      "mesh1Shape.vtx[4] mesh1Shape.vtx[0]; move -r -os 0 0 0.15625; "
                      "select -r `polyListComponentConversion -fe -tv \"mesh1Shape.e[1]\"`; select -d "
                      "mesh1Shape.vtx[1] mesh1Shape.vtx[5]; move -r -os -0 -0 0.15625; "
                      "select -r `polyListComponentConversion -fe -tv \"mesh1Shape.e[5]\"`; select -d "
                      "mesh1Shape.vtx[2] mesh1Shape.vtx[6]; move -r -os -0 -0 0.15625; "
                      "select -r `polyListComponentConversion -fe -tv \"mesh1Shape.e[8]\"`; select -d "
                      "mesh1Shape.vtx[3] mesh1Shape.vtx[7]; move -r -os -0 -0 0.15625; \n"
                      "select -r mesh1Shape;"});
    EXPECT_TRUE(hasMessage("Result: Performed a \"polySubdivideEdge\"."));
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 12);
    EXPECT_EQ(verticesAtZ(0.15625), 4);

    engine::resetSession();
    stripAndTool("optionVar -iv ZR_drawSplitMultiSlices 3");
    stroke(across(), "-button middle");
    EXPECT_EQ(modellingTexts(), Strings{"polySubdivideEdge -ch 1 -ws 0 -s 0 -dv 3 mesh1Shape.e[3] mesh1Shape.e[1] "
                                        "mesh1Shape.e[5] mesh1Shape.e[8];\nselect -r mesh1Shape;"});
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 20);
    EXPECT_EQ(mesh("mesh1Shape").numFaces(), 3);
}

TEST_F(Cleaver, SubdivisionsTakeFacePointsFromTheStroke)
{
    // A bent stroke through topCam: its face points follow the bend.
    const std::vector<Point> bent = {{180, 220}, {220, 230}, {260, 240}, {300, 250},
                                     {340, 260}, {380, 250}, {420, 240}, {460, 230}};
    // Along the strip as eyeCam sees it, from beyond its left end to beyond
    // its right end.
    std::vector<Point> along;
    for (int k = 0; k <= 7; ++k) along.push_back({240 + 25 * k, int(std::lround(280 - 12.83 * k))});
    struct Row {
        const char* camera;
        std::vector<Point> points;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"topCam", bent,
         "polySplit -ch on -s 1 -ep 8 0.515625 -fp 2 1.171875 0 -0.0937500000000222 -fp 2 0.828125 0 "
         "-0.1875000000000222 -ep 5 0.765625 -fp 1 0.171875 0 -0.2812500000000222 -fp 1 -0.171875 0 "
         "-0.1875000000000222 -ep 1 0.609375 -fp 0 -0.828125 0 -0.031250000000022204 -fp 0 -1.171875 0 "
         "0.062499999999977796 -ep 3 0.640625;\n"},
        {"eyeCam", along,
         "polySplit -ch on -s 1 -ep 8 0.5042095416276894 -fp 2 1.1783526321554287 0 0.01616007805017361 -fp 2 "
         "0.8466490630389591 8.881784197001252e-16 0.015887377883015752 -ep 5 0.5004906771344455 -fp 1 "
         "0.17373104213767832 0 0.015334158461402403 -fp 1 -0.16486936641253624 8.881784197001252e-16 "
         "0.016951752508655993 -ep 1 0.4790547798066595 -fp 0 -0.8186883091427184 0 0.04086592494015395 -fp 0 "
         "-1.1560024289631272 0 0.041034530422805915 -ep 3 0.5418933623503809;\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.camera);
        engine::resetSession();
        stripAndTool("optionVar -iv ZR_drawSplitSubdivisions 3; viewCamera " + std::string(row.camera));
        stroke(row.points);
        Strings texts = modellingTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], row.text);
        // Two face points in each of the three faces, each on the surface
        // (y = 0) inside its face, where the view shows the stroke.
        std::vector<FacePoint> points = facePoints(texts[0]);
        ASSERT_EQ(points.size(), 6u);
        for (size_t k = 0; k < points.size(); ++k) {
            const FacePoint& p = points[k];
            EXPECT_EQ(p.face, 2 - int(k / 2)) << k;
            EXPECT_NEAR(p.at.y, 0.0, 1e-9);
            EXPECT_GE(p.at.x, p.face - 1.5);
            EXPECT_LE(p.at.x, p.face - 0.5);
            EXPECT_LE(std::fabs(p.at.z), 0.5);
            EXPECT_LE(pixelsFromStroke(p.at, row.points), 1.5) << k;
        }
        EXPECT_EQ(mesh("mesh1Shape").numVertices(), 8 + 4 + 6);
        EXPECT_EQ(mesh("mesh1Shape").numFaces(), 6);
        EXPECT_EQ(value("ls -type nurbsCurve"), Value(Strings{}));  // the stroke curve is gone
    }
}

TEST_F(Cleaver, NewVerticesSelectedAtExit)
{
    for (int option : {1, 2}) {
        SCOPED_TRACE(option);
        engine::resetSession();
        stripAndTool("optionVar -iv ZR_drawSplitSelectNewVertsUponExit " + std::to_string(option));
        stroke(across(220));
        must("select -r mesh1");
        stroke(across(260));
        must("setToolTo $gSelect");
        EXPECT_EQ(value("ls -sl"), Value(Strings{option == 1 ? "mesh1Shape.vtx[12:15]" : "mesh1Shape.vtx[8:15]"}));
    }
    // Set up and left without a press: the selection stays.
    engine::resetSession();
    stripAndTool();
    must("setToolTo $gSelect");
    EXPECT_EQ(value("ls -sl"), Value(Strings{"mesh1"}));
}

// Events in an order a mouse does not send are ignored: nothing is cut, no
// stroke stays drawn, the camera is unlocked, and the next stroke cuts.
TEST_F(Cleaver, EventsOutOfOrderAreIgnored)
{
    for (const OutOfOrder& row : outOfOrderSequences({180, 240}, {460, 240})) {
        SCOPED_TRACE(row.events.front() + ", " + std::to_string(row.events.size()) + " events");
        engine::resetSession();
        stripAndTool();
        deliverDirectly(row.events);
        EXPECT_EQ(modellingTexts().size(), row.texts);
        EXPECT_EQ(litOverlayPixels(), 0u);
        EXPECT_EQ(value("getAttr -lock topCam.translate"), Value(0));
        const int vertices = mesh("mesh1Shape").numVertices();
        must("select -r mesh1");
        stroke(across(220));
        EXPECT_EQ(modellingTexts().size(), row.texts + 1);
        EXPECT_GT(mesh("mesh1Shape").numVertices(), vertices);
    }
}

// Options are read as they are set, their defaults when never set. Only a
// value the split cannot use warns, naming the variable, and the default is
// used (more than 1000 slices or subdivisions: 1000); a command that fails
// is never reported as performed.
TEST_F(Cleaver, OptionsAsTheToolReadsThem)
{
    // The stroke at y = 227 crosses the strip's vertical edges at 0.296875 or
    // 0.703125 of their length; snapped (with the offset 0.5, or to the
    // nearest of two intervals), at their middles.
    const struct {
        const char* options;
        const char* warning;
        bool atMiddles;
        const char* head = "polySplit -ch on -s 1 -ep ";  // how the text run starts
    } rows[] = {
        {"", "", false},
        // Every value but 0 snaps.
        {"optionVar -iv ZR_drawSplitEdgeSnapping 2", "", true},
        {"optionVar -iv ZR_drawSplitEdgeSnapping -1", "", true},
        // Type 2 with 2 intervals (or -2: the same steps) rounds to the middle;
        // 0 intervals cannot be used.
        {"optionVar -iv ZR_drawSplitEdgeSnapping 1 -iv ZR_drawSplitEdgeSnappingType 2", "", true},
        {"optionVar -iv ZR_drawSplitEdgeSnapping 1 -iv ZR_drawSplitEdgeSnappingType 2 "
         "-iv ZR_drawSplitEdgeSnappingIntervals -2",
         "", true},
        {"optionVar -iv ZR_drawSplitEdgeSnapping 1 -iv ZR_drawSplitEdgeSnappingType 2 "
         "-iv ZR_drawSplitEdgeSnappingIntervals 0",
         "ZR_drawSplitEdgeSnappingIntervals holds 0, which cannot be used; the default 2 is used.", true},
        // Sampling at every drag.
        {"optionVar -iv ZR_drawSplitMinSampleSize 0", "", false},
        {"optionVar -iv ZR_drawSplitMinSampleSize -5", "", false},
        {"optionVar -iv ZR_drawSplitSelectNewVertsUponExit 7", "", false},
        {"optionVar -iv ZR_drawSplitMultiSlices 3 -fv ZR_drawSplitMultiSliceDropoffPower -2", "", false,
         "multiSliceSplit(\"mesh1Shape\", 3, -2, 1, {"},
        // Slices and subdivisions: below 1 the default, above 1000 held to 1000.
        {"optionVar -iv ZR_drawSplitMultiSlices 1000", "", false, "multiSliceSplit(\"mesh1Shape\", 1000, 1, 1, {"},
        {"optionVar -iv ZR_drawSplitMultiSlices 1000000000",
         "ZR_drawSplitMultiSlices holds 1000000000, above 1000; 1000 is used.", false,
         "multiSliceSplit(\"mesh1Shape\", 1000, 1, 1, {"},
        {"optionVar -iv ZR_drawSplitMultiSlices -5",
         "ZR_drawSplitMultiSlices holds -5, below 1; the default 1 is used.", false},
        {"optionVar -iv ZR_drawSplitMultiSlices 0", "ZR_drawSplitMultiSlices holds 0, below 1; the default 1 is used.",
         false},
        {"optionVar -iv ZR_drawSplitSubdivisions 0",
         "ZR_drawSplitSubdivisions holds 0, below 1; the default 1 is used.", false},
        {"optionVar -iv ZR_drawSplitMultiSlices 2 -iv ZR_drawSplitSubdivisions 1001",
         "ZR_drawSplitSubdivisions holds 1001, above 1000; 1000 is used.", false,
         "multiSliceSplit(\"mesh1Shape\", 2, 1, 1000, {"},
        {"optionVar -iv ZR_drawSplitEdgeSnapping 1 -fv ZR_drawSplitEdgeSnappingOffset nan",
         "ZR_drawSplitEdgeSnappingOffset holds nan, not a finite number; the default 0.5 is used.", true},
        {"optionVar -iv ZR_drawSplitEdgeSnapping 1 -fv ZR_drawSplitEdgeSnappingOffset 1.5",
         "ZR_drawSplitEdgeSnappingOffset holds 1.5, outside 0 to 1", true},
        {"optionVar -sv ZR_drawSplitMultiSliceDropoffPower many",
         "ZR_drawSplitMultiSliceDropoffPower cannot be read as a number", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options);
        engine::resetSession();
        stripAndTool(row.options);
        stroke(across(227));
        Strings warnings = messagesOf(engine::MessageKind::warning);
        if (*row.warning) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].find(row.warning), 0u) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty()) << warnings[0];
        }
        EXPECT_TRUE(messagesOf(engine::MessageKind::error).empty());
        Strings texts = modellingTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_GT(mesh("mesh1Shape").numVertices(), 8);
        EXPECT_EQ(texts[0].rfind(row.head, 0), 0u) << texts[0].substr(0, 200);
        if (texts[0].rfind("polySplit", 0) != 0) continue;
        std::vector<double> params;
        for (size_t at = texts[0].find(" -ep "); at != std::string::npos; at = texts[0].find(" -ep ", at + 1)) {
            int edge = 0;
            double t = 0.0;
            ASSERT_EQ(std::sscanf(texts[0].c_str() + at, " -ep %d %lf", &edge, &t), 2);
            params.push_back(t);
        }
        for (double t : params) EXPECT_EQ(t == 0.5, row.atMiddles) << texts[0];
        EXPECT_EQ(params.size(), 4u) << texts[0];
    }
    // Splits the host refuses (a mesh with history) are not reported done;
    // the same strokes on a mesh of its own are.
    for (bool history : {true, false}) {
        SCOPED_TRACE(history ? "refused" : "done");
        engine::resetSession();
        must("meshPlane -w 3 -h 1 -sx 3 -sy 1 -n source; move -a -ws 0 0 5 source");
        stripAndTool("optionVar -iv ZR_drawSplitMultiSlices 2");
        if (history) must("connectAttr sourceShape.outMesh mesh1Shape.inMesh");
        stroke(across());
        stroke(across(), "-button middle");
        EXPECT_EQ(messagesOf(engine::MessageKind::error).size(), history ? 2u : 0u);
        EXPECT_EQ(hasMessage("Result: Performed a \"multiSliceSplit\"."), !history);
        EXPECT_EQ(hasMessage("Result: Performed a \"polySubdivideEdge\"."), !history);
    }
}

TEST_F(Cleaver, BadOptionsNeverCrash)
{
    for (const char* options :
         {"optionVar -iv ZR_drawSplitMultiSlices 0", "optionVar -iv ZR_drawSplitMultiSlices 1000000",
          "optionVar -iv ZR_drawSplitMinSampleSize -5",
          "optionVar -iv ZR_drawSplitEdgeSnapping 1 "
          "-iv ZR_drawSplitEdgeSnappingType 7"}) {
        SCOPED_TRACE(options);
        engine::resetSession();
        stripAndTool(options);
        stroke(across());
        stroke(across(), "-button middle");
        EXPECT_EQ(litOverlayPixels(), 0u);
    }
}

}  // namespace

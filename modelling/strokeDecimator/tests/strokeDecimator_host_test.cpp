// The strokeDecimator plug-in loaded in the host: registration, the option
// reset, the shared tool context (clicks, marquees, line mode, the camera
// lock, the overlay, snapping) and the reduce texts with the mesh after them.
#include "StrokeFixture.h"

#include <hevra/HString.h>

#include <cmath>
#include <cstdio>

using namespace strokeTest;

namespace {

class Decimator : public StrokeFixture {
protected:
    static void SetUpTestSuite() { loadPlugin("strokeDecimator"); }
    void SetUp() override
    {
        StrokeFixture::SetUp();
        loadPlugin("strokeDecimator");
    }
    // A 4 x 4 plane seen from topCam: vertex (i, j) (index 5 j + i) is on
    // screen at (320 + 64 (i - 2), 240 + 64 (j - 2)); the tool current and
    // the plane selected.
    void planeAndTool(const std::string& options = "")
    {
        must(
            "meshPlane -w 4 -h 4 -sx 4 -sy 4 -n mesh1; viewCamera topCam; strokeDecimatorContext; "
            "setToolTo strokeDecimatorContext1; select -r mesh1");
        if (!options.empty()) must(options);
        engine::clearJournal();
        engine::clearMessages();
    }
    // The vertical stroke x = 300 over the rows j = 1, 2 and 3: it crosses
    // the edges from vertex (2, j) (its vertex 0) to (1, j) at t = 0.3125.
    static std::vector<Point> downStroke() { return {{300, 150}, {300, 200}, {300, 250}, {300, 300}, {300, 340}}; }
    static std::string num(double v)
    {
        HString s;
        s += v;
        return s.str();
    }
    static std::vector<int> points(const geometry::Mesh& m)
    {
        std::vector<int> out;
        for (int v = 0; v < m.numVertices(); ++v) out.push_back(int(std::lround(m.point(v).x * 1000)));
        return out;
    }
};

const char* const kResetDefaults =
    "             optionVar -iv ZR_drawReduceMinSampleSize 25;"
    "             optionVar -iv ZR_drawReduceReductionType 1;"
    "             optionVar -iv ZR_drawReduceMergeVerticesAt 1;"
    "             optionVar -iv ZR_drawReduceEdgeSnappingWhen 1;"
    "             optionVar -iv ZR_drawReduceEdgeSnappingType 1;"
    "             optionVar -fv ZR_drawReduceEdgeSnappingOffset 0.5;"
    "             optionVar -iv ZR_drawReduceEdgeSnappingIntervals 2;"
    "             optionVar -iv ZR_drawReduceAutoBackfaceCulling 1;"
    "           ";

TEST_F(Decimator, Registration)
{
    engine::PluginRecord* p = engine::plugins().find("strokeDecimator");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->vendor, "Corlen|Stelvane Support Plugin");
    EXPECT_EQ(p->version, "4.0");
    EXPECT_EQ(p->apiVersion, "201600");
    EXPECT_EQ(value("strokeDecimatorContext"), Value("strokeDecimatorContext1"));
    EXPECT_EQ(value("contextInfo -c strokeDecimatorContext1"), Value("drawReduce"));

    // A failed registration prints its status and fails the load.
    std::string error;
    ASSERT_TRUE(engine::plugins().unload("strokeDecimator", &error)) << error;
    EXPECT_FALSE(run("strokeDecimatorContext").ok);
    hevra::hooks::arm("HFnPlugin::registerContextCommand", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(engine::plugins().load("strokeDecimator", nullptr, &error));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("registerContextCommand: "), std::string::npos) << err;
    hevra::hooks::disarmAll();
    EXPECT_FALSE(engine::plugins().isLoaded("strokeDecimator"));
    loadPlugin("strokeDecimator");
    EXPECT_TRUE(run("strokeDecimatorContext").ok);
}

// Run in edit mode once the first context exists, the command resets the
// options; making a context (the first one too) resets nothing.
TEST_F(Decimator, ResetWritesDefaultsInEditModeOnceTheFirstContextExists)
{
    must("strokeDecimatorContext other; strokeDecimatorContext -e other");
    EXPECT_FALSE(ran(kResetDefaults));
    EXPECT_EQ(value("optionVar -ex ZR_drawReduceMinSampleSize"), Value(0));
    must("optionVar -iv ZR_drawReduceReductionType 2");
    must("strokeDecimatorContext");  // strokeDecimatorContext1
    EXPECT_FALSE(ran(kResetDefaults));
    EXPECT_EQ(value("optionVar -q ZR_drawReduceReductionType"), Value(2));
    EXPECT_EQ(value("optionVar -ex ZR_drawReduceMinSampleSize"), Value(0));
    const std::vector<std::pair<const char*, Value>> defaults = {
        {"MinSampleSize", Value(25)},        {"ReductionType", Value(1)},       {"MergeVerticesAt", Value(1)},
        {"EdgeSnappingWhen", Value(1)},      {"EdgeSnappingType", Value(1)},    {"EdgeSnappingOffset", Value(0.5)},
        {"EdgeSnappingIntervals", Value(2)}, {"AutoBackfaceCulling", Value(1)},
    };
    must("optionVar -iv ZR_drawReduceMinSampleSize 3 -iv ZR_drawReduceReductionType 2");
    engine::clearJournal();
    must("strokeDecimatorContext -e other");
    for (auto& [name, v] : defaults) EXPECT_EQ(value(std::string("optionVar -q ZR_drawReduce") + name), v) << name;
    Strings texts = allTexts();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[1], "contextInfo -ex strokeDecimatorContext1");
    EXPECT_EQ(texts[2], kResetDefaults);
    const std::string window = texts[3];
    EXPECT_EQ(window.rfind("             if (`intSliderGrp -ex ZR_drawReduceMinSampleSizeIntSliderGrp`)"
                           "                intSliderGrp -e -value `optionVar -q ZR_drawReduceMinSampleSize` "
                           "ZR_drawReduceMinSampleSizeIntSliderGrp;             if (",
                           0),
              0u)
        << window;
    const std::string tail =
        "             deleteUI toolProperties;             toolPropertyWindow;"
        "             polyOptions -global -fullBack;           ";
    EXPECT_EQ(window.substr(window.size() - tail.size()), tail);
    EXPECT_NE(window.find("`floatSlider -ex ZR_drawReduceEdgeSnappingOffsetFloatSliderGrp`"), std::string::npos);
}

TEST_F(Decimator, ClickRunsNoCommandAndCtrlClickTogglesCulling)
{
    planeAndTool();
    stroke({{300, 200}});
    EXPECT_TRUE(modellingTexts().empty());
    EXPECT_EQ(value("ls -sl"), Value(Strings{"mesh1"}));
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 25);

    for (int expect : {3, 0}) {
        engine::clearMessages();
        engine::clearJournal();
        stroke({{300, 200}}, "-ctrl");
        EXPECT_TRUE(ran("setAttr mesh1Shape.bck " + std::to_string(expect)));
        EXPECT_EQ(value("getAttr mesh1Shape.bck"), Value(expect));
        EXPECT_TRUE(hasMessage(expect == 3 ? "Backface-culling is *ON* for current mesh.  *ONLY ONE* side of mesh "
                                             "will be reduced at a time."
                                           : "Backface-culling is *OFF* for current mesh.  *ALL* sides of mesh will "
                                             "be reduced simultaneously."));
    }
    // Ctrl with the middle button shows the vertices.
    engine::clearJournal();
    stroke({{300, 200}}, "-ctrl -button middle");
    EXPECT_TRUE(ran("polyOptions -r -dv true"));
    EXPECT_TRUE(modellingTexts().empty());
}

TEST_F(Decimator, MarqueeOverTwoMeshesWarns)
{
    must(
        "meshPlane -w 1 -h 1 -n a; move -a -ws -2 0 0 a; meshPlane -w 1 -h 1 -n b; move -a -ws 2 0 0 b; "
        "viewCamera topCam; strokeDecimatorContext; setToolTo strokeDecimatorContext1; select -cl");
    engine::clearMessages();
    stroke({{100, 200}, {400, 220}, {500, 280}});
    EXPECT_TRUE(
        hasMessage("Only *ONE* poly surface can be reduced at a time!  Please re-select a \"single\" poly "
                   "surface."));
    EXPECT_EQ(value("ls -sl").stringArray().size(), 2u);
    EXPECT_TRUE(modellingTexts().empty());
    // A press without a drag selects what is under it.
    stroke({{192, 240}});
    EXPECT_EQ(value("ls -sl"), Value(Strings{"a"}));
    EXPECT_EQ(litOverlayPixels(), 0u);
}

TEST_F(Decimator, CollapseAtTheCrossing)
{
    planeAndTool();
    stroke(downStroke());
    const std::string expected =
        "polyMoveVertex;\n"
        "setAttr mesh1Shape.pt[7] -0.3125 0 0; setAttr mesh1Shape.pt[6] 0.6875 -0 -0; "
        "setAttr mesh1Shape.pt[12] -0.3125 0 0; setAttr mesh1Shape.pt[11] 0.6875 -0 -0; "
        "setAttr mesh1Shape.pt[17] -0.3125 0 0; setAttr mesh1Shape.pt[16] 0.6875 -0 -0; \n"
        "select -r mesh1Shape.e[6] mesh1Shape.e[17] mesh1Shape.e[26];\n"
        "polyCollapseEdge -ch on;\n"
        "select -r mesh1Shape;\n"
        "print \"// Result: Performed a polyCollapseEdge.\\n\"";
    EXPECT_EQ(modellingTexts(), Strings{expected});
    const geometry::Mesh& m = mesh("mesh1Shape");
    EXPECT_EQ(m.numVertices(), 22);
    int atCrossing = 0;
    for (int v = 0; v < m.numVertices(); ++v) atCrossing += std::fabs(m.point(v).x + 0.3125) < 1e-9;
    EXPECT_EQ(atCrossing, 3);
    EXPECT_NE(output.find("// Result: Performed a polyCollapseEdge."), std::string::npos);
    // One undo step, named as the other stroke tool names its steps, gives
    // the mesh back.
    EXPECT_EQ(engine::undoQueue().back(), "strokeDecimatorContext1 release");
    must("undo");
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 25);
    EXPECT_EQ(points(mesh("mesh1Shape")), [] {
        std::vector<int> xs;
        for (int j = 0; j <= 4; ++j)
            for (int i = 0; i <= 4; ++i) xs.push_back((i - 2) * 1000);
        return xs;
    }());
}

// A stroke drawn on the pixels of z = 0.25 (y = 224, 16 pixels above the
// middle row) collapses the edges it crosses exactly there: the view puts
// each vertex on its nearest pixel, however the top camera's turn rounds.
TEST_F(Decimator, ACollapseLandsWhereTheStrokeWasDrawn)
{
    planeAndTool();
    stroke({{200, 224}, {250, 224}, {300, 224}, {350, 224}, {400, 224}, {440, 224}});
    const geometry::Mesh& m = mesh("mesh1Shape");
    ASSERT_EQ(m.numVertices(), 22);
    int onTheStroke = 0;
    for (int v = 0; v < m.numVertices(); ++v) onTheStroke += m.point(v).z == 0.25;
    EXPECT_EQ(onTheStroke, 3);
}

TEST_F(Decimator, CtrlSegmentsCollapseAtTheMiddle)
{
    planeAndTool();
    // The first segment is drawn with Ctrl (snapped to 0.5), the others not.
    must("toolEvent -press 300 150 -ctrl");
    EXPECT_TRUE(hasMessage("\"Edge-Snapping\" turned *ON* for next edges drawn over."));
    must("toolEvent -drag 300 200 -ctrl");
    must("toolEvent -drag 300 250");
    EXPECT_TRUE(hasMessage("\"Edge-Snapping\" turned *OFF* for next edges drawn over."));
    must("toolEvent -drag 300 300; toolEvent -drag 300 340; toolEvent -release 300 340");
    Strings texts = modellingTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("setAttr mesh1Shape.pt[7] -0.5 0 0; setAttr mesh1Shape.pt[6] 0.5 -0 -0; "
                            "setAttr mesh1Shape.pt[12] -0.3125 0 0;"),
              std::string::npos)
        << texts[0];
    const geometry::Mesh& m = mesh("mesh1Shape");
    int atMiddle = 0;
    for (int v = 0; v < m.numVertices(); ++v) atMiddle += std::fabs(m.point(v).x + 0.5) < 1e-9;
    EXPECT_EQ(atMiddle, 1);
}

TEST_F(Decimator, SnappingTable)
{
    // One segment over the edge from vertex 7 to 6 at t = 0.3125, always
    // snapped: the offset of vertex 7 is -p.
    struct Row {
        std::string options;
        double p;
        bool error;
    };
    const std::vector<Row> rows = {
        {"-iv ZR_drawReduceEdgeSnappingType 1 -fv ZR_drawReduceEdgeSnappingOffset 0.5", 0.5, false},
        {"-iv ZR_drawReduceEdgeSnappingType 1 -fv ZR_drawReduceEdgeSnappingOffset 0.25", 0.25, false},
        {"-iv ZR_drawReduceEdgeSnappingType 2 -iv ZR_drawReduceEdgeSnappingIntervals 2", 0.5, false},
        {"-iv ZR_drawReduceEdgeSnappingType 2 -iv ZR_drawReduceEdgeSnappingIntervals 4", 0.25, false},
        // 0 intervals cannot be used: the default 2 (with a warning).
        {"-iv ZR_drawReduceEdgeSnappingType 2 -iv ZR_drawReduceEdgeSnappingIntervals 0", 0.5, false},
        // -3: floor(-3 t + 0.5) / -3 = 1/3, the same step as with 3.
        {"-iv ZR_drawReduceEdgeSnappingType 2 -iv ZR_drawReduceEdgeSnappingIntervals -3", 1.0 / 3.0, false},
        {"-iv ZR_drawReduceEdgeSnappingType 2 -iv ZR_drawReduceEdgeSnappingIntervals 3", 1.0 / 3.0, false},
        {"-iv ZR_drawReduceEdgeSnappingType 7", 0.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options);
        engine::resetSession();
        planeAndTool("optionVar -iv ZR_drawReduceEdgeSnappingWhen 2 " + row.options);
        stroke({{300, 150}, {300, 200}});
        Strings texts = modellingTexts();
        ASSERT_EQ(texts.size(), 1u);
        std::string start = "polyMoveVertex;\nsetAttr mesh1Shape.pt[7] " + num(-row.p) + " 0 0; ";
        EXPECT_EQ(texts[0].rfind(start, 0), 0u) << texts[0];
        EXPECT_EQ(messagesOf(engine::MessageKind::error) == Strings{"INVALID \"EDGE-SNAPPING TYPE\"!"}, row.error);
        EXPECT_EQ(texts[0].find("nan"), std::string::npos);
    }
}

TEST_F(Decimator, MergeAtTheSurfacePointUnderTheRelease)
{
    planeAndTool();
    stroke({{300, 150}, {300, 200}, {300, 250}}, "-button middle");
    const std::string expected =
        "select -r mesh1Shape.vtx[7] mesh1Shape.vtx[6] mesh1Shape.vtx[12] mesh1Shape.vtx[11];\n"
        "move -a -ws -0.3125 0 -0.15625";
    const std::string operation =
        ";\npolyMergeVertex -d 1000000 -ch on;\n"
        "select -r mesh1Shape;\n"
        "print \"// Result: Performed a polyMergeVert.\\n\"";
    Strings texts = modellingTexts();
    ASSERT_EQ(texts.size(), 1u);
    // The pick ray goes through the centre of pixel (300, 250).
    EXPECT_EQ(texts[0].rfind(expected, 0), 0u) << texts[0];
    EXPECT_EQ(texts[0].substr(texts[0].size() - operation.size()), operation);
    const geometry::Mesh& m = mesh("mesh1Shape");
    EXPECT_EQ(m.numVertices(), 22);
    int moved = 0;
    for (int v = 0; v < m.numVertices(); ++v) moved += std::fabs(m.point(v).x + 0.3125) < 1e-9;
    EXPECT_EQ(moved, 1);

    // Without the move: merged where they are.
    engine::resetSession();
    planeAndTool("optionVar -iv ZR_drawReduceMergeVerticesAt 0");
    stroke({{300, 150}, {300, 200}, {300, 250}}, "-button middle");
    texts = modellingTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].find("move"), std::string::npos);
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 22);

    // Ctrl: only the nearer end, not snapped.
    engine::resetSession();
    planeAndTool();
    stroke({{300, 150}, {300, 200}, {300, 250}}, "-button middle -ctrl");
    texts = modellingTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("select -r mesh1Shape.vtx[7] mesh1Shape.vtx[12];\n", 0), 0u) << texts[0];
}

TEST_F(Decimator, DeleteEdgesAndVertices)
{
    struct Row {
        std::string flags;
        std::string select, operation;
        int vertices, faces;
    };
    const std::vector<Row> rows = {
        {"", "select -r mesh1Shape.e[6] mesh1Shape.e[17];\n",
         "polyDelEdge -ch on -cv off;\nselect -r mesh1Shape;\nprint \"// Result: Performed a polyDelEdge.\\n\"", 25,
         14},
        {"-button middle", "select -r mesh1Shape.e[6] mesh1Shape.e[17];\n",
         "polyDelEdge -ch on -cv on;\nselect -r mesh1Shape;\nprint \"// Result: Performed a polyDelEdge.\\n\"", 25, 14},
        {"-ctrl", "select -r mesh1Shape.vtx[7] mesh1Shape.vtx[12];\n",
         "polyDelVertex -ch on;\nselect -r mesh1Shape;\nprint \"// Result: Performed a polyDelVertex.\\n\"", -1, -1},
        {"-ctrl -button middle", "select -r mesh1Shape.vtx[7] mesh1Shape.vtx[12];\n",
         "polyDeleteVertex;\nselect -r mesh1Shape;\nprint \"// Result: Performed a polyDelVertex.\\n\"", -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        engine::resetSession();
        planeAndTool("optionVar -iv ZR_drawReduceReductionType 2");
        stroke({{300, 150}, {300, 200}, {300, 250}}, row.flags);
        Strings texts = modellingTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], row.select + row.operation);
        if (row.vertices >= 0) {
            EXPECT_EQ(mesh("mesh1Shape").numFaces(), row.faces);
        }
        must("undo");
        EXPECT_EQ(mesh("mesh1Shape").numFaces(), 16);
    }
}

TEST_F(Decimator, DeletionDropsSnappingAtTheFirstDrag)
{
    // Ctrl at the release deletes the end of each crossed edge nearer its
    // crossing: vertex 0 (7, 12) at the crossing t = 0.3125, vertex 1
    // (6, 11) when snapped to 0.5. A Ctrl press shows the snapping line,
    // but the first drag turns snapping off without a word, and Ctrl held
    // or let go during the drag says nothing.
    struct Row {
        int when;
        Strings pressMessages;
        std::string select;
    };
    const std::vector<Row> rows = {
        {1,
         {"\"Edge-Snapping\" turned *ON* for next edges drawn over."},
         "select -r mesh1Shape.vtx[7] mesh1Shape.vtx[12];\n"},
        {2, {}, "select -r mesh1Shape.vtx[6] mesh1Shape.vtx[11];\n"},  // always snapped
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.when);
        engine::resetSession();
        planeAndTool("optionVar -iv ZR_drawReduceReductionType 2 -iv ZR_drawReduceEdgeSnappingWhen " +
                     std::to_string(row.when));
        must("toolEvent -press 300 150 -ctrl");
        EXPECT_EQ(messagesOf(engine::MessageKind::info), row.pressMessages);
        engine::clearMessages();
        must("toolEvent -drag 300 200 -ctrl; toolEvent -drag 300 250; toolEvent -drag 300 300 -ctrl");
        EXPECT_TRUE(engine::messages().empty()) << engine::messages().front().text;
        must("toolEvent -release 300 300 -ctrl");
        EXPECT_EQ(
            modellingTexts(),
            Strings{
                row.select +
                "polyDelVertex -ch on;\nselect -r mesh1Shape;\nprint \"// Result: Performed a polyDelVertex.\\n\""});
    }
}

TEST_F(Decimator, MeshWithHistoryIsRefusedByTheHost)
{
    must("meshPlane -w 4 -h 4 -sx 4 -sy 4 -n source; move -a -ws 0 0 9 source");
    planeAndTool();
    must("connectAttr sourceShape.outMesh mesh1Shape.inMesh");
    engine::clearJournal();
    engine::clearMessages();
    stroke(downStroke());
    Strings errors = messagesOf(engine::MessageKind::error);
    ASSERT_EQ(errors.size(), 1u);
    // The first statement that edits the mesh (an offset) is refused.
    EXPECT_NE(
        errors[0].find("setAttr: \"mesh1Shape\" takes its geometry from a connected inMesh: run bakeHistory on it "
                       "before editing it."),
        std::string::npos)
        << errors[0];
    EXPECT_EQ(output.find("Performed"), std::string::npos);
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 25);
    EXPECT_EQ(points(mesh("mesh1Shape")), points(mesh("sourceShape")));
    EXPECT_EQ(value("getAttr mesh1Shape.pt[7]"), Value(std::vector<double>{0, 0, 0}));
}

TEST_F(Decimator, LineModeKeepsTheStrokeAndTheCameraLock)
{
    planeAndTool();
    must("toolEvent -press 300 150; toolEvent -drag 300 200");
    EXPECT_GT(litOverlayPixels(), 40u);
    EXPECT_EQ(value("getAttr -lock topCam.translate"), Value(1));
    must("toolEvent -release 300 200 -shift");
    EXPECT_TRUE(
        hasMessage("\"Line Mode\" invoked.  Please continue pressing and dragging to place the new "
                   "segment's endpoint."));
    EXPECT_TRUE(modellingTexts().empty());
    EXPECT_EQ(value("getAttr -lock topCam.translate"), Value(1));
    EXPECT_EQ(value("getAttr -lock topCam.rotate"), Value(1));
    // The next press without Shift ends line mode and the stroke goes on.
    must("toolEvent -press 300 200");
    EXPECT_TRUE(hasMessage("\"Line Mode\" ended."));
    must("toolEvent -drag 300 250; toolEvent -release 300 250");
    Strings texts = modellingTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("select -r mesh1Shape.e[6] mesh1Shape.e[17];"), std::string::npos) << texts[0];
    EXPECT_EQ(value("getAttr -lock topCam.translate"), Value(0));
    EXPECT_EQ(litOverlayPixels(), 0u);
}

TEST_F(Decimator, DeleteActionMidStrokeAndTheUsersOwnLock)
{
    planeAndTool();
    must("toolEvent -press 300 150; toolEvent -drag 300 200");
    EXPECT_GT(litOverlayPixels(), 0u);
    must("toolEvent -delete");
    EXPECT_EQ(litOverlayPixels(), 0u);
    EXPECT_EQ(value("getAttr -lock topCam.translate"), Value(0));
    EXPECT_EQ(value("getAttr -lock topCam.rotate"), Value(0));
    must("toolEvent -release 300 200");
    EXPECT_TRUE(modellingTexts().empty());
    // The mesh is the selection again, not the edges the stroke picked.
    EXPECT_EQ(value("ls -sl").toStringArray(), Strings{"mesh1Shape"});

    // A lock the user set stays after a stroke; a tool switch with no press
    // unlocks nothing.
    engine::clearJournal();
    must("setToolTo $gSelect; setToolTo strokeDecimatorContext1");
    for (const std::string& t : allTexts()) EXPECT_EQ(t.find("setAttr -lock 0"), std::string::npos) << t;
    must("setAttr -lock 1 topCam.rotate; select -r mesh1");
    stroke(downStroke());
    EXPECT_EQ(value("getAttr -lock topCam.rotate"), Value(1));
    EXPECT_EQ(value("getAttr -lock topCam.translate"), Value(0));
    EXPECT_TRUE(ran("setAttr -lock 0 topCam.translate"));
}

TEST_F(Decimator, OverlayHoldsTheStripDuringADragOnly)
{
    planeAndTool();
    must("toolEvent -press 300 150");
    EXPECT_EQ(litOverlayPixels(), 0u);
    must("toolEvent -drag 300 200");
    size_t one = litOverlayPixels();
    EXPECT_GE(one, 50u);
    must("toolEvent -drag 300 250");
    EXPECT_GE(litOverlayPixels(), one + 40);
    must("toolEvent -release 300 250");
    EXPECT_EQ(litOverlayPixels(), 0u);
}

// Events in an order a mouse does not send are ignored: nothing is reduced,
// no stroke stays drawn, the camera is unlocked, and the next stroke reduces.
TEST_F(Decimator, EventsOutOfOrderAreIgnored)
{
    for (const OutOfOrder& row : outOfOrderSequences({300, 150}, {300, 340})) {
        SCOPED_TRACE(row.events.front() + ", " + std::to_string(row.events.size()) + " events");
        engine::resetSession();
        planeAndTool();
        deliverDirectly(row.events);
        EXPECT_EQ(modellingTexts().size(), row.texts);
        EXPECT_EQ(litOverlayPixels(), 0u);
        EXPECT_EQ(value("getAttr -lock topCam.translate"), Value(0));
        must("select -r mesh1");
        stroke(downStroke());
        EXPECT_EQ(modellingTexts().size(), row.texts + 1);
    }
}

// Options are read as they are set, their defaults when never set (also
// when set before the first context was made). Only a value the tool cannot
// use warns, naming the variable, and the default is used. The minimum
// sample size shows in a stroke of 4-pixel drags, 20 pixels long, over the
// edge at x = 320: with 25 it stays one sample, a click; with 7 every other
// drag is a sample, with 1, 0 or less every drag, and the edge collapses.
TEST_F(Decimator, OptionsAsTheToolReadsThem)
{
    std::vector<Point> shortStroke;
    for (int x = 310; x <= 330; x += 4) shortStroke.push_back({x, 270});
    const struct {
        const char* options;
        bool beforeTheTool;
        const char* warning;
        bool collapses;
    } rows[] = {
        {"", false, "", false},
        {"optionVar -iv ZR_drawReduceMinSampleSize 7", true, "", true},
        {"optionVar -iv ZR_drawReduceMinSampleSize 0", false, "", true},
        {"optionVar -iv ZR_drawReduceMinSampleSize -5", false, "", true},
        {"optionVar -iv ZR_drawReduceMinSampleSize 0 -iv ZR_drawReduceEdgeSnappingIntervals 0", false,
         "ZR_drawReduceEdgeSnappingIntervals holds 0, which cannot be used; the default 2 is used.", true},
        {"optionVar -iv ZR_drawReduceMinSampleSize 1 -fv ZR_drawReduceEdgeSnappingOffset 1e999", true,
         "ZR_drawReduceEdgeSnappingOffset holds 1e999, not a finite number; the default 0.5 is used.", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options);
        engine::resetSession();
        if (row.beforeTheTool) must(row.options);
        planeAndTool(row.beforeTheTool ? "" : row.options);
        stroke(shortStroke);
        Strings warnings = messagesOf(engine::MessageKind::warning);
        if (*row.warning) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], row.warning);
        } else {
            EXPECT_TRUE(warnings.empty()) << warnings[0];
        }
        EXPECT_EQ(modellingTexts().size(), row.collapses ? 1u : 0u);
    }
    // An offset outside 0 to 1 places the meeting point beyond the edge's
    // end: with 1.5 (Ctrl: snapped) vertex 7 moves by 1.5 edges, vertex 6
    // by half an edge the same way.
    engine::resetSession();
    planeAndTool("optionVar -fv ZR_drawReduceEdgeSnappingOffset 1.5");
    stroke(downStroke(), "-ctrl");
    EXPECT_TRUE(messagesOf(engine::MessageKind::warning).empty());
    Strings texts = modellingTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("setAttr mesh1Shape.pt[7] -1.5 0 0; setAttr mesh1Shape.pt[6] -0.5 0 0;"), std::string::npos)
        << texts[0];
}

TEST_F(Decimator, BadOptionsNeverCrash)
{
    planeAndTool("optionVar -iv ZR_drawReduceMinSampleSize -5 -iv ZR_drawReduceReductionType 9");
    stroke(downStroke());
    Strings texts = modellingTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "select -r mesh1Shape.vtx[7] mesh1Shape.vtx[12] mesh1Shape.vtx[17];\n\nselect -r mesh1Shape");
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 25);
}

}  // namespace

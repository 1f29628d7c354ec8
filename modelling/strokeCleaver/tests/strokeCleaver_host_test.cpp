// The strokeCleaver plug-in loaded in the host: registration, the option
// reset and the split texts with the mesh after them: strips, snapped ends,
// closed bands, separate chains, parallel slices, inserted vertices, face
// points from the stroke curve and the new vertices selected at exit.
#include "StrokeFixture.h"

#include <cmath>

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
    EXPECT_EQ(value("optionVar -ex ZR_drawSplitMultiSlices"), Value(0));
    engine::clearJournal();
    must("strokeCleaverContext");
    Strings texts = allTexts();
    ASSERT_EQ(texts.size(), 5u);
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

TEST_F(Cleaver, StrokeAcrossAStrip)
{
    stripAndTool();
    stroke(across());
    EXPECT_EQ(modellingTexts(),
              Strings{"polySplit -ch on -s 1 -ep 8 0.515625 -ep 5 0.515625 -ep 1 0.515625 -ep 3 0.484375;\n"});
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 12);
    EXPECT_EQ(mesh("mesh1Shape").numFaces(), 6);
    // The new vertices lie on the stroke's row of pixels.
    EXPECT_EQ(verticesAtZ(-1.0 / 64), 4);
    EXPECT_EQ(litOverlayPixels(), 0u);
    must("undo");
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 8);
    EXPECT_EQ(mesh("mesh1Shape").numFaces(), 3);
}

TEST_F(Cleaver, OneCrossingStillSendsItsEdgePoint)
{
    stripAndTool();
    stroke({{270, 240}, {310, 240}});
    EXPECT_EQ(modellingTexts(), Strings{"polySplit -ch on -s 1 -ep 1 0.515625;\n"});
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

TEST_F(Cleaver, ClosedBandAroundACube)
{
    meshAndTool("meshCube -n mesh1");
    stroke({{250, 240}, {290, 240}, {330, 240}, {370, 240}, {390, 240}});
    EXPECT_EQ(modellingTexts(), Strings{"polySplit -ch on -s 1 -ep 6 0.484375 -ep 4 0.515625 -ep 10 0.484375 -ep 11 "
                                        "0.515625 -ep 6 0.484375;\n"});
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
              Strings{"polySplit -ch on -s 1 -ep 19 0.546875 -ep 17 0.453125 -ep 20 0.453125 -ep 22 0.453125;\n"
                      "polySplit -ch on -s 1 -ep 8 0.890625 -ep 5 0.890625 -ep 1 0.890625 -ep 3 0.109375;\n"});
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
                                        "{3, 2, 1, 0}, {7, 6, 5, 4}, {0.515625, 0.515625, 0.515625, 0.484375}, "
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
                      "mesh1Shape.vtx[4] mesh1Shape.vtx[0]; move -r -os 0 0 0.140625; "
                      "select -r `polyListComponentConversion -fe -tv \"mesh1Shape.e[1]\"`; select -d "
                      "mesh1Shape.vtx[1] mesh1Shape.vtx[5]; move -r -os -0 -0 0.140625; "
                      "select -r `polyListComponentConversion -fe -tv \"mesh1Shape.e[5]\"`; select -d "
                      "mesh1Shape.vtx[2] mesh1Shape.vtx[6]; move -r -os -0 -0 0.140625; "
                      "select -r `polyListComponentConversion -fe -tv \"mesh1Shape.e[8]\"`; select -d "
                      "mesh1Shape.vtx[3] mesh1Shape.vtx[7]; move -r -os -0 -0 0.140625; \n"
                      "select -r mesh1Shape;"});
    EXPECT_TRUE(hasMessage("Result: Performed a \"polySubdivideEdge\"."));
    EXPECT_EQ(mesh("mesh1Shape").numVertices(), 12);
    EXPECT_EQ(verticesAtZ(0.140625), 4);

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
    for (const char* camera : {"topCam", "eyeCam"}) {
        SCOPED_TRACE(camera);
        engine::resetSession();
        stripAndTool("optionVar -iv ZR_drawSplitSubdivisions 3; viewCamera " + std::string(camera));
        // A bent stroke: its face points follow the bend.
        std::vector<Point> points = {{180, 220}, {220, 230}, {260, 240}, {300, 250},
                                     {340, 260}, {380, 250}, {420, 240}, {460, 230}};
        if (std::string(camera) == "eyeCam") {
            // Over the strip as eyeCam sees it.
            points.clear();
            for (int x = 100; x <= 560; x += 30) points.push_back({x, 240 + (x - 320) / 20});
        }
        stroke(points);
        Strings texts = modellingTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].rfind("polySplit -ch on -s 1 -ep ", 0), 0u) << texts[0];
        // Two face points in each face between two edge points.
        auto count = [&](const char* flag) {
            int n = 0;
            for (size_t at = texts[0].find(flag); at != std::string::npos; at = texts[0].find(flag, at + 1)) ++n;
            return n;
        };
        int edgePoints = count(" -ep "), facePoints = count(" -fp ");
        EXPECT_GE(edgePoints, 2);
        EXPECT_EQ(facePoints, 2 * (edgePoints - 1)) << texts[0];
        EXPECT_EQ(mesh("mesh1Shape").numVertices(), 8 + edgePoints + facePoints);
        EXPECT_EQ(value("ls -type nurbsCurve"), Value(Strings{}));  // the stroke curve is gone
    }
    // Through topCam the face points are where the stroke curve passes.
    engine::resetSession();
    stripAndTool("optionVar -iv ZR_drawSplitSubdivisions 3");
    stroke({{180, 220}, {220, 230}, {260, 240}, {300, 250}, {340, 260}, {380, 250}, {420, 240}, {460, 230}});
    EXPECT_NE(modellingTexts().at(0).find("-ep 8 0.53125 -fp 2 1.1796875 0 -0.1015625"), std::string::npos)
        << modellingTexts().at(0);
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

// The strokeDecimator plug-in loaded in the host: registration, the option
// reset, the shared tool context (clicks, marquees, line mode, the camera
// lock, the overlay, snapping) and the reduce texts with the mesh after them.
#include "StrokeFixture.h"

#include <cmath>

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
    // screen at (320 + 64 (i - 2), 240 + 64 (j - 2)); the tool current.
    void planeAndTool()
    {
        must("meshPlane -w 4 -h 4 -sx 4 -sy 4 -n mesh1; viewCamera topCam; strokeDecimatorContext; "
             "setToolTo strokeDecimatorContext1; select -r mesh1");
        engine::clearJournal();
        engine::clearMessages();
    }
};

TEST_F(Decimator, Explore)
{
    planeAndTool();
    stroke({{300, 150}, {300, 200}, {300, 250}, {300, 300}, {300, 340}});
    for (auto& t : allTexts()) std::printf("[%s]\n", t.c_str());
    for (auto& m : engine::messages()) std::printf("msg %s\n", m.text.c_str());
    std::printf("verts %d\n", mesh("mesh1Shape").numVertices());
}

}  // namespace

// The strokeCleaver plug-in loaded in the host: registration, the option
// reset and the split texts with the mesh after them.
#include "StrokeFixture.h"

#include <cmath>
#include <cstdio>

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
    // A plane seen from topCam, 64 pixels a unit, its middle at (320, 240);
    // the tool current and the plane selected.
    void planeAndTool(const std::string& plane, const std::string& options = "")
    {
        must(plane + "; viewCamera topCam; strokeCleaverContext; setToolTo strokeCleaverContext1; select -r mesh1");
        if (!options.empty()) must(options);
        engine::clearJournal();
        engine::clearMessages();
    }
};

TEST_F(Cleaver, Explore)
{
    planeAndTool("meshPlane -w 3 -h 1 -sx 3 -sy 1 -n mesh1");
    stroke({{100, 230}, {150, 230}, {200, 235}, {250, 240}, {300, 240}, {350, 245}, {400, 245}, {450, 250}, {540, 250}});
    for (auto& t : allTexts()) std::printf("[%s]\n", t.c_str());
    for (auto& m : engine::messages()) std::printf("msg %s\n", m.text.c_str());
    std::printf("verts %d faces %d\n", mesh("mesh1Shape").numVertices(), mesh("mesh1Shape").numFaces());
}

}  // namespace

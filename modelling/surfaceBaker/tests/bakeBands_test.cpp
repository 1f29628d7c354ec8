// The normal bake on several threads draws the bytes of the bake on one:
// faces whose uvs overlap (the later wins), faces reaching past the image,
// faces missing a uv, bands of one row.
#include "bakeBands.h"

#include "testing/SessionFixture.h"

#include <hevra/HFnMesh.h>
#include <hevra/HFnTransform.h>
#include <hevra/HItMeshPolygon.h>
#include <hevra/HQuaternion.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

class BakeBands : public hevra::testing::SessionTest {
protected:
    // `count` convex faces of 3 to 7 corners, each with points and uvs of
    // its own, scattered over the uv square so that many overlap; about
    // one in twenty misses a uv; every other edge soft; the transform
    // turned and stretched.
    static HDagPath makeSoup(int count, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(0, 1);
        HPointArray points;
        HFloatArray us, vs;
        HIntArray counts, ids, uvIds;
        for (int f = 0; f < count; ++f) {
            const int n = 3 + static_cast<int>(unit(random) * 5);
            const double cx = unit(random), cy = unit(random), r = 0.01 + 0.1 * std::pow(unit(random), 3);
            const double turn = 6.28 * unit(random);
            const bool missing = unit(random) < 0.05;
            counts.append(n);
            for (int k = 0; k < n; ++k) {
                const double a = turn + 6.283185307179586 * k / n;
                const double x = cx + r * std::cos(a), y = cy + 1.3 * r * std::sin(a);
                ids.append(static_cast<int>(points.length()));
                points.append(HPoint(x, y, 0.2 * unit(random)));
                uvIds.append(missing && k == 1 ? -1 : static_cast<int>(us.length()));
                us.append(static_cast<float>(x));
                vs.append(static_cast<float>(y));
            }
        }
        HFnMesh fn;
        const HObject t = fn.create(static_cast<int>(points.length()), count, points, counts, ids);
        EXPECT_TRUE(fn.setUVs(us, vs));
        EXPECT_TRUE(fn.assignUVs(counts, uvIds));
        for (int e = 0; e < fn.numEdges(); e += 2) fn.setEdgeSmoothing(e, true);
        const double scale[3] = {1.5, 0.25, 2};
        HFnTransform(t).setScale(scale);
        HFnTransform(t).setRotation(HQuaternion(-0.7, HVector(0.2, 1, 0.4)));
        return fn.dagPath();
    }

    // The image baked with `threads` threads.
    static std::vector<unsigned char> bake(const HItMeshPolygonReader& faces, const bake::ScreenMap& map, int width,
                                           int height, unsigned threads)
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 7);
        bake::ImageScope scope(pixels.data(), static_cast<unsigned>(width));
        bake::bakeNormalsInBands(faces, map, Poly_window{0, 0, width - 1, height - 1}, threads);
        return pixels;
    }
};

TEST_F(BakeBands, EveryBandingDrawsTheBytesOfOneThread)
{
    const HDagPath path = makeSoup(3000, 11);
    const HItMeshPolygon walk(path);
    const HItMeshPolygonReader faces(walk, HSpace::spaceWorld);
    ASSERT_EQ(faces.count(), 3000);
    struct Case {
        const char* what;
        int width, height;
        bake::ScreenMap map;
    };
    const std::vector<Case> table = {
        {"the uv square", 256, 256, {0, 0, 256, 256}},
        {"odd sizes", 301, 97, {0, 0, 301, 97}},
        {"faces past every side", 200, 160, {0.2f, 0.3f, 400, 320}},
        {"fewer rows than bands", 64, 5, {0, 0, 64, 5}},
    };
    {
        // The first bake of a mesh on several threads works its normals
        // out before drawing: the bytes of the first bake of the same mesh
        // on one thread, which works them out face by face as it draws.
        const HItMeshPolygonReader twin(HItMeshPolygon(makeSoup(3000, 11)), HSpace::spaceWorld);
        const Case& c = table[2];
        EXPECT_FALSE(faces.normalsKept(0));
        const std::vector<unsigned char> several = bake(faces, c.map, c.width, c.height, 8);
        EXPECT_TRUE(faces.normalsKept(0) && faces.normalsKept(2999));
        EXPECT_FALSE(twin.normalsKept(0));
        EXPECT_TRUE(bake(twin, c.map, c.width, c.height, 1) == several);
    }
    for (const Case& c : table) {
        const std::vector<unsigned char> one = bake(faces, c.map, c.width, c.height, 1);
        size_t drawn = 0;
        for (size_t i = 0; i < one.size(); i += 4) drawn += one[i + 3] != 7;
        EXPECT_GT(drawn, one.size() / 4 / 2) << c.what;
        for (unsigned threads : {2u, 3u, 8u})
            EXPECT_TRUE(bake(faces, c.map, c.width, c.height, threads) == one)
                << c.what << ", " << threads << " threads";
    }
}

}  // namespace

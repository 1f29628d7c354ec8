// The view's pixels both ways: world points on the nearest pixel, pixel
// rays back on their pixel, whatever rounding the camera's turn brings.
#include "geometry/ViewProjection.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hevra::geometry;

namespace {

// An orthographic camera 100 units above the origin looking down, 10 units
// across 640 x 480 pixels (64 a unit), turned there the way a transform
// turns it: a quarter turn about x, whose cosine is not quite 0.
ViewProjection lookingDown(bool ortho)
{
    const double angle = -std::acos(-1.0) / 2, c = std::cos(angle), s = std::sin(angle);
    ViewCamera camera;
    const double m[4][4] = {{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 100, 0, 1}};
    camera.cameraToWorld = HMatrix(m);
    camera.ortho = ortho;
    camera.horizontalFieldOfView = 2 * std::atan(5.0 / 100);  // 10 units across at the ground
    return ViewProjection(camera);
}

TEST(ViewProjection, GridPointsLandOnTheirPixels)
{
    for (bool ortho : {true, false}) {
        SCOPED_TRACE(ortho);
        const ViewProjection view = lookingDown(ortho);
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j) {
                short x = 0, y = 0;
                ASSERT_TRUE(view.worldToView(HPoint(i, 0, j), x, y));
                EXPECT_EQ(x, 320 + 64 * i) << i << " " << j;
                EXPECT_EQ(y, 240 - 64 * j) << i << " " << j;
            }
    }
}

TEST(ViewProjection, APixelsRayProjectsBackOnIt)
{
    for (bool ortho : {true, false}) {
        SCOPED_TRACE(ortho);
        const ViewProjection view = lookingDown(ortho);
        for (int x : {0, 1, 175, 176, 320, 639})
            for (int y : {0, 176, 224, 479}) {
                HPoint nearPoint, farPoint;
                view.viewRay(x, y, nearPoint, farPoint);
                for (double t : {0.0, 0.5, 0.999}) {
                    short px = 0, py = 0;
                    EXPECT_TRUE(view.worldToView(nearPoint + (farPoint - nearPoint) * t, px, py));
                    EXPECT_EQ(px, x);
                    EXPECT_EQ(py, y);
                }
            }
    }
    // A point belongs to the pixel whose centre is nearest.
    EXPECT_EQ(ViewProjection::nearestPixel(175.5 - 1e-9), 175.0);
    EXPECT_EQ(ViewProjection::nearestPixel(175.5), 176.0);
    EXPECT_EQ(ViewProjection::nearestPixel(176.49), 176.0);
}

}  // namespace

// The attribute baker's pieces without a mesh: the bytes of a value, the
// pixel procedures, the background, tangents, file names and the texture
// script.
#include "bakePixels.h"
#include "polyScanImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// The bytes show that the value is cut toward zero and only its low eight bits are kept, so whole
// values beyond a byte wrap and are not clamped. For example, 382.5 cuts to 382, and 382 - 256
// gives 126; -127.5 cuts to -127, which is 129 modulo 256. 4294967551 is 2^32 + 255 and gives 255,
// so the cut goes into more than 32 bits. Values whose cut cannot fit (1e30, the infinities, NaN)
// give 0.
TEST(BakeBytes, LowEightBitsOfTheTruncatedValue)
{
    struct Case {
        double value;
        int byte;
    };
    // The literal 9007199254740993.0 cannot be held exactly and becomes 2^53, whose low byte is 0.
    // 2^53 - 1 ends in 255, and its negation ends in 1.
    const Case cases[] = {
        {0, 0},
        {0.99, 0},
        {1, 1},
        {254.9, 254},
        {255, 255},
        {256, 0},
        {382.5, 126},
        {-0.5, 0},
        {-1, 255},
        {-1.5, 255},
        {-127.5, 129},
        {1e30, 0},
        {-1e30, 0},
        {4294967551.0, 255},
        {kInf, 0},
        {-kInf, 0},
        {kNan, 0},
        // At the edge of 64 bits: 2^63 - 1024 (the largest double below
        // 2^63) keeps its low byte; from 2^63 on, and from -2^63 down,
        // every double is a multiple of 256.
        {9223372036854774784.0, 0},
        {9223372036854775808.0, 0},
        {-9223372036854775808.0, 0},
        {-9223372036854774784.0, 0},
        {9007199254740993.0, 0},
        {9007199254740991.0, 255},
        {-9007199254740991.0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(bake::lowByte(c.value), c.byte) << c.value;
}

// A 3 x 2 image for the pixel procedures.
class PixelProcedures : public ::testing::Test {
protected:
    // The pixel procedures write through the globals bake::_currentWidth and bake::_currentImage,
    // so each test points them at this buffer with rows three pixels wide. TearDown clears the
    // image pointer so it is not left pointing at the fixture's buffer.
    void SetUp() override { bake::_currentWidth = 3, bake::_currentImage = pixels.data(); }
    void TearDown() override { bake::_currentImage = nullptr; }
    std::vector<int> at(int x, int y) const
    {
        // Pixel (x, y) starts at byte 4 * (x + 3y), with four bytes per pixel and rows of three;
        // for example, (2, 1) starts at byte 20.
        const unsigned char* p = &pixels[4 * (x + y * 3)];
        return {p[0], p[1], p[2], p[3]};
    }
    // Every byte starts at 9, so any channel that a procedure leaves unwritten shows up as 9.
    std::vector<unsigned char> pixels = std::vector<unsigned char>(3 * 2 * 4, 9);
};

TEST_F(PixelProcedures, UvAndPosition)
{
    Poly_vert v{};
    v.u = 1;
    v.v = 1;
    // A uv of (1, 1) becomes 255 in red and green, 0 in blue and 255 in alpha, so u and v are
    // scaled by 255.
    bake::uvPixelProcessor(2, 1, &v);
    EXPECT_EQ(at(2, 1), (std::vector<int>{255, 255, 0, 255}));
    v.u = 1.5;
    v.v = 0.25;
    // A u of 1.5 gives 382.5, which wraps to 126 rather than being held at 255; a v of 0.25 gives
    // 63.75, which cuts to 63.
    bake::uvPixelProcessor(0, 1, &v);
    EXPECT_EQ(at(0, 1), (std::vector<int>{126, 63, 0, 255}));
    v.x = 0.5;
    v.y = 0;
    v.z = kNan;
    // An x of 0.5 times 255 gives 127.5, which cuts to 127; a NaN z gives byte 0, as in lowByte.
    bake::positionPixelProcessor(1, 0, &v);
    EXPECT_EQ(at(1, 0), (std::vector<int>{127, 0, 0, 255}));
    EXPECT_EQ(at(0, 0), (std::vector<int>{9, 9, 9, 9})) << "no other pixel written";
}

TEST_F(PixelProcedures, ColourInSinglePrecisionWithChannelsAboveOneHeld)
{
    Poly_vert v{};
    // A red of 2 gives 255, not 510 modulo 256 (254), so colour channels above one are held at
    // 255. The negative blue still wraps, to 129.
    v.r = 2;
    v.g = 0.5;
    v.b = -0.5;
    v.a = 1.0 / 3.0;
    bake::colorPixelProcessor(0, 0, &v);
    // 0.5f * 255 = 127.5 -> 127; -0.5 * 255 = -127.5 -> -127 -> 129;
    // (float)(1/3) * 255 in single precision is 85.
    EXPECT_EQ(at(0, 0), (std::vector<int>{255, 127, 129, 85}));
    // A NaN channel gives byte 0 here too.
    v.r = kNan;
    bake::colorPixelProcessor(1, 0, &v);
    EXPECT_EQ(at(1, 0)[0], 0);
}

TEST_F(PixelProcedures, NormalsAreNormalisedAndScaledBy127)
{
    struct Case {
        double nx, ny, nz;
        std::vector<int> bytes;
    };
    // Each byte is (c + 1) * 127 + 0.5, cut toward zero. For example, -0.6 gives 50.8 + 0.5, which
    // cuts to 51; 0.8 gives 228.6 + 0.5, which cuts to 229; 0 gives 127. A vector of infinite
    // length is not normalised, and its infinite channel comes out as 127.
    const Case cases[] = {
        {0, 0, 0, {127, 127, 127, 255}},  // zero length: left as it is
        {1, 0, 0, {254, 127, 127, 255}},     {-1, 0, 0, {0, 127, 127, 255}},
        {0, 0, 2, {127, 127, 254, 255}},      // normalised first
        {0, -3, 4, {127, 51, 229, 255}},      // (0, -0.6, 0.8)
        {1e-11, 0, 0, {127, 127, 127, 255}},  // squared length below 1e-20
        {kNan, 0, 1, {127, 127, 254, 255}},   // a channel not finite: 127
        {kInf, 0, 0, {127, 127, 127, 255}},
    };
    // Every case writes pixel (1, 1), so each check sees only its own write.
    for (const Case& c : cases) {
        Poly_vert v{};
        v.nx = c.nx;
        v.ny = c.ny;
        v.nz = c.nz;
        bake::normalPixelProcessor(1, 1, &v);
        EXPECT_EQ(at(1, 1), c.bytes) << c.nx << " " << c.ny << " " << c.nz;
    }
}

// Vectors usual and unusual (zero, tiny, huge, not finite, channels on the
// edge of a byte) for the normal procedures that do several pixels at once.
std::vector<Poly_vert> normalCases()
{
    std::vector<Poly_vert> vectors;
    auto add = [&](double x, double y, double z) {
        Poly_vert v{};
        v.nx = x;
        v.ny = y;
        v.nz = z;
        vectors.push_back(v);
    };
    // The 13 values are crossed with each other, giving 169 vectors with z fixed at 0.5. They mix
    // zero, tiny and huge channels (1e160 and 1e200 square beyond any double), infinities and NaN.
    const double special[] = {0, 1, -1, 2, 1e-11, 1e-10, 3e-10, -1e-300, 1e200, 1e160, kInf, -kInf, kNan};
    for (double x : special)
        for (double y : special) add(x, y, 0.5);
    // (c + 1) * 127 + 0.5 within an ulp or two of a whole number.
    for (int b = 0; b <= 254; ++b) {
        // This c makes (c + 1) * 127 come to exactly b + 0.5, so the sum plus 0.5 lands on the
        // whole number b + 1, where the cut chooses between b and b + 1. nextafter nudges c by an
        // ulp, and the other channel brings the vector to about unit length, so normalising moves
        // it only by rounding. There are two vectors for each of the 255 values of b.
        const double c = (b + 0.5) / 127.0 - 1.0;
        add(std::nextafter(c, 2.0), 0, std::sqrt(std::max(0.0, 1 - c * c)));
        add(c, std::sqrt(std::max(0.0, 1 - c * c)), 0);
    }
    unsigned seed = 99;
    // A linear congruential step; bits 8 to 23 of the seed are scaled to [-1, 1]. The y channel is
    // shrunk by 1e-3, and on every seventh vector z is shrunk by 1e-9.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65535.0 * 2 - 1;
    };
    for (int i = 0; i < 4000; ++i) add(next(), next() * 1e-3, next() * (i % 7 ? 1.0 : 1e-9));
    return vectors;
}

TEST_F(PixelProcedures, NormalPairsGiveTheBytesOfOnePixelAtATime)
{
    // Each pair drawn at once into pixels (0, 1) and (1, 1) and one at a
    // time into (1, 0) and (2, 0).
    const std::vector<Poly_vert> vectors = normalCases();
    // Overlapping neighbours are taken in turn. The single-pixel procedure takes a non-const
    // pointer, so it gets copies, and the pair gets the original vectors.
    for (size_t i = 0; i + 1 < vectors.size(); ++i) {
        Poly_vert a = vectors[i], b = vectors[i + 1];
        bake::normalPixelProcessor(1, 0, &a);
        bake::normalPixelProcessor(2, 0, &b);
        bake::normalPixelPair(0, 1, vectors[i], vectors[i + 1]);
        ASSERT_EQ(at(0, 1), at(1, 0)) << i << ": " << vectors[i].nx << " " << vectors[i].ny << " " << vectors[i].nz;
        ASSERT_EQ(at(1, 1), at(2, 0)) << i << ": " << vectors[i + 1].nx << " " << vectors[i + 1].ny << " "
                                      << vectors[i + 1].nz;
    }
}

TEST(BakeQuads, NormalQuadsGiveTheBytesOfOnePixelAtATime)
{
    if (!bake::normalQuadsAvailable()) GTEST_SKIP() << "no four-lane doubles on this processor";
    // Each four drawn at once into row 1 and one at a time into row 0 of a
    // 4 x 2 image.
    std::vector<unsigned char> pixels(4 * 2 * 4, 9);
    // The buffer and its width of 4 are given through bake::ImageScope rather than by setting the
    // globals directly.
    bake::ImageScope scope(pixels.data(), 4);
    const std::vector<Poly_vert> vectors = normalCases();
    for (size_t i = 0; i + 3 < vectors.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            Poly_vert v = vectors[i + k];
            bake::normalPixelProcessor(k, 0, &v);
        }
        bake::normalPixelQuad(0, 1, vectors[i], vectors[i + 1], vectors[i + 2], vectors[i + 3]);
        // A row is 16 bytes, so pixel k of row 1 starts at byte 16 + 4k and is compared with pixel
        // k of row 0.
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(std::equal(&pixels[16 + 4 * k], &pixels[20 + 4 * k], &pixels[4 * k]))
                << i + k << ": " << vectors[i + k].nx << " " << vectors[i + k].ny << " " << vectors[i + k].nz;
    }
}

// Random triangles and quads with random normals, overlapping, drawn into a
// 61 x 47 image by `scan`.
std::vector<unsigned char> randomNormals(void (*scan)(const Poly*, const Poly_window*))
{
    // With centres from -5 to 65 and -4 to 51 and radii up to 21, many polygons reach past this 61
    // x 47 image and are clipped by the window. The seed is reset on each call, so each scan draws
    // the same 300 polygons.
    const unsigned width = 61, height = 47;
    std::vector<unsigned char> pixels(width * height * 4, 0);
    bake::ImageScope scope(pixels.data(), width);
    unsigned seed = 4242;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65535.0;
    };
    const Poly_window window{0, 0, static_cast<int>(width) - 1, static_cast<int>(height) - 1};
    for (int round = 0; round < 300; ++round) {
        Poly p{};
        // Rounds alternate triangles and quads, and every ninth round has nz at 0.
        p.n = 3 + round % 2;
        p.mask = bake::kAttributes[bake::normal].mask;
        const double cx = 70 * next() - 5, cy = 55 * next() - 4, r = 1 + 20 * next(), turn = 6.283 * next();
        for (int i = 0; i < p.n; ++i) {
            p.vert[i].sx = cx + r * std::cos(turn + 6.283185307179586 * i / p.n);
            p.vert[i].sy = cy + r * std::sin(turn + 6.283185307179586 * i / p.n);
            p.vert[i].nx = 2 * next() - 1;
            p.vert[i].ny = 2 * next() - 1;
            p.vert[i].nz = round % 9 ? 2 * next() - 1 : 0;
        }
        scan(&p, &window);
    }
    return pixels;
}

void normalsOneAtATime(const Poly* p, const Poly_window* window)
{
    poly_scan(p, window, bake::normalPixelProcessor);
}

void normalsInPairs(const Poly* p, const Poly_window* window)
{
    // The same scanFixed template is used with single-pixel and pair procedures only, so any run
    // of two pixels goes through normalPixelPair.
    polyscan::scanFixed<0xE003>(
        p, window, [](int x, int y, Poly_vert* at) { bake::normalPixelProcessor(x, y, at); },
        [](int x, int y, const Poly_vert& a, const Poly_vert& b) { bake::normalPixelPair(x, y, a, b); });
}

void normalsInQuads(const Poly* p, const Poly_window* window)
{
    // The same template again, with the quad procedure added for runs of four.
    polyscan::scanFixed<0xE003>(
        p, window, [](int x, int y, Poly_vert* at) { bake::normalPixelProcessor(x, y, at); },
        [](int x, int y, const Poly_vert& a, const Poly_vert& b) { bake::normalPixelPair(x, y, a, b); },
        [](int x, int y, const Poly_vert& a, const Poly_vert& b, const Poly_vert& c, const Poly_vert& d) {
            bake::normalPixelQuad(x, y, a, b, c, d);
        });
}

TEST(BakeScan, NormalsTwoPixelsAtATimeDrawTheImageOfOnePixelAtATime)
{
    const std::vector<unsigned char> single = randomNormals(normalsOneAtATime);
    // This check guards against two empty images matching: something must have been drawn.
    EXPECT_NE(std::count(single.begin(), single.end(), 0), static_cast<long>(single.size()));
    EXPECT_EQ(randomNormals(normalsInPairs), single);
}

TEST(BakeScan, NormalsFourPixelsAtATimeDrawTheImageOfOnePixelAtATime)
{
    if (!bake::normalQuadsAvailable()) GTEST_SKIP() << "no four-lane doubles on this processor";
    EXPECT_EQ(randomNormals(normalsInQuads), randomNormals(normalsOneAtATime));
}

TEST(BakeBackground, EveryPixelBeforeAnyFace)
{
    std::vector<unsigned char> pixels(512 * 256 * 4, 1);
    const double colour[4] = {0.2, 0.4, 1, 0.5};
    // The expected bytes follow 255 times each channel, cut toward zero: 0.2 gives 51, 0.4 gives
    // 102, 1 gives 255, and 0.5 gives 127.5, which cuts to 127.
    bake::fillBackground(pixels.data(), 512, 256, colour);
    int wrong = 0;
    for (size_t i = 0; i < 512 * 256; ++i) {
        const unsigned char* p = &pixels[4 * i];
        wrong += !(p[0] == 51 && p[1] == 102 && p[2] == 255 && p[3] == 127);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(BakeTangents, FollowTheUvDirectionsOnEachCorner)
{
    const HPointArray P{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const HVectorArray N{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    HVectorArray tangents, binormals;
    // u along x, v along y.
    bake::computeTangents(P, N, HPointArray{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, tangents, binormals);
    ASSERT_EQ(tangents.length(), 3u);
    ASSERT_EQ(binormals.length(), 3u);
    for (unsigned k = 0; k < 3; ++k) {
        EXPECT_TRUE(tangents[k].isEquivalent(HVector(1, 0, 0), 1e-12)) << k;
        EXPECT_TRUE(binormals[k].isEquivalent(HVector(0, 1, 0), 1e-12)) << k;
    }
    // u mirrored: (T x S) . N is negative, so T turns round.
    bake::computeTangents(P, N, HPointArray{{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}}, tangents, binormals);
    EXPECT_TRUE(tangents[0].isEquivalent(HVector(1, 0, 0), 1e-12));
    // u along y, v along -x, scaled: the tangent is the u direction, unit length.
    bake::computeTangents(P, N, HPointArray{{0, 0, 0}, {0, -3, 0}, {3, 0, 0}}, tangents, binormals);
    // In this case u grows from P0 toward P2, which is along y; v falls to -3 at P1, so it grows
    // along -x. The scale of 3 drops out because each result is unit length.
    EXPECT_TRUE(tangents[1].isEquivalent(HVector(0, 1, 0), 1e-12));
    EXPECT_TRUE(binormals[1].isEquivalent(HVector(-1, 0, 0), 1e-12));
    // Corner normals that differ: each corner's tangent is perpendicular to its own.
    const HVectorArray bent{{0, 0, 1}, {0.6, 0, 0.8}, {0, -0.6, 0.8}};
    // Each corner's tangent is checked against that corner's own bent normal.
    bake::computeTangents(P, bent, HPointArray{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, tangents, binormals);
    for (unsigned k = 0; k < 3; ++k) {
        EXPECT_NEAR(tangents[k] * bent[k], 0, 1e-12);
        EXPECT_NEAR(tangents[k].length(), 1, 1e-12);
        EXPECT_NEAR(binormals[k].length(), 1, 1e-12);
    }
}

TEST(BakeFileName, FolderOrPrefixPathAttributeAndType)
{
    // With the folder flag set, the folder is put in front as given, and each '|' of the mesh path
    // becomes '_'.
    EXPECT_EQ(bake::composeFileName("/tmp/", true, "body|bodyShape", "uv", "iff").str(), "/tmp/body_bodyShape_uv.iff");
    // Without the flag, the name is a prefix followed by '_'.
    EXPECT_EQ(bake::composeFileName("/maps/out", false, "body|bodyShape", "normal", "iff").str(),
              "/maps/out_body_bodyShape_normal.iff");
    // Backslashes in the prefix become '/', and a '|' in the prefix also becomes '_'.
    EXPECT_EQ(bake::composeFileName("maps\\a|b", false, "ball", "color", "png").str(), "maps/a_b_ball_color.png");
}

TEST(BakePlacement, RepeatAndOffsetOfTheUvRange)
{
    // The u range of 0.25 to 0.75 is 0.5 wide, so repeatU is 1 / 0.5 = 2 and offsetU is -0.25 * 2
    // = -0.5. The v range of -1 to 1 is 2 wide, so repeatV is 0.5 and offsetV is 1 * 0.5 = 0.5.
    const bake::Placement p = bake::placementOf(0.25f, 0.75f, -1.0f, 1.0f);
    EXPECT_EQ(p.repeatU, 2);
    EXPECT_EQ(p.offsetU, -0.5);
    EXPECT_EQ(p.repeatV, 0.5);
    EXPECT_EQ(p.offsetV, 0.5);
    // All u alike: no infinity reaches the script.
    const bake::Placement flat = bake::placementOf(0.5f, 0.5f, 0.0f, 2.0f);
    EXPECT_EQ(flat.repeatU, 1);
    EXPECT_EQ(flat.offsetU, 0);
    EXPECT_EQ(flat.repeatV, 0.5);
}

TEST(BakeScript, TheTextureScriptWithTheFileNameQuoted)
{
    bake::Placement p;
    p.repeatU = 2;
    p.offsetU = -0.5;
    // A default Placement leaves repeatV at 1 and offsetV at 0. The script makes a file texture
    // and a 2D placement, joins them, sets the file name and the four placement values, and
    // connects the texture to the shape.
    EXPECT_EQ(bake::textureScript("/tmp/ball_uv.iff", "ballShape", p).str(),
              "string $newFileName = `shadingNode -asTexture file`;\n"
              "string $newPlace2D = `shadingNode -asUtility place2dTexture`;\n"
              "defaultNavigation -connectToExisting -source $newPlace2D -destination $newFileName;\n"
              "getAttr ($newFileName+\".fileTextureName\");"
              "setAttr -type \"string\" ($newFileName+\".fileTextureName\") \"/tmp/ball_uv.iff\";"
              "setAttr ($newPlace2D+\".repeatU\") 2;"
              "setAttr ($newPlace2D+\".repeatV\") 1;"
              "setAttr ($newPlace2D+\".offsetU\") -0.5;"
              "setAttr ($newPlace2D+\".offsetV\") 0;"
              "defaultNavigation -connectToExisting -source $newFileName -destination ballShape -connectToExisting;");
    // Each double quote in the file name is written as \" inside the quoted setAttr argument, so
    // the whole name stays a single string.
    const std::string hostile = bake::textureScript("a\"; delete ball; \"_ballShape_uv.iff", "ballShape", p).str();
    EXPECT_NE(hostile.find("\"a\\\"; delete ball; \\\"_ballShape_uv.iff\";"), std::string::npos) << hostile;
}

}  // namespace

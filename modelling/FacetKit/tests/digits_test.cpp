// The digits layout, read back as the characters it shows and where.
#include "TpolyDigitsFty.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <sstream>

using namespace facetkit;

namespace {

struct Shown {
    std::string text;  // characters and their cells: "0@2.6 .@3.9"
    int faces = 0, vertices = 0;
};

std::string number(double x)
{
    std::ostringstream s;
    s << std::round(x * 1000) / 1000;
    return s.str();
}

// Reads a mesh made with slant 0 and the default thickness and spacing.
Shown read(const TpolyGeom& g, float ss = 0.02f, float h = 1.0f)
{
    static const std::map<std::string, char> glyphs = {
        {"1011111", '0'}, {"0000011", '1'}, {"1111001", '2'}, {"1110011", '3'}, {"0100111", '4'}, {"1110110", '5'},
        {"1111110", '6'}, {"0010011", '7'}, {"1111111", '8'}, {"1110111", '9'}, {"0100000", '-'}};
    Shown out;
    out.faces = g.nbFace();
    out.vertices = g.nbVertex();
    std::string segs;
    double cell = 0;
    auto flush = [&]() {
        if (segs.empty()) return;
        auto it = glyphs.find(segs);
        out.text += std::string(1, it == glyphs.end() ? '?' : it->second) + "@" + number(cell) + " ";
        segs.clear();
    };
    int last = -1;
    for (int f = 0; f < g.nbFace(); ++f) {
        const HPoint& a = g.vertex(g.getStartVertex(g.faceEdgeList()[g.faceOffset(f)]));
        const HPoint& d = g.vertex(g.getStartVertex(g.faceEdgeList()[g.faceOffset(f) + 3]));
        int seg = -1;
        double x = 0;
        if (a.y == d.y) {  // horizontal
            x = a.x - ss;
            seg = std::abs(a.y) < 1e-6 ? 0 : (std::abs(a.y - h) < 1e-6 ? 1 : 2);
        } else if (std::abs((d.y - a.y) - (h - 2 * ss)) < 1e-5) {  // vertical
            // Left when it stands on the current cell's left column; no
            // digit starts with a left one.
            const bool left = !segs.empty() && std::abs(a.x - cell) < 0.5;
            x = left ? a.x : a.x - 1;
            const bool upper = a.y > h / 2;
            seg = left ? (upper ? 4 : 3) : (upper ? 6 : 5);
        } else {
            flush();
            out.text += std::string(a.y < -0.2 ? "," : ".") + "@" + number(a.x) + " ";
            continue;
        }
        if (segs.empty() || std::abs(x - cell) > 0.5 || seg <= last) {
            flush();
            segs = "0000000";
            cell = x;
        }
        segs[static_cast<size_t>(seg)] = '1';
        last = seg;
    }
    flush();
    if (!out.text.empty()) out.text.pop_back();
    return out;
}

struct DigitsCase {
    const char* what;
    int counter, numDigits, dotPosition;
    bool noLeadZero, displayComma;
    const char* shown;
    int faces;
};

TEST(TpolyDigitsFty, LayoutTable)
{
    const std::vector<DigitsCase> table = {
        {"defaults", 0, 3, 0, true, true, "0@2.6 .@3.9", 7},
        {"higher digits dropped", 1234, 3, 0, true, true, "2@0 3@1.3 4@2.6 .@3.9", 5 + 5 + 4 + 1},
        {"minus in the first cell", -42, 3, 0, true, true, "-@0 4@1.3 2@2.6 .@3.9", 1 + 4 + 5 + 1},
        {"minus left of the first cell", -42, 3, 0, false, true, "-@-1.3 0@0 4@1.3 2@2.6 .@3.9", 1 + 6 + 4 + 5 + 1},
        {"two commas", 1234567, 7, 11, true, true, "1@0 ,@1.3 2@1.7 3@3 4@4.3 ,@5.6 5@6 6@7.3 7@8.6",
         2 + 1 + 5 + 5 + 4 + 1 + 5 + 6 + 3},
        {"no comma without displayComma", 1234567, 7, 11, true, false, "1@0 2@1.3 3@2.6 4@3.9 5@5.2 6@6.5 7@7.8",
         2 + 5 + 5 + 4 + 5 + 6 + 3},
        {"point before the first digit", 1234567, 7, 7, true, true, ".@0 1@0.4 2@1.7 3@3 4@4.3 5@5.6 6@6.9 7@8.2",
         1 + 2 + 5 + 5 + 4 + 5 + 6 + 3},
        {"point inside", 12345, 5, 1, true, true, "1@0 ,@1.3 2@1.7 3@3 4@4.3 .@5.6 5@6", 2 + 1 + 5 + 5 + 4 + 1 + 5},
        {"lowest integer, in 64 bits", INT_MIN, 10, 0, true, true,
         "-@-1.3 2@0 ,@1.3 1@1.7 4@3 7@4.3 ,@5.6 4@6 8@7.3 3@8.6 ,@9.9 6@10.3 4@11.6 8@12.9 .@14.2",
         1 + 5 + 1 + 2 + 4 + 3 + 1 + 4 + 7 + 5 + 1 + 6 + 4 + 7 + 1},
    };
    for (const DigitsCase& c : table) {
        SCOPED_TRACE(c.what);
        TpolyDigitsFty fty;
        fty.counter = c.counter;
        fty.numDigits = c.numDigits;
        fty.dotPosition = c.dotPosition;
        fty.noLeadZero = c.noLeadZero;
        fty.displayComma = c.displayComma;
        fty.slant = 0.0f;
        auto g = fty.build();
        const Shown s = read(*g);
        EXPECT_EQ(s.text, c.shown);
        EXPECT_EQ(s.faces, c.faces);
        EXPECT_EQ(s.vertices, 6 * c.faces);
        EXPECT_EQ(g->nbEdge(), 6 * c.faces);
        EXPECT_EQ(g->nbMapSet(), 0);
    }
}

TEST(TpolyDigitsFty, DefaultsPlaceTheZeroAndThePoint)
{
    TpolyDigitsFty fty;
    auto g = fty.build();
    ASSERT_EQ(g->nbFace(), 7);
    ASSERT_EQ(g->nbVertex(), 42);
    // The bottom segment of the 0 starts at x + ss; slant 0.1 moves by y.
    EXPECT_NEAR(g->vertex(0).x, 2.62, 1e-6);
    const HPoint& point = g->vertex(36);  // (x, -0.02 - th), slanted
    EXPECT_NEAR(point.x, 3.9 + 0.1 * -0.12, 1e-6);
    EXPECT_NEAR(point.y, -0.12, 1e-6);
}

double signedArea(const TpolyGeom& g, int f)
{
    double a = 0;
    const int off = g.faceOffset(f);
    for (int k = 0; k < 6; ++k) {
        const HPoint& p = g.vertex(g.getStartVertex(g.faceEdgeList()[off + k]));
        const HPoint& q = g.vertex(g.getStartVertex(g.faceEdgeList()[off + (k + 1) % 6]));
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

TEST(TpolyDigitsFty, WindingAndSlant)
{
    TpolyDigitsFty fty;
    fty.counter = 12345;
    fty.numDigits = 5;
    fty.dotPosition = 1;
    fty.slant = 0.0f;
    auto straight = fty.build();
    const Shown s = read(*straight);
    ASSERT_EQ(s.text, "1@0 ,@1.3 2@1.7 3@3 4@4.3 .@5.6 5@6");
    // Faces: 1 (two verticals), comma, 2 (bottom, middle, top, lower left,
    // upper right)...: horizontal ones run clockwise, the others
    // counterclockwise, seen from +Z.
    EXPECT_GT(signedArea(*straight, 0), 0);  // vertical
    EXPECT_GT(signedArea(*straight, 2), 0);  // comma
    EXPECT_LT(signedArea(*straight, 3), 0);  // bottom of the 2
    EXPECT_GT(signedArea(*straight, 6), 0);  // lower left of the 2
    const int point = 2 + 1 + 5 + 5 + 4;
    EXPECT_GT(signedArea(*straight, point), 0);
    // Every edge of a hexagon runs forwards from k to k + 1.
    for (int i = 0; i < straight->nbFaceEdge(); ++i) {
        EXPECT_FALSE(TpolyTopo::entryReversed(straight->faceEdgeList()[i]));
        EXPECT_EQ(TpolyTopo::entryLast(straight->faceEdgeList()[i]), i % 6 == 5);
        EXPECT_TRUE(hevra::internal::isHard(straight->edge(i)));
    }

    fty.slant = -0.75f;
    auto slanted = fty.build();
    ASSERT_EQ(slanted->nbVertex(), straight->nbVertex());
    for (int v = 0; v < slanted->nbVertex(); ++v) {
        EXPECT_FLOAT_EQ(static_cast<float>(slanted->vertex(v).x),
                        static_cast<float>(straight->vertex(v).x) + static_cast<float>(straight->vertex(v).y) * -0.75f);
        EXPECT_EQ(slanted->vertex(v).y, straight->vertex(v).y);
        EXPECT_EQ(slanted->vertex(v).z, 0.0);
    }
}

// The transparency of each face of a blurred mesh, checking that each
// hexagon refers to its own six uvs.
std::vector<float> transparencies(const TpolyGeom& g)
{
    std::vector<float> t;
    const int set = g.findMapSet("TranspUV");
    EXPECT_GE(set, 0);
    if (set < 0) return t;
    EXPECT_EQ(g.currentMapSet(), set);
    EXPECT_EQ(g.mapSet(set).u.length(), g.nbVertex());
    for (int f = 0; f < g.nbFace(); ++f) {
        const int off = g.faceOffset(f);
        for (int k = 0; k < 6; ++k) {
            const int uv = g.faceVertexUV(set, off + k);
            EXPECT_EQ(uv, g.getStartVertex(g.faceEdgeList()[off + k]));
            EXPECT_EQ(g.mapSet(set).u[uv], g.mapSet(set).u[g.faceVertexUV(set, off)]);
        }
        t.push_back(g.mapSet(set).u[g.faceVertexUV(set, off)]);
    }
    return t;
}

TEST(TpolyDigitsFty, BlurOverTwoValues)
{
    TpolyDigitsFty fty;
    fty.counter = 15;
    fty.counterBlurRange = 1;
    fty.slant = 0.0f;
    auto g = fty.build();
    const std::vector<float> t = transparencies(*g);
    // Tens: an ordinary 1 (span 0); units: 5 and 6 together, the upper
    // right (lit in neither) left out; then the point.
    const Shown s = read(*g);
    EXPECT_EQ(s.text, "1@1.3 6@2.6 .@3.9");
    ASSERT_EQ(t.size(), 2u + 6u + 1u);
    const std::vector<float> expected = {0, 0, 0, 0, 0, 0.5f, 0, 0, 0};
    EXPECT_EQ(t, expected);  // bottom, middle, top, lower left (0.5), upper left, lower right
    // The lower-left segment of the units digit sits at x = 2.6.
    EXPECT_NEAR(g->vertex(5 * 6).x, 2.6, 1e-6);
}

TEST(TpolyDigitsFty, FlickerIsTheSameForTheSameCounter)
{
    TpolyDigitsFty fty;
    fty.counter = 15;
    fty.counterBlurRange = 3;
    const std::vector<float> calm = transparencies(*fty.build());
    fty.blurFlicker = 0.3f;
    const std::vector<float> once = transparencies(*fty.build());
    srand48(99);
    const std::vector<float> again = transparencies(*fty.build());
    EXPECT_EQ(once, again);
    ASSERT_EQ(calm.size(), once.size());
    bool changed = false;
    for (size_t i = 0; i < calm.size(); ++i) {
        if (calm[i] == 0.0f) {
            EXPECT_EQ(once[i], 0.0f) << i;  // opaque ones never flicker
        }
        changed = changed || calm[i] != once[i];
    }
    EXPECT_TRUE(changed);
}

TEST(TpolyDigitsFty, TheLargestBlurRangeDoesNotOverflow)
{
    TpolyDigitsFty fty;
    fty.counter = INT_MIN;
    fty.numDigits = 10;
    fty.counterBlurRange = INT_MAX;
    auto g = fty.build();
    const std::vector<float> t = transparencies(*g);
    ASSERT_FALSE(t.empty());
    for (float x : t) {
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 0.999f);
    }
    // The units digit runs through every value about equally often: each
    // segment drawn half-transparent, none left out.
    EXPECT_GT(g->nbFace(), 7 * 9);
}

}  // namespace

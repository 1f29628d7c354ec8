// The bitmap font of the labels drawn into images.
#include "geometry/ImageText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace hevra::geometry;

namespace {

// `text` drawn white at (1, 1) of a black image of w x h, as rows of '#' and '.'.
std::string drawn(const std::string& text, int scale, int w, int h)
{
    Image image(w, h, 3);
    image.fill(0.0f, 0.0f, 0.0f);
    drawText(image, 1, 1, text, scale, 1.0f, 1.0f, 1.0f);
    std::string rows;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) rows += image.channel(x, y, 0) > 0.5f ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

TEST(ImageText, GlyphsDrawInTheirBoxAtAnyScale)
{
    EXPECT_EQ(drawn("A", 1, 7, 11),
              ".......\n"
              "..###..\n"
              ".#...#.\n"
              ".#...#.\n"
              ".#####.\n"
              ".#...#.\n"
              ".#...#.\n"
              ".#...#.\n"
              ".......\n"
              ".......\n"
              ".......\n");
    // Every printable character other than the space lights pixels inside
    // its 5 x 9 box and none outside it, and no two look alike.
    std::set<std::string> seen;
    for (char c = 33; c <= 126; ++c) {
        const std::string one(1, c);
        const std::string rows = drawn(one, 1, 7, 11);
        SCOPED_TRACE(one);
        EXPECT_NE(rows.find('#'), std::string::npos);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool inBox = x >= 1 && x <= 5 && y >= 1 && y <= 9;
                EXPECT_TRUE(inBox || rows[static_cast<size_t>(y * 8 + x)] == '.') << x << ", " << y;
            }
        EXPECT_TRUE(seen.insert(rows).second);
    }
    EXPECT_EQ(drawn(" ", 1, 7, 11).find('#'), std::string::npos);
    // At scale 2 each font pixel is a 2 x 2 square: "g" keeps its descender.
    const std::string one = drawn("g", 1, 7, 11), two = drawn("g", 2, 12, 20);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 5; ++x)
            for (int d = 0; d < 4; ++d)
                EXPECT_EQ(two[static_cast<size_t>((1 + 2 * y + d / 2) * 13 + 1 + 2 * x + d % 2)],
                          one[static_cast<size_t>((1 + y) * 8 + 1 + x)]);
    // Anything outside printable ASCII is a "?", a UTF-8 sequence one of them.
    EXPECT_EQ(drawn("\xC3\xA9", 1, 13, 11), drawn("?", 1, 13, 11));
    // Pixels outside the image are left out.
    Image small(3, 3, 3);
    drawText(small, -4, -4, "W", 1, 1.0f, 1.0f, 1.0f);
}

TEST(ImageText, WidthsAndFitting)
{
    const struct {
        std::string text;
        int scale, width;
    } widths[] = {{"", 2, 0}, {"A", 1, 5}, {"AB", 1, 11}, {"AB", 2, 22}, {"\xC3\xA9x", 1, 11}};
    for (const auto& w : widths) EXPECT_EQ(textWidth(w.text, w.scale), w.width) << w.text;

    const struct {
        std::string text;
        int width;
        std::string fitted;
    } fits[] = {
        {"position", 2 * 47, "position"},     // 8 glyphs: 47 font pixels
        {"position", 2 * 46, "posi..."},      // 7 glyphs fit: 4 and the dots
        {"position", 2 * 17, "..."},          // the dots alone
        {"position", 2 * 16, ""},             // not even those
    };
    for (const auto& f : fits) EXPECT_EQ(fitText(f.text, 2, f.width), f.fitted) << f.width;
}

}  // namespace

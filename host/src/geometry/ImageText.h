// Short texts drawn into images with the host's own bitmap font: labels
// under the tiles of a contact sheet.
//
// The font covers printable ASCII (32 to 126). Each glyph is 5 x 7 pixels
// above the baseline and 2 below it (descenders, the underscore), drawn
// 6 pixels apart; `scale` makes every font pixel a scale x scale square.
// Any other byte (a UTF-8 sequence counts as one character) is drawn as "?".
//
//     geometry::Image sheet(...);
//     const std::string text = geometry::fitText(name, 2, cellWidth);
//     geometry::drawText(sheet, left + (cellWidth - geometry::textWidth(text, 2)) / 2, top, text, 2,
//                        0.85f, 0.85f, 0.85f);
#pragma once

#include "geometry/Image.h"

#include <string>

namespace hevra::geometry {

constexpr int kGlyphWidth = 5;    // font pixels
constexpr int kGlyphAscent = 7;   // rows above the baseline
constexpr int kGlyphHeight = 9;   // with the 2 rows below it
constexpr int kGlyphAdvance = 6;  // from one glyph to the next

// Width in pixels of `text` drawn at `scale` (no space after the last glyph).
int textWidth(const std::string& text, int scale);

// `text` when it fits `width` pixels at `scale`; else as many leading
// characters as fit, then "...". Empty when not even "..." fits.
std::string fitText(const std::string& text, int scale, int width);

// Draws `text` with its top-left corner at (x, y): the glyphs' pixels get the
// colour, the others keep theirs; pixels outside the image are left out.
void drawText(Image& image, int x, int y, const std::string& text, int scale, float r, float g, float b);

}  // namespace hevra::geometry

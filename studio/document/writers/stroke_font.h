#pragma once
// The built-in single-stroke font of part labels and the calibration bar. Glyphs sit on a grid 4
// units wide and 6 high (one unit is size / 6); each character advances 5/6 of the size.
#include <string_view>
#include <vector>

#include "studio/document/geometry/polygon.h"

namespace corvane::writers {

// The width of a text of n characters (code points): max(0, n * 5/6 * size - size/6).
double stroke_text_width(std::string_view text, double size);

// The strokes of `text` with its baseline starting at `start`, turned by `degrees` about `start`
// (positive turns clockwise on the y-down page). Letters without a glyph draw as "-"; a lower-case
// letter is its capital at 0.75 scale, half a unit to the right.
std::vector<geometry::Polygon> stroke_text(std::string_view text, double size, geometry::Point start,
                                           double degrees = 0);

}  // namespace corvane::writers

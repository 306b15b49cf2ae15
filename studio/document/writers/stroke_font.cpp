/*
 * Draws text as polylines taken from a built-in table of stroke glyphs. stroke_text splits the
 * UTF-8 text into one entry per character and looks up each glyph's stroke string. It parses the
 * grid coordinates, scales them by size / 6, flips y for the page and turns them about the start
 * point, moving the pen 5 units for each character. stroke_text_width counts characters the same
 * way, so a label's measured width matches what stroke_text draws.
 */
#include "studio/document/writers/stroke_font.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>

namespace corvane::writers {
namespace {

struct Glyph {
  char character;
  // Strokes separated by "|", points "x,y" by spaces, on the 4 x 6 grid with y up.
  std::string_view strokes;
};

// Each stroke is one polyline, and a glyph with several strokes lifts the pen at each "|".
// Coordinates may be fractional or below the baseline, as in the comma's tail at y = -1. The space
// has no strokes but still moves the pen forward.
constexpr Glyph kGlyphs[] = {
    {'A', "0,0 0,4 2,6 4,4 4,0|0,3 4,3"},
    {'B', "0,0 0,6 3,6 4,5 4,4 3,3 0,3|3,3 4,2 4,1 3,0 0,0"},
    {'C', "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1"},
    {'D', "0,0 0,6 2,6 4,4 4,2 2,0 0,0"},
    {'E', "4,6 0,6 0,0 4,0|0,3 3,3"},
    {'F', "4,6 0,6 0,0|0,3 3,3"},
    {'G', "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,3 2,3"},
    {'H', "0,0 0,6|4,0 4,6|0,3 4,3"},
    {'I', "1,6 3,6|2,6 2,0|1,0 3,0"},
    {'J', "4,6 4,1 3,0 1,0 0,1"},
    {'K', "0,0 0,6|4,6 0,2|1,3 4,0"},
    {'L', "0,6 0,0 4,0"},
    {'M', "0,0 0,6 2,3 4,6 4,0"},
    {'N', "0,0 0,6 4,0 4,6"},
    {'O', "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0"},
    {'P', "0,0 0,6 3,6 4,5 4,4 3,3 0,3"},
    {'Q', "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0|2,2 4,0"},
    {'R', "0,0 0,6 3,6 4,5 4,4 3,3 0,3|2,3 4,0"},
    {'S', "4,5 3,6 1,6 0,5 0,4 1,3 3,3 4,2 4,1 3,0 1,0 0,1"},
    {'T', "0,6 4,6|2,6 2,0"},
    {'U', "0,6 0,1 1,0 3,0 4,1 4,6"},
    {'V', "0,6 2,0 4,6"},
    {'W', "0,6 1,0 2,3 3,0 4,6"},
    {'X', "0,0 4,6|0,6 4,0"},
    {'Y', "0,6 2,3 4,6|2,3 2,0"},
    {'Z', "0,6 4,6 0,0 4,0"},
    {'0', "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0|1,1 3,5"},
    {'1', "1,5 2,6 2,0|1,0 3,0"},
    {'2', "0,5 1,6 3,6 4,5 4,4 0,0 4,0"},
    {'3', "0,5 1,6 3,6 4,5 4,4 3,3 4,2 4,1 3,0 1,0 0,1|1,3 3,3"},
    {'4', "3,0 3,6 0,2 4,2"},
    {'5', "4,6 0,6 0,3 3,3 4,2 4,1 3,0 0,0"},
    {'6', "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,2 3,3 0,3"},
    {'7', "0,6 4,6 1,0"},
    {'8', "1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3 1,3 0,2 0,1 1,0 3,0 4,1 4,2 3,3"},
    {'9', "0,1 1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,4 1,3 4,3"},
    {'-', "1,3 3,3"},
    {'.', "2,0 2,0.5"},
    {',', "2,0.5 1.5,-1"},
    {':', "2,1 2,1.5|2,4 2,4.5"},
    {'\'', "2,6 2,4.5"},
    {'/', "0,0 4,6"},
    {'(', "3,6 2,5 2,1 3,0"},
    {')', "1,6 2,5 2,1 1,0"},
    {'+', "0,3 4,3|2,1 2,5"},
    {'&', "4,0 1,4 1,5 2,6 3,5 3,4 0,2 0,1 1,0 2,0 4,2"},
    {' ', ""},
};

// Searches the table in order, and the first matching entry wins.
std::string_view glyph_strokes(char c) {
  for (const Glyph& glyph : kGlyphs)
    if (glyph.character == c) return glyph.strokes;
  return "1,3 3,3";  // anything without a glyph draws as "-"
}

// Reads one number up to the next ',' or ' ' and removes it together with that separator, so
// successive calls yield x, then y. For example, "2,0.5 1.5,-1" gives 2, 0.5, 1.5 and -1. If
// from_chars cannot read the text, the value stays 0.
double parse_coordinate(std::string_view& text) {
  std::size_t end = 0;
  while (end < text.size() && text[end] != ',' && text[end] != ' ') ++end;
  double value = 0;
  std::from_chars(text.data(), text.data() + end, value);
  text.remove_prefix(std::min(end + 1, text.size()));
  return value;
}

// Code points of a UTF-8 text; bytes that do not start a character are skipped.
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
    // 11110xxx four. Each multi-byte character becomes a single U+FFFD entry, so it counts as one
    // character for width. The min below stops a sequence cut short at the end from stepping past
    // the text.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
    out.push_back(length == 1 ? lead : 0xFFFD);
    i += std::min(length, text.size() - i);
  }
  return out;
}

}  // namespace

double stroke_text_width(std::string_view text, double size) {
  const double n = static_cast<double>(code_points(text).size());
  // Each character takes 5 units, but the 1-unit gap after the last one is not counted: 3
  // characters at size 6 give 3 * 5 - 1 = 14. Empty text gives 0 instead of -size/6.
  return std::max(0.0, n * 5.0 / 6.0 * size - size / 6.0);
}

std::vector<geometry::Polygon> stroke_text(std::string_view text, double size, geometry::Point start,
                                           double degrees) {
  const double unit = size / 6.0;
  const double radians = degrees * std::numbers::pi / 180.0;
  const double cosine = std::cos(radians), sine = std::sin(radians);
  std::vector<geometry::Polygon> strokes;
  double pen = 0;
  for (char32_t c : code_points(text)) {
    double scale = 1, shift = 0;
    // Any code point outside ASCII becomes '\x01', which has no glyph and so draws the fallback
    // dash.
    char shown = c < 0x80 ? static_cast<char>(c) : '\x01';
    // Lower case reuses the capital's strokes, scaled to 0.75 and shifted half a unit. The 4-unit
    // glyph then spans 0.5 to 3.5 units and stays inside the 5-unit advance.
    if (shown >= 'a' && shown <= 'z') {
      shown = static_cast<char>(shown - 'a' + 'A');
      scale = 0.75;
      shift = 0.5;
    }
    std::string_view glyph = glyph_strokes(shown);
    while (!glyph.empty()) {
      std::size_t bar = glyph.find('|');
      std::string_view stroke = glyph.substr(0, bar);
      glyph = bar == std::string_view::npos ? std::string_view{} : glyph.substr(bar + 1);
      geometry::Polygon line;
      while (!stroke.empty()) {
        double gx = parse_coordinate(stroke);
        double gy = parse_coordinate(stroke);
        // Grid to page: y up in the glyph, y down on the page, then the turn about the start.
        double x = pen + (gx * scale + shift) * unit;
        double y = -gy * scale * unit;
        // A plain rotation of (x, y) about the start point. At 90 degrees, a point 1 unit along
        // the baseline lands 1 unit below the start on the y-down page.
        line.push_back({start.x + x * cosine - y * sine, start.y + x * sine + y * cosine});
      }
      // A stroke that parsed to fewer than two points is left out rather than drawn as a dot.
      if (line.size() >= 2) strokes.push_back(std::move(line));
    }
    pen += size * 5.0 / 6.0;
  }
  return strokes;
}

}  // namespace corvane::writers

#pragma once
// Shaping one line of text with HarfBuzz: the reduced bidirectional rule that splits a line into
// visual runs, letter spacing that never separates joined Arabic letters, and each glyph's outline
// flattened at its place, in millimetres (y down).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/document/text/font_file.h"

namespace corvane::text {

// UTF-8 to code points; nothing when the text is not valid UTF-8 (strict: no surrogates, no overlongs).
std::optional<std::u32string> decode_utf8(std::string_view text);
// Invalid sequences become U+FFFD.
std::u32string decode_utf8_lenient(std::string_view text);
std::string encode_utf8(std::u32string_view text);

enum class Direction { ltr, rtl };
enum class DirectionChoice { automatic, ltr, rtl };

// The first Hebrew or Arabic letter gives rtl, the first other letter ltr; no letter gives ltr.
Direction detect_direction(std::u32string_view text);
Direction resolve_direction(DirectionChoice choice, std::u32string_view text);
bool is_letter(char32_t c);

struct DirectionRun {
  std::size_t start = 0;  // logical index of the run's first character
  std::size_t length = 0;
  Direction direction = Direction::ltr;
};

// The line's runs in visual order (left to right).
std::vector<DirectionRun> direction_runs(std::u32string_view text, Direction line);

// False between the characters at index - 1 and index when both are joining Arabic letters (or
// tatweel) and the first one joins to the next.
bool spacing_allowed(std::u32string_view text, std::size_t index);

enum class SizeMode { cap_height, ink };

struct ShapeOptions {
  DirectionChoice direction = DirectionChoice::automatic;
  double size = 10;  // mm
  SizeMode size_mode = SizeMode::cap_height;
  double letter_spacing = 0;  // mm, added at every boundary between letters where spacing is allowed
};

struct ShapedGlyph {
  std::uint32_t gid = 0;
  std::size_t cluster = 0;  // index of its first character in the line
  double x = 0;             // mm, pen position plus offset and letter spacing
  double y = 0;             // mm, y down
  bool notdef = false;
  bool boundary = false;
  std::vector<geometry::Polygon> polygons;  // the flattened outline; empty for blank glyphs
};

struct ShapedText {
  std::vector<ShapedGlyph> glyphs;  // in visual order
  Direction direction = Direction::ltr;
  double scale = 0;  // mm per font unit
  std::vector<std::string> missing;  // characters without a glyph, each once, not white space
};

ShapedText shape_text(const LoadedFont& font, std::string_view text, const ShapeOptions& options);

// Characters (not white space, zero-width or direction marks) the font maps to glyph 0, each once.
std::vector<std::string> missing_chars(const LoadedFont& font, std::string_view text);

}  // namespace corvane::text

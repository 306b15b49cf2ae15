/*
 * Lays out one line of UTF-8 text as positioned glyph outlines. The text is decoded leniently and
 * split into direction runs by a simplified bidirectional pass. Each run is shaped by HarfBuzz
 * through the loaded library table, and one pen in font units is shared across all runs. The
 * glyphs then get one scale, taken from the cap height or from the measured ink height, plus
 * letter spacing at cluster boundaries where joined letters allow it. Characters the font lacks
 * are collected in typing order. missing_chars answers the same question character by character,
 * without shaping.
 */
#include "studio/document/text/shaping.h"

#include <algorithm>
#include <cmath>

#include "studio/document/geometry/path.h"
#include "studio/document/geometry/path_data.h"
#include "studio/document/text/src/font_impl.h"

namespace corvane::text {
namespace {

bool in(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// Code point ranges whose letters count as right-to-left; any other letter counts as
// left-to-right.
bool is_rtl_range(char32_t c) {
  return in(c, 0x0590, 0x08FF) || in(c, 0xFB1D, 0xFDFF) || in(c, 0xFE70, 0xFEFF);
}

bool is_digit(char32_t c) { return in(c, '0', '9') || in(c, 0x0660, 0x0669) || in(c, 0x06F0, 0x06F9); }

// Characters that need no glyph: a notdef on one of them is never reported as missing, here or in
// missing_chars.
bool is_blank(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || in(c, 0x2000, 0x200F) ||
         in(c, 0x2028, 0x202F) || in(c, 0x2060, 0x206F) || c == 0x3000 || c == 0xFEFF || c == 0x061C ||
         c == 0x180E || c == 0x1680 || c == 0x205F;
}

// Letters that join their neighbours; spacing_allowed keeps letter spacing out from between two of
// them.
bool is_arabic_letter(char32_t c) {
  return in(c, 0x0620, 0x064A) || in(c, 0x066E, 0x06D3) || c == 0x06D5 || in(c, 0x06FA, 0x06FF) ||
         in(c, 0x0750, 0x077F);
}

// Joining letters that do not connect to the letter after them, so spacing may follow them.
bool is_non_joining(char32_t c) {
  switch (c) {
    case 0x0621: case 0x0622: case 0x0623: case 0x0624: case 0x0625: case 0x0627: case 0x0629: case 0x062F:
    case 0x0630: case 0x0631: case 0x0632: case 0x0648: case 0x0671: case 0x0698: case 0x06C0:
      return true;
    default:
      return false;
  }
}

enum class CharType { R, EN, L, N };

// Digits are tested before letters, so a number is never treated as a letter. Without text
// libraries is_letter is false, so every character except a digit is neutral.
CharType char_type(char32_t c) {
  if (is_digit(c)) return CharType::EN;
  if (!is_letter(c)) return CharType::N;
  return is_rtl_range(c) ? CharType::R : CharType::L;
}

}  // namespace

// Strict decoder: a bad lead byte, a missing or malformed continuation, an overlong three- or
// four-byte form, a surrogate or a value past U+10FFFF empties the whole result.
std::optional<std::u32string> decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b0 = std::uint8_t(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (b0 < 0x80) { c = b0; }
    else if (b0 >= 0xC2 && b0 <= 0xDF) { extra = 1; c = b0 & 0x1F; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { extra = 2; c = b0 & 0x0F; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { extra = 3; c = b0 & 0x07; }
    else return std::nullopt;
    // For one-byte characters extra is 0, and this never fires because i is below the size.
    if (i + std::size_t(extra) >= text.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto b = std::uint8_t(text[i + std::size_t(k)]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
      c = (c << 6) | (b & 0x3F);
    }
    // Two-byte overlongs are already excluded by the 0xC2 lower bound on the lead byte.
    if ((extra == 2 && (c < 0x800 || in(c, 0xD800, 0xDFFF))) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)))
      return std::nullopt;
    out.push_back(c);
    i += std::size_t(extra) + 1;
  }
  return out;
}

// Never fails: each step consumes one decodable character, or else one byte that becomes U+FFFD. A
// stray 0x80 costs one replacement, and decoding resumes at the next byte.
std::u32string decode_utf8_lenient(std::string_view text) {
  std::u32string out;
  while (!text.empty()) {
    // Decode the longest valid prefix of up to 4 bytes, else replace one byte.
    bool decoded = false;
    for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
      // The first length that yields exactly one character wins: C3 A9 fails at length 1 and
      // succeeds at length 2.
      if (auto one = decode_utf8(text.substr(0, length)); one && one->size() == 1) {
        out += *one;
        text.remove_prefix(length);
        decoded = true;
        break;
      }
    }
    if (!decoded) {
      out.push_back(0xFFFD);
      text.remove_prefix(1);
    }
  }
  return out;
}

// The byte count follows from the code point's size: U+00E9 is below 0x800, so it becomes 0xC0 |
// 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
std::string encode_utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool is_letter(char32_t c) {
  const TextLibraries* l = text_libraries();
  if (l == nullptr) return false;
  switch (l->hb_unicode_general_category(l->hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER:
      return true;
    default:
      return false;
  }
}

// The first letter decides the direction; empty text or text with no letters reads left to right.
Direction detect_direction(std::u32string_view text) {
  for (char32_t c : text)
    if (is_letter(c)) return is_rtl_range(c) ? Direction::rtl : Direction::ltr;
  return Direction::ltr;
}

Direction resolve_direction(DirectionChoice choice, std::u32string_view text) {
  if (choice == DirectionChoice::ltr) return Direction::ltr;
  if (choice == DirectionChoice::rtl) return Direction::rtl;
  return detect_direction(text);
}

// Returns runs in visual order, each as its first logical index, its length and its direction.
// Right-to-left letters get level 1, left-to-right letters and numbers 0 or 2, and neutrals take a
// level from their neighbours. For example, the types L L N R R on a left-to-right line give the
// levels 0 0 0 1 1 and the visual order 0 1 2 4 3, so the runs are {0,3,ltr} and {3,2,rtl}.
std::vector<DirectionRun> direction_runs(std::u32string_view text, Direction line) {
  if (text.empty()) return {};
  const bool rtl = line == Direction::rtl;
  std::vector<CharType> types(text.size());
  bool has_r = false, has_l = false, has_en = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    types[i] = char_type(text[i]);
    has_r |= types[i] == CharType::R;
    has_l |= types[i] == CharType::L;
    has_en |= types[i] == CharType::EN;
  }
  // With no right-to-left letter, or on a right-to-left line with no left-to-right letters or
  // numbers, the whole text is one run in the line's direction.
  if (!has_r || (rtl && !has_l && !has_en)) return {{0, text.size(), line}};

  const int base = rtl ? 1 : 0;
  // On a right-to-left line, left-to-right text sits at 2 so that it nests inside the line's level
  // 1.
  const int l_level = rtl ? 2 : 0;
  // Each character's level, and for the strong ones and numbers the strong type neutrals see: a
  // number after a left-to-right letter counts as one, any other number as right-to-left.
  std::vector<int> levels(text.size(), -1);
  std::vector<CharType> strong(text.size(), CharType::N);
  CharType last_strong = rtl ? CharType::R : CharType::L;
  bool after_r = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (types[i]) {
      case CharType::R: levels[i] = 1; strong[i] = last_strong = CharType::R; after_r = true; break;
      case CharType::L: levels[i] = l_level; strong[i] = last_strong = CharType::L; after_r = false; break;
      case CharType::EN: levels[i] = (after_r || rtl) ? 2 : 0; strong[i] = last_strong; break;
      case CharType::N: break;
    }
  }
  // A run of neutrals between strong types that agree takes their level, else the line's.
  const CharType edge = rtl ? CharType::R : CharType::L;
  for (std::size_t i = 0; i < text.size();) {
    if (types[i] != CharType::N) { ++i; continue; }
    std::size_t end = i;
    while (end < text.size() && types[end] == CharType::N) ++end;
    // The character before a neutral run is never neutral, so its strong type is set; each end of
    // the text counts as the line's direction.
    const CharType before = i > 0 ? strong[i - 1] : edge;
    const CharType after = end < text.size() ? strong[end] : edge;
    // On a right-to-left line, L N L gives the neutral level 2, and L N R gives the base level 1.
    const int level = before != after ? base : before == CharType::R ? 1 : l_level;
    std::fill(levels.begin() + std::ptrdiff_t(i), levels.begin() + std::ptrdiff_t(end), level);
    i = end;
  }

  std::vector<std::size_t> order(text.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const int highest = *std::max_element(levels.begin(), levels.end());
  // Each maximal stretch at or above the level is reversed, from the highest level down, so
  // level-2 text inside level 1 is reversed twice and reads forwards.
  for (int level = highest; level >= 1; --level) {
    for (std::size_t i = 0; i < order.size();) {
      if (levels[order[i]] < level) { ++i; continue; }
      std::size_t end = i;
      while (end < order.size() && levels[order[end]] >= level) ++end;
      std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(end));
      i = end;
    }
  }

  std::vector<DirectionRun> runs;
  for (std::size_t i = 0; i < order.size();) {
    const int level = levels[order[i]];
    const bool odd = level % 2 == 1;
    std::size_t end = i + 1;
    // A run continues while the level stays the same and the logical indices step by one:
    // downwards for odd (reversed) levels, upwards for even ones.
    while (end < order.size() && levels[order[end]] == level &&
           order[end] == (odd ? order[end - 1] - 1 : order[end - 1] + 1))
      ++end;
    // A reversed run lists its smallest logical index last.
    const std::size_t first = odd ? order[end - 1] : order[i];
    runs.push_back({first, end - i, odd ? Direction::rtl : Direction::ltr});
    i = end;
  }
  return runs;
}

// Whether letter spacing may go between index - 1 and index. Either end of the text always allows
// it.
bool spacing_allowed(std::u32string_view text, std::size_t index) {
  if (index == 0 || index >= text.size()) return true;
  const char32_t first = text[index - 1], second = text[index];
  const auto joins = [](char32_t c) { return is_arabic_letter(c) || c == 0x0640; };
  return !(joins(first) && joins(second) && !is_non_joining(first));
}

ShapedText shape_text(const LoadedFont& font, std::string_view text, const ShapeOptions& options) {
  std::u32string line = decode_utf8_lenient(text);
  for (auto& c : line)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  ShapedText shaped;
  shaped.direction = resolve_direction(options.direction, line);
  hb_font_t* hb = font.impl().font;
  const TextLibraries& l = *font.impl().libraries;

  struct Placed {
    std::uint32_t gid;
    std::size_t cluster;
    double x, y;  // font units, y down
  };
  std::vector<Placed> placed;
  double pen = 0;
  hb_buffer_t* buffer = l.hb_buffer_create();
  for (const auto& run : direction_runs(line, shaped.direction)) {
    l.hb_buffer_clear_contents(buffer);
    // The whole line is given as context and only the run's slice is shaped, so clusters are
    // indices into line.
    l.hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(line.data()), int(line.size()),
                          unsigned(run.start), int(run.length));
    l.hb_buffer_set_direction(buffer, run.direction == Direction::rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    l.hb_buffer_guess_segment_properties(buffer);
    l.hb_shape(hb, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = l.hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = l.hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
      // HarfBuzz y offsets point up; negating them gives y down.
      placed.push_back({infos[i].codepoint, infos[i].cluster, pen + positions[i].x_offset,
                        -double(positions[i].y_offset)});
      pen += positions[i].x_advance;
    }
  }
  l.hb_buffer_destroy(buffer);

  double scale = options.size / font.cap_height();
  if (options.size_mode == SizeMode::ink) {
    // Ink mode scales the span from the highest to the lowest drawn ink to size, skipping notdef
    // and empty glyphs. If no ink is found, bottom never exceeds top and the cap-height scale is
    // kept.
    double top = INFINITY, bottom = -INFINITY;
    for (const auto& g : placed) {
      hb_glyph_extents_t e{};
      if (g.gid == 0 || !l.hb_font_get_glyph_extents(hb, g.gid, &e) || e.height == 0) continue;
      // Extents are y up with a negative height, so these give the glyph's top and bottom in
      // y-down terms.
      top = std::min(top, g.y - e.y_bearing);
      bottom = std::max(bottom, g.y - (e.y_bearing + e.height));
    }
    if (bottom > top) scale = options.size / (bottom - top);
  }
  shaped.scale = scale;

  // Spacing accumulates: each allowed boundary shifts that glyph and every later one by one more
  // letter_spacing, added after scaling.
  double spacing = 0;
  std::optional<std::size_t> previous_cluster;
  std::vector<std::size_t> missing_at;  // where glyphs are missing, listed in typing order below
  for (const auto& g : placed) {
    ShapedGlyph glyph{g.gid, g.cluster, 0, g.y * scale, g.gid == 0, false, {}};
    if (previous_cluster && *previous_cluster != g.cluster) {
      // Clusters decrease in right-to-left runs, so the larger index is always the later character
      // of the pair.
      glyph.boundary = spacing_allowed(line, std::max(*previous_cluster, g.cluster));
      if (glyph.boundary && std::isfinite(options.letter_spacing)) spacing += options.letter_spacing;
    }
    previous_cluster = g.cluster;
    glyph.x = g.x * scale + spacing;
    if (glyph.notdef) {
      // Clusters are logical indices, so sorting them later restores typing order across the
      // visual runs.
      if (g.cluster < line.size() && !is_blank(line[g.cluster])) missing_at.push_back(g.cluster);
    } else if (auto outline = font.outline(g.gid); !outline->empty()) {
      // Flips font y up to y down and moves the outline to the glyph's scaled position.
      const geometry::Affine to_mm{scale, 0, 0, -scale, glyph.x, glyph.y};
      glyph.polygons = geometry::flatten_outline(*outline, to_mm);
    }
    shaped.glyphs.push_back(std::move(glyph));
  }
  std::ranges::sort(missing_at);
  for (std::size_t at : missing_at) {
    const std::string character = encode_utf8(std::u32string_view(&line[at], 1));
    if (std::ranges::find(shaped.missing, character) == shaped.missing.end()) shaped.missing.push_back(character);
  }
  return shaped;
}

// Looks up each character's glyph without shaping. Each missing character is kept once, in
// first-seen order, and malformed bytes are checked as U+FFFD.
std::vector<std::string> missing_chars(const LoadedFont& font, std::string_view text) {
  std::vector<std::string> missing;
  for (char32_t c : decode_utf8_lenient(text)) {
    if (is_blank(c) || font.glyph_of(c) != 0) continue;
    const std::string character = encode_utf8(std::u32string_view(&c, 1));
    if (std::find(missing.begin(), missing.end(), character) == missing.end()) missing.push_back(character);
  }
  return missing;
}

}  // namespace corvane::text

/*
 * Tests shaping to millimetre sizes, bidirectional run splitting, letter spacing,
 * missing-character reports and strict and lenient UTF-8 conversion. Fonts come either from one
 * shared library over the source font folder or from fixture files opened directly. The helper
 * `visual` rebuilds a line in display order from `direction_runs`, so the bidi cases can be
 * written as the strings a reader would see.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "studio/document/text/layout.h"
#include "studio/document/text/shaping.h"

namespace corvane::text {
namespace {

// Built once on first use and shared by every test in this file.
FontLibrary& library() {
  static FontLibrary fonts(font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr);
  return fonts;
}

// `std::get` throws if `LoadedFont::open` returns anything other than a font, so a fixture that
// cannot be read fails the test.
FontPtr fixture_font(const char* file) {
  std::ifstream in(std::filesystem::path(TEXT_FIXTURES_DIR) / file, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), {});
  return std::get<FontPtr>(LoadedFont::open(file, data, file));
}

// Dereferences the decode result without checking it, so it is only for valid UTF-8 literals.
std::u32string u32(std::string_view utf8) { return *decode_utf8(utf8); }

// The size is the capital height. "HITE" must be 10 mm tall whether the font uses 1000 or 2048
// units per em.
TEST(Shaping, CapitalsAreExactlyTheSizeWhateverTheUnitsPerEm) {
  const std::vector<std::pair<std::string, FontPtr>> fonts{
      {"fredoka", library().get("fredoka").font},
      {"1000 units", fixture_font("ascii-only.ttf")},
      {"2048 units", fixture_font("ascii-only-2048.ttf")}};
  for (const auto& [what, font] : fonts) {
    ASSERT_TRUE(font) << what;
    const auto line = make_shaped_line(*font, "HITE", 10, 0);
    EXPECT_NEAR(line.height, 10.0, 0.02) << what;
    EXPECT_GT(line.width, 10) << what;
    EXPECT_EQ(line.glyphs.size(), 4u) << what;
  }
}

// Digits, spaces and punctuation do not decide the direction. A line with no letter is left to
// right.
TEST(Direction, DetectsTheFirstStrongLetter) {
  EXPECT_EQ(detect_direction(u32("123 abc")), Direction::ltr);
  EXPECT_EQ(detect_direction(u32("2024 \u0645\u0631\u062d\u0628\u0627 abc")), Direction::rtl);
  EXPECT_EQ(detect_direction(u32("123 !")), Direction::ltr);
}

TEST(Direction, DigitsStayLeftToRightInsideARightToLeftRun) {
  // "مرحبا 2024 عام": Arabic words round a year.
  const auto text = u32("\u0645\u0631\u062d\u0628\u0627 2024 \u0639\u0627\u0645");
  const auto runs = direction_runs(text, Direction::rtl);
  ASSERT_EQ(runs.size(), 3u);
  // Visual order: the last word first, then the year read left to right, then the first word.
  EXPECT_EQ(runs[0].direction, Direction::rtl);
  // The first run in display order includes the space before the last word.
  EXPECT_EQ(text.substr(runs[0].start, runs[0].length), u32(" \u0639\u0627\u0645"));
  EXPECT_EQ(runs[1].direction, Direction::ltr);
  EXPECT_EQ(text.substr(runs[1].start, runs[1].length), U"2024");
  EXPECT_EQ(runs[2].direction, Direction::rtl);
  EXPECT_EQ(runs[2].start, 0u);
}

TEST(Direction, LatinInsideArabicAndPlainLinesAreOneRunWhenTheyCanBe) {
  EXPECT_EQ(direction_runs(U"hello world", Direction::ltr).size(), 1u);
  // Spaces between words of the same direction stay inside one run.
  EXPECT_EQ(direction_runs(u32("\u0645\u0631 \u062d\u0628"), Direction::rtl).size(), 1u);
  // Latin text around an Arabic word splits into three runs.
  const auto mixed = direction_runs(u32("abc \u0645\u0631\u062d def"), Direction::ltr);
  ASSERT_EQ(mixed.size(), 3u);
  EXPECT_EQ(mixed[1].direction, Direction::rtl);
}

// The line's characters in visual order, left to right (a right-to-left run's characters reversed).
std::string visual(std::u32string_view text, Direction line) {
  std::u32string out;
  for (const DirectionRun& run : direction_runs(text, line)) {
    std::u32string part(text.substr(run.start, run.length));
    if (run.direction == Direction::rtl) std::reverse(part.begin(), part.end());
    out += part;
  }
  return encode_utf8(out);
}

TEST(Direction, NeutralsTakeTheDirectionOfTheStrongTypesRoundThem) {
  struct Case {
    std::string_view text;
    Direction line;
    std::string_view shown;  // left to right
  };
  // שלום and עולם are Hebrew words, shown reversed as םולש and םלוע.
  const Case cases[] = {
      {"\u05e9\u05dc\u05d5\u05dd 12 abc", Direction::rtl, "abc 12 \u05dd\u05d5\u05dc\u05e9"},
      {"abc \u05e9\u05dc\u05d5\u05dd 12", Direction::ltr, "abc 12 \u05dd\u05d5\u05dc\u05e9"},
      {"\u05e9\u05dc\u05d5\u05dd abc 12", Direction::rtl, "abc 12 \u05dd\u05d5\u05dc\u05e9"},
      {"\u05e9\u05dc\u05d5\u05dd 12", Direction::rtl, "12 \u05dd\u05d5\u05dc\u05e9"},
      {"12 \u05e9\u05dc\u05d5\u05dd", Direction::ltr, "12 \u05dd\u05d5\u05dc\u05e9"},
      {"abc (\u05e9\u05dc\u05d5\u05dd) def", Direction::ltr, "abc (\u05dd\u05d5\u05dc\u05e9) def"},
      {"\u05e9\u05dc\u05d5\u05dd (abc) \u05e2\u05d5\u05dc\u05dd", Direction::rtl,
       "\u05dd\u05dc\u05d5\u05e2 )abc( \u05dd\u05d5\u05dc\u05e9"},
      {"\u05e9\u05dc\u05d5\u05dd abc!", Direction::rtl, "!abc \u05dd\u05d5\u05dc\u05e9"},
      {"abc \u05e9\u05dc\u05d5\u05dd!", Direction::ltr, "abc \u05dd\u05d5\u05dc\u05e9!"},
      {"abc 12, def", Direction::ltr, "abc 12, def"},
      {"\u05e9\u05dc\u05d5\u05dd - 3 - \u05e2\u05d5\u05dc\u05dd", Direction::rtl,
       "\u05dd\u05dc\u05d5\u05e2 - 3 - \u05dd\u05d5\u05dc\u05e9"},
  };
  std::size_t ran = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(visual(u32(c.text), c.line), c.shown) << c.text;
    ++ran;
  }
  // Counting the cases checks that all 11 ran.
  EXPECT_EQ(ran, 11u);
}

TEST(Direction, MissingCharactersOfRightToLeftTextAreListedInTypingOrder) {
  const FontPtr font = library().get("fredoka").font;
  ASSERT_TRUE(font);
  // Fredoka has no Hebrew letters. The repeated ש is reported once, and the digits are not
  // reported at all.
  const auto shaped = shape_text(*font, "\u05e9\u05dc\u05d5\u05dd 12 \u05e9", {});
  EXPECT_EQ(shaped.direction, Direction::rtl);
  // The order follows the typed text, not the reversed display order.
  EXPECT_EQ(shaped.missing, (std::vector<std::string>{"\u05e9", "\u05dc", "\u05d5", "\u05dd"}));
}

TEST(Spacing, NeverInsideAJoinedArabicSequence) {
  // ب joins to the next letter; ا does not; the space always allows spacing.
  const auto text = u32("\u0628\u0628\u0627\u0628 \u0628");
  struct Case {
    std::size_t index;
    bool allowed;
  };
  // Index i is the boundary before character i. Boundaries 1 and 2 follow a ب, which joins to the
  // next letter. Boundary 3 follows ا, which does not join, and 0 is the start of the text.
  for (const auto& c : std::initializer_list<Case>{{1, false}, {2, false}, {3, true}, {4, true}, {5, true}, {0, true}})
    EXPECT_EQ(spacing_allowed(text, c.index), c.allowed) << c.index;
  EXPECT_TRUE(spacing_allowed(U"ab", 1));
}

TEST(Shaping, LetterSpacingWidensTheLineAtEveryBoundary) {
  const auto font = library().get("fredoka").font;
  // The last field is the letter spacing in millimetres. Here it is 0 and then 2.
  const auto plain = shape_text(*font, "ABCD", {DirectionChoice::automatic, 10, SizeMode::cap_height, 0});
  const auto spaced = shape_text(*font, "ABCD", {DirectionChoice::automatic, 10, SizeMode::cap_height, 2});
  ASSERT_EQ(spaced.glyphs.size(), 4u);
  // Glyph 3 follows three boundaries, so it moves 3 × 2 = 6 mm.
  EXPECT_NEAR(spaced.glyphs[3].x - plain.glyphs[3].x, 6, 1e-9);
  // Only glyphs that follow a boundary are marked; the first glyph has none before it.
  EXPECT_FALSE(spaced.glyphs[0].boundary);
  EXPECT_TRUE(spaced.glyphs[1].boundary);
}

TEST(Shaping, MissingCharactersAreReportedOncePerCharacter) {
  const auto font = fixture_font("ascii-only.ttf");
  const auto shaped = shape_text(*font, "caf\u00e9 \u00e9t\u00e9\tok", {});
  // "é" appears three times but is reported once. The tab and the space are not reported.
  EXPECT_EQ(shaped.missing, (std::vector<std::string>{"\u00e9"}));
  // The zero-width space is not reported. The characters come in order of first appearance, so ü
  // comes before é.
  EXPECT_EQ(missing_chars(*font, "\u00fc\u200b \u00e9\u00fc"), (std::vector<std::string>{"\u00fc", "\u00e9"}));
}

TEST(Utf8, StrictDecodingRefusesBrokenSequences) {
  // Each of these malformed byte sequences makes the strict decoder return no value.
  for (std::string_view bad : {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\x80"})
    EXPECT_FALSE(decode_utf8(bad)) << testing::PrintToString(bad);
  EXPECT_EQ(encode_utf8(*decode_utf8("a\u00e9\u20ac\U0001F600")), "a\u00e9\u20ac\U0001F600");
  // The lenient decoder replaces a bad byte with U+FFFD instead of failing.
  EXPECT_EQ(decode_utf8_lenient("a\xff"), (std::u32string{U'a', 0xFFFD}));
}

}  // namespace
}  // namespace corvane::text

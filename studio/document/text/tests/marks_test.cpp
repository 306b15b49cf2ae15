/*
 * Tests welding letters into one region, turning text into engrave or score marks, placing
 * outlines round a circle and reporting missing characters with a font to switch to. It also
 * checks base text that must shrink to stay clear of a base's walls. Most tests build square
 * regions by hand; the glyph and base-text tests load the source font folder.
 */
#include <gtest/gtest.h>

#include "studio/document/geometry/shapes.h"
#include "studio/document/text/marks.h"

namespace corvane::text {
namespace {

// Builds a square region whose corner is at (x, y).
Region square(double x, double y, double size) { return geometry::make_region(geometry::rectangle(x, y, size, size)); }

TEST(Weld, BridgesEveryPieceToTheLargest) {
  // The four squares have areas of 100, 25, 16 and 0.25 mm².
  const std::vector<Region> letters{square(0, 0, 10), square(15, 0, 5), square(0, 20, 4), square(40, 40, 0.5)};
  const Region welded = weld(letters, {});
  // The tiny square is below 0.5 mm² and dropped; the others are joined into one.
  EXPECT_GT(welded.area, 100 + 25 + 16);
  // The kept squares reach x = 20 at most, so a bound of 21 shows that nothing extends far past
  // them and the square at 40 is not included.
  EXPECT_LT(welded.bbox.max_x, 21);
  // The top comes from the 4 mm square at y = 20. The dropped square would have pushed it to 40.5.
  EXPECT_NEAR(welded.bbox.max_y, 24, 1e-6);
}

// The options here are positional, with the first field left at 0 and then a solid flag and a
// minimum hole area. The hole covers 100 mm², so a minimum of 150 fills it and 50 keeps it.
TEST(Weld, SolidFillsHolesAndMinHoleFillsSmallOnes) {
  const Region ring =
      geometry::make_region(geometry::rectangle(0, 0, 20, 20), {geometry::reversed(geometry::rectangle(5, 5, 10, 10))});
  const std::vector<Region> one{ring};
  EXPECT_EQ(weld(one, {}).holes.size(), 1u);
  EXPECT_TRUE(weld(one, {0, true}).holes.empty());
  EXPECT_TRUE(weld(one, {0, false, 150}).holes.empty());
  EXPECT_EQ(weld(one, {0, false, 50}).holes.size(), 1u);
  // With no pieces, the weld has an empty outline.
  EXPECT_TRUE(weld(std::vector<Region>{}, {}).outer.empty());
}

TEST(Marks, EngraveFillsAndScoreOutlines) {
  TextLayout layout;
  layout.regions = {geometry::make_region(geometry::rectangle(0, 0, 20, 20),
                                          {geometry::reversed(geometry::rectangle(5, 5, 10, 10))})};
  EXPECT_EQ(text_marks(layout, TextMark::engrave).engrave.size(), 1u);
  // Engraving keeps the ring as one filled region. Scoring gives one line for the outer edge and
  // one for the hole.
  EXPECT_EQ(text_marks(layout, TextMark::score).score.size(), 2u);
}

TEST(Marks, ScoreLinesAreClippedToTheShapeOutsideItsHoles) {
  const std::vector<Region> shape{geometry::make_region(geometry::rectangle(0, 0, 20, 10),
                                                        {geometry::reversed(geometry::rectangle(8, 0.5, 4, 9))})};
  // The first line crosses the whole 20 × 10 shape at y = 5 and passes through the hole from x = 8
  // to 12. The second line is only 0.3 mm long.
  const std::vector<Polygon> lines{{{-5, 5}, {25, 5}}, {{1, 1}, {1.3, 1}}};
  const auto kept = clip_score_lines(lines, shape);
  // The long line is split at the hole into two kept pieces, and the short line is not among them.
  // The ends may sit a few tenths of a millimetre inside the edges.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NEAR(kept[0].front().x, 0.2, 0.21);
  EXPECT_NEAR(kept[0].back().x, 8, 0.41);
  EXPECT_NEAR(kept[1].front().x, 12, 0.41);
}

TEST(Marks, TextRoundACircle) {
  const std::vector<Polygon> dot{{{-0.1, 0}, {0.1, 0}, {0, 0.1}}};
  // On a 50 mm circle, `top` puts the dot at y = −50 and `bottom` at y = +50.
  const auto top = text_round_circle(dot, 50, CircleSide::top);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_NEAR(top[0][0].y, -50, 0.01);
  const auto bottom = text_round_circle(dot, 50, CircleSide::bottom);
  EXPECT_NEAR(bottom[0][0].y, 50, 0.01);
  // The angle per millimetre is 1 / radius: infinite at 0, and 0.25 at 4.
  EXPECT_EQ(angle_per_mm(0), INFINITY);
  EXPECT_DOUBLE_EQ(angle_per_mm(4), 0.25);
}

TEST(MissingGlyphs, LatinCharactersOfferTheCoveringFont) {
  const std::vector<std::string> latin{"\u00e9", "\u00fc"};
  const auto issue = missing_glyphs_issue(latin, "cinzel", "fredoka");
  ASSERT_TRUE(issue);
  EXPECT_EQ(issue->code, "MISSING_GLYPHS");
  EXPECT_EQ(issue->level, model::IssueLevel::error);
  // Each missing character is quoted with curly quotes and the quotes are separated by spaces.
  EXPECT_EQ(issue->message, "The font has no \u201c\u00e9\u201d \u201c\u00fc\u201d.");
  ASSERT_EQ(issue->fixes.size(), 1u);
  EXPECT_EQ(issue->fixes[0].label, "Use Fredoka");
  EXPECT_EQ(issue->fixes[0].id, "font");
  const auto fixed = issue->fixes[0].apply(model::DesignParams(Json{{"font", "cinzel"}}));
  EXPECT_EQ(fixed.text("font"), "fredoka");
  // No fix is offered when the covering font is the current font or when no covering font is
  // named.
  EXPECT_TRUE(missing_glyphs_issue(latin, "fredoka", "fredoka")->fixes.empty());
  EXPECT_TRUE(missing_glyphs_issue(latin, "cinzel", "")->fixes.empty());
  EXPECT_FALSE(missing_glyphs_issue({}, "cinzel", "fredoka"));
  const auto other = missing_glyphs_issue(latin, "cinzel", "merriweather");
  // The fix label uses the covering font's display name, not its id.
  EXPECT_EQ(other->fixes[0].label, "Use Corvane Serif");
  EXPECT_EQ(other->fixes[0].apply(model::DesignParams(Json{{"font", "cinzel"}})).text("font"), "merriweather");
}

TEST(MissingGlyphs, TheCoveringFontHasEveryMissingCharacter) {
  FontLibrary library(font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr);
  const FontSource fonts = [&](std::string_view id) { return library.get(id); };
  struct Case {
    std::vector<std::string> missing;
    std::string cover;
  };
  const std::vector<Case> cases{
      {{"\u010c"}, "fredoka"},              // Fredoka draws Č with its own caron
      {{"\u0103", "\u0126"}, "baloo2"},    // ă and Ħ: Fredoka has neither
      {{"\u0628"}, ""},                    // Arabic: no built-in font
      {{"\u0142", "\u0628"}, ""},
  };
  // The built-in fonts are checked in the order this list implies. Text with any character no
  // built-in font has gets an empty answer.
  for (const Case& c : cases) EXPECT_EQ(covering_font(c.missing, fonts), c.cover) << c.missing.front();
  // A library whose reader finds nothing can cover nothing.
  FontLibrary none([](std::string_view) { return std::nullopt; }, nullptr);
  EXPECT_EQ(covering_font(cases[0].missing, [&](std::string_view id) { return none.get(id); }), "");
}

TEST(MissingGlyphs, OtherScriptsAskForAnUpload) {
  const std::vector<std::string> arabic{"\u0628"};
  const auto issue = missing_glyphs_issue(arabic, "cinzel", "fredoka");
  // Characters outside the Latin range get a sentence asking for an upload, with no fix.
  EXPECT_EQ(issue->message,
            "The font has no \u201c\u0628\u201d. Upload a font that covers these letters (Font \u203a Upload font\u2026).");
  EXPECT_TRUE(issue->fixes.empty());
}

TEST(BaseText, ShrinksUntilItKeepsClearOfTheWalls) {
  FontLibrary fonts(font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr);
  TextEngine engine([&](std::string_view id) { return fonts.get(id); });
  // The base is a 40 × 40 square centred on the origin.
  const BaseShape base{geometry::rectangle(-20, -20, 40, 40), 10, 3};
  const auto small = base_text(engine, Json{{"baseText", "HI"}}, base);
  // Short text keeps scale 1 and the default size, which gives a 5 mm height.
  EXPECT_EQ(small.scale, 1);
  EXPECT_NEAR(small.height, 5, 0.05);
  const auto wide = base_text(engine, Json{{"baseText", "A VERY LONG LINE OF TEXT"}, {"baseTextSize", 20},
                                           {"baseTextFont", "nope"}, {"baseTextMark", "score"}},
                              base);
  // Long text at 20 mm is scaled down until half its width is within 24 mm of the centre. The
  // unknown font still produces marks, and `score` fills score lines instead of engraving.
  EXPECT_LT(wide.scale, 1);
  EXPECT_LE(wide.width / 2, 20 + 4 + 1e-6);
  EXPECT_FALSE(wide.score.empty());
  EXPECT_TRUE(wide.engrave.empty());
  // Text that is only spaces gives no engraving.
  EXPECT_TRUE(base_text(engine, Json{{"baseText", "  "}}, base).engrave.empty());
}

}  // namespace
}  // namespace corvane::text

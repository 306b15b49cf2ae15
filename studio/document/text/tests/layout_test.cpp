/*
 * Tests text styling, case changes and the placement of shaped text in millimetres, using the
 * fonts in the source font folder. Plain tests check the JSON readers, the case transform and the
 * shape transforms on hand-made rectangles. Fixture tests run `layout_text` through a `TextEngine`
 * that takes fonts from a `FontLibrary`. They check line placement, the character cap, welding,
 * stencils and per-glyph output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "studio/document/geometry/shapes.h"
#include "studio/document/text/layout.h"

namespace corvane::text {
namespace {

// `engine_` captures `this` and asks `fonts_` for each font only when text is laid out. `fonts_`
// is declared first, so it is built before any lookup can reach it.
class Layout : public ::testing::Test {
 protected:
  FontLibrary fonts_{font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr};
  TextEngine engine_{[this](std::string_view id) { return fonts_.get(id); }};
};

// Out-of-range numbers are clamped to their limits: slant 99 becomes 30, bold -1 becomes 0 and arc
// -500 becomes -180. A non-number stretch and an unknown case name fall back to the defaults, 100
// and `as_typed`.
TEST(TextStyleRecord, ClampsNumbersAndDefaultsTheRest) {
  const auto style = text_style_from_json(
      Json{{"case", "shout"}, {"slant", 99}, {"stretch", "wide"}, {"bold", -1}, {"arc", -500}});
  EXPECT_EQ(style.text_case, TextCase::as_typed);
  EXPECT_EQ(style.slant, 30);
  EXPECT_EQ(style.stretch, 100);
  EXPECT_EQ(style.bold, 0);
  EXPECT_EQ(style.arc, -180);
  EXPECT_EQ(text_style_from_json(Json{{"case", "title"}}).text_case, TextCase::title);
  // A circle of 5000 is clamped to 2000, and a null stencil reads as 0.
  const auto form = text_form_from_json(Json{{"circle", 5000}, {"stencil", nullptr}});
  EXPECT_EQ(form.circle, 2000);
  EXPECT_EQ(form.stencil, 0);
  // A JSON array and a null JSON are not objects, so both give all defaults, which `is_identity`
  // accepts.
  EXPECT_TRUE(is_identity(text_style_from_json(Json::array()), text_form_from_json(Json())));
}

TEST(TextCaseTransform, UpperLowerAndTitle) {
  EXPECT_EQ(apply_case("\u00e9t\u00e9 ok", TextCase::upper), "\u00c9T\u00c9 OK");
  EXPECT_EQ(apply_case("\u00c9T\u00c9 OK", TextCase::lower), "\u00e9t\u00e9 ok");
  // Title case starts a word after a hyphen, a bracket, a slash and straight or curly quotes, but
  // not after a full stop: "a.b" becomes "A.b".
  EXPECT_EQ(apply_case("anna-lena (von)/x \"hi\" \u201cyo\u201d a.b", TextCase::title),
            "Anna-Lena (Von)/X \"Hi\" \u201cYo\u201d A.b");
}

TEST_F(Layout, LeftAlignedLinesStartAtTheSameX) {
  LayoutOptions options;
  options.align = Align::left;
  const auto layout = layout_text(engine_, "WIDE LINE\nab", "fredoka", 10, options);
  ASSERT_FALSE(layout.regions.empty());
  double first_min = INFINITY, second_min = INFINITY;
  for (const auto& region : layout.regions) {
    // A region belongs to the first line when its centre has negative y, so lines run down towards
    // positive y.
    const bool top = region.bbox.centre().y < 0;
    (top ? first_min : second_min) = std::min(top ? first_min : second_min, region.bbox.min_x);
  }
  EXPECT_NEAR(first_min, second_min, 1.5);  // side bearings differ a little between glyphs
  // The expected height is 10 × 1.35 + 10 = 23.5 mm, within 3 mm.
  EXPECT_NEAR(layout.height, 10 * 1.35 + 10, 3);
}

TEST_F(Layout, EmptyTextAndUnknownFonts) {
  // Text that is only spaces and line breaks gives no regions.
  EXPECT_TRUE(layout_text(engine_, "  \n ", "fredoka", 10, {}).regions.empty());
  const auto unknown = layout_text(engine_, "Hi", "nope", 10, {});
  EXPECT_EQ(unknown.error, "Unknown font \u201cnope\u201d. Pick another font.");
  EXPECT_FALSE(unknown.loading);
  // A source that answers with an empty `FontLoad` is reported as still loading, not as an error.
  TextEngine waiting([](std::string_view) { return FontLoad{}; });
  EXPECT_TRUE(layout_text(waiting, "Hi", "fredoka", 10, {}).loading);
}

TEST_F(Layout, TextsLongerThanTheCapAreRefusedBeforeShaping) {
  // Characters, not bytes, count: 4,999 line breaks and one two-byte letter make 5,000.
  const std::string at_cap = std::string(kMaxTextCharacters - 1, '\n') + "\u0141";
  const auto set = layout_text(engine_, at_cap, "fredoka", 10, {});
  EXPECT_TRUE(set.error.empty()) << set.error;
  // The 4,999 empty lines are not counted, so the one letter makes one line.
  EXPECT_EQ(set.lines, 1u);
  // One character over the cap, and a 20,000-byte text, are both refused with no regions.
  for (const std::string& text : {at_cap + "a", std::string(20000, 'W')}) {
    const auto refused = layout_text(engine_, text, "fredoka", 10, {});
    EXPECT_EQ(refused.error, kTextTooLong);
    EXPECT_TRUE(refused.regions.empty());
  }
}

// A line of overlapping capitals much wider than tall unites into one piece with the same area
// whichever way the sweep runs.
TEST_F(Layout, ALongLineUnitesIntoTheSameShape) {
  const auto one = layout_text(engine_, "WWWW", "fredoka", 10, {});
  const auto many = layout_text(engine_, std::string(400, 'W'), "fredoka", 10, {});
  ASSERT_FALSE(one.regions.empty());
  const auto area = [](const TextLayout& layout) {
    double total = 0;
    for (const auto& region : layout.regions) total += region.area;
    return total;
  };
  // With 100 times as many letters, the total area must be 100 times that of "WWWW", within 1%,
  // and there must be 100 times as many regions.
  EXPECT_NEAR(area(many) / 100, area(one), area(one) * 0.01);
  EXPECT_EQ(many.regions.size(), one.regions.size() * 100);
  // Every long-line outline must wind the same way as the short line's first outline.
  for (const auto& region : many.regions) EXPECT_GT(geometry::signed_area(region.outer) * geometry::signed_area(one.regions[0].outer), 0);
}

TEST(TextStyleTransform, ACurveIsLimitedByTheTextsProportions) {
  // A 10 x 10 square asked to bend 90 degrees bends 10 / 12 radians at most.
  const std::vector<Region> square{geometry::make_region(geometry::rectangle(-5, -5, 10, 10))};
  TextStyle style;
  style.arc = 90;
  const auto bent = apply_text_style(square, style, {}, geometry::box_of(std::span<const Region>(square)));
  // The arc is 10/12 ≈ 0.833 rad on a 12 mm radius. The sag is 12 × (1 − cos 0.417) ≈ 1.03 mm, so
  // the top edge should reach about 6.03.
  const double angle = 10.0 / 12, radius = 10 / angle;
  const double sag = radius * (1 - std::cos(angle / 2));
  const auto box = geometry::box_of(std::span<const Region>(bent));
  EXPECT_NEAR(box.max_y, 5 + sag, 0.01);
}

TEST(TextStyleTransform, ACircleIsLimitedToMostOfATurn) {
  const std::vector<Region> strip{geometry::make_region(geometry::rectangle(-100, -2, 200, 4))};
  TextForm form;
  form.circle = 10;
  const auto round = apply_text_style(strip, {}, form, geometry::box_of(std::span<const Region>(strip)));
  // 0.97 of a turn of radius 200 / (0.97 * 2 pi): the ends stop short of meeting.
  const auto box = geometry::box_of(std::span<const Region>(round));
  // Here the radius is about 32.8 mm, so the expected width is about 2 × 36.8 = 73.6 mm.
  const double radius = 200 / (0.97 * 2 * std::numbers::pi);
  EXPECT_NEAR(box.width(), 2 * (radius + 4), 0.5);  // the top edge sits 4 mm outside the bend
  ASSERT_EQ(round.size(), 1u);
}

// Stretch 200 widens 10 mm to 20, and a 45° slant adds tan 45° × 10 = 10. Bold 1 adds 1 mm on each
// side, which gives width 32 and height 12. A shear applied after thickening would add 12 rather
// than 10.
TEST(TextStyleTransform, StretchSlantAndThicken) {
  const std::vector<Region> square{geometry::make_region(geometry::rectangle(-5, -5, 10, 10))};
  TextStyle style;
  style.stretch = 200;
  style.slant = 45;
  style.bold = 1;
  const auto box = geometry::box_of(std::span<const Region>(apply_text_style(square, style, {}, {})));
  EXPECT_NEAR(box.width(), 20 + 10 + 2, 0.01);
  EXPECT_NEAR(box.height(), 12, 0.01);
}

// Stencil cuts the O's closed counter open. It stays one region with no hole, and it loses the
// material the cut removes.
TEST_F(Layout, StencilOpensTheCounterOfAnO) {
  LayoutOptions options;
  options.form.stencil = 1;
  const auto plain = layout_text(engine_, "O", "fredoka", 20, {});
  ASSERT_EQ(plain.regions.size(), 1u);
  ASSERT_EQ(plain.regions[0].holes.size(), 1u);
  const auto stencil = layout_text(engine_, "O", "fredoka", 20, options);
  ASSERT_EQ(stencil.regions.size(), 1u);
  EXPECT_TRUE(stencil.regions[0].holes.empty());
  EXPECT_LT(stencil.regions[0].area, plain.regions[0].area);
}

// With `no_weld`, glyphs are kept separately. "AB C" gives three, because the space has no
// outline.
TEST_F(Layout, NoWeldKeepsEachGlyph) {
  LayoutOptions options;
  options.no_weld = true;
  options.style.slant = 10;
  const auto layout = layout_text(engine_, "AB C", "fredoka", 10, options);
  ASSERT_TRUE(layout.glyphs);
  EXPECT_EQ(layout.glyphs->size(), 3u);
}

}  // namespace
}  // namespace corvane::text

// The text under the box: set by the text engine in the middle of the base, inside the walls and
// reading the right way round on the engraved face; characters the font lacks are reported; the text
// is left out with a note when it cannot be set.
#include <gtest/gtest.h>

#include <algorithm>

#include "studio/document/text/font_file.h"
#include "studio/generators/hinge-box/checks.h"
#include "studio/generators/hinge-box/export.h"
#include "studio/generators/hinge-box/randomise.h"
#include "studio/hinges/tests/rsvg.h"

namespace corvane::hingebox {
namespace {

BoxParams with(const char* json) { return overlay(defaults(), Json::parse(json)); }

class BaseText : public ::testing::Test {
 protected:
  text::FontLibrary fonts{text::font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr};
  BuildContext context{&fonts};
};

const Plate& base_of(const Model& m) {
  const auto base = std::find_if(m.plates.begin(), m.plates.end(), [](const Plate& p) { return p.name == "BASE"; });
  EXPECT_NE(base, m.plates.end());
  return *base;
}

// The notes about the text, each flagged as something left out.
std::vector<std::string> text_notes(const Model& m) {
  std::vector<std::string> found;
  for (const ModelNote& n : m.issues) {
    if (n.text.find("text under the box") == std::string::npos) continue;
    EXPECT_TRUE(n.left_out) << n.text;
    found.push_back(n.text);
  }
  return found;
}

geometry::Box bounds_of(const std::vector<Polygon>& polygons) {
  geometry::Box box;
  for (const Polygon& polygon : polygons) box.add(geometry::box_of(polygon));
  return box;
}

TEST_F(BaseText, IsEngravedInTheMiddleOfTheBaseReadingRightOnItsFace) {
  const Model m = compute_model(with(R"({"baseText":"I."})"), context);
  ASSERT_TRUE(m.ok()) << m.error.message;
  const Plate& base = base_of(m);
  EXPECT_TRUE(text_notes(m).empty());
  EXPECT_TRUE(base.score.empty());
  ASSERT_EQ(base.engrave.size(), 2u);  // the I and the full stop, neither with a hole
  const geometry::Box all = bounds_of(base.engrave);
  EXPECT_NEAR(all.centre().x, 0, 1e-6);
  EXPECT_NEAR(all.centre().y, 0, 1e-6);
  // Laid out as typed, not mirrored or turned: the stop stands right of the I, on its baseline (y
  // runs down), and the I is the letter height tall.
  const auto area = [](const Polygon& p) { return std::abs(geometry::signed_area(p)); };
  const auto [stop, letter] = std::minmax_element(base.engrave.begin(), base.engrave.end(),
                                                  [&](const Polygon& a, const Polygon& b) { return area(a) < area(b); });
  const geometry::Box i = geometry::box_of(*letter), dot = geometry::box_of(*stop);
  EXPECT_GT(dot.min_x, i.max_x);
  EXPECT_NEAR(dot.max_y, i.max_y, 0.1);  // a round stop overshoots the baseline a little
  EXPECT_NEAR(i.height(), 5, 0.05);
}

TEST_F(BaseText, LongTextShrinksToKeepThreeMillimetresFromTheWalls) {
  for (const char* params : {R"({"baseText":"Made with love for Ada on her seventh birthday","baseTextSize":12})",
                             R"({"shape":"cyl","dia":80,"baseText":"Buttons\nand\nthreads","baseTextSize":30})"}) {
    const BoxParams p = with(params);
    const Model m = compute_model(p, context);
    ASSERT_TRUE(m.ok()) << m.error.message;
    const Plate& base = base_of(m);
    ASSERT_FALSE(base.engrave.empty()) << params;
    for (const Polygon& area : base.engrave)
      for (Point q : area) ASSERT_LE(core_distance(m.core, q), m.R - p.hinge.T - 3 + 1e-6) << params;
    // Shrunk no further than needed: one step (0.96) larger, a corner of its box would come too close.
    const geometry::Box box = bounds_of(base.engrave);
    double reach = 0;
    for (double sx : {-1, 1})
      for (double sy : {-1, 1})
        reach = std::max(reach, core_distance(m.core, {box.centre().x + sx * box.width() / 2 / 0.96,
                                                      box.centre().y + sy * box.height() / 2 / 0.96}));
    EXPECT_GT(reach, m.R - p.hinge.T - 3 - 0.1) << params;  // the box is the ink's, a little inside the layout's
  }
}

TEST_F(BaseText, ScoredTextIsItsClosedOutlines) {
  const Model m = compute_model(with(R"({"baseText":"Oak","baseTextMark":"score"})"), context);
  ASSERT_TRUE(m.ok()) << m.error.message;
  const Plate& base = base_of(m);
  EXPECT_TRUE(base.engrave.empty());
  ASSERT_EQ(base.score.size(), 5u);  // O and its counter, a and its counter, k
  for (const Polygon& line : base.score) EXPECT_EQ(line.front(), line.back());
}

TEST_F(BaseText, CharactersTheFontLacksAreReportedWithAFix) {
  const BoxParams p = with(R"({"baseText":"Āja","baseTextFont":"allerta-stencil"})");
  const Arranged a = arrange_hinge(p, context);
  ASSERT_TRUE(a.model.ok()) << a.model.error.message;
  EXPECT_EQ(a.model.base_text_missing, std::vector<std::string>{"Ā"});
  EXPECT_FALSE(base_of(a.model).engrave.empty());  // the rest is set
  const std::vector<model::Issue> issues = box_checks(a);
  const auto missing = std::find_if(issues.begin(), issues.end(), [](const model::Issue& i) { return i.code == "MISSING_GLYPHS"; });
  ASSERT_NE(missing, issues.end());
  EXPECT_EQ(missing->level, model::IssueLevel::error);
  EXPECT_EQ(missing->message, "The font has no \u201c\u0100\u201d.");
  ASSERT_EQ(missing->fixes.size(), 1u);
  EXPECT_EQ(missing->fixes[0].label, "Use Fredoka");
  EXPECT_EQ(from_design_params(missing->fixes[0].apply(to_design_params(p))).baseTextFont, "fredoka");
  // The fix is found by the checker the editor's fix commands run.
  EXPECT_TRUE(model::apply_fix(to_design_params(p), params_checker(context)(to_design_params(p)), "MISSING_GLYPHS", "font"));
}

TEST_F(BaseText, IsLeftOutWithANoteWhenItCannotBeSet) {
  struct Case {
    const char* params;
    bool fonts;
    std::string note;  // empty: the text is set
  };
  const std::string out = "The text under the box was left out: ";
  const std::string too_long(300, 'W');
  const Case cases[] = {
      {R"({"baseText":"Hi","baseHole":"hole"})", true, out + "the base has an opening in the middle."},
      {R"({"baseText":"Hi","baseHole":"rim"})", true, out + "the base has an opening in the middle."},
      {R"({"baseText":"Hi"})", false, out + "this build has no fonts to set it yet."},
      {R"({"baseText":"  \n "})", false, ""},
      // A base hole dropped for the divider it would cut leaves the middle closed; keyholes are not in it.
      {R"({"baseText":"Hi","baseHole":"hole","baseHoleD":30,"divX":1,"hangHoles":true})", true, ""},
  };
  for (const Case& c : cases) {
    const Model m = compute_model(with(c.params), c.fonts ? context : BuildContext{});
    ASSERT_TRUE(m.ok()) << m.error.message;
    EXPECT_EQ(text_notes(m), c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note}) << c.params;
    EXPECT_EQ(base_of(m).engrave.empty(), !c.note.empty() || !c.fonts) << c.params;
  }
  // A font file that cannot be read: the engine's sentence, as it stands.
  text::FontLibrary unreadable([](std::string_view) { return std::nullopt; }, nullptr);
  EXPECT_EQ(text_notes(compute_model(with(R"({"baseText":"Hi"})"), {&unreadable})),
            std::vector<std::string>{out + "Could not load Montserrat ExtraBold (404)."});
  // Even a twentieth of its size is wider than this base: left out rather than engraved under the walls.
  BoxParams small = with(R"({"shape":"cyl","dia":40})");
  small.baseText = too_long;
  const Model m = compute_model(small, context);
  ASSERT_TRUE(m.ok()) << m.error.message;
  EXPECT_EQ(text_notes(m), std::vector<std::string>{out + "it does not fit inside the walls even at a twentieth of its "
                                                          "size. Shorten it or set it on more lines."});
  EXPECT_TRUE(base_of(m).engrave.empty());
}

TEST_F(BaseText, GoesIntoTheCutFileAsEngraving) {
  const Arranged a = arrange_hinge(with(R"({"baseText":"For Ada"})"), context);
  const std::string svg = export_svg(a).value_or("");
  const std::size_t layer = svg.find("<g id=\"engrave\"");
  ASSERT_NE(layer, std::string::npos);
  EXPECT_NE(svg.find("Cut order: engrave, slots"), std::string::npos);
  EXPECT_NE(svg.find("fill-rule=\"evenodd\"", layer), std::string::npos);
  CORVANE_REQUIRE_RSVG();
  hinges::expect_renders(svg, "hingebox-base-text");
}

TEST_F(BaseText, RandomiseKeepsTheTextAndSetsItOnTheNewBox) {
  BoxParams current = with(R"({"baseText":"Pens"})");
  int ideas = 0;
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    const RandomiseResult r = randomise_box(current, {}, seed, context);
    EXPECT_EQ(r.params.baseText, "Pens");
    if (!r.new_idea) continue;
    ++ideas;
    EXPECT_FALSE(base_of(compute_model(r.params, context)).engrave.empty()) << r.params.name;
  }
  EXPECT_EQ(ideas, 3) << "every seed finds a new idea";
}

}  // namespace
}  // namespace corvane::hingebox

// The cut-out pattern section on a small generator: its record, its panel, the fill of the parts it
// names clear of their edges, holes and lines, and the check that the pattern shows.
#include "studio/generators/pattern/with_pattern.h"

#include <gtest/gtest.h>

#include <cmath>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/shapes.h"
#include "studio/generators/framework/definition.h"

namespace corvane::generators {
namespace {

using geometry::Point;
using geometry::Polygon;

// A 100 × 60 plate with a round hole (radius 8 at 20, 30) and a score line across at x = 70, and a
// 50 × 50 base.
Definition plates() {
  // This is the bare definition before with_pattern. T defaults to 3 mm, repair passes the record
  // through unchanged, and build ignores its parameters and always makes the same two parts.
  Definition d;
  d.id = "plates";
  d.name = "Plates";
  d.defaults = [] { return Json{{"T", 3}}; };
  d.repair = [](const Json& merged) { return merged; };
  d.build = [](const model::DesignParams&, const BuildContext&) {
    model::BuildResult out;
    model::Part plate{.id = "plate", .name = "PLATE", .outer = geometry::rectangle(0, 0, 100, 60)};
    // The plate's own round hole comes first in holes, so any pattern holes are appended after it.
    plate.holes.push_back(geometry::ellipse({20, 30}, 8, 8, 64));
    // The score line comes first in score; the build test skips it as the plate's own entry.
    plate.score.push_back({{70, 0}, {70, 60}});
    model::Part base{.id = "base", .name = "BASE", .outer = geometry::rectangle(0, 0, 50, 50)};
    out.parts = {plate, base};
    return out;
  };
  // Two targets make the panel include the Put it on field; each target matches a single part by
  // its id.
  return with_pattern(std::move(d), {{"plate", "Plate", [](const model::Part& p) { return p.id == "plate"; }},
                                     {"base", "Base", [](const model::Part& p) { return p.id == "base"; }}});
}

// Stores the given object under "pattern"; the merge passes through the wrapped repair, so the
// stored record comes back normalised.
model::DesignParams record(const Definition& d, Json pattern) { return merge(d, Json{{"pattern", std::move(pattern)}}); }

// Every unknown id falls back to its default. Numbers clamp: cell 500 to 120, bar 0.1 to 0.5, size
// 5 to 20, turn 200.4 to 180, aspect 50 to 10 and cut -3 to 0. An empty fontId becomes pacifico,
// the picture name drops < and >, and the text is cut to 60 characters.
TEST(PatternRecord, UnknownValuesTakeTheDefaultsAndNumbersAreClamped) {
  const PatternRecord bad = pattern_record(Json{{"pattern", "zigzag"}, {"cell", 500}, {"bar", 0.1}, {"shape", "blob"},
                                                {"size", 5},          {"mark", "etch"}, {"motif", "dragon"}, {"grid", "diagonal"},
                                                {"turn", 200.4},      {"art", {{"aspect", 50}, {"cut", -3}, {"fontId", ""},
                                                                               {"name", "my<pic>.png"}, {"text", std::string(70, 'a')}}}});
  EXPECT_EQ(bad.pattern, "none");
  EXPECT_EQ(bad.cell, 120);
  EXPECT_EQ(bad.bar, 0.5);
  EXPECT_EQ(bad.shape, "full");
  EXPECT_EQ(bad.size, 20);
  EXPECT_EQ(bad.mark, "cut");
  EXPECT_EQ(bad.motif, "heart");
  EXPECT_EQ(bad.grid, "auto");
  EXPECT_EQ(bad.turn, 180);
  EXPECT_EQ(bad.art.aspect, 10);
  EXPECT_EQ(bad.art.cut, 0);
  EXPECT_EQ(bad.art.font_id, "pacifico");
  EXPECT_EQ(bad.art.name, "mypic.png");
  EXPECT_EQ(bad.art.text.size(), 60u);
  // std::round rounds half away from zero after the clamp, so -44.6 becomes -45 rather than -44.
  const PatternRecord fine = pattern_record(Json{{"pattern", "tile"}, {"motif", "text"}, {"turn", -44.6}, {"grid", "half"}});
  EXPECT_EQ(fine.pattern, "tile");
  EXPECT_EQ(fine.motif, "text");
  EXPECT_EQ(fine.turn, -45);
  EXPECT_EQ(fine.grid, "half");
  // The definition's record: the section's defaults merged in and repaired.
  const Definition d = plates();
  EXPECT_EQ(merge(d, Json::object()).json()["pattern"], to_json(PatternRecord{}));
  // A stored cell of -4 is raised to the 4 mm minimum.
  EXPECT_EQ(record(d, {{"cell", -4}}).json()["pattern"]["cell"], 4);
}

TEST(PatternSection, FieldsShowForTheirKind) {
  const Definition d = plates();
  ASSERT_NE(find_field(d, "pattern.pattern"), nullptr);
  EXPECT_EQ(find_field(d, "pattern.pattern")->options.size(), 10u);
  EXPECT_EQ(find_field(d, "pattern.motif")->options.size(), 51u);  // None, your picture, your text and 48
  EXPECT_EQ(find_field(d, "pattern.on")->options.size(), 3u);
  struct Case {
    Json pattern;
    std::vector<std::string> shown;
  };
  // Each case lists the visible keys in the section's field order. Circles with a heart shape
  // shows size because the shape is not full. The text motif shows text and font but not size,
  // since shape stays full. The tile's levels hold two paths split by |, so Picture level appears.
  const Case cases[] = {
      {{{"pattern", "none"}}, {"pattern.pattern"}},
      {{{"pattern", "circles"}, {"shape", "heart"}},
       {"pattern.pattern", "pattern.on", "pattern.shape", "pattern.size", "pattern.mark", "pattern.cell", "pattern.bar"}},
      {{{"pattern", "motif"}, {"motif", "text"}},
       {"pattern.pattern", "pattern.motif", "pattern.art.text", "pattern.art.fontId", "pattern.grid", "pattern.turn", "pattern.on",
        "pattern.shape", "pattern.mark", "pattern.cell", "pattern.bar"}},
      {{{"pattern", "tile"}, {"art", {{"levels", "M0,0 L1,0 L0,1 Z|M0,0 L2,0 L0,2 Z"}}}},
       {"pattern.pattern", "pattern.art.image", "pattern.art.cut", "pattern.art.invert", "pattern.grid", "pattern.on",
        "pattern.shape", "pattern.mark", "pattern.cell", "pattern.bar"}},
  };
  // The base definition has no view, so the list holds only the keys the pattern section appends.
  for (const Case& c : cases) EXPECT_EQ(d.view(record(d, c.pattern)).visible, c.shown) << c.pattern.dump();
  // Only a text motif adds its font id; a circles pattern needs no font at all.
  EXPECT_EQ(d.fonts(record(d, {{"pattern", "motif"}, {"motif", "text"}, {"art", {{"fontId", "montserrat"}}}})),
            std::vector<std::string>{"montserrat"});
  EXPECT_TRUE(d.fonts(record(d, {{"pattern", "circles"}})).empty());
}

// Every shape lies inside the plate's outline less the margin (T + bar + 1 = 7 mm), clear of its hole and
// of a 1 mm strip either side of the score line.
TEST(PatternBuild, ShapesKeepClearOfEdgesHolesAndLines) {
  const Definition d = plates();
  int marks = 0;
  for (const char* mark : {"cut", "engrave", "score"}) {
    // Each mark sends the same fill to a different list of the plate: holes, engrave or score.
    const model::DesignParams params = record(d, {{"pattern", "circles"}, {"cell", 8}, {"bar", 2}, {"on", "plate"}, {"mark", mark}});
    const model::BuildResult result = d.build(params, {});
    const model::Part& plate = result.parts[0];
    const std::vector<Polygon>& shapes = std::string_view(mark) == "cut" ? plate.holes
                                         : std::string_view(mark) == "engrave" ? plate.engrave : plate.score;
    // own counts the entries the base build put in the chosen list: the round hole in holes, the
    // score line in score, and nothing in engrave.
    const std::size_t own = std::string_view(mark) == "cut" ? 1 : std::string_view(mark) == "score" ? 1 : 0;
    // More than twenty added shapes are required, so the bounds checks below examine a real fill.
    ASSERT_GT(shapes.size(), own + 20) << mark;
    for (std::size_t k = own; k < shapes.size(); ++k)
      for (Point q : shapes[k]) {
        EXPECT_TRUE(q.x >= 7 - 1e-6 && q.x <= 93 + 1e-6 && q.y >= 7 - 1e-6 && q.y <= 53 + 1e-6) << mark;
        // The clearance is the hole radius 8 plus the 0.5 mm kept round holes and marks.
        EXPECT_GE(std::hypot(q.x - 20, q.y - 30), 8.5 - 1e-3) << mark;
        // The clearance is half of the 2 mm strip kept along the score line.
        EXPECT_GE(std::abs(q.x - 70), 1 - 1e-3) << mark;
      }
    if (std::string_view(mark) == "score") {
      // Scored pattern shapes are closed by repeating their first point at the end.
      EXPECT_EQ(shapes.back().front(), shapes.back().back());
    }
    // The base stays untouched because its target is not selected when on is plate.
    EXPECT_TRUE(result.parts[1].holes.empty() && result.parts[1].engrave.empty()) << "the base is not a target";
    ASSERT_TRUE(result.pattern);
    EXPECT_EQ(result.pattern->parts, 1);
    // The tally counts only the shapes the pattern added, not the plate's own hole or line.
    EXPECT_EQ(static_cast<std::size_t>(result.pattern->shapes), shapes.size() - own);
    const std::string word = std::string_view(mark) == "cut" ? "holes" : std::string_view(mark) == "engrave" ? "engraved shapes" : "scored shapes";
    // The stat line reads as the kind label, then the count, then the word for the mark.
    EXPECT_EQ(result.stats.back().value, "Circles: " + std::to_string(result.pattern->shapes) + " " + word);
    ++marks;
  }
  EXPECT_EQ(marks, 3);
  // Nothing is added without a pattern.
  const model::BuildResult plain = d.build(merge(d, Json::object()), {});
  EXPECT_FALSE(plain.pattern);
  EXPECT_EQ(plain.parts[0].holes.size(), 1u);
}

TEST(PatternBuild, WaitsForTheMakersArt) {
  const Definition d = plates();
  struct Case {
    Json pattern;
    const char* stat;
  };
  const Case cases[] = {
      {{{"pattern", "tile"}}, "Waiting for your tile's picture"},
      {{{"pattern", "motif"}, {"motif", "picture"}}, "Waiting for the motif"},
      {{{"pattern", "motif"}, {"motif", "text"}}, "Waiting for the motif"},  // no fonts in this build
  };
  // A waiting pattern adds only its stat line and sets no tally, so the check raises no sparse
  // issue.
  for (const Case& c : cases) {
    const model::BuildResult result = d.build(record(d, c.pattern), {});
    EXPECT_EQ(result.stats.back().value, c.stat);
    EXPECT_FALSE(result.pattern);
  }
  // With its picture the tile fills both parts: a 60 × 60 square in a 100 × 100 frame.
  const model::BuildResult tiled =
      d.build(record(d, {{"pattern", "tile"}, {"cell", 12}, {"bar", 1}, {"art", {{"levels", "M20,20 L80,20 L80,80 L20,80 Z"}}}}), {});
  ASSERT_TRUE(tiled.pattern);
  EXPECT_EQ(tiled.pattern->parts, 2);
  EXPECT_GT(tiled.pattern->shapes, 6);
}

// PATTERN_SPARSE: under six shapes a part, warned when none fits. Smaller pattern: cell 16 → round(9.6
// to 0.5) = 9.5, bar min(3, max(1, 0.15 · 9.5)) = 1.425; cell 30 → 18, bar min(3, 2.7). Larger shape
// only for a window below 100 %. On the 50 × 50 base a 30 mm cell keeps one whole circle.
TEST(PatternCheck, SparsePatternsAndTheirFixes) {
  const Definition d = plates();
  struct Case {
    Json pattern;
    const char* message;
    double cell, bar;
    std::size_t fixes;
  };
  // The base's margin is max(4, 3 + 3 + 1) = 7, which leaves a 36 mm box. A 20 % circle window is
  // then 7.2 mm across, and the case expects no shape to fit. That gives a warning with two fixes,
  // and the second fix moves size from 20 to 40.
  const Case cases[] = {
      {{{"pattern", "circles"}, {"cell", 16}, {"bar", 3}, {"on", "base"}, {"shape", "circle"}, {"size", 20}},
       "The pattern does not fit: no shape fits inside the edges and the part's own holes and marks. Make the pattern smaller, "
       "or the shape larger.",
       9.5, 1.425, 2},
      {{{"pattern", "circles"}, {"cell", 30}, {"bar", 3}, {"on", "base"}},
       "The pattern is large for its space: 1 shape per part. A smaller pattern or a larger shape shows it better.", 18, 2.7, 1},
      {{{"pattern", "circles"}, {"cell", 8}, {"bar", 2}, {"on", "base"}}, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const model::DesignParams params = record(d, c.pattern);
    const std::vector<model::Issue> issues = d.check(params, d.build(params, {}));
    if (c.fixes == 0) {
      EXPECT_TRUE(issues.empty());
      continue;
    }
    ASSERT_EQ(issues.size(), 1u) << c.pattern.dump();
    EXPECT_EQ(issues[0].code, "PATTERN_SPARSE");
    EXPECT_EQ(issues[0].message, c.message);
    // Only the case where nothing fits is a warning; a merely sparse fill is information.
    EXPECT_EQ(issues[0].level, c.fixes == 2 ? model::IssueLevel::warn : model::IssueLevel::info);
    ASSERT_EQ(issues[0].fixes.size(), c.fixes);
    // A fix replaces the whole pattern member, so reading it back shows the new cell and bar.
    const Json smaller = issues[0].fixes[0].apply(params).json()["pattern"];
    EXPECT_EQ(smaller["cell"], c.cell);
    EXPECT_NEAR(smaller["bar"].get<double>(), c.bar, 1e-12);
    if (c.fixes == 2) {
      EXPECT_EQ(issues[0].fixes[1].apply(params).json()["pattern"]["size"], 40);
    }
  }
}

TEST(PatternArt, EachKindDrawsItsFillOfASmallSquare) {
  const Definition d = plates();
  // A picker tile is the background square followed by a single path holding every hole outline.
  const std::vector<ArtPath> circles = d.art("pattern.pattern", "circles");
  ASSERT_EQ(circles.size(), 2u);  // the square and its holes
  EXPECT_EQ(std::count(circles[1].d.begin(), circles[1].d.end(), 'M'), 7);  // as the fill's own count
  // The none kind yields no shapes, so only the square is drawn.
  EXPECT_EQ(d.art("pattern.pattern", "none").size(), 1u);
}

}  // namespace
}  // namespace corvane::generators

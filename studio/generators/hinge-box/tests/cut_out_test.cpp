// The cut-out pattern on the hinge box: the faces it fills, the marks its holes become, and that it
// reaches every part record and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "studio/generators/hinge-box/arrange.h"
#include "studio/generators/hinge-box/export.h"
#include "studio/generators/hinge-box/fields.h"
#include "studio/generators/hinge-box/presets.h"
#include "studio/hinges/motifs.h"

namespace corvane::hingebox {
namespace {

BoxParams with(const char* json) { return overlay(defaults(), Json::parse(json)); }

// A plain 100 × 40 piece without hinge columns or label: the fill bounds are x 5..95 (T + 2 from the
// ends) and y 4..36 (max(4, T + 1) from the edges).
hinges::WallPart plain_piece() {
  hinges::WallPart wall;
  wall.name = "WALL";
  wall.w = 100;
  wall.h_body = 40;
  return wall;
}

// Circles of cell 16 and bar 3 have radius 6.5; their centres must lie 9.5 inside the bounds, so only
// the middle row (y 20) holds them, at x = 18, 34, 50, 66 and 82.
TEST(HingeBoxCutOut, APlainWallHoldsOneRowOfCircles) {
  const BoxParams p = with(R"({"fret":"circles","fretCell":16,"fretBar":3})");
  const std::vector<Polygon> shapes = wall_pattern(p, plain_piece(), p.hinge);
  ASSERT_EQ(shapes.size(), 5u);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const geometry::Box box = geometry::box_of(shapes[i]);
    EXPECT_NEAR(box.centre().x, 18 + 16.0 * static_cast<double>(i), 1e-9);
    EXPECT_NEAR(box.centre().y, 20, 1e-9);
    EXPECT_NEAR(box.width(), 13, 1e-9);
  }
  // Cut holes move in by half the kerf; scored ones are closed polylines; engraved ones stay as drawn.
  const PatternMarks cut = mark_pattern(shapes, p);
  ASSERT_EQ(cut.holes.size(), 5u);
  const double k = p.hinge.K / 2;
  EXPECT_NEAR(geometry::box_of(cut.holes[0]).width(), 13 - 2 * k / std::cos(std::numbers::pi / 48), 1e-9);
  const PatternMarks scored = mark_pattern(shapes, with(R"({"fret":"circles","fretMark":"score"})"));
  ASSERT_EQ(scored.score.size(), 5u);
  EXPECT_EQ(scored.score[0].size(), shapes[0].size() + 1);
  EXPECT_EQ(scored.score[0].front(), scored.score[0].back());
  const PatternMarks engraved = mark_pattern(shapes, with(R"({"fret":"circles","fretMark":"engrave"})"));
  EXPECT_EQ(engraved.engrave, shapes);
  EXPECT_TRUE(engraved.holes.empty() && engraved.score.empty());
}

// The label's box and the hinge column groups stay clear: columns within two pitches form one group,
// and the stretch next to a group ends max(3, slotW + 1) before it.
TEST(HingeBoxCutOut, AWallKeepsClearOfItsLabelAndHinges) {
  const BoxParams p = with(R"({"fret":"circles","fretCell":16,"fretBar":3})");
  hinges::WallPart labelled = plain_piece();
  labelled.label = Point{50, 20};
  const std::vector<Polygon> around = wall_pattern(p, labelled, p.hinge);
  ASSERT_EQ(around.size(), 2u);  // 18 and 82; the label "WALL" (letters 5.71 high) covers 34 to 66
  EXPECT_NEAR(geometry::box_of(around[0]).centre().x, 18, 1e-9);
  hinges::WallPart hinged = plain_piece();
  hinged.cols = {{48, hinges::ColumnKind::Closed}, {50.5, hinges::ColumnKind::Open}, {53, hinges::ColumnKind::Closed}};
  const std::vector<Polygon> beside = wall_pattern(p, hinged, p.hinge);
  // The stretches end 3 mm before column 48 and start 3 mm after column 53; holes keep a bar inside.
  ASSERT_FALSE(beside.empty());
  for (const Polygon& hole : beside) {
    const geometry::Box box = geometry::box_of(hole);
    EXPECT_TRUE(box.max_x <= 45 - 3 + 1e-9 || box.min_x >= 56 + 3 - 1e-9) << box.min_x << " " << box.max_x;
  }
  EXPECT_TRUE(wall_pattern(p, [&] { auto t = plain_piece(); t.test = true; return t; }(), p.hinge).empty());
}

// A motif pattern repeats the library motif the box names, and the motif choices are the library's.
TEST(HingeBoxCutOut, AMotifPatternRepeatsTheNamedMotif) {
  const BoxParams p = with(R"({"fret":"motif","fretMotif":"anchor"})");
  EXPECT_EQ(box_pattern(p).unit, hinges::motif("anchor", 100, 0, 0));
  const Model m = compute_model(p);
  ASSERT_TRUE(m.ok());
  EXPECT_FALSE(m.walls.front().pattern.holes.empty());
  const auto field = std::find_if(box_fields().begin(), box_fields().end(), [](const auto& f) { return f.key == "fretMotif"; });
  ASSERT_NE(field, box_fields().end());
  ASSERT_EQ(field->choices.size(), hinges::motif_library().size());
  for (std::size_t i = 0; i < field->choices.size(); ++i) {
    EXPECT_EQ(field->choices[i].value, hinges::motif_library()[i].id);
    EXPECT_EQ(field->choices[i].label, hinges::motif_library()[i].label);
  }
}

TEST(HingeBoxCutOut, TheTableLampHasQuatrefoilWalls) {
  const BoxParams p = preset_params(*find_preset("table-lamp"));
  const Arranged a = arrange_hinge(p);
  ASSERT_TRUE(a.model.ok());
  std::size_t holes = 0;
  for (const WallPiece& piece : a.model.walls) {
    if (piece.part.divider || piece.part.test) continue;
    EXPECT_FALSE(piece.pattern.holes.empty()) << piece.part.name;
    holes += piece.pattern.holes.size();
  }
  EXPECT_GT(holes, 20u);
  for (const Plate& plate : a.model.plates) EXPECT_TRUE(plate.pattern.empty()) << plate.name;  // walls only
  // The holes reach the part records and every drawing.
  std::size_t part_holes = 0;
  for (const model::Part& part : a.result.parts)
    if (part.name.rfind("WALL", 0) == 0) part_holes += part.holes.size();
  EXPECT_EQ(part_holes, holes);
  BoxParams plain = p;
  plain.fret = "none";
  EXPECT_EQ(box_drawing(a).slots.size() - box_drawing(arrange_hinge(plain)).slots.size(), holes);
}

// A lid pattern goes through the lid and its lip when cut, only marks the lid otherwise, and stays
// inside the lip's limit; a flip lid keeps it off its band; a rim opening leaves the lid plain.
TEST(HingeBoxCutOut, LidsCarryThePatternInsideTheirLimit) {
  struct Case {
    const char* json;
    std::size_t lid_holes_min, lip_holes, lid_marks_min;
  };
  const Case cases[] = {
      {R"({"fret":"honeycomb","fretOn":"lid"})", 10, 0, 0},
      {R"({"fret":"stars","fretOn":"lid","fretMark":"engrave"})", 0, 0, 10},
      {R"({"fret":"lattice","fretOn":"lid","lid":"flip"})", 10, 0, 0},
      {R"({"fret":"circles","fretOn":"lid","lid":"fixed","lidHole":"rim"})", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const BoxParams p = with(c.json);
    const Model m = compute_model(p);
    ASSERT_TRUE(m.ok()) << c.json;
    const auto lid = std::find_if(m.plates.begin(), m.plates.end(), [](const Plate& pl) { return pl.name == "LID"; });
    ASSERT_NE(lid, m.plates.end()) << c.json;
    EXPECT_GE(lid->pattern.holes.size(), c.lid_holes_min) << c.json;
    EXPECT_GE(lid->pattern.engrave.size() + lid->pattern.score.size(), c.lid_marks_min) << c.json;
    for (const Polygon& hole : lid->pattern.holes)
      for (Point q : hole) {
        EXPECT_LE(core_distance(m.core, q), m.R - p.hinge.T - p.slotClr - 1 + 1e-9) << c.json;
        if (m.flip) {
          EXPECT_LE(q.x * m.flip->a.x + q.y * m.flip->a.y, m.flip->from - 4 + 1e-9) << c.json;
        }
      }
    const auto lip = std::find_if(m.plates.begin(), m.plates.end(), [](const Plate& pl) { return pl.name == "LID LIP"; });
    if (lip != m.plates.end()) {
      EXPECT_EQ(lip->pattern.holes.size(), lid->pattern.holes.size()) << c.json;
    }
    for (const WallPiece& piece : m.walls) EXPECT_TRUE(piece.pattern.empty()) << c.json;
    EXPECT_FALSE(m.left_out()) << c.json;
  }
}

TEST(HingeBoxCutOut, APatternThatFitsNowhereSaysSo) {
  const Model m = compute_model(with(R"({"W":60,"D":50,"H":30,"R":10,"fret":"circles","fretCell":120})"));
  ASSERT_TRUE(m.ok());
  const auto said = [&](const char* start) {
    return std::any_of(m.issues.begin(), m.issues.end(),
                       [&](const ModelNote& n) { return n.left_out && n.text.rfind(start, 0) == 0; });
  };
  EXPECT_TRUE(said("The lid is too small for this cut-out pattern."));
  EXPECT_TRUE(said("The walls have no room between their hinges for this cut-out pattern."));
}

}  // namespace
}  // namespace corvane::hingebox

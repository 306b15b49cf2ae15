/*
 * Checks how cut_part applies kerf per axis, how turn_cut_part keeps each kerf tied to its machine
 * axis, and the small helpers copies_of, nest_turns and kerf_of. frame builds a 100 x 50 part with
 * a 20 x 20 hole and one score line.
 */
#include "studio/fabrication/arrange/cut_part.h"

#include <gtest/gtest.h>

#include "studio/document/geometry/shapes.h"

namespace corvane::arrange {
namespace {

// The hole is well inside the outline, so kerf offsets never make the rings touch.
model::Part frame(double w = 100, double h = 50) {
  model::Part part;
  part.id = "frame";
  part.name = "Frame";
  part.outer = geometry::rectangle(0, 0, w, h);
  part.holes = {geometry::rectangle(40, 15, 20, 20)};
  // One score segment, used to check that scoring is neither offset nor lost.
  part.score = {{{10, 10}, {20, 10}}};
  return part;
}

double width(const model::BoundingBox& b) { return b.x1 - b.x0; }
double height(const model::BoundingBox& b) { return b.y1 - b.y0; }

// A kerf k adds k to the outline box on its axis and takes k from the hole, e.g. 0.2 gives 100.2 x
// 50.2 and a 19.8 x 19.8 hole.
TEST(CutPart, KerfGrowsTheOutlineAndShrinksTheHolesPerAxis) {
  struct Case {
    double kx, ky;
    double w, h;          // outline box
    double hole_w, hole_h;
  } cases[] = {
      {0, 0, 100, 50, 20, 20},
      {-0.1, 0, 100, 50, 20, 20},  // both at or below 0: nothing offset
      {0.2, 0.2, 100.2, 50.2, 19.8, 19.8},
      {0.2, 0.1, 100.2, 50.1, 19.8, 19.9},
      {0.1, 0.3, 100.1, 50.3, 19.9, 19.7},
  };
  for (const Case& c : cases) {
    // With only one kerf given, cut_part uses it for both axes.
    model::CutPart cut = cut_part(frame(), c.kx, c.ky);
    ASSERT_EQ(cut.outline.size(), 1u);
    ASSERT_EQ(cut.inner.size(), 1u);
    EXPECT_NEAR(width(cut.bbox), c.w, 1e-3) << c.kx << "/" << c.ky;
    EXPECT_NEAR(height(cut.bbox), c.h, 1e-3) << c.kx << "/" << c.ky;
    model::BoundingBox hole = model::bounding_box(cut.inner);
    EXPECT_NEAR(width(hole), c.hole_w, 1e-3) << c.kx << "/" << c.ky;
    EXPECT_NEAR(height(hole), c.hole_h, 1e-3) << c.kx << "/" << c.ky;
    // A separate kerf record is kept only when the two axes differ.
    EXPECT_EQ(cut.kerf.has_value(), c.kx != c.ky);
    // Kerf never moves score lines.
    EXPECT_EQ(cut.score, frame().score);
  }
}

TEST(TurnCutPart, KeepsEachKerfWithItsMachineAxis) {
  // Turned a quarter, the part's long side runs up and down; kerf X (0.2) must still act across
  // vertical cuts, so the turned outline is 50.2 wide and 100.1 tall, not 50.1 x 100.2.
  model::CutPart turned = turn_cut_part(cut_part(frame(), 0.2, 0.1), 90);
  // A quarter turn reapplies the kerf per machine axis, so the turned box is 50.2 x 100.1.
  EXPECT_NEAR(width(turned.bbox), 50.2, 1e-3);
  EXPECT_NEAR(height(turned.bbox), 100.1, 1e-3);
  EXPECT_EQ(turned.turned, 90);
  // A half turn keeps the axes: the compensated rings are just turned.
  model::CutPart half = turn_cut_part(cut_part(frame(), 0.2, 0.1), 180);
  EXPECT_NEAR(width(half.bbox), 100.2, 1e-3);
  EXPECT_NEAR(height(half.bbox), 50.1, 1e-3);
  // Equal kerfs turn as they are; the score line turns with the part.
  model::CutPart plain = turn_cut_part(cut_part(frame(), 0.2), 90);
  EXPECT_NEAR(width(plain.bbox), 50.2, 1e-3);
  // A quarter turn takes the score start (10, 10) to (−10, 10).
  EXPECT_EQ(plain.score[0][0], (geometry::Point{-10, 10}));
  // A turn of 0 leaves turned unset.
  EXPECT_FALSE(turn_cut_part(cut_part(frame(), 0.2), 0).turned);
}

TEST(CopiesOf, RepeatsTheWholeListWithNumberedIds) {
  model::Part a, b;
  a.id = "a";
  b.id = "b";
  std::vector<model::CutPart> parts{cut_part(a, 0), cut_part(b, 0)};
  std::vector<std::string> ids;
  // Three copies repeat the whole list, and copies after the first get ~2, ~3 appended to their
  // ids.
  for (const auto& part : copies_of(parts, 3)) ids.push_back(part.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "a~2", "b~2", "a~3", "b~3"}));
  // A single copy returns just the original parts.
  EXPECT_EQ(copies_of(parts, 1).size(), 2u);
}

TEST(NestTurns, FollowTheRotateRule) {
  model::SheetOptions sheet;
  // With the default rule, all four quarter turns are allowed.
  EXPECT_EQ(nest_turns(sheet), (std::vector<double>{0, 90, 180, 270}));
  sheet.rotate = model::RotateRule::half;
  EXPECT_EQ(nest_turns(sheet), (std::vector<double>{0, 180}));
  sheet.rotate = model::RotateRule::none;
  EXPECT_EQ(nest_turns(sheet), (std::vector<double>{0}));
}

TEST(KerfOf, UsesKerfYOnlyWhenSwitchedOn) {
  model::SheetOptions sheet;
  sheet.kerfY = 0.1;
  // kerfY is ignored while kerfXY is off, even when it is set.
  EXPECT_EQ(kerf_of(0.2, sheet), (std::array<double, 2>{0.2, 0.2}));
  sheet.kerfXY = true;
  EXPECT_EQ(kerf_of(0.2, sheet), (std::array<double, 2>{0.2, 0.1}));
  // With kerfXY on but no kerfY, both axes fall back to the single kerf.
  sheet.kerfY.reset();
  EXPECT_EQ(kerf_of(0.2, sheet), (std::array<double, 2>{0.2, 0.2}));
}

}  // namespace
}  // namespace corvane::arrange

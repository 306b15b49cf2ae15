/*
 * Checks the corner, offset, hatch, rotate-copy, mirror, kaleidoscope, live boolean and
 * segment-measure effects on small rectangles, then the apply_effects runner that takes a list of
 * effect specs in order. Each case works out an area, node count, box edge or label by hand and
 * compares it with the result, with small tolerances where curves are flattened. The runner cases
 * show several things: stored values of the wrong type or unknown choices fall back to
 * box-dependent defaults, disabled specs are passed over silently, and failing, unknown or
 * too-large effects are reported in skipped with their index and a sentence while the geometry
 * from earlier effects is kept. The last two tests read effect_defaults and effect_presets
 * directly.
 */
#include "studio/document/geometry/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "studio/document/geometry/tests/path_fixtures.h"

namespace corvane::geometry {
namespace {

using testing::area_of;
using testing::count_closed;
using testing::polyline;

constexpr double kPi = std::numbers::pi;

// Wraps one closed four-node rectangle in a list, ready to hand to an effect.
std::vector<Subpath> rect(double x, double y, double w, double h) {
  return {polyline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true)};
}

TEST(Corners, EachModeReplacesTheCornersOfASquare) {
  struct Case {
    CornerMode mode;
    double radius;
    double area;
    std::size_t nodes;
  };
  // On the 10 mm square, a fillet of 2 removes 2² − π·2²/4 = 4 − π per corner, giving 100 − 16 +
  // 4π. A chamfer of 1 cuts a 0.5 triangle at each corner. The inverse chamfer takes 1 mm² per
  // corner with three nodes each. The inverse fillet takes a quarter disc of π/4 per corner, π in
  // all.
  const Case cases[] = {
      {CornerMode::fillet, 2, 84 + 4 * kPi, 8},
      {CornerMode::chamfer, 1, 98, 8},
      {CornerMode::inverse_chamfer, 1, 96, 12},
      {CornerMode::inverse_fillet, 1, 100 - kPi, 8},
      {CornerMode::fillet, 0, 100, 4},
  };
  for (const Case& c : cases) {
    std::vector<Subpath> result = apply_corners(rect(0, 0, 10, 10), {c.mode, c.radius, std::nullopt});
    ASSERT_EQ(result.size(), 1u);
    EXPECT_NEAR(area_of(result), c.area, 0.005) << static_cast<int>(c.mode);
    EXPECT_EQ(result[0].nodes.size(), c.nodes) << static_cast<int>(c.mode);
  }
}

TEST(Corners, RadiusIsCutBackToHalfOfEachSegmentAndMeetingCutsMerge) {
  // The 4 mm sides allow at most 2 mm per corner, so radius 5 becomes 2: 40 − 4 × (4 − π).
  std::vector<Subpath> result = apply_corners(rect(0, 0, 10, 4), {CornerMode::fillet, 5, std::nullopt});
  EXPECT_NEAR(area_of(result), 40 - 4 * (4 - kPi), 0.005) << "rounded with radius 2";
  EXPECT_EQ(result[0].nodes.size(), 6u) << "the fillets meet in the middle of the short sides";
}

TEST(Corners, OnlyCornersBetweenStraightSegmentsOfEnoughNodes) {
  // The second node has a curved segment on one side; the open path's ends are no corners.
  Subpath curved = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  // This out handle bends the segment from node 1 to node 2, so only nodes 0 and 3 are chamfered:
  // 4 + 2 = 6.
  curved.nodes[1].out = Point{12, 2};
  std::vector<Subpath> input{curved, polyline({{20, 0}, {30, 0}, {30, 10}}, false),
                             polyline({{40, 0}, {50, 0}}, true)};
  std::vector<Subpath> result = apply_corners(input, {CornerMode::chamfer, 1, std::nullopt});
  EXPECT_EQ(result[0].nodes.size(), 6u) << "nodes 1 and 2 touch the curve and stay";
  EXPECT_EQ(result[1].nodes.size(), 4u) << "only the middle node of the open path";
  // A closed subpath of two nodes has no corners to cut.
  EXPECT_EQ(result[2].nodes.size(), 2u);
  // Straight-through nodes stay.
  std::vector<Subpath> straight{polyline({{0, 0}, {5, 0}, {10, 0}, {10, 10}}, false)};
  // (5, 0) lies on a straight run, so only (10, 0) is chamfered: 4 + 1 = 5.
  EXPECT_EQ(apply_corners(straight, {CornerMode::chamfer, 1, std::nullopt})[0].nodes.size(), 5u);
}

TEST(Corners, SelectionLimitsTheChangedNodes) {
  // Nodes 0 and 2 of the first subpath are selected. Each chamfer adds one node, 4 + 2 = 6.
  CornersParams params{CornerMode::chamfer, 1, std::vector<std::vector<int>>{{0, 2}}};
  std::vector<Subpath> two{rect(0, 0, 10, 10)[0], rect(20, 0, 10, 10)[0]};
  std::vector<Subpath> result = apply_corners(two, params);
  EXPECT_EQ(result[0].nodes.size(), 6u);
  EXPECT_EQ(result[1].nodes.size(), 4u) << "no list for the second subpath: nothing selected";
}

TEST(OffsetEffect, GrowsClosedPathsWithTheChosenJoin) {
  // Round grows the square by its 40 mm perimeter plus a full circle of radius 1 spread over the
  // corners, 140 + π, with the tolerance covering flattening. Mitre gives 12 × 12 = 144.
  EXPECT_NEAR(area_of(apply_offset(rect(0, 0, 10, 10), {1, JoinStyle::round, 4})), 140 + kPi, 0.03);
  EXPECT_NEAR(area_of(apply_offset(rect(0, 0, 10, 10), {1, JoinStyle::miter, 0})), 144, 1e-6);
  // The mitre point lies √2 from the old corner. Cutting it 1 mm out removes a triangle of height
  // √2 − 1 and twice that base, (√2 − 1)² per corner.
  EXPECT_NEAR(area_of(apply_offset(rect(0, 0, 10, 10), {1, JoinStyle::square, 4})), 144 - 4 * (std::sqrt(2) - 1) * (std::sqrt(2) - 1), 1e-3)
      << "square corners cut 1 mm from the corner";
  std::vector<Subpath> mixed = rect(0, 0, 10, 10);
  mixed.push_back(polyline({{20, 0}, {30, 0}}, false));
  EXPECT_EQ(count_closed(apply_offset(mixed, {1, JoinStyle::round, 4})), 2u) << "the open line becomes a capsule";
}

TEST(Hatches, ParallelLinesClippedToTheShape) {
  HatchParams params;
  params.angle = 0;
  params.phase = 0.5;
  // With angle 0 and phase 0.5 the lines run at y = 0.5, 1.5 … 9.5. That is ten lines of 10 mm
  // after the outline.
  EffectResult hatched = apply_hatches(rect(0, 0, 10, 10), params);
  ASSERT_TRUE(hatched.error.empty());
  ASSERT_EQ(hatched.geometry.size(), 11u);
  EXPECT_TRUE(hatched.geometry[0].closed) << "the outline comes first";
  for (std::size_t i = 1; i < hatched.geometry.size(); ++i) {
    const Subpath& line = hatched.geometry[i];
    EXPECT_FALSE(line.closed);
    EXPECT_NEAR(distance(line.nodes.front().p, line.nodes.back().p), 10, 1e-9);
  }
  params.cross = true;
  params.keep_outline = false;
  // Crossing adds ten upright lines, and dropping the outline leaves 20.
  EXPECT_EQ(apply_hatches(rect(0, 0, 10, 10), params).geometry.size(), 20u);
  params.cross = false;
  // An inset of 1 narrows the area to 1..9, leaving lines at y = 1.5 … 8.5: eight lines of 8 mm.
  params.inset = 1;
  std::vector<Subpath> inset = apply_hatches(rect(0, 0, 10, 10), params).geometry;
  ASSERT_EQ(inset.size(), 8u);
  EXPECT_NEAR(distance(inset[0].nodes.front().p, inset[0].nodes.back().p), 8, 1e-9);
}

TEST(Hatches, DiagonalLinesCoverTheShapeAtTheSpacing) {
  HatchParams params;  // 45 degrees, 1 mm
  params.keep_outline = false;
  std::vector<Subpath> lines = apply_hatches(rect(0, 0, 10, 10), params).geometry;
  double length = 0;
  for (const Subpath& line : lines) length += distance(line.nodes.front().p, line.nodes.back().p);
  EXPECT_NEAR(length, 100, 1.5) << "lines 1 mm apart over 100 mm² add up to about 100 mm";
}

TEST(Hatches, SpacingThatCannotBeDrawnFails) {
  HatchParams params;
  params.spacing = 0;
  EXPECT_FALSE(apply_hatches(rect(0, 0, 10, 10), params).error.empty());
  params.spacing = 1e-6;
  EXPECT_FALSE(apply_hatches(rect(0, 0, 10, 10), params).error.empty());
  params.spacing = 1;
  // An empty input gives an empty result rather than an error.
  EXPECT_TRUE(apply_hatches(std::vector<Subpath>{}, params).geometry.empty());
  // A far phase (1e300 is a whole number of spacings) draws what phase 0 draws, not a loop that cannot end.
  std::size_t near = apply_hatches(rect(0, 0, 10, 10), params).geometry.size();
  params.phase = 1e300;
  EXPECT_EQ(apply_hatches(rect(0, 0, 10, 10), params).geometry.size(), near);
}

TEST(RotateCopies, CountIsRoundedAndClamped) {
  struct Case {
    double count;
    std::size_t copies;
  };
  // Counts are rounded, 2.6 to 3. Zero, negatives and NaN give the single original, and 500 is
  // held to 360.
  const Case cases[] = {{0, 1}, {-3, 1}, {2.6, 3}, {6, 6}, {500, 360}, {std::nan(""), 1}};
  for (const Case& c : cases)
    EXPECT_EQ(apply_rotate_copies(rect(0, 0, 1, 1), {c.count, 0, {0, 0}, false}).size(), c.copies) << c.count;
}

TEST(RotateCopies, CopiesTurnAboutTheCentreAndFuse) {
  // Four copies a quarter turn apart: (10, −1) goes to (1, 10) under (x, y) → (−y, x).
  std::vector<Subpath> copies = apply_rotate_copies(rect(10, -1, 5, 2), {4, 0, {0, 0}, false});
  ASSERT_EQ(copies.size(), 4u);
  EXPECT_NEAR(copies[1].nodes[0].p.x, 1, 1e-9);
  EXPECT_NEAR(copies[1].nodes[0].p.y, 10, 1e-9);
  // A bar turned about its own middle fuses into one cross.
  std::vector<Subpath> bar = rect(-10, -1, 20, 2);
  // An open line rides along to check that open subpaths stay out of the fusing.
  bar.push_back(polyline({{0, 0}, {1, 1}}, false));
  std::vector<Subpath> cross = apply_rotate_copies(bar, {4, 0, {0, 0}, true});
  EXPECT_EQ(count_closed(cross), 1u);
  EXPECT_EQ(cross.size(), 5u) << "open copies are kept as they are";
  // The copies at 180° and 270° land on the first two, leaving two 20 × 2 bars that overlap in a 2
  // × 2 middle: 40 + 40 − 4 = 76.
  EXPECT_NEAR(area_of(cross), 80 - 4, 1e-6);
}

TEST(Mirror, AxesAndOptions) {
  std::vector<Subpath> square = rect(0, 0, 10, 10);
  MirrorParams params;
  // A vertical axis at x = 10, the square's right edge.
  params.x = 10;
  std::vector<Subpath> both = apply_mirror(square, params);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(path_box(both).max_x, 20.0);
  params.fuse = true;
  std::vector<Subpath> fused = apply_mirror(square, params);
  EXPECT_EQ(fused.size(), 1u);
  // Fusing joins the two squares along their shared edge into one 200 mm² outline.
  EXPECT_NEAR(area_of(fused), 200, 1e-6);
  params.fuse = false;
  params.keep_original = false;
  params.axis = MirrorAxis::horizontal;
  // keep_original false leaves only the copy, flipped about y = 0 to span −10..0.
  params.y = 0;
  std::vector<Subpath> flipped = apply_mirror(square, params);
  ASSERT_EQ(flipped.size(), 1u);
  EXPECT_EQ(path_box(flipped).min_y, -10.0);
  params.axis = MirrorAxis::free;
  params.from = params.to = {3, 3};
  EXPECT_EQ(apply_mirror(square, params)[0].nodes[2].p, (Point{10, 10})) << "a zero-length axis changes nothing";
  // The axis through (3, 3) and (4, 4) is the line y = x, so node (10, 1) goes to (1, 10).
  params.to = {4, 4};
  Point diagonal = apply_mirror(rect(0, 0, 10, 1), params)[0].nodes[2].p;
  EXPECT_NEAR(diagonal.x, 1, 1e-9);
  EXPECT_NEAR(diagonal.y, 10, 1e-9);
}

TEST(Kaleidoscope, TwoCopiesPerMirrorLine) {
  std::vector<Subpath> square = rect(0, 0, 10, 10);
  struct Case {
    double lines;
    std::size_t copies;
  };
  // Each mirror line gives two copies. 0 lines acts as 1, and 100 is held to 36 lines, 72 copies.
  const Case cases[] = {{1, 2}, {6, 12}, {0, 2}, {100, 72}};
  for (const Case& c : cases)
    EXPECT_EQ(apply_kaleidoscope(square, {c.lines, 90, {20, 5}, false}).size(), c.copies) << c.lines;
  std::vector<Subpath> one_line = apply_kaleidoscope(square, {1, 90, {20, 5}, false});
  // At 90° the single line stands upright through x = 20, so 0..10 becomes 30..40.
  EXPECT_NEAR(path_box(std::vector<Subpath>{one_line[1]}).min_x, 30, 1e-9) << "mirrored across x = 20";
}

TEST(LiveBoolean, CombinesWithTheLinkedGeometry) {
  std::vector<Subpath> own = rect(0, 0, 10, 10);
  own.push_back(polyline({{0, 20}, {5, 20}}, false));
  std::vector<Subpath> link = rect(5, 0, 10, 10);
  struct Case {
    BooleanOp op;
    double area;
    std::size_t closed;
  };
  // The link covers x 5..15: union 150, difference and intersection 50 each, exclusion two 50 mm²
  // pieces, and division two pieces totalling 100.
  const Case cases[] = {{BooleanOp::unite, 150, 1},        {BooleanOp::difference, 50, 1},
                        {BooleanOp::intersection, 50, 1}, {BooleanOp::exclusion, 100, 2},
                        {BooleanOp::division, 100, 2}};
  for (const Case& c : cases) {
    std::optional<std::vector<Subpath>> result = apply_live_boolean(own, &link, {c.op});
    ASSERT_TRUE(result) << static_cast<int>(c.op);
    EXPECT_NEAR(area_of(*result), c.area, 1e-6) << static_cast<int>(c.op);
    EXPECT_EQ(count_closed(*result), c.closed) << static_cast<int>(c.op);
    EXPECT_EQ(result->size(), c.closed + 1) << "the open line is kept";
  }
  // With no linked geometry the effect returns no result at all.
  EXPECT_FALSE(apply_live_boolean(own, nullptr, {BooleanOp::difference}));
}

TEST(MeasureSegments, LabelsEverySegmentUpright) {
  MeasureParams params;
  // Segments follow the rectangle's nodes: top 10, right 20, bottom 10, left 20.
  std::vector<Dimension> dimensions = measure_segments(rect(0, 0, 10, 20), params);
  ASSERT_EQ(dimensions.size(), 4u);
  EXPECT_EQ(dimensions[0].label, "10.00 mm");
  EXPECT_LT(dimensions[0].label_at.y, 0) << "beside the top edge, outside";
  EXPECT_EQ(dimensions[0].lines.size(), 3u) << "the line and two arrows";
  // The first line of the top edge's dimension sits 3 mm outside it, at y = −3.
  EXPECT_NEAR(dimensions[0].lines[0][0].y, -3, 1e-12);
  EXPECT_EQ(dimensions[2].label_angle, 0.0) << "the bottom edge runs right to left yet reads upright";
  for (const Dimension& d : dimensions) {
    EXPECT_GE(d.label_angle, -90);
    EXPECT_LE(d.label_angle, 90);
  }
  params.decimals = 9;
  params.prefix = "L=";
  params.suffix = "!";
  params.show_unit = false;
  // A request for nine decimals gives six here. show_unit false drops " mm" between the number and
  // the suffix.
  EXPECT_EQ(measure_segments(rect(0, 0, 10, 20), params)[1].label, "L=20.000000!");
  params.decimals = 1;
  params.show_unit = true;
  // A unit of 25.4 mm per inch turns the 25.4 mm edge into 1.0.
  EXPECT_EQ(measure_segments(rect(0, 0, 25.4, 1), params, {"in", 25.4})[0].label, "L=1.0 in!");
}

TEST(MeasureSegments, CurvesAreMeasuredAlongTheCurve) {
  // The half circle of radius 10 is 10π ≈ 31.4 mm long and comes out as two segments of 15.7.
  std::vector<Subpath> half = PathBuilder().arc({0, 0}, 10, 10, 180, 360).done();
  MeasureParams params;
  params.decimals = 1;
  params.ends = DimensionEnds::ticks;
  std::vector<Dimension> dimensions = measure_segments(half, params);
  ASSERT_EQ(dimensions.size(), 2u);
  EXPECT_EQ(dimensions[0].label, "15.7 mm");
  // Tick ends still give three lines: the dimension line and one tick at each end.
  EXPECT_EQ(dimensions[0].lines.size(), 3u);
}

std::vector<EffectSpec> specs(std::initializer_list<std::pair<const char*, Json>> list) {
  std::vector<EffectSpec> result;
  // Every spec built here is enabled and has no linked geometry.
  for (const auto& [kind, params] : list) result.push_back({kind, true, params, std::nullopt});
  return result;
}

TEST(ApplyEffects, RunsInOrderWithDefaultsUnderTheStoredParameters) {
  // Mirror defaults to the box's right side: a second square to the right.
  EffectsResult mirrored = apply_effects(rect(0, 0, 10, 10), specs({{"mirror", Json::object()}}));
  EXPECT_EQ(path_box(mirrored.geometry).max_x, 20.0);
  EXPECT_TRUE(mirrored.skipped.empty());
  // Stored values of the wrong type or unknown choices fall back to the defaults.
  EffectsResult copies = apply_effects(rect(0, 0, 10, 10),
                                       specs({{"rotateCopies", {{"count", "many"}, {"fuse", 1}}},
                                              {"corners", {{"mode", "zigzag"}, {"radius", 1}}}}));
  // The bad count falls back to a default that makes six copies. The unknown corner mode falls
  // back to a fillet, here of radius 1, giving eight nodes per square.
  EXPECT_EQ(copies.geometry.size(), 6u);
  EXPECT_EQ(copies.geometry[0].nodes.size(), 8u) << "filleted after copying";
  // Order matters: an offset after rounding differs from rounding after an offset.
  double round_then_grow =
      area_of(apply_effects(rect(0, 0, 10, 10), specs({{"corners", {{"radius", 3}}}, {"offset", {{"distance", 1}}}})).geometry);
  double grow_then_round =
      area_of(apply_effects(rect(0, 0, 10, 10), specs({{"offset", {{"distance", 1}}}, {"corners", {{"radius", 3}}}})).geometry);
  // Rounding first with radius 3, then growing 1 mm, gives a 12 mm square with radius 4 corners:
  // 144 − 4 × (16 − 4π).
  EXPECT_NEAR(round_then_grow, 144 - 4 * (16 - 4 * kPi), 0.1);
  // Growing first makes radius 1 corners, which the corner effect leaves as they are: 144 − 4 × (1
  // − π/4).
  EXPECT_NEAR(grow_then_round, 144 - 4 * (1 - kPi / 4), 0.1) << "the offset's round corners are curves of many nodes";
}

TEST(ApplyEffects, RunawayOffsetsAndCopiesAreSkippedWithASentence) {
  struct Case {
    std::vector<EffectSpec> list;
    std::size_t skipped_index;
    std::string message;
    std::size_t subpaths;  // what is left: the effects before the skipped one
  };
  const std::string too_many = "These copies would have more than 200,000 nodes. Make fewer copies or simplify the shape.";
  // Distances of ±1e308 are refused at once, leaving the square. 360 × 360 squares of 4 nodes
  // would be 518,400 nodes, so the second copy step is refused and its input of 360 squares stays.
  // Mirroring makes 720, and the symmetry step is the one refused.
  const std::vector<Case> cases{
      {specs({{"offset", {{"distance", 1e308}}}}), 0, "The offset distance must be at most 10,000 mm either way.", 1},
      {specs({{"offset", {{"distance", -1e308}}}}), 0, "The offset distance must be at most 10,000 mm either way.", 1},
      {specs({{"rotateCopies", {{"count", 360}}}, {"rotateCopies", {{"count", 360}}}}), 1, too_many, 360},
      {specs({{"rotateCopies", {{"count", 360}}}, {"mirror", Json::object()}, {"symmetry", {{"lines", 36}}}}), 2,
       too_many, 720},
  };
  std::size_t ran = 0;
  for (const Case& c : cases) {
    const EffectsResult result = apply_effects(rect(0, 0, 10, 10), c.list);
    ASSERT_EQ(result.skipped.size(), 1u) << ran;
    EXPECT_EQ(result.skipped[0].index, c.skipped_index) << ran;
    EXPECT_EQ(result.skipped[0].message, c.message) << ran;
    EXPECT_EQ(result.geometry.size(), c.subpaths) << ran;
    ++ran;
  }
  EXPECT_EQ(ran, 4u);
}

TEST(ApplyEffects, FailingAndUnknownEffectsAreSkippedAndReported) {
  // Four of these are skipped: the zero spacing, the unknown kind, the kind reported as not yet
  // available and the negative taper width.
  std::vector<EffectSpec> list = specs({{"hatches", {{"spacing", 0}}},
                                        {"sparkle", Json::object()},
                                        {"livingHinge", Json::object()},
                                        {"taperStroke", {{"width", -1}}},
                                        {"corners", {{"mode", "chamfer"}, {"radius", 1}}}});
  // A disabled spec is neither run nor reported.
  list.push_back({"offset", false, {{"distance", 5}}, std::nullopt});
  EffectsResult result = apply_effects(rect(0, 0, 10, 10), list);
  ASSERT_EQ(result.skipped.size(), 4u);
  EXPECT_EQ(result.skipped[0].index, 0u);
  EXPECT_EQ(result.skipped[0].message, "The hatch spacing must be above 0.");
  EXPECT_EQ(result.skipped[1].message, "This effect is not known.");
  EXPECT_EQ(result.skipped[2].kind, "livingHinge");
  EXPECT_EQ(result.skipped[2].message, "This effect is not available yet.");
  EXPECT_EQ(result.geometry.size(), 1u);
  EXPECT_NEAR(area_of(result.geometry), 98, 1e-9) << "the chamfer ran; the disabled offset did not";
}

TEST(ApplyEffects, LiveBooleanUsesTheLinkedGeometryAndMeasuresCollectDimensions) {
  std::vector<EffectSpec> list = specs({{"liveBoolean", {{"op", "union"}}}, {"measureSegments", {{"decimals", 0}}}});
  // The link is set on the spec itself rather than passed to apply_effects.
  list[0].linked = rect(10, 0, 10, 10);
  EffectsResult result = apply_effects(rect(0, 0, 10, 10), list);
  EXPECT_NEAR(area_of(result.geometry), 200, 1e-6);
  ASSERT_EQ(result.dimensions.size(), 4u);
  // The union is a 20 × 10 rectangle, so the first measured edge reads 20 with no decimals.
  EXPECT_EQ(result.dimensions[0].label.substr(0, 2), "20");
  list[0].linked.reset();
  EXPECT_NEAR(area_of(apply_effects(rect(0, 0, 10, 10), list).geometry), 100, 1e-9) << "no link: unchanged";
}

TEST(EffectDefaults, DependOnTheBox) {
  Box box{10, 20, 110, 70};
  Json symmetry = effect_defaults("symmetry", box);
  // The symmetry centre sits right of the box, at its middle height (20 + 70) / 2 = 45.
  EXPECT_EQ(symmetry["cx"].get<double>(), 125.0);
  EXPECT_EQ(symmetry["cy"].get<double>(), 45.0);
  EXPECT_EQ(effect_defaults("symmetry", Box{0, 0, 2, 2})["cx"].get<double>(), 3.0) << "at least 1 mm beside";
  Json mirror = effect_defaults("mirror", box);
  // Mirror x defaults to the box's right edge and y2 to its bottom edge.
  EXPECT_EQ(mirror["x"].get<double>(), 110.0);
  EXPECT_EQ(mirror["y2"].get<double>(), 70.0);
  EXPECT_EQ(effect_defaults("rotateCopies", Box{})["cx"].get<double>(), 0.0) << "an empty box counts as zeros";
  EXPECT_EQ(effect_defaults("hatches", box)["spacing"].get<double>(), 1.0);
  // An unknown kind has no defaults.
  EXPECT_TRUE(effect_defaults("sparkle", box).is_null());
}

TEST(EffectPresets, LabelsAndParameters) {
  std::vector<EffectPreset> corners = effect_presets("corners");
  ASSERT_EQ(corners.size(), 2u);
  EXPECT_EQ(corners[1].label, "Chamfer 1 mm");
  EXPECT_EQ(corners[1].params["mode"], "chamfer");
  EXPECT_EQ(effect_presets("symmetry")[2].label, "Mandala 12");
  EXPECT_EQ(effect_presets("rotateCopies")[1].params["count"], 12);
  EXPECT_EQ(effect_presets("hatches")[0].params["spacing"], 0.3);
  // Offset has no presets, so its list is empty.
  EXPECT_TRUE(effect_presets("offset").empty());
}

}  // namespace
}  // namespace corvane::geometry

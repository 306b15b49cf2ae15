// The shape-changing effects: shadow, depth, pattern along path, bend, envelope, roughen, interpolate,
// taper and power strokes, distort and the cutting live boolean.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "studio/document/geometry/effects.h"
#include "studio/document/geometry/path_json.h"
#include "studio/document/geometry/tests/path_fixtures.h"

namespace corvane::geometry {
namespace {

using testing::area_of;
using testing::count_closed;
using testing::polyline;
using testing::square;

// Builds one closed four-node rectangle that starts at (x, y) and runs along x first. It is
// returned as a bare Subpath so it can sit in a list beside path or guide subpaths.
constexpr double kPi = std::numbers::pi;

Subpath rect(double x, double y, double w, double h) {
  return polyline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true);
}

// Outer contours count positive and holes negative, as the region operations give them.
double net_area(const std::vector<Subpath>& subpaths) {
  // Open subpaths add nothing. The fine 0.0005 flattening keeps circles and bent pieces within the
  // small tolerances the cut test asks for.
  double area = 0;
  for (const Subpath& s : subpaths)
    if (s.closed) area += signed_area(flatten(s, 0.0005));
  return area;
}

std::size_t count_outers(const std::vector<Subpath>& subpaths) {
  std::size_t n = 0;
  // A closed subpath counts only when its flattened signed area is positive, so holes and open
  // knife lines never add to the count.
  for (const Subpath& s : subpaths) n += s.closed && signed_area(flatten(s)) > 0 ? 1 : 0;
  return n;
}

// Compares only closed flags, node counts and anchor positions, not handles, so a result whose
// curves changed but whose nodes stayed put still matches. A tolerance of 0 asks for exact
// equality.
bool same_nodes(const std::vector<Subpath>& a, const std::vector<Subpath>& b, double tolerance = 0) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].closed != b[i].closed || a[i].nodes.size() != b[i].nodes.size()) return false;
    for (std::size_t k = 0; k < a[i].nodes.size(); ++k)
      if (distance(a[i].nodes[k].p, b[i].nodes[k].p) > tolerance) return false;
  }
  return true;
}

// A 10 mm square of area 100 and a 100 mm open horizontal line, shared by most cases below.
const std::vector<Subpath> kSquare{square(0, 0, 10)};
const std::vector<Subpath> kLine{polyline({{0, 0}, {100, 0}}, false)};

TEST(ShapeEffects, DefaultsAndPresetsRunOnASquareAndALine) {
  struct Case {
    const char* kind;
    std::vector<const char*> presets;
  };
  const std::vector<Case> cases{
      {"blockShadow", {"Down right 3 mm", "Straight down 5 mm"}},
      {"depth", {"Isometric", "Perspective"}},
      {"patternAlongPath", {"Repeated", "Repeated, stretched to fit", "One copy, stretched"}},
      {"bend", {"Keep width", "Keep proportions"}},
      {"envelope", {"Perspective", "Bilinear (four corners)"}},
      {"roughen", {"Subtle", "Torn paper", "Hand-drawn"}},
      {"interpolate", {"3 steps", "10 steps"}},
      {"taperStroke", {"Leaf", "Brush tip", "Even line"}},
      {"powerStroke", {"Swell", "Thick to thin"}},
      {"distort", {"Push 40%", "Pull 40%", "Zipper", "Wave", "Twister 90°", "Twister 360°"}},
  };
  // Two closed squares and one open line, so each effect meets both closed and open input.
  std::vector<Subpath> fixture{square(0, 0, 10), square(20, 0, 4), polyline({{0, 20}, {30, 25}}, false)};
  std::size_t ran = 0;
  for (const Case& c : cases) {
    EXPECT_TRUE(effect_defaults(c.kind, path_box(fixture)).is_object()) << c.kind;
    std::vector<EffectPreset> presets = effect_presets(c.kind);
    ASSERT_EQ(presets.size(), c.presets.size()) << c.kind;
    // The empty object comes first, so each kind also runs on its defaults alone before its
    // presets.
    std::vector<Json> params{Json::object()};
    for (std::size_t i = 0; i < presets.size(); ++i) {
      EXPECT_EQ(presets[i].label, c.presets[i]) << c.kind;
      params.push_back(presets[i].params);
    }
    for (const Json& p : params) {
      // The spec fields are the kind, enabled, the parameters and no linked geometry.
      EffectsResult result = apply_effects(fixture, std::vector<EffectSpec>{{c.kind, true, p, std::nullopt}});
      EXPECT_TRUE(result.skipped.empty()) << c.kind << " " << p.dump();
      EXPECT_FALSE(result.geometry.empty()) << c.kind << " " << p.dump();
      ++ran;
    }
  }
  // Ten runs with empty parameters plus 2 + 2 + 3 + 2 + 2 + 3 + 2 + 3 + 2 + 6 = 27 presets gives
  // 37.
  EXPECT_EQ(ran, 37u);
}

TEST(ShapeEffects, DefaultsThatDependOnTheBox) {
  struct Case {
    const char* kind;
    const char* key;
    Box box;
    double value;
  };
  // Boxes read min x, min y, max x, max y. For {10, 20, 110, 70} the envelope corners sit on the
  // box edges, and the distort centre is the middle: (10 + 110) / 2 = 60 and (20 + 70) / 2 = 45.
  const Case cases[] = {
      {"blockShadow", "depth", {0, 0, 100, 50}, 4},  {"blockShadow", "depth", {0, 0, 30, 31}, 2.4},
      {"blockShadow", "depth", {0, 0, 5, 5}, 1},     {"depth", "depth", {0, 0, 100, 50}, 13},
      {"depth", "depth", {0, 0, 4, 4}, 2},           {"envelope", "x3", {10, 20, 110, 70}, 110},
      {"envelope", "y3", {10, 20, 110, 70}, 70},     {"envelope", "x4", {10, 20, 110, 70}, 10},
      {"distort", "cx", {10, 20, 110, 70}, 60},      {"distort", "cy", {10, 20, 110, 70}, 45},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(effect_defaults(c.kind, c.box)[c.key].get<double>(), c.value) << c.kind << c.key;
  // The bend guide default comes back as JSON subpaths. It is a straight line across the box at
  // its middle height, 45.
  std::vector<Subpath> guide = read_subpaths(effect_defaults("bend", Box{10, 20, 110, 70})["guide"]);
  ASSERT_EQ(guide.size(), 1u);
  EXPECT_EQ(guide[0].nodes[0].p, (Point{10, 45}));
  EXPECT_EQ(guide[0].nodes[1].p, (Point{110, 45}));
}

TEST(BlockShadow, SweepsTheShapeTowardsTheAngle) {
  struct Case {
    double angle, depth;
    ShadowOutput output;
    std::size_t closed;
    double area, grow_x, grow_y;
  };
  // d is both the x and the y part of a 3 mm slide at 45°, about 2.12 mm.
  const double d = 3 / std::sqrt(2.0);
  // Sliding the 10 mm square by (d, d) sweeps two 10 × d bands beside it, so the area is 100 +
  // 20d. At 90° the slide goes down +y by 5, giving 100 + 10 × 5 = 150. A depth of 0 leaves only
  // the square.
  const Case cases[] = {
      {45, 3, ShadowOutput::separate, 2, 100 + 20 * d, d, d},
      {45, 3, ShadowOutput::united, 1, 100 + 20 * d, d, d},
      {90, 5, ShadowOutput::separate, 2, 150, 0, 5},
      {45, 0, ShadowOutput::separate, 1, 100, 0, 0},
  };
  for (const Case& c : cases) {
    EffectResult result = apply_block_shadow(kSquare, {c.angle, c.depth, c.output});
    ASSERT_TRUE(result.error.empty());
    EXPECT_EQ(count_closed(result.geometry), c.closed) << c.angle << " " << c.depth;
    EXPECT_NEAR(area_of(result.geometry), c.area, 0.01) << c.angle;
    Box box = path_box(result.geometry);
    EXPECT_NEAR(box.max_x, 10 + c.grow_x, 0.001) << c.angle;
    EXPECT_NEAR(box.max_y, 10 + c.grow_y, 0.001) << c.angle;
    // Every slide here has x at or above 0, so the left edge stays at 0.
    EXPECT_EQ(box.min_x, 0.0);
  }
  // A ring's hole is swept too: only the part the slide uncovers stays open.
  std::vector<Subpath> ring{square(0, 0, 10), square(3, 3, 4)};
  // With angle 0 and depth 2 the outside becomes 12 × 10 = 120. A point stays empty only if it
  // lies in the hole at every shift from 0 to 2. That leaves x 5 to 7 of the hole, 2 × 4 = 8.
  EXPECT_NEAR(net_area(apply_block_shadow(ring, {0, 2, ShadowOutput::united}).geometry), 120 - 8, 0.01);
}

TEST(Depth, BackFaceAndTheVisibleJoiningLines) {
  const double d = 2 * std::sqrt(2.0);  // slides by (2, -2)
  EffectResult hidden = apply_depth(kSquare, {-45, d, 1, true});
  ASSERT_TRUE(hidden.error.empty());
  EXPECT_EQ(count_closed(hidden.geometry), 2u) << "the front and the rest of the silhouette";
  // The square swept by (2, -2) covers 100 + 10 × 2 + 10 × 2 = 140.
  EXPECT_NEAR(area_of(hidden.geometry), 140, 0.01);
  EXPECT_EQ(hidden.geometry.size() - 2, 3u) << "the corner line behind the front face is hidden";
  EffectResult wire = apply_depth(kSquare, {-45, d, 1, false});
  EXPECT_EQ(count_closed(wire.geometry), 2u);
  EXPECT_EQ(wire.geometry.size(), 6u) << "both faces and four corner lines";
  // Index 1 is the back face, lifted 2 mm to y = -2.
  EXPECT_NEAR(path_box(std::vector{wire.geometry[1]}).min_y, -2, 1e-9);
  EffectResult perspective = apply_depth(kSquare, {-90, 5, 0.6, false});
  // At -90 with a 0.6 back scale, the back face is a 6 × 6 square, 36 mm².
  EXPECT_NEAR(std::abs(signed_area(flatten(perspective.geometry[1]))), 36, 1e-9) << "the back face at 60 %";
  // A back scale of 0 and a depth of 1e5 mm are both refused with a message.
  EXPECT_FALSE(apply_depth(kSquare, {-45, 2, 0, true}).error.empty());
  EXPECT_FALSE(apply_depth(kSquare, {-45, 1e5, 1, true}).error.empty());
}

TEST(PatternAlongPath, CopiesAlongALine) {
  // The first subpath is the path the copies follow. The second, a 10 × 2 rectangle of area 20, is
  // the pattern.
  std::vector<Subpath> geometry{kLine[0], rect(0, -1, 10, 2)};
  struct Case {
    PatternMode mode;
    double spacing;
    std::size_t closed;
    double area, right;
  };
  // Eight copies with seven 2 mm gaps span 8 × 10 + 7 × 2 = 94, then are stretched by 100/94 to
  // fill the line.
  const double stretch = 100.0 / 94;
  // With no gap, ten copies touch and merge into one 200 mm² band. A 5 mm gap gives a pitch of 15
  // and 7 copies: 7 × 15 − 5 = 100. One copy covers 20 up to x = 10. One stretched copy covers the
  // whole 100 × 2.
  const Case cases[] = {
      {PatternMode::repeated, 0, 1, 200, 100},           {PatternMode::repeated, 5, 7, 140, 100},
      {PatternMode::repeated_stretched, 2, 8, 160 * stretch, 100}, {PatternMode::single, 0, 1, 20, 10},
      {PatternMode::single_stretched, 0, 1, 200, 100},
  };
  for (const Case& c : cases) {
    EffectResult result = apply_pattern_along_path(geometry, {c.mode, c.spacing, 0, 1, false});
    ASSERT_TRUE(result.error.empty());
    EXPECT_EQ(count_closed(result.geometry), c.closed) << static_cast<int>(c.mode) << " " << c.spacing;
    EXPECT_NEAR(area_of(result.geometry), c.area, 0.01) << static_cast<int>(c.mode);
    EXPECT_NEAR(path_box(result.geometry).max_x, c.right, 0.001) << static_cast<int>(c.mode);
  }
  EffectResult offset = apply_pattern_along_path(geometry, {PatternMode::single, 0, 3, 2, true});
  Box box = path_box(offset.geometry);
  EXPECT_NEAR(box.width(), 2, 1e-6) << "turned a quarter, the 2 mm side runs along";
  // The 10 mm side now stands across, doubled to 20 and centred 3 mm off the line, so it spans -7
  // to 13.
  EXPECT_NEAR(box.min_y, 3 - 10, 1e-6) << "10 mm across, doubled, moved 3 mm";
}

TEST(PatternAlongPath, FollowsACurvedPath) {
  // A half circle of radius 20 centred at (20, 0), 20π ≈ 62.8 mm long.
  std::vector<Subpath> arc = PathBuilder().arc({20, 0}, 20, 20, 180, 360).done();
  std::vector<Subpath> geometry{arc[0], rect(0, -1, 10, 2)};
  EffectResult result = apply_pattern_along_path(geometry, {PatternMode::single_stretched, 0, 0, 1, false});
  ASSERT_EQ(result.geometry.size(), 1u);
  EXPECT_NEAR(area_of(result.geometry), 2 * 20 * kPi, 0.1) << "a band 2 mm wide along a half circle of 20";
}

TEST(Bend, StraightGuideIsTheIdentityAndACurvedOneBends) {
  std::vector<Subpath> bar{rect(0, -1, 100, 2)};
  BendParams params;
  // The default straight guide through the middle of the box maps each node back to itself,
  // horizontally here and vertically below.
  params.guide = bend_guide(path_box(bar), false);
  EXPECT_TRUE(same_nodes(apply_bend(bar, params).geometry, bar, 1e-9));
  params.vertical = true;
  params.guide = bend_guide(path_box(bar), true);
  EXPECT_TRUE(same_nodes(apply_bend(bar, params).geometry, bar, 1e-9));
  params.vertical = false;
  params.guide = PathBuilder().arc({20, 0}, 20, 20, 180, 360).done()[0];
  EffectResult bent = apply_bend(bar, params);
  ASSERT_TRUE(bent.error.empty());
  // The 100 mm bar shrinks to the 20π mm guide but stays 2 mm wide: 2 × 20π ≈ 125.7.
  EXPECT_NEAR(area_of(bent.geometry), 2 * 20 * kPi, 0.1) << "width kept";
  params.width_in_length = true;
  // With width_in_length the width scales by 20π / 100 as the length does, so that factor applies
  // twice to the area.
  EXPECT_NEAR(area_of(apply_bend(bar, params).geometry), 2 * 20 * kPi * (20 * kPi / 100), 0.1);
  params.guide = polyline({{0, 0}}, false);
  EXPECT_EQ(apply_bend(bar, params).error, "The bend guide needs two points apart.");
}

TEST(Envelope, CornersOfTheBoxAreTheIdentityAndOthersReshape) {
  EnvelopeParams params;
  // The 10 mm square's own box corners, in the order top-left, top-right, bottom-right,
  // bottom-left.
  params.corners = {Point{0, 0}, Point{10, 0}, Point{10, 10}, Point{0, 10}};
  // same_nodes checks anchors only, so the circle's nodes must stay put in both modes.
  std::vector<Subpath> curved = PathBuilder().arc({5, 5}, 5, 5, 0, 360).close().done();
  for (EnvelopeMode mode : {EnvelopeMode::perspective, EnvelopeMode::bilinear}) {
    params.mode = mode;
    EXPECT_TRUE(same_nodes(apply_envelope(kSquare, params).geometry, kSquare));
    EXPECT_TRUE(same_nodes(apply_envelope(curved, params).geometry, curved));
  }
  // The top edge is pulled in to 2..8, giving a trapezoid with sides 6 and 10 and height 10: (6 +
  // 10) / 2 × 10 = 80.
  params.corners = {Point{2, 0}, Point{8, 0}, Point{10, 10}, Point{0, 10}};
  params.mode = EnvelopeMode::perspective;
  EffectResult trapezoid = apply_envelope(kSquare, params);
  ASSERT_EQ(trapezoid.geometry.size(), 1u);
  EXPECT_EQ(trapezoid.geometry[0].nodes.size(), 4u) << "a perspective keeps straight lines straight";
  EXPECT_NEAR(area_of(trapezoid.geometry), 80, 1e-9);
  params.mode = EnvelopeMode::bilinear;
  EXPECT_NEAR(area_of(apply_envelope(kSquare, params).geometry), 80, 1e-9);
  // The third corner (2, 2) folds inward, which perspective mode refuses.
  params.corners = {Point{0, 0}, Point{10, 0}, Point{2, 2}, Point{0, 10}};
  params.mode = EnvelopeMode::perspective;
  EXPECT_FALSE(apply_envelope(kSquare, params).error.empty()) << "a dented quadrilateral";
}

TEST(Roughen, SeededSplitAndMoved) {
  RoughenParams params;
  EffectResult first = apply_roughen(kSquare, params);
  ASSERT_EQ(first.geometry.size(), 1u);
  // The default split gives 5 pieces per side × 4 sides = 20 nodes.
  EXPECT_EQ(first.geometry[0].nodes.size(), 20u) << "sides of 10 mm in pieces of at most 2";
  // The same seed gives the same nodes; only a new seed moves them differently.
  EXPECT_TRUE(same_nodes(apply_roughen(kSquare, params).geometry, first.geometry));
  params.seed = 2;
  EXPECT_FALSE(same_nodes(apply_roughen(kSquare, params).geometry, first.geometry));
  Box box = path_box(first.geometry);
  // The expected box grows by no more than 0.5 mm on any side.
  EXPECT_GE(box.min_x, -0.5);
  EXPECT_LE(box.max_y, 10.5);
  params.subdivide = RoughenSubdivide::count;
  params.direction = RoughenDirection::normal;
  params.smooth = true;
  EffectResult smooth = apply_roughen(kSquare, params);
  // Count mode gives 12 nodes here, three per side, and smoothing adds handles.
  EXPECT_EQ(smooth.geometry[0].nodes.size(), 12u);
  EXPECT_TRUE(smooth.geometry[0].nodes[0].out.has_value());
  params.subdivide = RoughenSubdivide::length;
  params.max_segment = 0;
  EXPECT_EQ(apply_roughen(kSquare, params).error, "The roughen segment length must be at least 0.01 mm.");
  params.max_segment = 0.01;
  // 4000 mm of outline in 0.01 mm pieces is 400,000 nodes, which is refused with a message.
  EXPECT_FALSE(apply_roughen(std::vector{square(0, 0, 1000)}, params).error.empty()) << "400,000 nodes";
}

TEST(Interpolate, StepsBetweenTheFirstAndTheLast) {
  std::vector<Subpath> squares{square(0, 0, 10), square(100, 0, 20)};
  // Three steps plus the two ends make five outlines.
  EffectResult result = apply_interpolate(squares, {3});
  ASSERT_EQ(result.geometry.size(), 5u);
  // At t = 0.5 the first node (0, 0) meets (100, 0) at (50, 0). The side 10 meets 20 at 15, and
  // 15² = 225.
  EXPECT_EQ(result.geometry[2].nodes[0].p, (Point{50, 0})) << "halfway, node for node";
  EXPECT_NEAR(area_of({result.geometry[2]}), 225, 1e-9);
  std::vector<Subpath> mixed{square(0, 0, 10), PathBuilder().arc({105, 5}, 5, 5, 0, 360).close().done()[0]};
  struct Case {
    double steps;
    std::size_t outlines;
  };
  // Steps are rounded, so 2.6 gives 3. Negative steps act as 0. 1e9 is held to 1000 steps, which
  // is 1002 outlines. NaN gives the same 7 outlines as 5 steps.
  const Case cases[] = {{5, 7}, {0, 2}, {2.6, 5}, {-4, 2}, {1e9, 1002}, {std::nan(""), 7}};
  for (const Case& c : cases) {
    EffectResult blended = apply_interpolate(mixed, {c.steps});
    ASSERT_TRUE(blended.error.empty()) << c.steps;
    EXPECT_EQ(blended.geometry.size(), c.outlines) << c.steps;
    EXPECT_EQ(count_closed(blended.geometry), c.outlines) << c.steps;
  }
  EXPECT_EQ(apply_interpolate(kSquare, {5}).geometry.size(), 1u) << "one subpath: nothing to blend";
  // A circle of four nodes starting at its right and drawn the other way round: the steps still pair
  // each corner of the square with the nearest quarter of the circle. A twisted pairing would shrink
  // the middle steps to under half the circle.
  std::vector<Subpath> turned{square(0, 0, 10), PathBuilder().arc({25, 5}, 5, 5, 360, 0).close().done()[0]};
  ASSERT_EQ(turned[1].nodes.size(), 4u);
  EffectResult steps = apply_interpolate(turned, {3});
  // The middle steps must shrink from the square's 100 toward the circle's 25π ≈ 78.5, and stay
  // above 0.9 of it, 70.7.
  for (std::size_t i = 1; i + 1 < steps.geometry.size(); ++i) {
    double area = area_of({steps.geometry[i]});
    EXPECT_LT(area, area_of({steps.geometry[i - 1]}) + 1e-9) << i;
    EXPECT_GT(area, 0.9 * 25 * kPi) << i;
  }
}

TEST(Strokes, AnOpenLineBecomesAnOutlineOfTheWidths) {
  struct Case {
    const char* name;
    EffectResult result;
    double area, height;
  };
  // Straight 20 mm tips cut two 20 × 2 / 2 triangles from the 200 band, leaving 160. Round tips
  // meeting at the middle match an ellipse with half-axes 50 and 1: π × 50 × 1. A linear swell of
  // 4 at the middle falling to nothing at the ends averages 2, giving 200.
  const Case cases[] = {
      {"taper, straight tips", apply_taper_stroke(kLine, {2, 20, 20, 0}), 160, 2},
      {"taper, none", apply_taper_stroke(kLine, {2, 0, 0, 0.5}), 200, 2},
      {"taper, round tips", apply_taper_stroke(kLine, {2, 50, 50, 1}), 100 * kPi / 2, 2},
      {"power, even", apply_power_stroke(kLine, {{{0, 2}, {1, 2}}, WidthInterpolation::linear}), 200, 2},
      {"power, linear swell", apply_power_stroke(kLine, {{{0.5, 4}}, WidthInterpolation::linear}), 200, 4},
      {"power, smooth swell", apply_power_stroke(kLine, {}), 0, 3},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.result.error.empty()) << c.name;
    ASSERT_EQ(c.result.geometry.size(), 1u) << c.name;
    EXPECT_TRUE(c.result.geometry[0].closed) << c.name;
    Box box = path_box(c.result.geometry);
    EXPECT_NEAR(box.height(), c.height, 0.01) << c.name;
    EXPECT_NEAR(box.width(), 100, 0.01) << c.name;
    // A case area of 0 skips the area check, as for the default smooth swell.
    if (c.area > 0) {
      EXPECT_NEAR(area_of(c.result.geometry), c.area, 0.3) << c.name;
    }
  }
  // A sharp corner is covered on both sides.
  std::vector<Subpath> corner{polyline({{0, 0}, {50, 0}, {0, 5}}, false)};
  // The line turns back at (50, 0) and still gives one outline.
  EXPECT_EQ(apply_taper_stroke(corner, {2, 0, 0, 0}).geometry.size(), 1u);
  EXPECT_FALSE(apply_taper_stroke(kLine, {0, 20, 20, 0.5}).error.empty());
  // A width of 1e9 is refused rather than drawn.
  EXPECT_FALSE(apply_power_stroke(kLine, {{{0.5, 1e9}}, WidthInterpolation::smooth}).error.empty());
}

TEST(Distort, PushPullZipperAndTwister) {
  DistortParams params;
  params.centre = {5, 5};
  params.amount = 0;
  EXPECT_TRUE(same_nodes(apply_distort(kSquare, params).geometry, kSquare));
  params.amount = 40;
  EffectResult pushed = apply_distort(kSquare, params);
  EXPECT_TRUE(same_nodes(pushed.geometry, kSquare)) << "the nodes stay";
  // Push keeps every anchor in place yet encloses over 10 mm² more, so the sides bow outward.
  EXPECT_GT(area_of(pushed.geometry), 110);
  params.amount = -40;
  EXPECT_LT(area_of(apply_distort(kSquare, params).geometry), 90);
  params.mode = DistortMode::twister;
  params.angle = 0;
  EXPECT_TRUE(same_nodes(apply_distort(kSquare, params).geometry, kSquare));
  params.angle = 90;
  EffectResult twisted = apply_distort(kSquare, params);
  EXPECT_NEAR(area_of(twisted.geometry), 100, 0.1) << "a twist moves points round, keeping the area";
  EXPECT_GT(twisted.geometry[0].nodes.size(), 4u);
  params.mode = DistortMode::zipper;
  EffectResult zipped = apply_distort(kSquare, params);
  // 4 sides × (1 + 5 × 2) = 44.
  EXPECT_EQ(zipped.geometry[0].nodes.size(), 44u) << "each side: its node and five teeth of two points";
  // The teeth reach 1 mm out, to y = -1 above the top edge.
  EXPECT_NEAR(path_box(zipped.geometry).min_y, -1, 1e-9);
  EXPECT_NEAR(area_of(zipped.geometry), 100, 1e-9) << "the teeth in and out cancel";
  params.random = true;
  params.smooth = true;
  EffectResult random = apply_distort(kSquare, params);
  // The random zipper is seeded: two runs match each other yet differ from the regular one, and
  // smooth adds handles.
  EXPECT_TRUE(same_nodes(apply_distort(kSquare, params).geometry, random.geometry));
  EXPECT_FALSE(same_nodes(random.geometry, zipped.geometry));
  EXPECT_TRUE(random.geometry[0].nodes[1].in.has_value());
}

TEST(LiveBooleanCut, PiecesAddUpToTheShape) {
  struct Case {
    const char* name;
    std::vector<Subpath> link;
    std::size_t pieces;
    double tolerance;
  };
  // The rectangle halves the square. The circle leaves a ring and a disc, the ring's hole counting
  // negative. The knives split along x = 5 and y = 5 with looser area tolerances. The missing
  // knife leaves the square whole.
  const Case cases[] = {
      {"a closed outline", {rect(5, 0, 10, 10)}, 2, 1e-6},
      {"a circle inside", PathBuilder().arc({5, 5}, 2, 2, 0, 360).close().done(), 2, 1e-6},
      {"a knife line", {polyline({{5, -5}, {5, 15}}, false)}, 2, 0.03},
      {"two crossing knives", {polyline({{5, -5}, {5, 15}}, false), polyline({{-5, 5}, {15, 5}}, false)}, 4, 0.05},
      {"a knife that misses", {polyline({{20, -5}, {20, 15}}, false)}, 1, 1e-6},
  };
  for (const Case& c : cases) {
    std::optional<std::vector<Subpath>> pieces = apply_live_boolean(kSquare, &c.link, {BooleanOp::cut});
    ASSERT_TRUE(pieces) << c.name;
    EXPECT_EQ(count_outers(*pieces), c.pieces) << c.name;
    EXPECT_NEAR(net_area(*pieces), 100, c.tolerance) << c.name;
  }
}

TEST(ShapeEffects, BadNumbersGiveASentenceOrAreClampedAndNeverRunAway) {
  const char* kinds[] = {"blockShadow", "depth",   "patternAlongPath", "bend",        "envelope",
                         "roughen",     "interpolate", "taperStroke",  "powerStroke", "distort"};
  // Huge, negative, zero, tiny, large and NaN values, each set alone on one numeric default key.
  const double values[] = {1e308, -1e308, 0, -5, 1e-300, 1e6, std::nan("")};
  std::vector<Subpath> fixture{square(0, 0, 10), square(20, 0, 4), polyline({{0, 20}, {30, 25}}, false)};
  std::size_t ran = 0, refused = 0;
  for (const char* kind : kinds) {
    Json defaults = effect_defaults(kind, path_box(fixture));
    for (const auto& [key, value] : defaults.items()) {
      if (!value.is_number()) continue;
      for (double bad : values) {
        // Each string is tried with every kind, whether or not it names one of that kind's
        // choices.
        for (const char* mode : {"", "zipper", "twister", "count", "bilinear"}) {
          Json params{{key, bad}};
          // Roughen keeps this choice under subdivide; the other kinds keep it under mode.
          if (*mode) params[std::string(kind) == "roughen" ? "subdivide" : "mode"] = mode;
          EffectsResult result = apply_effects(fixture, std::vector<EffectSpec>{{kind, true, params, std::nullopt}});
          ++ran;
          if (!result.skipped.empty()) {
            ++refused;
            EXPECT_FALSE(result.skipped[0].message.empty());
            EXPECT_EQ(result.geometry.size(), fixture.size()) << "left as it was";
          }
          // Refused or not, every node must stay within 1e12 of the origin.
          for (const Subpath& s : result.geometry)
            for (const PathNode& n : s.nodes) ASSERT_TRUE(std::abs(n.p.x) < 1e12 && std::abs(n.p.y) < 1e12) << kind << key << bad;
        }
      }
    }
  }
  // 1225 = 7 values × 5 mode strings × 35 numeric default keys across the ten kinds.
  EXPECT_EQ(ran, 1225u);
  EXPECT_GT(refused, 0u);
}

TEST(ShapeEffects, BadListsAndFarPointsGiveASentence) {
  Json many = Json::array();
  // 2000 evenly spaced width points, which the power stroke refuses.
  for (int i = 0; i < 2000; ++i) many.push_back({{"t", i / 2000.0}, {"w", 1}});
  // A two-node open guide whose second node lies 1e300 mm away.
  Json far_guide = Json::array({{{"closed", false}, {"nodes", Json::array({{{"x", 0}, {"y", 0}}, {{"x", 1e300}, {"y", 0}}})}}});
  struct Case {
    const char* kind;
    Json params;
    bool refused;
  };
  // A points list or guide of the wrong JSON type is not refused. Huge widths, too many points,
  // malformed entries and far points are refused.
  const Case cases[] = {
      {"powerStroke", {{"points", Json::array({{{"t", 0.5}, {"w", 1e308}}})}}, true},
      {"powerStroke", {{"points", many}}, true},
      {"powerStroke", {{"points", "thick"}}, false},
      {"powerStroke", {{"points", Json::array({{{"t", "a"}}, 3})}}, true},
      {"bend", {{"guide", far_guide}}, true},
      {"bend", {{"guide", "a line"}}, false},
      {"envelope", {{"x2", 1e300}, {"x3", 1e300}}, true},
      {"envelope", {{"x2", 1e300}, {"mode", "bilinear"}}, true},
  };
  std::vector<Subpath> fixture{square(0, 0, 10), polyline({{0, 20}, {30, 25}}, false)};
  std::size_t ran = 0;
  for (const Case& c : cases) {
    EffectsResult result = apply_effects(fixture, std::vector<EffectSpec>{{c.kind, true, c.params, std::nullopt}});
    EXPECT_EQ(result.skipped.size(), c.refused ? 1u : 0u) << c.kind << " " << c.params.dump();
    if (c.refused) {
      // A refused effect leaves the fixture's nodes as they were.
      EXPECT_TRUE(same_nodes(result.geometry, fixture)) << c.kind;
    }
    ++ran;
  }
  EXPECT_EQ(ran, 8u);
}

}  // namespace
}  // namespace corvane::geometry

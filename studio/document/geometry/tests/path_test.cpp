/*
 * Checks subpath building, segment views, splitting, bounds, transforms, flattening, path-data
 * writing and the JSON form. PathBuilder's merging thresholds are probed with points just inside
 * and outside them. Arcs are checked against the standard cubic handle length. Curves are compared
 * with dense sampling of point_on, so bounds and flattening are measured against the curve itself,
 * not its handles.
 */
#include "studio/document/geometry/path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "studio/document/geometry/path_json.h"

namespace corvane::geometry {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(PathBuilder, LinesToTheCurrentPointAreIgnored) {
  // (0, 5e-10) is close enough to the current point that the line is dropped, leaving 3 nodes.
  std::vector<Subpath> built = PathBuilder().move({0, 0}).line({0, 5e-10}).line({10, 0}).line({10, 10}).done();
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].nodes.size(), 3u);
  EXPECT_FALSE(built[0].closed);
}

TEST(PathBuilder, ClosingOnTheStartMergesTheLastNodeKeepingItsHandle) {
  // The cubic ends 5e-8 from the start, so on close its end node merges into node 0, which takes
  // its incoming handle (5, 10).
  std::vector<Subpath> built =
      PathBuilder().move({0, 0}).line({10, 0}).cubic({10, 5}, {5, 10}, {0, 5e-8}).close().done();
  ASSERT_EQ(built.size(), 1u);
  const Subpath& s = built[0];
  EXPECT_TRUE(s.closed);
  ASSERT_EQ(s.nodes.size(), 2u);
  ASSERT_TRUE(s.nodes[0].in.has_value());
  EXPECT_EQ(*s.nodes[0].in, (Point{5, 10}));
  EXPECT_EQ(s.nodes[0].p, (Point{0, 0}));
  // Farther than 1e-7 the last node stays.
  EXPECT_EQ(PathBuilder().move({0, 0}).line({10, 0}).line({0, 1e-6}).close().done()[0].nodes.size(), 3u);
}

TEST(PathBuilder, OpenSubpathsOfOneNodeAreDropped) {
  // The lone first move and the trailing move to (9, 9) each make a one-node open subpath, so both
  // are dropped.
  std::vector<Subpath> built = PathBuilder().move({0, 0}).move({5, 5}).line({6, 6}).move({9, 9}).done();
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].nodes.front().p, (Point{5, 5}));
}

TEST(PathBuilder, ArcsAreCubicsOfAtMostNinetyDegrees) {
  // 360 degrees are four 90-degree cubics; the end merges with the start, leaving 4 nodes.
  std::vector<Subpath> circle = PathBuilder().arc({0, 0}, 10, 10, 0, 360).close().done();
  ASSERT_EQ(circle.size(), 1u);
  EXPECT_EQ(circle[0].nodes.size(), 4u);
  double handle = distance(circle[0].nodes[0].p, *circle[0].nodes[0].out);
  // For a 90-degree piece the handle length is r · 4/3 · tan(90°/4): 10 · 4/3 · tan(π/8), about
  // 5.52.
  EXPECT_NEAR(handle, 10 * 4.0 / 3.0 * std::tan(kPi / 8), 1e-12);
  // 0.003 covers both the flattening tolerance and the cubic's own deviation from the circle.
  for (const Point& p : flatten(circle[0], 0.001)) EXPECT_NEAR(distance(p, {0, 0}), 10, 0.003);
  // 100 degrees exceed 90, so two cubics and three nodes; on the ellipse the end is at y = 5 sin
  // 100°.
  std::vector<Subpath> small = PathBuilder().arc({0, 0}, 10, 5, 0, 100).done();
  EXPECT_EQ(small[0].nodes.size(), 3u) << "100 degrees take two pieces";
  EXPECT_NEAR(small[0].nodes.back().p.y, 5 * std::sin(100 * kPi / 180), 1e-12);
}

TEST(Segments, StraightUnlessAHandleIsPresent) {
  // A segment is curved when the start node has an out handle or the end node an in handle.
  // Segment 0 uses node 0's out handle, segment 1 node 2's in handle, and the closing segment 2 →
  // 0 has neither.
  Subpath s{true, {{{0, 0}, {}, Point{1, 1}, false}, {{10, 0}, {}, {}, false}, {{10, 10}, Point{12, 8}, {}, false}}};
  std::vector<Segment> all = segments(s);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_FALSE(all[0].straight);
  EXPECT_EQ(all[0].c2, (Point{10, 0})) << "a missing handle is the node itself";
  EXPECT_FALSE(all[1].straight);
  EXPECT_TRUE(all[2].straight) << "the closing segment";
  s.closed = false;
  // An open subpath has no closing segment.
  EXPECT_EQ(segments(s).size(), 2u);
}

TEST(Cubic, SplitHalvesMeetOnTheCurve) {
  Segment c{{0, 0}, {0, 10}, {10, 10}, {10, 0}, false};
  // The second half covers t = 0.3..1, so its midpoint is the original t = 0.3 + 0.5 · 0.7 = 0.65.
  auto [first, second] = split(c, 0.3);
  EXPECT_EQ(first.p3, second.p0);
  Point on = point_on(c, 0.3);
  EXPECT_NEAR(first.p3.x, on.x, 1e-12);
  EXPECT_NEAR(first.p3.y, on.y, 1e-12);
  Point later = point_on(second, 0.5);
  Point same = point_on(c, 0.65);
  EXPECT_NEAR(later.x, same.x, 1e-12);
  EXPECT_NEAR(later.y, same.y, 1e-12);
}

TEST(PathBox, IncludesTheExtremesOfCurvesNotTheirHandles) {
  // Here y(t) = -30 t (1 - t), lowest at t = 0.5 with -7.5, while the handles sit at y = -10.
  Subpath arch{false, {{{0, 0}, {}, Point{0, -10}, false}, {{10, 0}, Point{10, -10}, {}, false}}};
  Box box = path_box(std::vector<Subpath>{arch});
  EXPECT_NEAR(box.min_y, -7.5, 1e-12);
  EXPECT_EQ(box.max_y, 0.0);
  EXPECT_EQ(box.min_x, 0.0);
  EXPECT_EQ(box.max_x, 10.0);
  // An S-curve reaches past both ends on the x axis; the box is as tight as dense sampling.
  Subpath s{false, {{{0, 0}, {}, Point{40, 0}, false}, {{10, 10}, Point{-30, 10}, {}, false}}};
  Box sbox = path_box(std::vector<Subpath>{s});
  Box sampled;
  for (int k = 0; k <= 100000; ++k) sampled.add(point_on(segments(s)[0], k / 100000.0));
  EXPECT_GT(sbox.max_x, 12);
  EXPECT_LT(sbox.min_x, -2);
  EXPECT_NEAR(sbox.max_x, sampled.max_x, 1e-6);
  EXPECT_NEAR(sbox.min_x, sampled.min_x, 1e-6);
  // The box may be wider than the samples but never narrower.
  EXPECT_GE(sbox.max_x, sampled.max_x);
  // No subpaths give an empty box.
  EXPECT_TRUE(path_box(std::vector<Subpath>{}).empty());
}

TEST(Transform, MovesHandlesWithTheirNodes) {
  std::vector<Subpath> path{{false, {{{1, 0}, Point{1, -1}, Point{1, 1}, true}, {{2, 0}, {}, {}, false}}}};
  // Turning 90° about the origin sends node (1, 0) to (0, 1) and the out handle (1, 1) to (-1, 1);
  // the smooth flag is kept.
  std::vector<Subpath> turned = transform(path, rotation(90, {0, 0}));
  EXPECT_NEAR(turned[0].nodes[0].p.x, 0, 1e-12);
  EXPECT_NEAR(turned[0].nodes[0].p.y, 1, 1e-12);
  EXPECT_NEAR(turned[0].nodes[0].out->x, -1, 1e-12);
  EXPECT_TRUE(turned[0].nodes[0].smooth);
  // The identity leaves the in handle equal, including whether it is present.
  EXPECT_EQ(transform(path, Affine{})[0].nodes[0].in, path[0].nodes[0].in);
  // then applies the translation first: (1, 0) moves to (2, 0), then turns to (0, 2).
  Affine move_then_turn = then(translation(1, 0), rotation(90, {0, 0}));
  Point p = apply(move_then_turn, {1, 0});
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 2, 1e-12);
  // Reflecting across the line x = 5 sends (7, 3) to (3, 3).
  Point mirrored = apply(reflection({5, 0}, {5, 1}), {7, 3});
  EXPECT_NEAR(mirrored.x, 3, 1e-12);
  EXPECT_NEAR(mirrored.y, 3, 1e-12);
  // Two equal points define no line, and the result is the identity.
  EXPECT_TRUE(reflection({1, 1}, {1, 1}).is_identity());
}

TEST(Flatten, StaysWithinTheToleranceAndDoesNotRepeatTheStart) {
  // For each tolerance, 101 samples per segment must lie within that tolerance of the flattened
  // outline, and a closed outline does not end on its start point.
  Subpath lens{true, {{{0, 0}, Point{5, -20}, Point{5, -10}, false}, {{50, 0}, Point{45, 20}, Point{45, -10}, false}}};
  for (double tolerance : {0.05, 0.01}) {
    Polygon points = flatten(lens, tolerance);
    EXPECT_NE(points.back(), points.front());
    // Every sampled point of the curve lies near the flattened outline.
    for (const Segment& s : segments(lens))
      for (int k = 0; k <= 100; ++k)
        EXPECT_LE(distance_to_polygon(point_on(s, k / 100.0), points), tolerance + 1e-9);
  }
  // With a NaN handle the curve is not subdivided, and only its two end points come out.
  Subpath broken{false, {{{0, 0}, {}, Point{std::nan(""), 1}, false}, {{5, 0}, {}, {}, false}}};
  EXPECT_EQ(flatten(broken).size(), 2u) << "a non-finite handle is not split 65536 ways";
  Subpath line{false, {{{0, 0}, {}, {}, false}, {{5, 0}, {}, {}, false}}};
  EXPECT_EQ(flatten(line), (Polygon{{0, 0}, {5, 0}}));
}

TEST(PathData, CommandsWithoutSeparatorsAndNoNegativeZero) {
  std::vector<Subpath> path{
      {true, {{{0, -0.0001}, {}, {}, false}, {{10.12345, 0}, {}, Point{12, 3}, false}, {{10, 10}, Point{11, 11}, {}, false}}},
      {false, {{{1, 1}, {}, {}, false}, {{2, 2}, {}, {}, false}}}};
  // Commands follow one another without a separator. Straight segments are written as L and curved
  // ones as C, using the start's out handle (or the node) and the end's in handle. 10.12345 rounds
  // to 10.123, and -0.0001 is written as 0.
  EXPECT_EQ(path_data(path), "M0 0L10.123 0C12 3 11 11 10 10ZM1 1L2 2");
  std::vector<Subpath> curved_close{{true, {{{0, 0}, Point{-1, 5}, {}, false}, {{10, 0}, {}, Point{10, 5}, false}}}};
  // A curved closing segment is written as an explicit C back to the start before Z.
  EXPECT_EQ(path_data(curved_close), "M0 0L10 0C10 5 -1 5 0 0Z");
}

TEST(PathJson, ReadsWhatItCanAndWritesItBack) {
  // Node 2 has a non-numeric y and is dropped; node 3's handle lacks y. The empty subpath, the
  // non-array "nodes" and the bare number yield nothing.
  Json stored = Json::parse(R"([
    {"closed": true, "nodes": [{"x": 0, "y": 0, "o": {"x": 1, "y": 2}, "k": "smooth"}, {"x": 5, "y": "bad"},
                                {"x": 5, "y": 5, "i": {"x": 4}}]},
    {"closed": false, "nodes": []},
    {"nodes": "none"},
    7
  ])");
  std::vector<Subpath> read = read_subpaths(stored);
  ASSERT_EQ(read.size(), 1u);
  ASSERT_EQ(read[0].nodes.size(), 2u);
  EXPECT_TRUE(read[0].nodes[0].smooth);
  EXPECT_FALSE(read[0].nodes[1].in.has_value()) << "a handle without y is dropped";
  EXPECT_EQ(read_subpaths(write_subpaths(read))[0].nodes[0].out, (Point{1, 2}));
  // Input that is not an array reads as no subpaths.
  EXPECT_TRUE(read_subpaths(Json("text")).empty());
}

}  // namespace
}  // namespace corvane::geometry

/*
 * Checks the polygon builders: how many points ellipses and arcs get from the chord tolerance,
 * where the first vertex of regular shapes sits, the extents and areas of capsules and rounded
 * shapes, how corner rounding treats awkward corners, and the order of steps in place. Areas are
 * compared with loose margins because curves are approximated by chords.
 */
#include "studio/document/geometry/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::geometry {
namespace {

constexpr double kPi = std::numbers::pi;

// Largest distance of a chord's middle from the circle.
double largest_sagitta(const Polygon& points, Point centre, double r) {
  double worst = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    Point m{(points[i - 1].x + points[i].x) / 2, (points[i - 1].y + points[i].y) / 2};
    worst = std::max(worst, r - distance(m, centre));
  }
  return worst;
}

TEST(Ellipse, PointCountFollowsTheChordToleranceWithAFloorOf24) {
  // A unit circle needs fewer than 24 chords to stay within the tolerance, so the floor decides
  // the count; the same holds for radius 0.01.
  EXPECT_EQ(ellipse({0, 0}, 1, 1).size(), 24u);
  EXPECT_EQ(ellipse({0, 0}, 0.01, 0.01).size(), 24u);
  Polygon big = ellipse({0, 0}, 100, 100);
  EXPECT_GT(big.size(), 24u);
  Polygon closed = big;
  // Repeating the first point makes largest_sagitta also measure the closing chord.
  closed.push_back(big.front());
  EXPECT_LE(largest_sagitta(closed, {0, 0}, 100), kChordTolerance + 1e-12);
  // An explicit count replaces the tolerance rule entirely, even below the floor of 24.
  EXPECT_EQ(ellipse({0, 0}, 100, 100, 7).size(), 7u);
}

TEST(ArcPoints, StepsByTheChordTolerance) {
  Polygon quarter = arc_points({0, 0}, 50, 0, 90);
  EXPECT_EQ(quarter.front(), (Point{50, 0}));
  EXPECT_NEAR(quarter.back().x, 0, 1e-12);
  EXPECT_NEAR(quarter.back().y, 50, 1e-12);
  EXPECT_LE(largest_sagitta(quarter, {0, 0}, 50), kChordTolerance + 1e-12);
  // A 1-degree arc of radius 1 is within tolerance in one step but still gets two steps, so three
  // points.
  EXPECT_EQ(arc_points({0, 0}, 1, 0, 1).size(), 3u) << "at least 2 steps";
  // With radius 0.02 no chord can stray past the tolerance, so one step and only the two end
  // points.
  EXPECT_EQ(arc_points({0, 0}, 0.02, 0, 180).size(), 2u) << "1 step when the radius is within the tolerance";
  // Start 90 and end 0 run clockwise, so the last point is at 0 degrees, (10, 0).
  Polygon backwards = arc_points({0, 0}, 10, 90, 0);
  EXPECT_NEAR(backwards.back().x, 10, 1e-12);
}

TEST(RegularPolygonAndStar, FirstVertexAtTheTop) {
  Polygon hexagon = regular_polygon({0, 0}, 10, 6);
  ASSERT_EQ(hexagon.size(), 6u);
  EXPECT_NEAR(hexagon[0].x, 0, 1e-12);
  EXPECT_NEAR(hexagon[0].y, -10, 1e-12);
  Polygon five = star({0, 0}, 10, 5);
  ASSERT_EQ(five.size(), 10u);
  EXPECT_NEAR(five[0].y, -10, 1e-12);
  // The second point of a five-pointed star of radius 10 lies 4.5 from the centre.
  EXPECT_NEAR(distance(five[1], {0, 0}), 4.5, 1e-12);
}

TEST(Stadium, ACapsuleAroundTheSegment) {
  Polygon capsule = stadium({0, 0}, {10, 0}, 4);
  Box box = box_of(std::span<const Point>(capsule));
  EXPECT_NEAR(box.min_x, -2, 1e-12);
  EXPECT_NEAR(box.max_x, 12, 1e-12);
  EXPECT_NEAR(box.height(), 4, 1e-12);
  // A 10 x 4 rectangle plus two half discs of radius 2 gives 40 + 4π; the 0.3 margin covers the
  // chords.
  EXPECT_NEAR(std::abs(signed_area(capsule)), 40 + kPi * 4, 0.3);
  // With both ends equal the capsule is a full circle, so it gets at least the ellipse floor of 24
  // points.
  EXPECT_GE(stadium({1, 1}, {1, 1}, 4).size(), 24u) << "a zero-length capsule is a circle";
}

TEST(RoundedRectangle, RadiusIsCutBackToHalfTheShorterSide) {
  // Radius 5 is cut to 2, half the 4-unit side.
  Polygon rounded = rounded_rectangle(0, 0, 10, 4, 5);
  Box box = box_of(std::span<const Point>(rounded));
  EXPECT_NEAR(box.width(), 10, 1e-12);
  EXPECT_NEAR(box.height(), 4, 1e-12);
  // Radius 2: the straight part of the top edge runs from x = 2 to x = 8.
  double left = 10, right = 0;
  for (const Point& p : rounded)
    if (std::abs(p.y) < 1e-12) left = std::min(left, p.x), right = std::max(right, p.x);
  EXPECT_NEAR(left, 2, 1e-12);
  EXPECT_NEAR(right, 8, 1e-12);
  // Each rounded corner removes (1 − π/4)·r², so four corners at r = 2 remove (4 − π)·4 from 40.
  EXPECT_NEAR(std::abs(signed_area(rounded)), 40 - (4 - kPi) * 4, 0.3);
  for (std::size_t i = 0; i < rounded.size(); ++i)
    EXPECT_GT(distance(rounded[i], rounded[(i + 1) % rounded.size()]), 1e-9) << "no repeated points";
}

TEST(RoundCorners, FilletsAreLimitedToHalfOfEachEdge) {
  Polygon square = round_corners(rectangle(0, 0, 10, 10), 1);
  // At r = 1 the four fillets remove 4 − π from 100.
  EXPECT_NEAR(std::abs(signed_area(square)), 100 - (4 - kPi), 0.15);
  // A radius far too large for a 10 x 2 strip uses half of the short edges: a stadium.
  Polygon strip = round_corners(rectangle(0, 0, 10, 2), 50);
  // The radius is cut to 1 on the 2-unit edges, so 20 − (4 − π) = 16 + π, while the width stays
  // 10.
  EXPECT_NEAR(std::abs(signed_area(strip)), 16 + kPi, 0.15);
  EXPECT_NEAR(box_of(std::span<const Point>(strip)).width(), 10, 1e-9);
}

TEST(RoundCorners, StraightAndReversedCornersStay) {
  Polygon with_straight{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
  Polygon rounded = round_corners(with_straight, 1);
  // The point (5, 0) lies on a straight edge, so it is kept as it is.
  EXPECT_NE(std::find(rounded.begin(), rounded.end(), Point{5, 0}), rounded.end());
  // The corner at (10, 0) turns almost straight back on itself; the test only asks that rounding
  // it does not fail.
  Polygon spike{{0, 0}, {10, 0}, {0, 0.0000001}, {0, 10}};
  EXPECT_NO_FATAL_FAILURE(round_corners(spike, 1));
  // Radius 0 returns the polygon unchanged.
  EXPECT_EQ(round_corners(rectangle(0, 0, 1, 1), 0), rectangle(0, 0, 1, 1));
}

TEST(Place, ScalesThenRotatesThenMoves) {
  const Polygon unit{{1, 0}};
  // (1, 0) is scaled to (2, 0), turned 90 degrees to (0, 2), then moved by (10, 20), which gives
  // (10, 22).
  Polygon placed = place(unit, {10, 20, 90, 2, 1});
  EXPECT_NEAR(placed[0].x, 10, 1e-12);
  EXPECT_NEAR(placed[0].y, 22, 1e-12);
}

}  // namespace
}  // namespace corvane::geometry

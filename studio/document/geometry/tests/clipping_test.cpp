/*
 * Tests the region clipping functions unite, subtract, intersect, offset, offset_xy and
 * filter_regions on axis-aligned rectangles, whose exact areas and boxes are easy to compute. The
 * tests pin down orientation handling (outer contours positive, holes negative, reversed inputs
 * giving the same result), fill rules, empty results from degenerate input, offset join styles and
 * limits, per-axis offsets, and how the group field passes through. The helper one wraps a single
 * outer contour and its holes as a one-region list.
 */
#include "studio/document/geometry/clipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "studio/document/geometry/shapes.h"

namespace corvane::geometry {
namespace {

std::vector<Region> one(Polygon outer, std::vector<Polygon> holes = {}) {
  return {make_region(std::move(outer), std::move(holes))};
}

TEST(Unite, TwoSquaresOverlappingByHalfCoverExactlyOneAndAHalf) {
  // The second square is reversed to show that input orientation does not change the union: 100 +
  // 100 - 50 = 150, spanning x from 0 to 15.
  const Polygon squares[] = {rectangle(0, 0, 10, 10), reversed(rectangle(5, 0, 10, 10))};
  std::vector<Region> regions = unite(squares);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].area, 150.0);
  EXPECT_GT(signed_area(regions[0].outer), 0) << "outer contours keep the positive orientation";
  EXPECT_EQ(regions[0].bbox.width(), 15.0);
}

TEST(Unite, AnIslandInsideAHoleBecomesARegionOfItsOwn) {
  // A frame (square with a square hole) and a small square inside the hole.
  std::vector<Region> input = one(rectangle(0, 0, 30, 30), {rectangle(5, 5, 20, 20)});
  input.push_back(make_region(rectangle(10, 10, 10, 10)));
  std::vector<Region> regions = unite(input);
  ASSERT_EQ(regions.size(), 2u);
  const Region& frame = regions[0].holes.empty() ? regions[1] : regions[0];
  const Region& island = regions[0].holes.empty() ? regions[0] : regions[1];
  EXPECT_EQ(frame.holes.size(), 1u);
  // The frame is 30 x 30 minus its 20 x 20 hole. The island stays a separate region rather than
  // filling the hole.
  EXPECT_EQ(frame.area, 900.0 - 400.0);
  EXPECT_TRUE(island.holes.empty());
  EXPECT_EQ(island.area, 100.0);
  EXPECT_LT(signed_area(frame.holes[0]), 0) << "holes run against the outer orientation";
}

TEST(Unite, EvenOddFillTurnsANestedContourIntoAHole) {
  const Polygon nested[] = {rectangle(0, 0, 10, 10), rectangle(2, 2, 6, 6)};
  // By default the nested square is absorbed, giving 100. Under even-odd it becomes a hole, giving
  // 100 - 36 = 64.
  EXPECT_EQ(unite(nested)[0].area, 100.0);
  std::vector<Region> even_odd = unite(nested, {FillRule::even_odd, false});
  ASSERT_EQ(even_odd.size(), 1u);
  EXPECT_EQ(even_odd[0].area, 64.0);
}

TEST(Booleans, DifferenceAndIntersectionOfOverlappingSquares) {
  std::vector<Region> a = one(rectangle(0, 0, 10, 10));
  std::vector<Region> b = one(rectangle(5, 5, 10, 10));
  std::vector<Region> difference = subtract(a, b);
  ASSERT_EQ(difference.size(), 1u);
  // The overlap is 5 x 5 = 25, so the difference is 100 - 25. A disjoint square intersects to
  // nothing.
  EXPECT_EQ(difference[0].area, 75.0);
  std::vector<Region> common = intersect(a, b);
  ASSERT_EQ(common.size(), 1u);
  EXPECT_EQ(common[0].area, 25.0);
  EXPECT_TRUE(intersect(a, one(rectangle(20, 20, 1, 1))).empty());
}

TEST(Booleans, AHoleGivenInEitherOrientationStaysAHole) {
  // Here the outer contour is reversed and the hole has positive orientation, yet the result is
  // still 100 - 36.
  std::vector<Region> frame = one(reversed(rectangle(0, 0, 10, 10)), {rectangle(2, 2, 6, 6)});
  std::vector<Region> regions = unite(frame);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].area, 64.0);
}

TEST(Booleans, DegenerateInputGivesEmptyResults) {
  // The cases are an empty contour, two points, three coincident points and a NaN coordinate.
  const Polygon degenerate[] = {{}, {{0, 0}, {1, 1}}, {{0, 0}, {0, 0}, {0, 0}},
                                {{std::numeric_limits<double>::quiet_NaN(), 0}, {1, 0}, {1, 1}}};
  EXPECT_TRUE(unite(degenerate).empty());
  EXPECT_TRUE(subtract(std::vector<Region>{}, one(rectangle(0, 0, 1, 1))).empty());
  EXPECT_TRUE(offset(std::vector<Region>{}, 5).empty());
  // Shrinking a 1 x 1 square by 2 leaves nothing.
  EXPECT_TRUE(offset(one(rectangle(0, 0, 1, 1)), -2).empty());
}

TEST(Booleans, HugeCoordinatesAreHeldInsideTheIntegerRange) {
  const Polygon huge[] = {{{0, 0}, {1e300, 0}, {1e300, 1e300}}};
  EXPECT_NO_THROW(unite(huge));
}

TEST(Offset, FarOffsetsKeepABoundedNumberOfPoints) {
  // A round offset of 1e7 must still yield a bounded point count, with the width grown by 1e7 on
  // each side.
  std::vector<Region> grown = offset(one(rectangle(0, 0, 10, 10)), 1e7);
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_LE(grown[0].outer.size(), 4u * 1100) << "about a quarter of 4096 steps per corner";
  EXPECT_NEAR(grown[0].bbox.width(), 2e7 + 10, 1);
}

TEST(Offset, BelowOneMicronReturnsTheInputUnchanged) {
  // The slightly irregular square makes any reshaping visible. Distances under a micron must
  // return the exact input points.
  std::vector<Region> square = one({{0.0001, 0.0002}, {10.0004, 0}, {10, 10}, {0, 10}});
  for (double d : {0.0004, -0.0004, 0.0}) {
    std::vector<Region> same = offset(square, d);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].outer, square[0].outer) << d;
  }
  EXPECT_EQ(offset_xy(square, 0.0004, 0)[0].outer, square[0].outer);
}

TEST(Offset, RoundAndMiterJoins) {
  std::vector<Region> square = one(rectangle(0, 0, 10, 10));
  std::vector<Region> round = offset(square, 1);
  ASSERT_EQ(round.size(), 1u);
  // The 10 x 10 square grows by four 10 x 1 strips and four quarter circles of radius 1, so 100 +
  // 40 + pi. The miter offset gives 12 x 12, and a shrink by 1 gives 8 x 8.
  EXPECT_NEAR(round[0].area, 100 + 40 + std::numbers::pi, 0.13) << "corners within the arc tolerance";
  EXPECT_NEAR(round[0].bbox.width(), 12, 1e-9);
  std::vector<Region> miter = offset(square, 1, {JoinStyle::miter, 4, 0.02});
  EXPECT_EQ(miter[0].area, 144.0);
  std::vector<Region> shrunk = offset(square, -1);
  EXPECT_EQ(shrunk[0].area, 64.0);
}

TEST(Offset, SharpCornersAreSquaredBeyondTheMiterLimit) {
  // A thin spike: its tip would reach far beyond 4 x the distance with an unlimited miter.
  std::vector<Region> spike = one({{0, 0}, {100, 1}, {0, 2}});
  // A miter limit of 4 at distance 1 keeps the tip within 100 + 4.
  Box box = offset(spike, 1, {JoinStyle::miter, 4, 0.02})[0].bbox;
  EXPECT_LE(box.max_x, 104.0 + 1e-9);
}

TEST(Offset, GrowingAHoledRegionNarrowsTheHole) {
  std::vector<Region> frame = one(rectangle(0, 0, 20, 20), {rectangle(5, 5, 10, 10)});
  std::vector<Region> grown = offset(frame, 1, {JoinStyle::miter, 4, 0.02});
  ASSERT_EQ(grown.size(), 1u);
  ASSERT_EQ(grown[0].holes.size(), 1u);
  // The outer grows from 20 to 22 and the hole narrows from 10 to 8.
  EXPECT_EQ(grown[0].area, 22.0 * 22 - 8 * 8);
}

TEST(OffsetXY, TenthAcrossAndNothingDownActsAsATenthAndATwentiethOfIt) {
  std::vector<Region> grown = offset_xy(one(rectangle(0, 0, 10, 10)), 0.1, 0);
  ASSERT_EQ(grown.size(), 1u);
  // Offsetting by 0.1 across adds 0.1 per side horizontally but only 0.005 per side vertically, a
  // twentieth of 0.1.
  EXPECT_NEAR(grown[0].bbox.width(), 10.2, 1e-9);
  EXPECT_NEAR(grown[0].bbox.height(), 10.01, 1e-9);
  EXPECT_NEAR(grown[0].bbox.min_y, -0.005, 1e-9);
}

TEST(OffsetXY, DistancesThatDifferByAxis) {
  struct Case {
    double dx, dy, w, h;
  };
  // When the signs differ, both axes follow the sign of the sum, each with its own magnitude. For
  // example, (0.5, -0.1) gives 11.0 wide and 10.2 tall. When dx is 0, the width grows by a
  // twentieth of dy per side: 10 + 2 × 0.015.
  const Case cases[] = {
      {0.2, 0.2, 10.4, 10.4},      // equal: the plain offset
      {0, 0.3, 10.03, 10.6},       // vertical larger
      {-0.1, -0.4, 9.8, 9.2},      // both shrink, each by its own distance
      {0.5, -0.1, 11.0, 10.2},     // sum positive: both grow
      {-0.5, 0.1, 9.0, 9.8},       // sum negative: both shrink
  };
  for (const Case& c : cases) {
    std::vector<Region> result = offset_xy(one(rectangle(0, 0, 10, 10)), c.dx, c.dy, {JoinStyle::miter, 4, 0.02});
    ASSERT_EQ(result.size(), 1u) << c.dx << " " << c.dy;
    EXPECT_NEAR(result[0].bbox.width(), c.w, 1e-6) << c.dx << " " << c.dy;
    EXPECT_NEAR(result[0].bbox.height(), c.h, 1e-6) << c.dx << " " << c.dy;
  }
}

TEST(Groups, ResultsKeepTheGroupTheirInputsShare) {
  std::vector<Region> part = one(rectangle(0, 0, 10, 10));
  part.push_back(make_region(rectangle(20, 0, 10, 10)));
  for (Region& region : part) region.group = 7;
  EXPECT_EQ(offset(part, 1)[1].group, 7);
  EXPECT_EQ(offset_xy(part, 1, 0.5)[0].group, 7);
  EXPECT_EQ(subtract(part, one(rectangle(5, 5, 1, 1)))[0].group, 7);
  part[1].group = 8;
  // Regions from groups 7 and 8 united together report group 0.
  EXPECT_EQ(unite(part)[0].group, 0) << "mixed groups give the default";
}

TEST(FilterRegions, DropsSmallRegionsAndSmallHoles) {
  std::vector<Region> regions = one(rectangle(0, 0, 10, 10), {rectangle(1, 1, 0.1, 0.1), rectangle(3, 3, 4, 4)});
  regions.push_back(make_region(rectangle(20, 0, 0.5, 0.5)));
  // The 0.1 x 0.1 hole (area 0.01) and the 0.5 x 0.5 region (area 0.25) fall below 1 and are
  // dropped; the 4 x 4 hole (area 16) is kept.
  std::vector<Region> kept = filter_regions(regions, 1);
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_EQ(kept[0].holes.size(), 1u);
  EXPECT_NEAR(kept[0].area, 100 - 16, 1e-9) << "the area no longer counts the dropped hole";
}

}  // namespace
}  // namespace corvane::geometry

/*
 * Checks region building, booleans, offsetting and clipping by area. Each check sums signed areas
 * of flattened results and compares them with hand-computed figures. The sum works because a hole
 * comes back with the opposite sign to its outer contour. Inputs are squares and polylines from
 * the shared fixtures, plus a circle built from arcs.
 */
#include "studio/document/geometry/path_regions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "studio/document/geometry/tests/path_fixtures.h"

namespace corvane::geometry {
namespace {

using testing::polyline;
using testing::square;

// A plain sum of signed areas: holes reduce it only when they are oriented against their outer
// contour.
double total_area(const std::vector<Subpath>& subpaths) {
  double area = 0;
  for (const Subpath& s : subpaths) area += signed_area(flatten(s));
  return area;
}

TEST(PathRegions, EvenOddAreaOfOneOperand) {
  // A square inside a square is a hole whatever their directions.
  std::vector<Subpath> ring{square(0, 0, 10), square(2, 2, 6)};
  // 10 x 10 minus the 6 x 6 hole leaves 100 - 36 = 64.
  EXPECT_NEAR(total_area(path_area(ring)), 64, 1e-9);
  std::vector<Region> regions = path_regions(ring);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].holes.size(), 1u);
}

TEST(PathRegions, BooleansBetweenOperands) {
  std::vector<Subpath> a{square(0, 0, 10)};
  std::vector<Subpath> b{square(5, 5, 10)};
  // The squares overlap in a 5 x 5 corner: union 100 + 100 - 25 = 175, difference 100 - 25 = 75,
  // intersection 25, exclusion 175 - 25 = 150.
  EXPECT_NEAR(total_area(path_union(a, b)), 175, 1e-9);
  EXPECT_NEAR(total_area(path_difference(a, b)), 75, 1e-9);
  EXPECT_NEAR(total_area(path_intersection(a, b)), 25, 1e-9);
  EXPECT_NEAR(total_area(path_exclusion(a, b)), 150, 1e-9);
  for (const Subpath& s : path_union(a, b)) EXPECT_TRUE(s.closed);
}

TEST(PathRegions, ContoursOfTwoNodesAndOpenPathsHaveNoArea) {
  // A closed contour of two nodes encloses nothing, and the open polyline is ignored by area
  // operations.
  std::vector<Subpath> thin{polyline({{0, 0}, {10, 10}}, true), polyline({{0, 0}, {10, 0}, {10, 10}}, false)};
  EXPECT_TRUE(path_area(thin).empty());
  std::vector<Subpath> a{square(0, 0, 10)};
  EXPECT_NEAR(total_area(path_union(a, thin)), 100, 1e-9);
}

TEST(PathRegions, SliversAndCurvesAfterCleaning) {
  // A sliver of 0.00005 mm² is dropped; a circle drawn with cubics is flattened at 0.01 mm.
  std::vector<Subpath> sliver{polyline({{0, 0}, {0.01, 0}, {0.01, 0.005}, {0, 0.005}}, true)};
  // 0.01 x 0.005 = 0.00005 mm² is below the size that survives cleaning.
  EXPECT_TRUE(path_area(sliver).empty());
  std::vector<Subpath> circle = PathBuilder().arc({0, 0}, 5, 5, 0, 360).close().done();
  // 0.25 allows for the gap between the flattened polygon and the true area 25π.
  EXPECT_NEAR(total_area(path_area(circle)), std::numbers::pi * 25, 0.25);
}

TEST(PathOffset, ClosedAndOpenPaths) {
  std::vector<Subpath> a{square(0, 0, 10)};
  // Growing by 1 adds four 10 x 1 strips and four quarter circles of radius 1: 100 + 40 + π.
  // Shrinking by 1 leaves 8 x 8 = 64.
  EXPECT_NEAR(total_area(path_offset(a, 1)), 140 + std::numbers::pi, 0.03);
  EXPECT_NEAR(total_area(path_offset(a, -1)), 64, 1e-9);
  // An open line alone grows by the magnitude: a capsule of width 2 with round ends.
  std::vector<Subpath> line{polyline({{0, 0}, {10, 0}}, false)};
  // A 10 x 2 strip plus two half discs of radius 1 gives 20 + π, whatever the offset's sign.
  EXPECT_NEAR(total_area(path_offset(line, -1)), 20 + std::numbers::pi, 0.03);
  PathOffsetOptions butt{JoinStyle::miter, 2, 0.005};
  // With these options the ends get no round caps, so only the 10 x 2 strip remains, exactly 20.
  EXPECT_NEAR(total_area(path_offset(line, 1, butt)), 20, 1e-9);
}

TEST(ClipOpenPaths, KeepsThePartsInsideTheArea) {
  // The first line crosses the frame at y = 5; the hole from x = 4 to 6 cuts it into 0..4 and
  // 6..10, 8 mm in all. The second line lies wholly outside.
  std::vector<Subpath> lines{polyline({{-5, 5}, {15, 5}}, false), polyline({{20, 0}, {30, 0}}, false)};
  std::vector<Subpath> frame{square(0, 0, 10), square(4, 4, 2)};
  std::vector<Subpath> inside = clip_open_paths(lines, frame);
  ASSERT_EQ(inside.size(), 2u) << "the line is cut by the hole; the far line is gone";
  double length = 0;
  for (const Subpath& s : inside) {
    EXPECT_FALSE(s.closed);
    length += distance(s.nodes.front().p, s.nodes.back().p);
  }
  EXPECT_NEAR(length, 8, 1e-9);
  // With no area to clip against, nothing is kept.
  EXPECT_TRUE(clip_open_paths(lines, std::vector<Subpath>{}).empty());
}

}  // namespace
}  // namespace corvane::geometry

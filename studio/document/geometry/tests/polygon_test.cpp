/*
 * Checks the basic polygon helpers on small rectangles and a self-crossing bow tie. It covers the
 * sign of signed area, empty and combined boxes, and the even-odd point test with its half-open
 * edge rule. It also checks regions with holes and distances from points to segments and between
 * polygons.
 */
#include "studio/document/geometry/polygon.h"

#include <gtest/gtest.h>

#include "studio/document/geometry/shapes.h"

namespace corvane::geometry {
namespace {

TEST(SignedArea, SignFollowsOrientation) {
  Polygon square = rectangle(0, 0, 10, 10);  // clockwise on a y-down screen
  EXPECT_EQ(signed_area(square), 100.0);
  EXPECT_EQ(signed_area(reversed(square)), -100.0);
  // Two points enclose nothing, so the area is exactly zero.
  EXPECT_EQ(signed_area(Polygon{{0, 0}, {1, 1}}), 0.0);
}

TEST(Box, EmptyBoxHasNoSize) {
  // An empty box reports zero width and height rather than negative sizes.
  Box box = box_of(std::span<const Point>{});
  EXPECT_TRUE(box.empty());
  EXPECT_EQ(box.width(), 0.0);
  EXPECT_EQ(box.height(), 0.0);
  const Polygon polygons[] = {rectangle(1, 2, 3, 4), rectangle(-1, 0, 1, 1)};
  // The box covers both rectangles: min x comes from the second, and max y = 2 + 4 from the first.
  Box both = box_of(polygons);
  EXPECT_EQ(both.min_x, -1.0);
  EXPECT_EQ(both.max_y, 6.0);
}

TEST(PointInPolygon, EvenOddWithHalfOpenEdges) {
  const Polygon square = rectangle(0, 0, 10, 10);
  struct Case {
    Point p;
    bool inside;
  };
  const Case cases[] = {
      {{5, 5}, true},    {{-1, 5}, false}, {{11, 5}, false},
      {{5, 0}, true},    // on the top edge: the half-open rule counts it
      {{5, 10}, false},  // on the bottom edge: not counted
      {{0, 5}, true},    {{10, 5}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(point_in_polygon(c.p, square), c.inside) << c.p.x << "," << c.p.y;
  const Polygon bow{{0, 0}, {10, 10}, {10, 0}, {0, 10}};  // self-crossing: two triangles
  // The edges cross at (5, 5): (9, 5) is inside the right triangle, while (5, 2) lies between the
  // two triangles, outside both.
  EXPECT_TRUE(point_in_polygon({9, 5}, bow));
  EXPECT_FALSE(point_in_polygon({5, 2}, bow));
}

TEST(PointInRegion, HolesAreOutside) {
  Region frame = make_region(rectangle(0, 0, 10, 10), {rectangle(3, 3, 4, 4)});
  // 100 minus the 4 x 4 hole gives 84.
  EXPECT_EQ(frame.area, 84.0);
  EXPECT_TRUE(point_in_region({1, 1}, frame));
  EXPECT_FALSE(point_in_region({5, 5}, frame));
  EXPECT_FALSE(point_in_region({15, 5}, frame));
}

TEST(Distances, PointsSegmentsAndPolygons) {
  EXPECT_EQ(distance_to_segment({5, 3}, {0, 0}, {10, 0}), 3.0);
  // The foot of the perpendicular falls before the segment's start, so the distance is to (0, 0):
  // √(9 + 16) = 5.
  EXPECT_EQ(distance_to_segment({-3, 4}, {0, 0}, {10, 0}), 5.0);
  // A segment of zero length measures to its single point.
  EXPECT_EQ(distance_to_segment({2, 2}, {1, 1}, {1, 1}), distance({2, 2}, {1, 1}));
  // Inside the polygon the distance is still to the nearest edge, here y = 0.
  EXPECT_EQ(distance_to_polygon({5, 4}, rectangle(0, 0, 10, 10)), 4.0);
  EXPECT_EQ(distance_to_polygon({5, -2}, rectangle(0, 0, 10, 10)), 2.0);
  // The nearest approach is a vertex of the second polygon to an edge of the first.
  Polygon diamond{{15, 5}, {20, 0}, {25, 5}, {20, 10}};
  EXPECT_EQ(polygon_distance(rectangle(0, 0, 10, 10), diamond), 5.0);
  // The distance is the same with the arguments swapped.
  EXPECT_EQ(polygon_distance(diamond, rectangle(0, 0, 10, 10)), 5.0);
}

}  // namespace
}  // namespace corvane::geometry

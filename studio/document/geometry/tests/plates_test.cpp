/*
 * Checks the plate outline catalogue and the polygons it builds. A local simplicity check, itself
 * tested on a bow tie and a fold, is run on each named outline at extreme and ordinary sizes, with
 * and without a radius. Other tests pin sizes clamped to 1 mm, point counts and areas that follow
 * the proportions, custom data fitted into the box, and fallbacks for unusable input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "studio/document/geometry/shapes.h"

namespace corvane::geometry {
namespace {

// Positive when b lies to one side of the line o → a, negative on the other side, zero when
// collinear.
double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Checks only the bounding box of a-b, so it means "on the segment" only after the callers have
// found the three points collinear.
bool on_segment(Point p, Point a, Point b) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Whether the closed segments a-b and c-d share any point.
bool segments_meet(Point a, Point b, Point c, Point d) {
  // d1 and d2 place a and b relative to line c-d; d3 and d4 place c and d relative to a-b.
  // Strictly opposite signs on both pairs mean a proper crossing.
  double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  // Otherwise the segments meet only if an end point lies collinear with and within the other
  // segment, which covers touching and overlapping.
  return (d1 == 0 && on_segment(a, c, d)) || (d2 == 0 && on_segment(b, c, d)) ||
         (d3 == 0 && on_segment(c, a, b)) || (d4 == 0 && on_segment(d, a, b));
}

// The first fault that stops the polygon being simple, or an empty text.
std::string simplicity_fault(const Polygon& polygon) {
  std::size_t n = polygon.size();
  if (n < 3) return "fewer than 3 points";
  // After abs, `<= 0` is true only for zero area, such as all points on one line.
  if (std::abs(signed_area(polygon)) <= 0) return "no area";
  for (std::size_t i = 0; i < n; ++i) {
    Point a = polygon[i], b = polygon[(i + 1) % n];
    if (a == b) return "repeated point " + std::to_string(i);
    // Starting at i + 2 skips the neighbouring edge, which always shares a point with edge i.
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      if (segments_meet(a, b, polygon[j], polygon[(j + 1) % n]))
        return "edges " + std::to_string(i) + " and " + std::to_string(j) + " meet";
    }
    // Neighbouring edges may only meet at their shared point: no folding back.
    Point c = polygon[(i + 2) % n];
    // c is collinear with a-b, and (c - b)·(a - b) > 0 means it lies back towards a. Example: a =
    // (0, 0), b = (10, 0), c = (5, 0) gives (-5)(-10) = 50.
    if (cross(a, b, c) == 0 && (c.x - b.x) * (a.x - b.x) + (c.y - b.y) * (a.y - b.y) > 0)
      return "edge " + std::to_string(i) + " folds back";
  }
  return "";
}

TEST(PlateOutlines, EighteenNamedOutlinesAndCustom) {
  std::span<const PlateOutlineInfo> outlines = plate_outlines();
  // 18 named outlines plus the custom entry, which comes last at index 18.
  ASSERT_EQ(outlines.size(), 19u);
  EXPECT_EQ(outlines[17].name, "Speech bubble");
  EXPECT_EQ(outlines[18].id, "custom");
  EXPECT_EQ(outlines[18].name, "Custom (drawn)");
  EXPECT_EQ(outlines[18].short_name, "Custom");
}

TEST(PlateOutlines, EveryNamedOutlineIsASimplePolygonInsideItsBox) {
  ASSERT_NE(simplicity_fault({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), "") << "the check itself catches a bow tie";
  ASSERT_NE(simplicity_fault({{0, 0}, {10, 0}, {5, 0}, {5, 5}}), "") << "and an edge that folds back";
  struct Size {
    double w, h;
  };
  // Includes 1 x 300 and 300 x 1 to test extreme aspect ratios.
  const Size sizes[] = {{1, 1}, {1, 300}, {300, 1}, {100, 60}, {37.5, 80}, {600, 400}};
  for (const PlateOutlineInfo& info : plate_outlines()) {
    if (info.id == "custom") continue;
    for (const Size& size : sizes) {
      for (double radius : {0.0, 3.0}) {
        Polygon outline = plate_outline({info.id, size.w, size.h, radius, {}, "rect"});
        std::string where = std::string(info.id) + " " + std::to_string(size.w) + " x " + std::to_string(size.h) +
                            " r " + std::to_string(radius);
        EXPECT_EQ(simplicity_fault(outline), "") << where;
        Box box = box_of(std::span<const Point>(outline));
        EXPECT_GE(box.min_x, 0) << where;
        EXPECT_GE(box.min_y, 0) << where;
        EXPECT_LE(box.max_x, size.w) << where;
        EXPECT_LE(box.max_y, size.h) << where;
        // The outline must span more than half the box in each direction, not only stay inside it.
        EXPECT_GT(box.width(), 0.5 * size.w) << where;
        EXPECT_GT(box.height(), 0.5 * size.h) << where;
      }
    }
  }
}

TEST(PlateOutlines, SizesBelowOneMillimetreAreRaisedToIt) {
  // A width of 0.2 and a negative height are both raised to 1.
  Polygon tiny = plate_outline({"rect", 0.2, -5, 0, {}, "rect"});
  Box box = box_of(std::span<const Point>(tiny));
  EXPECT_EQ(box.width(), 1.0);
  EXPECT_EQ(box.height(), 1.0);
  // NaN is not a usable width either, and is raised to 1.
  Polygon nan = plate_outline({"circle", std::nan(""), 10, 0, {}, "rect"});
  EXPECT_EQ(box_of(std::span<const Point>(nan)).width(), 1.0);
}

TEST(PlateOutlines, ShapesFollowTheirProportions) {
  Polygon circle = plate_outline({"circle", 100, 60, 0, {}, "rect"});
  // (100 + 60) / 2 = 80 exceeds 48; for 10 x 10 the mean of 10 is below 48, so 48 is used.
  EXPECT_EQ(circle.size(), 80u) << "max(48, round((w + h) / 2)) points";
  EXPECT_EQ(plate_outline({"circle", 10, 10, 0, {}, "rect"}).size(), 48u);
  Polygon heart = plate_outline({"heart", 200, 101, 0, {}, "rect"});
  EXPECT_EQ(heart.size(), 301u);
  Polygon rounded = plate_outline({"rounded", 100, 50, 0, {}, "rect"});
  // The corner radius is 0.12 · 50 = 6; each corner loses (1 - π/4) · 36, so the area is 5000 - (4
  // - π) · 36 ≈ 4969.
  EXPECT_NEAR(std::abs(signed_area(rounded)), 5000 - (4 - 3.14159265) * 36, 1.0) << "radius 12 % of 50";
  Polygon rect = plate_outline({"rect", 100, 50, 0, {}, "rect"});
  EXPECT_EQ(rect.size(), 4u);
}

TEST(PlateOutlines, CustomOutlineFitsTheLargestClosedContour) {
  // A small square and a large 2:1 rectangle; the rectangle is fitted into 100 x 100, centred.
  Polygon fitted = plate_outline({"custom", 100, 100, 0, "M0 0 L1 0 L1 1 Z M10 10 L30 10 L30 20 L10 20 Z", "rect"});
  Box box = box_of(std::span<const Point>(fitted));
  EXPECT_NEAR(box.width(), 100, 1e-9);
  EXPECT_NEAR(box.height(), 50, 1e-9);
  EXPECT_NEAR(box.min_y, 25, 1e-9);
}

TEST(PlateOutlines, UnusableCustomDataFallsBackToTheDefault) {
  Polygon fallback = plate_outline({"rect", 50, 40, 0, {}, "rect"});
  // The path is valid, but the padding makes the text very long; it must still give the fallback.
  const std::string too_long = "M0 0 L10 0 L10 10 Z" + std::string(120000, ' ');
  // Empty text, unparseable text, an open contour only, and a command missing its y.
  const std::string cases[] = {"", "not a path", "M0 0 L10 10", "M0 0 L5", too_long};
  for (const std::string& data : cases)
    EXPECT_EQ(plate_outline({"custom", 50, 40, 0, data, "rect"}), fallback) << data.substr(0, 20);
  // An unknown id gives the same rectangle as the fallback.
  EXPECT_EQ(plate_outline({"no-such-outline", 50, 40, 0, {}, "rect"}), fallback);
}

}  // namespace
}  // namespace corvane::geometry

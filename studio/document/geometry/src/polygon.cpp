/*
 * Provides plain polygon measures in double precision: bounding boxes, shoelace area, even-odd
 * point containment and distances between points, segments and polygons. Polygons are treated as
 * implicitly closed, and each loop starts from the last point so that the closing edge is
 * included. make_region ties these together by computing a Region's net area and its box.
 */
#include "studio/document/geometry/polygon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::geometry {

void Box::add(Point p) {
  min_x = std::min(min_x, p.x);
  min_y = std::min(min_y, p.y);
  max_x = std::max(max_x, p.x);
  max_y = std::max(max_y, p.y);
}

void Box::add(const Box& other) {
  // An empty box is skipped so that its limits never enter this one.
  if (other.empty()) return;
  add(Point{other.min_x, other.min_y});
  add(Point{other.max_x, other.max_y});
}

Region make_region(Polygon outer, std::vector<Polygon> holes, int group) {
  Region region;
  // The net area is the absolute outer area minus the absolute area of each hole, whatever their
  // orientations.
  region.area = std::abs(signed_area(outer));
  for (const Polygon& hole : holes) region.area -= std::abs(signed_area(hole));
  // The box is taken from the outer contour alone.
  region.bbox = box_of(std::span<const Point>(outer));
  region.outer = std::move(outer);
  region.holes = std::move(holes);
  region.group = group;
  return region;
}

double signed_area(std::span<const Point> polygon) {
  // The shoelace sum over each edge, closing edge included. For (0,0), (10,0), (10,10), (0,10) the
  // sum is 200, giving +100.
  if (polygon.size() < 3) return 0;
  double twice = 0;
  Point previous = polygon.back();
  for (const Point& p : polygon) {
    twice += previous.x * p.y - p.x * previous.y;
    previous = p;
  }
  return twice / 2;
}

Box box_of(std::span<const Point> points) {
  Box box;
  for (const Point& p : points) box.add(p);
  return box;
}

Box box_of(std::span<const Polygon> polygons) {
  Box box;
  for (const Polygon& polygon : polygons) box.add(box_of(std::span<const Point>(polygon)));
  return box;
}

Box box_of(std::span<const Region> regions) {
  Box box;
  for (const Region& region : regions) box.add(region.bbox);
  return box;
}

bool point_in_polygon(Point p, std::span<const Point> polygon) {
  bool inside = false;
  if (polygon.size() < 3) return false;
  Point a = polygon.back();
  for (const Point& b : polygon) {
    // The edge is counted only when it straddles p.y, with a strict test on one side so that a
    // vertex on the ray counts once. Because of this, b.y - a.y is never zero in the division.
    if ((a.y > p.y) != (b.y > p.y)) {
      double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      // Even-odd rule: each crossing to the right of p toggles the result.
      if (p.x < x) inside = !inside;
    }
    a = b;
  }
  return inside;
}

bool point_in_region(Point p, const Region& region) {
  // The point must be inside the outer contour and outside every hole.
  if (!point_in_polygon(p, region.outer)) return false;
  return std::none_of(region.holes.begin(), region.holes.end(),
                      [&](const Polygon& hole) { return point_in_polygon(p, hole); });
}

// sqrt rather than std::hypot: several times faster, and millimetre geometry never nears overflow.
double distance(Point a, Point b) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

double distance_to_segment(Point p, Point a, Point b) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  double length2 = dx * dx + dy * dy;
  if (length2 == 0) return distance(p, a);
  // Projects p onto the segment and clamps the projection to its ends.
  double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
  return distance(p, {a.x + t * dx, a.y + t * dy});
}

double distance_to_polygon(Point p, std::span<const Point> polygon) {
  // An empty polygon is infinitely far away.
  if (polygon.empty()) return std::numeric_limits<double>::infinity();
  double best = std::numeric_limits<double>::infinity();
  Point a = polygon.back();
  for (const Point& b : polygon) {
    best = std::min(best, distance_to_segment(p, a, b));
    a = b;
  }
  return best;
}

// The minimum of every vertex of each polygon to the other's edges, checked both ways. An empty
// polygon on either side gives infinity.
double polygon_distance(std::span<const Point> a, std::span<const Point> b) {
  double best = std::numeric_limits<double>::infinity();
  for (const Point& p : a) best = std::min(best, distance_to_polygon(p, b));
  for (const Point& p : b) best = std::min(best, distance_to_polygon(p, a));
  return best;
}

Polygon reversed(Polygon polygon) {
  std::reverse(polygon.begin(), polygon.end());
  return polygon;
}

}  // namespace corvane::geometry

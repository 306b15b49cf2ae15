#pragma once
// Flat polygons in millimetres (x right, y down) and the measures every builder needs.
#include <limits>
#include <span>
#include <vector>

namespace corvane::geometry {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A closed polygon does not repeat its first point; an open polyline uses the same type.
using Polygon = std::vector<Point>;

// A flattened contour with its closed flag, as read from path data.
struct Contour {
  Polygon points;
  bool closed = false;
};

// An axis-aligned box. The empty box has its minimum above its maximum and counts as zero-sized.
struct Box {
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = std::numeric_limits<double>::infinity();
  double max_x = -std::numeric_limits<double>::infinity();
  double max_y = -std::numeric_limits<double>::infinity();

  bool empty() const { return min_x > max_x || min_y > max_y; }
  double width() const { return empty() ? 0 : max_x - min_x; }
  double height() const { return empty() ? 0 : max_y - min_y; }
  Point centre() const { return empty() ? Point{} : Point{(min_x + max_x) / 2, (min_y + max_y) / 2}; }
  void add(Point p);
  void add(const Box& other);
};

// One outer contour with its direct holes. `area` is |outer| minus the holes; `bbox` is the outer's box;
// `group` is a caller's tag that keeps the regions of one part together.
struct Region {
  Polygon outer;
  std::vector<Polygon> holes;
  double area = 0;
  Box bbox;
  int group = 0;
};

// Builds a region with its area and box filled in.
Region make_region(Polygon outer, std::vector<Polygon> holes = {}, int group = 0);

// Shoelace area. Positive is the orientation Clipper gives an outer contour (clockwise on a y-down
// screen); holes are negative.
double signed_area(std::span<const Point> polygon);

Box box_of(std::span<const Point> points);
Box box_of(std::span<const Polygon> polygons);
Box box_of(std::span<const Region> regions);

// Even-odd crossing test; a point on a horizontal edge counts by the half-open rule.
bool point_in_polygon(Point p, std::span<const Point> polygon);
// Inside the outer contour and in none of the holes.
bool point_in_region(Point p, const Region& region);

double distance(Point a, Point b);
double distance_to_segment(Point p, Point a, Point b);
// Distance from a point to the nearest edge of a closed polygon.
double distance_to_polygon(Point p, std::span<const Point> polygon);
// Smallest vertex-to-edge distance between two closed polygons, measured both ways.
double polygon_distance(std::span<const Point> a, std::span<const Point> b);

Polygon reversed(Polygon polygon);

}  // namespace corvane::geometry

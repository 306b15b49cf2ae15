/*
 * Builds polygon approximations of circles, ellipses, arcs, stars, stadiums and rounded
 * rectangles, and also rounds corners and places existing polygons. Point counts for curves come
 * from chord_step, which keeps each chord within a tolerance of the true curve, and are bounded by
 * kMostArcSteps. Shapes assembled from several arcs go through append_distinct and
 * drop_closing_repeats, so their joins leave no duplicate vertices. Outputs are open point lists
 * whose closing edge is implied.
 */
#include "studio/document/geometry/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "studio/document/geometry/src/construction.h"

namespace corvane::geometry {

namespace {

constexpr double kPi = std::numbers::pi;
double radians(double degrees) { return degrees * kPi / 180; }

// Largest angle (radians) one chord of a circle of radius r may span within the tolerance.
double chord_step(double r, double tolerance) { return 2 * std::acos(std::clamp(1 - tolerance / r, -1.0, 1.0)); }

}  // namespace

int circle_count(double r, double tolerance) {
  // A radius no larger than the tolerance, or NaN, gets 24 points. For r = 10 and tolerance 0.01,
  // each chord may span 2 acos(0.999) ≈ 0.0894 rad, so 2 pi / 0.0894 ≈ 70.25 rounds up to 71
  // points.
  if (!(r > tolerance)) return 24;
  double steps = std::ceil(2 * kPi / chord_step(r, tolerance));
  return static_cast<int>(std::clamp(steps, 24.0, static_cast<double>(kMostArcSteps)));
}

void append_distinct(Polygon& polygon, Point p) {
  if (!polygon.empty() && distance(polygon.back(), p) <= 1e-9) return;
  polygon.push_back(p);
}

void drop_closing_repeats(Polygon& polygon) {
  while (polygon.size() > 1 && distance(polygon.back(), polygon.front()) <= 1e-9) polygon.pop_back();
}

Polygon rectangle(double x, double y, double w, double h) {
  return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

Polygon ellipse(Point centre, double rx, double ry, int count) {
  // A count below 3 means the count is derived from the larger radius. Points start at angle 0 on
  // the +x axis.
  int n = count >= 3 ? count : circle_count(std::max(std::abs(rx), std::abs(ry)), kChordTolerance);
  Polygon points;
  points.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    double a = 2 * kPi * i / n;
    points.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
  }
  return points;
}

Polygon regular_polygon(Point centre, double r, int n, double start_deg) {
  Polygon points;
  // At least three vertices. Angle 0 points toward -y, and angles increase toward +x.
  n = std::max(n, 3);
  for (int i = 0; i < n; ++i) {
    double a = radians(start_deg + 360.0 * i / n);
    points.push_back({centre.x + r * std::sin(a), centre.y - r * std::cos(a)});
  }
  return points;
}

Polygon star(Point centre, double r, int points, double inner, double start_deg) {
  Polygon result;
  // Produces 2 × points vertices, alternating between the outer radius and r × inner, with at
  // least two points.
  points = std::max(points, 2);
  for (int i = 0; i < 2 * points; ++i) {
    double radius = i % 2 == 0 ? r : r * inner;
    double a = radians(start_deg + 180.0 * i / points);
    result.push_back({centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)});
  }
  return result;
}

int arc_steps(double r, double sweep, double tolerance) {
  // A radius within the tolerance gets a single chord. Otherwise the result is between 2 and
  // kMostArcSteps, and 2 is used when the count is not finite.
  if (!(r > tolerance)) return 1;
  double needed = std::ceil(std::abs(sweep) / chord_step(r, tolerance));
  return static_cast<int>(std::clamp(std::isfinite(needed) ? needed : 2.0, 2.0, static_cast<double>(kMostArcSteps)));
}

Polygon arc_points(Point centre, double r, double from_deg, double to_deg, double tolerance) {
  double sweep = radians(to_deg - from_deg);
  int steps = arc_steps(r, sweep, tolerance);
  Polygon points;
  points.reserve(static_cast<std::size_t>(steps) + 1);
  double from = radians(from_deg);
  // Returns steps + 1 points with both ends included. The sign of the sweep sets the direction.
  for (int i = 0; i <= steps; ++i) {
    double a = from + sweep * i / steps;
    points.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  return points;
}

Polygon stadium(Point a, Point b, double width) {
  double r = std::abs(width) / 2;
  // Coincident ends give a full circle.
  if (distance(a, b) <= 1e-9) return ellipse(a, r, r);
  double heading = std::atan2(b.y - a.y, b.x - a.x) * 180 / kPi;
  // Makes a cap around b from heading - 90 to heading + 90, then a cap around a for the other
  // half. For a = (20, 20), b = (80, 20) and width 40, the caps run from (80, 0) through (100, 20)
  // to (80, 40), then from (20, 40) through (0, 20) to (20, 0).
  Polygon points = arc_points(b, r, heading - 90, heading + 90);
  for (const Point& p : arc_points(a, r, heading + 90, heading + 270)) append_distinct(points, p);
  drop_closing_repeats(points);
  return points;
}

Polygon rounded_rectangle(double x, double y, double w, double h, double r) {
  // The radius is limited to half the shorter side; a radius of zero or below gives the plain
  // rectangle.
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  if (!(r > 0)) return rectangle(x, y, w, h);
  Polygon points;
  struct Corner {
    Point centre;
    double from;
  };
  // Corners run top-left, top-right, bottom-right, bottom-left, and each arc sweeps 90 degrees
  // from its start.
  const Corner corners[] = {{{x + r, y + r}, 180},
                            {{x + w - r, y + r}, 270},
                            {{x + w - r, y + h - r}, 0},
                            {{x + r, y + h - r}, 90}};
  for (const Corner& corner : corners)
    for (const Point& p : arc_points(corner.centre, r, corner.from, corner.from + 90)) append_distinct(points, p);
  drop_closing_repeats(points);
  return points;
}

Polygon round_selected_corners(std::span<const Point> polygon, double radius,
                               const std::function<bool(std::size_t)>& selected) {
  std::size_t n = polygon.size();
  if (n < 3 || !(radius > 1e-9)) return {polygon.begin(), polygon.end()};
  Polygon result;
  for (std::size_t i = 0; i < n; ++i) {
    Point p = polygon[i];
    Point a = polygon[(i + n - 1) % n];
    Point b = polygon[(i + 1) % n];
    double la = distance(p, a);
    double lb = distance(p, b);
    // Unselected corners and corners with a zero-length neighbouring edge are copied as they are.
    if (!selected(i) || la <= 1e-12 || lb <= 1e-12) {
      append_distinct(result, p);
      continue;
    }
    Point u{(a.x - p.x) / la, (a.y - p.y) / la};
    Point v{(b.x - p.x) / lb, (b.y - p.y) / lb};
    double angle = std::acos(std::clamp(u.x * v.x + u.y * v.y, -1.0, 1.0));
    // Nearly straight or fully folded-back corners, within 1e-4 rad, stay sharp.
    if (angle < 1e-4 || angle > kPi - 1e-4) {
      append_distinct(result, p);
      continue;
    }
    // The cut along each edge is capped at half that edge, so neighbouring roundings never
    // overlap, and the radius shrinks to match the cut. For a right angle with radius 2 and 10 mm
    // edges, cut = 2 and the centre lies 2 / sin(45°) ≈ 2.83 along the bisector.
    double cut = std::min({radius / std::tan(angle / 2), la / 2, lb / 2});
    double r = cut * std::tan(angle / 2);
    Point bisector{u.x + v.x, u.y + v.y};
    double bl = std::hypot(bisector.x, bisector.y);
    double to_centre = r / std::sin(angle / 2);
    Point centre{p.x + bisector.x / bl * to_centre, p.y + bisector.y / bl * to_centre};
    Point t1{p.x + u.x * cut, p.y + u.y * cut};
    Point t2{p.x + v.x * cut, p.y + v.y * cut};
    double from = std::atan2(t1.y - centre.y, t1.x - centre.x);
    // remainder maps the sweep into -pi..pi, so the arc takes the short way round.
    double sweep = std::remainder(std::atan2(t2.y - centre.y, t2.x - centre.x) - from, 2 * kPi);
    Polygon arc = arc_points(centre, r, from * 180 / kPi, (from + sweep) * 180 / kPi);
    // The arc ends are snapped to the exact tangent points.
    arc.front() = t1;
    arc.back() = t2;
    for (const Point& q : arc) append_distinct(result, q);
  }
  drop_closing_repeats(result);
  return result;
}

Polygon round_corners(std::span<const Point> polygon, double radius) {
  return round_selected_corners(polygon, radius, [](std::size_t) { return true; });
}

Polygon place(std::span<const Point> points, const Placement& placement) {
  // Each point is scaled, then rotated by rot degrees, then translated.
  double a = radians(placement.rot);
  double c = std::cos(a);
  double s = std::sin(a);
  Polygon result;
  result.reserve(points.size());
  for (const Point& p : points) {
    double x = p.x * placement.sx;
    double y = p.y * placement.sy;
    result.push_back({x * c - y * s + placement.x, x * s + y * c + placement.y});
  }
  return result;
}

}  // namespace corvane::geometry

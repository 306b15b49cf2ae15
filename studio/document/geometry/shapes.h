#pragma once
// Constructions of polygons: rectangles, circles, stars, arcs, fillets and the named plate outlines.
// Angles are in degrees; curves are split so that no chord strays more than the tolerance (0.03 mm).
#include <span>
#include <string_view>
#include <vector>

#include "studio/document/geometry/polygon.h"

namespace corvane::geometry {

inline constexpr double kChordTolerance = 0.03;  // mm

Polygon rectangle(double x, double y, double w, double h);
// max(24, the chord-tolerance count) points unless `count` (at least 3) is given.
Polygon ellipse(Point centre, double rx, double ry, int count = 0);
// n vertices on radius r, the first at start_deg measured clockwise from the top.
Polygon regular_polygon(Point centre, double r, int n, double start_deg = 0);
// 2n points alternating between r and r * inner, the first tip at the top.
Polygon star(Point centre, double r, int points, double inner = 0.45, double start_deg = 0);
// Points on a circle from from_deg to to_deg (0 along +x, 90 along +y), both ends included: at least
// 2 steps, 1 when the radius is not above the tolerance.
Polygon arc_points(Point centre, double r, double from_deg, double to_deg,
                   double tolerance = kChordTolerance);
// A capsule of the given width around the segment a-b.
Polygon stadium(Point a, Point b, double width);
Polygon rounded_rectangle(double x, double y, double w, double h, double r);
// Rounds every corner by `radius`, cut back so that no fillet takes more than half of either adjacent
// edge; straight and reversed corners are left as they are.
Polygon round_corners(std::span<const Point> polygon, double radius);

// Scale, then rotate (degrees), then move.
struct Placement {
  double x = 0;
  double y = 0;
  double rot = 0;
  double sx = 1;
  double sy = 1;
};
Polygon place(std::span<const Point> points, const Placement& placement);

struct PlateOutlineInfo {
  std::string_view id;
  std::string_view name;        // as listed in a menu
  std::string_view short_name;  // as shown on a chosen value
};
// The 18 named outlines followed by "custom".
std::span<const PlateOutlineInfo> plate_outlines();

struct PlateRequest {
  std::string_view outline = "rect";
  double w = 100;  // each at least 1 mm
  double h = 60;
  double corner_radius = 0;
  std::string_view custom_path;            // SVG path data for "custom"
  std::string_view fallback = "rect";  // used when the custom data is unusable
};
// The outline inside 0..w x 0..h. An unknown name builds the fallback outline.
Polygon plate_outline(const PlateRequest& request);

}  // namespace corvane::geometry

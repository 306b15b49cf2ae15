// The outlines of the Studio's basic shapes, centred on the node's origin (y down).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <optional>
#include <string>

#include "studio/document/geometry/path_regions.h"
#include "studio/document/geometry/shapes.h"
#include "studio/document/model/json_read.h"
#include "studio/document/geometry/mulberry32.h"
#include "studio/document/model/node_geometry.h"

namespace corvane::model {
namespace {

using geometry::Point;
using geometry::Polygon;
using geometry::Subpath;

// Bounds every size read from a recipe, and angles in both directions, so very large stored
// numbers stay finite.
constexpr double kMaxSize = 1e6;
// Spirals are drawn as polylines; this bounds their point count.
constexpr double kMaxPolylinePoints = 100'000;

// Reads a length through clamped_number in the range 0..kMaxSize; with the default fallback of 0,
// a missing size fails the branches' positive-size checks and the shape yields nothing.
double size_of(const Json& recipe, const char* key, double fallback = 0) {
  return clamped_number(member(recipe, key), fallback, 0, kMaxSize);
}

double angle_of(const Json& recipe, const char* key, double fallback = 0) {
  return clamped_number(member(recipe, key), fallback, -kMaxSize, kMaxSize);
}

int count_of(const Json& recipe, const char* key, int fallback, int lo) {
  return clamped_integer(member(recipe, key), fallback, lo, static_cast<int>(kMaxShapeCount));
}

// Turns degrees into a point at distance r. Since y grows downward, -90 degrees gives (0, -r), the
// top of the node, which is where each outline here starts.
Point polar(double r, double degrees) {
  const double radians = degrees * std::numbers::pi / 180;
  return {r * std::cos(radians), r * std::sin(radians)};
}

Polygon moved(Polygon polygon, double dx, double dy) {
  for (Point& point : polygon) point = {point.x + dx, point.y + dy};
  return polygon;
}

// The first corner radius: `r` is one number or the list of the four corners.
double corner_radius(const Json& recipe) {
  // An array takes its first entry, so [1,1,1,1] rounds every corner by 1; any other value is read
  // as one number with a default of 0.
  const Json* r = member(recipe, "r");
  if (r != nullptr && r->is_array() && !r->empty()) return clamped_number(&(*r)[0], 0, 0, kMaxSize);
  return clamped_number(r, 0, 0, kMaxSize);
}

Polygon rounded(const Polygon& polygon, double radius) {
  return radius > 0 ? geometry::round_corners(polygon, radius) : polygon;
}

// Vertices on a circle joined every `skip`-th; gcd(points, skip) separate polygons.
std::vector<Polygon> star_polygons(double r, int points, int skip) {
  std::vector<Polygon> polygons;
  // Points 6, skip 2 gives 2 loops of 3 vertices (0,2,4 and 1,3,5), which are two triangles.
  // Points 5, skip 2 gives one loop 0,2,4,1,3, a single self-crossing pentagram.
  const int loops = std::gcd(points, skip);
  for (int start = 0; start < loops; ++start) {
    Polygon polygon;
    for (int i = 0, vertex = start; i < points / loops; ++i, vertex = (vertex + skip) % points)
      polygon.push_back(polar(r, -90 + 360.0 * vertex / points));
    polygons.push_back(std::move(polygon));
  }
  return polygons;
}

// Trapezoid teeth: tooth and gap share the pitch circle, flanks lean by the pressure angle.
Polygon gear_outline(int teeth, double module, double pressure_deg) {
  // With teeth 10 and module 2, the pitch radius is 10, the tip 12 and the root max(7.5, 2) = 7.5;
  // the 0.2 * pitch floor keeps the root positive when teeth are few.
  const double pitch = module * teeth / 2;
  const double tip = pitch + module;
  const double root = std::max(pitch - 1.25 * module, 0.2 * pitch);
  const double lean = std::tan(std::clamp(pressure_deg, 0.0, 35.0) * std::numbers::pi / 180);
  // A tooth spans half the angular pitch of 360 / teeth, so half a tooth at the pitch circle is 90
  // / teeth degrees, which is 9 for 10 teeth.
  const double half_pitch_deg = 90.0 / teeth;
  const double to_deg = 180 / std::numbers::pi;
  // The flank lean times the radial rise, turned into degrees at that radius, narrows the tip and
  // widens the root. With 20 degrees of pressure, 10 teeth and module 2, the halves come to about
  // 5.5 and 16 degrees; the 1.9 cap on the root keeps it under the 2 half-pitches where it would
  // meet the neighbouring tooth.
  const double tip_half = std::max(half_pitch_deg - (tip - pitch) * lean / tip * to_deg, 0.2 * half_pitch_deg);
  const double root_half = std::min(half_pitch_deg + (pitch - root) * lean / root * to_deg, 1.9 * half_pitch_deg);
  Polygon outline;
  // Each tooth adds four points, root-tip-tip-root, so 10 teeth give 40 nodes. Each gap is the
  // segment from one tooth's last root point to the next tooth's first.
  for (int i = 0; i < teeth; ++i) {
    const double centre = -90 + 360.0 * i / teeth;
    outline.push_back(polar(root, centre - root_half));
    outline.push_back(polar(tip, centre - tip_half));
    outline.push_back(polar(tip, centre + tip_half));
    outline.push_back(polar(root, centre + root_half));
  }
  return outline;
}

Polygon arrow_outline(double w, double h, double head, double shaft) {
  const double x0 = -w / 2, x1 = w / 2, neck = x1 - head;
  return {{x0, -shaft / 2}, {neck, -shaft / 2}, {neck, -h / 2}, {x1, 0}, {neck, h / 2}, {neck, shaft / 2}, {x0, shaft / 2}};
}

Polygon spiral_points(double turns, double r, double inner) {
  const double length_estimate = 2 * std::numbers::pi * r * turns;
  // The step count is at least 32 per turn, uses half-unit spacing along a circle of the outer
  // radius, and stays within 8..kMaxPolylinePoints. For example, 2 turns at r 10 give ceil(125.66
  // / 0.5) = 252 steps, and the inclusive loop adds one more point.
  const double steps = std::clamp(std::ceil(std::max(turns * 32, length_estimate / 0.5)), 8.0, kMaxPolylinePoints);
  Polygon points;
  for (double i = 0; i <= steps; ++i) {
    const double t = i / steps;
    points.push_back(polar(inner + (r - inner) * t, -90 + 360 * turns * t));
  }
  return points;
}

Polygon burst_outline(int rays, double r, double inner, double jitter, std::uint32_t seed) {
  geometry::Mulberry32 random(seed);
  Polygon outline;
  for (int i = 0; i < 2 * rays; ++i) {
    // Even indices are ray tips, each shortened by jitter times the next random value; odd indices
    // are valleys at the fixed fraction inner of r. Neighbouring points are 180 / rays degrees
    // apart.
    const double radius = i % 2 == 0 ? r * (1 - jitter * random.next()) : r * inner;
    outline.push_back(polar(radius, -90 + 180.0 * i / rays));
  }
  return outline;
}

}  // namespace

Subpath polyline_subpath(const Polygon& points, bool closed) {
  Subpath subpath{closed, {}};
  for (const Point& point : points) subpath.nodes.push_back({point, std::nullopt, std::nullopt, false});
  return subpath;
}

// The contours stretched from their box onto w x h about the origin; nothing when they have no area.
std::vector<Subpath> library_shape(const std::vector<Polygon>& contours, double w, double h) {
  // The box covers every contour, including ones dropped below for having too few points, so holes
  // keep their place relative to the outer contour.
  geometry::Box box;
  for (const Polygon& contour : contours) box.add(geometry::box_of(contour));
  std::vector<Subpath> result;
  if (contours.empty() || !(box.width() > 0) || !(box.height() > 0)) return result;
  const Point centre = box.centre();
  // The axes scale independently. A 40 x 40 ring drawn at 100..140 and asked for 20 x 10 gets sx
  // 0.5 and sy 0.25 about its centre (120, 120).
  const double sx = w / box.width(), sy = h / box.height();
  for (const Polygon& contour : contours) {
    if (contour.size() < 3) continue;
    Polygon placed;
    placed.reserve(contour.size());
    for (const Point& p : contour) placed.push_back({(p.x - centre.x) * sx, (p.y - centre.y) * sy});
    result.push_back(polyline_subpath(placed, true));
  }
  return result;
}

std::vector<Subpath> shape_geometry(const Json& recipe, const LibraryShapes& library) {
  const std::string kind = text_or(member(recipe, "kind"), "");
  // These sizes are read once for every kind. A branch whose sizes are zero or missing adds no
  // subpath, and a kind that no branch matches returns an empty result.
  const double w = size_of(recipe, "w"), h = size_of(recipe, "h"), r = size_of(recipe, "r");
  const double round = size_of(recipe, "round");
  std::vector<Subpath> result;
  const auto closed = [&result](const Polygon& polygon) {
    if (polygon.size() >= 3) result.push_back(polyline_subpath(polygon, true));
  };
  const auto open = [&result](const Polygon& polyline) {
    if (polyline.size() >= 2) result.push_back(polyline_subpath(polyline, false));
  };
  if (kind == "rect" && w > 0 && h > 0) {
    const double radius = std::min(corner_radius(recipe), std::min(w, h) / 2);
    closed(radius > 0 ? geometry::rounded_rectangle(-w / 2, -h / 2, w, h, radius)
                      : geometry::rectangle(-w / 2, -h / 2, w, h));
  } else if (kind == "ellipse") {
    const double rx = size_of(recipe, "rx"), ry = size_of(recipe, "ry");
    if (rx > 0 && ry > 0) closed(geometry::ellipse({}, rx, ry));
  } else if (kind == "polygon" && r > 0) {
    closed(rounded(geometry::regular_polygon({}, r, count_of(recipe, "sides", 6, 3)), round));
  } else if (kind == "star" && r > 0) {
    const int points = count_of(recipe, "points", 5, 3);
    const int skip = count_of(recipe, "skip", 0, 0);
    // The star-polygon form needs 5 or more points and 2 <= skip < points. Skip defaults to 0, so
    // by default an alternating star with an inner ratio of 0.45 is drawn.
    if (skip >= 2 && points >= 5 && skip < points) {
      for (const Polygon& polygon : star_polygons(r, points, skip)) closed(polygon);
    } else {
      const double inner = std::clamp(clamped_number(member(recipe, "inner"), 0.45, 0.02, 0.98), 0.02, 0.98);
      closed(rounded(geometry::star({}, r, points, inner), round));
    }
  } else if (kind == "arc" && r > 0) {
    const double start = angle_of(recipe, "start");
    const double sweep = std::clamp(angle_of(recipe, "sweep", 90), -360.0, 360.0);
    Polygon points = geometry::arc_points({}, r, start, start + sweep);
    // A pie appends the centre, so the closed arc passes through the origin; without pie the arc
    // stays an open polyline.
    if (true_only(member(recipe, "pie"))) {
      points.push_back({});
      closed(points);
    } else {
      open(points);
    }
  } else if (kind == "slot" && w > 0 && h > 0) {
    // For example, w 4 and h 12 give width 4, half_run 4 and centres (0,-4) and (0,4), so the
    // stadium spans -2..2 by -6..6.
    const double width = std::min(w, h);
    const double half_run = (std::max(w, h) - width) / 2;
    const Point a = w >= h ? Point{-half_run, 0} : Point{0, -half_run};
    const Point b = w >= h ? Point{half_run, 0} : Point{0, half_run};
    closed(geometry::stadium(a, b, width));
  } else if (kind == "gear") {
    const double module = size_of(recipe, "module", 2);
    if (module > 0) {
      closed(gear_outline(count_of(recipe, "teeth", 12, 3), module, angle_of(recipe, "pressure", 20)));
      if (const double bore = size_of(recipe, "bore"); bore > 0) closed(geometry::ellipse({}, bore / 2, bore / 2));
    }
  } else if (kind == "arrow" && w > 0 && h > 0) {
    // The head length defaults to the shorter side and the shaft to a third of h; each is capped
    // by the side it lies along.
    const double head = std::min(size_of(recipe, "head", std::min(w, h)), w);
    const double shaft = std::min(size_of(recipe, "shaft", h / 3), h);
    closed(arrow_outline(w, h, head, shaft));
  } else if (kind == "bubble" && w > 0 && h > 0) {
    const double radius = std::min(r, std::min(w, h) / 2);
    const double tail = size_of(recipe, "tail", h / 4);
    const Polygon body = radius > 0 ? geometry::rounded_rectangle(-w / 2, -h / 2, w, h, radius)
                                    : geometry::rectangle(-w / 2, -h / 2, w, h);
    const double base = -w / 4, half_base = std::min(w / 10, w / 4);
    // The base sits 0.01 inside the body's bottom edge, so the union overlaps the body instead of
    // just touching it. With h 10 and tail 3, the point reaches y 8.
    const Polygon point_of_tail{{base - half_base, h / 2 - 0.01}, {base + half_base, h / 2 - 0.01}, {-w / 2 + w / 10, h / 2 + tail}};
    const std::vector<Subpath> parts{polyline_subpath(body, true)};
    const std::vector<Subpath> tail_part{polyline_subpath(point_of_tail, true)};
    result = tail > 0 ? geometry::path_union(parts, tail_part) : parts;
  } else if (kind == "heart" && w >= 1 && h >= 1) {
    // plate_outline spans 0..w by 0..h, so shifting it by half the size centres it on the origin.
    closed(moved(geometry::plate_outline({"heart", w, h}), -w / 2, -h / 2));
  } else if (kind == "grid" && w > 0 && h > 0) {
    const int cols = count_of(recipe, "cols", 2, 1), rows = count_of(recipe, "rows", 2, 1);
    closed(geometry::rectangle(-w / 2, -h / 2, w, h));
    // Each divider is its own open subpath; with w 12 and cols 3, the vertical dividers fall at x
    // -2 and 2.
    for (int c = 1; c < cols; ++c) open({{-w / 2 + w * c / cols, -h / 2}, {-w / 2 + w * c / cols, h / 2}});
    for (int row = 1; row < rows; ++row) open({{-w / 2, -h / 2 + h * row / rows}, {w / 2, -h / 2 + h * row / rows}});
  } else if (kind == "spiral" && r > 0) {
    const double turns = clamped_number(member(recipe, "turns"), 3, 0.25, kMaxShapeCount);
    // Inner is capped at r, so an oversized inner radius still yields one open polyline.
    open(spiral_points(turns, r, std::min(size_of(recipe, "inner"), r)));
  } else if (kind == "burst" && r > 0) {
    const double inner = clamped_number(member(recipe, "inner"), 0.5, 0.02, 0.98);
    const double jitter = clamped_number(member(recipe, "jitter"), 0, 0, 0.9);
    // The seed is clamped to the unsigned 32-bit range before the cast, so the conversion stays
    // defined.
    const auto seed = static_cast<std::uint32_t>(clamped_number(member(recipe, "seed"), 1, 0, 4294967295.0));
    closed(burst_outline(count_of(recipe, "rays", 12, 3), r, inner, jitter, seed));
  } else if (kind == "library" && w > 0 && h > 0 && library) {
    result = library_shape(library(text_or(member(recipe, "id"), "")), w, h);
  }
  return result;
}

}  // namespace corvane::model

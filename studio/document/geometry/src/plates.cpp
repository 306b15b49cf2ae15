// The named plate outlines that signs and plates are cut from, each built inside 0..w x 0..h.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/path.h"
#include "studio/document/geometry/path_data.h"
#include "studio/document/geometry/shapes.h"
#include "studio/document/numbers.h"
#include "studio/document/geometry/src/construction.h"

namespace corvane::geometry {

namespace {

constexpr double kPi = std::numbers::pi;
// A custom path longer than this is not parsed, so the request falls through to the fallback
// outline.
constexpr std::size_t kLongestCustomPath = 120000;

// Each entry is an id followed by two labels. Every id except "custom" has a branch in
// build_named; "custom" is handled by plate_outline instead.
constexpr std::array<PlateOutlineInfo, 19> kOutlines{{
    {"rect", "Rectangle", "Rectangle"},
    {"rounded", "Rounded", "Rounded"},
    {"circle", "Circle / oval", "Circle / oval"},
    {"arch", "Arch", "Arch"},
    {"house", "House", "House"},
    {"heart", "Heart", "Heart"},
    {"cloud", "Cloud", "Cloud"},
    {"hexagon", "Hexagon", "Hexagon"},
    {"octagon", "Octagon", "Octagon"},
    {"shield", "Shield", "Shield"},
    {"star", "Star", "Star"},
    {"scalloped", "Scalloped", "Scalloped"},
    {"banner", "Banner", "Banner"},
    {"ticket", "Ticket", "Ticket"},
    {"diamond", "Diamond", "Diamond"},
    {"pill", "Pill", "Pill"},
    {"tag", "Tag", "Tag"},
    {"bubble", "Speech bubble", "Speech bubble"},
    {"custom", "Custom (drawn)", "Custom"},
}};

// Points given on a unit grid, stretched to the box.
Polygon on_grid(std::initializer_list<Point> unit, double w, double h) {
  Polygon points;
  for (const Point& p : unit) points.push_back({p.x * w, p.y * h});
  return points;
}

// Stretches the points so that their box is exactly 0..w x 0..h.
Polygon fill_box(Polygon points, double w, double h) {
  Box box = box_of(std::span<const Point>(points));
  // A zero-width or zero-height box would divide by zero below, so the whole box is returned as a
  // rectangle instead. For example, heart points spanning x from -16 to 16 with w = 100 map -16 to
  // 0 and 16 to 100.
  if (box.width() <= 0 || box.height() <= 0) return rectangle(0, 0, w, h);
  for (Point& p : points) p = {(p.x - box.min_x) / box.width() * w, (p.y - box.min_y) / box.height() * h};
  return points;
}

// The outer contour of the largest piece of a union of overlapping shapes.
Polygon union_outline(std::span<const Polygon> pieces) {
  std::vector<Region> regions = unite(pieces);
  auto largest = std::max_element(regions.begin(), regions.end(),
                                  [](const Region& a, const Region& b) { return a.area < b.area; });
  // Holes of the union are discarded. An empty union gives an empty polygon, which plate_outline
  // replaces with a fallback.
  return largest == regions.end() ? Polygon{} : largest->outer;
}

Polygon half_ellipse_top(double w, double a) {
  double rx = w / 2;
  // Uses half the steps of a full circle, and never fewer than 32.
  int steps = std::max(32, circle_count(std::max(rx, a), kChordTolerance) / 2);
  Polygon points;
  for (int i = 0; i <= steps; ++i) {
    // t runs from pi to 2 pi, so with y growing downward the curve goes from (0, a) up to (rx, 0)
    // at the middle step and back down to (w, a).
    double t = kPi + kPi * i / steps;
    points.push_back({rx + rx * std::cos(t), a + a * std::sin(t)});
  }
  return points;
}

Polygon arch(double w, double h, double r) {
  // The curve's height is at most 0.6 h and at most half the width.
  Polygon points = half_ellipse_top(w, std::min(0.6 * h, w / 2));
  // Only the two bottom corners, which are added after the curve points, are rounded; the curve
  // itself keeps its points.
  std::size_t lower_right = points.size();
  points.push_back({w, h});
  points.push_back({0, h});
  return round_selected_corners(points, r, [&](std::size_t i) { return i >= lower_right; });
}

Polygon heart(double w, double h) {
  // At least 120 points, or w + h rounded when that is larger.
  int n = std::max(120, static_cast<int>(round_half_up(w + h)));
  Polygon points;
  for (int i = 0; i < n; ++i) {
    double t = 2 * kPi * i / n;
    double s = std::sin(t);
    // The classic parametric heart. y is negated so the lobes come out at the top in the
    // downward-growing y of the box.
    points.push_back({16 * s * s * s, -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) -
                                        std::cos(4 * t))});
  }
  return fill_box(std::move(points), w, h);
}

Polygon cloud(double w, double h) {
  // The cloud is laid out on a 100 x 100 grid, and fill_box then stretches the union to fill the
  // box exactly.
  double sx = w / 100;
  double sy = h / 100;
  auto circle = [&](double cx, double cy, double r) { return ellipse({cx * sx, cy * sy}, r * sx, r * sy); };
  std::vector<Polygon> pieces{circle(26, 52, 20), circle(48, 36, 28), circle(72, 44, 22), circle(84, 62, 16)};
  Polygon base = rounded_rectangle(4 * sx, 48 * sy, 92 * sx, 48 * sy, 24 * std::min(sx, sy));
  pieces.push_back(std::move(base));
  return fill_box(union_outline(pieces), w, h);
}

Polygon scalloped(double w, double h) {
  // The bumps reach 0.86 + 0.16 = 1.02 of sx from the centre. Dividing by 1.02 puts that outer
  // reach at exactly w / 2.
  double sx = w / 2 / 1.02;
  double sy = h / 2 / 1.02;
  Point centre{w / 2, h / 2};
  std::vector<Polygon> pieces{ellipse(centre, 0.9 * sx, 0.9 * sy)};
  for (int i = 0; i < 18; ++i) {
    double a = 2 * kPi * i / 18;
    Point at{centre.x + 0.86 * sx * std::cos(a), centre.y + 0.86 * sy * std::sin(a)};
    pieces.push_back(ellipse(at, 0.16 * sx, 0.16 * sy));
  }
  return fill_box(union_outline(pieces), w, h);
}

Polygon shield(double w, double h) {
  std::vector<Subpath> path = PathBuilder()
                                  .move({0, 0})
                                  .line({w, 0})
                                  .cubic({w, 0.55 * h}, {0.8 * w, 0.85 * h}, {0.5 * w, h})
                                  .cubic({0.2 * w, 0.85 * h}, {0, 0.55 * h}, {0, 0})
                                  .close()
                                  .done();
  // The builder yields one subpath, which is flattened into the outline.
  return flatten(path.front(), kChordTolerance);
}

Polygon ticket(double w, double h) {
  // Each notch radius is 14% of the shorter side.
  double n = 0.14 * std::min(w, h);
  Polygon points;
  auto notch = [&](Point corner, double from, double to) {
    // Each corner gets a concave quarter circle centred on the corner itself; at (w, 0) it runs
    // from (w - n, 0) to (w, n). append_distinct skips a point that repeats the previous one.
    for (const Point& p : arc_points(corner, n, from, to)) append_distinct(points, p);
  };
  notch({w, 0}, 180, 90);
  notch({w, h}, 270, 180);
  notch({0, h}, 360, 270);
  notch({0, 0}, 90, 0);
  // Removes any trailing point that repeats the first.
  drop_closing_repeats(points);
  return points;
}

Polygon bubble(double w, double h, double r) {
  double body_h = 0.8 * h;
  Polygon body = rounded_rectangle(0, 0, w, body_h, std::max(r, 0.12 * std::min(w, body_h)));
  // The tail starts at 0.75 h, inside the body that ends at 0.8 h, so the union joins the two into
  // one outline.
  Polygon tail{{0.2 * w, 0.75 * h}, {0.4 * w, 0.75 * h}, {0.12 * w, h}};
  const Polygon pieces[] = {body, tail};
  return union_outline(pieces);
}

// Unknown ids give an empty polygon. r is ignored by circle, pill, heart, cloud, shield, scalloped
// and ticket.
Polygon build_named(std::string_view id, double w, double h, double r) {
  if (id == "rect") return round_corners(rectangle(0, 0, w, h), r);
  if (id == "rounded") return rounded_rectangle(0, 0, w, h, std::max(r, 0.12 * std::min(w, h)));
  if (id == "circle") {
    // At least 48 points, or the mean of w and h when that is larger.
    int count = std::max(48, static_cast<int>(round_half_up((w + h) / 2)));
    return ellipse({w / 2, h / 2}, w / 2, h / 2, count);
  }
  if (id == "pill") {
    double d = std::min(w, h);
    // A stadium along the longer side whose diameter is the shorter side. For w = 100 and h = 40,
    // d = 40 and the cap centres are (20, 20) and (80, 20).
    return w >= h ? stadium({d / 2, d / 2}, {w - d / 2, d / 2}, d) : stadium({d / 2, d / 2}, {d / 2, h - d / 2}, d);
  }
  if (id == "arch") return arch(w, h, r);
  if (id == "house") {
    // The roof height is capped at 0.42 h and at half the width.
    double roof = std::min(0.42 * h, 0.5 * w);
    return round_corners(Polygon{{w / 2, 0}, {w, roof}, {w, h}, {0, h}, {0, roof}}, r);
  }
  if (id == "heart") return heart(w, h);
  if (id == "cloud") return cloud(w, h);
  if (id == "hexagon")
    return round_corners(on_grid({{0.25, 0}, {0.75, 0}, {1, 0.5}, {0.75, 1}, {0.25, 1}, {0, 0.5}}, w, h), r);
  if (id == "octagon")
    return round_corners(on_grid({{0.29, 0}, {0.71, 0}, {1, 0.29}, {1, 0.71}, {0.71, 1}, {0.29, 1}, {0, 0.71},
                                  {0, 0.29}},
                                 w, h),
                         r);
  if (id == "shield") return shield(w, h);
  // A unit star with five points is stretched to the box before its corners are rounded.
  if (id == "star") return round_corners(fill_box(star({0, 0}, 1, 5, 0.48), w, h), r);
  if (id == "scalloped") return scalloped(w, h);
  if (id == "banner")
    return round_corners(on_grid({{0, 0}, {1, 0}, {0.88, 0.5}, {1, 1}, {0, 1}, {0.12, 0.5}}, w, h), r);
  if (id == "ticket") return ticket(w, h);
  if (id == "diamond") return round_corners(on_grid({{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}}, w, h), r);
  if (id == "tag") return round_corners(on_grid({{0.22, 0}, {1, 0}, {1, 1}, {0.22, 1}, {0, 0.5}}, w, h), r);
  if (id == "bubble") return bubble(w, h, r);
  return {};
}

}  // namespace

std::span<const PlateOutlineInfo> plate_outlines() { return kOutlines; }

Polygon plate_outline(const PlateRequest& request) {
  // Non-finite sizes become 1, and every size is at least 1; a negative or non-finite radius
  // becomes 0.
  double w = std::isfinite(request.w) ? std::max(request.w, 1.0) : 1.0;
  double h = std::isfinite(request.h) ? std::max(request.h, 1.0) : 1.0;
  double r = std::isfinite(request.corner_radius) ? std::max(request.corner_radius, 0.0) : 0.0;
  Polygon outline;
  // An over-long custom path skips the parse and goes to build_named, which returns an empty
  // polygon for "custom".
  if (request.outline == "custom" && request.custom_path.size() <= kLongestCustomPath)
    outline = fit_path_data(request.custom_path, w, h).value_or(Polygon{});
  else
    outline = build_named(request.outline, w, h, r);
  // Anything under three points falls back first to request.fallback and then to a rectangle,
  // which always succeeds.
  if (outline.size() < 3) outline = build_named(request.fallback, w, h, r);
  if (outline.size() < 3) outline = build_named("rect", w, h, r);
  // Every outline is clamped into 0..w x 0..h, whichever builder produced it.
  for (Point& p : outline) p = {std::clamp(p.x, 0.0, w), std::clamp(p.y, 0.0, h)};
  return outline;
}

}  // namespace corvane::geometry

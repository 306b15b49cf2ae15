// Effects that move every point of the shape: envelope, bend, pattern along path and distort.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "studio/document/geometry/effects.h"
#include "studio/document/geometry/mulberry32.h"
#include "studio/document/geometry/src/effect_geometry.h"

namespace corvane::geometry {

namespace {

using detail::lerp;
using detail::minus;
using detail::normal_of;
using detail::plus;
using detail::times;

// Widths, heights, lengths and determinants at or below this are treated as zero.
constexpr double kEpsilon = 1e-9;

// True when the diagonals share a midpoint (q0 + q2 equals q1 + q3), within a tolerance that grows
// with the diagonals' lengths. For the unit square (0,0), (1,0), (1,1), (0,1) both sums are (1,1),
// so the gap is 0.
bool parallelogram(const std::array<Point, 4>& q) {
  Point gap = minus(plus(q[0], q[2]), plus(q[1], q[3]));
  double size = distance(q[0], q[2]) + distance(q[1], q[3]);
  return std::hypot(gap.x, gap.y) <= 1e-12 * std::max(1.0, size);
}

// The projection taking the unit square's corners (0,0), (1,0), (1,1), (0,1) to q[0..3].
struct Projection {
  // Homogeneous coefficients: the denominator w is g*u + h*v + 1, so g = h = 0 makes the map
  // affine.
  double a, b, c, d, e, f, g, h;
  Point operator()(double u, double v) const {
    double w = g * u + h * v + 1;
    return {(a * u + b * v + c) / w, (d * u + e * v + f) / w};
  }
};

// Solves for g and h from the corners; sx and sy are 0 for a parallelogram, which gives g = h = 0.
// For the unit square itself the result is a = e = 1 and everything else 0, the identity.
std::optional<Projection> projection_to(const std::array<Point, 4>& q) {
  double sx = q[0].x - q[1].x + q[2].x - q[3].x, sy = q[0].y - q[1].y + q[2].y - q[3].y;
  double dx1 = q[1].x - q[2].x, dx2 = q[3].x - q[2].x, dy1 = q[1].y - q[2].y, dy2 = q[3].y - q[2].y;
  double den = dx1 * dy2 - dx2 * dy1;
  // A near-zero den means the two edges meeting at q[2] are parallel, and no projection is
  // returned.
  if (!(std::abs(den) > kEpsilon)) return std::nullopt;
  double g = (sx * dy2 - dx2 * sy) / den, h = (dx1 * sy - sx * dy1) / den;
  Projection p{q[1].x - q[0].x + g * q[1].x, q[3].x - q[0].x + h * q[3].x, q[0].x,
               q[1].y - q[0].y + g * q[1].y, q[3].y - q[0].y + h * q[3].y, q[0].y, g, h};
  // The square must stay on one side of the horizon, or the shape would tear through infinity.
  for (double u : {0.0, 1.0})
    for (double v : {0.0, 1.0})
      if (!(g * u + h * v + 1 > 1e-6)) return std::nullopt;
  // w is linear in u and v, so being above 1e-6 at all four corners keeps it positive over the
  // whole square.
  return p;
}

// The box of the geometry, or nothing when it has no area to map from.
std::optional<Box> mapped_box(std::span<const Subpath> geometry) {
  // Both sides must be above kEpsilon because the envelope divides by the box's width and height.
  Box box = path_box(geometry);
  if (box.empty() || !(box.width() > kEpsilon) || !(box.height() > kEpsilon)) return std::nullopt;
  return box;
}

// Moves every control point away from `centre` by amount/100 of its offset, with negative amounts
// pulling inward; node positions stay put. With amount 50 and centre (0,0), a control at (2,0)
// goes to (3,0).
std::vector<Subpath> push_pull(std::span<const Subpath> geometry, double amount, Point centre) {
  double k = amount / 100;
  auto push = [&](Point c) { return plus(c, times(minus(c, centre), k)); };
  std::vector<Subpath> result(geometry.begin(), geometry.end());
  for (Subpath& subpath : result) {
    std::size_t n = subpath.nodes.size();
    std::vector<Segment> pieces = segments(subpath);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Segment& s = pieces[i];
      // Straight segments get controls at their thirds first, so they bow into curves once pushed.
      Point c1 = s.straight ? lerp(s.p0, s.p3, 1.0 / 3) : s.c1;
      Point c2 = s.straight ? lerp(s.p0, s.p3, 2.0 / 3) : s.c2;
      subpath.nodes[i].out = push(c1);
      subpath.nodes[(i + 1) % n].in = push(c2);
    }
    // The moved handles no longer line up with their nodes, so no node stays marked smooth.
    for (PathNode& node : subpath.nodes) node.smooth = false;
  }
  return result;
}

EffectResult zipper(std::span<const Subpath> geometry, const DistortParams& params) {
  double teeth = std::clamp(std::round(params.frequency), 1.0, 1000.0);
  // Each tooth is one point out and one in, evenly between the nodes, so the area stays as it was.
  std::size_t points_per_segment = 2 * static_cast<std::size_t>(teeth) + 1;
  std::size_t segment_count = 0;
  for (const Subpath& subpath : geometry) segment_count += segments(subpath).size();
  // The check divides instead of multiplying, so the count cannot overflow before any point is
  // made.
  if (segment_count > kMaxCopiedNodes / points_per_segment) return {{}, detail::kTooManyNodes};
  Mulberry32 random(params.seed);
  EffectResult result;
  for (const Subpath& subpath : geometry) {
    Polygon points;
    for (const Segment& s : segments(subpath)) {
      points.push_back(s.p0);
      for (std::size_t k = 0; k + 1 < points_per_segment; ++k) {
        double t = (static_cast<double>(k) + 0.5) / static_cast<double>(points_per_segment - 1);
        // With `random` on, each tooth's height is scaled by its own draw from the seeded
        // generator, so one seed always gives the same teeth.
        double height = (k % 2 == 0 ? 1 : -1) * params.amplitude * (params.random ? random.next() : 1);
        points.push_back(plus(point_on(s, t), times(normal_of(detail::tangent_on(s, t)), height)));
      }
    }
    // Segments only add their start points, so an open subpath needs its last node added here.
    if (!subpath.closed && !subpath.nodes.empty()) points.push_back(subpath.nodes.back().p);
    if (points.empty()) points.push_back(subpath.nodes.front().p);
    Subpath zig = detail::polyline_subpath(points, subpath.closed);
    if (params.smooth) detail::smooth_through_nodes(zig);
    result.geometry.push_back(std::move(zig));
  }
  return result;
}

// Rotates each point about the centre by the angle times its distance over the distance of the
// farthest flattened point. With 90 degrees and a farthest distance of 10, a point 5 away turns 45
// degrees and the centre itself does not turn.
EffectResult twister(std::span<const Subpath> geometry, const DistortParams& params) {
  std::vector<Subpath> source(geometry.begin(), geometry.end());
  double farthest = 0;
  for (const Subpath& subpath : geometry)
    for (const Point& p : flatten(subpath)) farthest = std::max(farthest, distance(p, params.centre));
  if (params.angle == 0 || !(farthest > kEpsilon)) return {source, {}};
  // 36000 degrees is 100 full turns.
  if (!(std::abs(params.angle) <= 36000)) return {{}, "The twist must be at most 100 turns either way."};
  auto twist = [&](Point p) {
    double turn = params.angle * std::numbers::pi / 180 * distance(p, params.centre) / farthest;
    double c = std::cos(turn), s = std::sin(turn);
    Point d = minus(p, params.centre);
    return Point{params.centre.x + c * d.x - s * d.y, params.centre.y + s * d.x + c * d.y};
  };
  detail::NodeBudget budget;
  return detail::warp(geometry, twist, false, budget);
}

// The copies of a pattern `length` mm long laid along a path `along` mm long: how many, and the stretch.
struct Layout {
  std::size_t copies = 1;
  double stretch = 1;
};
// Repeated modes fit as many copies as the path holds with `spacing` between them, and always at
// least one. For a path 100 long, a pattern 20 long and spacing 5: floor(105 / 25) = 4 copies
// using 95 mm, and the stretched mode scales by 100 / 95.
Layout layout_of(PatternMode mode, double length, double along, double spacing) {
  if (mode == PatternMode::single) return {};
  // A single stretched copy is scaled to span the whole path.
  if (mode == PatternMode::single_stretched) return {1, along / length};
  double fits = std::floor((along + spacing) / (length + spacing));
  Layout layout{static_cast<std::size_t>(std::clamp(fits, 1.0, static_cast<double>(kMaxCopiedNodes) + 1)), 1};
  double used = static_cast<double>(layout.copies) * length + static_cast<double>(layout.copies - 1) * spacing;
  if (mode == PatternMode::repeated_stretched && used > 0) layout.stretch = along / used;
  return layout;
}

// The first open subpath is the path; if every subpath is closed, it is the one whose box has the
// largest width plus height, the earlier one winning ties.
std::size_t path_index(std::span<const Subpath> geometry) {
  for (std::size_t i = 0; i < geometry.size(); ++i)
    if (!geometry[i].closed) return i;
  std::size_t widest = 0;
  double widest_size = -1;
  for (std::size_t i = 0; i < geometry.size(); ++i) {
    Box box = path_box(std::span(&geometry[i], 1));
    if (box.width() + box.height() > widest_size) widest = i, widest_size = box.width() + box.height();
  }
  return widest;
}

}  // namespace

EffectResult apply_envelope(std::span<const Subpath> geometry, const EnvelopeParams& params) {
  std::optional<Box> box = mapped_box(geometry);
  if (!box) return {std::vector<Subpath>(geometry.begin(), geometry.end()), {}};
  const std::array<Point, 4>& q = params.corners;
  // Maps the geometry's box onto the unit square, the domain that both the bilinear and
  // perspective maps take.
  auto unit = [&](Point p) { return Point{(p.x - box->min_x) / box->width(), (p.y - box->min_y) / box->height()}; };
  if (parallelogram(q)) {
    // Both modes are the same affine map here, and it keeps curves exact.
    Affine to_unit{1 / box->width(), 0, 0, 1 / box->height(), -box->min_x / box->width(), -box->min_y / box->height()};
    Affine to_quad{q[1].x - q[0].x, q[1].y - q[0].y, q[3].x - q[0].x, q[3].y - q[0].y, q[0].x, q[0].y};
    Affine whole = then(to_unit, to_quad);
    // An envelope equal to the box returns the geometry untouched.
    if (whole.is_identity()) return {std::vector<Subpath>(geometry.begin(), geometry.end()), {}};
    return {transform(std::vector<Subpath>(geometry.begin(), geometry.end()), whole), {}};
  }
  detail::NodeBudget budget;
  if (params.mode == EnvelopeMode::bilinear) {
    auto bilinear = [&](Point p) {
      Point uv = unit(p);
      // Blends the bottom edge q0 to q1 and the top edge q3 to q2 by u, then blends between the
      // two results by v.
      return lerp(lerp(q[0], q[1], uv.x), lerp(q[3], q[2], uv.x), uv.y);
    };
    return detail::warp(geometry, bilinear, false, budget);
  }
  std::optional<Projection> projection = projection_to(q);
  // This error covers every case where projection_to finds no projection.
  if (!projection) return {{}, "For a perspective the envelope's four corners must make a shape without a dent."};
  auto project = [&](Point p) {
    Point uv = unit(p);
    return (*projection)(uv.x, uv.y);
  };
  return detail::warp(geometry, project, true, budget);
}

// Makes a two-point guide through the box's centre, upright or level; an empty box gives a unit
// line from the origin.
Subpath bend_guide(const Box& box, bool vertical) {
  Point centre = box.centre();
  if (box.empty()) return detail::polyline_subpath(std::vector<Point>{{0, 0}, {1, 0}}, false);
  if (vertical) return detail::polyline_subpath(std::vector<Point>{{centre.x, box.min_y}, {centre.x, box.max_y}}, false);
  return detail::polyline_subpath(std::vector<Point>{{box.min_x, centre.y}, {box.max_x, centre.y}}, false);
}

EffectResult apply_bend(std::span<const Subpath> geometry, const BendParams& params) {
  detail::MeasuredLine guide(params.guide);
  double along_guide = guide.length();
  if (!(along_guide > kEpsilon)) return {{}, "The bend guide needs two points apart."};
  Box box = path_box(geometry);
  double extent = params.vertical ? box.height() : box.width();
  if (!(extent > kEpsilon)) return {std::vector<Subpath>(geometry.begin(), geometry.end()), {}};
  // `width` scales the distance from the centre line; with width_in_length it also takes the
  // guide's length over the box's extent, so the sideways distance stretches as much as the length
  // does.
  double width = params.width_scale * (params.width_in_length ? along_guide / extent : 1);
  if (!(std::abs(width) <= 1e6)) return {{}, "The bend's width scale must be at most a million."};
  Point centre = box.centre();
  auto bend = [&](Point p) {
    // Position along the box is mapped in proportion onto the guide's length, and distance from
    // the centre line is set off along the guide's normal. In vertical mode the sideways sign is
    // flipped (centre minus x).
    double along = params.vertical ? p.y - box.min_y : p.x - box.min_x;
    double across = params.vertical ? centre.x - p.x : p.y - centre.y;
    auto [at, tangent] = guide.at(along / extent * along_guide);
    return plus(at, times(normal_of(tangent), across * width));
  };
  const std::vector<PathNode>& nodes = params.guide.nodes;
  // A two-node open guide with no handles is a line, so the bend is affine and is built from the
  // images of the origin and the two unit vectors.
  if (nodes.size() == 2 && !params.guide.closed && !nodes[0].out && !nodes[1].in) {
    // A straight guide is an affine map: curves stay exact.
    Point o = bend({0, 0});
    Point du = minus(bend({1, 0}), o);
    Point dv = minus(bend({0, 1}), o);
    return {transform(std::vector<Subpath>(geometry.begin(), geometry.end()), Affine{du.x, du.y, dv.x, dv.y, o.x, o.y}), {}};
  }
  detail::NodeBudget budget;
  return detail::warp(geometry, bend, false, budget);
}

EffectResult apply_pattern_along_path(std::span<const Subpath> geometry, const PatternAlongPathParams& params) {
  std::vector<Subpath> source(geometry.begin(), geometry.end());
  if (geometry.size() < 2) return {source, {}};
  std::size_t skeleton = path_index(geometry);
  std::vector<Subpath> pattern;
  for (std::size_t i = 0; i < geometry.size(); ++i)
    if (i != skeleton) pattern.push_back(geometry[i]);
  if (params.rotate90) pattern = transform(pattern, rotation(90, path_box(pattern).centre()));
  Box box = path_box(pattern);
  detail::MeasuredLine line(geometry[skeleton]);
  if (!(box.width() > kEpsilon) || !(line.length() > kEpsilon)) return {source, {}};
  if (!(std::abs(params.spacing) <= 1e6) || !(std::abs(params.normal_offset) <= 1e6) ||
      !(std::abs(params.width_scale) <= 1e6))
    return {{}, "The pattern's spacing, offset and width must each be at most a million."};
  // Spacing below -0.9 of the pattern width is raised, so copies overlap by at most 90% and length
  // plus spacing stays positive.
  double spacing = std::max(params.spacing, -0.9 * box.width());
  Layout layout = layout_of(params.mode, box.width(), line.length(), spacing);
  // The budget is shared: copies times nodes per copy may not pass kMaxCopiedNodes.
  if (layout.copies > kMaxCopiedNodes / std::max<std::size_t>(1, detail::node_count(pattern)))
    return {{}, detail::kTooManyNodes};
  double middle = box.centre().y;
  detail::NodeBudget budget;
  std::vector<std::vector<Subpath>> copies;
  for (std::size_t i = 0; i < layout.copies; ++i) {
    // Copy i starts i pattern widths plus spacings along the path, times the stretch.
    double start = static_cast<double>(i) * (box.width() + spacing) * layout.stretch;
    auto lay = [&](Point p) {
      auto [at, tangent] = line.at(start + (p.x - box.min_x) * layout.stretch);
      // Height above the pattern's middle is scaled by width_scale and shifted by normal_offset
      // along the path's normal.
      return plus(at, times(normal_of(tangent), (p.y - middle) * params.width_scale + params.normal_offset));
    };
    // One budget runs through every copy, and the first error stops the whole pattern.
    EffectResult copy = detail::warp(pattern, lay, false, budget);
    if (!copy.error.empty()) return copy;
    copies.push_back(std::move(copy.geometry));
  }
  return {detail::fuse(copies), {}};
}

EffectResult apply_distort(std::span<const Subpath> geometry, const DistortParams& params) {
  switch (params.mode) {
    case DistortMode::push_pull:
      if (params.amount == 0) return {std::vector<Subpath>(geometry.begin(), geometry.end()), {}};
      if (!(std::abs(params.amount) <= 10000)) return {{}, "The push or pull must be at most 10,000 % either way."};
      return {push_pull(geometry, params.amount, params.centre), {}};
    case DistortMode::zipper:
      if (!(std::abs(params.amplitude) <= 10000)) return {{}, "The zipper's height must be at most 10,000 mm."};
      return zipper(geometry, params);
    case DistortMode::twister: return twister(geometry, params);
  }
  // Only reached for a mode value outside the three cases, and it returns an empty result.
  return {};
}

}  // namespace corvane::geometry

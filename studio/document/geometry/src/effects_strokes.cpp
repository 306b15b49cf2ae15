// Effects that draw along the line: taper and power strokes, roughen and interpolate.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "studio/document/geometry/effects.h"
#include "studio/document/geometry/mulberry32.h"
#include "studio/document/geometry/path_regions.h"
#include "studio/document/geometry/src/clipper_bridge.h"
#include "studio/document/geometry/src/effect_geometry.h"
#include "studio/document/geometry/src/path_clipping.h"

namespace corvane::geometry {

namespace {

using detail::lerp;
using detail::minus;
using detail::normal_of;
using detail::plus;
using detail::times;

constexpr double kEpsilon = 1e-9;
constexpr double kWidest = 10000;  // mm
double polyline_length(const Polygon& points) {
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i) length += distance(points[i - 1], points[i]);
  return length;
}

// One side of a stroke at an inner station: a mitred point where the turn is gentle, else the two
// offset ends through the centre point, as a non-zero fill then covers the corner exactly.
void add_join(ClipperLib::Path& side, Point p, Point n0, Point n1, double half, double inward, double reach) {
  Point bisector = plus(n0, n1);
  double length = std::hypot(bisector.x, bisector.y);
  double cos_half = length / 2;
  if (cos_half > 0.5 && half * std::sqrt(std::max(0.0, 1 - cos_half * cos_half)) / cos_half <= reach) {
    Point miter = plus(p, times(bisector, half / cos_half / length));
    side.push_back({detail::to_units(miter.x), detail::to_units(miter.y)});
    return;
  }
  for (Point at : {plus(p, times(n0, half)), inward > 0 ? p : plus(p, times(bisector, half / std::max(length, 1e-12))),
                   plus(p, times(n1, half))})
    side.push_back({detail::to_units(at.x), detail::to_units(at.y)});
}

// The outline of a stroke along `points` whose width at a fraction of its length is `width(f)`:
// the left side forward, then the right side back.
ClipperLib::Path stroke_outline(const Polygon& points, const std::function<double(double)>& width) {
  std::size_t n = points.size();
  double total = polyline_length(points);
  std::vector<Point> normals(n - 1);
  std::vector<double> lengths(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    lengths[i] = distance(points[i], points[i + 1]);
    normals[i] = normal_of(times(minus(points[i + 1], points[i]), 1 / lengths[i]));
  }
  ClipperLib::Path left, right;
  double along = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double half = width(total > 0 ? along / total : 0) / 2;
    Point n0 = normals[i == 0 ? 0 : i - 1], n1 = normals[i + 1 == n ? n - 2 : i];
    double reach = std::min(lengths[i == 0 ? 0 : i - 1], lengths[i + 1 == n ? n - 2 : i]);
    // Turning towards the left side makes it the inner side of the corner.
    double turn = n0.x * n1.y - n0.y * n1.x;
    add_join(left, points[i], n0, n1, half, turn, reach);
    add_join(right, points[i], times(n0, -1), times(n1, -1), half, -turn, reach);
    if (i + 1 < n) along += lengths[i];
  }
  left.insert(left.end(), right.rbegin(), right.rend());
  return left;
}

// Where the width between two fractions of the length bends away from a straight line by more than
// this, the stroke takes a station between them.
constexpr double kWidthTolerance = 0.005;  // mm
constexpr int kDeepestStation = 12;

using Width = std::function<double(double)>;

// Fractions strictly between f0 and f1 where the stroke needs stations: pieces of at most a sixteenth
// of the length, split further while the width bends. False when the budget runs out.
bool width_stations(const Width& width, double f0, double w0, double f1, double w1, int depth,
                    std::vector<double>& out, detail::NodeBudget& budget) {
  double fm = (f0 + f1) / 2, wm = width(fm);
  if (depth >= kDeepestStation || (f1 - f0 <= 1.0 / 16 && !(std::abs(wm - (w0 + w1) / 2) > kWidthTolerance)))
    return true;
  if (!width_stations(width, f0, w0, fm, wm, depth + 1, out, budget) || !budget.spend(1)) return false;
  out.push_back(fm);
  return width_stations(width, fm, wm, f1, w1, depth + 1, out, budget);
}

// The subpath flattened (a closed one ending on its start) with stations added where the width bends.
std::optional<Polygon> stations_of(const Subpath& subpath, const Width& width, detail::NodeBudget& budget) {
  Polygon flat = flatten(subpath, kRegionFlatness);
  if (subpath.closed && !flat.empty()) flat.push_back(flat.front());
  double total = polyline_length(flat);
  if (!(total > kEpsilon) || !budget.spend(flat.size())) return Polygon{};
  Polygon out{flat.front()};
  double along = 0;
  for (std::size_t i = 1; i < flat.size(); ++i) {
    double piece = distance(flat[i - 1], flat[i]);
    if (!(piece > kEpsilon)) continue;
    double f0 = along / total, f1 = (along + piece) / total;
    std::vector<double> between;
    if (!width_stations(width, f0, width(f0), f1, width(f1), 0, between, budget)) return std::nullopt;
    for (double f : between) out.push_back(lerp(flat[i - 1], flat[i], (f - f0) / (f1 - f0)));
    out.push_back(flat[i]);
    along += piece;
  }
  return out;
}

// Every subpath stroked with `width`, united into closed outlines.
EffectResult stroke_all(std::span<const Subpath> geometry, const Width& width) {
  // Each station can give three points on each side.
  detail::NodeBudget budget{kMaxCopiedNodes / 6};
  ClipperLib::Paths outlines;
  for (const Subpath& subpath : geometry) {
    std::optional<Polygon> stations = stations_of(subpath, width, budget);
    if (!stations) return {{}, detail::kTooManyNodes};
    if (stations->size() >= 2) outlines.push_back(stroke_outline(*stations, width));
  }
  return {detail::closed_subpaths(detail::combine_areas(ClipperLib::ctUnion, outlines, {})), {}};
}

// Monotone cubic interpolation (Fritsch-Carlson): smooth, and never beyond its neighbouring widths.
double smooth_width(const std::vector<WidthPoint>& k, std::size_t i, double t) {
  auto slope = [&](std::size_t j) { return (k[j + 1].w - k[j].w) / (k[j + 1].t - k[j].t); };
  auto tangent = [&](std::size_t j) {
    if (j == 0) return slope(0);
    if (j + 1 == k.size()) return slope(j - 1);
    double a = slope(j - 1), b = slope(j);
    return a * b <= 0 ? 0.0 : 3 * (k[j + 1].t - k[j - 1].t) / ((2 * k[j + 1].t - k[j].t - k[j - 1].t) / a + (k[j + 1].t + k[j].t - 2 * k[j - 1].t) / b);
  };
  double h = k[i + 1].t - k[i].t;
  double s = (t - k[i].t) / h;
  double h00 = (1 + 2 * s) * (1 - s) * (1 - s), h10 = s * (1 - s) * (1 - s), h01 = s * s * (3 - 2 * s), h11 = s * s * (s - 1);
  return std::max(0.0, h00 * k[i].w + h10 * h * tangent(i) + h01 * k[i + 1].w + h11 * h * tangent(i + 1));
}

// The knots of a power stroke: sorted, within 0..1, with zero widths added at the ends.
std::vector<WidthPoint> knots_of(const std::vector<WidthPoint>& points) {
  std::vector<WidthPoint> knots;
  for (const WidthPoint& p : points)
    if (std::isfinite(p.t) && std::isfinite(p.w)) knots.push_back({std::clamp(p.t, 0.0, 1.0), std::max(0.0, p.w)});
  std::stable_sort(knots.begin(), knots.end(), [](const WidthPoint& a, const WidthPoint& b) { return a.t < b.t; });
  // Points at one place keep the last.
  std::vector<WidthPoint> unique;
  for (const WidthPoint& k : knots) {
    if (!unique.empty() && k.t - unique.back().t < 1e-9) unique.back() = k;
    else unique.push_back(k);
  }
  if (unique.empty() || unique.front().t > 0) unique.insert(unique.begin(), {0, 0});
  if (unique.back().t < 1) unique.push_back({1, 0});
  return unique;
}

// The nodes of one roughened subpath before they are moved: every segment split into pieces, with the
// normal at each new node.
void split_for_roughen(const Subpath& subpath, const RoughenParams& params, Polygon& points, Polygon& normals) {
  std::vector<Segment> pieces = segments(subpath);
  if (pieces.empty()) {
    for (const PathNode& node : subpath.nodes) points.push_back(node.p), normals.push_back({0, 1});
    return;
  }
  for (const Segment& s : pieces) {
    double count = params.subdivide == RoughenSubdivide::count
                       ? std::clamp(std::round(params.segments), 1.0, 1000.0)
                       : std::max(1.0, std::ceil(detail::segment_length(s) / params.max_segment));
    for (double k = 0; k < count; ++k) {
      points.push_back(point_on(s, k / count));
      normals.push_back(normal_of(detail::tangent_on(s, k / count)));
    }
  }
  if (!subpath.closed) points.push_back(pieces.back().p3), normals.push_back(normal_of(detail::tangent_on(pieces.back(), 1)));
}

// How many nodes roughening makes, counted before any is made (as a double, so it cannot overflow).
double roughen_count(std::span<const Subpath> geometry, const RoughenParams& params) {
  double nodes = 0;
  for (const Subpath& subpath : geometry)
    for (const Segment& s : segments(subpath)) {
      if (params.subdivide == RoughenSubdivide::count) nodes += std::clamp(std::round(params.segments), 1.0, 1000.0);
      else nodes += std::ceil(distance(s.p0, s.c1) + distance(s.c1, s.c2) + distance(s.c2, s.p3)) / params.max_segment + 1;
    }
  return nodes;
}

// The subpath resampled to `count` points evenly along its length.
Subpath resampled(const Subpath& subpath, std::size_t count, bool closed) {
  detail::MeasuredLine line(subpath);
  Polygon points;
  double parts = static_cast<double>(subpath.closed ? count : count - 1);
  for (std::size_t i = 0; i < count; ++i) points.push_back(line.at(line.length() * static_cast<double>(i) / parts).first);
  return detail::polyline_subpath(points, closed);
}

Subpath reversed_subpath(Subpath subpath) {
  std::reverse(subpath.nodes.begin(), subpath.nodes.end());
  for (PathNode& node : subpath.nodes) std::swap(node.in, node.out);
  return subpath;
}

// A closed end turned the way the other goes and started at the node that pairs best with the other's
// nodes (each measured from its box centre), so the steps between them do not twist.
Subpath aligned_to(const Subpath& a, Subpath b) {
  std::size_t n = a.nodes.size();
  if (!a.closed || !b.closed || n != b.nodes.size() || n == 0) return b;
  if ((signed_area(flatten(a)) > 0) != (signed_area(flatten(b)) > 0)) b = reversed_subpath(std::move(b));
  Point ca = path_box(std::span(&a, 1)).centre(), cb = path_box(std::span(&b, 1)).centre();
  std::size_t stride = std::max<std::size_t>(1, n / 256);  // enough nodes to judge a start by
  std::size_t best = 0;
  double best_score = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < n; ++k) {
    double score = 0;
    for (std::size_t i = 0; i < n; i += stride) {
      Point d = minus(minus(b.nodes[(i + k) % n].p, cb), minus(a.nodes[i].p, ca));
      score += d.x * d.x + d.y * d.y;
    }
    if (score < best_score) best = k, best_score = score;
  }
  std::rotate(b.nodes.begin(), b.nodes.begin() + static_cast<std::ptrdiff_t>(best), b.nodes.end());
  return b;
}

Subpath blend(const Subpath& a, const Subpath& b, double t) {
  Subpath out{a.closed, a.nodes};
  for (std::size_t i = 0; i < out.nodes.size(); ++i) {
    const PathNode& p = a.nodes[i];
    const PathNode& q = b.nodes[i];
    out.nodes[i].p = lerp(p.p, q.p, t);
    out.nodes[i].in = p.in || q.in ? std::optional(lerp(p.in.value_or(p.p), q.in.value_or(q.p), t)) : std::nullopt;
    out.nodes[i].out = p.out || q.out ? std::optional(lerp(p.out.value_or(p.p), q.out.value_or(q.p), t)) : std::nullopt;
  }
  return out;
}

}  // namespace

EffectResult apply_taper_stroke(std::span<const Subpath> geometry, const TaperStrokeParams& params) {
  if (!(params.width > 0 && params.width <= kWidest)) return {{}, "The stroke width must be above 0 and at most 10,000 mm."};
  double start = std::clamp(params.start, 0.0, 100.0) / 100, end = std::clamp(params.end, 0.0, 100.0) / 100;
  if (start + end > 1) start /= start + end, end = 1 - start;
  double k = std::clamp(params.smoothing, 0.0, 1.0);
  // From a straight point (0) to a round tip (1).
  auto ramp = [k](double q) { return (1 - k) * q + k * std::sqrt(std::max(0.0, 1 - (1 - q) * (1 - q))); };
  auto width = [&](double f) {
    double w = 1;
    if (f < start) w = ramp(f / start);
    if (f > 1 - end) w = std::min(w, ramp((1 - f) / end));
    return params.width * std::clamp(w, 0.0, 1.0);
  };
  return stroke_all(geometry, width);
}

EffectResult apply_power_stroke(std::span<const Subpath> geometry, const PowerStrokeParams& params) {
  if (params.points.size() > 1000) return {{}, "A power stroke takes at most 1,000 width points."};
  std::vector<WidthPoint> knots = knots_of(params.points);
  for (const WidthPoint& k : knots)
    if (k.w > kWidest) return {{}, "The stroke width must be at most 10,000 mm."};
  if (std::all_of(knots.begin(), knots.end(), [](const WidthPoint& k) { return k.w == 0; }))
    return {{}, "A power stroke needs a width above 0 at one point at least."};
  auto width = [&](double f) {
    auto after = std::upper_bound(knots.begin(), knots.end(), f, [](double v, const WidthPoint& k) { return v < k.t; });
    std::size_t i = after == knots.begin() ? 0 : std::min<std::size_t>(static_cast<std::size_t>(after - knots.begin()) - 1, knots.size() - 2);
    if (params.interpolation == WidthInterpolation::smooth) return smooth_width(knots, i, f);
    double s = (f - knots[i].t) / (knots[i + 1].t - knots[i].t);
    return knots[i].w + (knots[i + 1].w - knots[i].w) * std::clamp(s, 0.0, 1.0);
  };
  return stroke_all(geometry, width);
}

EffectResult apply_roughen(std::span<const Subpath> geometry, const RoughenParams& params) {
  if (params.subdivide == RoughenSubdivide::length && !(params.max_segment >= 0.01))
    return {{}, "The roughen segment length must be at least 0.01 mm."};
  if (!(roughen_count(geometry, params) <= static_cast<double>(kMaxCopiedNodes))) return {{}, detail::kTooManyNodes};
  double mx = std::min(std::abs(params.max_x), kWidest), my = std::min(std::abs(params.max_y), kWidest);
  double mn = std::min(std::abs(params.max_normal), kWidest);
  Mulberry32 random(params.seed);
  EffectResult result;
  for (const Subpath& subpath : geometry) {
    Polygon points, normals;
    split_for_roughen(subpath, params, points, normals);
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (params.direction == RoughenDirection::normal) {
        points[i] = plus(points[i], times(normals[i], (2 * random.next() - 1) * mn));
      } else {
        points[i].x += (2 * random.next() - 1) * mx;
        points[i].y += (2 * random.next() - 1) * my;
      }
    }
    Subpath rough = detail::polyline_subpath(points, subpath.closed);
    if (params.smooth) detail::smooth_through_nodes(rough);
    result.geometry.push_back(std::move(rough));
  }
  return result;
}

EffectResult apply_interpolate(std::span<const Subpath> geometry, const InterpolateParams& params) {
  std::vector<Subpath> source(geometry.begin(), geometry.end());
  if (geometry.size() < 2) return {source, {}};
  int steps = std::isfinite(params.steps) ? static_cast<int>(std::clamp(std::round(params.steps), 0.0, 1000.0)) : 5;
  Subpath a = geometry.front(), b = geometry.back();
  bool paired = a.closed == b.closed && a.nodes.size() == b.nodes.size();
  if (!paired) {
    // Ends whose nodes do not pair up are resampled evenly to the same number of points.
    std::size_t count = std::clamp<std::size_t>(std::max(flatten(a).size(), flatten(b).size()), 8, 4000);
    bool closed = a.closed && b.closed;
    a = resampled(a, count, closed), b = resampled(b, count, closed);
  }
  b = aligned_to(a, std::move(b));
  if (static_cast<std::size_t>(steps) * a.nodes.size() > kMaxCopiedNodes) return {{}, detail::kTooManyNodes};
  EffectResult result{{geometry.front()}, {}};
  for (int i = 1; i <= steps; ++i) result.geometry.push_back(blend(a, b, static_cast<double>(i) / (steps + 1)));
  result.geometry.push_back(geometry.back());
  result.geometry.insert(result.geometry.end(), geometry.begin() + 1, geometry.end() - 1);
  return result;
}

}  // namespace corvane::geometry

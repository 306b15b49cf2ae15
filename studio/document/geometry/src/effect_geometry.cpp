/*
 * Provides the geometry the shape effects share: curves sampled adaptively under a node budget,
 * tangents, lines measured by arc length, warps, Catmull-Rom handles and the union of copies.
 * sample_curve drives Sampler's recursive halving, and both MeasuredLine and warp call it to
 * flatten segments. Every emitted sample spends one node from the caller's NodeBudget, so one
 * budget passed to warp limits all of its subpaths together.
 */
#include "studio/document/geometry/src/effect_geometry.h"

#include <algorithm>
#include <cmath>

#include "studio/document/geometry/path_regions.h"
#include "studio/document/geometry/src/clipper_bridge.h"
#include "studio/document/geometry/src/path_clipping.h"

namespace corvane::geometry::detail {

namespace {

// Sixteen levels cap one sample_curve call at 2^16 = 65536 samples.
constexpr int kDeepestSplit = 16;
// Beyond this a point cannot reach Clipper's integers (a million kilometres in mm).
constexpr double kFarthest = 1e12;

// Holds references to the caller's outputs and budget, so the recursion passes only its interval
// and depth.
struct Sampler {
  const std::function<Point(double)>& curve;
  int least_depth;
  std::vector<double>& ts;
  std::vector<Point>& points;
  NodeBudget& budget;

  bool run(double t0, Point p0, double t1, Point p1, int depth) {
    double tm = (t0 + t1) / 2;
    Point pm = curve(tm);
    // Splitting down to least_depth first keeps a curve whose midpoint lies on its chord, such as
    // a symmetric S, from being taken as one chord. A NaN distance fails the > test and counts as
    // flat.
    bool flat = depth >= least_depth && !(distance_to_segment(pm, p0, p1) > kRegionFlatness);
    if (flat || depth >= kDeepestSplit) {
      if (!budget.spend(1)) return false;
      // Only each piece's end is written, left half first, so samples arrive in rising t and t = 0
      // is never among them.
      ts.push_back(t1);
      points.push_back(p1);
      return true;
    }
    return run(t0, p0, tm, pm, depth + 1) && run(tm, pm, t1, p1, depth + 1);
  }
};

bool reachable(Point p) { return std::abs(p.x) < kFarthest && std::abs(p.y) < kFarthest; }

}  // namespace

std::size_t node_count(std::span<const Subpath> geometry) {
  std::size_t nodes = 0;
  for (const Subpath& subpath : geometry) nodes += subpath.nodes.size();
  return nodes;
}

double segment_length(const Segment& s) {
  if (s.straight) return distance(s.p0, s.p3);
  // A two-node open subpath carries the segment's handles so flatten can trace it; the result is
  // the sum of the chords.
  Subpath piece{false, {{s.p0, {}, s.c1, false}, {s.p3, s.c2, {}, false}}};
  Polygon points = flatten(piece, kRegionFlatness);
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i) length += distance(points[i - 1], points[i]);
  return length;
}

bool within_reach(std::span<const Subpath> geometry) {
  for (const Subpath& subpath : geometry)
    for (const PathNode& node : subpath.nodes)
      if (!reachable(node.p) || (node.in && !reachable(*node.in)) || (node.out && !reachable(*node.out))) return false;
  return true;
}

Subpath polyline_subpath(std::span<const Point> points, bool closed) {
  Subpath subpath{closed, {}};
  subpath.nodes.reserve(points.size());
  for (const Point& p : points) subpath.nodes.push_back({p, {}, {}, false});
  return subpath;
}

Point tangent_on(const Segment& s, double t) {
  Point d = minus(s.p3, s.p0);
  if (!s.straight) {
    double u = 1 - t;
    // This is the Bézier derivative divided by 3 (with u = 1 − t), which is enough because only
    // its direction is kept.
    d = plus(plus(times(minus(s.c1, s.p0), u * u), times(minus(s.c2, s.c1), 2 * u * t)), times(minus(s.p3, s.c2), t * t));
    // A handle on its node gives no derivative there: the direction towards the rest of the curve.
    if (std::hypot(d.x, d.y) < 1e-12) d = minus(point_on(s, std::min(1.0, t + 1e-6)), point_on(s, std::max(0.0, t - 1e-6)));
  }
  double length = std::hypot(d.x, d.y);
  return length > 1e-15 ? times(d, 1 / length) : Point{1, 0};
}

bool sample_curve(const std::function<Point(double)>& curve, int least_depth, std::vector<double>& ts,
                  std::vector<Point>& points, NodeBudget& budget) {
  Sampler sampler{curve, least_depth, ts, points, budget};
  return sampler.run(0, curve(0), 1, curve(1), 0);
}

MeasuredLine::MeasuredLine(const Subpath& subpath) : closed_(subpath.closed) {
  // Each line has its own budget. When a curve runs it out, the loop stops and the line keeps the
  // stations measured so far.
  NodeBudget budget;
  for (const Segment& s : segments(subpath)) {
    std::vector<double> ts;
    std::vector<Point> points;
    if (s.straight) {
      ts = {1};
      points = {s.p3};
    } else if (!sample_curve([&](double t) { return point_on(s, t); }, 2, ts, points, budget)) {
      break;
    }
    Point last = s.p0;
    if (stations_.empty()) stations_.push_back({0, s.p0, tangent_on(s, 0)});
    // Where a corner joins two segments the line has two stations at one place, one for each side.
    else stations_.push_back({stations_.back().at, s.p0, tangent_on(s, 0)});
    for (std::size_t k = 0; k < ts.size(); ++k) {
      double step = distance(last, points[k]);
      // Each station's `at` is the running sum of chord lengths, so length() is the length of the
      // flattening.
      stations_.push_back({stations_.back().at + step, points[k], tangent_on(s, ts[k])});
      last = points[k];
    }
  }
}

std::pair<Point, Point> MeasuredLine::at(double s) const {
  if (stations_.empty()) return {{}, {1, 0}};
  double total = length();
  // Wraps s into [0, total): with total 10, s = 23 becomes 3 and s = -3 becomes 7.
  if (closed_ && total > 0) s = s - std::floor(s / total) * total;
  if (s <= 0) return {plus(stations_.front().p, times(stations_.front().tangent, s)), stations_.front().tangent};
  if (s >= total) return {plus(stations_.back().p, times(stations_.back().tangent, s - total)), stations_.back().tangent};
  // Here 0 < s < total, the first station's `at` is 0 and the last's is total, so `after` lies
  // strictly after the first station and before the end.
  auto after = std::upper_bound(stations_.begin(), stations_.end(), s,
                                [](double value, const Station& station) { return value < station.at; });
  const Station& b = *after;
  const Station& a = *(after - 1);
  double span = b.at - a.at;
  double t = span > 0 ? (s - a.at) / span : 0;
  Point tangent = lerp(a.tangent, b.tangent, t);
  double length = std::hypot(tangent.x, tangent.y);
  return {lerp(a.p, b.p, t), length > 1e-12 ? times(tangent, 1 / length) : b.tangent};
}

EffectResult warp(std::span<const Subpath> geometry, const std::function<Point(Point)>& map, bool keeps_lines,
                  NodeBudget& budget) {
  EffectResult result;
  for (const Subpath& subpath : geometry) {
    if (subpath.nodes.empty()) continue;
    Polygon points{map(subpath.nodes.front().p)};
    for (const Segment& s : segments(subpath)) {
      std::vector<double> ts;
      auto moved = [&](double t) { return map(point_on(s, t)); };
      // Without keeps_lines a straight segment is sampled too, with at least one split because the
      // map may bend it; curves take at least two.
      if (s.straight && keeps_lines) {
        if (!budget.spend(1)) return {{}, kTooManyNodes};
        points.push_back(map(s.p3));
      } else if (!sample_curve(moved, s.straight ? 1 : 2, ts, points, budget)) {
        return {{}, kTooManyNodes};
      }
    }
    // A closed subpath's last segment ends back at the first node, so its final sample repeats the
    // first point.
    if (subpath.closed && points.size() > 1) points.pop_back();  // the first node again
    if (!std::all_of(points.begin(), points.end(), reachable)) return {{}, kOutOfReach};
    result.geometry.push_back(polyline_subpath(points, subpath.closed));
  }
  return result;
}

void smooth_through_nodes(Subpath& subpath) {
  std::vector<PathNode>& nodes = subpath.nodes;
  std::size_t n = nodes.size();
  if (n < 3) return;
  std::vector<Point> at(n);
  for (std::size_t i = 0; i < n; ++i) at[i] = nodes[i].p;
  for (std::size_t i = 0; i < n; ++i) {
    // At open ends the node stands in for its missing neighbour and gets no handle on its outer
    // side, so the ends stay corners.
    bool first = i == 0 && !subpath.closed, last = i + 1 == n && !subpath.closed;
    Point before = first ? at[i] : at[(i + n - 1) % n];
    Point after = last ? at[i] : at[(i + 1) % n];
    // Each handle lies a sixth of the neighbour-to-neighbour span away: with neighbours at (0, 0)
    // and (6, 0), a node at p gets in = p − (1, 0) and out = p + (1, 0).
    Point reach = times(minus(after, before), 1.0 / 6);
    if (!first) nodes[i].in = minus(at[i], reach);
    if (!last) nodes[i].out = plus(at[i], reach);
    nodes[i].smooth = !first && !last;
  }
}

std::vector<Subpath> fuse(const std::vector<std::vector<Subpath>>& copies) {
  ClipperLib::Paths areas;
  std::vector<Subpath> open;
  for (const std::vector<Subpath>& copy : copies) {
    // Every copy's area paths go into one list, so a single union call merges overlapping copies.
    ClipperLib::Paths area = area_of(copy);
    areas.insert(areas.end(), area.begin(), area.end());
    for (const Subpath& subpath : copy)
      if (!subpath.closed) open.push_back(subpath);
  }
  std::vector<Subpath> result = closed_subpaths(combine_areas(ClipperLib::ctUnion, areas, {}));
  result.insert(result.end(), open.begin(), open.end());
  return result;
}

ClipperLib::Path positive(ClipperLib::Path path) {
  if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
  return path;
}

}  // namespace corvane::geometry::detail

/*
 * Holds the line helpers the placement uses. Polylines become path subpaths, so the path kernel
 * can widen them into round-ended areas (stroked) or clip them against the outer contours and
 * holes of regions (runs_inside). simplified thins a polyline with an iterative Douglas-Peucker
 * pass that marks which points to keep. line_length sums segment lengths.
 */
#include "studio/hinges/ornaments/geometry_ops.h"

#include "studio/document/geometry/path.h"
#include "studio/document/geometry/path_regions.h"

namespace corvane::hinges {

namespace {

using geometry::Point;
using geometry::Polygon;
using geometry::Region;
using geometry::Subpath;

Subpath subpath_of(const Polygon& points, bool closed) {
  Subpath s;
  s.closed = closed;
  s.nodes.reserve(points.size());
  for (const Point& p : points) s.nodes.push_back({p, std::nullopt, std::nullopt, false});
  return s;
}

// Iterative, so that a long line of the maker's art cannot exhaust the stack.
void douglas_peucker(const Polygon& line, double tolerance, std::vector<bool>& keep) {
  // A stack of index spans still to check. Each popped span finds its interior point farthest from
  // the chord between its ends; if that point lies beyond tolerance, it is kept and both halves
  // are pushed. The caller passes at least three points.
  std::vector<std::pair<std::size_t, std::size_t>> spans{{0, line.size() - 1}};
  while (!spans.empty()) {
    const auto [from, to] = spans.back();
    spans.pop_back();
    double farthest = 0;
    std::size_t at = from;
    // Spans whose ends are neighbours have no interior points, so farthest stays 0 and they end at
    // the next test.
    for (std::size_t i = from + 1; i < to; ++i) {
      const double d = geometry::distance_to_segment(line[i], line[from], line[to]);
      if (d > farthest) {
        farthest = d;
        at = i;
      }
    }
    // Points (0,0), (5,0.005), (10,0) with tolerance 0.01: the middle point is 0.005 from the
    // chord, so it is not kept.
    if (farthest <= tolerance) continue;
    keep[at] = true;
    spans.emplace_back(from, at);
    spans.emplace_back(at, to);
  }
}

}  // namespace

std::vector<Region> stroked(std::span<const Polygon> lines, double half_width) {
  std::vector<Subpath> open;
  open.reserve(lines.size());
  for (const Polygon& line : lines)
    if (line.size() >= 2) open.push_back(subpath_of(line, false));
  // Lines with fewer than two points are skipped. The negated comparison also returns nothing for
  // a NaN half width, not just a zero or negative one.
  if (open.empty() || !(half_width > 0)) return {};
  const std::vector<Subpath> area = geometry::path_offset(open, half_width, {.arc_tolerance = 0.02});
  return geometry::path_regions(area);
}

std::vector<Polygon> runs_inside(std::span<const Polygon> lines, std::span<const Region> regions) {
  std::vector<Subpath> open, area;
  for (const Polygon& line : lines)
    if (line.size() >= 2) open.push_back(subpath_of(line, false));
  for (const Region& r : regions) {
    // Each region's outer contour and each of its holes go to the clipper as separate closed
    // subpaths.
    area.push_back(subpath_of(r.outer, true));
    for (const Polygon& hole : r.holes) area.push_back(subpath_of(hole, true));
  }
  std::vector<Polygon> out;
  for (const Subpath& run : geometry::clip_open_paths(open, area)) {
    Polygon points;
    points.reserve(run.nodes.size());
    // Only each node's point is kept from a clipped run.
    for (const geometry::PathNode& node : run.nodes) points.push_back(node.p);
    out.push_back(std::move(points));
  }
  return out;
}

Polygon simplified(const Polygon& line, double tolerance) {
  // Two points or fewer have no interior point to drop, so the line comes back unchanged.
  if (line.size() < 3) return line;
  std::vector<bool> keep(line.size(), false);
  // Endpoints are always kept; douglas_peucker only adds interior points.
  keep.front() = keep.back() = true;
  douglas_peucker(line, tolerance, keep);
  Polygon out;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (keep[i]) out.push_back(line[i]);
  return out;
}

double line_length(const Polygon& line) {
  double total = 0;
  // An empty or single-point line has length 0.
  for (std::size_t i = 1; i < line.size(); ++i) total += geometry::distance(line[i - 1], line[i]);
  return total;
}

}  // namespace corvane::hinges

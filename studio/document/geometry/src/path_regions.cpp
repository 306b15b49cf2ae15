/*
 * Performs boolean operations, offsetting and region extraction on Subpath lists by flattening
 * curves into integer Clipper paths and converting the results back. area_of is the common first
 * step: it flattens the closed subpaths that have enough nodes and unions them under even-odd, so
 * overlaps within one input cancel. closed_subpaths cleans the output and drops tiny contours,
 * then turns each contour into a closed Subpath of corner nodes, so results carry no curve
 * handles. Open subpaths take part only in path_offset, where they are stroked, and in
 * clip_open_paths, where they are cut by an area.
 */
#include "studio/document/geometry/path_regions.h"

#include <cmath>

#include "studio/document/geometry/src/clipper_bridge.h"
#include "studio/document/geometry/src/path_clipping.h"

namespace corvane::geometry {

namespace detail {

namespace {
// Passed to CleanPolygons, which merges vertices closer than this and removes near-collinear ones.
constexpr double kCleanDistance = 0.0015 * kScale;     // units
constexpr double kSmallestArea = 0.0001 / kSquareUnit;  // square units
}  // namespace

// Repeats the first point at the end of a closed subpath, so that a closed subpath clipped as an
// open line still includes its closing edge.
ClipperLib::Path flattened_path(const Subpath& subpath) {
  Polygon points = flatten(subpath, kRegionFlatness);
  if (subpath.closed && !points.empty()) points.push_back(points.front());
  return to_path(points);
}

ClipperLib::Paths area_of(std::span<const Subpath> subpaths) {
  ClipperLib::Paths contours;
  for (const Subpath& subpath : subpaths) {
    // Open subpaths and closed ones with fewer than three nodes enclose no area. The flattened
    // path is checked again below because flattening can still yield fewer than three points.
    if (!subpath.closed || subpath.nodes.size() < 3) continue;
    ClipperLib::Path path = to_path(flatten(subpath, kRegionFlatness));
    if (path.size() >= 3) contours.push_back(std::move(path));
  }
  ClipperLib::Paths area;
  // With no contours, an empty list is returned without running Clipper.
  if (contours.empty()) return area;
  ClipperLib::Clipper clipper;
  clipper.AddPaths(contours, ClipperLib::ptSubject, true);
  // Uniting the contours with themselves under even-odd resolves self-intersections and turns an
  // overlap between two contours of the same input into a hole.
  clipper.Execute(ClipperLib::ctUnion, area, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return area;
}

std::vector<Subpath> closed_subpaths(ClipperLib::Paths paths) {
  // Cleaning can shrink a contour below three points, and the check below then drops it.
  ClipperLib::CleanPolygons(paths, kCleanDistance);
  std::vector<Subpath> result;
  for (const ClipperLib::Path& path : paths) {
    // The absolute area is tested, so a hole is kept or dropped by its size alone, whatever its
    // orientation.
    if (path.size() < 3 || std::abs(ClipperLib::Area(path)) < kSmallestArea) continue;
    Subpath subpath{true, {}};
    subpath.nodes.reserve(path.size());
    // Each vertex becomes a corner node without handles, converted back with to_mm.
    for (const ClipperLib::IntPoint& ip : path) subpath.nodes.push_back({{to_mm(ip.X), to_mm(ip.Y)}, {}, {}, false});
    result.push_back(std::move(subpath));
  }
  return result;
}

std::vector<Subpath> open_subpaths(const ClipperLib::Paths& paths) {
  std::vector<Subpath> result;
  for (const ClipperLib::Path& path : paths) {
    // A piece with a single point is not a line and is skipped.
    if (path.size() < 2) continue;
    Subpath subpath{false, {}};
    for (const ClipperLib::IntPoint& ip : path) subpath.nodes.push_back({{to_mm(ip.X), to_mm(ip.Y)}, {}, {}, false});
    result.push_back(std::move(subpath));
  }
  return result;
}

ClipperLib::Paths combine_areas(ClipperLib::ClipType op, const ClipperLib::Paths& a, const ClipperLib::Paths& b) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(a, ClipperLib::ptSubject, true);
  clipper.AddPaths(b, ClipperLib::ptClip, true);
  ClipperLib::Paths result;
  // Both inputs normally come from area_of and are already overlap-free unions, so the nonzero
  // fill only decides how the two sets combine.
  clipper.Execute(op, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return result;
}

std::vector<Subpath> clip_lines(ClipperLib::ClipType op, std::span<const Subpath> lines, const ClipperLib::Paths& area) {
  ClipperLib::Clipper clipper;
  for (const Subpath& line : lines) {
    ClipperLib::Path path = flattened_path(line);
    // Lines are added as open subject paths. Clipper returns open results only through a PolyTree,
    // which is why the tree and OpenPathsFromPolyTree are used below.
    if (path.size() >= 2) clipper.AddPath(path, ClipperLib::ptSubject, false);
  }
  clipper.AddPaths(area, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  clipper.Execute(op, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperLib::Paths pieces;
  ClipperLib::OpenPathsFromPolyTree(tree, pieces);
  return open_subpaths(pieces);
}

}  // namespace detail

namespace {
// Each side is reduced to its own area first, so a self-overlap within a or b never counts twice.
std::vector<Subpath> combine(ClipperLib::ClipType op, std::span<const Subpath> a, std::span<const Subpath> b) {
  return detail::closed_subpaths(detail::combine_areas(op, detail::area_of(a), detail::area_of(b)));
}
}  // namespace

std::vector<Subpath> path_area(std::span<const Subpath> subpaths) {
  return detail::closed_subpaths(detail::area_of(subpaths));
}

std::vector<Subpath> path_union(std::span<const Subpath> a, std::span<const Subpath> b) {
  return combine(ClipperLib::ctUnion, a, b);
}

std::vector<Subpath> path_difference(std::span<const Subpath> a, std::span<const Subpath> b) {
  return combine(ClipperLib::ctDifference, a, b);
}

std::vector<Subpath> path_intersection(std::span<const Subpath> a, std::span<const Subpath> b) {
  return combine(ClipperLib::ctIntersection, a, b);
}

std::vector<Subpath> path_exclusion(std::span<const Subpath> a, std::span<const Subpath> b) {
  return combine(ClipperLib::ctXor, a, b);
}

std::vector<Subpath> path_offset(std::span<const Subpath> subpaths, double distance, PathOffsetOptions options) {
  ClipperLib::Paths closed = detail::area_of(subpaths);
  ClipperLib::JoinType join = detail::join_type(options.join);
  // With no closed area, only open lines are stroked. A stroke cannot shrink, so the distance's
  // magnitude is used.
  if (closed.empty()) distance = std::abs(distance);
  ClipperLib::ClipperOffset offsetter =
      detail::offsetter(std::max(1.0, options.miter_limit), options.arc_tolerance, distance);
  offsetter.AddPaths(closed, join, ClipperLib::etClosedPolygon);
  // Round joins also give round line ends; every other join style gives butt ends.
  ClipperLib::EndType ends = options.join == JoinStyle::round ? ClipperLib::etOpenRound : ClipperLib::etOpenButt;
  for (const Subpath& subpath : subpaths) {
    if (subpath.closed) continue;
    ClipperLib::Path line = detail::to_path(flatten(subpath, kRegionFlatness));
    if (line.size() >= 2) offsetter.AddPath(line, join, ends);
  }
  ClipperLib::Paths result;
  // The distance is scaled into Clipper's integer units. The result, including the outlines of
  // stroked lines, is always read back as closed contours.
  offsetter.Execute(result, distance * detail::kScale);
  return detail::closed_subpaths(std::move(result));
}

std::vector<Subpath> clip_open_paths(std::span<const Subpath> lines, std::span<const Subpath> regions) {
  ClipperLib::Paths area = detail::area_of(regions);
  // With no closed region there is nothing to clip against, so the result is empty.
  if (area.empty()) return {};
  return detail::clip_lines(ClipperLib::ctIntersection, lines, area);
}

std::vector<Region> path_regions(std::span<const Subpath> subpaths) {
  ClipperLib::PolyTree tree;
  // The PolyTree keeps holes nested under their outer contours, which regions_of reads.
  detail::run_boolean(ClipperLib::ctUnion, detail::area_of(subpaths), {}, ClipperLib::pftNonZero, tree);
  return detail::regions_of(tree);
}

}  // namespace corvane::geometry

/*
 * Provides region booleans, offsets and area filtering in millimetres on top of the Clipper
 * bridge. Each operation turns regions into oriented paths, runs one union, difference,
 * intersection or offset into a PolyTree, and reads regions back with regions_of. tagged carries a
 * group tag through when every input shares it. offset_xy gets unequal x and y offsets by
 * stretching, offsetting evenly and stretching back.
 */
#include "studio/document/geometry/clipping.h"

#include <algorithm>
#include <cmath>

#include "studio/document/geometry/src/clipper_bridge.h"

namespace corvane::geometry {

namespace {

// 0.001 mm is one Clipper unit at kScale 1000.
constexpr double kSmallestOffset = 0.001;  // mm; smaller offsets leave the regions as they are

// Results of regions that all carry one group carry it too, so a part's regions stay together.
std::vector<Region> tagged(std::vector<Region> results, std::span<const Region> inputs) {
  // With no inputs, or with one differing group, the results keep the groups regions_of gave them.
  if (inputs.empty()) return results;
  int group = inputs.front().group;
  for (const Region& region : inputs)
    if (region.group != group) return results;
  for (Region& region : results) region.group = group;
  return results;
}

ClipperLib::Paths paths_of(std::span<const Region> regions) {
  ClipperLib::Paths paths;
  detail::add_region_paths(paths, regions);
  return paths;
}

std::vector<Region> combine(ClipperLib::ClipType op, std::span<const Region> subject,
                            std::span<const Region> clip) {
  ClipperLib::PolyTree tree;
  // The non-zero fill matches the winding that add_region_paths gives outers and holes.
  detail::run_boolean(op, paths_of(subject), paths_of(clip), ClipperLib::pftNonZero, tree);
  // Only the subject's groups decide the tag; the clip's groups are not looked at.
  return tagged(detail::regions_of(tree), subject);
}

std::vector<Region> stretched(std::span<const Region> regions, double sx, double sy) {
  auto stretch = [&](Polygon polygon) {
    for (Point& p : polygon) p = {p.x * sx, p.y * sy};
    return polygon;
  };
  std::vector<Region> result;
  result.reserve(regions.size());
  for (const Region& region : regions) {
    std::vector<Polygon> holes;
    for (const Polygon& hole : region.holes) holes.push_back(stretch(hole));
    result.push_back(make_region(stretch(region.outer), std::move(holes), region.group));
  }
  return result;
}

}  // namespace

std::vector<Region> unite(std::span<const Polygon> polygons, UnionOptions options) {
  ClipperLib::Paths paths;
  // Every polygon goes in positive, so options.fill decides what overlaps mean: under even_odd, a
  // polygon inside another one becomes a hole.
  detail::add_outer_paths(paths, polygons);
  ClipperLib::PolyTree tree;
  detail::run_boolean(ClipperLib::ctUnion, paths, {}, detail::fill_type(options.fill), tree,
                      options.strictly_simple);
  return detail::regions_of(tree);
}

std::vector<Region> unite(std::span<const Region> regions, UnionOptions options) {
  ClipperLib::PolyTree tree;
  detail::run_boolean(ClipperLib::ctUnion, paths_of(regions), {}, detail::fill_type(options.fill), tree,
                      options.strictly_simple);
  return tagged(detail::regions_of(tree), regions);
}

std::vector<Region> subtract(std::span<const Region> subject, std::span<const Region> clip) {
  return combine(ClipperLib::ctDifference, subject, clip);
}

std::vector<Region> intersect(std::span<const Region> subject, std::span<const Region> clip) {
  return combine(ClipperLib::ctIntersection, subject, clip);
}

std::vector<Region> offset(std::span<const Region> regions, double distance, OffsetOptions options) {
  // Written as !(>=) so that a NaN distance, like a tiny one, returns a copy of the input.
  if (!(std::abs(distance) >= kSmallestOffset)) return {regions.begin(), regions.end()};
  ClipperLib::ClipperOffset offsetter = detail::offsetter(options.miter_limit, options.arc_tolerance, distance);
  offsetter.AddPaths(paths_of(regions), detail::join_type(options.join), ClipperLib::etClosedPolygon);
  ClipperLib::PolyTree tree;
  // The distance goes in as Clipper units; a negative one shrinks the regions.
  offsetter.Execute(tree, distance * detail::kScale);
  return tagged(detail::regions_of(tree), regions);
}

std::vector<Region> offset_xy(std::span<const Region> regions, double dx, double dy,
                              OffsetOptions options) {
  if (std::abs(dx - dy) <= 1e-9) return offset(regions, dx, options);
  double larger = std::max(std::abs(dx), std::abs(dy));
  if (!(larger >= kSmallestOffset)) return {regions.begin(), regions.end()};
  double sign = dx + dy < 0 ? -1 : 1;
  // smaller is held at a twentieth of larger, which caps ratio at 20. For example, dx = 5 and dy =
  // 0 give a y offset of 0.25 rather than 0.
  double smaller = std::max(std::min(std::abs(dx), std::abs(dy)), larger / 20);
  // Example: dx = 2 and dy = 1 give ratio 2 with stretch_y, so y is doubled, everything grows by
  // 2, and halving y back leaves 1 mm of growth in y.
  double ratio = larger / smaller;
  bool stretch_y = std::abs(dy) < std::abs(dx);
  double sx = stretch_y ? 1 : ratio;
  double sy = stretch_y ? ratio : 1;
  std::vector<Region> grown = offset(stretched(regions, sx, sy), sign * larger, options);
  return stretched(grown, 1 / sx, 1 / sy);
}

std::vector<Region> filter_regions(std::span<const Region> regions, double min_area) {
  std::vector<Region> kept;
  for (const Region& region : regions) {
    // region.area is the net area with holes taken out, while each hole below is judged by its own
    // size.
    if (region.area < min_area) continue;
    std::vector<Polygon> holes;
    for (const Polygon& hole : region.holes)
      if (std::abs(signed_area(hole)) >= min_area) holes.push_back(hole);
    kept.push_back(make_region(region.outer, std::move(holes), region.group));
  }
  return kept;
}

}  // namespace corvane::geometry

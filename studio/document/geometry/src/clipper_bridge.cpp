/*
 * Moves geometry between millimetre points and Clipper's integer paths at kScale units per
 * millimetre. Regions go in with outer contours turned positive and holes turned negative, so a
 * non-zero fill reads each hole as empty. run_boolean fills a PolyTree, and regions_of walks that
 * tree back into regions with areas in mm² and bounding boxes. offsetter, fill_type and join_type
 * translate the document's options into Clipper's settings.
 */
#include "studio/document/geometry/src/clipper_bridge.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::geometry::detail {

namespace {
constexpr double kFarthest = 1e12;  // mm; far inside Clipper's range of 4.6e15 mm
}

ClipperLib::cInt to_units(double mm) {
  double clamped = std::clamp(mm, -kFarthest, kFarthest);
  // Adding 0.5 before floor rounds half up for both signs: a scaled value of 2.5 gives 3, and -2.5
  // gives -2.
  return static_cast<ClipperLib::cInt>(std::floor(clamped * kScale + 0.5));
}

ClipperLib::Path to_path(std::span<const Point> polygon) {
  ClipperLib::Path path;
  path.reserve(polygon.size());
  for (const Point& p : polygon) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    ClipperLib::IntPoint ip(to_units(p.x), to_units(p.y));
    // Repeats are judged after rounding, so 1.0001 mm and 1.0002 mm, both 1000 units, become one
    // point. A last point equal to the first is kept.
    if (!path.empty() && path.back() == ip) continue;
    path.push_back(ip);
  }
  return path;
}

Polygon to_polygon(const ClipperLib::Path& path) {
  Polygon polygon;
  polygon.reserve(path.size());
  for (const ClipperLib::IntPoint& ip : path) polygon.push_back({to_mm(ip.X), to_mm(ip.Y)});
  return polygon;
}

namespace {
void add_oriented(ClipperLib::Paths& out, std::span<const Point> polygon, bool positive) {
  ClipperLib::Path path = to_path(polygon);
  if (path.size() < 3) return;
  // Orientation is true for a non-negative area, so reversing makes the path's sign match
  // `positive`.
  if (ClipperLib::Orientation(path) != positive) ClipperLib::ReversePath(path);
  out.push_back(std::move(path));
}

Region region_of(const ClipperLib::PolyNode& outer) {
  Region region;
  region.outer = to_polygon(outer.Contour);
  // The net area in square units is the outer's size less each kept hole's. A 10 mm square outer
  // is 10000 units a side, so 1e8 square units, which kSquareUnit turns into 100 mm².
  double area = std::abs(ClipperLib::Area(outer.Contour));
  for (const ClipperLib::PolyNode* hole : outer.Childs) {
    if (hole->Contour.size() < 3) continue;
    area -= std::abs(ClipperLib::Area(hole->Contour));
    region.holes.push_back(to_polygon(hole->Contour));
  }
  region.area = area * kSquareUnit;
  region.bbox = box_of(std::span<const Point>(region.outer));
  return region;
}
}  // namespace

void add_region_paths(ClipperLib::Paths& out, std::span<const Region> regions) {
  for (const Region& region : regions) {
    // Outers wind +1 and holes -1, so inside a hole the windings sum to 0, which a non-zero fill
    // leaves out.
    add_oriented(out, region.outer, true);
    for (const Polygon& hole : region.holes) add_oriented(out, hole, false);
  }
}

void add_outer_paths(ClipperLib::Paths& out, std::span<const Polygon> polygons) {
  for (const Polygon& polygon : polygons) add_oriented(out, polygon, true);
}

std::vector<Region> regions_of(const ClipperLib::PolyTree& tree) {
  std::vector<Region> regions;
  // Outer contours waiting to become regions; a stack, not recursion, so deep nesting is safe.
  std::vector<const ClipperLib::PolyNode*> outers(tree.Childs.rbegin(), tree.Childs.rend());
  while (!outers.empty()) {
    const ClipperLib::PolyNode* outer = outers.back();
    outers.pop_back();
    if (outer->IsOpen()) continue;
    // An outer too small to keep still has its islands queued below.
    if (outer->Contour.size() >= 3) regions.push_back(region_of(*outer));
    for (auto hole = outer->Childs.rbegin(); hole != outer->Childs.rend(); ++hole)
      for (auto island = (*hole)->Childs.rbegin(); island != (*hole)->Childs.rend(); ++island)
        outers.push_back(*island);
  }
  return regions;
}

ClipperLib::ClipperOffset offsetter(double miter_limit, double arc_tolerance_mm, double distance_mm) {
  // The sagitta of one 4096th of a turn: beyond tens of metres it, not the tolerance, sets the step.
  double coarsest = std::abs(distance_mm) * (1 - std::cos(std::numbers::pi / 4096));
  return ClipperLib::ClipperOffset(miter_limit, std::max(arc_tolerance_mm, coarsest) * kScale);
}

ClipperLib::PolyFillType fill_type(FillRule rule) {
  return rule == FillRule::even_odd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
}

ClipperLib::JoinType join_type(JoinStyle join) {
  switch (join) {
    case JoinStyle::miter: return ClipperLib::jtMiter;
    case JoinStyle::square: return ClipperLib::jtSquare;
    case JoinStyle::round: break;
  }
  return ClipperLib::jtRound;
}

void run_boolean(ClipperLib::ClipType op, const ClipperLib::Paths& subject, const ClipperLib::Paths& clip,
                 ClipperLib::PolyFillType fill, ClipperLib::PolyTree& tree, bool strictly_simple) {
  // Each call builds a fresh Clipper, so nothing carries over between operations. Both path sets
  // are added as closed and read with the same fill.
  ClipperLib::Clipper clipper;
  clipper.StrictlySimple(strictly_simple);
  clipper.AddPaths(subject, ClipperLib::ptSubject, true);
  clipper.AddPaths(clip, ClipperLib::ptClip, true);
  clipper.Execute(op, tree, fill, fill);
}

}  // namespace corvane::geometry::detail

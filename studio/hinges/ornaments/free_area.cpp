/*
 * Works out where on a face a decoration may be marked. The face outline with its holes is shrunk
 * inwards. Then grown holes, cuts, score lines, engraved areas and picture boxes are collected as
 * obstacles and subtracted, and slivers are dropped. within_region narrows a successful result to
 * a fractional part of its bounding box. Both return a FreeArea whose pieces are empty and whose
 * reason is set when nothing remains, so callers test pieces before trusting box.
 */
#include <algorithm>

#include "studio/document/geometry/clipping.h"
#include "studio/hinges/ornaments/geometry_ops.h"
#include "studio/hinges/ornaments/placement.h"

namespace corvane::hinges {

namespace {

using geometry::Box;
using geometry::Polygon;
using geometry::Region;

// With this many cuts or more they are kept clear as one grown bounding box instead of being
// stroked one by one, so any free space between the cuts is given up.
constexpr std::size_t kCutsAsOneBox = 6;
// The test is size below this, so a face with twenty or more score lines keeps none of them clear.
constexpr std::size_t kMostScoreLinesKeptClear = 20;
// Pieces whose area is at or below this (the test is <=) are erased, both here and in
// within_region.
constexpr double kSmallestPiece = 4;  // mm²

// Axis-aligned rectangle of the box grown by grow on every side; box (0,0)-(10,5) with grow 2
// spans (-2,-2)-(12,7), and grow 0 gives the box itself.
Region box_region(const Box& box, double grow) {
  return geometry::make_region(
      {{box.min_x - grow, box.min_y - grow}, {box.max_x + grow, box.min_y - grow},
       {box.max_x + grow, box.max_y + grow}, {box.min_x - grow, box.max_y + grow}});
}

}  // namespace

FreeArea free_area(const Face& face, double thickness, double margin) {
  FreeArea out;
  if (face.outer.size() < 3) {
    out.reason = kNoFreeArea;
    return out;
  }
  const Region whole = geometry::make_region(face.outer, face.holes);
  // The inset never drops below 0.5, so zero thickness and margin still keep marks off the edge:
  // thickness 3 with margin 2 insets by 5, thickness 0 with margin 0 by 0.5. A narrow face can
  // split into several regions here.
  std::vector<Region> free = geometry::offset(std::span(&whole, 1), -std::max(0.5, thickness + margin));
  std::vector<Region> obstacles;
  for (const Polygon& hole : face.holes) {
    const Region r = geometry::make_region(hole);
    for (Region& g : geometry::offset(std::span(&r, 1), margin)) obstacles.push_back(std::move(g));
    ++out.protected_features;
  }
  if (face.cuts.size() >= kCutsAsOneBox) {
    obstacles.push_back(box_region(geometry::box_of(std::span(face.cuts)), margin));
    ++out.protected_features;
  } else if (!face.cuts.empty()) {
    for (Region& r : stroked(face.cuts, margin)) obstacles.push_back(std::move(r));
    out.protected_features += static_cast<int>(face.cuts.size());
  }
  // Marks are kept clear by half the margin, but never less than 1: margin 6 gives 3, margin 1
  // gives 1.
  const double mark_clearance = std::max(1.0, margin / 2);
  if (!face.score.empty() && face.score.size() < kMostScoreLinesKeptClear) {
    for (Region& r : stroked(face.score, mark_clearance)) obstacles.push_back(std::move(r));
    out.protected_features += static_cast<int>(face.score.size());
  }
  if (!face.engrave.empty()) {
    // Engraved outlines and their holes alike fill even-odd.
    const std::vector<Region> engraved = geometry::unite(face.engrave, {.fill = geometry::FillRule::even_odd});
    for (Region& r : geometry::offset(engraved, mark_clearance)) obstacles.push_back(std::move(r));
    out.protected_features += static_cast<int>(face.engrave.size());
  }
  for (const Box& picture : face.pictures) {
    // Pictures are kept clear by their bare box, with no margin.
    obstacles.push_back(box_region(picture, 0));
    ++out.protected_features;
  }
  // The subtraction runs only when there is something to subtract.
  if (!obstacles.empty()) free = geometry::subtract(free, obstacles);
  std::erase_if(free, [](const Region& r) { return r.area <= kSmallestPiece; });
  if (free.empty()) {
    out.reason = kNoFreeArea;
    return out;
  }
  // The box spans every surviving piece; within_region's fractions are taken relative to it.
  out.box = geometry::box_of(std::span<const Region>(free));
  out.pieces = std::move(free);
  return out;
}

FreeArea within_region(const FreeArea& area, const std::array<double, 4>& fractions) {
  FreeArea out = area;
  const Box& b = area.box;
  // Fractions are x0, y0, x1, y1 of the box; box (0,0)-(100,40) with {0.5, 0, 1, 0.5} gives
  // (50,0)-(100,20).
  const Box part{b.min_x + fractions[0] * b.width(), b.min_y + fractions[1] * b.height(),
                 b.min_x + fractions[2] * b.width(), b.min_y + fractions[3] * b.height()};
  const Region clip = box_region(part, 0);
  out.pieces = geometry::intersect(area.pieces, std::span(&clip, 1));
  std::erase_if(out.pieces, [](const Region& r) { return r.area <= kSmallestPiece; });
  if (out.pieces.empty()) {
    out.reason = kRegionMissesFreeArea;
    out.box = {};
    return out;
  }
  // The box becomes the requested part, not the bounds of the clipped pieces, so grid layouts
  // centre on the part that was asked for.
  out.box = part;
  return out;
}

}  // namespace corvane::hinges

/*
 * Turns built parts into kerf-compensated cut parts, and derives turned and copied cut parts from
 * them. cut_part unites the outer ring and the holes under the even-odd rule and offsets the
 * result by half of each kerf. turn_cut_part either turns the compensated rings directly or, for
 * differing kerfs and a turn that is not a multiple of 180 degrees, reruns cut_part on the turned
 * source, which is why each CutPart keeps src and its kerf pair.
 */
#include "studio/fabrication/arrange/cut_part.h"

#include <cmath>
#include <string>

#include "studio/document/geometry/clipping.h"
#include "studio/fabrication/nesting/nesting.h"

namespace corvane::arrange {

namespace {

using geometry::Polygon;

Polygon turned(const Polygon& ring, double angle) {
  Polygon out;
  out.reserve(ring.size());
  for (const geometry::Point& p : ring) out.push_back(nesting::turn_point(p, angle));
  return out;
}

std::vector<Polygon> turned(const std::vector<Polygon>& rings, double angle) {
  std::vector<Polygon> out;
  out.reserve(rings.size());
  for (const Polygon& ring : rings) out.push_back(turned(ring, angle));
  return out;
}

// True only for exact multiples of 180, such as 0, 180 or -360; 90 or 179.9999 give false.
bool quarter_multiple_of_180(double angle) { return std::fmod(std::abs(angle), 180.0) == 0; }

}  // namespace

CutPart cut_part(const Part& part, double kerf_x, double kerf_y) {
  CutPart cut;
  cut.src = part;
  cut.id = part.id;
  cut.name = part.name;
  cut.cuts = part.cuts;
  cut.score = part.score;
  cut.engrave = part.engrave;
  cut.images = part.images;
  // The kerf pair is stored only when the two kerfs differ, and turn_cut_part uses its presence to
  // decide whether to compensate again.
  if (kerf_x != kerf_y) cut.kerf = std::array<double, 2>{kerf_x, kerf_y};
  // Offsetting runs when either kerf is above 0, so kerf_x 0.2 with kerf_y 0 still offsets, by 0.1
  // and 0.
  if (kerf_x <= 0 && kerf_y <= 0) {
    cut.outline = {part.outer};
    cut.inner = part.holes;
  } else {
    std::vector<Polygon> rings{part.outer};
    rings.insert(rings.end(), part.holes.begin(), part.holes.end());
    // Uniting first merges overlapping rings, so the offset may split or join regions; each
    // resulting region's outer ring becomes an outline and its holes join inner.
    std::vector<geometry::Region> solid = geometry::unite(std::span<const Polygon>(rings), {geometry::FillRule::even_odd});
    std::vector<geometry::Region> grown = geometry::offset_xy(solid, kerf_x / 2, kerf_y / 2);
    for (geometry::Region& region : grown) {
      cut.outline.push_back(std::move(region.outer));
      for (Polygon& hole : region.holes) cut.inner.push_back(std::move(hole));
    }
  }
  cut.bbox = model::bounding_box(cut.outline);
  return cut;
}

std::array<double, 2> kerf_of(double kerf, const model::SheetOptions& sheet) {
  if (sheet.kerfXY.value_or(false)) return {kerf, sheet.kerfY.value_or(kerf)};
  return {kerf, kerf};
}

CutPart turn_cut_part(const CutPart& part, double angle) {
  if (angle == 0) return part;
  CutPart result = part;
  // A 180-degree turn maps each axis onto itself, so the compensated rings can simply be turned.
  if (part.kerf && !quarter_multiple_of_180(angle)) {
    Part source = part.src;
    source.outer = turned(part.src.outer, angle);
    source.holes = turned(part.src.holes, angle);
    CutPart again = cut_part(source, (*part.kerf)[0], (*part.kerf)[1]);
    result.outline = std::move(again.outline);
    result.inner = std::move(again.inner);
  } else {
    result.outline = turned(part.outline, angle);
    result.inner = turned(part.inner, angle);
  }
  result.cuts = turned(part.cuts, angle);
  result.score = turned(part.score, angle);
  result.engrave = turned(part.engrave, angle);
  result.bbox = model::bounding_box(result.outline);
  result.turned = angle;
  return result;
}

std::vector<CutPart> copies_of(const std::vector<CutPart>& parts, int copies) {
  std::vector<CutPart> result = parts;
  // copies 3 gives the parts, then the parts with "~2", then the parts with "~3"; copies at or
  // below 1 returns the parts unchanged.
  for (int k = 2; k <= copies; ++k)
    for (CutPart part : parts) {
      part.id += "~" + std::to_string(k);
      result.push_back(std::move(part));
    }
  return result;
}

std::vector<double> nest_turns(const model::SheetOptions& sheet) {
  if (sheet.rotate == model::RotateRule::none) return {0};
  if (sheet.rotate == model::RotateRule::half) return {0, 180};
  return {0, 90, 180, 270};
}

}  // namespace corvane::arrange

/*
 * Finds room for a part's name inside the part and returns the name as stroke-font polylines. The
 * free area is the part's outline and inner shapes united even-odd, minus engraved areas and, when
 * asked, minus boxes around score lines. The largest pieces of that area are then searched, size
 * by size, for a centre where the text box fits. Candidate centres come from eroding a piece by
 * the text's half size, and each one is checked again by sampling the whole free area on a 1 mm
 * grid.
 */
#include "studio/document/writers/part_labels.h"

#include <algorithm>
#include <cmath>

#include "studio/document/geometry/clipping.h"
#include "studio/document/writers/stroke_font.h"

namespace corvane::writers {
namespace {

using geometry::Point;
using geometry::Polygon;
using geometry::Region;

// At most this many pieces, largest first, are searched.
constexpr int kPiecesTried = 6;
// Font sizes in mm, tried largest first within each piece.
constexpr double kSizes[] = {4, 3, 2.5};
// Extra room around the text that box_fits adds on top of the text's half size.
constexpr double kMargin = 1;
// Gap kept between the text and the piece's edge during erosion, and around each score line's
// bounding box.
constexpr double kClearance = 0.5;

bool inside_any(Point p, const std::vector<Region>& regions) {
  return std::any_of(regions.begin(), regions.end(),
                     [&](const Region& r) { return geometry::point_in_region(p, r); });
}

// Returns the piece translated by (dx, dy), rebuilt through make_region from the shifted outer
// ring and holes.
std::vector<Region> moved(const Region& piece, double dx, double dy) {
  Region copy = piece;
  auto shift = [&](Polygon& polygon) {
    for (Point& p : polygon) p = {p.x + dx, p.y + dy};
  };
  shift(copy.outer);
  for (Polygon& hole : copy.holes) shift(hole);
  return {geometry::make_region(copy.outer, copy.holes)};
}

// The centres where a box of half sizes (ex, ey) fits inside the piece: the piece moved by the four
// corner offsets, intersected.
std::vector<Region> eroded(const Region& piece, double ex, double ey) {
  std::vector<Region> result = moved(piece, ex, ey);
  // The first shift starts the result. Intersecting it with the other three shifts keeps only
  // centres whose four box corners lie in the piece, and the loop stops early once nothing is
  // left.
  for (auto [dx, dy] : {std::pair{-ex, ey}, std::pair{ex, -ey}, std::pair{-ex, -ey}}) {
    result = geometry::intersect(result, moved(piece, dx, dy));
    if (result.empty()) break;
  }
  return result;
}

bool box_fits(Point centre, double half_w, double half_h, const Region& piece, const std::vector<Region>& part) {
  // Any hole vertex strictly inside the box rejects it, which catches small holes that the 1 mm
  // grid could miss.
  for (const Polygon& hole : piece.holes)
    for (const Point& p : hole)
      if (std::abs(p.x - centre.x) < half_w && std::abs(p.y - centre.y) < half_h) return false;
  // Samples the box every 1 mm against the whole free area, not just this piece; the 1e-9 lets the
  // far edge be sampled despite rounding.
  for (double y = centre.y - half_h; y <= centre.y + half_h + 1e-9; y += 1)
    for (double x = centre.x - half_w; x <= centre.x + half_w + 1e-9; x += 1)
      if (!inside_any({x, y}, part)) return false;
  return true;
}

// Offsets from the middle outward: 0, +step, -step, +2 step, ... up to `reach`.
std::vector<double> outward(double reach, double step) {
  // Example: reach 5 with step 2 gives 0, 2, -2, 4, -4.
  std::vector<double> offsets{0};
  for (double d = step; d <= reach + 1e-9; d += step) {
    offsets.push_back(d);
    offsets.push_back(-d);
  }
  return offsets;
}

}  // namespace

std::optional<std::vector<Polygon>> part_label(const model::CutPart& part) {
  if (!part.cuts.empty() || part.name.empty()) return std::nullopt;
  std::vector<Polygon> shapes = part.outline;
  shapes.insert(shapes.end(), part.inner.begin(), part.inner.end());
  // The even-odd union takes inner shapes out of the outline, so holes never count as free area.
  std::vector<Region> region = geometry::unite(shapes, {geometry::FillRule::even_odd});
  if (!part.engrave.empty())
    region = geometry::subtract(region, geometry::unite(part.engrave, {geometry::FillRule::even_odd}));
  if (part.src.labelAvoidScore && !part.score.empty()) {
    std::vector<Polygon> boxes;
    for (const Polygon& line : part.score) {
      geometry::Box box = geometry::box_of(std::span<const Point>(line));
      if (box.empty()) continue;
      // Each score line's bounding box, grown by kClearance on every side.
      boxes.push_back({{box.min_x - kClearance, box.min_y - kClearance},
                       {box.max_x + kClearance, box.min_y - kClearance},
                       {box.max_x + kClearance, box.max_y + kClearance},
                       {box.min_x - kClearance, box.max_y + kClearance}});
    }
    region = geometry::subtract(region, geometry::unite(boxes));
  }
  if (region.empty()) return std::nullopt;

  // Pointers into `region`, which is not changed after this point, so they stay valid.
  std::vector<const Region*> pieces;
  for (const Region& r : region) pieces.push_back(&r);
  // Largest area first; the sort is stable, so pieces of equal area keep their order.
  std::stable_sort(pieces.begin(), pieces.end(), [](const Region* a, const Region* b) { return a->area > b->area; });
  if (pieces.size() > kPiecesTried) pieces.resize(kPiecesTried);

  for (const Region* piece : pieces) {
    for (double size : kSizes) {
      const double text_w = stroke_text_width(part.name, size);
      // The text box is 1.15 × size high: at 4 mm, text_h is 4.6 and box_fits uses a half height
      // of 2.3 + 1 = 3.3.
      const double text_h = 1.15 * size;
      const double half_w = text_w / 2 + kMargin, half_h = text_h / 2 + kMargin;
      const std::vector<Region> centres = eroded(*piece, text_w / 2 + kClearance, text_h / 2 + kClearance);
      if (centres.empty()) continue;
      const Point middle = piece->bbox.centre();
      // Rows 1 mm apart and columns 2 mm apart, working outward from the centre of the piece's
      // bounding box; the first centre that passes both tests is used.
      for (double dy : outward(piece->bbox.height() / 2, 1)) {
        for (double dx : outward(piece->bbox.width() / 2, 2)) {
          const Point c{middle.x + dx, middle.y + dy};
          if (!inside_any(c, centres) || !box_fits(c, half_w, half_h, *piece, region)) continue;
          // The text starts half its width left of c, so it is centred horizontally on c.
          return stroke_text(part.name, size, {c.x - text_w / 2, c.y + size / 2});
        }
      }
    }
  }
  return std::nullopt;
}

model::Layout with_part_labels(model::Layout layout) {
  for (model::LayoutItem& item : layout.items) {
    // Items whose i is -1 are left as they are.
    if (item.i == -1) continue;
    if (auto strokes = part_label(item.pt))
      item.pt.score.insert(item.pt.score.end(), strokes->begin(), strokes->end());
  }
  return layout;
}

}  // namespace corvane::writers

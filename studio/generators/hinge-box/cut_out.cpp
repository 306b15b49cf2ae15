/*
 * Builds the decorative fret pattern for a hinge box's faces and walls from its BoxParams.
 * box_pattern turns the params into a FretPattern, and face_pattern fills one rectangle with it
 * through hinges::fretwork, adding a centred window and keeping clear of the boxes it is told to
 * avoid. wall_pattern splits a wall into flat stretches between its hinge-column groups and calls
 * face_pattern for each stretch. mark_pattern then sorts the resulting shapes into engrave, score
 * or hole marks, according to fretMark.
 */
#include "studio/generators/hinge-box/cut_out.h"

#include <algorithm>
#include <utility>

#include "studio/hinges/hinge_settings.h"
#include "studio/hinges/motifs.h"

namespace corvane::hingebox {
namespace {

using geometry::Box;
using geometry::Point;
using geometry::Polygon;

// The window of the box's shape centred on the face: the face's smaller side times the size share.
std::vector<Polygon> face_window(const BoxParams& p, const Box& face) {
  // fretSize is a percentage clamped to 20..100, so an 80×50 face at 60 gives a window 30 wide.
  const double size = std::min(face.width(), face.height()) * std::clamp(p.fretSize, 20.0, 100.0) / 100;
  std::optional<Polygon> shape = hinges::window_shape(p.fretShape, (face.min_x + face.max_x) / 2,
                                                      (face.min_y + face.max_y) / 2, size);
  // A shape that window_shape cannot build gives no window at all.
  if (!shape) return {};
  return {std::move(*shape)};
}

// Where a wall's label is engraved, grown by 2 mm: letters min(7, max(3, h/7)) high, 0.62 of that wide.
Box label_box(const hinges::WallPart& wall) {
  const double letter = std::min(7.0, std::max(3.0, wall.h_body / 7));
  // These are half-extents: a four-letter name on a 35-high wall gives letters 5 high, along =
  // 4·5·0.62/2 + 2 = 8.2 and across = 4.5.
  const double along = static_cast<double>(wall.name.size()) * letter * 0.62 / 2 + 2, across = letter / 2 + 2;
  const double hx = wall.label_vertical ? across : along, hy = wall.label_vertical ? along : across;
  return {wall.label->x - hx, wall.label->y - hy, wall.label->x + hx, wall.label->y + hy};
}

// Column groups along a wall: columns within two pitches of their neighbour share a group.
std::vector<hinges::Interval> column_groups(const hinges::WallPart& wall, double pitch) {
  std::vector<double> xs;
  for (const hinges::HingeColumn& column : wall.cols) xs.push_back(column.x);
  std::sort(xs.begin(), xs.end());
  std::vector<hinges::Interval> groups;
  for (double x : xs) {
    // Sorting first means each column is compared only with the end of the last group, and 1e-9
    // lets a gap of exactly two pitches still join.
    if (!groups.empty() && x - groups.back().to <= 2 * pitch + 1e-9) groups.back().to = x;
    else groups.push_back({x, x});
  }
  return groups;
}

}  // namespace

hinges::FretPattern box_pattern(const BoxParams& p) {
  hinges::FretPattern pattern;
  // The box has no picture to repeat, so it offers every kind but the tile.
  pattern.kind = hinges::fret_kind(p.fret);
  // The tile kind is turned off rather than rejected, so a tile choice yields no pattern.
  if (pattern.kind == hinges::FretKind::Tile) pattern.kind = hinges::FretKind::None;
  // Cell and bar are floored at 6 and 1, so zero or negative inputs still give a usable lattice.
  pattern.cell = std::max(6.0, p.fretCell);
  pattern.bar = std::max(1.0, p.fretBar);
  if (pattern.kind == hinges::FretKind::Motif) pattern.unit = hinges::motif(p.fretMotif, 100, 0, 0);
  return pattern;
}

bool pattern_on_lid(const BoxParams& p) { return p.fretOn == "both" || p.fretOn == "lid"; }
bool pattern_on_walls(const BoxParams& p) { return p.fretOn == "both" || p.fretOn == "walls"; }

PatternMarks mark_pattern(const std::vector<Polygon>& shapes, const BoxParams& p) {
  PatternMarks out;
  for (const Polygon& shape : shapes) {
    if (p.fretMark == "engrave") {
      out.engrave.push_back(shape);
    } else if (p.fretMark == "score") {
      // A score line is closed by repeating its first point.
      Polygon line = shape;
      line.push_back(shape.front());
      out.score.push_back(std::move(line));
    } else {
      // Any fretMark other than engrave or score cuts holes, each shrunk by half the kerf.
      out.holes.push_back(hinges::shrink_by_half_kerf(shape, p.hinge.K, hinges::kerf_y(p.hinge)));
    }
  }
  return out;
}

std::vector<Polygon> face_pattern(const BoxParams& p, Box bounds, std::function<bool(Point)> inside,
                                  std::vector<Box> avoid) {
  const hinges::FretPattern pattern = box_pattern(p);
  // The negated comparisons also reject NaN sizes.
  if (pattern.kind == hinges::FretKind::None || !(bounds.width() > 0) || !(bounds.height() > 0)) return {};
  hinges::FretRegion region{bounds.min_x, bounds.min_y, bounds.max_x, bounds.max_y, std::move(avoid),
                            std::move(inside), face_window(p, bounds)};
  return hinges::fretwork(pattern, region);
}

std::vector<Polygon> wall_pattern(const BoxParams& p, const hinges::WallPart& wall, const hinges::HingeSettings& settings) {
  const hinges::FretPattern pattern = box_pattern(p);
  if (pattern.kind == hinges::FretKind::None || wall.test || wall.divider) return {};
  const hinges::HingeSettings s = hinges::honey_lattice(settings);
  const double swing = s.pattern == hinges::HingePattern::Wave ? hinges::wave_params(s).amplitude : 0;
  // The gap kept beside each column group is widened by the wave's swing, so wave slots are not
  // crowded.
  const double clear = std::max({3.0, s.slotW + 1, hinges::cut_width(s) / 2 + 1}) + swing;
  const double end = s.T + 2, inset = std::max(4.0, s.T + 1);
  // The flat stretches: from each piece end or group to the next group or end.
  std::vector<hinges::Interval> stretches;
  double from = end;
  for (const hinges::Interval& group : column_groups(wall, s.pitch)) {
    // A stretch can come out empty or reversed when a group sits near the end; the check below
    // drops it.
    stretches.push_back({from, group.from - clear});
    from = group.to + clear;
  }
  stretches.push_back({from, wall.w - end});
  std::vector<Box> avoid;
  if (wall.label) avoid.push_back(label_box(wall));
  std::vector<Polygon> holes;
  for (const hinges::Interval& stretch : stretches) {
    // Only stretches longer than one cell are filled.
    if (!(stretch.to - stretch.from > pattern.cell)) continue;
    const Box bounds{stretch.from, inset, stretch.to, wall.h_body - inset};
    std::vector<Polygon> some = face_pattern(p, bounds, {}, avoid);
    holes.insert(holes.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
  }
  return holes;
}

}  // namespace corvane::hingebox

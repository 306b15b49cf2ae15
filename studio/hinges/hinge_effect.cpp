/*
 * Adds living-hinge cuts to a shape. living_hinge_params reads the effect's JSON record into hinge
 * settings, an angle, a margin and an outline flag, with each number clamped to a range and each
 * missing value defaulted. living_hinge_effect keeps the closed contours, turns them a quarter
 * turn back when the angle is 90 so the lattice's columns run across, shrinks them by the margin
 * or merges them into one region, and draws the lattice over that region's box with lattice_cuts.
 * Open cut lines are clipped to the region and closed slots intersected with it, the pieces are
 * turned back, and they follow the original subpaths when the outline is kept.
 */
#include "studio/hinges/hinge_effect.h"

#include <algorithm>

#include "studio/document/geometry/path_data.h"
#include "studio/document/geometry/path_regions.h"
#include "studio/document/model/json_read.h"
#include "studio/document/model/node_geometry.h"
#include "studio/hinges/cut_paths.h"
#include "studio/hinges/lattice.h"

namespace corvane::hinges {
namespace {

using geometry::Subpath;
using model::member;

// kQuarterBack and kQuarterOn undo each other, so cuts computed in the turned frame land back in
// the shape's own frame.
constexpr geometry::Affine kQuarterBack{0, -1, 1, 0, 0, 0};  // turns by −90°
constexpr geometry::Affine kQuarterOn{0, 1, -1, 0, 0, 0};    // turns by +90°

// Every cut of the lattice over the box, as subpaths: closed slots and relief circles, open lines.
std::vector<Subpath> lattice_cuts(const geometry::Box& box, const HingeSettings& s) {
  const double h = box.height();
  // The division is for a column the full height of the box, starting at its lower edge.
  const HingeDivision division = hinge_segments(h, s.slit, s.bridge);
  std::vector<std::string> paths;
  // Wave slots are left out of the extra end slots below.
  const bool slots = cuts_slots(s) && s.pattern != HingePattern::Wave;
  for (const HingeColumn& column : make_cols(box.min_x, box.max_x, s)) {
    // Each column's kind selects which spans of the shared division become cuts.
    const std::vector<SlitSpan> segments = col_segments(column.kind, division, h, s.bridge);
    // The min_y offset places the generated path data in the box's coordinates.
    for (std::string& d : hinge_cut_paths(column.x, segments, h, s, 0, box.min_y)) paths.push_back(std::move(d));
    // Slots that cross the box's top or bottom open through the border as round-ended slots.
    if (!slots) continue;
    // A span reaching below 0 or above h leaves the box, so it gets a round-ended slot, each end
    // pulled in by half a kerf and half the slot's width minus kerf as its radius.
    for (const SlitSpan& span : segments)
      if (span.from < 0 || span.to > h)
        paths.push_back(stadium_d(column.x, span.from + s.K / 2, span.to - s.K / 2, (s.slotW - s.K) / 2, 0, box.min_y));
  }
  std::vector<Subpath> cuts;
  // The cut strings are parsed back into contours; contours with fewer than two points are
  // dropped.
  for (const std::string& d : paths) {
    const geometry::PathDataResult read = geometry::parse_path_data(d);
    for (const geometry::Contour& contour : read.contours)
      if (contour.points.size() >= 2) cuts.push_back(model::polyline_subpath(contour.points, contour.closed));
  }
  return cuts;
}

}  // namespace

LivingHingeParams living_hinge_params(const Json& params) {
  LivingHingeParams out;
  HingeSettings& s = out.settings;
  // An unknown pattern or cut style name falls back to straight or slot.
  s.pattern = parse_pattern(model::text_or(member(params, "pattern"), "straight")).value_or(HingePattern::Straight);
  s.cutStyle = parse_cut_style(model::text_or(member(params, "cutStyle"), "slot")).value_or(CutStyle::Slot);
  // The wide clamp lets zero and negative values through; living_hinge_effect then returns the
  // shape unchanged for them.
  s.slit = model::clamped_number(member(params, "slit"), 28, -1e6, 1e6);
  s.bridge = model::clamped_number(member(params, "bridge"), 3, -1e6, 1e6);
  s.pitch = model::clamped_number(member(params, "pitch"), 2.5, -1e6, 1e6);
  s.slotW = model::clamped_number(member(params, "slotW"), 0.8, 0, 100);
  s.K = model::clamped_number(member(params, "kerf"), 0.15, 0, 5);
  s.T = model::clamped_number(member(params, "thickness"), 3, 0.1, 100);
  s.material = model::text_or(member(params, "material"), "birch3");
  // Any angle other than exactly 90 becomes 0, so 45 or −90 both mean cuts running up and down.
  out.angle = model::clamped_number(member(params, "angle"), 0, -360, 360) == 90 ? 90 : 0;
  // Only slot width, kerf, thickness and the fields above are read; overrun and the other settings
  // keep their HingeSettings defaults.
  out.margin = model::clamped_number(member(params, "margin"), 0, 0, 1e6);
  out.keep_outline = model::boolean_or(member(params, "keepOutline"), true);
  return out;
}

geometry::EffectResult living_hinge_effect(std::span<const Subpath> shape, const Json& params) {
  const LivingHingeParams p = living_hinge_params(params);
  const HingeSettings& s = p.settings;
  // The shape as given, with no cuts added.
  const geometry::EffectResult unchanged{{shape.begin(), shape.end()}, {}};
  // The negated comparisons also turn away NaN.
  if (!(s.pitch > 0) || !(s.slit > 0) || !(s.bridge > 0)) return unchanged;
  const bool across = p.angle == 90;
  std::vector<Subpath> closed;
  // Open subpaths and closed ones with fewer than three nodes do not shape the region, though the
  // outline kept below still includes them.
  for (const Subpath& subpath : shape)
    if (subpath.closed && subpath.nodes.size() >= 3) closed.push_back(subpath);
  if (closed.empty()) return unchanged;
  if (across) closed = geometry::transform(std::move(closed), kQuarterBack);
  // A positive margin offsets the contours inward by that many millimetres; otherwise the region
  // is their combined area.
  const std::vector<Subpath> region = p.margin > 0 ? geometry::path_offset(closed, -p.margin) : geometry::path_area(closed);
  const geometry::Box box = geometry::path_box(region);
  if (region.empty() || !(box.height() > 0) || !(box.width() > 0)) return unchanged;
  std::vector<Subpath> lines, slots;
  // Closed cuts are slots and relief holes that are intersected as areas; open cuts are lines that
  // are clipped.
  for (Subpath& cut : lattice_cuts(box, s)) (cut.closed ? slots : lines).push_back(std::move(cut));
  std::vector<Subpath> cuts = geometry::clip_open_paths(lines, region);
  for (Subpath& piece : geometry::path_intersection(slots, region)) cuts.push_back(std::move(piece));
  if (across) cuts = geometry::transform(std::move(cuts), kQuarterOn);
  geometry::EffectResult out;
  // With keepOutline false the result holds only the cuts.
  if (p.keep_outline) out.geometry.assign(shape.begin(), shape.end());
  out.geometry.insert(out.geometry.end(), std::make_move_iterator(cuts.begin()), std::make_move_iterator(cuts.end()));
  return out;
}

}  // namespace corvane::hinges

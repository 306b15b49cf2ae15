/*
 * Draws an arranged hinge box into layered path lists and exports them. box_drawing visits each
 * layout item and finds its wall or plate by name. It appends outline, slot, hinge, score,
 * engraving and label entries, offset by the item's origin. With repair on, that item's new
 * outline, slot and hinge paths are parsed back, cleaned and rewritten before the next item is
 * drawn. export_svg and export_box both refuse a model that did not build or has no layout;
 * export_box reports the build error.
 */
#include "studio/generators/hinge-box/export.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "studio/document/geometry/path_data.h"
#include "studio/document/writers/svg_text.h"
#include "studio/generators/hinge-box/checks.h"

namespace corvane::hingebox {
namespace {

using geometry::Point;

std::string path_of(const Polygon& points, bool closed, Point offset) {
  std::string d;
  writers::append_path_data(d, points, closed, offset);
  return d;
}

// The outline as a rounded rectangle when every point lies `r` from the rectangle inside its box, which
// holds for the plates of rectangular and pill boxes cut with one kerf; anything clipped or stepped
// stays a polygon.
std::optional<std::string> rounded_rect_path(const Polygon& outline, double r, Point offset) {
  // Fewer than four points, or an r that is zero, negative or NaN, rules out the arcs.
  if (outline.size() < 4 || !(r > 0)) return std::nullopt;
  const geometry::Box box = geometry::box_of(outline);
  if (2 * r > std::min(box.width(), box.height()) + 1e-9) return std::nullopt;
  const double x0 = box.min_x + r, x1 = box.max_x - r, y0 = box.min_y + r, y1 = box.max_y - r;
  for (const Point& q : outline) {
    // Each point must lie r (within 1e-6) from the inner rectangle. Example: a 100 × 60 box with r
    // = 5 has an inner rectangle of 5..95 × 5..55. The point (50, 0) is 5 away and passes, while a
    // sharp corner at (0, 0) is about 7.07 away and keeps the polygon.
    const double dx = q.x - std::clamp(q.x, x0, x1), dy = q.y - std::clamp(q.y, y0, y1);
    if (std::abs(std::hypot(dx, dy) - r) > 1e-6) return std::nullopt;
  }
  return writers::rounded_rect_path_data(box.min_x + offset.x, box.min_y + offset.y, box.width(), box.height(), r);
}

bool one_kerf(const hinges::HingeSettings& s) { return !s.Ky || std::abs(*s.Ky - s.K) < 1e-12; }

writers::HingeBoxInfo info_of(const BoxParams& p) {
  writers::HingeBoxInfo info;
  // Pill falls into rectangle along with Rect, since only Cyl and Poly get their own kinds; a
  // cylinder reports its diameter as the width.
  info.shape = p.shape == Shape::Cyl ? writers::BoxShape::round
               : p.shape == Shape::Poly ? writers::BoxShape::polygon
                                        : writers::BoxShape::rectangle;
  info.W = p.shape == Shape::Cyl ? p.dia : p.W;
  info.D = p.D;
  info.H = p.H;
  info.sides = p.sides;
  info.lid = std::string(lid_kind_id(p.lid));
  info.pattern = std::string(hinges::pattern_id(p.hinge.pattern));
  info.T = p.hinge.T;
  info.K = p.hinge.K;
  // Ky is written only when it differs from K, so equal kerfs read as a single kerf.
  info.Ky = one_kerf(p.hinge) ? std::nullopt : p.hinge.Ky;
  return info;
}

// Holes go to the slots layer as closed paths and score lines to the score layer as open ones; the
// marks' engrave list is not drawn here.
void draw_pattern(const PatternMarks& pattern, Point at, writers::HingeBoxDrawing& out) {
  for (const Polygon& hole : pattern.holes) out.slots.push_back(path_of(hole, true, at));
  for (const Polygon& line : pattern.score) out.score.push_back(path_of(line, false, at));
}

void draw_wall(const WallPiece& piece, Point at, bool labels, writers::HingeBoxDrawing& out) {
  const hinges::WallPart& wall = piece.part;
  out.outline.push_back(hinges::outline_path(wall, at.x, at.y));
  for (std::string& d : hinges::wall_cut_paths(wall, piece.settings, piece.division, at.x, at.y))
    out.hinge.push_back(std::move(d));
  draw_pattern(piece.pattern, at, out);
  draw_pattern(piece.ornaments, at, out);
  if (labels && wall.label)
    out.labels.push_back({wall.name, wall.label->x + at.x, wall.label->y + at.y,
                          writers::wall_label_size(wall.h_body, wall.label_vertical), wall.label_vertical});
}

void draw_plate(const Plate& plate, bool rounded, double half_kerf, Point at, bool labels,
               writers::HingeBoxDrawing& out) {
  std::optional<std::string> arcs;
  // The corner test uses r plus half of K, the radius the plate's outline corners are checked
  // against; if the test fails, the polygon is drawn instead.
  if (rounded) arcs = rounded_rect_path(plate.outline, plate.r + half_kerf, at);
  out.outline.push_back(arcs ? std::move(*arcs) : path_of(plate.outline, true, at));
  for (const Polygon& slot : plate.slots) out.slots.push_back(path_of(slot, true, at));
  for (const Polygon& opening : plate.openings) out.slots.push_back(path_of(opening, true, at));
  // Band slots and band lines belong to the hinge layer, apart from the cut slots and openings.
  for (const Polygon& slot : plate.band_slots) out.hinge.push_back(path_of(slot, true, at));
  for (const Polygon& line : plate.band_lines) out.hinge.push_back(path_of(line, false, at));
  for (const Polygon& line : plate.score) out.score.push_back(path_of(line, false, at));
  draw_pattern(plate.pattern, at, out);
  if (labels && plate.label_at) {
    const geometry::Box box = geometry::box_of(plate.outline);
    out.labels.push_back({plate.name, plate.label_at->x + at.x, plate.label_at->y + at.y,
                          writers::part_label_size(plate.rim, box.width(), box.height()), false});
  }
}

// The clean-up of one part's paths of one layer, those from `from` on: read back, cleaned as the
// generators' files are and written again; paths it leaves alone stay as drawn (arcs included).
void clean_part_paths(std::vector<std::string>& paths, std::size_t from, writers::RepairCounts& removed) {
  // Builds a one-item layout from the new paths, with closed contours as inner shapes and open
  // ones as cuts, and runs the layout repair on it. If nothing is removed, the paths stay as
  // drawn. Otherwise they are replaced, closed shapes first and then lines, written with no offset
  // because the parsed points already carry the item's position.
  model::Layout one;
  model::CutPart& part = one.items.emplace_back().pt;
  for (std::size_t k = from; k < paths.size(); ++k)
    for (geometry::Contour& contour : geometry::parse_path_data(paths[k]).contours)
      (contour.closed ? part.inner : part.cuts).push_back(std::move(contour.points));
  const writers::RepairResult cleaned = writers::repair_layout(one);
  const writers::RepairCounts& counts = cleaned.counts;
  if (counts.points + counts.empty + counts.repeated == 0) return;
  removed.points += counts.points;
  removed.empty += counts.empty;
  removed.repeated += counts.repeated;
  paths.resize(from);
  for (const Polygon& shape : cleaned.layout.items[0].pt.inner) paths.push_back(path_of(shape, true, {}));
  for (const Polygon& line : cleaned.layout.items[0].pt.cuts) paths.push_back(path_of(line, false, {}));
}

}  // namespace

writers::HingeBoxDrawing box_drawing(const Arranged& a, writers::RepairCounts* removed) {
  writers::HingeBoxDrawing out;
  if (!a.model.ok() || !a.lay) return out;
  const BoxParams& p = a.params;
  out.width = a.lay->width;
  out.height = a.lay->height;
  std::map<std::string, const WallPiece*, std::less<>> walls;
  std::map<std::string, const Plate*, std::less<>> plates;
  for (const WallPiece& w : a.model.walls) walls.emplace(w.part.name, &w);
  for (const Plate& plate : a.model.plates) plates.emplace(plate.name, &plate);
  const bool labels = p.labels && p.layers.labels.exp;
  const bool rounded = (p.shape == Shape::Rect || p.shape == Shape::Pill) && one_kerf(p.hinge);
  writers::RepairCounts cleaned;
  for (const model::LayoutItem& item : a.lay->items) {
    const Point at{item.ox, item.oy};
    // The layer sizes taken before drawing mark where this item's paths begin, so cleaning touches
    // only them.
    const std::size_t outlines = out.outline.size(), slots = out.slots.size(), hinge = out.hinge.size();
    // Walls are looked up first; a name found in neither map draws only its engraving.
    if (auto w = walls.find(item.pt.name); w != walls.end()) {
      draw_wall(*w->second, at, labels, out);
    } else if (auto plate = plates.find(item.pt.name); plate != plates.end()) {
      draw_plate(*plate->second, rounded, p.hinge.K / 2, at, labels, out);
    }
    // All engraved areas of one item become a single path whose subpaths are joined by spaces.
    if (!item.pt.engrave.empty()) {
      std::string d;
      for (const Polygon& area : item.pt.engrave) {
        if (!d.empty()) d += ' ';
        writers::append_path_data(d, area, true, at);
      }
      out.engrave.push_back(std::move(d));
    }
    if (p.repair) {
      clean_part_paths(out.outline, outlines, cleaned);
      clean_part_paths(out.slots, slots, cleaned);
      clean_part_paths(out.hinge, hinge, cleaned);
    }
  }
  // removed gets the totals over every item, which are zero when repair is off.
  if (removed) *removed = cleaned;
  return out;
}

std::optional<std::string> export_svg(const Arranged& a) {
  if (!a.model.ok() || !a.lay) return std::nullopt;
  return writers::layered_svg(box_drawing(a), info_of(a.params), a.params.layers, a.params.labels);
}

writers::ExportBundle export_box(const Arranged& a, const ExportRequest& request) {
  writers::ExportBundle bundle;
  if (!a.model.ok() || !a.lay) {
    bundle.error = build_error_text(a.params, a.model.error);
    return bundle;
  }
  writers::Drawing drawing = writers::hinge_box_drawing(box_drawing(a), info_of(a.params), a.params.layers, a.params.labels);
  drawing.sheets = a.lay->sheets;
  return writers::export_drawing(drawing, generators::export_settings(request), file_base_name(a.params));
}

}  // namespace corvane::hingebox

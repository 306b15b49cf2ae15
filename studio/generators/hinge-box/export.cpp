#include "studio/generators/hinge-box/export.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "studio/document/writers/svg_text.h"
#include "studio/generators/hinge-box/checks.h"

namespace corvane::hingebox {
namespace {

using geometry::Point;

std::string pathOf(const Polygon& points, bool closed, Point offset) {
  std::string d;
  writers::append_path_data(d, points, closed, offset);
  return d;
}

// The outline as a rounded rectangle when every point lies `r` from the rectangle inside its box, which
// holds for the plates of rectangular and pill boxes cut with one kerf; anything clipped or stepped
// stays a polygon.
std::optional<std::string> roundedRectPath(const Polygon& outline, double r, Point offset) {
  if (outline.size() < 4 || !(r > 0)) return std::nullopt;
  const geometry::Box box = geometry::box_of(outline);
  if (2 * r > std::min(box.width(), box.height()) + 1e-9) return std::nullopt;
  const double x0 = box.min_x + r, x1 = box.max_x - r, y0 = box.min_y + r, y1 = box.max_y - r;
  for (const Point& q : outline) {
    const double dx = q.x - std::clamp(q.x, x0, x1), dy = q.y - std::clamp(q.y, y0, y1);
    if (std::abs(std::hypot(dx, dy) - r) > 1e-6) return std::nullopt;
  }
  return writers::rounded_rect_path_data(box.min_x + offset.x, box.min_y + offset.y, box.width(), box.height(), r);
}

bool oneKerf(const hinges::HingeSettings& s) { return !s.Ky || std::abs(*s.Ky - s.K) < 1e-12; }

writers::HingeBoxInfo infoOf(const BoxParams& p) {
  writers::HingeBoxInfo info;
  info.shape = p.shape == Shape::Cyl ? writers::BoxShape::round
               : p.shape == Shape::Poly ? writers::BoxShape::polygon
                                        : writers::BoxShape::rectangle;
  info.W = p.shape == Shape::Cyl ? p.dia : p.W;
  info.D = p.D;
  info.H = p.H;
  info.sides = p.sides;
  info.lid = std::string(lidKindId(p.lid));
  info.pattern = std::string(hinges::patternId(p.hinge.pattern));
  info.T = p.hinge.T;
  info.K = p.hinge.K;
  info.Ky = oneKerf(p.hinge) ? std::nullopt : p.hinge.Ky;
  return info;
}

void drawWall(const WallPiece& piece, Point at, bool labels, writers::HingeBoxDrawing& out) {
  const hinges::WallPart& wall = piece.part;
  out.outline.push_back(hinges::outlinePath(wall, at.x, at.y));
  for (std::string& d : hinges::wallCutPaths(wall, piece.settings, piece.division, at.x, at.y))
    out.hinge.push_back(std::move(d));
  if (labels && wall.label)
    out.labels.push_back({wall.name, wall.label->x + at.x, wall.label->y + at.y,
                          writers::wall_label_size(wall.hBody, wall.labelVertical), wall.labelVertical});
}

void drawPlate(const Plate& plate, bool rounded, double halfKerf, Point at, bool labels,
               writers::HingeBoxDrawing& out) {
  std::optional<std::string> arcs;
  if (rounded) arcs = roundedRectPath(plate.outline, plate.r + halfKerf, at);
  out.outline.push_back(arcs ? std::move(*arcs) : pathOf(plate.outline, true, at));
  for (const Polygon& slot : plate.slots) out.slots.push_back(pathOf(slot, true, at));
  for (const Polygon& opening : plate.openings) out.slots.push_back(pathOf(opening, true, at));
  for (const Polygon& slot : plate.bandSlots) out.hinge.push_back(pathOf(slot, true, at));
  for (const Polygon& line : plate.bandLines) out.hinge.push_back(pathOf(line, false, at));
  for (const Polygon& line : plate.score) out.score.push_back(pathOf(line, false, at));
  if (labels && plate.labelAt) {
    const geometry::Box box = geometry::box_of(plate.outline);
    out.labels.push_back({plate.name, plate.labelAt->x + at.x, plate.labelAt->y + at.y,
                          writers::part_label_size(plate.rim, box.width(), box.height()), false});
  }
}

}  // namespace

writers::HingeBoxDrawing boxDrawing(const Arranged& a) {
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
  const bool rounded = (p.shape == Shape::Rect || p.shape == Shape::Pill) && oneKerf(p.hinge);
  for (const model::LayoutItem& item : a.lay->items) {
    const Point at{item.ox, item.oy};
    if (auto w = walls.find(item.pt.name); w != walls.end()) {
      drawWall(*w->second, at, labels, out);
    } else if (auto plate = plates.find(item.pt.name); plate != plates.end()) {
      drawPlate(*plate->second, rounded, p.hinge.K / 2, at, labels, out);
    }
    if (!item.pt.engrave.empty()) {
      std::string d;
      for (const Polygon& area : item.pt.engrave) {
        if (!d.empty()) d += ' ';
        writers::append_path_data(d, area, true, at);
      }
      out.engrave.push_back(std::move(d));
    }
  }
  return out;
}

std::optional<std::string> exportSVG(const Arranged& a) {
  if (!a.model.ok() || !a.lay) return std::nullopt;
  return writers::layered_svg(boxDrawing(a), infoOf(a.params), a.params.layers, a.params.labels);
}

writers::ExportBundle exportBox(const Arranged& a, const ExportRequest& request) {
  writers::ExportBundle bundle;
  const std::optional<std::string> svg = exportSVG(a);
  if (!svg) {
    bundle.error = buildErrorText(a.params, a.model.error);
    return bundle;
  }
  writers::BundleRequest bundleRequest;
  bundleRequest.svg = *svg;
  bundleRequest.sheets = a.lay->sheets;
  bundleRequest.settings.format = request.format;
  bundleRequest.settings.split = request.split;
  bundleRequest.settings.dpi = request.dpi;
  bundleRequest.settings.mirror = request.mirror;
  bundleRequest.settings.hairline = request.hairline;
  bundleRequest.settings.merge = request.merge;
  bundleRequest.base = fileBaseName(a.params);
  return writers::export_bundle(bundleRequest);
}

}  // namespace corvane::hingebox

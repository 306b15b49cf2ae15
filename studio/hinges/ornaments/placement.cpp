/*
 * Places one decoration on one face. place_decoration finds the free area (narrowed to a region
 * for grids) and fetches the art from the cache at the decoration's density and stretch. It then
 * builds one affine frame per copy (single, a grid, or four mirrored corners) or hands off to
 * border_placement. The copies' lines and fills are mapped onto the face and become marks. Scoring
 * keeps the runs of lines and fill outlines inside the free pieces. Engraving strokes the lines to
 * the stroke width, unites them with the fills and intersects the result with the pieces. kept is
 * the share retained, by length or by area.
 */
#include "studio/hinges/ornaments/placement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "studio/document/geometry/clipping.h"
#include "studio/hinges/ornaments/border.h"
#include "studio/hinges/ornaments/geometry_ops.h"

namespace corvane::hinges {

namespace {

using geometry::Affine;
using geometry::Box;
using geometry::Point;
using geometry::Polygon;
using geometry::Region;

// Below this share the placement is refused and its marks are cleared.
constexpr double kLeastKept = 0.25;
constexpr int kMostCopies = 2000;  // a grid of tiny copies on a long face stays bounded
// Clipped runs shorter than this are dropped.
constexpr double kShortestRun = 0.05;      // mm
// Consecutive points closer than this are merged into one.
constexpr double kRepeatedPoint = 0.0001;  // mm

// One copy of the art: its frame mapped onto the face by a rotation, mirror and scale.
struct Copy {
  // Maps art coordinates to face coordinates.
  Affine m;
};

struct Frames {
  std::vector<Copy> copies;
  // scale is art units to mm; size is one copy's larger art side in mm; box is the frame shown for
  // editing.
  double scale = 0;
  double size = 0;
  PlacementBox box;
};

struct Extents {
  double w = 0, h = 0;
};

// Bounds of a w by h rectangle turned by degrees: 20 by 10 at 90 gives 10 by 20, and at 45 both
// sides are about 21.21.
Extents rotated(double w, double h, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
  return {w * c + h * s, w * s + h * c};
}

// Art centred on the origin, mirrored (sx, sy), rotated, scaled and moved to `at`.
Affine copy_frame(const ArtGeometry& art, double sx, double sy, double degrees, double scale, Point at) {
  Affine m = geometry::translation(-art.w / 2, -art.h / 2);
  m = geometry::then(m, Affine{sx, 0, 0, sy, 0, 0});
  m = geometry::then(m, geometry::rotation(degrees));
  m = geometry::then(m, Affine{scale, 0, 0, scale, 0, 0});
  return geometry::then(m, geometry::translation(at.x, at.y));
}

Frames single_frames(const ArtGeometry& art, const Decoration& d, const Box& area) {
  const Extents e = rotated(art.w, art.h, d.rotate);
  Frames f;
  const double W = area.width(), H = area.height();
  // Largest scale at which the turned art fits the area, then reduced by the size percent. Area
  // 100 by 50, art 20 by 10 unturned, size 80: min(5, 5) * 0.8 = 4.
  f.scale = std::min(W / e.w, H / e.h) * d.size / 100;
  const double cw = e.w * f.scale, ch = e.h * f.scale;
  Point c = area.centre();
  // Alignment pushes the centre against one edge: left and right move x, top and bottom move y.
  // Any other value leaves the copy centred.
  if (d.align == "left") c.x = area.min_x + cw / 2;
  if (d.align == "right") c.x = area.max_x - cw / 2;
  if (d.align == "top") c.y = area.min_y + ch / 2;
  if (d.align == "bottom") c.y = area.max_y - ch / 2;
  // Play is the room left over. x and y are percent of half of it, so ±100 puts the copy against
  // an edge. W 100, cw 80, x 50 moves the centre by 10.
  const double play_x = W - cw, play_y = H - ch;
  c.x += d.x / 100 * play_x / 2;
  c.y += d.y / 100 * play_y / 2;
  f.copies.push_back({copy_frame(art, d.mirror ? -1 : 1, 1, d.rotate, f.scale, c)});
  f.size = std::max(art.w, art.h) * f.scale;
  // Nudge is play / 200, the mm one percent of x or y moves the copy.
  f.box = {c, cw, ch, d.rotate, play_x / 200, play_y / 200, false};
  return f;
}

Frames grid_frames(const ArtGeometry& art, const Decoration& d, const Box& whole, const Box& area) {
  const Extents e = rotated(art.w, art.h, d.rotate);
  Frames f;
  // Grid copies are sized from the whole free area's smaller side, not the region's: 30 % of it at
  // size 100. Whole 200 by 100, size 50, art 20 by 10: 100 * 0.3 * 0.5 / 20 = 0.75.
  f.scale = std::min(whole.width(), whole.height()) * 0.3 * d.size / 100 / std::max(e.w, e.h);
  const double cw = e.w * f.scale, ch = e.h * f.scale;
  const double px = cw + d.spacing, py = ch + d.spacing;
  const auto fitting = [](double room, double pitch) {
    // At least one copy, even when none fits, and at most kMostCopies.
    return static_cast<int>(std::clamp(std::floor(room / pitch), 1.0, static_cast<double>(kMostCopies)));
  };
  // n copies take n * pitch - spacing, hence the added spacing. Area 50, cw 10, spacing 5:
  // floor(55 / 15) = 3 copies spanning 40.
  const int nx = fitting(area.width() + d.spacing, px);
  // Rows are capped so that columns times rows stays within kMostCopies.
  const int ny = std::min(fitting(area.height() + d.spacing, py), std::max(1, kMostCopies / nx));
  const double bw = nx * px - d.spacing, bh = ny * py - d.spacing;
  // A grid's x and y shift it by up to half a pitch.
  const Point c{area.centre().x + d.x / 100 * px / 2, area.centre().y + d.y / 100 * py / 2};
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // Copies run left to right, row by row, in a block centred on c.
      const Point at{c.x - bw / 2 + cw / 2 + i * px, c.y - bh / 2 + ch / 2 + j * py};
      f.copies.push_back({copy_frame(art, d.mirror ? -1 : 1, 1, d.rotate, f.scale, at)});
    }
  f.size = std::max(art.w, art.h) * f.scale;
  f.box = {c, bw, bh, d.rotate, px / 200, py / 200, true};
  return f;
}

Frames corner_frames(const ArtGeometry& art, const Decoration& d, const Box& area) {
  Frames f;
  // Corner copies are sized from the unturned larger side, at 45 % of the area's smaller side at
  // size 100.
  f.scale = std::min(area.width(), area.height()) * 0.45 * d.size / 100 / std::max(art.w, art.h);
  const Extents e = rotated(art.w, art.h, d.rotate);
  const double cw = e.w * f.scale, ch = e.h * f.scale;
  // Mirrored so that each faces inwards: top left as drawn, top right mirrored, bottom ones flipped.
  constexpr double kFacing[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (const auto& [sx, sy] : kFacing) {
    // The turned extents place each copy flush in its corner.
    const Point at{sx > 0 ? area.min_x + cw / 2 : area.max_x - cw / 2, sy > 0 ? area.min_y + ch / 2 : area.max_y - ch / 2};
    // The decoration's own mirror is combined with each corner's facing.
    f.copies.push_back({copy_frame(art, (d.mirror ? -1 : 1) * sx, sy, d.rotate, f.scale, at)});
  }
  f.size = std::max(art.w, art.h) * f.scale;
  // Corners cover the whole area and cannot be nudged.
  f.box = {area.centre(), area.width(), area.height(), d.rotate, 0, 0, true};
  return f;
}

Polygon mapped(const Polygon& points, const Affine& m) {
  Polygon out;
  out.reserve(points.size());
  for (const Point& p : points) out.push_back(geometry::apply(m, p));
  return out;
}

Region mapped(const Region& r, const Affine& m) {
  std::vector<Polygon> holes;
  for (const Polygon& h : r.holes) holes.push_back(mapped(h, m));
  return geometry::make_region(mapped(r.outer, m), std::move(holes));
}

// The art's lines and fills on the face, copy by copy; closed lines repeat their first point.
struct OnFace {
  std::vector<Polygon> lines;
  std::vector<Region> fills;
};

void add_line(std::vector<Polygon>& lines, Polygon points, bool closed) {
  // The repeated first point makes the closing segment count in length and in clipping.
  if (closed && !points.empty()) points.push_back(points.front());
  lines.push_back(std::move(points));
}

OnFace copies_on_face(const ArtGeometry& art, const std::vector<Copy>& copies) {
  OnFace out;
  for (const Copy& copy : copies) {
    for (const geometry::Contour& line : art.lines) add_line(out.lines, mapped(line.points, copy.m), line.closed);
    for (const Region& fill : art.fills) out.fills.push_back(mapped(fill, copy.m));
  }
  return out;
}

// Runs without repeated points, the shortest dropped.
std::vector<Polygon> cleaned_runs(std::vector<Polygon> runs) {
  std::vector<Polygon> out;
  for (Polygon& run : runs) {
    Polygon kept;
    for (const Point& p : run)
      if (kept.empty() || geometry::distance(kept.back(), p) > kRepeatedPoint) kept.push_back(p);
    if (kept.size() >= 2 && line_length(kept) >= kShortestRun) out.push_back(std::move(kept));
  }
  return out;
}

double total_area(const std::vector<Region>& regions) {
  double sum = 0;
  for (const Region& r : regions) sum += r.area;
  return sum;
}

void score_marks(OnFace art, const FreeArea& area, Placed& out) {
  std::vector<Polygon> lines = std::move(art.lines);
  // Fills enter the score as their outlines. Uniting them first gives overlapping fills, such as
  // those of neighbouring copies, one outline.
  for (const Region& fill : geometry::unite(art.fills)) {
    add_line(lines, fill.outer, true);
    for (const Polygon& hole : fill.holes) add_line(lines, hole, true);
  }
  double total = 0;
  for (const Polygon& line : lines) total += line_length(line);
  out.score = cleaned_runs(runs_inside(lines, area.pieces));
  double kept = 0;
  for (const Polygon& run : out.score) kept += line_length(run);
  // Kept is length inside over total: 80 mm of 100 mm gives 0.8. With no lines it is 0, which is
  // then refused.
  out.kept = total > 0 ? std::min(1.0, kept / total) : 0;
}

// Lines thickened to the stroke (simplified first) and united with the fills.
std::vector<Region> solid_shapes(const OnFace& art, double stroke) {
  std::vector<Polygon> lines;
  lines.reserve(art.lines.size());
  // The lines are thinned at 0.01 before stroking.
  for (const Polygon& line : art.lines) lines.push_back(simplified(line, 0.01));
  // The stroke is at least 0.2 wide, so the half width is at least 0.1.
  std::vector<Region> shapes = stroked(lines, std::max(0.2, stroke) / 2);
  shapes.insert(shapes.end(), art.fills.begin(), art.fills.end());
  return geometry::unite(shapes);
}

void engrave_marks(const std::vector<Region>& shapes, const FreeArea& area, Placed& out) {
  const double total = total_area(shapes);
  std::vector<Region> kept = geometry::intersect(shapes, area.pieces);
  // The same ratio as for scoring, by area instead of length.
  out.kept = total > 0 ? std::min(1.0, total_area(kept) / total) : 0;
  for (Region& r : kept) {
    // Outer contours and holes go into one flat list, with no record of which hole belongs to
    // which contour.
    out.engrave.push_back(std::move(r.outer));
    for (Polygon& hole : r.holes) out.engrave.push_back(std::move(hole));
  }
}

// Engraved copies: the shapes are built once at the copies' scale and moved into place.
std::vector<Region> engraved_copies(const ArtGeometry& art, const Frames& frames, double stroke) {
  // The shapes are built centred on the origin at the copies' scale, so the stroke width is
  // already in face mm.
  const Affine to_size = geometry::then(geometry::translation(-art.w / 2, -art.h / 2), Affine{frames.scale, 0, 0, frames.scale, 0, 0});
  const std::vector<Region> shapes = solid_shapes(copies_on_face(art, {Copy{to_size}}), stroke);
  // Each copy's frame less the sizing: what moves a built shape into place.
  const Affine from_size = geometry::then(Affine{1 / frames.scale, 0, 0, 1 / frames.scale, 0, 0},
                                geometry::translation(art.w / 2, art.h / 2));
  std::vector<Region> placed;
  for (const Copy& copy : frames.copies) {
    const Affine move = geometry::then(from_size, copy.m);
    for (const Region& shape : shapes) placed.push_back(mapped(shape, move));
  }
  // Uniting only pays when several copies can overlap.
  return frames.copies.size() > 1 ? geometry::unite(placed) : placed;
}

}  // namespace

Placed place_decoration(const Face& face, const Decoration& d, const OrnamentArt& art, double thickness,
                        ArtCache& cache) {
  Placed out;
  FreeArea area = free_area(face, thickness, d.margin);
  if (area.pieces.empty()) {
    out.reason = area.reason;
    return out;
  }
  // The free area's box before any region narrowing: grid sizing and the border's editing box use
  // it.
  const Box whole = area.box;
  // A region narrows the area only for grid layouts.
  if (d.layout == "grid" && d.region) {
    area = within_region(area, *d.region);
    if (area.pieces.empty()) {
      out.reason = area.reason;
      return out;
    }
  }
  const std::shared_ptr<const ArtGeometry> geometry = cache.stretched(art, d.density, d.stretch);
  // The art at this density and stretch draws nothing.
  if (geometry->empty()) {
    out.reason = kNothingToDraw;
    return out;
  }
  if (d.layout == "border") {
    BorderPlacement band = border_placement(face, area, d, *geometry);
    if (!band.reason.empty()) {
      out.reason = band.reason;
      return out;
    }
    out.copies = band.copies;
    out.size = band.size;
    // The border's editing box is the whole free area, with no turn or nudge.
    out.box = {whole.centre(), whole.width(), whole.height(), 0, 0, 0, true};
    OnFace on{std::move(band.lines), std::move(band.fills)};
    if (d.op == "engrave") engrave_marks(solid_shapes(on, d.stroke), area, out);
    else score_marks(std::move(on), area, out);
  } else {
    // Any layout other than grid, corners or border is placed as a single copy.
    const Frames frames = d.layout == "grid"      ? grid_frames(*geometry, d, whole, area.box)
                          : d.layout == "corners" ? corner_frames(*geometry, d, area.box)
                                                  : single_frames(*geometry, d, area.box);
    out.copies = static_cast<int>(frames.copies.size());
    out.size = frames.size;
    out.box = frames.box;
    // Catches zero, negative, infinite or NaN scales, as from an empty area side or art with no
    // size. Copies, size and box are still reported.
    if (!(frames.scale > 0) || !std::isfinite(frames.scale)) {
      out.reason = kNoFreeArea;
      return out;
    }
    // Any op other than engrave scores.
    if (d.op == "engrave") engrave_marks(engraved_copies(*geometry, frames, d.stroke), area, out);
    else score_marks(copies_on_face(*geometry, frames.copies), area, out);
  }
  if (out.kept < kLeastKept) {
    // The percent is rounded to the nearest whole: kept 0.236 reads 24.
    out.reason = "Only " + std::to_string(static_cast<int>(std::floor(out.kept * 100 + 0.5))) +
                 " % of it fits the free area of this surface.";
    out.score.clear();
    out.engrave.clear();
  }
  return out;
}

}  // namespace corvane::hinges

/*
 * Fills a rectangular region with cut-out holes. fretwork places cell centres on a square,
 * offset-row or motif grid centred on the region and gets each cell's holes from cell_shapes or
 * motif_cell. It then either keeps a cell whole when it clears the bounds (or lies in the window),
 * or clips it to the window shrunk by a bar. The tile kind goes instead through tile_fill, which
 * copies a drawn tile over a capped grid, unites and shrinks the copies, and intersects them with
 * the shrunk window. String ids map to the enums through kKinds, whose order must match FretKind.
 * window_shape and shrink_by_half_kerf are standalone geometry helpers.
 */
#include "studio/hinges/fretwork.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/shapes.h"
#include "studio/hinges/motifs.h"
#include "studio/hinges/outline_shapes.h"

namespace corvane::hinges {
namespace {

using geometry::Box;
using geometry::Point;
using geometry::Polygon;
using geometry::Region;

constexpr double kPi = std::numbers::pi;
constexpr double kTileTolerance = 0.01;  // mm

// The motif turned and scaled into its cell: on the offset rows it fits the cell's width and row
// height, on a square grid its larger side is the cell less a bar. A mirrored copy keeps its
// contours' turning sense by reversing their points.
std::vector<Polygon> motif_cell(const FretPattern& pattern, Point c, double pitch, double bar, bool flip_x, bool flip_y) {
  const double turn = pattern.turn * kPi / 180, ct = std::cos(turn), st = std::sin(turn);
  // An empty unit falls back to the heart from motif(). Rotation is about the motif's own origin,
  // before it is measured.
  std::vector<Polygon> turned = pattern.unit.empty() ? motif("heart", 100, 0, 0) : pattern.unit;
  for (Polygon& contour : turned)
    for (Point& q : contour) q = {q.x * ct - q.y * st, q.x * st + q.y * ct};
  const Box box = geometry::box_of(std::span<const Polygon>(turned));
  // A flat or empty motif gives no holes.
  if (!(box.width() > 0) || !(box.height() > 0)) return {};
  // Auto rows are pitch·√3/2 apart, so the motif must fit both the width and that row height, each
  // less a bar. On a square grid, pitch 16, bar 3 and a 100 × 80 box give scale 0.13, a 13 × 10.4
  // mm motif.
  const double scale = pattern.grid == MotifGrid::Auto
                           ? std::min((pitch - bar) / box.width(), (pitch * std::sqrt(3.0) / 2 - bar) / box.height())
                           : (pitch - bar) / std::max(box.width(), box.height());
  // A motif whose larger side would be 1.5 mm or less is dropped.
  if (!(std::max(box.width(), box.height()) * scale > 1.5)) return {};
  const Point mid{(box.min_x + box.max_x) / 2, (box.min_y + box.max_y) / 2};
  const double sx = flip_x ? -scale : scale, sy = flip_y ? -scale : scale;
  for (Polygon& contour : turned) {
    for (Point& q : contour) q = {c.x + (q.x - mid.x) * sx, c.y + (q.y - mid.y) * sy};
    // Mirroring one axis reverses the turning sense. Mirroring both is a half turn, which keeps
    // it.
    if (flip_x != flip_y) std::reverse(contour.begin(), contour.end());
  }
  return turned;
}

bool hex_grid(FretKind kind) {
  return kind == FretKind::Floral || kind == FretKind::Honeycomb || kind == FretKind::Circles ||
         kind == FretKind::Stars || kind == FretKind::Motif;
}

bool in_box(Point q, const Box& b, double grow) {
  return q.x > b.min_x - grow && q.x < b.max_x + grow && q.y > b.min_y - grow && q.y < b.max_y + grow;
}

// Every point at least `bar` inside the bounds, clear of the avoid boxes grown by it, and inside.
bool passes_bounds(const std::vector<Polygon>& shapes, const FretRegion& region, double bar) {
  for (const Polygon& shape : shapes)
    for (Point q : shape) {
      // Only vertices are tested, not the edges between them.
      if (q.x < region.x0 + bar || q.x > region.x1 - bar || q.y < region.y0 + bar || q.y > region.y1 - bar) return false;
      for (const Box& box : region.avoid)
        if (in_box(q, box, bar)) return false;
      if (region.inside && !region.inside(q)) return false;
    }
  return true;
}

// turned drives the woven leaves' alternation. The flips are set only by the mirror grid.
struct Cell {
  Point centre;
  bool turned;
  bool flip_x = false, flip_y = false;
};

// A motif on a square grid of one cell, shifted or mirrored by its grid.
std::vector<Cell> motif_grid_centres(MotifGrid grid, const FretRegion& r, double pitch) {
  const Point mid{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
  // The grid reaches one cell past each half of the bounds. For example, 100 mm at pitch 16 gives
  // ceil(50/16) + 1 = 5, so i runs from −5 to 5, spanning ±80 mm.
  const int cols = static_cast<int>(std::ceil((r.x1 - r.x0) / 2 / pitch)) + 1;
  const int rows = static_cast<int>(std::ceil((r.y1 - r.y0) / 2 / pitch)) + 1;
  std::vector<Cell> cells;
  for (int j = -rows; j <= rows; ++j)
    for (int i = -cols; i <= cols; ++i) {
      // An odd negative index gives −1 mod 2, so the != 0 test marks odd cells on both sides of
      // the middle.
      const bool odd_col = i % 2 != 0, odd_row = j % 2 != 0;
      const double dx = grid == MotifGrid::Brick && odd_row ? pitch / 2 : 0;
      const double dy = grid == MotifGrid::Half && odd_col ? pitch / 2 : 0;
      const bool mirror = grid == MotifGrid::Mirror;
      cells.push_back({{mid.x + i * pitch + dx, mid.y + j * pitch + dy}, false, mirror && odd_col, mirror && odd_row});
    }
  return cells;
}

// Cell centres on the kind's grid, centred on the bounds and one cell beyond them on every side.
std::vector<Cell> cell_centres(const FretPattern& pattern, const FretRegion& r, double pitch) {
  const FretKind kind = pattern.kind;
  // Motifs on any named grid use the one-cell square grid instead.
  if (kind == FretKind::Motif && pattern.grid != MotifGrid::Auto) return motif_grid_centres(pattern.grid, r, pitch);
  const bool hex = hex_grid(kind);
  // Offset rows are pitch·√3/2 apart, and odd rows shift half a pitch, so each centre is pitch
  // from its six neighbours.
  const double row = hex ? pitch * std::sqrt(3.0) / 2 : pitch;
  const Point mid{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
  const int cols = static_cast<int>(std::ceil((r.x1 - r.x0) / 2 / pitch)) + 1;
  const int rows = static_cast<int>(std::ceil((r.y1 - r.y0) / 2 / row)) + 1;
  std::vector<Cell> cells;
  for (int j = -rows; j <= rows; ++j)
    for (int i = -cols; i <= cols; ++i) {
      const double shift = hex && (j % 2 != 0) ? pitch / 2 : 0;
      cells.push_back({{mid.x + i * pitch + shift, mid.y + j * row}, (i + j) % 2 != 0});
      // The lattice's second grid puts a diamond between every four of the first.
      if (kind == FretKind::Lattice) cells.push_back({{mid.x + (i + 0.5) * pitch, mid.y + (j + 0.5) * row}, false});
    }
  return cells;
}

double polygon_area(const Polygon& p) { return std::abs(geometry::signed_area(p)); }

// The window united even-odd (a region's holes come as contours of their own), less the avoid boxes,
// shrunk by a bar.
std::vector<Region> shrunk_window(std::span<const Polygon> shapes, const FretRegion& region, double bar) {
  std::vector<Region> avoid;
  for (const Box& b : region.avoid) avoid.push_back(geometry::make_region(geometry::rectangle(b.min_x, b.min_y, b.width(), b.height())));
  // The order matters. Uniting first lets even-odd form the window's holes, the avoid boxes come
  // out next, and the bar shrink comes last. That keeps the result a bar from the window's edges,
  // its holes and the boxes.
  return geometry::offset(geometry::subtract(geometry::unite(shapes, {.fill = geometry::FillRule::even_odd}), avoid), -bar);
}

// How many tile copies cover the bounds on each side of the centre, one beyond them.
struct TileGrid {
  double w = 0, h = 0;
  int cols = 0, rows = 0;
  std::size_t copies() const { return static_cast<std::size_t>(2 * cols + 1) * static_cast<std::size_t>(2 * rows + 1); }
};

TileGrid tile_grid(const FretRegion& r, double w, double h) {
  return {w, h, static_cast<int>(std::ceil((r.x1 - r.x0) / 2 / w)) + 1, static_cast<int>(std::ceil((r.y1 - r.y0) / 2 / h)) + 1};
}

// The grid for a tile `cell` wide, enlarged while its copies would hold too many points or contours.
TileGrid capped_tile_grid(const FretPattern& pattern, const FretRegion& r) {
  std::size_t points = 0;
  for (const Polygon& contour : pattern.tile.contours) points += contour.size();
  const double contours = static_cast<double>(pattern.tile.contours.size());
  // The first try is a tile cell wide, keeping the tile's aspect ratio.
  TileGrid grid = tile_grid(r, pattern.cell, pattern.cell * pattern.tile.h / pattern.tile.w);
  for (;;) {
    const double copies = static_cast<double>(grid.copies());
    // excess is how far the copies' total points or contours exceed the caps. The copy count falls
    // with the square of the tile's size, so both sides grow by √excess. The loop repeats because
    // tile_grid's ceil can leave too many. For example, 2 000 points × 121 copies gives about
    // 2.02, a growth of about 1.42.
    const double excess = std::max(copies * static_cast<double>(points) / kMaxTilePoints, copies * contours / kMaxTileContours);
    if (!(excess > 1)) return grid;
    const double grow = std::sqrt(excess);
    grid = tile_grid(r, grid.w * grow, grid.h * grow);
  }
}

// Douglas-Peucker on a closed contour: the points that keep it within `tolerance` of where it was.
Polygon simplified(const Polygon& contour, double tolerance) {
  const std::size_t n = contour.size();
  if (n < 4) return contour;
  // Index n stands for point 0 again, so the first span runs all the way round the closed contour.
  std::vector<bool> keep(n + 1, false);
  keep[0] = keep[n] = true;
  auto at = [&](std::size_t i) { return contour[i % n]; };
  std::vector<std::pair<std::size_t, std::size_t>> spans{{0, n}};
  while (!spans.empty()) {
    const auto [from, to] = spans.back();
    spans.pop_back();
    double farthest = 0;
    std::size_t split = from;
    for (std::size_t i = from + 1; i < to; ++i)
      if (const double d = geometry::distance_to_segment(at(i), at(from), at(to)); d > farthest) farthest = d, split = i;
    if (farthest <= tolerance) continue;
    keep[split] = true;
    spans.push_back({from, split});
    spans.push_back({split, to});
  }
  Polygon out;
  // The loop stops before n, which repeats point 0.
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) out.push_back(contour[i]);
  return out;
}

// The tile's contours at the grid's size, each turning the same way and freed of points closer than a
// hundredth of a millimetre to its outline (a traced picture brings far more than a cut can show).
std::vector<Polygon> tile_unit(const FretTile& tile, const TileGrid& grid) {
  // sx and sy map the tile's w × h frame onto the grid's cell, which capped_tile_grid may have
  // enlarged.
  const double sx = grid.w / tile.w, sy = grid.h / tile.h;
  std::vector<Polygon> unit;
  for (const Polygon& contour : tile.contours) {
    if (contour.size() < 3) continue;
    Polygon scaled;
    scaled.reserve(contour.size());
    for (Point q : contour) scaled.push_back({q.x * sx, q.y * sy});
    // Every contour is set to positive signed area, so all copies start with the same turning
    // sense.
    if (geometry::signed_area(scaled) < 0) std::reverse(scaled.begin(), scaled.end());
    unit.push_back(simplified(scaled, kTileTolerance));
  }
  return unit;
}

// Every copy of the tile, mirrored or shifted by the grid.
std::vector<Polygon> tile_copies(const FretPattern& pattern, const FretRegion& r, const TileGrid& grid) {
  const std::vector<Polygon> unit = tile_unit(pattern.tile, grid);
  const Point mid{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
  std::vector<Polygon> copies;
  copies.reserve(grid.copies() * unit.size());
  for (int j = -grid.rows; j <= grid.rows; ++j)
    for (int i = -grid.cols; i <= grid.cols; ++i) {
      const bool odd_col = i % 2 != 0, odd_row = j % 2 != 0;
      const bool flip_x = pattern.grid == MotifGrid::Mirror && odd_col, flip_y = pattern.grid == MotifGrid::Mirror && odd_row;
      // Copy i's frame spans (i − 0.5)·w to (i + 0.5)·w around the middle, so copy 0 is centred on
      // the bounds. Brick shifts odd rows by w/2, and half drops odd columns by h/2.
      const double left = mid.x + (i - 0.5) * grid.w + (pattern.grid == MotifGrid::Brick && odd_row ? grid.w / 2 : 0);
      const double top = mid.y + (j - 0.5) * grid.h + (pattern.grid == MotifGrid::Half && odd_col ? grid.h / 2 : 0);
      for (const Polygon& contour : unit) {
        Polygon copy;
        copy.reserve(contour.size());
        // A mirrored copy flips within its own frame (w − x, h − y), so it still covers its own
        // cell.
        for (Point q : contour) copy.push_back({left + (flip_x ? grid.w - q.x : q.x), top + (flip_y ? grid.h - q.y : q.y)});
        // Single-axis mirrors are reversed to restore the positive turning sense from tile_unit.
        if (flip_x != flip_y) std::reverse(copy.begin(), copy.end());
        copies.push_back(std::move(copy));
      }
    }
  return copies;
}

// The pieces of a cell's shapes inside the shrunk window that are large and thick enough to cut.
void clip_to_window(const std::vector<Polygon>& shapes, const std::vector<Region>& window, const FretRegion& region,
                    double bar, double cell, std::vector<Polygon>& out) {
  for (const Polygon& shape : shapes) {
    const Region subject = geometry::make_region(shape);
    // This is the smallest piece kept. With bar 3 and cell 16 it is max(18, 10.24) = 18 mm². A
    // shape of 20 mm² lowers it to 10, half the shape's own area.
    const double least = std::min(std::max(2 * bar * bar, 0.04 * cell * cell), polygon_area(shape) / 2);
    for (const Region& piece : geometry::intersect(std::span(&subject, 1), window)) {
      // The window was already shrunk by a bar, so the bounds test needs no margin.
      if (piece.area < least || !passes_bounds({piece.outer}, region, 0)) continue;
      // A piece that vanishes when shrunk by 0.3·bar is too thin to cut.
      if (geometry::offset(std::span(&piece, 1), -0.3 * bar).empty()) continue;
      out.push_back(piece.outer);
      out.insert(out.end(), piece.holes.begin(), piece.holes.end());
    }
  }
}

}  // namespace

namespace {

// Each entry's index is its FretKind value, and fret_kind casts the index to the enum.
constexpr FretKindInfo kKinds[] = {
    {"none", "None"},           {"lattice", "Diamond lattice"}, {"floral", "Floral rosettes"},
    {"quatrefoil", "Moroccan quatrefoil"}, {"honeycomb", "Honeycomb"}, {"circles", "Circles"},
    {"stars", "Stars"},         {"leaves", "Woven leaves"},     {"motif", "A motif (yours or from the library)"},
    {"tile", "Your own tile (seamless)"}};

}  // namespace

std::span<const FretKindInfo> fret_kinds() { return kKinds; }

std::string_view fret_kind_label(std::string_view id) {
  for (const FretKindInfo& kind : kKinds)
    if (kind.id == id) return kind.label;
  return {};
}

// The search starts at 1, so "none" and unknown ids both fall through to None.
FretKind fret_kind(std::string_view id) {
  // The kinds' order in kKinds is the enum's.
  for (std::size_t k = 1; k < std::size(kKinds); ++k)
    if (kKinds[k].id == id) return static_cast<FretKind>(k);
  return FretKind::None;
}

MotifGrid motif_grid(std::string_view id) {
  static constexpr std::pair<std::string_view, MotifGrid> kGrids[] = {
      {"square", MotifGrid::Square}, {"brick", MotifGrid::Brick}, {"half", MotifGrid::Half}, {"mirror", MotifGrid::Mirror}};
  for (const auto& [name, grid] : kGrids)
    if (name == id) return grid;
  // "auto" is not listed, so it and unknown ids give Auto.
  return MotifGrid::Auto;
}

std::optional<PetalSize> floral_petal(double room, double bar) {
  // Petal centres sit 0.6·room out, so a half length of at most 0.6·room − 1.6·bar keeps inner
  // tips 1.6·bar from the centre. Neighbouring centres are also 0.6·room apart, and the width gets
  // 0.8 of half of that less a bar. For room 14.5 and bar 3: half length 3.9, half width 2.28.
  const PetalSize petal{std::min(0.38 * room, 0.6 * room - 1.6 * bar),
                        std::min(0.16 * room, 0.8 * std::max(0.0, (0.6 * room - bar) / 2))};
  if (petal.half_width < 0.5 || petal.half_length < 1) return std::nullopt;
  return petal;
}

std::vector<Polygon> cell_shapes(const FretPattern& pattern, Point c, double pitch, double bar, bool turned) {
  // a is half the room a cell leaves after one bar. A circle of radius a, or a hexagon with flats
  // a from its centre, leaves exactly a bar to its neighbours.
  const double a = (pitch - bar) / 2;
  switch (pattern.kind) {
    case FretKind::Lattice: {
      // d is the half diagonal. The second grid's diamond sits half a pitch off on both axes, and
      // the facing edges x + y = d and x + y = pitch − d are (pitch − 2d)/√2 = bar apart. For
      // pitch 16 and bar 3, d ≈ 5.88.
      const double d = (pitch - bar * std::sqrt(2.0)) / 2;
      if (!(d > 0.6)) return {};
      return {{{c.x, c.y - d}, {c.x + d, c.y}, {c.x, c.y + d}, {c.x - d, c.y}}};
    }
    case FretKind::Circles:
      if (!(a > 0.6)) return {};
      return {polar_shape(c, 48, 0, [&](int, double) { return a; })};
    case FretKind::Honeycomb:
      if (!(a > 0.6)) return {};
      // A circumradius of a / cos 30° puts the flat sides a from the centre. Starting at −π/2 puts
      // a point at top and bottom.
      return {polar_shape(c, 6, -kPi / 2, [&](int, double) { return a / std::cos(kPi / 6); })};
    case FretKind::Stars:
      if (!(a > 1)) return {};
      // Twelve points alternating a and 0.48·a make a six-pointed star.
      return {polar_shape(c, 12, -kPi / 2, [&](int k, double) { return k % 2 == 0 ? a : 0.48 * a; })};
    case FretKind::Quatrefoil:
      if (!(a > 1)) return {};
      // The radius swings between 0.6·a and a four times round, giving four lobes.
      return {polar_shape(c, 64, 0, [&](int, double t) { return a * (0.8 + 0.2 * std::cos(4 * t)); })};
    case FretKind::Floral: {
      const std::optional<PetalSize> petal = floral_petal(a, bar);
      if (!petal) return {};
      std::vector<Polygon> petals;
      for (int k = 0; k < 6; ++k) {
        const double t = k * kPi / 3;
        // Six petals sit 60° apart, each centred 0.6·a out and lying along its own angle t.
        const Point at{c.x + 0.6 * a * std::cos(t), c.y + 0.6 * a * std::sin(t)};
        petals.push_back(ellipse_shape(at, petal->half_length, petal->half_width, t, 28));
      }
      return petals;
    }
    case FretKind::Leaves: {
      // The length comes from the room after a bar. Leaves under 1 mm wide (0.38·length) are
      // dropped.
      const double length = (pitch - bar) / 0.69;
      if (0.38 * length < 1) return {};
      return {lens_shape(c, length, 0.38 * length, turned)};
    }
    case FretKind::Motif: return motif_cell(pattern, c, pitch, bar, false, false);
    case FretKind::Tile:
    // Tile holes come from tile_fill, not from single cells.
    case FretKind::None: return {};
  }
  return {};
}

std::vector<Polygon> fretwork(const FretPattern& pattern, const FretRegion& region) {
  const double w = region.x1 - region.x0, h = region.y1 - region.y0;
  // Gives nothing for None, a non-positive or NaN cell, or bounds under 0.6 cell in either
  // direction. The unclamped pattern.cell is used here.
  if (pattern.kind == FretKind::None || !(pattern.cell > 0) || !(w >= 0.6 * pattern.cell) || !(h >= 0.6 * pattern.cell)) return {};
  if (pattern.kind == FretKind::Tile) return tile_fill(pattern, region);
  // The bar is at least 0.5 mm and the cell at least 2.5 bars. Floral rosettes repeat at twice the
  // cell.
  const double bar = std::max(0.5, pattern.bar);
  const double cell = std::max(pattern.cell, 2.5 * bar);
  const double pitch = pattern.kind == FretKind::Floral ? 2 * cell : cell;
  std::vector<Region> window;
  if (!region.window.empty()) {
    window = shrunk_window(region.window, region, bar);
    // If nothing of the window survives the shrink, there are no holes.
    if (window.empty()) return {};
  }
  std::vector<Polygon> holes;
  for (const Cell& cell_at : cell_centres(pattern, region, pitch)) {
    const std::vector<Polygon> shapes =
        pattern.kind == FretKind::Motif
            ? motif_cell(pattern, cell_at.centre, pitch, bar, cell_at.flip_x, cell_at.flip_y)
            : cell_shapes(pattern, cell_at.centre, pitch, bar, cell_at.turned);
    if (shapes.empty()) continue;
    // With no window, or when cells must stay whole, each cell is all or nothing. Its shapes need
    // a bar's margin from the bounds, or none inside an already shrunk window. With a window,
    // every vertex must lie in some window region.
    if (region.window.empty() || pattern.whole) {
      if (!passes_bounds(shapes, region, region.window.empty() ? bar : 0)) continue;
      const bool in_window = std::all_of(shapes.begin(), shapes.end(), [&](const Polygon& s) {
        return std::all_of(s.begin(), s.end(), [&](Point q) {
          return window.empty() || std::any_of(window.begin(), window.end(), [&](const Region& r) { return geometry::point_in_region(q, r); });
        });
      });
      if (in_window) holes.insert(holes.end(), shapes.begin(), shapes.end());
      continue;
    }
    // Otherwise the cell's shapes are cut at the window's edge.
    clip_to_window(shapes, window, region, bar, cell, holes);
  }
  return holes;
}

std::vector<Polygon> tile_fill(const FretPattern& pattern, const FretRegion& region) {
  const FretTile& tile = pattern.tile;
  // An empty tile, a flat frame or a non-positive cell gives nothing.
  if (tile.contours.empty() || !(tile.w > 0) || !(tile.h > 0) || !(pattern.cell > 0)) return {};
  if (!(region.x1 > region.x0) || !(region.y1 > region.y0)) return {};
  const double bar = std::max(0.5, pattern.bar);
  const std::vector<Polygon> copies = tile_copies(pattern, region, capped_tile_grid(pattern, region));
  // Uniting joins shapes that meet across a seam. Shrinking by half a bar then leaves a full bar
  // between shapes that had touched.
  const std::vector<Region> joined = geometry::offset(geometry::unite(std::span(copies)), -bar / 2);
  const std::vector<Polygon> bounds{geometry::rectangle(region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0)};
  // With no window, the bounds rectangle is used and shrunk by a bar like any window.
  const std::vector<Region> window = shrunk_window(region.window.empty() ? std::span(bounds) : std::span(region.window), region, bar);
  std::vector<Polygon> holes;
  for (const Region& piece : geometry::intersect(joined, window)) {
    // Pieces under 2·bar² are dropped, as are pieces with a vertex outside the bounds, in an avoid
    // box or failing the inside test.
    if (piece.area < 2 * bar * bar || !passes_bounds({piece.outer}, region, 0)) continue;
    holes.push_back(piece.outer);
    holes.insert(holes.end(), piece.holes.begin(), piece.holes.end());
  }
  return holes;
}

std::optional<Polygon> window_shape(std::string_view kind, double cx, double cy, double size) {
  const double t = size / 2;
  const Point c{cx, cy};
  // t is half the size. The circle has 72 sides. The hexagon's first vertex at 30° puts points at
  // top and bottom.
  if (kind == "circle") return polar_shape(c, 72, 0, [&](int, double) { return t; });
  if (kind == "hexagon") return polar_shape(c, 6, kPi / 6, [&](int, double) { return t; });
  // The diamond is 1.5·t wide and 2·t tall.
  if (kind == "diamond") return Polygon{{cx, cy - t}, {cx + 0.75 * t, cy}, {cx, cy + t}, {cx - 0.75 * t, cy}};
  if (kind == "star") {
    Polygon star;
    for (int k = 0; k < 10; ++k) {
      const double angle = (-90 + 36 * k) * kPi / 180, r = k % 2 == 0 ? t : 0.45 * t;
      // Ten points from −90° alternate t and 0.45·t. The 0.06·t shift moves the five-pointed star
      // slightly toward larger y.
      star.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle) + 0.06 * t});
    }
    return star;
  }
  if (kind == "heart") {
    Polygon heart;
    // The parametric heart curve spans x from −16 to 16, so s = size/34 makes it about 0.94 of
    // size wide.
    const double s = size / 34;
    for (int k = 0; k < 96; ++k) {
      const double th = 2 * kPi * k / 96;
      const double x = 16 * std::pow(std::sin(th), 3);
      const double y = 13 * std::cos(th) - 5 * std::cos(2 * th) - 2 * std::cos(3 * th) - std::cos(4 * th);
      // y is negated so the lobes get the smaller y. The +2.5 centres the curve's y range, about
      // −17 to 12, on cy.
      heart.push_back({cx + x * s, cy - (y + 2.5) * s});
    }
    return heart;
  }
  // Unknown kinds, "full" included, give nothing.
  return std::nullopt;
}

Polygon shrink_by_half_kerf(const Polygon& hole, double kx, double ky) {
  const std::size_t n = hole.size();
  // Under three points there is no edge to move.
  if (n < 3) return hole;
  // Inward normals: to the left of each edge when the contour's signed area is positive.
  const double turn = geometry::signed_area(hole) > 0 ? 1 : -1;
  std::vector<Point> normal(n);
  std::vector<double> move(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = hole[i], b = hole[(i + 1) % n];
    const double len = geometry::distance(a, b);
    // A zero-length edge gets a zero normal and so does not move.
    normal[i] = len > 0 ? Point{-turn * (b.y - a.y) / len, turn * (b.x - a.x) / len} : Point{0, 0};
    // Each edge moves half the kerf seen along its normal: a vertical edge kx/2, a horizontal one
    // ky/2. With kx 0.2 and ky 0.1, a 45° edge moves 0.5·√(0.02 + 0.005) ≈ 0.079.
    move[i] = 0.5 * std::hypot(normal[i].x * kx, normal[i].y * ky);
  }
  Polygon out(n);
  for (std::size_t j = 0; j < n; ++j) {
    // Vertex j joins edge i, which ends at j, and edge j, which starts there.
    const std::size_t i = (j + n - 1) % n;
    const Point p = hole[j];
    const Point a{p.x + normal[i].x * move[i], p.y + normal[i].y * move[i]};  // on the moved edge before
    const Point b{p.x + normal[j].x * move[j], p.y + normal[j].y * move[j]};  // on the moved edge after
    const double cross = normal[i].x * normal[j].y - normal[i].y * normal[j].x;
    // Parallel edges, or one of zero length, have no corner to find, so the vertex just moves with
    // edge j.
    if (std::abs(cross) < 1e-12) {
      out[j] = b;
      continue;
    }
    // Solve a + s·tangent_i = b + u·tangent_j, tangents perpendicular to the normals.
    const Point ti{-normal[i].y, normal[i].x}, tj{-normal[j].y, normal[j].x};
    // s comes from two 2-D cross products, cross(b − a, tj) / cross(ti, tj).
    const double s = ((b.x - a.x) * tj.y - (b.y - a.y) * tj.x) / (ti.x * tj.y - ti.y * tj.x);
    out[j] = {a.x + s * ti.x, a.y + s * ti.y};
  }
  return out;
}

}  // namespace corvane::hinges

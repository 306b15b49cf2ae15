/*
 * Places parts on sheets by rasterising each part once per allowed turn into column spans on a
 * square grid, then packing them largest first. nest_parts checks the settings and derives the
 * cell size, grid extent and growth. It rasterises every part, letting identical shapes share
 * rasters, and sorts the parts by their smallest cell count. It then tries each part on the open
 * sheets in order, opening a new sheet when none takes it. On each sheet OccupancyGrid keeps
 * per-cell free runs that find and place read and update together. A part that fits no empty sheet
 * gets an oversize sheet of its own at the end.
 */
#include "studio/fabrication/nesting/nesting.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "studio/document/geometry/clipping.h"

namespace corvane::nesting {

namespace {

// The default cell gives a w x h sheet about this many cells: a 600 x 400 sheet gives sqrt(240000
// / 400000) = 0.77, which is then raised to the minimum cell of 1.
constexpr double kCellsPerSheet = 400'000;
// Beyond this many rows a raster's cells are estimated from its area instead of counted row by row.
constexpr int kMaxCountedRows = 1'000'000;

// One non-horizontal ring segment, from (x0, y0) to (x1, y1) in ring order.
struct Edge {
  double x0, y0, x1, y1;
};

std::vector<Polygon> turned(const std::vector<Polygon>& rings, double angle) {
  std::vector<Polygon> result;
  result.reserve(rings.size());
  for (const Polygon& ring : rings) {
    Polygon out;
    out.reserve(ring.size());
    for (const Point& p : ring) out.push_back(turn_point(p, angle));
    result.push_back(std::move(out));
  }
  return result;
}

// Outer rings and holes give edges alike, so a hole's crossings split a scan line's inside spans
// when scan_row pairs the sorted crossings.
std::vector<Edge> edges_of(const std::vector<geometry::Region>& regions) {
  std::vector<Edge> edges;
  auto add = [&](const Polygon& ring) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Point& a = ring[i];
      // Wraps to index 0 so the closing edge of the ring is included.
      const Point& b = ring[(i + 1) % ring.size()];
      // Horizontal edges never cross a scan line and would divide by zero in scan_row's
      // interpolation.
      if (a.y != b.y) edges.push_back({a.x, a.y, b.x, b.y});
    }
  };
  for (const geometry::Region& region : regions) {
    add(region.outer);
    for (const Polygon& hole : region.holes) add(hole);
  }
  // By lowest y, so each scan line only looks at the edges that can cross it.
  std::sort(edges.begin(), edges.end(),
            [](const Edge& a, const Edge& b) { return std::min(a.y0, a.y1) < std::min(b.y0, b.y1); });
  return edges;
}

// Spans of one scan line: the columns whose centres lie between pairs of crossings.
void scan_row(const std::vector<Edge>& edges, double y, const PartRaster& raster, double cell,
              std::vector<double>& crossings, std::vector<std::array<int, 2>>& spans) {
  crossings.clear();
  for (const Edge& edge : edges) {
    // The edges are sorted by lowest y, so once one starts below y every later one does too.
    if (std::min(edge.y0, edge.y1) > y) break;
    // Half-open test: an edge counts only when exactly one end lies below y, so a vertex shared by
    // two edges is crossed once.
    if ((edge.y0 > y) == (edge.y1 > y)) continue;
    crossings.push_back(edge.x0 + (y - edge.y0) * (edge.x1 - edge.x0) / (edge.y1 - edge.y0));
  }
  std::sort(crossings.begin(), crossings.end());
  spans.clear();
  // Crossings pair as (0,1), (2,3)…; a lone trailing crossing is ignored.
  for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
    // Column c has its centre at gx + (c + 0.5) * cell. With gx 0, cell 1 and crossings 0.75 and
    // 3.2, first = ceil(0.25) = 1 and last = floor(2.7) = 2: columns 1 and 2, centres 1.5 and 2.5,
    // both inside. Both ends are clamped to the raster.
    int first = std::max(0, static_cast<int>(std::ceil((crossings[i] - raster.gx) / cell - 0.5)));
    int last = std::min(raster.cw - 1, static_cast<int>(std::floor((crossings[i + 1] - raster.gx) / cell - 0.5)));
    // A span too narrow to hold any column centre adds nothing.
    if (first > last) continue;
    // The spans come in ascending order, so one that touches or overlaps the previous span is
    // merged into it, keeping each row's spans disjoint.
    if (!spans.empty() && first <= spans.back()[1] + 1)
      spans.back()[1] = std::max(spans.back()[1], last);
    else
      spans.push_back({first, last});
  }
}

// Exact equality: 90.0 is allowed only if 90.0 itself is in the list.
bool allows(const std::vector<double>& angles, double angle) {
  return std::find(angles.begin(), angles.end(), angle) != angles.end();
}

// Box of the turned outline rings only, without holes or growth.
geometry::Box turned_box(const NestPart& part, double angle) {
  geometry::Box box;
  for (const Polygon& ring : part.outline)
    for (const Point& p : ring) box.add(turn_point(p, angle));
  return box;
}

// The sheet of its own that a part too big for the normal sheets gets: of 0 and 90 degrees those it
// allows, the turn with the smaller box (0 on equal areas).
NestSheet oversize_sheet(const NestPart& part, const std::vector<double>& angles, double margin) {
  std::vector<double> candidates;
  for (double angle : {0.0, 90.0})
    if (allows(angles, angle)) candidates.push_back(angle);
  // When neither 0 nor 90 is allowed, the first allowed angle is used; distinct_angles never
  // returns an empty list.
  if (candidates.empty()) candidates.push_back(angles.front());
  double best_angle = candidates.front();
  geometry::Box best = turned_box(part, best_angle);
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    geometry::Box box = turned_box(part, candidates[i]);
    // Strictly smaller, so on equal areas the earlier candidate, 0, stays.
    if (box.width() * box.height() < best.width() * best.height()) {
      best = box;
      best_angle = candidates[i];
    }
  }
  NestSheet sheet;
  sheet.w = best.width() + 2 * margin;
  sheet.h = best.height() + 2 * margin;
  sheet.oversize = true;
  // Shifts the turned box's lowest corner to (margin, margin).
  sheet.items.push_back({part.id, best_angle, margin - best.min_x, margin - best.min_y});
  return sheet;
}

// Any NaN or infinity rejects the request; the cell is checked only when one is given.
bool finite_sheet(const NestSpec& settings) {
  return std::isfinite(settings.w) && std::isfinite(settings.h) && std::isfinite(settings.margin) && std::isfinite(settings.gap) &&
         (!settings.cell || std::isfinite(*settings.cell));
}

// Example: length 100, margin 5, gap 0, cell 1 gives floor(90) = 90 columns. The gap is added once
// because the grid starts gap / 2 inside the margin. Zero or negative counts give 0, and the count
// is capped at 1e9 to fit an int.
int grid_extent(double length, double margin, double gap, double cell) {
  double count = std::floor((length - 2 * margin + gap) / cell);
  return count > 0 ? static_cast<int>(std::min(count, 1e9)) : 0;
}

// size is the smallest cell count among the part's rasters and serves as its sort key; part points
// into the caller's parts vector.
struct PreparedPart {
  const NestPart* part = nullptr;
  std::vector<double> angles;
  std::vector<PartRaster> rasters;
  std::int64_t size = 0;
};

}  // namespace

std::vector<double> distinct_angles(const std::vector<double>& angles) {
  std::vector<double> result;
  for (double angle : angles)
    if (std::isfinite(angle) && std::find(result.begin(), result.end(), angle) == result.end()) result.push_back(angle);
  if (result.empty()) result.push_back(0);
  return result;
}

std::vector<geometry::Region> turned_regions(const NestPart& part, double angle) {
  std::vector<geometry::Region> solid = geometry::unite(std::span<const Polygon>(turned(part.outline, angle)));
  // No holes, or nothing solid to cut, leaves the united outline as is.
  if (part.holes.empty() || solid.empty()) return solid;
  std::vector<Polygon> holes = turned(part.holes, angle);
  std::vector<geometry::Region> cut = geometry::unite(std::span<const Polygon>(holes), {geometry::FillRule::even_odd});
  return geometry::subtract(solid, cut);
}

Point turn_point(Point p, double angle) {
  // Quarter turns are answered exactly by swapping and negating. For example -90 gives fmod -90,
  // which becomes 270 and returns (y, -x). Other angles go through cos and sin of the original
  // angle.
  double turns = std::fmod(angle, 360.0);
  if (turns < 0) turns += 360;
  if (turns == 0) return p;
  if (turns == 90) return {-p.y, p.x};
  if (turns == 180) return {-p.x, -p.y};
  if (turns == 270) return {p.y, -p.x};
  double a = angle * std::numbers::pi / 180;
  double c = std::cos(a), s = std::sin(a);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

double cell_size(const NestSpec& settings) {
  double cell = settings.cell && *settings.cell > 0 ? *settings.cell : std::max(1.0, std::sqrt(settings.w * settings.h / kCellsPerSheet));
  double usable_w = std::max(0.0, settings.w - 2 * settings.margin + settings.gap);
  double usable_h = std::max(0.0, settings.h - 2 * settings.margin + settings.gap);
  // A grid beyond kMaxGridCells raises the cell to the size that just reaches the cap, widened by
  // 1.0001. Example: a usable 1000 x 1000 with cell 0.1 gives 1e8 cells, so the cell becomes
  // sqrt(1e6 / 4e6) * 1.0001 = 0.50005.
  if (usable_w * usable_h / (cell * cell) > static_cast<double>(kMaxGridCells))
    cell = std::sqrt(usable_w * usable_h / static_cast<double>(kMaxGridCells)) * 1.0001;
  return cell;
}

std::optional<PartRaster> rasterize_part(const NestPart& part, double angle, double growth, double cell,
                                         int max_cols, int max_rows) {
  std::vector<Polygon> outline = turned(part.outline, angle);
  geometry::Box box = geometry::box_of(std::span<const Polygon>(outline));
  if (box.empty()) return std::nullopt;
  std::vector<geometry::Region> regions = turned_regions(part, angle);
  // Growth is applied to the united, hole-cut area, so holes shrink by the same amount.
  if (growth > 0) regions = geometry::offset(regions, growth, {geometry::JoinStyle::round, 4, 0.02});
  if (regions.empty()) return std::nullopt;
  geometry::Box grown = geometry::box_of(std::span<const geometry::Region>(regions));
  // The grown box is widened to cover hole rings as well.
  for (const geometry::Region& region : regions)
    for (const Polygon& hole : region.holes) grown.add(geometry::box_of(std::span<const Point>(hole)));

  PartRaster raster;
  raster.angle = angle;
  raster.gx = grown.min_x;
  raster.gy = grown.min_y;
  // At least one column, and capped at 2e9 so the cast to int stays in range.
  raster.cw = static_cast<int>(std::max(1.0, std::min(std::ceil((grown.max_x - grown.min_x) / cell), 2e9)));
  raster.ch = static_cast<int>(std::max(1.0, std::min(std::ceil((grown.max_y - grown.min_y) / cell), 2e9)));
  raster.bx0 = box.min_x;
  raster.by0 = box.min_y;
  raster.bw = box.width();
  raster.bh = box.height();

  // Rows are only stored when the raster could fit the grid.
  bool keep_rows = raster.cw <= max_cols && raster.ch <= max_rows;
  // An unplaceable raster with more than kMaxCountedRows rows gets its cells estimated as area /
  // cell², with no rows scanned.
  if (!keep_rows && raster.ch > kMaxCountedRows) {
    double area = 0;
    for (const geometry::Region& region : regions) area += region.area;
    raster.cells = static_cast<std::int64_t>(area / (cell * cell));
    return raster;
  }
  std::vector<Edge> edges = edges_of(regions);
  std::vector<double> crossings;
  std::vector<std::array<int, 2>> spans;
  if (keep_rows) raster.rows.resize(std::size_t(raster.ch));
  for (int r = 0; r < raster.ch; ++r) {
    // Each row is sampled at its centre line.
    double y = raster.gy + (r + 0.5) * cell;
    scan_row(edges, y, raster, cell, crossings, spans);
    // Cells are counted even when the rows are not kept, since the count orders the parts.
    for (const auto& span : spans) raster.cells += span[1] - span[0] + 1;
    if (keep_rows) raster.rows[std::size_t(r)] = spans;
  }
  return raster;
}

// An empty row's run at column c is columns - c: the first column holds the full width and the
// last holds 1.
OccupancyGrid::OccupancyGrid(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      free_(std::size_t(columns) * std::size_t(rows)),
      longest_(std::size_t(rows), std::uint32_t(columns)) {
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < columns; ++col) free_[std::size_t(row) * columns + col] = std::uint32_t(columns - col);
}

std::optional<OccupancyGrid::Cell> OccupancyGrid::find(const PartRaster& raster, std::int64_t below) const {
  // A raster whose rows were not kept cannot be placed.
  if (raster.cw > columns_ || raster.ch > rows_ || raster.rows.empty()) return std::nullopt;
  // The widest span of each raster row: a grid row whose longest run is shorter cannot take it.
  std::vector<std::uint32_t> widest(std::size_t(raster.ch), 0);
  for (int r = 0; r < raster.ch; ++r)
    for (const auto& span : raster.rows[std::size_t(r)])
      widest[std::size_t(r)] = std::max(widest[std::size_t(r)], std::uint32_t(span[1] - span[0] + 1));
  // Spans are checked starting with the row that blocked last: which span blocks changes how far x
  // jumps, never whether a position fits, so the first fitting position stays the same.
  int first_row = 0;
  // Tries rows top to bottom and columns left to right, so the first hit is the lowest row-major
  // position.
  for (int y = 0; y + raster.ch <= rows_; ++y) {
    // Every position at this y scores at least (y + ch) x columns, so once that reaches below, no
    // later row can do better.
    if (std::int64_t(y + raster.ch) * columns_ >= below) break;
    bool row_blocked = false;
    // A grid row whose longest run is shorter than the matching raster row's widest span rules out
    // every x at this y.
    for (int r = 0; r < raster.ch && !row_blocked; ++r) row_blocked = longest_[std::size_t(y + r)] < widest[std::size_t(r)];
    if (row_blocked) continue;
    int x = 0;
    while (x + raster.cw <= columns_) {
      bool fits = true;
      for (int k = 0; k < raster.ch && fits; ++k) {
        int r = (first_row + k) % raster.ch;
        const std::uint32_t* row = &free_[std::size_t(y + r) * columns_ + x];
        for (const auto& span : raster.rows[std::size_t(r)]) {
          std::uint32_t run = row[span[0]];
          if (run < std::uint32_t(span[1] - span[0] + 1)) {
            // The run at the span's start ends run cells to the right, at an occupied cell. Moving
            // x by run + 1 puts the span's start just past that cell; any smaller shift would
            // still cover it.
            x += int(run) + 1;
            fits = false;
            first_row = r;
            break;
          }
        }
      }
      if (fits) {
        // Within a row the score grows with x, so a fit at or past below is rejected.
        if (std::int64_t(y + raster.ch) * columns_ + x >= below) break;
        return Cell{x, y};
      }
    }
  }
  return std::nullopt;
}

void OccupancyGrid::place(const PartRaster& raster, Cell at) {
  for (int r = 0; r < raster.ch; ++r) {
    const auto& spans = raster.rows[std::size_t(r)];
    // An empty raster row leaves the grid row, and its longest run, unchanged.
    if (spans.empty()) continue;
    std::uint32_t* row = &free_[std::size_t(at.y + r) * columns_];
    for (const auto& span : spans)
      for (int c = at.x + span[0]; c <= at.x + span[1]; ++c) row[c] = 0;
    // Runs are rebuilt right to left, from just past the raster's right edge (a run that did not
    // change) back to column 0, because runs that began left of the part used to reach into it.
    for (int c = std::min(columns_ - 1, at.x + raster.cw); c >= 0; --c) {
      if (row[c] == 0) continue;
      // The last column's run is 1; every other run is one more than its right neighbour's.
      row[c] = c == columns_ - 1 ? 1 : row[c + 1] + 1;
    }
    longest_[std::size_t(at.y + r)] = *std::max_element(row, row + columns_);
  }
}

bool natural_less(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t ie = i, je = j;
      while (ie < a.size() && digit(a[ie])) ++ie;
      while (je < b.size() && digit(b[je])) ++je;
      // Leading zeros are skipped but one digit is always kept, so "000" compares as "0".
      std::size_t is = i, js = j;
      while (is + 1 < ie && a[is] == '0') ++is;
      while (js + 1 < je && b[js] == '0') ++js;
      std::string_view da(a.data() + is, ie - is), db(b.data() + js, je - js);
      // With zeros stripped, a longer digit run is a larger number: "a9" < "a10" because 1 < 2
      // digits.
      if (da.size() != db.size()) return da.size() < db.size();
      if (da != db) return da < db;
      i = ie;
      j = je;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // When one string is a prefix of the other under this order, the shorter remainder comes first.
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  // Strings equal under this order, such as "02" and "2", fall back to plain comparison, so "02" <
  // "2".
  return a < b;
}

NestOutcome nest_parts(const std::vector<NestPart>& parts, const NestSpec& settings, const NestProgress& progress,
                       std::stop_token stop) {
  NestOutcome outcome;
  if (!finite_sheet(settings)) {
    outcome.status = NestStatus::invalid;
    outcome.message = "Use finite numbers for the sheet size, margin, gap and cell of a nesting.";
    return outcome;
  }
  // A cancelled outcome carries no partial result.
  auto cancelled = [&] {
    outcome.status = NestStatus::cancelled;
    outcome.message = "The nesting was stopped.";
    outcome.result = {};
    return outcome;
  };
  const double cell = cell_size(settings);
  const int columns = grid_extent(settings.w, settings.margin, settings.gap, cell);
  const int rows = grid_extent(settings.h, settings.margin, settings.gap, cell);
  // Half the gap on each part leaves a full gap between neighbours, plus 0.75 cell. With gap 0 and
  // cell 1, a part at column 0 lands at margin + 0.75.
  const double growth = settings.gap / 2 + 0.75 * cell;
  const int total = 2 * static_cast<int>(parts.size());

  std::vector<PreparedPart> prepared;
  prepared.reserve(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (stop.stop_requested()) return cancelled();
    if (progress) progress(static_cast<int>(i), total);
    // Holds the part, its allowed angles, its rasters (still empty) and a size of 0.
    PreparedPart entry{&parts[i], distinct_angles(parts[i].angles), {}, 0};
    // Copies of one shape (a design's copies, an order's repeats) share their rasters.
    const PreparedPart* twin = nullptr;
    // A linear search over earlier parts, matching by identical angle lists and exactly equal
    // rings.
    for (const PreparedPart& earlier : prepared)
      if (earlier.angles == entry.angles && earlier.part->outline == parts[i].outline &&
          earlier.part->holes == parts[i].holes) {
        twin = &earlier;
        break;
      }
    if (twin) {
      entry.rasters = twin->rasters;
    } else {
      for (double angle : entry.angles)
        if (auto raster = rasterize_part(parts[i], angle, growth, cell, columns, rows))
          entry.rasters.push_back(std::move(*raster));
    }
    // A part without rasters keeps size 0 and sorts last.
    if (!entry.rasters.empty()) {
      entry.size = entry.rasters.front().cells;
      for (const PartRaster& raster : entry.rasters) entry.size = std::min(entry.size, raster.cells);
    }
    prepared.push_back(std::move(entry));
  }
  // Larger parts first; equal sizes go by natural id order, so ids unique within a request give a
  // fixed order.
  std::stable_sort(prepared.begin(), prepared.end(), [](const PreparedPart& a, const PreparedPart& b) {
    if (a.size != b.size) return a.size > b.size;
    return natural_less(a.part->id, b.part->id);
  });

  // Grid column 0 starts gap / 2 inside the margin, matching the gap / 2 the rasters were grown
  // by.
  const double origin = settings.margin - settings.gap / 2;
  const std::int64_t grid_cells = std::int64_t(columns) * rows;
  std::vector<OccupancyGrid> grids;
  std::vector<NestSheet> sheets;
  std::vector<const PreparedPart*> too_big;
  NestResult& result = outcome.result;
  for (std::size_t k = 0; k < prepared.size(); ++k) {
    if (stop.stop_requested()) return cancelled();
    if (progress) progress(static_cast<int>(parts.size() + k), total);
    const PreparedPart& part = prepared[k];
    if (part.rasters.empty()) {
      result.empty.push_back(part.part->id);
      continue;
    }
    // A part with no raster that fits an empty grid goes straight to its own oversize sheet.
    bool fits_empty = std::any_of(part.rasters.begin(), part.rasters.end(),
                                  [&](const PartRaster& r) { return r.cw <= columns && r.ch <= rows; });
    if (!fits_empty) {
      too_big.push_back(&part);
      continue;
    }
    // The loop runs one past the open sheets; that last pass opens a fresh sheet.
    for (std::size_t s = 0; s <= grids.size(); ++s) {
      const bool fresh = s == grids.size();
      if (fresh) {
        // The check runs before the new grid is allocated, so the total never exceeds
        // kMaxTotalCells.
        if (std::int64_t(grids.size() + 1) * grid_cells > kMaxTotalCells) {
          outcome.status = NestStatus::too_large;
          outcome.message = "This nesting needs more sheets than can be held at once. Nest fewer parts at a time.";
          outcome.result = {};
          return outcome;
        }
        grids.emplace_back(columns, rows);
        sheets.push_back({settings.w, settings.h, false, {}});
      }
      const PartRaster* best = nullptr;
      OccupancyGrid::Cell best_cell;
      std::int64_t best_score = 0;
      for (const PartRaster& raster : part.rasters) {
        // Once one raster has fitted, later ones only look for a strictly lower score than it.
        auto found = grids[s].find(raster, best ? best_score : std::numeric_limits<std::int64_t>::max());
        if (!found) continue;
        // Score is the raster's bottom row times the columns, plus x, so lower-ending placements
        // win.
        std::int64_t score = std::int64_t(found->y + raster.ch) * columns + found->x;
        if (!best || score < best_score) {
          best = &raster;
          best_cell = *found;
          best_score = score;
        }
      }
      if (!best) {
        // No raster fits this sheet: try the next one, or the fresh sheet.
        if (!fresh) continue;
        too_big.push_back(&part);  // a raster without a single cell cannot take a place anywhere
        break;
      }
      grids[s].place(*best, best_cell);
      // The grid cell maps to sheet coordinates, and gx, gy are subtracted because the item moves
      // the part's own origin.
      sheets[s].items.push_back({part.part->id, best->angle, origin + best_cell.x * cell - best->gx,
                                 origin + best_cell.y * cell - best->gy});
      break;
    }
  }
  result.sheets = std::move(sheets);
  // Oversize sheets follow the normal ones, in the order their parts were met.
  for (const PreparedPart* part : too_big) {
    result.tooBig.push_back(part->part->id);
    result.sheets.push_back(oversize_sheet(*part->part, part->angles, settings.margin));
  }
  return outcome;
}

}  // namespace corvane::nesting

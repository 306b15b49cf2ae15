#pragma once
// Nesting by outline: every part is rasterised once per allowed turn into row spans on a square
// grid, and the parts are placed largest first at the first free grid position, sheet after sheet.
// Lengths in millimetres, angles in degrees, y downwards.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "studio/document/geometry/polygon.h"

namespace corvane::nesting {

using geometry::Point;
using geometry::Polygon;

struct NestPart {
  std::string id;  // unique within a request
  // Outer rings, combined non-zero: a ring lying inside another one of this list is a separate blank
  // (nested blanks), never a hole, so nothing is placed on it.
  std::vector<Polygon> outline;
  // The part's own holes, combined even-odd and cut out of the outline; other parts may land in them.
  std::vector<Polygon> holes;
  std::vector<double> angles;  // empty means [0]; repeats are tried once
};

struct NestSpec {
  double w = 0, h = 0;
  double margin = 0;
  double gap = 0;
  std::optional<double> cell;  // worked out from the sheet size when absent
};

struct NestItem {
  std::string id;
  double angle = 0;
  double x = 0, y = 0;  // the part turned about its own origin, then moved by (x, y)
};

struct NestSheet {
  double w = 0, h = 0;
  bool oversize = false;
  std::vector<NestItem> items;
};

struct NestResult {
  std::vector<NestSheet> sheets;    // normal sheets in opening order, then one per tooBig part
  std::vector<std::string> tooBig;  // fit no sheet at any allowed angle
  std::vector<std::string> empty;   // no area at any angle: neither placed nor too big
};

enum class NestStatus { ok, cancelled, too_large, invalid };

struct NestOutcome {
  NestStatus status = NestStatus::ok;
  NestResult result;    // only with status ok
  std::string message;  // one sentence when not ok
  bool stopped = false;  // a search ended early by its stop token; `result` is the best found so far
};

// One part at one angle on the grid.
struct PartRaster {
  double angle = 0;
  double gx = 0, gy = 0;  // lowest corner of the grown, turned outline: column 0 and row 0
  int cw = 1, ch = 1;
  std::vector<std::vector<std::array<int, 2>>> rows;  // [first, last] column spans, ascending
  std::int64_t cells = 0;
  double bx0 = 0, by0 = 0, bw = 0, bh = 0;  // turned outline before growing
};

// Grid cell size for a sheet: the given one, else max(1, sqrt(w * h / 400000)); raised when a given
// cell would make a grid beyond kMaxGridCells.
double cell_size(const NestSpec& settings);

inline constexpr std::int64_t kMaxGridCells = 4'000'000;  // per sheet
// Over all sheets of one request (4 bytes a cell): a request beyond it fails instead of exhausting memory.
inline constexpr std::int64_t kMaxTotalCells = 64'000'000;

// Turns the rings about the origin by `angle`, grows them by `growth` and rasterises them. Nothing
// when the outline has no area. Rows are only filled when the raster fits within max_cols x
// max_rows (a raster larger than the grid cannot be placed, so its spans are never needed).
std::optional<PartRaster> rasterize_part(const NestPart& part, double angle, double growth, double cell,
                                         int max_cols, int max_rows);

// free[row][col]: consecutive free cells from col rightward (0 when occupied).
class OccupancyGrid {
 public:
  OccupancyGrid(int columns, int rows);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  std::uint32_t free_run(int col, int row) const { return free_[std::size_t(row) * columns_ + col]; }

  struct Cell {
    int x = 0, y = 0;
  };
  // The first position in row-major order where the raster fits. With `below`, only positions whose
  // score (y + ch) x columns + x is below it are looked for (a better place than one already found).
  std::optional<Cell> find(const PartRaster& raster,
                           std::int64_t below = std::numeric_limits<std::int64_t>::max()) const;
  void place(const PartRaster& raster, Cell at);

 private:
  int columns_ = 0;
  int rows_ = 0;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> longest_;  // per row: its longest free run, so full rows are skipped at once
};

// Called with (done, total), total = 2 x parts: once per part while rasterising, once while placing.
using NestProgress = std::function<void(int done, int total)>;

// The whole nesting, synchronously. Stops early (status cancelled) once `stop` is requested.
NestOutcome nest_parts(const std::vector<NestPart>& parts, const NestSpec& settings, const NestProgress& progress = {},
                       std::stop_token stop = {});

// The part's area at this turn: its outer rings united non-zero, its own holes cut out.
std::vector<geometry::Region> turned_regions(const NestPart& part, double angle);

// The distinct finite angles of a list, in order; [0] when none.
std::vector<double> distinct_angles(const std::vector<double>& angles);

// A nesting method as the cache runs it: the grid's nest_parts, or the tighter search.
using Nester = std::function<NestOutcome(const std::vector<NestPart>& parts, const NestSpec& settings)>;

// Orders ids with runs of digits compared by their value ("0002" < "0010", "a9" < "a10").
bool natural_less(const std::string& a, const std::string& b);

// The outline of a part turned by `angle` degrees about its origin (quarter turns exact).
Point turn_point(Point p, double angle);

}  // namespace corvane::nesting

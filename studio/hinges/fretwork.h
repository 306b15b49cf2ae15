#pragma once
// Cut-out patterns ("fretwork"): a region filled with repeated holes of one cell kind, kept a bar's
// width from the region's edges, from boxes to avoid and from one another; the window shapes that limit
// a pattern to the middle of a face; and the exact half-kerf shrink of holes that are cut.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "studio/document/geometry/polygon.h"

namespace corvane::hinges {

enum class FretKind { None, Lattice, Floral, Quatrefoil, Honeycomb, Circles, Stars, Leaves, Motif, Tile };

// The kind of an id ("lattice", "floral", ..., "tile"); unknown ids are None.
FretKind fret_kind(std::string_view id);

struct FretKindInfo {
  std::string_view id, label;
};

// Every kind with its label, "none" first and "tile" last, in the order the pickers list them.
std::span<const FretKindInfo> fret_kinds();

// The label of a kind's id ("Diamond lattice"); empty for an unknown id.
std::string_view fret_kind_label(std::string_view id);

// How a motif repeats: "auto" on the offset rows of the other cell kinds, the others on a square grid
// of one cell ("brick" shifts odd rows half a cell, "half" drops odd columns half a cell, "mirror"
// mirrors odd columns and odd rows).
enum class MotifGrid { Auto, Square, Brick, Half, Mirror };

// The grid of an id; unknown ids are Auto.
MotifGrid motif_grid(std::string_view id);

// The maker's seamless tile: its contours in a w × h frame whose edges are the repeat.
struct FretTile {
  std::vector<geometry::Polygon> contours;
  double w = 0, h = 0;
};

struct FretPattern {
  FretKind kind = FretKind::None;
  double cell = 16;                         // repeat distance, mm
  double bar = 3;                           // narrowest material left between holes, mm
  std::vector<geometry::Polygon> unit;      // motif contours, normalised to a 100-unit box; empty: the heart
  MotifGrid grid = MotifGrid::Auto;
  double turn = 0;                          // motif rotation, degrees
  bool whole = false;                       // in a window, keep only cells that fit whole
  FretTile tile;                            // the tile kind's drawing
};

// The bounds the fill may use and what it must keep clear of.
struct FretRegion {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::vector<geometry::Box> avoid;                      // kept clear by one bar
  std::function<bool(geometry::Point)> inside;           // every hole point must pass it; empty: all do
  std::vector<geometry::Polygon> window;  // united even-odd, so holes may be given; empty: the whole bounds
};

// The holes of one cell centred on `centre`: `pitch` is the cell's repeat distance, `bar` the bar
// width, `turned` whether a leaf lies across (the woven look). Empty when the cell is too small.
std::vector<geometry::Polygon> cell_shapes(const FretPattern& pattern, geometry::Point centre, double pitch, double bar,
                                           bool turned);

// Half length and half width of a floral cell's petals, or nothing when the bar leaves no petal.
struct PetalSize {
  double half_length = 0, half_width = 0;
};
std::optional<PetalSize> floral_petal(double room, double bar);

// The pattern's holes inside the region. Never fails: an impossible request gives no holes.
std::vector<geometry::Polygon> fretwork(const FretPattern& pattern, const FretRegion& region);

// The most points and contours the copies of a tile may hold; past them the tile is enlarged.
inline constexpr std::size_t kMaxTilePoints = 120000;
inline constexpr std::size_t kMaxTileContours = 4000;

// The tile kind's fill: copies of the tile `cell` wide on the grid's rows and columns, united so that
// shapes meeting across a seam join, shrunk by half a bar and clipped to the window (the bounds when
// there is none) shrunk by a bar. Pieces below 2·bar² are dropped.
std::vector<geometry::Polygon> tile_fill(const FretPattern& pattern, const FretRegion& region);

// A window of `kind` ("circle", "heart", "star", "hexagon", "diamond") of size `size` centred on
// (cx, cy); nothing for "full" or an unknown kind.
std::optional<geometry::Polygon> window_shape(std::string_view kind, double cx, double cy, double size);

// A cut hole shrunk by half the kerf seen across each edge (kx across vertical edges, ky across
// horizontal ones); each vertex is where its moved edges meet.
geometry::Polygon shrink_by_half_kerf(const geometry::Polygon& hole, double kx, double ky);

}  // namespace corvane::hinges

#pragma once
// The bending wall strip: hinge zones at the corners of a core outline, columns in the zones, the
// strip outline with tabs, seam fingers and edge notches, its kerf compensation, and the bend test
// strip. Strip coordinates: x along the strip from its start, y down from the top edge (0) to the
// bottom edge (h_body).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/hinges/hinge_settings.h"
#include "studio/hinges/lattice.h"

namespace corvane::hinges {

// A tab of a flat side: its centre along the side and whether it also sticks out at the top (into a
// fixed lid); every tab that fits inside its side sticks out at the bottom.
struct EdgeTab {
  double at;
  bool top = false;
};

// One flat side of the box's core outline, in order around the box; `sweep` is the turn (radians) of
// the corner arc that follows it.
struct StripEdge {
  double len;
  double sweep;
  bool seam = false;
  std::vector<EdgeTab> tabs;
};

// The number of tabs on a side: none on a side shorter than tabW + 3, and an even count on a side that
// carries a seam so the seam falls between two tabs. Tab k sits at len·(k + ½)/n.
int tab_count(double len, double tabW, bool seam);

// How the box builds its wall from the strip.
struct WallOptions {
  double tabW = 10;
  int split = 1;  // 1: one strip; 2: two halves, cut at the middle of side floor(n/2)
  bool seamFingers = true;
};

struct Interval {
  double from;
  double to;
};

// The strip laid along the core outline from the middle of side 0: its length and the merged hinge
// zones (each corner arc plus its overrun onto the flat sides).
struct StripZones {
  double length = 0;
  std::vector<Interval> zones;
  std::vector<double> edge_start;  // strip position of each side's start (side 0: its start near the end)
};
StripZones hinge_zones(const HingeSettings& settings, const WallOptions& options, const std::vector<StripEdge>& edges,
                      double r_n);

// Interlocking ends of a wall piece: `count` segments over the height, the odd ones `depth` deep.
struct SeamFingers {
  double depth;
  int count;
};

// A kerf-compensated closed outline; caps[i] is the index of a point whose edge to the next point is
// the rounded end of a notch, drawn as a half circle across that edge. A wave's notches follow its
// wave, so no cut of the wall crosses the outline.
struct WallOutline {
  std::vector<geometry::Point> points;
  std::vector<std::size_t> caps;
};

WallOutline wall_outline(double length, double h_body, const std::vector<Interval>& top_tabs,
                        const std::vector<Interval>& bottom_tabs, const std::vector<HingeColumn>& columns,
                        const HingeSettings& settings, const HingeDivision& division,
                        std::optional<SeamFingers> seamFingers);

// Grows a closed outline outwards by half the kerf: K/2 across X, kerf_y/2 across Y; honeycomb walls
// with the exact construction (each edge moved by its own half kerf, vertices where moved edges meet).
std::vector<geometry::Point> grow_by_half_kerf(const std::vector<geometry::Point>& points, const HingeSettings& settings);

struct WallPart {
  std::string name;
  std::vector<geometry::Point> outline;
  std::vector<std::size_t> caps;
  std::vector<HingeColumn> cols;
  double h_body = 0;
  double w = 0;  // length of the piece
  std::optional<geometry::Point> label;
  bool label_vertical = false;
  geometry::Box bbox;
  bool test = false;
  bool divider = false;
};

// The outline as SVG path data, each cap drawn as a half-circle arc.
std::string outline_path(const WallPart& wall, double ox, double oy);

// The cuts of one wall column (settings through honey_lattice). Slots that run out through an edge are
// the outline's notches; single lines that run out through an edge go 0.4 mm past it, into the waste
// around the part, so that they cut through even when the real kerf is narrower than the set one.
std::vector<std::string> wall_column_cuts(const HingeColumn& column, double h_body, const HingeSettings& s,
                                        const HingeDivision& division, double ox, double oy);

// Every hinge cut of the wall in the settings' cut style.
std::vector<std::string> wall_cut_paths(const WallPart& wall, const HingeSettings& settings,
                                      const HingeDivision& division, double ox, double oy);

struct WallBuild {
  HingeStatus error;  // its sentence names the setting to change
  std::vector<WallPart> walls;
  std::vector<HingeColumn> cols;  // every column, in strip coordinates
  HingeDivision hs;
  double L = 0;        // strip length
  double zone_len = 0;  // longest merged zone, sizes the bend test strip
  bool ok() const { return error.ok(); }
};

// The hinge box's wall strip around its core outline. Honeycomb settings are passed through
// honey_lattice here.
WallBuild build_walls(const HingeSettings& settings, const WallOptions& options, const std::vector<StripEdge>& edges,
                     double r_n, double h_body);

// The "BEND TEST" piece: zone_len + 30 long, columns in the zone from 15 to 15 + zone_len.
WallPart build_test_strip(const HingeSettings& settings, double zone_len, double h_body, const HingeDivision& division);

}  // namespace corvane::hinges

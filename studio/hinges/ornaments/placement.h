#pragma once
// Placing one decoration on one face: the face's free area (away from its edges, joints, holes, cuts,
// marks and pictures), the frames of the copies its layout asks for, and the marks they become,
// trimmed to the free area.
#include <optional>
#include <string>
#include <vector>

#include "studio/document/geometry/path.h"
#include "studio/document/geometry/polygon.h"
#include "studio/hinges/ornaments/art.h"
#include "studio/hinges/ornaments/decoration.h"

namespace corvane::hinges {

inline constexpr char kNoFreeArea[] = "This surface has no free area away from its joints, holes and cuts.";
inline constexpr char kRegionMissesFreeArea[] = "The pattern's area misses the free part of this surface.";
inline constexpr char kTooNarrowForFrame[] = "This surface is too small or narrow for a frame.";

// A face a decoration can sit on, in its part's coordinates.
struct Face {
  std::string id, name;
  geometry::Polygon outer;
  std::vector<geometry::Polygon> holes;
  std::vector<geometry::Polygon> cuts;     // open lines cut through
  std::vector<geometry::Polygon> score;    // open lines
  std::vector<geometry::Polygon> engrave;  // areas
  std::vector<geometry::Box> pictures;
};

struct FreeArea {
  std::vector<geometry::Region> pieces;
  geometry::Box box;
  int protected_features = 0;  // holes, cut groups, marks and pictures kept clear of
  std::string reason;          // why nothing is free
};

// The outline with its holes shrunk by max(0.5, T + margin), less the holes grown by the margin, the
// cuts (six or more: their common box grown by the margin), fewer than 20 score lines and every
// engraved area grown by max(1, margin / 2), and the pictures; pieces of 4 mm² or less dropped.
FreeArea free_area(const Face& face, double thickness, double margin);
// The free pieces within a fraction (x0, y0, x1, y1) of their box, which becomes the area's box.
FreeArea within_region(const FreeArea& area, const std::array<double, 4>& fractions);

// The placement frame shown for editing.
struct PlacementBox {
  geometry::Point centre;
  double w = 0, h = 0, rotate = 0;
  double nudge_x = 0, nudge_y = 0;  // mm per percent of x and y
  bool whole = false;               // a layout over the whole free area
};

// What one decoration left on its face.
struct Placed {
  std::vector<geometry::Polygon> score;    // open runs
  std::vector<geometry::Polygon> engrave;  // areas, outer contours and holes alike (filled even-odd)
  double kept = 0;
  double size = 0;  // mm, one copy's larger side
  int copies = 0;
  PlacementBox box;
  std::string reason;  // empty when placed
  bool rejected() const { return !reason.empty(); }
};

// Places the art on the face: steps free area, frames (single, grid, corners, border), marking as
// score or engrave; refused with its reason when nothing is free, the art draws nothing at its detail,
// or less than a quarter of it fits.
Placed place_decoration(const Face& face, const Decoration& decoration, const OrnamentArt& art, double thickness,
                        ArtCache& cache);

}  // namespace corvane::hinges

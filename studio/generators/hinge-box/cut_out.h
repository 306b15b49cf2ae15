#pragma once
// The hinge box's cut-out pattern: the faces it fills (the lid inside its limit, the flat stretches of
// each wall between hinge column groups) and the marks its holes become (holes shrunk by half the
// kerf, engraved areas or scored outlines).
#include <functional>
#include <string_view>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/generators/hinge-box/params.h"
#include "studio/hinges/fretwork.h"
#include "studio/hinges/wall.h"

namespace corvane::hingebox {

// The box's pattern as the filler takes it: cell at least 6, bar at least 1, the library motif it
// names (the heart for a name the library lacks); kind None when the box has none.
hinges::FretPattern box_pattern(const BoxParams& p);

// Whether the pattern goes on the lid ("both" or "lid") or on the walls ("both" or "walls").
bool pattern_on_lid(const BoxParams& p);
bool pattern_on_walls(const BoxParams& p);

// What a pattern's shapes become on a part, by `fretMark`.
struct PatternMarks {
  std::vector<geometry::Polygon> holes;    // cut, shrunk by half the kerf
  std::vector<geometry::Polygon> score;    // open polylines, first point repeated
  std::vector<geometry::Polygon> engrave;  // filled areas
  bool empty() const { return holes.empty() && score.empty() && engrave.empty(); }
};
PatternMarks mark_pattern(const std::vector<geometry::Polygon>& shapes, const BoxParams& p);

// A plate face: the bounds the fill may use, a point test for the usable area, and boxes to keep a bar
// clear of (slots and openings). The window, when the box asks for one, sits at the bounds' centre.
std::vector<geometry::Polygon> face_pattern(const BoxParams& p, geometry::Box bounds,
                                            std::function<bool(geometry::Point)> inside,
                                            std::vector<geometry::Box> avoid);

// A wall piece's pattern: every flat stretch between its hinge column groups that is longer than a
// cell, inset from the top and bottom, clear of the piece's ends and its label.
std::vector<geometry::Polygon> wall_pattern(const BoxParams& p, const hinges::WallPart& wall,
                                            const hinges::HingeSettings& settings);

}  // namespace corvane::hingebox

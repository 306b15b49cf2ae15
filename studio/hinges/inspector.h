#pragma once
// Drawings of the hinge: the panel's close-up of the pattern, and a wall piece on its own.
#include <optional>
#include <string>
#include <vector>

#include "studio/hinges/hinge_settings.h"
#include "studio/hinges/lattice.h"
#include "studio/hinges/wall.h"

namespace corvane::hinges {

struct PatternDiagram {
  std::string svg;
  double width = 0;  // of the drawn window, mm
};

// A close-up of the first wall (not the bend test strip) that has at least two columns: the outline
// and cuts with dimension arrows for spacing, bridge and slit and a note on the torsion bar. Nothing
// when no wall qualifies.
std::optional<PatternDiagram> inspector_svg(const std::vector<WallPart>& walls, const HingeDivision& division,
                                           const HingeSettings& settings);

// One wall piece as a standalone SVG in millimetres: outline in red, hinge cuts in blue, its label.
std::string wall_part_svg(const WallPart& wall, const HingeSettings& settings, const HingeDivision& division);

}  // namespace corvane::hinges

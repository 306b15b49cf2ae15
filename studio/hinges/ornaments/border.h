#pragma once
// A border: copies of the art laid end to end along a guide that follows the face's outline, each
// point of the art mapped to a position along the guide and an offset across it.
#include <string>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/hinges/ornaments/art.h"
#include "studio/hinges/ornaments/decoration.h"
#include "studio/hinges/ornaments/placement.h"

namespace corvane::hinges {

struct BorderPlacement {
  std::vector<geometry::Polygon> lines;  // closed lines repeat their first point
  std::vector<geometry::Region> fills;
  int copies = 0;
  double size = 0;     // one copy's larger side, mm
  double band = 0;     // band width, mm
  double length = 0;   // the guide's length, mm
  std::string reason;  // why no band could be formed
};

// Band width max(3, min(W, H) * 0.14 * size / 100) along the largest free piece (or, when that piece
// spans 80 % of the face both ways, along the face outline drawn in by the free margin), its corners
// rounded; as many copies as fit its length, stretched so that they close exactly.
BorderPlacement border_placement(const Face& face, const FreeArea& area, const Decoration& decoration,
                                 const ArtGeometry& art);

}  // namespace corvane::hinges

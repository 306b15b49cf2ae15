#pragma once
// Ornaments on the hinge box: the faces they may sit on (each plate whole; each wall split at its hinge
// column groups into flat faces, plus the wall all around when it has more than one) and the placing
// of the record's decorations on them.
#include <vector>

#include "studio/generators/hinge-box/model.h"
#include "studio/hinges/ornaments/placement.h"

namespace corvane::hingebox {

// A face with the part it lies on, in that part's coordinates.
struct BoxFace {
  hinges::Face face;
  bool wall = false;
  std::size_t index = 0;  // into the model's walls or plates
};

// Plates: "<NAME>", named "<Name>". Walls (not the test strip, not dividers): flat faces wider than
// 8 mm between hinge column groups, "<NAME>#<k>" named "<Name>: face <k> of <n>", and with more than
// one, "<NAME>#all" named "<Name>: all around" whose holes are the hinge groups.
std::vector<BoxFace> box_faces(const Model& m);

// Places the record's ornaments on the faces, appending their marks to the plates' lines and
// engraving and to the walls' ornament marks; `decor` gets the reports and `plain` the faces as they
// were. A failure leaves the model undecorated.
void decorate_box(Model& m, const BoxParams& p);

}  // namespace corvane::hingebox

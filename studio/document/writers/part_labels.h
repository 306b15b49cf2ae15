#pragma once
// Part labels: each part's name drawn in the stroke font as score lines where it fits inside the part.
#include <optional>
#include <vector>

#include "studio/document/model/parts.h"

namespace corvane::writers {

// The label strokes of a part in its own coordinates, or nothing: parts with open cuts, parts
// without a name and parts with no free room get none. Sizes 4, 3 and 2.5 mm are tried in the six
// largest free pieces, from each piece's middle outward; the first fitting place wins.
std::optional<std::vector<geometry::Polygon>> part_label(const model::CutPart& part);

// The layout with every part's label added to its score lines.
model::Layout with_part_labels(model::Layout layout);

}  // namespace corvane::writers

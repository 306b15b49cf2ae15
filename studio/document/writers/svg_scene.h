#pragma once
// Reading a layered SVG from outside (a file given to the command line, a drawing the page hands over)
// into a drawing: each top-level layer group with its label, paint and operation (by the writers'
// layer names), its items kept as written plus their geometry (polylines, texts, pictures) on the page.
// Shapes outside any layer go to a last layer "Other".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/geometry/path_data.h"
#include "studio/document/writers/drawing.h"

namespace corvane::writers {

struct SvgReadResult {
  Drawing drawing;    // with its ForeignParts
  std::string error;  // one sentence when the text is not a readable SVG
  bool ok() const { return error.empty(); }
};

// Reads at most 64 MiB of text and 256 levels of nesting; unparsable numbers count as 0. Curves,
// circles and ellipses become lines as `flattening` says (the CAD writer's counts for a DXF).
SvgReadResult read_svg(std::string_view svg, geometry::Flattening flattening = geometry::Flattening::standard);

// A length attribute in millimetres ("mm", "cm", "in", "pt", or px at 96 per inch; no unit is px);
// nothing when it does not start with a positive number.
std::optional<double> length_in_mm(std::string_view value);

// The numbers of a list separated by spaces or commas, up to the first that is not a number.
std::vector<double> svg_number_list(std::string_view text);
// A transform list (matrix, translate, scale, rotate about a point, skewX, skewY) as one map.
geometry::Affine parse_svg_transform(std::string_view text);

}  // namespace corvane::writers

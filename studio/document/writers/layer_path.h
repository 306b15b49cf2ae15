#pragma once
// One layer's rings as one SVG path-data text, as the page draws a part and the summary lists it.
#include <string>
#include <vector>

#include "studio/document/geometry/polygon.h"

namespace corvane::writers {

// Outlines and holes are closed; a cut or score polyline is closed when its ends meet.
std::string layer_path(const std::vector<geometry::Polygon>& rings, bool closed);

}  // namespace corvane::writers

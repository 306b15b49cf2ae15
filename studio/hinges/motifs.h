#pragma once
// The motif library: small closed outlines (hearts, stars, a lantern, a compass rose ...) that cut-out
// patterns repeat and generators place. Each is drawn here from circles, ellipses, lenses, Bézier
// outlines and polygons, united and cut into one set of contours that never cross.
#include <span>
#include <string_view>
#include <vector>

#include "studio/document/geometry/polygon.h"

namespace corvane::hinges {

struct MotifInfo {
  std::string_view id;
  std::string_view label;
};

// The 48 motifs in the order the pickers list them.
std::span<const MotifInfo> motif_library();

bool is_motif(std::string_view id);

// The motif's contours (outer outlines and the holes in them), its larger side `size`, centred on
// (x, y); empty for an unknown id.
std::vector<geometry::Polygon> motif(std::string_view id, double size, double x, double y);

}  // namespace corvane::hinges

#pragma once
// Line operations the placement needs on top of the region kernel: lines widened into areas, lines
// trimmed to an area, and lines thinned out.
#include <span>
#include <vector>

#include "studio/document/geometry/polygon.h"

namespace corvane::hinges {

// Open polylines widened by `half_width` each side with round ends and joins, as one area.
std::vector<geometry::Region> stroked(std::span<const geometry::Polygon> lines, double half_width);

// The runs of the polylines that lie inside the regions.
std::vector<geometry::Polygon> runs_inside(std::span<const geometry::Polygon> lines,
                                           std::span<const geometry::Region> regions);

// Douglas-Peucker: the polyline with the points that stray less than `tolerance` from it dropped.
geometry::Polygon simplified(const geometry::Polygon& line, double tolerance);

double line_length(const geometry::Polygon& line);

}  // namespace corvane::hinges

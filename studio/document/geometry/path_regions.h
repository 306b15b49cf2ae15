#pragma once
// Region operations on curve paths. Closed subpaths of at least 3 nodes are flattened at 0.01 mm and
// united even-odd into the operand's area; results are cleaned at 0.0015 mm, lose contours of fewer
// than 3 points or below 0.0001 mm², and come back as closed straight-edged subpaths.
#include <span>
#include <vector>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/path.h"

namespace corvane::geometry {

inline constexpr double kRegionFlatness = 0.01;  // mm

std::vector<Subpath> path_area(std::span<const Subpath> subpaths);  // the even-odd union alone
std::vector<Subpath> path_union(std::span<const Subpath> a, std::span<const Subpath> b);
std::vector<Subpath> path_difference(std::span<const Subpath> a, std::span<const Subpath> b);
std::vector<Subpath> path_intersection(std::span<const Subpath> a, std::span<const Subpath> b);
// The area covered by exactly one of the two.
std::vector<Subpath> path_exclusion(std::span<const Subpath> a, std::span<const Subpath> b);

struct PathOffsetOptions {
  JoinStyle join = JoinStyle::round;
  double miter_limit = 2;
  double arc_tolerance = 0.005;  // mm
};
// Closed subpaths are offset as areas, open ones as lines (round ends with round joins, butt ends
// otherwise). With only open subpaths the distance is taken as its magnitude.
std::vector<Subpath> path_offset(std::span<const Subpath> subpaths, double distance,
                                 PathOffsetOptions options = {});

// The parts of the open subpaths (flattened) that lie inside the area of `regions`, as open subpaths.
std::vector<Subpath> clip_open_paths(std::span<const Subpath> lines, std::span<const Subpath> regions);

// The same areas as regions (outer contours with their holes), for callers that measure them.
std::vector<Region> path_regions(std::span<const Subpath> subpaths);

}  // namespace corvane::geometry

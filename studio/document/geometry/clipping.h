#pragma once
// Boolean operations and offsets of regions, computed by Clipper on integers (1 unit = 1 µm) so that
// results are exact and repeatable. Degenerate input never fails: an empty result is an empty list.
#include <span>
#include <vector>

#include "studio/document/geometry/polygon.h"

namespace corvane::geometry {

enum class FillRule { non_zero, even_odd };
enum class JoinStyle { round, miter, square };

struct UnionOptions {
  FillRule fill = FillRule::non_zero;
  bool strictly_simple = false;
};

// Each polygon is taken as an outer contour whatever its orientation. Results of regions (of the
// subject, for a difference or intersection) that all share one group carry that group.
std::vector<Region> unite(std::span<const Polygon> polygons, UnionOptions options = {});
std::vector<Region> unite(std::span<const Region> regions, UnionOptions options = {});
std::vector<Region> subtract(std::span<const Region> subject, std::span<const Region> clip);
std::vector<Region> intersect(std::span<const Region> subject, std::span<const Region> clip);

struct OffsetOptions {
  JoinStyle join = JoinStyle::round;
  double miter_limit = 4;
  double arc_tolerance = 0.02;  // mm
};

// Grows (positive) or shrinks the regions; |distance| below 0.001 mm returns them unchanged.
std::vector<Region> offset(std::span<const Region> regions, double distance, OffsetOptions options = {});

// Offset by different horizontal and vertical distances (direction-dependent kerf). The smaller
// magnitude is raised to a twentieth of the larger: the geometry is stretched along that axis, offset
// by the larger distance and stretched back.
std::vector<Region> offset_xy(std::span<const Region> regions, double dx, double dy,
                              OffsetOptions options = {});

// Drops regions whose area is below min_area, then holes below it (areas are recomputed).
std::vector<Region> filter_regions(std::span<const Region> regions, double min_area);

}  // namespace corvane::geometry

#pragma once
// Conversion between millimetre geometry and Clipper's integer paths (1 unit = 1 µm).
#include <clipper.hpp>

#include <span>
#include <vector>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/polygon.h"

namespace corvane::geometry::detail {

inline constexpr double kScale = 1000;
// Area of one square unit in mm².
inline constexpr double kSquareUnit = 1.0 / (kScale * kScale);

// Rounds half up; coordinates beyond a million kilometres are held there so Clipper never throws.
ClipperLib::cInt to_units(double mm);
inline double to_mm(ClipperLib::cInt units) { return static_cast<double>(units) / kScale; }

// Non-finite points are left out; so is a point that repeats the one before it.
ClipperLib::Path to_path(std::span<const Point> polygon);
Polygon to_polygon(const ClipperLib::Path& path);

// Outer contours with positive orientation, holes with negative, ready for a non-zero fill.
void add_region_paths(ClipperLib::Paths& out, std::span<const Region> regions);
// Every polygon as an outer contour.
void add_outer_paths(ClipperLib::Paths& out, std::span<const Polygon> polygons);

// Every outer contour with its direct holes; islands in holes become regions of their own and
// contours of fewer than 3 points are dropped.
std::vector<Region> regions_of(const ClipperLib::PolyTree& tree);

// An offsetter whose round joins take at most a few thousand steps per turn however far it offsets.
ClipperLib::ClipperOffset offsetter(double miter_limit, double arc_tolerance_mm, double distance_mm);

ClipperLib::PolyFillType fill_type(FillRule rule);
ClipperLib::JoinType join_type(JoinStyle join);

// Runs one boolean operation into a polygon tree.
void run_boolean(ClipperLib::ClipType op, const ClipperLib::Paths& subject, const ClipperLib::Paths& clip,
                 ClipperLib::PolyFillType fill, ClipperLib::PolyTree& tree, bool strictly_simple = false);

}  // namespace corvane::geometry::detail

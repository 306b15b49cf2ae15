#pragma once
// Helpers shared by the constructions, the plate outlines and the path effects.
#include <cstddef>
#include <functional>
#include <span>

#include "studio/document/geometry/polygon.h"

namespace corvane::geometry {

// More chords than this never help a cut (a circle of 60 m radius needs them) and only cost memory.
inline constexpr int kMostArcSteps = 4096;

// Points a full circle of radius r needs for the chord tolerance, at least 24.
int circle_count(double r, double tolerance);
// Chords an arc of `sweep` radians on radius r needs: at least 2, 1 when r is not above the tolerance.
int arc_steps(double r, double sweep, double tolerance);
// Appends p unless it is within 1e-9 of the last point.
void append_distinct(Polygon& polygon, Point p);
// Drops last points that repeat the first one.
void drop_closing_repeats(Polygon& polygon);
// Rounds the corners for which `selected(index)` holds, as round_corners does.
Polygon round_selected_corners(std::span<const Point> polygon, double radius,
                               const std::function<bool(std::size_t)>& selected);

}  // namespace corvane::geometry

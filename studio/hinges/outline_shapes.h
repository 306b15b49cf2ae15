#pragma once
// Small closed outlines the pattern fills and the motifs are drawn from (y down, angles in radians).
#include <cmath>
#include <numbers>

#include "studio/document/geometry/polygon.h"

namespace corvane::hinges {

// n points on the curve radius(k, θ) about c, the first at angle `start`.
template <typename Radius>
geometry::Polygon polar_shape(geometry::Point c, int n, double start, Radius radius) {
  geometry::Polygon out;
  out.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const double t = start + 2 * std::numbers::pi * k / n;
    const double r = radius(k, t);
    out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  return out;
}

// An ellipse of half axes `along` (turned by `angle`) and `across`, n points.
geometry::Polygon ellipse_shape(geometry::Point c, double along, double across, double angle, int n);

// A lens of length `length` and thickness `thick`: two circular arcs of 17 points each, tip to tip,
// lying along x, or along y when `across`.
geometry::Polygon lens_shape(geometry::Point c, double length, double thick, bool across);

}  // namespace corvane::hinges

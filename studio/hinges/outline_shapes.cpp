/*
 * Builds closed outlines as point lists: an ellipse sampled by angle and turned about its centre,
 * and a lens made of two mirrored circular arcs.
 */
#include "studio/hinges/outline_shapes.h"

#include <algorithm>

namespace corvane::hinges {

using geometry::Point;
using geometry::Polygon;

Polygon ellipse_shape(Point c, double along, double across, double angle, int n) {
  Polygon out;
  out.reserve(static_cast<std::size_t>(n));
  const double ca = std::cos(angle), sa = std::sin(angle);
  for (int k = 0; k < n; ++k) {
    const double t = 2 * std::numbers::pi * k / n;
    const double u = along * std::cos(t), v = across * std::sin(t);
    out.push_back({c.x + u * ca - v * sa, c.y + u * sa + v * ca});
  }
  return out;
}

Polygon lens_shape(Point c, double length, double thick, bool across) {
  const double half = length / 2, sag = thick / 2;
  // Radius of the circle through both tips and the bulge. For length 10 and thick 2: half 5, sag
  // 1, r = 26 / 2 = 13, sweep asin(5/13).
  const double r = (half * half + sag * sag) / (2 * sag);
  const double sweep = std::asin(std::min(1.0, half / r));
  Polygon out;
  for (int side : {1, -1})
    for (int k = 0; k < 17; ++k) {
      const double t = -sweep + 2 * sweep * k / 16;
      // Subtracting r − sag puts both tips on y = 0; side −1 mirrors the second arc so it runs
      // back from tip to tip.
      const double x = side * r * std::sin(t), y = side * (r * std::cos(t) - (r - sag));
      out.push_back(across ? Point{c.x - y, c.y + x} : Point{c.x + x, c.y + y});
    }
  return out;
}

}  // namespace corvane::hinges

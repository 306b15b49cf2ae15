#pragma once
// Small paths the geometry tests draw with.
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "studio/document/geometry/path.h"

namespace corvane::geometry::testing {

inline Subpath polyline(std::initializer_list<Point> points, bool closed) {
  Subpath s{closed, {}};
  for (const Point& p : points) s.nodes.push_back({p, {}, {}, false});
  return s;
}

inline Subpath square(double x, double y, double size) {
  return polyline({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true);
}

// The closed subpaths' areas added up, holes too, measured on a fine flattening.
inline double area_of(const std::vector<Subpath>& subpaths) {
  double area = 0;
  for (const Subpath& s : subpaths)
    if (s.closed) area += std::abs(signed_area(flatten(s, 0.0005)));
  return area;
}

inline std::size_t count_closed(const std::vector<Subpath>& subpaths) {
  std::size_t n = 0;
  for (const Subpath& s : subpaths) n += s.closed ? 1 : 0;
  return n;
}

}  // namespace corvane::geometry::testing

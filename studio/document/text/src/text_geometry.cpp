#include "studio/document/text/src/text_geometry.h"

#include <algorithm>
#include <cmath>

#include "studio/document/geometry/src/clipper_bridge.h"

namespace corvane::text {

using geometry::Point;
using geometry::Polygon;

namespace {

Point swapped(Point p) { return {p.y, p.x}; }

// Swapped back, each contour reversed so that its turning direction is the one the union gave.
Polygon swapped_back(const Polygon& polygon) {
  Polygon out(polygon.size());
  std::transform(polygon.rbegin(), polygon.rend(), out.begin(), swapped);
  return out;
}

}  // namespace

// The union sweeps a scan line across y, and every contour the line crosses stays in play: along a
// long line of glyphs side by side that is every glyph, which makes the union quadratic in the length.
// A line wider than tall is united with x and y swapped, so each scan line crosses only the few glyphs
// at one place along it.
std::vector<geometry::Region> unite_non_zero(std::span<const Polygon> contours) {
  geometry::Box box;
  for (const Polygon& contour : contours) box.add(geometry::box_of(std::span<const Point>(contour)));
  const bool swap = box.width() > box.height();
  ClipperLib::Paths paths;
  Polygon turned;
  for (const Polygon& contour : contours) {
    if (swap) {
      turned.resize(contour.size());
      std::transform(contour.begin(), contour.end(), turned.begin(), swapped);
    }
    auto path = geometry::detail::to_path(swap ? turned : contour);
    if (path.size() >= 3) paths.push_back(std::move(path));
  }
  ClipperLib::PolyTree tree;
  geometry::detail::run_boolean(ClipperLib::ctUnion, paths, {}, ClipperLib::pftNonZero, tree);
  auto regions = geometry::detail::regions_of(tree);
  if (swap) {
    for (auto& region : regions) {
      std::vector<Polygon> holes;
      for (const Polygon& hole : region.holes) holes.push_back(swapped_back(hole));
      region = geometry::make_region(swapped_back(region.outer), std::move(holes), region.group);
    }
  }
  return regions;
}

Polygon bar(Point a, Point b, double width, double extend) {
  double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  if (length < 1e-9) {
    dx = 1;
    dy = 0;
  } else {
    dx /= length;
    dy /= length;
  }
  const Point start{a.x - dx * extend, a.y - dy * extend}, end{b.x + dx * extend, b.y + dy * extend};
  const double nx = -dy * width / 2, ny = dx * width / 2;
  return {{start.x + nx, start.y + ny}, {end.x + nx, end.y + ny}, {end.x - nx, end.y - ny}, {start.x - nx, start.y - ny}};
}

void PointGrid::add(std::span<const Point> points) {
  for (Point p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    cells_[key(std::int64_t(std::floor(p.x / cell_)), std::int64_t(std::floor(p.y / cell_)))].push_back(p);
  }
}

std::optional<Point> PointGrid::nearest(Point p, double reach, double closer_than) const {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  const auto cx = std::int64_t(std::floor(p.x / cell_)), cy = std::int64_t(std::floor(p.y / cell_));
  const auto rings = std::int64_t(std::ceil(reach / cell_));
  std::optional<Point> best;
  double best_distance = std::min(reach, closer_than);
  for (std::int64_t ring = 0; ring <= rings; ++ring) {
    // Every point of this ring is at least (ring - 1) cells away.
    if (double(ring - 1) * cell_ > best_distance) break;
    for (std::int64_t x = cx - ring; x <= cx + ring; ++x) {
      for (std::int64_t y = cy - ring; y <= cy + ring; ++y) {
        if (std::max(std::abs(x - cx), std::abs(y - cy)) != ring) continue;
        const auto found = cells_.find(key(x, y));
        if (found == cells_.end()) continue;
        for (Point q : found->second) {
          const double d = geometry::distance(p, q);
          if (d < best_distance) {
            best_distance = d;
            best = q;
          }
        }
      }
    }
  }
  return best;
}

char32_t simple_upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  if (c == 0xFF) return 0x178;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t(1);
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
  if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

char32_t simple_lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c == 0x178) return 0xFF;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

}  // namespace corvane::text

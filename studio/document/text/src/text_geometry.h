#pragma once
// Geometry helpers of the text library: non-zero union that keeps each contour's orientation (glyph
// counters are drawn the other way round), bridge bars, a grid for nearest-point searches, and simple
// case mapping.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "studio/document/geometry/polygon.h"

namespace corvane::text {

// Unites contours by the non-zero rule with their orientation as given.
std::vector<geometry::Region> unite_non_zero(std::span<const geometry::Polygon> contours);

// A bar of the given width from a to b, extended by `extend` beyond both ends.
geometry::Polygon bar(geometry::Point a, geometry::Point b, double width, double extend);

// Points bucketed in square cells for nearest-point searches ring by ring.
class PointGrid {
 public:
  explicit PointGrid(double cell) : cell_(cell) {}
  void add(std::span<const geometry::Point> points);
  // The nearest point within `reach` that is closer than `closer_than`, or nothing.
  std::optional<geometry::Point> nearest(geometry::Point p, double reach, double closer_than) const;

 private:
  std::int64_t key(std::int64_t cx, std::int64_t cy) const { return (cx << 32) ^ (cy & 0xffffffff); }
  double cell_;
  std::unordered_map<std::int64_t, std::vector<geometry::Point>> cells_;
};

// Upper and lower case of Latin, Greek and Cyrillic letters; other characters stand.
char32_t simple_upper(char32_t c);
char32_t simple_lower(char32_t c);

}  // namespace corvane::text

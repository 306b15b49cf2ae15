/*
 * Cleans a copy of a layout's cut paths, part by part. For each shape it drops near-repeated
 * points first, then closed shapes too small to cut, then any shape whose rounded, direction-free
 * key was already seen in the same part. The `seen` set is made fresh for each item and shared by
 * its outline, inner and cut lists, so a repeat is caught across those lists but never across
 * parts. Each removal adds one to a field of the shared RepairCounts, which repair_summary turns
 * into a sentence.
 */
#include "studio/document/writers/repair.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "studio/document/numbers.h"

namespace corvane::writers {
namespace {

using geometry::Point;
using geometry::Polygon;

// Two points closer than this count as one. kEmptyArea is the least absolute signed area a closed
// shape must have to be kept.
constexpr double kRepeatedPoint = 0.0001;
constexpr double kEmptyArea = 0.01;

// Each point is compared with the last kept point, not the previous input point, so tiny steps are
// dropped until their total drift reaches the limit. For a closed shape, a last point that returns
// onto the first is also dropped. Example: (0,0) (0,0.00005) (10,0) (10,10) (0,0) keeps three
// points and adds 2 to `dropped`.
Polygon drop_repeated_points(const Polygon& shape, bool closed, int& dropped) {
  Polygon kept;
  kept.reserve(shape.size());
  for (const Point& p : shape) {
    if (!kept.empty() && geometry::distance(p, kept.back()) < kRepeatedPoint) {
      ++dropped;
      continue;
    }
    kept.push_back(p);
  }
  if (closed && kept.size() > 1 && geometry::distance(kept.back(), kept.front()) < kRepeatedPoint) {
    kept.pop_back();
    ++dropped;
  }
  return kept;
}

// Coordinates in thousandths. The defaulted <=> compares x first, then y, and this order picks a
// closed shape's starting corner in canonical_key.
struct Thousandths {
  long long x, y;
  auto operator<=>(const Thousandths&) const = default;
};

std::vector<Thousandths> grid_points(const Polygon& shape) {
  std::vector<Thousandths> out;
  out.reserve(shape.size());
  for (const Point& p : shape)
    out.push_back({static_cast<long long>(std::floor(p.x * 1000 + 0.5)),
                   static_cast<long long>(std::floor(p.y * 1000 + 0.5))});
  return out;
}

std::string key_text(const std::vector<Thousandths>& points) {
  std::string key;
  for (const Thousandths& p : points) {
    if (!key.empty()) key += ' ';
    key += std::to_string(p.x);
    key += ',';
    key += std::to_string(p.y);
  }
  return key;
}

// The same text for a shape however it is drawn: open lines either way, closed shapes either way
// round and from any corner.
std::string canonical_key(const Polygon& shape, bool closed) {
  std::vector<Thousandths> forward = grid_points(shape);
  std::vector<Thousandths> backward(forward.rbegin(), forward.rend());
  if (closed) {
    auto from_smallest = [](std::vector<Thousandths> points) {
      std::rotate(points.begin(), std::min_element(points.begin(), points.end()), points.end());
      return points;
    };
    forward = from_smallest(std::move(forward));
    backward = from_smallest(std::move(backward));
  }
  // Both sequences are turned into text and the smaller string wins. A square drawn clockwise from
  // one corner and anticlockwise from another therefore gives the same key. Open lines are not
  // rotated, only reversed: (0,0)-(1,0) gives "0,0 1000,0" either way.
  return std::min(key_text(forward), key_text(backward));
}

void clean_shapes(std::vector<Polygon>& shapes, bool closed, std::set<std::string>& seen, RepairCounts& counts) {
  std::vector<Polygon> kept;
  kept.reserve(shapes.size());
  for (const Polygon& shape : shapes) {
    Polygon cleaned = drop_repeated_points(shape, closed, counts.points);
    // The area test runs after repeated points are dropped, so a shape that reached three points
    // only through a repeat is caught. Open cuts are never tested for emptiness.
    if (closed && (cleaned.size() < 3 || std::abs(geometry::signed_area(cleaned)) < kEmptyArea)) {
      ++counts.empty;
      continue;
    }
    // The "c " or "o " prefix stops a closed shape and an open cut through the same points from
    // counting as repeats of each other. The first copy met is the one kept, and outlines are met
    // before inner shapes.
    if (!seen.insert((closed ? "c " : "o ") + canonical_key(cleaned, closed)).second) {
      ++counts.repeated;
      continue;
    }
    kept.push_back(std::move(cleaned));
  }
  shapes = std::move(kept);
}

void append_count(std::string& out, int n, std::string_view one, std::string_view many) {
  if (n == 0) return;
  if (!out.empty()) out += ", ";
  out += std::to_string(n);
  out += ' ';
  out += n == 1 ? one : many;
}

}  // namespace

RepairResult repair_layout(const model::Layout& layout) {
  RepairResult result{layout, {}};
  for (model::LayoutItem& item : result.layout.items) {
    // Items with index -1 stay exactly as they were copied, and their shapes are not added to any
    // key set.
    if (item.i == -1) continue;
    std::set<std::string> seen;
    clean_shapes(item.pt.outline, true, seen, result.counts);
    clean_shapes(item.pt.inner, true, seen, result.counts);
    clean_shapes(item.pt.cuts, false, seen, result.counts);
  }
  return result;
}

// Zero counts are left out. For example, counts of 3, 0 and 1 give "Cleaned up: removed 3 repeated
// points, 1 line cut twice."
std::string repair_summary(const RepairCounts& counts) {
  std::string list;
  append_count(list, counts.points, "repeated point", "repeated points");
  append_count(list, counts.empty, "empty shape", "empty shapes");
  append_count(list, counts.repeated, "line cut twice", "lines cut twice");
  return list.empty() ? std::string{} : "Cleaned up: removed " + list + ".";
}

}  // namespace corvane::writers

#pragma once
// Helpers shared by the shape-changing effects: point arithmetic, a node budget, curves sampled to a
// tolerance, lines measured along their length, warps and the union of copies.
#include <clipper.hpp>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "studio/document/geometry/effects.h"

namespace corvane::geometry::detail {

inline Point plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point times(Point a, double k) { return {a.x * k, a.y * k}; }
inline Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
// The direction turned a quarter towards +y from +x: the side a pattern's downward side goes to.
inline Point normal_of(Point direction) { return {-direction.y, direction.x}; }

// Said when an effect would make more nodes than kMaxCopiedNodes.
inline constexpr const char* kTooManyNodes =
    "This effect would make more than 200,000 nodes. Simplify the shape or choose gentler settings.";
// Said when a warp sends points where no cut can follow (beyond a million kilometres or to infinity).
inline constexpr const char* kOutOfReach = "This effect would move points out of reach. Choose gentler settings.";

std::size_t node_count(std::span<const Subpath> geometry);
// Every node and handle finite and within a million kilometres.
bool within_reach(std::span<const Subpath> geometry);

// Nodes an effect may still make; spending past the end fails.
struct NodeBudget {
  std::size_t left = kMaxCopiedNodes;
  bool spend(std::size_t nodes) {
    if (nodes > left) {
      left = 0;
      return false;
    }
    left -= nodes;
    return true;
  }
};

// Along the curve, measured on its flattening at 0.01 mm.
double segment_length(const Segment& segment);

Subpath polyline_subpath(std::span<const Point> points, bool closed);
// The unit tangent of a segment at t (from its neighbourhood where a handle sits on its node); (1, 0)
// for a segment of no length.
Point tangent_on(const Segment& segment, double t);

// Samples of curve(t) on [0, 1] after t = 0: split at the middle until the middle lies within 0.01 mm
// of the chord, at least `least_depth` and at most 16 levels deep. False when the budget runs out.
bool sample_curve(const std::function<Point(double)>& curve, int least_depth, std::vector<double>& ts,
                  std::vector<Point>& points, NodeBudget& budget);

// A subpath flattened with exact tangents, measured along its length.
class MeasuredLine {
 public:
  explicit MeasuredLine(const Subpath& subpath);
  double length() const { return stations_.empty() ? 0 : stations_.back().at; }
  // The point and unit tangent at distance s along. A closed line wraps round; beyond the ends of an
  // open one the end tangents continue straight.
  std::pair<Point, Point> at(double s) const;

 private:
  struct Station {
    double at;
    Point p;
    Point tangent;
  };
  std::vector<Station> stations_;
  bool closed_ = false;
};

// Every point of the geometry moved by `map`, each segment sampled until the moved curve lies within
// 0.01 mm of its chords; a straight segment keeps only its ends when the map `keeps_lines`. The result
// is straight-edged. Refuses with a sentence when it would pass the budget or leave finite numbers.
EffectResult warp(std::span<const Subpath> geometry, const std::function<Point(Point)>& map, bool keeps_lines,
                  NodeBudget& budget);

// Handles that make the nodes of a straight-edged subpath a smooth curve through them (Catmull-Rom).
void smooth_through_nodes(Subpath& subpath);

// Closed copies united into one area, open ones kept as they are.
std::vector<Subpath> fuse(const std::vector<std::vector<Subpath>>& copies);

// Clipper paths turned so their area is positive.
ClipperLib::Path positive(ClipperLib::Path path);

}  // namespace corvane::geometry::detail

/*
 * Lays ornament art end to end around a face's free area as a frame band. `border_placement` picks
 * the largest free piece, or an inset copy of the face outline when that piece covers nearly the
 * whole face. It shrinks and regrows that area to get a centre line, resamples the line into a
 * `Guide` of evenly spaced points with outward normals, and counts how many whole copies of the
 * art fit along it. Each copy's lines and fills are then pushed through a `BandMap`. The `BandMap`
 * holds a reference to the `Guide`, so the guide must stay alive while it is used.
 */
#include "studio/hinges/ornaments/border.h"

#include <algorithm>
#include <cmath>

#include "studio/document/geometry/clipping.h"

namespace corvane::hinges {

namespace {

using geometry::Box;
using geometry::Point;
using geometry::Polygon;
using geometry::Region;

constexpr double kGuideStep = 1;     // mm between the guide's points
constexpr double kCurveStep = 0.8;   // mm between points of the art laid along it

// A closed guide resampled at equal steps, with the outward normal at each point.
struct Guide {
  // `points` are spaced `step` apart along the ring, and normals[i] is the unit outward normal at
  // points[i]. `length` is the ring's perimeter.
  Polygon points;
  std::vector<Point> normals;
  double length = 0;
  double step = 0;

  // The point at arc length t (wrapping), moved by `offset` along the outward normal.
  Point at(double t, double offset) const {
    const std::size_t n = points.size();
    // `u` is a fractional index into `points`, wrapped into [0, n) even for negative `t`. With
    // step 1 and 100 points, t = 250.3 gives u = 50.3.
    double u = std::fmod(t / step, static_cast<double>(n));
    if (u < 0) u += static_cast<double>(n);
    // Guards against rounding that would give u == n.
    const std::size_t i = std::min(static_cast<std::size_t>(u), n - 1);
    const std::size_t j = (i + 1) % n;
    const double f = u - static_cast<double>(i);
    const Point p{points[i].x + (points[j].x - points[i].x) * f, points[i].y + (points[j].y - points[i].y) * f};
    // The interpolated normal is shorter than a unit vector between points, so it is normalised
    // again.
    Point nrm{normals[i].x + (normals[j].x - normals[i].x) * f, normals[i].y + (normals[j].y - normals[i].y) * f};
    const double len = std::hypot(nrm.x, nrm.y);
    if (len > 0) nrm = {nrm.x / len, nrm.y / len};
    return {p.x + nrm.x * offset, p.y + nrm.y * offset};
  }
};

// Includes the closing edge from the last point back to the first.
double perimeter(const Polygon& ring) {
  double total = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) total += geometry::distance(ring[i], ring[(i + 1) % ring.size()]);
  return total;
}

Guide resampled(const Polygon& ring) {
  Guide g;
  g.length = perimeter(ring);
  // There is one point per millimetre, rounded up and never fewer than 3, so `step` is at most 1
  // mm. A 123.4 mm ring gives 124 points about 0.995 mm apart.
  const std::size_t count = std::max<std::size_t>(3, static_cast<std::size_t>(std::ceil(g.length / kGuideStep)));
  g.step = g.length / static_cast<double>(count);
  std::size_t edge = 0;
  double edge_start = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const double t = g.step * static_cast<double>(k);
    // `t` only grows, so the edge cursor only moves forward. It stops at the last vertex, so the
    // closing edge from the last point to the first covers the tail of the ring.
    while (edge + 1 < ring.size() && edge_start + geometry::distance(ring[edge], ring[edge + 1]) < t) {
      edge_start += geometry::distance(ring[edge], ring[edge + 1]);
      ++edge;
    }
    const Point a = ring[edge], b = ring[(edge + 1) % ring.size()];
    const double len = geometry::distance(a, b);
    // Clamping keeps rounding at an edge's end from overshooting into the next edge.
    const double f = len > 0 ? std::clamp((t - edge_start) / len, 0.0, 1.0) : 0;
    g.points.push_back({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
  }
  const std::size_t n = g.points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = g.points[(i + n - 1) % n], b = g.points[(i + 1) % n];
    const double len = std::max(1e-12, geometry::distance(a, b));
    // The tangent is taken from the previous point to the next and turned a quarter turn. Which
    // way it faces depends on the ring's winding, which the flip below settles.
    g.normals.push_back({(b.y - a.y) / len, -(b.x - a.x) / len});
  }
  // Outward: at the point farthest right the normal points right.
  const auto right = std::ranges::max_element(g.points, {}, &Point::x);
  // On a closed ring, the outward normal at the rightmost point has to point right; if it does
  // not, every normal is reversed.
  if (g.normals[static_cast<std::size_t>(right - g.points.begin())].x < 0)
    for (Point& nrm : g.normals) nrm = {-nrm.x, -nrm.y};
  return g;
}

// Returns the region with the largest area, or null when `regions` is empty.
const Region* largest(const std::vector<Region>& regions) {
  const auto it = std::ranges::max_element(regions, {}, &Region::area);
  return it == regions.end() ? nullptr : &*it;
}

// The face outline drawn in by the free piece's own margin, when the piece runs along the whole face.
std::optional<Region> outline_guide(const Face& face, const Region& piece, const Decoration& d, bool has_region) {
  const Box face_box = geometry::box_of(std::span<const Point>(face.outer));
  // This is used only when the decoration has no region of its own and the piece spans at least
  // 80% of the face box in both directions.
  if (has_region || piece.bbox.width() < 0.8 * face_box.width() || piece.bbox.height() < 0.8 * face_box.height())
    return std::nullopt;
  // Points farther than a quarter of the smaller face side from the face outline are ignored, so
  // `d_max` measures only the margin near the edge.
  const double quarter = std::min(face_box.width(), face_box.height()) / 4;
  double d_max = -1;
  const auto measure = [&](const Polygon& ring) {
    for (const Point& p : ring) {
      const double dist = geometry::distance_to_polygon(p, face.outer);
      if (dist < quarter) d_max = std::max(d_max, dist);
    }
  };
  measure(piece.outer);
  for (const Polygon& hole : piece.holes) measure(hole);
  if (d_max < 0) return std::nullopt;
  const Region outline = geometry::make_region(face.outer);
  const std::vector<Region> in =
      geometry::offset(std::span(&outline, 1), -(d_max + std::max(0.2, d.stroke) / 2 + 0.3));
  const Region* best = largest(in);
  if (best == nullptr) return std::nullopt;
  return *best;
}

// Maps art points (u along the long side, v across it) into the band.
struct BandMap {
  const Guide& guide;
  bool tall = false;
  bool mirror = false;
  double long_side = 1, short_side = 1;
  double copy_length = 0, band = 0;

  // `u` runs along the art's long side and `v` across it; tall art is turned so that its y axis
  // runs along the band. Mirroring reverses `u`. v = 0 lands half a band outward and v =
  // short_side half a band inward: with band 6 and short side 20, v = 5 maps to an offset of 1.5.
  Point operator()(Point p, int copy) const {
    double u = tall ? p.y : p.x;
    const double v = tall ? short_side - p.x : p.y;
    if (mirror) u = long_side - u;
    return guide.at((copy + u / long_side) * copy_length, (short_side / 2 - v) * band / short_side);
  }

  // The polyline mapped with points added so that no step is longer than kCurveStep along the band.
  Polygon line(const Polygon& points, bool closed, int copy) const {
    Polygon out;
    const std::size_t n = points.size();
    // A closed line also steps back to its first point.
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const Point a = points[i], b = points[(i + 1) % n];
      // du + dv estimates the segment's length once mapped, so a long segment is split into about
      // one point per 0.8 mm. The count is clamped to between 1 and 10000 steps.
      const double du = std::abs(tall ? b.y - a.y : b.x - a.x) * copy_length / long_side;
      const double dv = std::abs(tall ? b.x - a.x : b.y - a.y) * band / short_side;
      const int steps = std::clamp(static_cast<int>(std::ceil((du + dv) / kCurveStep)), 1, 10000);
      for (int s = 0; s < steps; ++s) {
        const double f = static_cast<double>(s) / steps;
        out.push_back((*this)({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}, copy));
      }
    }
    // Each segment adds only its start, so the last point is added here; a closed line ends on its
    // first point again.
    out.push_back((*this)(closed ? points.front() : points.back(), copy));
    return out;
  }
};

}  // namespace

BorderPlacement border_placement(const Face& face, const FreeArea& area, const Decoration& d, const ArtGeometry& art) {
  BorderPlacement out;
  const double W = area.box.width(), H = area.box.height();
  // The band is 14% of the area's smaller side, scaled by d.size as a percentage and never under 3
  // mm. An 80 by 50 area at size 100 gives 7.
  out.band = std::max(3.0, std::min(W, H) * 0.14 * d.size / 100);
  const Region* piece = largest(area.pieces);
  if (piece == nullptr) {
    out.reason = kTooNarrowForFrame;
    return out;
  }
  const Region guide_area = outline_guide(face, *piece, d, d.region.has_value()).value_or(*piece);
  const double b = out.band;
  // Shrinking by b/2 + 0.6b and growing back by 0.6b leaves the centre line half a band inside the
  // area, so the band's outer edge stays on the area. Parts narrower than about 2.2b vanish in the
  // shrink and do not return.
  const std::vector<Region> in = geometry::offset(std::span(&guide_area, 1), -(b / 2 + 0.6 * b));
  const std::vector<Region> rounded = geometry::offset(in, 0.6 * b);
  const Region* ring = largest(rounded);
  if (ring == nullptr || ring->outer.size() < 3 || perimeter(ring->outer) < 2 * b) {
    out.reason = kTooNarrowForFrame;
    return out;
  }
  const Guide guide = resampled(ring->outer);
  out.length = guide.length;
  const bool tall = art.h > art.w;
  const double long_side = tall ? art.h : art.w, short_side = tall ? art.w : art.h;
  // One copy keeps the art's proportions at band height: 40 by 10 art in a 6 mm band is 24 mm
  // long. A 250 mm guide then rounds to 10 copies of 25 mm each.
  const double one = long_side * b / short_side;
  out.copies = std::max(1, static_cast<int>(std::lround(guide.length / one)));
  const BandMap map{guide, tall, d.mirror, long_side, short_side, guide.length / out.copies, b};
  out.size = std::max(map.copy_length, b);
  for (int k = 0; k < out.copies; ++k) {
    for (const geometry::Contour& line : art.lines) out.lines.push_back(map.line(line.points, line.closed, k));
    for (const Region& fill : art.fills) {
      std::vector<Polygon> holes;
      for (const Polygon& h : fill.holes) holes.push_back(map.line(h, true, k));
      Polygon outer = map.line(fill.outer, true, k);
      // `map.line` repeats the first point of a closed ring, so that repeat is dropped from each
      // ring before it is built into a region.
      outer.pop_back();
      for (Polygon& h : holes) h.pop_back();
      out.fills.push_back(geometry::make_region(std::move(outer), std::move(holes)));
    }
  }
  return out;
}

}  // namespace corvane::hinges

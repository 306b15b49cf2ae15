/*
 * Turns one hinge column's segments into SVG path strings, each built by a PathData made with the
 * (ox, oy) offset. hinge_cut_paths is the entry point. It sends non-slot styles to slit_paths.
 * Otherwise it derives a slot half-width and end insets from the settings and picks one closed
 * shape per segment by pattern. Wave shapes sample wave_points, so slits and slots on a column
 * follow the same wave_offset curve at a given y.
 */
#include "studio/hinges/cut_paths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "studio/hinges/path_data.h"

namespace corvane::hinges {
namespace {

// An open polyline along the wave's centre line (shift 0), with no width because it is cut as a
// single line.
std::string wave_line(double x, double y0, double y1, const WaveParams& wave, double ox, double oy) {
  PathData d(ox, oy);
  const std::vector<geometry::Point> points = wave_points(x, y0, y1, 0, wave);
  d.move_to(points.front().x, points.front().y);
  for (std::size_t k = 1; k < points.size(); ++k) d.line_to(points[k].x, points[k].y);
  return d.take();
}

std::string circle_path(double cx, double cy, double r, double ox, double oy) {
  PathData d(ox, oy);
  d.circle(cx, cy, r);
  return d.take();
}

// A slot following the wave: both sides are the centre line shifted by ±i across, joined by half
// circles of radius i.
std::string wave_slot(double x, double ya, double yb, double i, const WaveParams& wave, double ox, double oy) {
  // Under 0.05 mm there is no room for sides, so a circle of radius i sits on the wave at the
  // span's middle.
  if (yb - ya < 0.05) {
    const double mid = (ya + yb) / 2;
    return circle_path(x + wave_offset(wave, mid), mid, i, ox, oy);
  }
  PathData d(ox, oy);
  const std::vector<geometry::Point> left = wave_points(x, ya, yb, -i, wave);
  const std::vector<geometry::Point> right = wave_points(x, ya, yb, i, wave);
  d.move_to(left.front().x, left.front().y);
  for (std::size_t k = 1; k < left.size(); ++k) d.line_to(left[k].x, left[k].y);
  // left.back() and right.back() share the y of yb and lie 2i apart, so an arc of radius i is
  // exactly a half circle.
  d.arc_to(i, false, false, right.back().x, right.back().y);
  // Walks the right side back up from its second-last point, because the arc already reached the
  // last. The post-decrement test ends the loop once index 0 is drawn.
  for (std::size_t k = right.size() - 1; k-- > 0;) d.line_to(right[k].x, right[k].y);
  d.arc_to(i, false, false, left.front().x, left.front().y);
  d.close();
  return d.take();
}

// Straight sides at x ± half_width from y_top down to y_bottom, closed at both ends by arcs of radius r
// that bulge away from the slot's middle.
std::string round_ended_slot(double x, double y_top, double y_bottom, double half_width, double r, bool large_arcs,
                           double ox, double oy) {
  PathData d(ox, oy);
  d.move_to(x - half_width, y_top);
  // With r equal to half_width the chord is a diameter and the arc is a half circle. With r larger
  // (dog_bone), large_arcs takes the long way round, tracing the round hole at the slot's end.
  d.arc_to(r, large_arcs, true, x + half_width, y_top);
  d.line_to(x + half_width, y_bottom);
  d.arc_to(r, large_arcs, true, x - half_width, y_bottom);
  // close draws the left side back up to the start.
  d.close();
  return d.take();
}

// A slot whose ends are round holes of radius h centred on the segment's ends.
std::string dog_bone(double x, double y0, double y1, double i, double h, double ox, double oy) {
  // m is how far from a hole's centre its rim crosses the slot sides at x ± i. For example, h =
  // 1.6 and i = 1 give m = √1.56 ≈ 1.25. The clamp keeps the root defined when h < i.
  const double m = std::sqrt(std::max(0.0, h * h - i * i));
  // When the straight part would be under 0.05 mm, both holes merge into one circle of radius h.
  if (y1 - y0 - 2 * m < 0.05) return circle_path(x, (y0 + y1) / 2, h, ox, oy);
  return round_ended_slot(x, y0 + m, y1 - m, i, h, true, ox, oy);
}

// A honeycomb cell: a hexagon with pointed ends, or a diamond when too short for straight sides.
std::string hex_cell(double x, double ya, double yb, double i, double ox, double oy) {
  // c = i/√3 gives the pointed ends a regular hexagon's angles. It is capped at half the span: i =
  // 1 over a 1 mm span gives c = 0.5, not 0.577.
  const double c = std::min(i / std::numbers::sqrt3, (yb - ya) / 2);
  PathData d(ox, oy);
  // This holds when the cap took effect (2c equals the span), so four points make a diamond.
  if (yb - ya <= 2 * c + 0.01) {
    const double mid = (ya + yb) / 2;
    d.move_to(x, ya);
    d.line_to(x + i, mid);
    d.line_to(x, yb);
    d.line_to(x - i, mid);
  } else {
    d.move_to(x, ya);
    d.line_to(x + i, ya + c);
    d.line_to(x + i, yb - c);
    d.line_to(x, yb);
    d.line_to(x - i, yb - c);
    d.line_to(x - i, ya + c);
  }
  d.close();
  return d.take();
}

}  // namespace

std::vector<geometry::Point> wave_points(double x, double y0, double y1, double shift, const WaveParams& wave) {
  // A 10 mm span needs ceil(10 / 0.6) = 17 steps, or 18 points. Spans under 3.6 mm keep the floor
  // of 6 steps. abs lets y1 lie above y0.
  const int steps = std::max(6, static_cast<int>(std::ceil(std::abs(y1 - y0) / 0.6)));
  std::vector<geometry::Point> points;
  points.reserve(steps + 1);
  for (int k = 0; k <= steps; ++k) {
    const double y = y0 + (y1 - y0) * k / steps;
    points.push_back({x + wave_offset(wave, y) + shift, y});
  }
  return points;
}

std::string stadium_d(double x, double y0, double y1, double r, double ox, double oy) {
  // A span shorter than two radii plus 0.05 mm becomes a circle of radius r at the middle.
  if (y1 - y0 < 2 * r + 0.05) return circle_path(x, (y0 + y1) / 2, r, ox, oy);
  // The straight sides run between the arc centres, so the half circles reach exactly y0 and y1.
  return round_ended_slot(x, y0 + r, y1 - r, r, r, false, ox, oy);
}

std::vector<std::string> slit_paths(double x, const std::vector<SlitSpan>& segments, double L,
                                   const HingeSettings& settings, double ox, double oy) {
  std::vector<std::string> paths;
  const WaveParams wave = wave_params(settings);
  const double relief = relief_radius(settings);
  for (const SlitSpan& segment : segments) {
    const double y0 = segment.from;
    const double y1 = segment.to;
    // The negated comparison also drops NaN spans.
    if (!(y1 - y0 >= 0.3)) continue;
    if (settings.pattern == HingePattern::Wave) {
      paths.push_back(wave_line(x, y0, y1, wave, ox, oy));
      continue;
    }
    // A relief line stops on the rim of each relief hole instead of crossing it to the centre.
    const bool hole_at_start = settings.pattern == HingePattern::Relief && y0 > 0.01;
    const bool hole_at_end = settings.pattern == HingePattern::Relief && y1 < L - 0.01;
    PathData d(ox, oy);
    d.move_to(x, hole_at_start ? y0 + relief : y0);
    d.line_to(x, hole_at_end ? y1 - relief : y1);
    paths.push_back(d.take());
    if (hole_at_start) paths.push_back(circle_path(x, y0, relief, ox, oy));
    if (hole_at_end) paths.push_back(circle_path(x, y1, relief, ox, oy));
  }
  return paths;
}

std::vector<std::string> hinge_cut_paths(double x, const std::vector<SlitSpan>& segments, double L,
                                       const HingeSettings& settings, double ox, double oy) {
  if (!cuts_slots(settings)) return slit_paths(x, segments, L, settings, ox, oy);
  const double i = (settings.slotW - settings.K) / 2;
  // u is half of kerf_y. Straight slots stop u short of each segment end.
  const double u = kerf_y(settings) / 2;
  const bool leave_edge_cuts_to_outline = merges_edge_cuts(settings);
  const WaveParams wave = wave_params(settings);
  // Relief holes are at least 1.6·i, which keeps h > i for dog_bone's root whenever i > 0.
  const double relief_hole = std::max(relief_radius(settings), 1.6 * i);
  // A hexagon's pointed end is a 120° corner. Moving both of its edges by u moves the apex 2u/√3,
  // so this inset matches u measured across the pointed edges.
  const double hex_inset = 2 * u / std::numbers::sqrt3;

  std::vector<std::string> paths;
  paths.reserve(segments.size());
  for (const SlitSpan& segment : segments) {
    const double y0 = segment.from;
    const double y1 = segment.to;
    // Segments that reach past 0 or L are skipped here and cut as part of the outline.
    if (leave_edge_cuts_to_outline && (y0 < 0 || y1 > L)) continue;
    if (!(y1 - y0 >= 0.8 * settings.slotW)) continue;
    switch (settings.pattern) {
      case HingePattern::Straight:
      case HingePattern::Serpentine: paths.push_back(stadium_d(x, y0 + u, y1 - u, i, ox, oy)); break;
      // The ends come in a further i because wave_slot's end arcs bulge i beyond the points it is
      // given.
      case HingePattern::Wave: paths.push_back(wave_slot(x, y0 + u + i, y1 - u - i, i, wave, ox, oy)); break;
      case HingePattern::Relief: paths.push_back(dog_bone(x, y0, y1, i, relief_hole, ox, oy)); break;
      case HingePattern::Honeycomb:
        // Skipped when the two insets meet or cross.
        if (y1 - hex_inset > y0 + hex_inset) paths.push_back(hex_cell(x, y0 + hex_inset, y1 - hex_inset, i, ox, oy));
        break;
    }
  }
  return paths;
}

}  // namespace corvane::hinges

#include "studio/hinges/cut_paths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "studio/hinges/path_data.h"

namespace corvane::hinges {
namespace {

std::string waveLine(double x, double y0, double y1, const WaveParams& wave, double ox, double oy) {
  PathData d(ox, oy);
  const std::vector<geometry::Point> points = wavePoints(x, y0, y1, 0, wave);
  d.moveTo(points.front().x, points.front().y);
  for (std::size_t k = 1; k < points.size(); ++k) d.lineTo(points[k].x, points[k].y);
  return d.take();
}

std::string circlePath(double cx, double cy, double r, double ox, double oy) {
  PathData d(ox, oy);
  d.circle(cx, cy, r);
  return d.take();
}

// A slot following the wave: both sides are the centre line shifted by ±i across, joined by half
// circles of radius i.
std::string waveSlot(double x, double ya, double yb, double i, const WaveParams& wave, double ox, double oy) {
  if (yb - ya < 0.05) {
    const double mid = (ya + yb) / 2;
    return circlePath(x + waveOffset(wave, mid), mid, i, ox, oy);
  }
  PathData d(ox, oy);
  const std::vector<geometry::Point> left = wavePoints(x, ya, yb, -i, wave);
  const std::vector<geometry::Point> right = wavePoints(x, ya, yb, i, wave);
  d.moveTo(left.front().x, left.front().y);
  for (std::size_t k = 1; k < left.size(); ++k) d.lineTo(left[k].x, left[k].y);
  d.arcTo(i, false, false, right.back().x, right.back().y);
  for (std::size_t k = right.size() - 1; k-- > 0;) d.lineTo(right[k].x, right[k].y);
  d.arcTo(i, false, false, left.front().x, left.front().y);
  d.close();
  return d.take();
}

// Straight sides at x ± halfWidth from yTop down to yBottom, closed at both ends by arcs of radius r
// that bulge away from the slot's middle.
std::string roundEndedSlot(double x, double yTop, double yBottom, double halfWidth, double r, bool largeArcs,
                           double ox, double oy) {
  PathData d(ox, oy);
  d.moveTo(x - halfWidth, yTop);
  d.arcTo(r, largeArcs, true, x + halfWidth, yTop);
  d.lineTo(x + halfWidth, yBottom);
  d.arcTo(r, largeArcs, true, x - halfWidth, yBottom);
  d.close();
  return d.take();
}

// A slot whose ends are round holes of radius h centred on the segment's ends.
std::string dogBone(double x, double y0, double y1, double i, double h, double ox, double oy) {
  const double m = std::sqrt(std::max(0.0, h * h - i * i));
  if (y1 - y0 - 2 * m < 0.05) return circlePath(x, (y0 + y1) / 2, h, ox, oy);
  return roundEndedSlot(x, y0 + m, y1 - m, i, h, true, ox, oy);
}

// A honeycomb cell: a hexagon with pointed ends, or a diamond when too short for straight sides.
std::string hexCell(double x, double ya, double yb, double i, double ox, double oy) {
  const double c = std::min(i / std::numbers::sqrt3, (yb - ya) / 2);
  PathData d(ox, oy);
  if (yb - ya <= 2 * c + 0.01) {
    const double mid = (ya + yb) / 2;
    d.moveTo(x, ya);
    d.lineTo(x + i, mid);
    d.lineTo(x, yb);
    d.lineTo(x - i, mid);
  } else {
    d.moveTo(x, ya);
    d.lineTo(x + i, ya + c);
    d.lineTo(x + i, yb - c);
    d.lineTo(x, yb);
    d.lineTo(x - i, yb - c);
    d.lineTo(x - i, ya + c);
  }
  d.close();
  return d.take();
}

}  // namespace

std::vector<geometry::Point> wavePoints(double x, double y0, double y1, double shift, const WaveParams& wave) {
  const int steps = std::max(6, static_cast<int>(std::ceil(std::abs(y1 - y0) / 0.6)));
  std::vector<geometry::Point> points;
  points.reserve(steps + 1);
  for (int k = 0; k <= steps; ++k) {
    const double y = y0 + (y1 - y0) * k / steps;
    points.push_back({x + waveOffset(wave, y) + shift, y});
  }
  return points;
}

std::string stadiumD(double x, double y0, double y1, double r, double ox, double oy) {
  if (y1 - y0 < 2 * r + 0.05) return circlePath(x, (y0 + y1) / 2, r, ox, oy);
  return roundEndedSlot(x, y0 + r, y1 - r, r, r, false, ox, oy);
}

std::vector<std::string> slitPaths(double x, const std::vector<SlitSpan>& segments, double L,
                                   const HingeSettings& settings, double ox, double oy) {
  std::vector<std::string> paths;
  const WaveParams wave = waveParams(settings);
  const double relief = reliefRadius(settings);
  for (const SlitSpan& segment : segments) {
    const double y0 = segment.from;
    const double y1 = segment.to;
    if (!(y1 - y0 >= 0.3)) continue;
    if (settings.pattern == HingePattern::Wave) {
      paths.push_back(waveLine(x, y0, y1, wave, ox, oy));
      continue;
    }
    // A relief line stops on the rim of each relief hole instead of crossing it to the centre.
    const bool holeAtStart = settings.pattern == HingePattern::Relief && y0 > 0.01;
    const bool holeAtEnd = settings.pattern == HingePattern::Relief && y1 < L - 0.01;
    PathData d(ox, oy);
    d.moveTo(x, holeAtStart ? y0 + relief : y0);
    d.lineTo(x, holeAtEnd ? y1 - relief : y1);
    paths.push_back(d.take());
    if (holeAtStart) paths.push_back(circlePath(x, y0, relief, ox, oy));
    if (holeAtEnd) paths.push_back(circlePath(x, y1, relief, ox, oy));
  }
  return paths;
}

std::vector<std::string> hingeCutPaths(double x, const std::vector<SlitSpan>& segments, double L,
                                       const HingeSettings& settings, double ox, double oy) {
  if (!cutsSlots(settings)) return slitPaths(x, segments, L, settings, ox, oy);
  const double i = (settings.slotW - settings.K) / 2;
  const double u = kerfY(settings) / 2;
  const bool leaveEdgeCutsToOutline = mergesEdgeCuts(settings);
  const WaveParams wave = waveParams(settings);
  const double reliefHole = std::max(reliefRadius(settings), 1.6 * i);
  const double hexInset = 2 * u / std::numbers::sqrt3;

  std::vector<std::string> paths;
  paths.reserve(segments.size());
  for (const SlitSpan& segment : segments) {
    const double y0 = segment.from;
    const double y1 = segment.to;
    if (leaveEdgeCutsToOutline && (y0 < 0 || y1 > L)) continue;
    if (!(y1 - y0 >= 0.8 * settings.slotW)) continue;
    switch (settings.pattern) {
      case HingePattern::Straight:
      case HingePattern::Serpentine: paths.push_back(stadiumD(x, y0 + u, y1 - u, i, ox, oy)); break;
      case HingePattern::Wave: paths.push_back(waveSlot(x, y0 + u + i, y1 - u - i, i, wave, ox, oy)); break;
      case HingePattern::Relief: paths.push_back(dogBone(x, y0, y1, i, reliefHole, ox, oy)); break;
      case HingePattern::Honeycomb:
        if (y1 - hexInset > y0 + hexInset) paths.push_back(hexCell(x, y0 + hexInset, y1 - hexInset, i, ox, oy));
        break;
    }
  }
  return paths;
}

}  // namespace corvane::hinges

#include "studio/hinges/wall.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "studio/document/numbers.h"
#include "studio/hinges/cut_paths.h"
#include "studio/hinges/path_data.h"

namespace corvane::hinges {

using geometry::Point;
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Drops repeated points and points in the middle of a straight run, so every remaining vertex is a
// real corner the kerf offset can move.
std::vector<Point> withoutRedundantPoints(std::vector<Point> points) {
  bool changed = true;
  while (changed && points.size() >= 3) {
    changed = false;
    std::vector<Point> kept;
    kept.reserve(points.size());
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point& prev = kept.empty() ? points[n - 1] : kept.back();
      const Point& p = points[i];
      const Point& next = points[(i + 1) % n];
      const double ax = p.x - prev.x, ay = p.y - prev.y;
      const double bx = next.x - p.x, by = next.y - p.y;
      const bool repeated = std::abs(ax) < 1e-9 && std::abs(ay) < 1e-9;
      const bool straight = std::abs(ax * by - ay * bx) < 1e-12 * (1 + std::hypot(ax, ay) * std::hypot(bx, by));
      if (repeated || straight) {
        changed = true;
        continue;
      }
      kept.push_back(p);
    }
    points = std::move(kept);
  }
  return points;
}

struct Normal {
  double x;
  double y;
};

// Outward unit normal of the edge a -> b of an outline with the given orientation.
Normal outwardNormal(const Point& a, const Point& b, bool clockwise) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  if (!(length > 0)) return {0, 0};
  return clockwise ? Normal{dy / length, -dx / length} : Normal{-dy / length, dx / length};
}

// A notch where a slit crosses the strip's edge: at column x, `inner` is the distance from that edge
// to the slit's inner end.
struct Notch {
  double x;
  double inner;
};

struct EdgeNotches {
  std::vector<Notch> top;
  std::vector<Notch> bottom;
};

EdgeNotches edgeNotches(const std::vector<HingeColumn>& columns, const HingeSettings& s, const HingeDivision& division,
                        double hBody) {
  EdgeNotches notches;
  if (!mergesEdgeCuts(s)) return notches;
  for (const HingeColumn& column : columns) {
    for (const SlitSpan& slit : colSegments(column.kind, division, hBody, s.bridge)) {
      if (slit.from < 0) {
        notches.top.push_back({column.x, slit.to});
      } else if (slit.to > hBody) {
        notches.bottom.push_back({column.x, hBody - slit.from});
      }
    }
  }
  return notches;
}

// Something that leaves the straight top or bottom edge: a tab sticking out or a notch cut in.
struct EdgeFeature {
  double x;  // sort key along the edge
  std::vector<Point> points;  // in top-edge order (left to right)
};

// The outline points of one notch, left to right, cut into the strip from the edge at edgeY; `sign`
// is +1 from the top edge (into +y) and -1 from the bottom edge.
std::vector<Point> notchPoints(const Notch& notch, const HingeSettings& s, double edgeY, double sign) {
  const double half = s.slotW / 2;
  const double x = notch.x;
  if (s.pattern == HingePattern::Honeycomb) {
    const double point = s.slotW / (2 * std::numbers::sqrt3);
    const double g = std::max(0.2, notch.inner - point);
    return {{x - half, edgeY}, {x - half, edgeY + sign * g}, {x, edgeY + sign * (g + point)},
            {x + half, edgeY + sign * g}, {x + half, edgeY}};
  }
  const double depth = std::max(0.2, notch.inner - half + kerfY(s) / 2);
  return {{x - half, edgeY}, {x - half, edgeY + sign * depth}, {x + half, edgeY + sign * depth}, {x + half, edgeY}};
}

std::vector<EdgeFeature> edgeFeatures(const std::vector<Interval>& tabs, const std::vector<Notch>& notches,
                                      const HingeSettings& s, double edgeY, double outward) {
  std::vector<EdgeFeature> features;
  for (const Interval& tab : tabs) {
    features.push_back({tab.from,
                        {{tab.from, edgeY}, {tab.from, edgeY + outward * s.T}, {tab.to, edgeY + outward * s.T},
                         {tab.to, edgeY}}});
  }
  for (const Notch& notch : notches) features.push_back({notch.x, notchPoints(notch, s, edgeY, -outward)});
  std::sort(features.begin(), features.end(), [](const EdgeFeature& a, const EdgeFeature& b) { return a.x < b.x; });
  return features;
}

// A wave notch follows its wave, so it is laid into the compensated outline rather than grown with
// it: the sides of the slot it replaces run from the edge's cut line to the slot's inner end, where a
// cap of the slot's beam width closes it. Points in the outline's direction along its edge; `sign` is
// +1 from the top edge (outline running towards +x) and -1 from the bottom edge (towards −x).
struct WaveNotch {
  std::vector<Point> points;
  std::size_t cap;  // index of the cap's first point
};

WaveNotch waveNotch(const Notch& notch, const HingeSettings& s, double edgeY, double sign) {
  const double i = (s.slotW - s.K) / 2;
  const double u = kerfY(s) / 2;
  const WaveParams wave = waveParams(s);
  const double mouthY = edgeY - sign * u;
  const double capY = edgeY + sign * std::max(notch.inner - u - i, 0.2 - u);
  WaveNotch out;
  out.points = wavePoints(notch.x, mouthY, capY, -sign * i, wave);
  out.cap = out.points.size() - 1;
  const std::vector<Point> back = wavePoints(notch.x, mouthY, capY, sign * i, wave);
  out.points.insert(out.points.end(), back.rbegin(), back.rend());
  return out;
}

// Inserts each wave notch into the stretch of the strip's edge line (y = −u on top, hBody + u below)
// that holds its column.
WallOutline withWaveNotches(const std::vector<Point>& grown, const EdgeNotches& notches, const HingeSettings& s,
                            double hBody) {
  const double u = kerfY(s) / 2;
  WallOutline outline;
  const std::size_t n = grown.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Point& a = grown[k];
    const Point& b = grown[(k + 1) % n];
    outline.points.push_back(a);
    auto onLine = [&](double y) { return std::abs(a.y - y) < 1e-9 && std::abs(b.y - y) < 1e-9; };
    const bool top = onLine(-u) && b.x > a.x;
    const bool bottom = onLine(hBody + u) && b.x < a.x;
    if (!top && !bottom) continue;
    std::vector<Notch> here;
    for (const Notch& notch : top ? notches.top : notches.bottom)
      if (notch.x > std::min(a.x, b.x) && notch.x < std::max(a.x, b.x)) here.push_back(notch);
    std::sort(here.begin(), here.end(), [top](const Notch& p, const Notch& q) { return top ? p.x < q.x : p.x > q.x; });
    for (const Notch& notch : here) {
      WaveNotch cut = top ? waveNotch(notch, s, 0, 1) : waveNotch(notch, s, hBody, -1);
      outline.caps.push_back(outline.points.size() + cut.cap);
      outline.points.insert(outline.points.end(), cut.points.begin(), cut.points.end());
    }
  }
  return outline;
}

int oddCountNearest(double value) {
  // Halfway between two odd counts (an even value) rounds up.
  if (!std::isfinite(value)) return 1;
  const double count = 2 * round_half_up((value - 1) / 2) + 1;
  return static_cast<int>(std::clamp(count, 1.0, 999.0));
}

struct StripTab {
  Interval span;
  bool top;
};

std::vector<Interval> fittingTabs(const StripEdge& edge, double tabW) {
  std::vector<Interval> tabs;
  for (const EdgeTab& tab : edge.tabs) {
    const Interval span{tab.at - tabW / 2, tab.at + tabW / 2};
    if (span.from >= -1e-9 && span.to <= edge.len + 1e-9) tabs.push_back(span);
  }
  return tabs;
}

// Free length of a side at its start or end: up to the nearest tab's edge, else half the side (less
// 2 mm where the seam sits).
double freeLength(const StripEdge& edge, double tabW, bool atEnd) {
  const std::vector<Interval> tabs = fittingTabs(edge, tabW);
  if (tabs.empty()) return edge.len / 2 - (edge.seam ? 2 : 0);
  double free = kInf;
  for (const Interval& tab : tabs) free = std::min(free, atEnd ? edge.len - tab.to : tab.from);
  return free;
}

std::optional<Point> wallLabel(double pieceFrom, double pieceTo, const std::vector<Interval>& zones, double hBody) {
  Interval longest{0, 0};
  double cursor = pieceFrom;
  auto consider = [&](double from, double to) {
    if (to - from > longest.to - longest.from) longest = {from, to};
  };
  for (const Interval& zone : zones) {
    if (zone.to <= pieceFrom || zone.from >= pieceTo) continue;
    consider(cursor, std::max(cursor, zone.from));
    cursor = std::max(cursor, zone.to);
  }
  consider(cursor, std::max(cursor, pieceTo));
  if (!(longest.to - longest.from > 18)) return std::nullopt;
  return Point{(longest.from + longest.to) / 2 - pieceFrom, hBody / 2};
}

}  // namespace

int tabCount(double len, double tabW, bool seam) {
  if (!(tabW > 0) || !(len >= tabW + 3)) return 0;
  int n = static_cast<int>(std::min(std::floor((len - 3 + 2 * tabW) / (3 * tabW)), 100000.0));
  if (seam && n % 2 == 1) --n;
  return n;
}

StripZones hingeZones(const HingeSettings& settings, const WallOptions& options, const std::vector<StripEdge>& edges,
                      double rN) {
  StripZones strip;
  const std::size_t n = edges.size();
  if (n == 0) return strip;
  const double arcScale = rN / (1 + settings.stretch / 100);
  strip.edgeStart.assign(n, 0);
  std::vector<Interval> zones;
  double position = edges[0].len / 2;
  for (std::size_t k = 0; k < n; ++k) {
    const StripEdge& next = edges[(k + 1) % n];
    const double arcFrom = position;
    const double arcTo = arcFrom + edges[k].sweep * arcScale;
    const double before = std::max(0.0, std::min(settings.overrun, freeLength(edges[k], options.tabW, true) - 1.5));
    const double after = std::max(0.0, std::min(settings.overrun, freeLength(next, options.tabW, false) - 1.5));
    zones.push_back({arcFrom - before, arcTo + after});
    position = arcTo;
    if (k + 1 < n) {
      strip.edgeStart[k + 1] = position;
      position += next.len;
    }
  }
  strip.length = position + edges[0].len / 2;
  strip.edgeStart[0] = strip.length - edges[0].len / 2;

  std::sort(zones.begin(), zones.end(), [](const Interval& a, const Interval& b) { return a.from < b.from; });
  for (const Interval& zone : zones) {
    if (!strip.zones.empty() && zone.from <= strip.zones.back().to + settings.pitch) {
      strip.zones.back().to = std::max(strip.zones.back().to, zone.to);
    } else {
      strip.zones.push_back(zone);
    }
  }
  return strip;
}

std::vector<Point> growByHalfKerf(const std::vector<Point>& input, const HingeSettings& s) {
  const std::vector<Point> points = withoutRedundantPoints(input);
  const std::size_t n = points.size();
  if (n < 3) return points;
  const bool clockwise = geometry::signed_area(points) > 0;
  std::vector<Normal> normals(n);
  for (std::size_t i = 0; i < n; ++i) normals[i] = outwardNormal(points[i], points[(i + 1) % n], clockwise);

  std::vector<Point> grown(n);
  const double halfX = s.K / 2;
  const double halfY = kerfY(s) / 2;
  for (std::size_t j = 0; j < n; ++j) {
    const Normal& before = normals[(j + n - 1) % n];
    const Normal& after = normals[j];
    const Point& p = points[j];
    if (s.pattern != HingePattern::Honeycomb) {
      grown[j] = {p.x + halfX * (before.x + after.x), p.y + halfY * (before.y + after.y)};
      continue;
    }
    // Each edge moves out by the half kerf seen across it; the vertex is where the moved edges meet.
    const double moveBefore = halfKerfAlong(s, before.x, before.y);
    const double moveAfter = halfKerfAlong(s, after.x, after.y);
    const Point a{p.x + before.x * moveBefore, p.y + before.y * moveBefore};  // on the moved edge before
    const Point b{p.x + after.x * moveAfter, p.y + after.y * moveAfter};      // on the moved edge after
    const double t1x = before.y, t1y = -before.x;  // edge directions, up to sign
    const double t2x = after.y, t2y = -after.x;
    const double cross = t1x * t2y - t1y * t2x;
    if (std::abs(cross) < 1e-12) {
      grown[j] = b;
      continue;
    }
    const double along = ((b.x - a.x) * t2y - (b.y - a.y) * t2x) / cross;
    grown[j] = {a.x + t1x * along, a.y + t1y * along};
  }
  return grown;
}

WallOutline wallOutline(double length, double hBody, const std::vector<Interval>& topTabs,
                        const std::vector<Interval>& bottomTabs, const std::vector<HingeColumn>& columns,
                        const HingeSettings& settings, const HingeDivision& division,
                        std::optional<SeamFingers> seamFingers) {
  const HingeSettings s = honeyLattice(settings);
  const EdgeNotches notches = edgeNotches(columns, s, division, hBody);
  const int segments = seamFingers ? std::max(1, seamFingers->count) : 1;
  const double fingerDepth = seamFingers ? seamFingers->depth : 0;
  auto segmentY = [&](int j) { return hBody * j / segments; };

  const bool wave = s.pattern == HingePattern::Wave;
  const std::vector<Notch> none;

  std::vector<Point> points;
  points.push_back({0, 0});
  for (const EdgeFeature& feature : edgeFeatures(topTabs, wave ? none : notches.top, s, 0, -1))
    points.insert(points.end(), feature.points.begin(), feature.points.end());
  points.push_back({length, 0});
  // The far end is cut back where the start sticks out, so the two ends interlock when wrapped.
  for (int j = 1; j < segments; j += 2) {
    points.push_back({length, segmentY(j)});
    points.push_back({length - fingerDepth, segmentY(j)});
    points.push_back({length - fingerDepth, segmentY(j + 1)});
    points.push_back({length, segmentY(j + 1)});
  }
  points.push_back({length, hBody});
  std::vector<EdgeFeature> bottom = edgeFeatures(bottomTabs, wave ? none : notches.bottom, s, hBody, 1);
  for (auto feature = bottom.rbegin(); feature != bottom.rend(); ++feature)
    points.insert(points.end(), feature->points.rbegin(), feature->points.rend());
  points.push_back({0, hBody});
  for (int j = segments - 1; j >= 1; --j) {
    if (j % 2 == 0) continue;
    points.push_back({0, segmentY(j + 1)});
    points.push_back({-fingerDepth, segmentY(j + 1)});
    points.push_back({-fingerDepth, segmentY(j)});
    points.push_back({0, segmentY(j)});
  }

  if (wave) return withWaveNotches(growByHalfKerf(points, s), notches, s, hBody);
  WallOutline outline;
  outline.points = growByHalfKerf(points, s);
  if (s.pattern == HingePattern::Honeycomb || !mergesEdgeCuts(s)) return outline;
  // A cap is a notch's end after compensation: parallel to the strip's edges, slotW − K long, at a
  // notch column.
  const double capLength = s.slotW - s.K;
  const std::size_t n = outline.points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = outline.points[i];
    const Point& b = outline.points[(i + 1) % n];
    if (std::abs(a.y - b.y) > 1e-9 || std::abs(std::abs(b.x - a.x) - capLength) > 0.001) continue;
    const double mid = (a.x + b.x) / 2;
    auto atMid = [mid](const Notch& notch) { return std::abs(notch.x - mid) <= 0.001; };
    if (std::any_of(notches.top.begin(), notches.top.end(), atMid) ||
        std::any_of(notches.bottom.begin(), notches.bottom.end(), atMid)) {
      outline.caps.push_back(i);
    }
  }
  return outline;
}

std::string outlinePath(const WallPart& wall, double ox, double oy) {
  const std::vector<Point>& points = wall.outline;
  PathData d(ox, oy);
  if (points.empty()) return d.take();
  // Caps bulge into the material: against the outline's turning direction.
  const bool sweep = geometry::signed_area(points) < 0;
  std::vector<bool> isCap(points.size(), false);
  for (std::size_t cap : wall.caps) {
    if (cap < points.size()) isCap[cap] = true;
  }
  d.moveTo(points[0].x, points[0].y);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % points.size()];
    if (isCap[i]) {
      d.arcTo(std::hypot(b.x - a.x, b.y - a.y) / 2, false, sweep, b.x, b.y);
    } else if (i + 1 < points.size()) {
      d.lineTo(b.x, b.y);
    }
  }
  d.close();
  return d.take();
}

std::vector<std::string> wallColumnCuts(const HingeColumn& column, double hBody, const HingeSettings& s,
                                        const HingeDivision& division, double ox, double oy) {
  std::vector<SlitSpan> segments = colSegments(column.kind, division, hBody, s.bridge);
  if (!cutsSlots(s)) {
    // The outline's kerf reaches the edge, so a line that ends there is cut through without crossing it.
    for (SlitSpan& slit : segments) slit = {std::max(slit.from, 0.0), std::min(slit.to, hBody)};
  }
  return hingeCutPaths(column.x, segments, hBody, s, ox, oy);
}

std::vector<std::string> wallCutPaths(const WallPart& wall, const HingeSettings& settings,
                                      const HingeDivision& division, double ox, double oy) {
  const HingeSettings s = honeyLattice(settings);
  std::vector<std::string> paths;
  for (const HingeColumn& column : wall.cols) {
    std::vector<std::string> cuts = wallColumnCuts(column, wall.hBody, s, division, ox, oy);
    std::move(cuts.begin(), cuts.end(), std::back_inserter(paths));
  }
  return paths;
}

WallBuild buildWalls(const HingeSettings& settings, const WallOptions& options, const std::vector<StripEdge>& edges,
                     double rN, double hBody) {
  WallBuild build;
  const HingeSettings s = honeyLattice(settings);
  if (auto error = checkSerpentineWall(s, hBody)) {
    build.error = *error;
    return build;
  }
  const StripZones strip = hingeZones(s, options, edges, rN);
  build.L = strip.length;
  build.hs = hingeSegments(hBody, s.slit, s.bridge);
  for (const Interval& zone : strip.zones) {
    build.zoneLen = std::max(build.zoneLen, zone.to - zone.from);
    const std::vector<HingeColumn> columns = makeCols(zone.from, zone.to, s);
    build.cols.insert(build.cols.end(), columns.begin(), columns.end());
  }

  std::vector<StripTab> tabs;
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const StripEdge& edge = edges[k];
    for (const EdgeTab& tab : edge.tabs) {
      const Interval span{tab.at - options.tabW / 2, tab.at + options.tabW / 2};
      if (span.from < -1e-9 || span.to > edge.len + 1e-9) continue;
      double start = strip.edgeStart[k];
      if (k == 0 && tab.at >= edge.len / 2) start = -edge.len / 2;  // the second half opens the strip
      tabs.push_back({{start + span.from, start + span.to}, tab.top});
    }
  }

  std::vector<Interval> pieces{{0, strip.length}};
  if (options.split == 2 && edges.size() >= 2) {
    const std::size_t half = edges.size() / 2;
    const double seam = strip.edgeStart[half] + edges[half].len / 2;
    pieces = {{0, seam}, {seam, strip.length}};
  }
  // A wave swings sideways by its amplitude, so its cuts keep that much further from the ends.
  const double swing = s.pattern == HingePattern::Wave ? waveParams(s).amplitude : 0;
  const double endClearance = (cutsSlots(s) ? std::max(0.4, s.slotW) : 0.4) + swing;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const Interval piece = pieces[p];
    WallPart wall;
    wall.name = pieces.size() == 1 ? "WALL" : (p == 0 ? "WALL A" : "WALL B");
    wall.hBody = hBody;
    wall.w = piece.to - piece.from;
    for (const HingeColumn& column : build.cols) {
      if (column.x - piece.from > endClearance && piece.to - column.x > endClearance)
        wall.cols.push_back({column.x - piece.from, column.kind});
    }
    std::vector<Interval> top, bottom;
    double nearestTabToEnds = kInf;
    double nearestCutToEnds = kInf;
    for (const HingeColumn& column : wall.cols)
      nearestCutToEnds = std::min({nearestCutToEnds, column.x, wall.w - column.x});
    nearestCutToEnds -= cutWidth(s) / 2 + swing;
    for (const StripTab& tab : tabs) {
      if (tab.span.from < piece.from - 1e-9 || tab.span.to > piece.to + 1e-9) continue;
      const Interval local{tab.span.from - piece.from, tab.span.to - piece.from};
      bottom.push_back(local);
      if (tab.top) top.push_back(local);
      nearestTabToEnds = std::min({nearestTabToEnds, local.from, wall.w - local.to});
    }
    std::optional<SeamFingers> fingers;
    if (options.seamFingers) {
      // Fingers stop short of tabs and hinge cuts alike (a seam may fall in a hinge zone).
      const double depth = std::min({s.T, nearestTabToEnds - 0.4, nearestCutToEnds - 0.4});
      if (depth >= 1.5) fingers = SeamFingers{depth, oddCountNearest(hBody / std::max(4.0, depth))};
    }
    WallOutline outline = wallOutline(wall.w, hBody, top, bottom, wall.cols, s, build.hs, fingers);
    wall.outline = std::move(outline.points);
    wall.caps = std::move(outline.caps);
    wall.label = wallLabel(piece.from, piece.to, strip.zones, hBody);
    wall.bbox = geometry::box_of(wall.outline);
    build.walls.push_back(std::move(wall));
  }
  return build;
}

WallPart buildTestStrip(const HingeSettings& settings, double zoneLen, double hBody, const HingeDivision& division) {
  const HingeSettings s = honeyLattice(settings);
  WallPart wall;
  wall.name = "BEND TEST";
  wall.test = true;
  wall.hBody = hBody;
  wall.w = zoneLen + 30;
  wall.cols = makeCols(15, 15 + zoneLen, s);
  WallOutline outline = wallOutline(wall.w, hBody, {}, {}, wall.cols, s, division, std::nullopt);
  wall.outline = std::move(outline.points);
  wall.caps = std::move(outline.caps);
  wall.label = Point{7.5, hBody / 2};
  wall.labelVertical = true;
  wall.bbox = geometry::box_of(wall.outline);
  return wall;
}

}  // namespace corvane::hinges

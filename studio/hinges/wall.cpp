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
std::vector<Point> without_redundant_points(std::vector<Point> points) {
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
Normal outward_normal(const Point& a, const Point& b, bool clockwise) {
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

EdgeNotches edge_notches(const std::vector<HingeColumn>& columns, const HingeSettings& s, const HingeDivision& division,
                        double h_body) {
  EdgeNotches notches;
  if (!merges_edge_cuts(s)) return notches;
  for (const HingeColumn& column : columns) {
    for (const SlitSpan& slit : col_segments(column.kind, division, h_body, s.bridge)) {
      if (slit.from < 0) {
        notches.top.push_back({column.x, slit.to});
      } else if (slit.to > h_body) {
        notches.bottom.push_back({column.x, h_body - slit.from});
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

// The outline points of one notch, left to right, cut into the strip from the edge at edge_y; `sign`
// is +1 from the top edge (into +y) and -1 from the bottom edge.
std::vector<Point> notch_points(const Notch& notch, const HingeSettings& s, double edge_y, double sign) {
  const double half = s.slotW / 2;
  const double x = notch.x;
  if (s.pattern == HingePattern::Honeycomb) {
    const double point = s.slotW / (2 * std::numbers::sqrt3);
    const double g = std::max(0.2, notch.inner - point);
    return {{x - half, edge_y}, {x - half, edge_y + sign * g}, {x, edge_y + sign * (g + point)},
            {x + half, edge_y + sign * g}, {x + half, edge_y}};
  }
  const double depth = std::max(0.2, notch.inner - half + kerf_y(s) / 2);
  return {{x - half, edge_y}, {x - half, edge_y + sign * depth}, {x + half, edge_y + sign * depth}, {x + half, edge_y}};
}

std::vector<EdgeFeature> edge_features(const std::vector<Interval>& tabs, const std::vector<Notch>& notches,
                                      const HingeSettings& s, double edge_y, double outward) {
  std::vector<EdgeFeature> features;
  for (const Interval& tab : tabs) {
    features.push_back({tab.from,
                        {{tab.from, edge_y}, {tab.from, edge_y + outward * s.T}, {tab.to, edge_y + outward * s.T},
                         {tab.to, edge_y}}});
  }
  for (const Notch& notch : notches) features.push_back({notch.x, notch_points(notch, s, edge_y, -outward)});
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

WaveNotch wave_notch(const Notch& notch, const HingeSettings& s, double edge_y, double sign) {
  const double i = (s.slotW - s.K) / 2;
  const double u = kerf_y(s) / 2;
  const WaveParams wave = wave_params(s);
  const double mouth_y = edge_y - sign * u;
  const double cap_y = edge_y + sign * std::max(notch.inner - u - i, 0.2 - u);
  WaveNotch out;
  out.points = wave_points(notch.x, mouth_y, cap_y, -sign * i, wave);
  out.cap = out.points.size() - 1;
  const std::vector<Point> back = wave_points(notch.x, mouth_y, cap_y, sign * i, wave);
  out.points.insert(out.points.end(), back.rbegin(), back.rend());
  return out;
}

// Inserts each wave notch into the stretch of the strip's edge line (y = −u on top, h_body + u below)
// that holds its column.
WallOutline with_wave_notches(const std::vector<Point>& grown, const EdgeNotches& notches, const HingeSettings& s,
                            double h_body) {
  const double u = kerf_y(s) / 2;
  WallOutline outline;
  const std::size_t n = grown.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Point& a = grown[k];
    const Point& b = grown[(k + 1) % n];
    outline.points.push_back(a);
    auto on_line = [&](double y) { return std::abs(a.y - y) < 1e-9 && std::abs(b.y - y) < 1e-9; };
    const bool top = on_line(-u) && b.x > a.x;
    const bool bottom = on_line(h_body + u) && b.x < a.x;
    if (!top && !bottom) continue;
    std::vector<Notch> here;
    for (const Notch& notch : top ? notches.top : notches.bottom)
      if (notch.x > std::min(a.x, b.x) && notch.x < std::max(a.x, b.x)) here.push_back(notch);
    std::sort(here.begin(), here.end(), [top](const Notch& p, const Notch& q) { return top ? p.x < q.x : p.x > q.x; });
    for (const Notch& notch : here) {
      WaveNotch cut = top ? wave_notch(notch, s, 0, 1) : wave_notch(notch, s, h_body, -1);
      outline.caps.push_back(outline.points.size() + cut.cap);
      outline.points.insert(outline.points.end(), cut.points.begin(), cut.points.end());
    }
  }
  return outline;
}

int odd_count_nearest(double value) {
  // Halfway between two odd counts (an even value) rounds up.
  if (!std::isfinite(value)) return 1;
  const double count = 2 * round_half_up((value - 1) / 2) + 1;
  return static_cast<int>(std::clamp(count, 1.0, 999.0));
}

struct StripTab {
  Interval span;
  bool top;
};

std::vector<Interval> fitting_tabs(const StripEdge& edge, double tabW) {
  std::vector<Interval> tabs;
  for (const EdgeTab& tab : edge.tabs) {
    const Interval span{tab.at - tabW / 2, tab.at + tabW / 2};
    if (span.from >= -1e-9 && span.to <= edge.len + 1e-9) tabs.push_back(span);
  }
  return tabs;
}

// Free length of a side at its start or end: up to the nearest tab's edge, else half the side (less
// 2 mm where the seam sits).
double free_length(const StripEdge& edge, double tabW, bool at_end) {
  const std::vector<Interval> tabs = fitting_tabs(edge, tabW);
  if (tabs.empty()) return edge.len / 2 - (edge.seam ? 2 : 0);
  double free = kInf;
  for (const Interval& tab : tabs) free = std::min(free, at_end ? edge.len - tab.to : tab.from);
  return free;
}

std::optional<Point> wall_label(double piece_from, double piece_to, const std::vector<Interval>& zones, double h_body) {
  Interval longest{0, 0};
  double cursor = piece_from;
  auto consider = [&](double from, double to) {
    if (to - from > longest.to - longest.from) longest = {from, to};
  };
  for (const Interval& zone : zones) {
    if (zone.to <= piece_from || zone.from >= piece_to) continue;
    consider(cursor, std::max(cursor, zone.from));
    cursor = std::max(cursor, zone.to);
  }
  consider(cursor, std::max(cursor, piece_to));
  if (!(longest.to - longest.from > 18)) return std::nullopt;
  return Point{(longest.from + longest.to) / 2 - piece_from, h_body / 2};
}

}  // namespace

int tab_count(double len, double tabW, bool seam) {
  if (!(tabW > 0) || !(len >= tabW + 3)) return 0;
  int n = static_cast<int>(std::min(std::floor((len - 3 + 2 * tabW) / (3 * tabW)), 100000.0));
  if (seam && n % 2 == 1) --n;
  return n;
}

StripZones hinge_zones(const HingeSettings& settings, const WallOptions& options, const std::vector<StripEdge>& edges,
                      double r_n) {
  StripZones strip;
  const std::size_t n = edges.size();
  if (n == 0) return strip;
  const double arc_scale = r_n / (1 + settings.stretch / 100);
  strip.edge_start.assign(n, 0);
  std::vector<Interval> zones;
  double position = edges[0].len / 2;
  for (std::size_t k = 0; k < n; ++k) {
    const StripEdge& next = edges[(k + 1) % n];
    const double arc_from = position;
    const double arc_to = arc_from + edges[k].sweep * arc_scale;
    const double before = std::max(0.0, std::min(settings.overrun, free_length(edges[k], options.tabW, true) - 1.5));
    const double after = std::max(0.0, std::min(settings.overrun, free_length(next, options.tabW, false) - 1.5));
    zones.push_back({arc_from - before, arc_to + after});
    position = arc_to;
    if (k + 1 < n) {
      strip.edge_start[k + 1] = position;
      position += next.len;
    }
  }
  strip.length = position + edges[0].len / 2;
  strip.edge_start[0] = strip.length - edges[0].len / 2;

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

std::vector<Point> grow_by_half_kerf(const std::vector<Point>& input, const HingeSettings& s) {
  const std::vector<Point> points = without_redundant_points(input);
  const std::size_t n = points.size();
  if (n < 3) return points;
  const bool clockwise = geometry::signed_area(points) > 0;
  std::vector<Normal> normals(n);
  for (std::size_t i = 0; i < n; ++i) normals[i] = outward_normal(points[i], points[(i + 1) % n], clockwise);

  std::vector<Point> grown(n);
  const double half_x = s.K / 2;
  const double half_y = kerf_y(s) / 2;
  for (std::size_t j = 0; j < n; ++j) {
    const Normal& before = normals[(j + n - 1) % n];
    const Normal& after = normals[j];
    const Point& p = points[j];
    if (s.pattern != HingePattern::Honeycomb) {
      grown[j] = {p.x + half_x * (before.x + after.x), p.y + half_y * (before.y + after.y)};
      continue;
    }
    // Each edge moves out by the half kerf seen across it; the vertex is where the moved edges meet.
    const double move_before = half_kerf_along(s, before.x, before.y);
    const double move_after = half_kerf_along(s, after.x, after.y);
    const Point a{p.x + before.x * move_before, p.y + before.y * move_before};  // on the moved edge before
    const Point b{p.x + after.x * move_after, p.y + after.y * move_after};      // on the moved edge after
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

WallOutline wall_outline(double length, double h_body, const std::vector<Interval>& top_tabs,
                        const std::vector<Interval>& bottom_tabs, const std::vector<HingeColumn>& columns,
                        const HingeSettings& settings, const HingeDivision& division,
                        std::optional<SeamFingers> seamFingers) {
  const HingeSettings s = honey_lattice(settings);
  const EdgeNotches notches = edge_notches(columns, s, division, h_body);
  const int segments = seamFingers ? std::max(1, seamFingers->count) : 1;
  const double finger_depth = seamFingers ? seamFingers->depth : 0;
  auto segment_y = [&](int j) { return h_body * j / segments; };

  const bool wave = s.pattern == HingePattern::Wave;
  const std::vector<Notch> none;

  std::vector<Point> points;
  points.push_back({0, 0});
  for (const EdgeFeature& feature : edge_features(top_tabs, wave ? none : notches.top, s, 0, -1))
    points.insert(points.end(), feature.points.begin(), feature.points.end());
  points.push_back({length, 0});
  // The far end is cut back where the start sticks out, so the two ends interlock when wrapped.
  for (int j = 1; j < segments; j += 2) {
    points.push_back({length, segment_y(j)});
    points.push_back({length - finger_depth, segment_y(j)});
    points.push_back({length - finger_depth, segment_y(j + 1)});
    points.push_back({length, segment_y(j + 1)});
  }
  points.push_back({length, h_body});
  std::vector<EdgeFeature> bottom = edge_features(bottom_tabs, wave ? none : notches.bottom, s, h_body, 1);
  for (auto feature = bottom.rbegin(); feature != bottom.rend(); ++feature)
    points.insert(points.end(), feature->points.rbegin(), feature->points.rend());
  points.push_back({0, h_body});
  for (int j = segments - 1; j >= 1; --j) {
    if (j % 2 == 0) continue;
    points.push_back({0, segment_y(j + 1)});
    points.push_back({-finger_depth, segment_y(j + 1)});
    points.push_back({-finger_depth, segment_y(j)});
    points.push_back({0, segment_y(j)});
  }

  if (wave) return with_wave_notches(grow_by_half_kerf(points, s), notches, s, h_body);
  WallOutline outline;
  outline.points = grow_by_half_kerf(points, s);
  if (s.pattern == HingePattern::Honeycomb || !merges_edge_cuts(s)) return outline;
  // A cap is a notch's end after compensation: parallel to the strip's edges, slotW − K long, at a
  // notch column.
  const double cap_length = s.slotW - s.K;
  const std::size_t n = outline.points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = outline.points[i];
    const Point& b = outline.points[(i + 1) % n];
    if (std::abs(a.y - b.y) > 1e-9 || std::abs(std::abs(b.x - a.x) - cap_length) > 0.001) continue;
    const double mid = (a.x + b.x) / 2;
    auto at_mid = [mid](const Notch& notch) { return std::abs(notch.x - mid) <= 0.001; };
    if (std::any_of(notches.top.begin(), notches.top.end(), at_mid) ||
        std::any_of(notches.bottom.begin(), notches.bottom.end(), at_mid)) {
      outline.caps.push_back(i);
    }
  }
  return outline;
}

std::string outline_path(const WallPart& wall, double ox, double oy) {
  const std::vector<Point>& points = wall.outline;
  PathData d(ox, oy);
  if (points.empty()) return d.take();
  // Caps bulge into the material: against the outline's turning direction.
  const bool sweep = geometry::signed_area(points) < 0;
  std::vector<bool> is_cap(points.size(), false);
  for (std::size_t cap : wall.caps) {
    if (cap < points.size()) is_cap[cap] = true;
  }
  d.move_to(points[0].x, points[0].y);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % points.size()];
    if (is_cap[i]) {
      d.arc_to(std::hypot(b.x - a.x, b.y - a.y) / 2, false, sweep, b.x, b.y);
    } else if (i + 1 < points.size()) {
      d.line_to(b.x, b.y);
    }
  }
  d.close();
  return d.take();
}

std::vector<std::string> wall_column_cuts(const HingeColumn& column, double h_body, const HingeSettings& s,
                                        const HingeDivision& division, double ox, double oy) {
  return hinge_cut_paths(column.x, col_segments(column.kind, division, h_body, s.bridge), h_body, s, ox, oy);
}

std::vector<std::string> wall_cut_paths(const WallPart& wall, const HingeSettings& settings,
                                      const HingeDivision& division, double ox, double oy) {
  const HingeSettings s = honey_lattice(settings);
  std::vector<std::string> paths;
  for (const HingeColumn& column : wall.cols) {
    std::vector<std::string> cuts = wall_column_cuts(column, wall.h_body, s, division, ox, oy);
    std::move(cuts.begin(), cuts.end(), std::back_inserter(paths));
  }
  return paths;
}

WallBuild build_walls(const HingeSettings& settings, const WallOptions& options, const std::vector<StripEdge>& edges,
                     double r_n, double h_body) {
  WallBuild build;
  const HingeSettings s = honey_lattice(settings);
  build.error = check_serpentine_wall(s, h_body);
  if (!build.ok()) return build;
  const StripZones strip = hinge_zones(s, options, edges, r_n);
  build.L = strip.length;
  build.hs = hinge_segments(h_body, s.slit, s.bridge);
  for (const Interval& zone : strip.zones) {
    build.zone_len = std::max(build.zone_len, zone.to - zone.from);
    const std::vector<HingeColumn> columns = make_cols(zone.from, zone.to, s);
    build.cols.insert(build.cols.end(), columns.begin(), columns.end());
  }

  std::vector<StripTab> tabs;
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const StripEdge& edge = edges[k];
    for (const EdgeTab& tab : edge.tabs) {
      const Interval span{tab.at - options.tabW / 2, tab.at + options.tabW / 2};
      if (span.from < -1e-9 || span.to > edge.len + 1e-9) continue;
      double start = strip.edge_start[k];
      if (k == 0 && tab.at >= edge.len / 2) start = -edge.len / 2;  // the second half opens the strip
      tabs.push_back({{start + span.from, start + span.to}, tab.top});
    }
  }

  std::vector<Interval> pieces{{0, strip.length}};
  if (options.split == 2 && edges.size() >= 2) {
    const std::size_t half = edges.size() / 2;
    const double seam = strip.edge_start[half] + edges[half].len / 2;
    pieces = {{0, seam}, {seam, strip.length}};
  }
  // A wave swings sideways by its amplitude, so its cuts keep that much further from the ends.
  const double swing = s.pattern == HingePattern::Wave ? wave_params(s).amplitude : 0;
  const double end_clearance = (cuts_slots(s) ? std::max(0.4, s.slotW) : 0.4) + swing;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const Interval piece = pieces[p];
    WallPart wall;
    wall.name = pieces.size() == 1 ? "WALL" : (p == 0 ? "WALL A" : "WALL B");
    wall.h_body = h_body;
    wall.w = piece.to - piece.from;
    for (const HingeColumn& column : build.cols) {
      if (column.x - piece.from > end_clearance && piece.to - column.x > end_clearance)
        wall.cols.push_back({column.x - piece.from, column.kind});
    }
    std::vector<Interval> top, bottom;
    double nearest_tab_to_ends = kInf;
    double nearest_cut_to_ends = kInf;
    for (const HingeColumn& column : wall.cols)
      nearest_cut_to_ends = std::min({nearest_cut_to_ends, column.x, wall.w - column.x});
    nearest_cut_to_ends -= cut_width(s) / 2 + swing;
    for (const StripTab& tab : tabs) {
      if (tab.span.from < piece.from - 1e-9 || tab.span.to > piece.to + 1e-9) continue;
      const Interval local{tab.span.from - piece.from, tab.span.to - piece.from};
      bottom.push_back(local);
      if (tab.top) top.push_back(local);
      nearest_tab_to_ends = std::min({nearest_tab_to_ends, local.from, wall.w - local.to});
    }
    std::optional<SeamFingers> fingers;
    if (options.seamFingers) {
      // Fingers stop short of tabs and hinge cuts alike (a seam may fall in a hinge zone).
      const double depth = std::min({s.T, nearest_tab_to_ends - 0.4, nearest_cut_to_ends - 0.4});
      if (depth >= 1.5) fingers = SeamFingers{depth, odd_count_nearest(h_body / std::max(4.0, depth))};
    }
    WallOutline outline = wall_outline(wall.w, h_body, top, bottom, wall.cols, s, build.hs, fingers);
    wall.outline = std::move(outline.points);
    wall.caps = std::move(outline.caps);
    wall.label = wall_label(piece.from, piece.to, strip.zones, h_body);
    wall.bbox = geometry::box_of(wall.outline);
    build.walls.push_back(std::move(wall));
  }
  return build;
}

WallPart build_test_strip(const HingeSettings& settings, double zone_len, double h_body, const HingeDivision& division) {
  const HingeSettings s = honey_lattice(settings);
  WallPart wall;
  wall.name = "BEND TEST";
  wall.test = true;
  wall.h_body = h_body;
  wall.w = zone_len + 30;
  wall.cols = make_cols(15, 15 + zone_len, s);
  WallOutline outline = wall_outline(wall.w, h_body, {}, {}, wall.cols, s, division, std::nullopt);
  wall.outline = std::move(outline.points);
  wall.caps = std::move(outline.caps);
  wall.label = Point{7.5, h_body / 2};
  wall.label_vertical = true;
  wall.bbox = geometry::box_of(wall.outline);
  return wall;
}

}  // namespace corvane::hinges

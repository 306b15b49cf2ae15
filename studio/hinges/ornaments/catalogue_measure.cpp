#include "studio/hinges/ornaments/catalogue_measure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <unordered_map>

#include "studio/document/geometry/path_data.h"

namespace corvane::hinges {
namespace {

using geometry::Point;
using geometry::Subpath;

// Lines are sampled this often along their length (fraction of the larger side); gaps are looked for
// up to kFar away.
constexpr double kSpacing = 1.0 / 400;
constexpr double kFar = 0.06;
// The gap that sets the smallest size: all but this fraction of the drawing has at least that much room.
constexpr double kQuantile = 0.05;

struct Sample {
  Point p;
  int line = 0;
  double along = 0;   // arc length from the line's start
  double length = 0;  // the line's whole length when it is closed, else 0
};

// Points every kSpacing along every line and every fill's outline, in a frame whose larger side is 1.
std::vector<Sample> samples_of(const std::vector<Subpath>& subpaths, double side) {
  std::vector<Sample> out;
  int line = 0;
  for (const Subpath& subpath : subpaths) {
    geometry::Polygon points = geometry::flatten(subpath, side * 1e-4);
    if (points.empty()) continue;
    if (subpath.closed) points.push_back(points.front());
    double along = 0, next = 0;
    const std::size_t first = out.size();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const Point a{points[i].x / side, points[i].y / side}, b{points[i + 1].x / side, points[i + 1].y / side};
      const double step = std::hypot(b.x - a.x, b.y - a.y);
      while (next <= along + step) {
        const double t = step > 0 ? (next - along) / step : 0;
        out.push_back({{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, line, next, 0});
        next += kSpacing;
      }
      along += step;
    }
    if (subpath.closed)
      for (std::size_t i = first; i < out.size(); ++i) out[i].length = along;
    ++line;
  }
  return out;
}

// Points by square cells, for the look-up of those near a point.
class Grid {
 public:
  Grid(std::span<const Point> points, double cell) : cell_(cell) {
    for (std::size_t i = 0; i < points.size(); ++i) cells_[key(index(points[i].x), index(points[i].y))].push_back(i);
  }
  // The smallest distance(index) over the points near p, or `limit` when none is nearer; cells are
  // searched ring by ring outwards and the search stops once no farther ring can hold a nearer point.
  template <typename Distance>
  double nearest(Point p, double limit, Distance distance) const {
    const long cx = index(p.x), cy = index(p.y);
    double best = limit;
    auto visit = [&](long x, long y) {
      const auto found = cells_.find(key(x, y));
      if (found == cells_.end()) return;
      for (const std::size_t i : found->second) best = std::min(best, distance(i));
    };
    for (long ring = 0; static_cast<double>(ring - 1) * cell_ < best; ++ring) {
      if (ring == 0) visit(cx, cy);
      for (long k = -ring; k < ring; ++k) {
        visit(cx + k, cy - ring);
        visit(cx + ring, cy + k);
        visit(cx - k, cy + ring);
        visit(cx - ring, cy - k);
      }
    }
    return best;
  }

 private:
  long index(double v) const { return static_cast<long>(std::floor(v / cell_)); }
  static long long key(long x, long y) { return static_cast<long long>(x) * 1000003LL + y; }
  double cell_;
  std::unordered_map<long long, std::vector<std::size_t>> cells_;
};

double along_between(const Sample& a, const Sample& b) {
  const double d = std::abs(a.along - b.along);
  return a.length > 0 ? std::min(d, a.length - d) : d;
}
// Two samples on different strokes: other lines, or far apart along the same line.
bool separate(const Sample& a, const Sample& b) { return a.line != b.line || along_between(a, b) > 4 * kSpacing; }
double apart(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The room the drawing leaves between its strokes: the distance from every second sample to the nearest
// other stroke, unless the strokes meet or cross within three times that distance (there they do not
// run together, they join); the kQuantile of those distances.
double finest_gap(const std::vector<Sample>& samples) {
  std::vector<Point> points;
  for (const Sample& s : samples) points.push_back(s.p);
  const Grid grid(points, kSpacing * 4);
  constexpr double kNone = std::numeric_limits<double>::infinity();
  const double touch = kSpacing * 0.75;
  std::vector<Point> contacts;
  for (const Sample& s : samples) {
    const double d = grid.nearest(s.p, touch, [&](std::size_t j) { return separate(s, samples[j]) ? apart(s.p, samples[j].p) : kNone; });
    if (d < touch) contacts.push_back(s.p);
  }
  const Grid contact_grid(contacts, kSpacing * 4);
  std::vector<double> gaps;
  for (std::size_t i = 0; i < samples.size(); i += 2) {
    const Sample& s = samples[i];
    const double gap = grid.nearest(s.p, kFar, [&](std::size_t j) {
      const Sample& o = samples[j];
      const double d = apart(o.p, s.p);
      return separate(s, o) && (o.line != s.line || along_between(s, o) > 3 * d) ? d : kNone;
    });
    const bool meets = gap < kFar && contact_grid.nearest(s.p, 3 * gap, [&](std::size_t j) { return apart(contacts[j], s.p); }) < 3 * gap;
    gaps.push_back(meets ? kFar : gap);
  }
  if (gaps.empty()) return kFar;
  const auto at = gaps.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(gaps.size() - 1) * kQuantile);
  std::nth_element(gaps.begin(), at, gaps.end());
  return std::max(*at, kSpacing);
}

int complexity_of(int nodes) {
  if (nodes <= 60) return 1;
  if (nodes <= 180) return 2;
  if (nodes <= 480) return 3;
  return 4;
}

}  // namespace

OrnamentMeasure measure_ornament(const OrnamentArt& art) {
  OrnamentMeasure m;
  std::vector<std::string>& issues = m.validation.issues;
  if (!(art.w > 0 && art.h > 0 && std::isfinite(art.w) && std::isfinite(art.h))) {
    m.validation = {"invalid", {"Its frame has no size."}, 0};
    return m;
  }
  m.aspect = art.w / art.h;
  std::vector<Subpath> lines, fills;
  bool draws_at_level_one = false, outside = false, unreadable = false, bad_level = false;
  for (const OrnamentPath& path : art.paths) {
    const geometry::PathCurvesResult curves = geometry::parse_path_curves(path.d);
    if (!curves.complete || !geometry::parse_path_data(path.d).ok()) unreadable = true;
    if (path.level < 1 || path.level > 3) bad_level = true;
    const geometry::Box box = geometry::path_box(curves.subpaths);
    constexpr double kSlack = 1e-3;
    if (!box.empty() && (box.min_x < -kSlack || box.min_y < -kSlack || box.max_x > art.w + kSlack || box.max_y > art.h + kSlack))
      outside = true;
    for (const Subpath& s : curves.subpaths) m.validation.nodes += static_cast<int>(s.nodes.size());
    if (path.level == 1 && !curves.subpaths.empty()) draws_at_level_one = true;
    std::vector<Subpath>& into = path.fill ? fills : lines;
    into.insert(into.end(), curves.subpaths.begin(), curves.subpaths.end());
  }
  if (unreadable) issues.push_back("A path's data cannot be read.");
  if (bad_level) issues.push_back("A path has a detail level other than 1, 2 or 3.");
  if (outside) issues.push_back("It reaches outside its frame.");
  if (!draws_at_level_one) issues.push_back("It draws nothing at the lowest detail.");
  m.complexity = complexity_of(m.validation.nodes);
  if (!issues.empty()) {
    m.validation.status = "invalid";
    return m;
  }
  std::vector<Subpath> all = std::move(lines);
  all.insert(all.end(), fills.begin(), fills.end());
  m.min_size = std::ceil(kOrnamentLinesApart / finest_gap(samples_of(all, std::max(art.w, art.h))));
  return m;
}

}  // namespace corvane::hinges

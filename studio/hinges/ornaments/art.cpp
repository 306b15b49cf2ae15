/*
 * Turns an ornament drawing into flattened geometry at one detail level, optionally stretches that
 * geometry along one axis, and caches both results. art_geometry reads each path whose level the
 * density admits, flattens it, and keeps strokes as contours and fills as united regions.
 * stretch_art breaks that geometry into pieces (lines first, then each fill's outer followed by
 * its holes), marks the long pieces as frames and groups the rest, then rebuilds the output by
 * taking the pieces back in that same order. ArtCache keeps a most-recently-used list under one
 * mutex; a stretched lookup first goes through at_level, so it can add the unstretched entry as
 * well.
 */
#include "studio/hinges/ornaments/art.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/path.h"
#include "studio/document/geometry/path_data.h"

namespace corvane::hinges {

namespace {

using geometry::Box;
using geometry::Contour;
using geometry::Point;
using geometry::Polygon;
using geometry::Region;

// One FNV-1a step per byte: xor the byte in, then multiply by the 32-bit FNV prime. The caller
// seeds the hash with the offset basis.
void fnv(std::uint32_t& hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 16777619u;
  }
}

// Exact comparison of frame size and every path in order. The cache uses it to confirm a
// fingerprint hit.
bool same_art(const OrnamentArt& a, const OrnamentArt& b) {
  return a.w == b.w && a.h == b.h &&
         std::ranges::equal(a.paths, b.paths, [](const OrnamentPath& p, const OrnamentPath& q) {
           return p.fill == q.fill && p.level == q.level && p.d == q.d;
         });
}

// ---- stretch ----

constexpr std::size_t kMostStretchedSubpaths = 3000;
// Caps how many points of each piece touches compares, because that test is quadratic: at most 240
// × 240 = 57,600 point pairs per pair of pieces.
constexpr std::size_t kTouchSamples = 240;

// A subpath of the drawing (a line, or one outline of a fill) while it is stretched.
struct Piece {
  // The subpath's points, copied from the geometry.
  Polygon points;
  // Bounding box of points, used for the frame tests and the grouping tests.
  Box box;
  // Set by mark_frames; frames are stretched point by point, and all other pieces move whole.
  bool frame = false;
};

// The map along the stretched axis: the first 30 % of `length` stays, the middle 40 % takes the extra
// length, the last 30 % moves by it.
struct AxisMap {
  double length = 1, extra = 0;
  // The map is continuous at both bends. Example with length 100 and extra 50: a = 30 and b = 70,
  // so v = 50 maps to 30 + 20·90/40 = 75 and v = 80 maps to 130, and v = 70 gives 120 by either
  // branch.
  double operator()(double v) const {
    const double a = 0.3 * length, b = 0.7 * length;
    if (v <= a) return v;
    if (v >= b) return v + extra;
    return a + (v - a) * (0.4 * length + extra) / (0.4 * length);
  }
};

// Picks kTouchSamples evenly spaced points by flooring i·step, so every index stays below size.
// Example: 600 points gives step 2.5 and indices 0, 2, 5, 7, 10, … up to 597.
Polygon sampled(const Polygon& points) {
  if (points.size() <= kTouchSamples) return points;
  Polygon out;
  const double step = static_cast<double>(points.size()) / kTouchSamples;
  for (std::size_t i = 0; i < kTouchSamples; ++i) out.push_back(points[static_cast<std::size_t>(static_cast<double>(i) * step)]);
  return out;
}

// Returns at the first pair of points within `within`. The two axis checks reject most pairs
// before the square root in distance.
bool touches(const Polygon& a, const Polygon& b, double within) {
  for (const Point& p : a)
    for (const Point& q : b)
      if (std::abs(p.x - q.x) <= within && std::abs(p.y - q.y) <= within && geometry::distance(p, q) <= within)
        return true;
  return false;
}

// Inclusive on every side, so a box that shares an edge with the outer box still counts as inside.
bool box_inside(const Box& inner, const Box& outer) {
  return inner.min_x >= outer.min_x && inner.max_x <= outer.max_x && inner.min_y >= outer.min_y &&
         inner.max_y <= outer.max_y;
}

// Groups of small elements: those that touch (within 1 % of the frame) or whose centres lie within
// 4 % of it of each other move together.
std::vector<std::size_t> element_groups(const std::vector<Piece>& pieces, double frame_size) {
  // Union-find over the piece indices; each piece starts as its own root.
  std::vector<std::size_t> parent(pieces.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  const auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  std::vector<Polygon> samples(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (!pieces[i].frame) samples[i] = sampled(pieces[i].points);
  // Example: a frame size of 200 gives touch = 2 and near = 8.
  const double touch = 0.01 * frame_size, near = 0.04 * frame_size;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].frame) continue;
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      // Frames never join a group, and pairs that are already joined skip the costly tests.
      if (pieces[j].frame || root(i) == root(j)) continue;
      const Box& a = pieces[i].box;
      const Box& b = pieces[j].box;
      // If the boxes, grown by touch, don't overlap, only near centres join the pair. If they do
      // overlap, near centres or sampled points within touch join it.
      if (a.min_x - touch > b.max_x || b.min_x - touch > a.max_x || a.min_y - touch > b.max_y ||
          b.min_y - touch > a.max_y) {
        if (geometry::distance(a.centre(), b.centre()) > near) continue;
      } else if (geometry::distance(a.centre(), b.centre()) > near && !touches(samples[i], samples[j], touch)) {
        continue;
      }
      parent[root(i)] = root(j);
    }
  }
  // Flattens every entry to its root, so two pieces are in the same group exactly when their
  // values are equal. Frames keep their own index.
  for (std::size_t i = 0; i < pieces.size(); ++i) parent[i] = root(i);
  return parent;
}

// A frame's points mapped one by one, with points added where a segment crosses a bend of the map.
Polygon stretched_points(const Polygon& points, bool along_x, const AxisMap& map, bool closed) {
  Polygon out;
  const auto coordinate = [&](Point p) { return along_x ? p.x : p.y; };
  const auto mapped = [&](Point p) { return along_x ? Point{map(p.x), p.y} : Point{p.x, map(p.y)}; };
  // The two places where AxisMap changes slope. A straight segment across one of them must gain a
  // vertex there, or its chord would skip the change of slope.
  const double bends[2] = {0.3 * map.length, 0.7 * map.length};
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(mapped(points[i]));
    // An open line has no segment from its last point back to its first.
    if (i + 1 == n && !closed) break;
    const Point a = points[i], b = points[(i + 1) % n];
    const double ca = coordinate(a), cb = coordinate(b);
    double ts[2];
    int count = 0;
    for (double bend : bends)
      if ((ca - bend) * (cb - bend) < 0) ts[count++] = (bend - ca) / (cb - ca);
    // A segment that runs backwards finds the 0.7 bend first. Sorting keeps the added points in
    // order along the segment.
    if (count == 2 && ts[0] > ts[1]) std::swap(ts[0], ts[1]);
    for (int k = 0; k < count; ++k) out.push_back(mapped({a.x + (b.x - a.x) * ts[k], a.y + (b.y - a.y) * ts[k]}));
  }
  return out;
}

// This order (lines, then each fill's outer followed by its holes) is the order in which
// stretch_art's take consumes pieces. Changing one order without the other would give pieces to
// the wrong subpaths.
std::vector<Piece> pieces_of(const ArtGeometry& art) {
  std::vector<Piece> pieces;
  for (const Contour& line : art.lines) pieces.push_back({line.points, geometry::box_of(std::span(line.points))});
  for (const Region& fill : art.fills) {
    pieces.push_back({fill.outer, geometry::box_of(std::span(fill.outer))});
    for (const Polygon& hole : fill.holes) pieces.push_back({hole, geometry::box_of(std::span(hole))});
  }
  return pieces;
}

// Frames span 70 % of the stretched side; bands span 45 % and lie inside a frame.
void mark_frames(std::vector<Piece>& pieces, bool along_x, double length) {
  const auto span = [&](const Box& b) { return along_x ? b.width() : b.height(); };
  // First pass: any piece that spans at least 70 % of the stretched side is a frame.
  for (Piece& p : pieces) p.frame = span(p.box) >= 0.7 * length;
  for (Piece& p : pieces) {
    if (p.frame || span(p.box) < 0.45 * length) continue;
    // Second pass: a band spanning 45 % or more becomes a frame only inside another frame: its box
    // must lie in that frame's box and its first point must lie in that frame's outline. Bands
    // marked earlier in this pass count for the bands after them.
    p.frame = std::ranges::any_of(pieces, [&](const Piece& f) {
      return f.frame && &f != &p && box_inside(p.box, f.box) && geometry::point_in_polygon(p.points.front(), f.points);
    });
  }
}

// Plain scaling of one coordinate by k, used when there are too many pieces to group. Each fill is
// rebuilt through make_region from its scaled outlines.
ArtGeometry scaled_along(const ArtGeometry& art, bool along_x, double k) {
  ArtGeometry out = art;
  const auto scale = [&](Polygon& points) {
    for (Point& p : points) (along_x ? p.x : p.y) *= k;
  };
  for (Contour& line : out.lines) scale(line.points);
  for (Region& fill : out.fills) {
    scale(fill.outer);
    for (Polygon& hole : fill.holes) scale(hole);
    fill = geometry::make_region(std::move(fill.outer), std::move(fill.holes));
  }
  (along_x ? out.w : out.h) *= k;
  return out;
}

}  // namespace

std::uint32_t art_fingerprint(const OrnamentArt& art) {
  // The FNV-1a 32-bit offset basis.
  std::uint32_t hash = 2166136261u;
  fnv(hash, &art.w, sizeof art.w);
  fnv(hash, &art.h, sizeof art.h);
  // The count is hashed as a fixed 64-bit value. Fill and level then contribute only their low
  // byte, and same_art settles any collision this causes.
  const std::uint64_t count = art.paths.size();
  fnv(hash, &count, sizeof count);
  for (const OrnamentPath& p : art.paths) {
    fnv(hash, p.d.data(), p.d.size());
    const unsigned char tail[2] = {static_cast<unsigned char>(p.fill), static_cast<unsigned char>(p.level)};
    fnv(hash, tail, sizeof tail);
  }
  return hash;
}

ArtGeometry art_geometry(const OrnamentArt& art, int density) {
  ArtGeometry out{art.w, art.h, {}, {}};
  // Example: a frame of 300 × 200 flattens curves with a tolerance of 0.15.
  const double tolerance = 0.0005 * std::max(art.w, art.h);
  std::vector<Region> fills;
  for (const OrnamentPath& path : art.paths) {
    // Levels below 1 count as 1, so a density below 1 admits no path and returns empty geometry.
    if (std::max(1, path.level) > density) continue;
    const geometry::PathCurvesResult read = geometry::parse_path_curves(path.d);
    if (!path.fill) {
      for (const geometry::Subpath& s : read.subpaths) {
        Polygon points = geometry::flatten(s, tolerance);
        if (points.size() >= 2) out.lines.push_back({std::move(points), s.closed});
      }
      continue;
    }
    std::vector<Polygon> outlines;
    for (const geometry::Subpath& s : read.subpaths)
      if (Polygon points = geometry::flatten(s, tolerance); points.size() >= 3) outlines.push_back(std::move(points));
    // Each fill path is read even-odd on its own, so its overlapping subpaths cut holes. The
    // united fills of all paths are then merged once more without that rule.
    for (Region& r : geometry::unite(outlines, {.fill = geometry::FillRule::even_odd})) fills.push_back(std::move(r));
  }
  if (!fills.empty()) out.fills = geometry::unite(fills);
  return out;
}

ArtGeometry stretch_art(const ArtGeometry& art, double factor) {
  // Also returns the art unchanged for zero, negative or NaN factors.
  if (!(factor > 0) || factor == 1) return art;
  const bool along_x = factor > 1;
  // Example: a factor of 0.5 stretches y by k = 2, doubling the height. A factor of 1.5 on a width
  // of 100 gives extra = 50, so map(100) = 150.
  const double k = along_x ? factor : 1 / factor;
  const double length = along_x ? art.w : art.h;
  std::vector<Piece> pieces = pieces_of(art);
  // Beyond kMostStretchedSubpaths pieces, the pairwise grouping would cost too much, so the whole
  // drawing is scaled uniformly along the axis.
  if (pieces.size() > kMostStretchedSubpaths) return scaled_along(art, along_x, k);
  const AxisMap map{length, length * (k - 1)};
  mark_frames(pieces, along_x, length);
  const std::vector<std::size_t> group = element_groups(pieces, std::max(art.w, art.h));
  // Each group of elements moves by where its centre maps.
  std::vector<Box> group_box(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (!pieces[i].frame) group_box[group[i]].add(pieces[i].box);
  std::vector<Polygon> moved(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    if (piece.frame) continue;
    const Point c = group_box[group[i]].centre();
    // Every member of a group takes the shift of the group's centre, so the group moves without
    // changing shape or spacing.
    const double shift = along_x ? map(c.x) - c.x : map(c.y) - c.y;
    moved[i] = piece.points;
    for (Point& p : moved[i]) (along_x ? p.x : p.y) += shift;
  }
  ArtGeometry out{along_x ? art.w * k : art.w, along_x ? art.h : art.h * k, {}, {}};
  std::size_t at = 0;
  const auto take = [&](bool closed) {
    const Piece& piece = pieces[at];
    // moved[at] is empty for frames, which are rebuilt through stretched_points instead.
    Polygon points = piece.frame ? stretched_points(piece.points, along_x, map, closed) : std::move(moved[at]);
    ++at;
    return points;
  };
  for (const Contour& line : art.lines) out.lines.push_back({take(line.closed), line.closed});
  for (const Region& fill : art.fills) {
    Polygon outer = take(true);
    std::vector<Polygon> holes;
    for (std::size_t h = 0; h < fill.holes.size(); ++h) holes.push_back(take(true));
    out.fills.push_back(geometry::make_region(std::move(outer), std::move(holes)));
  }
  return out;
}

std::shared_ptr<const ArtGeometry> ArtCache::find(const OrnamentArt& art, std::uint32_t fingerprint, int density,
                                                  double factor) {
  std::lock_guard lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    // A hit needs the same fingerprint, density and factor; the factor must match exactly.
    if (it->fingerprint != fingerprint || it->density != density || it->factor != factor) continue;
    // Two drawings may share a 32-bit fingerprint: only the same drawing is a hit.
    if (!same_art(*it->art, art)) continue;
    // Moves the hit to the front, so the back of the list is always the entry used least recently.
    entries_.splice(entries_.begin(), entries_, it);
    return entries_.front().geometry;
  }
  return nullptr;
}

void ArtCache::keep(Entry entry) {
  std::lock_guard lock(mutex_);
  // Insertion at the front, then trimming from the back, keeps at most kCapacity entries.
  entries_.push_front(std::move(entry));
  while (entries_.size() > kCapacity) entries_.pop_back();
}

std::shared_ptr<const ArtGeometry> ArtCache::at_level(const OrnamentArt& art, int density) {
  const std::uint32_t fingerprint = art_fingerprint(art);
  if (auto hit = find(art, fingerprint, density, 1)) return hit;
  auto geometry = std::make_shared<const ArtGeometry>(art_geometry(art, density));
  // The entry stores its own copy of the drawing so that later lookups can compare it with
  // same_art.
  keep({fingerprint, density, 1, std::make_shared<const OrnamentArt>(art), geometry});
  return geometry;
}

std::shared_ptr<const ArtGeometry> ArtCache::stretched(const OrnamentArt& art, int density, double factor) {
  // Factor 1 entries are the unstretched ones, so they share at_level's entries.
  if (factor == 1) return at_level(art, density);
  const std::uint32_t fingerprint = art_fingerprint(art);
  if (auto hit = find(art, fingerprint, density, factor)) return hit;
  // The stretch starts from the cached unstretched geometry, which at_level may add as a separate
  // entry.
  auto geometry = std::make_shared<const ArtGeometry>(stretch_art(*at_level(art, density), factor));
  keep({fingerprint, density, factor, std::make_shared<const OrnamentArt>(art), geometry});
  return geometry;
}

std::size_t ArtCache::size() const {
  // Locks because other threads may be adding or dropping entries.
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace corvane::hinges

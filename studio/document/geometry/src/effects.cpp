// The geometry of the Studio effects.
#include "studio/document/geometry/effects.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "studio/document/geometry/path_regions.h"
#include "studio/document/geometry/src/clipper_bridge.h"
#include "studio/document/geometry/src/effect_geometry.h"
#include "studio/document/geometry/src/path_clipping.h"
#include "studio/document/numbers.h"

namespace corvane::geometry {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEpsilon = 1e-9;
// kEpsilon is a distance in mm, used for coinciding points, zero-length sides and degenerate axes.
constexpr double kStraightAngle = 1e-4;    // radians; corners this close to straight or reversed stay
// The cap counts the lines of both hatch directions together.
constexpr std::size_t kMostHatchLines = 100000;

using detail::minus;
using detail::plus;
using detail::times;

// Nodes of a circular arc as cubic pieces of at most 90 degrees, from angle `from` by `sweep` radians.
void append_arc(std::vector<PathNode>& out, Point centre, double r, double from, double sweep) {
  // Each piece spans at most 90°. The 1e-12 keeps an exact quarter turn at one piece rather than
  // two: a sweep of π gives 2 pieces, a sweep of π/2 gives 1.
  int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-12)));
  double step = sweep / pieces;
  // This is the usual cubic handle length for a circular arc, 4/3·tan(step/4)·r. It is signed with
  // the step, so a negative sweep flips the handles.
  double k = 4.0 / 3.0 * std::tan(step / 4) * r;
  auto on = [&](double a) { return Point{centre.x + r * std::cos(a), centre.y + r * std::sin(a)}; };
  auto tangent = [&](double a) { return Point{-std::sin(a), std::cos(a)}; };
  // The first node has no handles yet. Each piece sets the out handle of the previous node and
  // appends the next node with its in handle, so the handles are absolute points.
  out.push_back({on(from), {}, {}, false});
  for (int i = 0; i < pieces; ++i) {
    double a0 = from + step * i;
    double a1 = a0 + step;
    out.back().out = plus(on(a0), times(tangent(a0), k));
    out.push_back({on(a1), minus(on(a1), times(tangent(a1), k)), {}, false});
  }
}

double angle_of(Point from, Point to) { return std::atan2(to.y - from.y, to.x - from.x); }

// Neighbouring nodes at the same place become one, keeping the first one's incoming handle and the
// second one's outgoing handle.
void merge_coinciding(Subpath& subpath) {
  std::vector<PathNode> merged;
  for (const PathNode& node : subpath.nodes) {
    // Merging keeps the earlier node's in handle and takes the later node's out handle.
    if (!merged.empty() && distance(merged.back().p, node.p) <= kEpsilon) {
      merged.back().out = node.out;
      continue;
    }
    merged.push_back(node);
  }
  // On a closed path the last node wraps round to the first, so a final duplicate is folded into
  // the first node.
  if (subpath.closed && merged.size() > 1 && distance(merged.back().p, merged.front().p) <= kEpsilon) {
    merged.front().in = merged.back().in;
    merged.pop_back();
  }
  subpath.nodes = std::move(merged);
}

bool selected(const CornersParams& params, std::size_t subpath, std::size_t node) {
  // With no selection, every corner is eligible. A subpath beyond the stored lists has none
  // selected, and node indices are compared as int.
  if (!params.selection) return true;
  if (subpath >= params.selection->size()) return false;
  const std::vector<int>& nodes = (*params.selection)[subpath];
  return std::find(nodes.begin(), nodes.end(), static_cast<int>(node)) != nodes.end();
}

// The nodes that replace corner `k`, or nothing when it stays as it is.
std::optional<std::vector<PathNode>> corner_nodes(const Subpath& subpath, std::size_t k, const CornersParams& params) {
  const std::vector<PathNode>& nodes = subpath.nodes;
  std::size_t n = nodes.size();
  // The end nodes of an open path have only one neighbour, so they are not corners.
  if (!subpath.closed && (k == 0 || k + 1 == n)) return std::nullopt;
  const PathNode& node = nodes[k];
  const PathNode& before = nodes[(k + n - 1) % n];
  const PathNode& after = nodes[(k + 1) % n];
  // Only a corner whose two neighbouring segments are straight, with no handles on either side, is
  // rounded.
  if (node.in || node.out || before.out || after.in) return std::nullopt;  // only between straight segments
  Point p = node.p;
  double la = distance(p, before.p);
  double lb = distance(p, after.p);
  if (la <= kEpsilon || lb <= kEpsilon) return std::nullopt;
  // u and v are unit vectors from the corner towards its two neighbours.
  Point u = times(minus(before.p, p), 1 / la);
  Point v = times(minus(after.p, p), 1 / lb);
  // The clamp keeps rounding error from pushing the dot product outside acos's domain.
  double angle = std::acos(std::clamp(u.x * v.x + u.y * v.y, -1.0, 1.0));
  if (angle < kStraightAngle || angle > kPi - kStraightAngle) return std::nullopt;
  // radius / tan(angle/2) is how far along each side a circle of that radius touches it. The cap
  // at half of each side keeps neighbouring corners from overlapping. For a right angle with
  // radius 2, the cut is 2; with sides 3 long, it is capped at 1.5.
  double cut = std::min({params.radius / std::tan(angle / 2), la / 2, lb / 2});
  Point t1 = plus(p, times(u, cut));
  Point t2 = plus(p, times(v, cut));
  std::vector<PathNode> replaced;
  switch (params.mode) {
    case CornerMode::chamfer:
      replaced = {{t1, {}, {}, false}, {t2, {}, {}, false}};
      break;
    case CornerMode::inverse_chamfer: {
      Point m = times(plus(t1, t2), 0.5);
      // The middle point is the corner reflected through the midpoint of t1 and t2 (2m − p), so
      // the cut points back into the shape.
      replaced = {{t1, {}, {}, false}, {minus(times(m, 2), p), {}, {}, false}, {t2, {}, {}, false}};
      break;
    }
    case CornerMode::fillet: {
      // The radius is derived again from the possibly capped cut, so a capped corner gets a
      // smaller arc. A right angle with cut 1.5 gives r = 1.5.
      double r = cut * std::tan(angle / 2);
      Point bisector = plus(u, v);
      // The centre lies on the bisector at r / sin(angle/2) from the corner. Dividing by the
      // bisector's length normalises it.
      Point centre = plus(p, times(bisector, r / std::sin(angle / 2) / std::hypot(bisector.x, bisector.y)));
      double from = angle_of(centre, t1);
      // std::remainder brings the sweep into [−π, π], so the arc takes the short way from t1 to
      // t2.
      append_arc(replaced, centre, r, from, std::remainder(angle_of(centre, t2) - from, 2 * kPi));
      break;
    }
    case CornerMode::inverse_fillet: {
      double from = angle_of(p, t1);
      // The inverse fillet is an arc centred on the corner itself, with radius equal to the cut,
      // so it bows inward.
      append_arc(replaced, p, cut, from, std::remainder(angle_of(p, t2) - from, 2 * kPi));
      break;
    }
  }
  // The ends are set exactly to the tangent points, so trigonometric rounding cannot open a gap
  // with the straight sides.
  replaced.front().p = t1;
  replaced.back().p = t2;
  return replaced;
}

std::vector<Subpath> joined(const std::vector<std::vector<Subpath>>& copies) {
  std::vector<Subpath> result;
  for (const std::vector<Subpath>& copy : copies) result.insert(result.end(), copy.begin(), copy.end());
  return result;
}

// Fused copies go through detail::fuse. Otherwise the copies' subpaths are concatenated in order.
std::vector<Subpath> copies_result(const std::vector<std::vector<Subpath>>& copies, bool fused) {
  return fused ? detail::fuse(copies) : joined(copies);
}

int clamped_count(double value, int most) {
  // A non-finite value gives 1. Otherwise the value is rounded by round_half_up and held within
  // 1..most: with most = 360, 0 gives 1 and 500 gives 360.
  if (!std::isfinite(value)) return 1;
  return static_cast<int>(std::clamp(round_half_up(value), 1.0, static_cast<double>(most)));
}

std::string fixed_decimals(double value, int decimals) {
  double scale = std::pow(10.0, decimals);
  // The value is rounded at the chosen scale before formatting, so the label follows round_half_up
  // rather than to_chars' own rounding. If formatting fails, the text is "0".
  double rounded = round_half_up(value * scale) / scale;
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
  return error == std::errc{} ? std::string(buffer, end) : std::string("0");
}


// The open lines of a link as slits 2 µm wide (one integer unit each side), for cutting along them.
ClipperLib::Paths knife_slits(std::span<const Subpath> link) {
  ClipperLib::ClipperOffset widen = detail::offsetter(2, 0.005, 0.001);
  for (const Subpath& line : link) {
    if (line.closed) continue;
    ClipperLib::Path path = detail::to_path(flatten(line, kRegionFlatness));
    if (path.size() >= 2) widen.AddPath(path, ClipperLib::jtMiter, ClipperLib::etOpenButt);
  }
  ClipperLib::Paths slits;
  widen.Execute(slits, 1);
  return slits;
}

}  // namespace

std::vector<Subpath> apply_corners(std::span<const Subpath> geometry, const CornersParams& params) {
  std::vector<Subpath> result(geometry.begin(), geometry.end());
  // A radius that is zero, negative or NaN leaves the geometry as it is; the negated comparison
  // also catches NaN.
  if (!(params.radius > kEpsilon)) return result;
  for (std::size_t s = 0; s < result.size(); ++s) {
    const Subpath& source = geometry[s];
    // At least three nodes are needed before any node has two distinct neighbours.
    if (source.nodes.size() < 3) continue;
    std::vector<PathNode> nodes;
    for (std::size_t k = 0; k < source.nodes.size(); ++k) {
      // Corners are computed from the untouched source, so each replacement sees the original
      // neighbours rather than already rounded ones.
      std::optional<std::vector<PathNode>> replaced =
          selected(params, s, k) ? corner_nodes(source, k, params) : std::nullopt;
      if (replaced)
        nodes.insert(nodes.end(), replaced->begin(), replaced->end());
      else
        nodes.push_back(source.nodes[k]);
    }
    result[s].nodes = std::move(nodes);
    // Two corners both capped at half of the same side share a tangent point, so the duplicate
    // nodes are merged here.
    merge_coinciding(result[s]);
  }
  return result;
}

std::vector<Subpath> apply_offset(std::span<const Subpath> geometry, const OffsetParams& params) {
  PathOffsetOptions options;
  options.join = params.join;
  // Miter limits below 1 are raised to 1.
  options.miter_limit = std::max(1.0, params.miter_limit);
  return path_offset(geometry, params.distance, options);
}

EffectResult apply_hatches(std::span<const Subpath> geometry, const HatchParams& params) {
  EffectResult result;
  // This test rejects zero, negative, NaN and infinite spacing alike.
  if (!(params.spacing > 0) || !std::isfinite(params.spacing)) {
    result.error = "The hatch spacing must be above 0.";
    return result;
  }
  ClipperLib::Paths area = detail::area_of(geometry);
  if (params.inset > 0 && !area.empty()) {
    ClipperLib::ClipperOffset shrink = detail::offsetter(2, 0.005, params.inset);
    shrink.AddPaths(area, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    // The negative delta, converted to integer units with detail::kScale, shrinks the area inward
    // by the inset.
    shrink.Execute(area, -params.inset * detail::kScale);
  }
  // The box is taken from the area after the inset, so hatch lines span only what remains. If
  // nothing remains, no lines are made.
  Box box;
  for (const ClipperLib::Path& path : area)
    for (const ClipperLib::IntPoint& ip : path) box.add(Point{detail::to_mm(ip.X), detail::to_mm(ip.Y)});
  ClipperLib::Paths lines;
  if (!box.empty()) {
    const Point corners[] = {{box.min_x, box.min_y}, {box.max_x, box.min_y}, {box.max_x, box.max_y}, {box.min_x, box.max_y}};
    for (double angle : {params.angle, params.angle + 90}) {
      // The second pass at angle + 90 runs only for cross hatching.
      if (angle != params.angle && !params.cross) break;
      double a = angle * kPi / 180;
      Point along{std::cos(a), std::sin(a)};
      Point across{-along.y, along.x};
      constexpr double kFar = std::numeric_limits<double>::infinity();
      // The box corners are projected onto the line direction and its normal, which gives the
      // extents the lines must cover at this angle.
      double lo_along = kFar, hi_along = -kFar, lo_across = kFar, hi_across = -kFar;
      for (const Point& c : corners) {
        double da = c.x * along.x + c.y * along.y;
        double dc = c.x * across.x + c.y * across.y;
        lo_along = std::min(lo_along, da), hi_along = std::max(hi_along, da);
        lo_across = std::min(lo_across, dc), hi_across = std::max(hi_across, dc);
      }
      // Only the phase within one spacing matters; keeping it small keeps the line numbers exact.
      double phase = std::fmod(params.phase, params.spacing);
      double first = std::ceil((lo_across - phase) / params.spacing);
      double last = std::floor((hi_across - phase) / params.spacing);
      double count = last - first + 1;
      // Written as a negated comparison so that a NaN count is refused too. It also adds the lines
      // already made in the first direction.
      if (!(count + static_cast<double>(lines.size()) <= static_cast<double>(kMostHatchLines))) {
        result.error = "The hatch lines are too many for this shape; make the spacing larger.";
        return result;
      }
      for (long i = 0; i < static_cast<long>(count); ++i) {
        double offset = phase + (first + static_cast<double>(i)) * params.spacing;
        Point base = times(across, offset);
        // Each line runs 1 mm past the box at both ends, so clipping, not the line ends, decides
        // where a hatch stops.
        Point from = plus(base, times(along, lo_along - 1));
        Point to = plus(base, times(along, hi_along + 1));
        lines.push_back({{detail::to_units(from.x), detail::to_units(from.y)},
                         {detail::to_units(to.x), detail::to_units(to.y)}});
      }
    }
  }
  // The outline goes first, so the hatches follow it in the result.
  if (params.keep_outline) result.geometry.assign(geometry.begin(), geometry.end());
  // With no lines, the result holds only the outline, or nothing when keep_outline is off.
  if (lines.empty()) return result;
  ClipperLib::Clipper clipper;
  clipper.AddPaths(lines, ClipperLib::ptSubject, false);
  clipper.AddPaths(area, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  // The open lines are clipped to the area with the nonzero fill rule, and only the open pieces
  // inside are read back.
  clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperLib::Paths pieces;
  ClipperLib::OpenPathsFromPolyTree(tree, pieces);
  std::vector<Subpath> hatch = detail::open_subpaths(pieces);
  result.geometry.insert(result.geometry.end(), hatch.begin(), hatch.end());
  return result;
}

// The count is held within 1..360.
int rotate_copy_count(const RotateCopiesParams& params) { return clamped_count(params.count, 360); }

// lines is held within 1..36 and doubled, one source copy and one mirrored copy per line.
int kaleidoscope_copy_count(const SymmetryParams& params) { return 2 * clamped_count(params.lines, 36); }

std::vector<Subpath> apply_rotate_copies(std::span<const Subpath> geometry, const RotateCopiesParams& params) {
  int count = rotate_copy_count(params);
  std::vector<Subpath> source(geometry.begin(), geometry.end());
  std::vector<std::vector<Subpath>> copies;
  // Copy i is turned by start + 360·i/count degrees about the centre, so count 6 with start 0
  // gives 0°, 60° and so on up to 300°. Copy 0 sits at the start angle, so with start 0 it
  // overlays the original.
  for (int i = 0; i < count; ++i) copies.push_back(transform(source, rotation(params.start + 360.0 * i / count, params.centre)));
  return copies_result(copies, params.fuse);
}

std::vector<Subpath> apply_mirror(std::span<const Subpath> geometry, const MirrorParams& params) {
  std::vector<Subpath> source(geometry.begin(), geometry.end());
  Point from = params.from, to = params.to;
  // A vertical or horizontal axis is built from x or y alone. Only the free axis uses from and to.
  if (params.axis == MirrorAxis::vertical) from = {params.x, 0}, to = {params.x, 1};
  if (params.axis == MirrorAxis::horizontal) from = {0, params.y}, to = {1, params.y};
  // An axis with coinciding ends has no direction, so the geometry is returned unchanged.
  if (distance(from, to) <= kEpsilon) return source;
  std::vector<Subpath> mirrored = transform(source, reflection(from, to));
  if (!params.keep_original) return mirrored;
  return copies_result({source, mirrored}, params.fuse);
}

std::vector<Subpath> apply_kaleidoscope(std::span<const Subpath> geometry, const SymmetryParams& params) {
  // This recovers the clamped line count, so it matches the copy count checked before the effect
  // ran.
  int lines = kaleidoscope_copy_count(params) / 2;
  std::vector<Subpath> source(geometry.begin(), geometry.end());
  double a = params.angle * kPi / 180;
  // The source is reflected once across the line through the centre at the given angle. Each
  // rotation below then reuses that mirror image.
  std::vector<Subpath> mirrored =
      transform(source, reflection(params.centre, plus(params.centre, {std::cos(a), std::sin(a)})));
  std::vector<std::vector<Subpath>> copies;
  // Each rotation adds the source and its mirror: 6 lines give turns of 0°, 60° and so on, 12
  // copies in all.
  for (int k = 0; k < lines; ++k) {
    Affine turn = rotation(360.0 * k / lines, params.centre);
    copies.push_back(transform(source, turn));
    copies.push_back(transform(mirrored, turn));
  }
  return copies_result(copies, params.fuse);
}

std::optional<std::vector<Subpath>> apply_live_boolean(std::span<const Subpath> geometry,
                                                       const std::vector<Subpath>* link,
                                                       const LiveBooleanParams& params) {
  // A null link returns nothing, which tells the caller to keep the geometry unchanged.
  if (link == nullptr) return std::nullopt;
  ClipperLib::Paths own = detail::area_of(geometry);
  ClipperLib::Paths other = detail::area_of(*link);
  // "cut" treats every line of the link as a knife through the node's area, so that each piece can be
  // cut out on its own: closed outlines split it as a division does, open lines split it too. The
  // knife of an open line is a slit of 2 µm, the kernel's resolution, so the pieces still add up to
  // the area they came from.
  if (params.op == BooleanOp::cut) own = detail::combine_areas(ClipperLib::ctDifference, own, knife_slits(*link));
  std::vector<Subpath> result;
  auto add = [&](ClipperLib::ClipType op) {
    std::vector<Subpath> pieces = detail::closed_subpaths(detail::combine_areas(op, own, other));
    result.insert(result.end(), pieces.begin(), pieces.end());
  };
  switch (params.op) {
    case BooleanOp::unite: add(ClipperLib::ctUnion); break;
    case BooleanOp::difference: add(ClipperLib::ctDifference); break;
    case BooleanOp::intersection: add(ClipperLib::ctIntersection); break;
    case BooleanOp::exclusion: add(ClipperLib::ctXor); break;
    // Division and cut keep both the part inside the link and the part outside it, so the node's
    // area is split rather than reduced.
    case BooleanOp::division:
    case BooleanOp::cut:
      add(ClipperLib::ctIntersection);
      add(ClipperLib::ctDifference);
      break;
  }
  // Only closed subpaths take part in the boolean. Open ones are carried over unchanged after the
  // pieces.
  for (const Subpath& subpath : geometry)
    if (!subpath.closed) result.push_back(subpath);
  return result;
}

std::vector<Dimension> measure_segments(std::span<const Subpath> geometry, const MeasureParams& params,
                                        const DisplayUnit& unit) {
  std::vector<Dimension> dimensions;
  int decimals = std::clamp(params.decimals, 0, 6);
  // The font size is at least 0.2, and the end mark is half the font size, also at least 0.2.
  double font_size = std::max(0.2, params.font_size);
  double mark = std::max(0.2, font_size * 0.5);
  // unit.mm is the number of millimetres per display unit. A value of zero or less falls back to
  // 1, so lengths stay in mm.
  double per_unit = unit.mm > 0 ? unit.mm : 1;
  for (const Subpath& subpath : geometry) {
    for (const Segment& s : segments(subpath)) {
      double chord = distance(s.p0, s.p3);
      // A segment whose ends coincide has no direction to measure along and is skipped.
      if (chord <= kEpsilon) continue;
      Point along = times(minus(s.p3, s.p0), 1 / chord);
      Point outward{along.y, -along.x};  // outside of a positively oriented contour
      // The dimension line runs parallel to the segment, moved outward by the offset.
      Point a = plus(s.p0, times(outward, params.offset));
      Point b = plus(s.p3, times(outward, params.offset));
      Dimension dimension;
      dimension.lines.push_back({a, b});
      // back points from each end into the line, towards a at b and towards b at a, so both arrows
      // point outward.
      for (auto [end, back] : {std::pair{b, times(along, -1)}, std::pair{a, along}}) {
        if (params.ends == DimensionEnds::arrows) {
          Point base = plus(end, times(back, mark));
          // An arrow is a three-point polyline: each barb sits one mark back from the end and 0.35
          // mark to either side.
          dimension.lines.push_back({plus(base, times(outward, mark * 0.35)), end,
                                     minus(base, times(outward, mark * 0.35))});
        } else {
          // A tick is a slash at 45° between along and outward, centred on the end.
          Point slash = times(plus(along, outward), mark / 2);
          dimension.lines.push_back({minus(end, slash), plus(end, slash)});
        }
      }
      // The label uses detail::segment_length rather than the chord, divided by mm per unit. A
      // length of 50.8 mm with unit.mm = 25.4 and 2 decimals reads "2.00".
      dimension.label = params.prefix + fixed_decimals(detail::segment_length(s) / per_unit, decimals);
      if (params.show_unit) dimension.label += " " + unit.name;
      dimension.label += params.suffix;
      // The label sits at the middle of the dimension line, pushed 0.7 font size further outward.
      dimension.label_at = plus(times(plus(a, b), 0.5), times(outward, font_size * 0.7));
      double degrees = std::atan2(along.y, along.x) * 180 / kPi;
      // The angle is folded into −90..90° so the text is never upside down: a segment running
      // right to left (180°) gives 0°.
      if (degrees > 90) degrees -= 180;
      if (degrees < -90) degrees += 180;
      dimension.label_angle = degrees;
      dimension.font_size = font_size;
      dimensions.push_back(std::move(dimension));
    }
  }
  return dimensions;
}

}  // namespace corvane::geometry

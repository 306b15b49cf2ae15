// Solid shadow and depth: the shape slid (and scaled) away from itself, and what the slide sweeps.
#include <cmath>
#include <numbers>

#include "studio/document/geometry/effects.h"
#include "studio/document/geometry/path_regions.h"
#include "studio/document/geometry/src/clipper_bridge.h"
#include "studio/document/geometry/src/effect_geometry.h"
#include "studio/document/geometry/src/path_clipping.h"

namespace corvane::geometry {

namespace {

using detail::plus;
using detail::times;

constexpr double kFarthestDepth = 10000;  // mm, as far as an offset may reach
constexpr const char* kTooDeep = "The depth must be at most 10,000 mm.";

Point direction_of(double degrees) {
  double a = degrees * std::numbers::pi / 180;
  return {std::cos(a), std::sin(a)};
}

ClipperLib::IntPoint moved(const ClipperLib::IntPoint& p, const Affine& m) {
  Point at = apply(m, {detail::to_mm(p.X), detail::to_mm(p.Y)});
  return {detail::to_units(at.x), detail::to_units(at.y)};
}

// The solid between an area and its image under `m`: both faces and, for every edge, the four-sided
// face it sweeps. Every piece is turned positive (the faces keep their holes negative inside their own
// outer contours), so a non-zero union counts each point covered by any of them.
ClipperLib::Paths solid_between(const ClipperLib::Paths& area, const Affine& m) {
  ClipperLib::Paths pieces = area;
  for (const ClipperLib::Path& path : area) {
    ClipperLib::Path image;
    image.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) image.push_back(moved(p, m));
    for (std::size_t i = 0; i < path.size(); ++i) {
      std::size_t j = (i + 1) % path.size();
      ClipperLib::Path side{path[i], path[j], image[j], image[i]};
      if (ClipperLib::Area(side) != 0) pieces.push_back(detail::positive(std::move(side)));
    }
    pieces.push_back(std::move(image));
  }
  return detail::combine_areas(ClipperLib::ctUnion, pieces, {});
}

std::vector<Subpath> with_open_of(std::vector<Subpath> result, std::span<const Subpath> geometry) {
  for (const Subpath& subpath : geometry)
    if (!subpath.closed) result.push_back(subpath);
  return result;
}

// A node where the outline turns: not marked smooth, and its handles (when it has both) not in line.
bool is_corner(const PathNode& node) {
  if (node.smooth) return false;
  if (!node.in || !node.out) return true;
  Point a = detail::minus(node.p, *node.in);
  Point b = detail::minus(*node.out, node.p);
  double cross = a.x * b.y - a.y * b.x;
  return std::abs(cross) > 1e-6 * std::hypot(a.x, a.y) * std::hypot(b.x, b.y);
}

// Lines from every corner of the closed subpaths to its image.
std::vector<Subpath> corner_lines(std::span<const Subpath> geometry, const Affine& m) {
  std::vector<Subpath> lines;
  for (const Subpath& subpath : geometry) {
    if (!subpath.closed) continue;
    for (const PathNode& node : subpath.nodes)
      if (is_corner(node)) lines.push_back(detail::polyline_subpath(std::vector{node.p, apply(m, node.p)}, false));
  }
  return lines;
}

std::size_t area_nodes(const ClipperLib::Paths& area) {
  std::size_t nodes = 0;
  for (const ClipperLib::Path& path : area) nodes += path.size();
  return nodes;
}

}  // namespace

EffectResult apply_block_shadow(std::span<const Subpath> geometry, const BlockShadowParams& params) {
  if (!(std::abs(params.depth) <= kFarthestDepth)) return {{}, kTooDeep};
  std::vector<Subpath> source(geometry.begin(), geometry.end());
  if (!(params.depth > 0)) return {source, {}};
  ClipperLib::Paths area = detail::area_of(geometry);
  // Both faces and a side for every edge, before they are united.
  if (area_nodes(area) > kMaxCopiedNodes / 6) return {{}, detail::kTooManyNodes};
  Point slide = times(direction_of(params.angle), params.depth);
  ClipperLib::Paths solid = solid_between(area, translation(slide.x, slide.y));
  if (params.output == ShadowOutput::united) return {with_open_of(detail::closed_subpaths(solid), geometry), {}};
  std::vector<Subpath> shadow =
      detail::closed_subpaths(detail::combine_areas(ClipperLib::ctDifference, solid, area));
  source.insert(source.end(), shadow.begin(), shadow.end());
  return {source, {}};
}

EffectResult apply_depth(std::span<const Subpath> geometry, const DepthParams& params) {
  if (!(std::abs(params.depth) <= kFarthestDepth)) return {{}, kTooDeep};
  if (!(params.scale > 0 && params.scale <= 100)) return {{}, "The depth's scale must be above 0 and at most 100."};
  std::vector<Subpath> source(geometry.begin(), geometry.end());
  ClipperLib::Paths area = detail::area_of(geometry);
  if (area_nodes(area) > kMaxCopiedNodes / 6 || detail::node_count(geometry) > kMaxCopiedNodes / 3)
    return {{}, detail::kTooManyNodes};
  Point centre = path_box(geometry).centre();
  Point slide = times(direction_of(params.angle), params.depth);
  Affine back = then(Affine{params.scale, 0, 0, params.scale, centre.x * (1 - params.scale), centre.y * (1 - params.scale)},
                     translation(slide.x, slide.y));
  std::vector<Subpath> closed;
  for (const Subpath& subpath : geometry)
    if (subpath.closed) closed.push_back(subpath);
  std::vector<Subpath> lines = corner_lines(closed, back);
  if (!params.hidden) {
    std::vector<Subpath> face = transform(closed, back);
    source.insert(source.end(), face.begin(), face.end());
    source.insert(source.end(), lines.begin(), lines.end());
    return {source, {}};
  }
  ClipperLib::Paths solid = solid_between(area, back);
  std::vector<Subpath> behind = detail::closed_subpaths(detail::combine_areas(ClipperLib::ctDifference, solid, area));
  std::vector<Subpath> visible = detail::clip_lines(ClipperLib::ctDifference, lines, area);
  source.insert(source.end(), behind.begin(), behind.end());
  source.insert(source.end(), visible.begin(), visible.end());
  return {source, {}};
}

}  // namespace corvane::geometry

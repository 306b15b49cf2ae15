/*
 * Computes each Studio node's outline in its own coordinates and runs the node's effects over it.
 * own_geometry_at picks the contour by node type and recurses through visible group children,
 * which get their own effects and transforms. effect_specs pairs every effect with, for live
 * booleans, the linked node's outline, and apply_effects combines the two. NodeGeometryCache keys
 * each result on the node's JSON without transform and name, the linked geometry and the display
 * unit. It hands results out as shared_ptr, so they outlive eviction.
 */
#include "studio/document/model/node_geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "studio/document/geometry/path_json.h"
#include "studio/document/geometry/shapes.h"
#include "studio/document/model/json_read.h"

namespace corvane::model {
namespace {

using geometry::Affine;
using geometry::Point;
using geometry::Subpath;

// Transform's six coefficients are copied across in a, b, c, d, e, f order.
Affine affine(const Transform& t) { return {t[0], t[1], t[2], t[3], t[4], t[5]}; }

// For scale 2 with shift 10 in x (a=d=2, e=10), det is 4, giving a=d=0.5 and e=-5, so x'=2x+10
// maps back by x=0.5x'-5. A determinant that is not finite, or whose size is below 1e-12, gives no
// inverse.
std::optional<Affine> inverse(const Affine& m) {
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || std::abs(det) < 1e-12) return std::nullopt;
  const double a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
  return Affine{a, b, c, d, -(a * m.e + c * m.f), -(b * m.e + d * m.f)};
}

geometry::EffectsResult evaluate_node(const StudioNode& node, const NodeLookup& lookup,
                                      const geometry::DisplayUnit& unit, const LibraryShapes& library,
                                      std::size_t depth, const geometry::EffectEngines& engines);

std::vector<Subpath> own_geometry_at(const StudioNode& node, const NodeLookup& lookup,
                                     const geometry::DisplayUnit& unit, const LibraryShapes& library,
                                     std::size_t depth, const geometry::EffectEngines& engines = {}) {
  const Json& fields = node.fields;
  switch (node.type) {
    case NodeType::group: {
      std::vector<Subpath> geometry;
      // Past kMaxGroupDepth levels a group contributes nothing, which bounds recursion through
      // nested groups.
      if (depth >= kMaxGroupDepth) return geometry;
      for (const StudioNode& child : node.children) {
        if (child.hidden) continue;
        // Each child is evaluated with its own effects, uncached, and then placed into this
        // group's coordinates by the child's transform.
        std::vector<Subpath> placed =
            geometry::transform(evaluate_node(child, lookup, unit, library, depth + 1, engines).geometry, affine(child.transform));
        geometry.insert(geometry.end(), std::make_move_iterator(placed.begin()), std::make_move_iterator(placed.end()));
      }
      return geometry;
    }
    case NodeType::shape:
      // The member check gives a node without "shape" an empty recipe instead of indexing a
      // missing member.
      return shape_geometry(member(fields, "shape") != nullptr ? fields["shape"] : Json::object(), library);
    case NodeType::path: return geometry::read_subpaths(fields.value("subpaths", Json::array()));
    case NodeType::text: return geometry::read_subpaths(fields.value("outline", Json::array()));
    case NodeType::clone: return geometry::read_subpaths(fields.value("cache", Json::array()));
    case NodeType::image: {
      // Sizes are clamped to 0..1e6, and a zero size gives no outline. A 40 by 20 image becomes
      // the closed rectangle from (-20,-10) to (20,10).
      const double w = clamped_number(member(fields, "w"), 0, 0, 1e6), h = clamped_number(member(fields, "h"), 0, 0, 1e6);
      if (w <= 0 || h <= 0) return {};
      return {polyline_subpath(geometry::rectangle(-w / 2, -h / 2, w, h), true)};
    }
    case NodeType::dimension: {
      geometry::Polygon points;
      if (const Json* stored = member(fields, "points"); stored != nullptr && stored->is_array())
        for (const Json& point : *stored) points.push_back({clamped_number(member(point, "x"), 0, -1e9, 1e9), clamped_number(member(point, "y"), 0, -1e9, 1e9)});
      if (points.size() < 2) return {};
      return {polyline_subpath(points, false)};
    }
    case NodeType::generator: return {};
  }
  return {};
}

// The linked node's own geometry in this node's coordinates.
std::optional<std::vector<Subpath>> linked_geometry(const StudioNode& node, const StudioEffect& effect,
                                                    const NodeLookup& lookup, const geometry::DisplayUnit& unit,
                                                    const LibraryShapes& library) {
  if (effect.kind != "liveBoolean" || !lookup) return std::nullopt;
  const std::string link = text_or(member(effect.params, "link"), "");
  // An empty link, or a link to the node itself, finds nothing, so a node never combines with its
  // own outline.
  const StudioNode* linked = link.empty() || link == node.id ? nullptr : lookup(link);
  if (linked == nullptr) return std::nullopt;
  // The linked node's group children are not followed here, so two nodes linking each other stay finite.
  if (linked->type == NodeType::group) return std::nullopt;
  std::vector<Subpath> geometry =
      geometry::transform(own_geometry_at(*linked, {}, unit, library, 0), affine(linked->transform));
  if (const auto to_node = inverse(affine(node.transform))) geometry = geometry::transform(std::move(geometry), *to_node);
  return geometry;
}

std::vector<geometry::EffectSpec> effect_specs(const StudioNode& node, const NodeLookup& lookup,
                                               const geometry::DisplayUnit& unit, const LibraryShapes& library) {
  std::vector<geometry::EffectSpec> specs;
  // Disabled effects still get a spec carrying their flag, so spec positions match node.effects
  // positions.
  for (const StudioEffect& effect : node.effects)
    specs.push_back({effect.kind, effect.enabled, effect.params, linked_geometry(node, effect, lookup, unit, library)});
  return specs;
}

geometry::EffectsResult evaluate_node(const StudioNode& node, const NodeLookup& lookup,
                                      const geometry::DisplayUnit& unit, const LibraryShapes& library,
                                      std::size_t depth, const geometry::EffectEngines& engines) {
  const auto specs = effect_specs(node, lookup, unit, library);
  return geometry::apply_effects(own_geometry_at(node, lookup, unit, library, depth, engines), specs, unit, engines);
}

Json cache_key(const StudioNode& node, const std::vector<geometry::EffectSpec>& specs,
               const geometry::DisplayUnit& unit) {
  // Transform and name are left out because the geometry is in the node's own coordinates and
  // depends on neither, so moving or renaming a node reuses its result.
  Json described = to_json(node);
  described.erase("transform");
  described.erase("name");
  Json links = Json::array();
  // Linked geometry is already in this node's coordinates, so moving either node changes the key.
  // A null keeps unlinked effects aligned by position.
  for (const geometry::EffectSpec& effect : specs)
    links.push_back(effect.linked ? geometry::write_subpaths(*effect.linked) : Json());
  return Json{{"node", std::move(described)}, {"links", std::move(links)}, {"unit", unit.name}, {"mm", unit.mm}};
}

Json points_json(const geometry::Polygon& points) {
  Json json = Json::array();
  for (const Point& point : points) json.push_back(Json::array({point.x, point.y}));
  return json;
}

}  // namespace

// With no lookup, unit, library or engines, live booleans get no link, library shapes give
// nothing, and nothing is cached.
std::vector<Subpath> own_geometry(const StudioNode& node) { return own_geometry_at(node, {}, {}, {}, 0); }

std::shared_ptr<const geometry::EffectsResult> NodeGeometryCache::evaluate(const StudioNode& node,
                                                                            const NodeLookup& lookup,
                                                                            const geometry::DisplayUnit& unit) {
  // Specs and key are built before the lock on every call, hit or miss, since the linked geometry
  // is part of the key.
  const auto specs = effect_specs(node, lookup, unit, library_);
  Json key = cache_key(node, specs, unit);
  {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(node.id);
    if (found != entries_.end() && found->second.key == key) return found->second.result;
  }
  // Computed outside the lock, so two threads missing the same node both compute it, and the later
  // insert replaces the earlier one.
  auto result = std::make_shared<const geometry::EffectsResult>(
      geometry::apply_effects(own_geometry_at(node, lookup, unit, library_, 0, engines_), specs, unit, engines_));
  std::lock_guard lock(mutex_);
  // When full, every entry is dropped before inserting, even if the node already had one. With
  // max_entries 3 and three nodes cached, a fourth evaluation leaves one entry.
  if (entries_.size() >= max_entries_) entries_.clear();
  entries_.insert_or_assign(node.id, Entry{std::move(key), result});
  return result;
}

void NodeGeometryCache::forget(std::string_view node_id) {
  std::lock_guard lock(mutex_);
  // std::less<> lets the string_view be looked up without building a string. An unknown id is
  // ignored.
  if (const auto found = entries_.find(node_id); found != entries_.end()) entries_.erase(found);
}

std::size_t NodeGeometryCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

Json to_json(const geometry::EffectsResult& result) {
  Json dimensions = Json::array();
  for (const geometry::Dimension& dimension : result.dimensions) {
    Json lines = Json::array();
    for (const geometry::Polygon& line : dimension.lines) lines.push_back(points_json(line));
    dimensions.push_back(Json{{"lines", std::move(lines)},
                              {"label", dimension.label},
                              {"at", Json::array({dimension.label_at.x, dimension.label_at.y})},
                              {"angle", dimension.label_angle},
                              {"fontSize", dimension.font_size}});
  }
  Json skipped = Json::array();
  for (const geometry::SkippedEffect& effect : result.skipped)
    skipped.push_back(Json{{"index", effect.index}, {"kind", effect.kind}, {"message", effect.message}});
  return Json{{"subpaths", geometry::write_subpaths(result.geometry)},
              {"dimensions", std::move(dimensions)},
              {"skipped", std::move(skipped)}};
}

}  // namespace corvane::model

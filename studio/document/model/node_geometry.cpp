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

Subpath polyline_subpath(const geometry::Polygon& points, bool closed) {
  Subpath subpath{closed, {}};
  for (const Point& point : points) subpath.nodes.push_back({point, std::nullopt, std::nullopt, false});
  return subpath;
}

Affine affine(const Transform& t) { return {t[0], t[1], t[2], t[3], t[4], t[5]}; }

std::optional<Affine> inverse(const Affine& m) {
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || std::abs(det) < 1e-12) return std::nullopt;
  const double a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
  return Affine{a, b, c, d, -(a * m.e + c * m.f), -(b * m.e + d * m.f)};
}

double spec_number(const Json& spec, const char* key, double fallback = 0) {
  return clamped_number(member(spec, key), fallback, -1e6, 1e6);
}

// The first corner radius: `r` is one number or the four corners' list.
double corner_radius(const Json& spec) {
  const Json* r = member(spec, "r");
  if (r != nullptr && r->is_array() && !r->empty()) return clamped_number(&(*r)[0], 0, 0, 1e6);
  return clamped_number(r, 0, 0, 1e6);
}

std::vector<Subpath> shape_geometry(const Json& spec) {
  const std::string kind = text_or(member(spec, "kind"), "");
  const double w = spec_number(spec, "w"), h = spec_number(spec, "h"), r = spec_number(spec, "r");
  const Point centre{};
  std::vector<Subpath> result;
  const auto closed = [&result](const geometry::Polygon& polygon) {
    if (polygon.size() >= 3) result.push_back(polyline_subpath(polygon, true));
  };
  if (kind == "rect" && w > 0 && h > 0) {
    const double radius = corner_radius(spec);
    closed(radius > 0 ? geometry::rounded_rectangle(-w / 2, -h / 2, w, h, radius)
                      : geometry::rectangle(-w / 2, -h / 2, w, h));
  } else if (kind == "ellipse") {
    const double rx = spec_number(spec, "rx"), ry = spec_number(spec, "ry");
    if (rx > 0 && ry > 0) closed(geometry::ellipse(centre, rx, ry));
  } else if (kind == "polygon" && r > 0) {
    closed(geometry::regular_polygon(centre, r, static_cast<int>(std::max(3.0, spec_number(spec, "sides", 6)))));
  } else if (kind == "star" && r > 0) {
    closed(geometry::star(centre, r, static_cast<int>(std::max(3.0, spec_number(spec, "points", 5))),
                          std::clamp(spec_number(spec, "inner", 0.45), 0.02, 0.98)));
  } else if (kind == "arc" && r > 0) {
    const double start = spec_number(spec, "start");
    const double sweep = std::clamp(spec_number(spec, "sweep", 90), -360.0, 360.0);
    geometry::Polygon points = geometry::arc_points(centre, r, start, start + sweep);
    const bool pie = true_only(member(spec, "pie"));
    if (pie) points.push_back(centre);
    if (points.size() >= 2) result.push_back(polyline_subpath(points, pie));
  } else if (kind == "slot" && w > 0 && h > 0) {
    const double width = std::min(w, h);
    const double half_run = (std::max(w, h) - width) / 2;
    const Point a = w >= h ? Point{-half_run, 0} : Point{0, -half_run};
    const Point b = w >= h ? Point{half_run, 0} : Point{0, half_run};
    closed(geometry::stadium(a, b, width));
  }
  return result;
}

geometry::EffectsResult evaluate_node(const StudioNode& node, const NodeLookup& lookup,
                                      const geometry::DisplayUnit& unit, std::size_t depth);

std::vector<Subpath> own_geometry_at(const StudioNode& node, const NodeLookup& lookup,
                                     const geometry::DisplayUnit& unit, std::size_t depth) {
  const Json& fields = node.fields;
  switch (node.type) {
    case NodeType::group: {
      std::vector<Subpath> geometry;
      if (depth >= MAX_GROUP_DEPTH) return geometry;
      for (const StudioNode& child : node.children) {
        if (child.hidden) continue;
        std::vector<Subpath> placed =
            geometry::transform(evaluate_node(child, lookup, unit, depth + 1).geometry, affine(child.transform));
        geometry.insert(geometry.end(), std::make_move_iterator(placed.begin()), std::make_move_iterator(placed.end()));
      }
      return geometry;
    }
    case NodeType::shape: return shape_geometry(member(fields, "shape") != nullptr ? fields["shape"] : Json::object());
    case NodeType::path: return geometry::read_subpaths(fields.value("subpaths", Json::array()));
    case NodeType::text: return geometry::read_subpaths(fields.value("outline", Json::array()));
    case NodeType::clone: return geometry::read_subpaths(fields.value("cache", Json::array()));
    case NodeType::image: {
      const double w = spec_number(fields, "w"), h = spec_number(fields, "h");
      if (w <= 0 || h <= 0) return {};
      return {polyline_subpath(geometry::rectangle(-w / 2, -h / 2, w, h), true)};
    }
    case NodeType::dimension: {
      geometry::Polygon points;
      if (const Json* stored = member(fields, "points"); stored != nullptr && stored->is_array())
        for (const Json& point : *stored) points.push_back({spec_number(point, "x"), spec_number(point, "y")});
      if (points.size() < 2) return {};
      return {polyline_subpath(points, false)};
    }
    case NodeType::generator: return {};
  }
  return {};
}

// The linked node's own geometry in this node's coordinates.
std::optional<std::vector<Subpath>> linked_geometry(const StudioNode& node, const StudioEffect& effect,
                                                    const NodeLookup& lookup, const geometry::DisplayUnit& unit) {
  if (effect.kind != "liveBoolean" || !lookup) return std::nullopt;
  const std::string link = text_or(member(effect.params, "link"), "");
  const StudioNode* linked = link.empty() || link == node.id ? nullptr : lookup(link);
  if (linked == nullptr) return std::nullopt;
  // The linked node's group children are not followed here, so two nodes linking each other stay finite.
  if (linked->type == NodeType::group) return std::nullopt;
  std::vector<Subpath> geometry = geometry::transform(own_geometry_at(*linked, {}, unit, 0), affine(linked->transform));
  if (const auto to_node = inverse(affine(node.transform))) geometry = geometry::transform(std::move(geometry), *to_node);
  return geometry;
}

std::vector<geometry::EffectSpec> effect_specs(const StudioNode& node, const NodeLookup& lookup,
                                               const geometry::DisplayUnit& unit) {
  std::vector<geometry::EffectSpec> specs;
  for (const StudioEffect& effect : node.effects)
    specs.push_back({effect.kind, effect.enabled, effect.params, linked_geometry(node, effect, lookup, unit)});
  return specs;
}

geometry::EffectsResult evaluate_node(const StudioNode& node, const NodeLookup& lookup,
                                      const geometry::DisplayUnit& unit, std::size_t depth) {
  const auto specs = effect_specs(node, lookup, unit);
  return geometry::apply_effects(own_geometry_at(node, lookup, unit, depth), specs, unit);
}

Json cache_key(const StudioNode& node, const std::vector<geometry::EffectSpec>& specs,
               const geometry::DisplayUnit& unit) {
  Json described = to_json(node);
  described.erase("transform");
  described.erase("name");
  Json links = Json::array();
  for (const geometry::EffectSpec& spec : specs)
    links.push_back(spec.linked ? geometry::write_subpaths(*spec.linked) : Json());
  return Json{{"node", std::move(described)}, {"links", std::move(links)}, {"unit", unit.name}, {"mm", unit.mm}};
}

Json points_json(const geometry::Polygon& points) {
  Json json = Json::array();
  for (const Point& point : points) json.push_back(Json::array({point.x, point.y}));
  return json;
}

}  // namespace

std::vector<Subpath> own_geometry(const StudioNode& node) { return own_geometry_at(node, {}, {}, 0); }

const geometry::EffectsResult& NodeGeometryCache::evaluate(const StudioNode& node, const NodeLookup& lookup,
                                                            const geometry::DisplayUnit& unit) {
  const auto specs = effect_specs(node, lookup, unit);
  Json key = cache_key(node, specs, unit);
  const auto found = entries_.find(node.id);
  if (found != entries_.end() && found->second.key == key) return found->second.result;
  Entry entry{std::move(key), geometry::apply_effects(own_geometry_at(node, lookup, unit, 0), specs, unit)};
  return entries_.insert_or_assign(node.id, std::move(entry)).first->second.result;
}

void NodeGeometryCache::forget(std::string_view node_id) {
  if (const auto found = entries_.find(node_id); found != entries_.end()) entries_.erase(found);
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

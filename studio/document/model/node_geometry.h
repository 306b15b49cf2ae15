#pragma once
// The geometry of Studio nodes in their own coordinates, with their effects applied. Results are kept
// per node and reused while the node's geometry, effects and linked objects are unchanged.
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "studio/document/geometry/effects.h"
#include "studio/document/geometry/path.h"
#include "studio/document/model/studio_document.h"

namespace corvane::model {

// Finds a node of the document by id (the object a live boolean links to); nullptr when absent.
using NodeLookup = std::function<const StudioNode*(std::string_view id)>;

// An open or closed subpath through the points, with straight segments.
geometry::Subpath polyline_subpath(const geometry::Polygon& points, bool closed);

// The contours (outer outlines and their holes, at any size) of a library shape by id; none for an
// unknown id. The motif library lives above this layer, so the program hands it down.
using LibraryShapes = std::function<std::vector<geometry::Polygon>(std::string_view id)>;

// A `ShapeSpec`'s outline, centred on the origin: rect, ellipse, polygon, star (a star polygon with
// `skip`), arc, slot, gear, arrow, bubble, heart, grid, spiral, burst, and a library shape stretched
// to its `w` by `h`. Nothing for a recipe that does not describe a shape of some size, nor for a
// library shape without a library or of an id it does not know.
std::vector<geometry::Subpath> shape_geometry(const Json& recipe, const LibraryShapes& library = {});

// What a node contributes before its effects: a path's subpaths, a text's cached outline, a clone's
// cached geometry, an image's rectangle and a dimension's polyline (both centred as stored), the basic
// shapes (shape_geometry), and for a group its visible
// children after their own effects, each through its transform. Generators add nothing.
std::vector<geometry::Subpath> own_geometry(const StudioNode& node);

class NodeGeometryCache {
 public:
  // Past `max_entries` nodes the cache starts afresh. Library shapes are drawn from `library`; `engines`
  // make the effects whose geometry comes from above this layer.
  explicit NodeGeometryCache(std::size_t max_entries = SIZE_MAX, LibraryShapes library = {},
                             geometry::EffectEngines engines = {})
      : max_entries_(max_entries), library_(std::move(library)), engines_(std::move(engines)) {}
  // The node's geometry after its enabled effects. A live boolean's link is the linked node's own
  // geometry, placed by both nodes' transforms (the two are taken to share a parent). Safe from
  // several threads: the effects run outside the lock, so a slow node holds up no other.
  std::shared_ptr<const geometry::EffectsResult> evaluate(const StudioNode& node, const NodeLookup& lookup = {},
                                                          const geometry::DisplayUnit& unit = {});
  void forget(std::string_view node_id);
  std::size_t size() const;

 private:
  struct Entry {
    Json key;  // what the result was computed from
    std::shared_ptr<const geometry::EffectsResult> result;
  };
  std::size_t max_entries_;
  LibraryShapes library_;
  geometry::EffectEngines engines_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
};

Json to_json(const geometry::EffectsResult& result);

}  // namespace corvane::model

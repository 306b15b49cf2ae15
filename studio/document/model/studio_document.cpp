/*
 * Converts between stored Corvane document JSON and the typed StudioDocument and StudioNode
 * structures, and creates new documents. Opening runs in a fixed order: reject a bad
 * schemaVersion, bound the JSON's depth and size, copy it, run the upgrade steps up to the current
 * version, validate the top-level fields, survey the node tree, then build the structs. The survey
 * gathers every stored node id and hands it to a TreeReader, so ids it invents never take one the
 * file already uses. to_json writes the same layout back, and open_studio_node applies the tree
 * part of this to a single subtree.
 */
#include "studio/document/model/studio_document.h"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include "studio/document/geometry/path_json.h"
#include "studio/document/model/json_read.h"
#include "studio/document/numbers.h"

namespace corvane::model {
namespace {

// The order must match the NodeType enumerators: node_type_name indexes this table by enum value,
// and parse_node_type turns a position back into an enum, so "image" at index 4 becomes
// NodeType::image.
constexpr std::array<std::string_view, 8> kNodeTypeNames{"group", "shape",     "path",      "text",
                                                          "image", "dimension", "generator", "clone"};
// The only mime types an asset keeps; asset_from_json stores kUnknownMime for any other value.
constexpr std::array<std::string_view, 4> kAssetMimeTypes{"image/png", "image/jpeg", "image/webp", "image/svg+xml"};
constexpr std::string_view kUnknownMime = "application/octet-stream";
// Bound for coordinates, shape numbers and sizes. Values beyond it are clamped, not refused, so a
// huge number still opens.
constexpr double kMaxCoordinate = 1e9;

// Every structural refusal has this wording. For example, the reason "no sheets" becomes "This is
// not a Corvane document (no sheets)."
std::string not_a_document(std::string_view reason) {
  return "This is not a Corvane document (" + std::string(reason) + ").";
}

// Stands in for a missing grid, snapping or view section, so each field read from it falls back to
// its default. It is static because a reference to it is returned.
const Json& empty_object() {
  static const Json empty = Json::object();
  return empty;
}

// Gives a static empty array when "children" is missing or not an array, so callers can loop over
// the result without checking.
const Json& children_of(const Json& node) {
  const Json* children = member(node, "children");
  static const Json none = Json::array();
  return children != nullptr && children->is_array() ? *children : none;
}

// The scene must be a group with a "children" array. An empty array passes.
bool is_group_with_children(const Json* node) {
  return node != nullptr && text_or(member(*node, "type"), "") == "group" && member(*node, "children") != nullptr &&
         member(*node, "children")->is_array();
}

// Used when an old document's cut layers are missing or have the wrong count.
Json default_cut_layers_json() {
  Json layers = Json::array();
  for (const CutLayer& layer : default_cut_layers()) layers.push_back(to_json(layer));
  return layers;
}

// ---- Upgrades: each step takes a document of version n to n + 1. ----

void upgrade_from_version_0(Json& document) {
  // Version 0 kept the scene as a top-level "layers" array. That array becomes the children of a
  // new group with id "root", the identity transform and layer 0. Nothing moves if a root already
  // exists.
  const auto layers_list = document.find("layers");
  if (!document.contains("root") && layers_list != document.end() && layers_list->is_array()) {
    Json root{{"id", "root"}, {"type", "group"}, {"transform", kIdentityTransform}, {"layer", 0}};
    root["children"] = std::move(*layers_list);
    document["root"] = std::move(root);
    document.erase("layers");
  }
  // Missing or unknown units become millimetres, so this check in validation_problem cannot fail
  // for upgraded files.
  if (!parse_unit(text_or(member(document, "units"), ""))) document["units"] = "mm";
  // A cut-layer list of the wrong length is replaced entirely by the defaults, not padded or
  // trimmed.
  const Json* layers = member(document, "cutLayers");
  if (layers == nullptr || !layers->is_array() || layers->size() != kCutLayerCount)
    document["cutLayers"] = default_cut_layers_json();
  // Only absent sections get defaults. A present but malformed section is left as is, and
  // document_from_valid_json clamps or defaults its fields.
  if (!document.contains("assets")) document["assets"] = Json::array();
  if (!document.contains("guides")) document["guides"] = Json::array();
  if (!document.contains("grid")) document["grid"] = Json{{"size", 10}, {"subdivisions", 5}, {"show", true}};
  if (!document.contains("snapping"))
    document["snapping"] = Json{{"grid", false}, {"points", true}, {"guides", true}, {"smart", true}};
  if (!document.contains("view")) document["view"] = Json{{"zoom", 0}, {"x", 0}, {"y", 0}};
  // The step ends by stamping its target version.
  document["schemaVersion"] = 1;
}

using UpgradeStep = void (*)(Json&);
// Entry n upgrades version n to n + 1. The array length is kStudioSchemaVersion, so
// open_studio_document runs entries from the stored version up to the current one. A new version
// needs a higher constant and one more step here.
constexpr std::array<UpgradeStep, kStudioSchemaVersion> kUpgradeSteps{upgrade_from_version_0};

// ---- Validation, in the documented order. ----

bool sheet_size_ok(const Json& sheet) {
  // x and y may be any finite number, while w and h must also be positive. Because validation uses
  // all_of, one bad sheet refuses the whole document.
  const auto x = finite_number(member(sheet, "x"));
  const auto y = finite_number(member(sheet, "y"));
  const auto w = finite_number(member(sheet, "w"));
  const auto h = finite_number(member(sheet, "h"));
  return x && y && w && h && *w > 0 && *h > 0;
}

// Walks the group tree without recursion: the clone check, the depth and count limits and the ids in
// use, all in one pass.
struct TreeSurvey {
  // The first problem found when the node count overflows, or otherwise the clone problem ahead of
  // the depth problem.
  std::optional<std::string> problem;
  std::set<std::string> ids;
};

// Uses an explicit stack of (node, depth) pairs, starting at depth 0. Non-object entries are
// skipped and not counted. Only groups have their children pushed, so children stored under any
// other type are never visited.
TreeSurvey survey_tree(const Json& root) {
  TreeSurvey survey;
  std::vector<std::pair<const Json*, std::size_t>> pending{{&root, 0}};
  std::size_t count = 0;
  bool too_deep = false;
  bool clone_problem = false;
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_object()) continue;
    // Returning at kMaxNodes + 1 objects bounds the loop even when depth is already exceeded. The
    // id set is discarded because the document is refused anyway.
    if (++count > kMaxNodes) return {std::string("too many objects"), {}};
    // Depth does not stop the walk, so a clone problem found later still sets the message. For
    // example, a node at depth 101 marks the tree too deep, but a bad clone elsewhere is what gets
    // reported.
    if (depth > kMaxGroupDepth) too_deep = true;
    const std::string type = text_or(member(*node, "type"), "");
    if (type == "clone") {
      const Json* source = member(*node, "source");
      if (source == nullptr || !source->is_string()) clone_problem = true;
    }
    // Collects ids from every visited node, including duplicates and ids that TreeReader will
    // later rename, so that no id TreeReader invents can coincide with one the file already holds.
    if (const Json* id = member(*node, "id"); id != nullptr && id->is_string()) survey.ids.insert(id->get<std::string>());
    if (type == "group")
      for (const Json& child : children_of(*node)) pending.emplace_back(&child, depth + 1);
  }
  if (clone_problem) survey.problem = "clone without an original";
  else if (too_deep) survey.problem = "too deeply nested";
  return survey;
}

// Checks run in this order, and the first failure names the reason. schemaVersion only has to be a
// finite number here, because the upgrade steps have already run.
std::optional<std::string> validation_problem(const Json& document) {
  if (!document.is_object()) return "empty";
  const Json* id = member(document, "id");
  // An empty string counts as no id.
  if (id == nullptr || !id->is_string() || id->get_ref<const std::string&>().empty()) return "no id";
  const Json* name = member(document, "name");
  if (name == nullptr || !name->is_string()) return "no name";
  if (!finite_number(member(document, "schemaVersion"))) return "no schema version";
  if (!parse_unit(text_or(member(document, "units"), ""))) return "unknown units";
  const Json* sheets = member(document, "sheets");
  if (sheets == nullptr || !sheets->is_array() || sheets->empty()) return "no sheets";
  if (!std::all_of(sheets->begin(), sheets->end(), sheet_size_ok)) return "bad sheet size";
  const Json* layers = member(document, "cutLayers");
  // For version 0 files the upgrade has already replaced a wrong-sized list, so this fires only
  // for files stored at the current version.
  if (layers == nullptr || !layers->is_array() || layers->size() != kCutLayerCount) return "cut layers";
  if (!is_group_with_children(member(document, "root"))) return "no scene";
  return std::nullopt;
}

// ---- Normalising the node tree. ----

double coordinate(const Json* value, double fallback) {
  // Clamps into ±kMaxCoordinate, with the given fallback for the value.
  return clamped_number(value, fallback, -kMaxCoordinate, kMaxCoordinate);
}

// A point needs both x and y as finite numbers, and each is clamped. For example, {"x": 2e9, "y":
// 5} becomes {"x": 1e9, "y": 5}.
std::optional<Json> xy_from_json(const Json& stored) {
  const auto x = finite_number(member(stored, "x"));
  const auto y = finite_number(member(stored, "y"));
  if (!x || !y) return std::nullopt;
  return Json{{"x", std::clamp(*x, -kMaxCoordinate, kMaxCoordinate)},
              {"y", std::clamp(*y, -kMaxCoordinate, kMaxCoordinate)}};
}

// Bad points are dropped one by one, and the rest of the list is kept.
Json points_from_json(const Json* stored) {
  Json points = Json::array();
  if (stored == nullptr || !stored->is_array()) return points;
  for (const Json& item : *stored)
    if (auto point = xy_from_json(item)) points.push_back(std::move(*point));
  return points;
}

// Subpaths keep what the path kernel reads: finite nodes and handles, the "smooth" kind.
Json subpaths_from_json(const Json* stored) {
  // Reading through the path kernel and writing back drops whatever it does not read.
  return stored != nullptr ? geometry::write_subpaths(geometry::read_subpaths(*stored)) : Json::array();
}

// Counts and ranges are numbers; any other stored value of such a field is dropped.
void clamp_field(Json& recipe, const char* key, double lo, double hi) {
  // An absent key stays absent. For example, "sides": 2 becomes 3, while "sides": "7" is erased.
  const auto found = recipe.find(key);
  if (found == recipe.end()) return;
  if (found->is_number()) *found = std::clamp(found->get<double>(), lo, hi);
  else recipe.erase(found);
}

// A shape recipe of a known kind with its numbers finite and its counts bounded; nothing otherwise.
std::optional<Json> shape_from_json(const Json* stored) {
  // A kind outside kShapeKinds gives nullopt, and fields_from_json then substitutes a 0×0 rect.
  const std::string kind = text_or(stored != nullptr ? member(*stored, "kind") : nullptr, "");
  if (std::find(kShapeKinds.begin(), kShapeKinds.end(), kind) == kShapeKinds.end()) return std::nullopt;
  Json recipe{{"kind", kind}};
  // Numbers are clamped to ±kMaxCoordinate, booleans and strings are copied, and arrays are kept
  // only when every element is a finite number. Objects, null and non-finite numbers are dropped.
  for (const auto& [key, value] : stored->items()) {
    if (key == "kind") continue;
    if (value.is_number()) {
      if (const auto number = finite_number(&value)) recipe[key] = std::clamp(*number, -kMaxCoordinate, kMaxCoordinate);
    } else if (value.is_boolean() || value.is_string()) {
      recipe[key] = value;
    } else if (value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& v) { return finite_number(&v); })) {
      recipe[key] = value;
    }
  }
  // The count limits run after the generic copy, so they narrow numbers already clamped to ±1e9.
  // For example, a star with "points": 2.5 and "inner": 1 ends with 3 and 0.98.
  if (kind == "polygon") clamp_field(recipe, "sides", 3, kMaxShapeCount);
  if (kind == "star") {
    clamp_field(recipe, "points", 3, kMaxShapeCount);
    clamp_field(recipe, "inner", 0.02, 0.98);
    clamp_field(recipe, "skip", 0, kMaxShapeCount);
  }
  if (kind == "arc") clamp_field(recipe, "sweep", -360, 360);
  if (kind == "gear") clamp_field(recipe, "teeth", 0, kMaxShapeCount);
  if (kind == "grid") {
    clamp_field(recipe, "cols", 0, kMaxShapeCount);
    clamp_field(recipe, "rows", 0, kMaxShapeCount);
  }
  if (kind == "spiral") clamp_field(recipe, "turns", 0.25, kMaxShapeCount);
  if (kind == "burst") clamp_field(recipe, "rays", 0, kMaxShapeCount);
  return recipe;
}

// One reader serves a whole tree. assigned_ and the two counters are shared across every read
// call, which is what keeps node ids unique across the tree and generated names from repeating.
class TreeReader {
 public:
  explicit TreeReader(std::set<std::string> ids_in_use) : ids_(std::move(ids_in_use)) {}

  // Gives nullopt for a non-object or an unknown type, and the parent group then drops that child
  // without failing the open.
  std::optional<StudioNode> read(const Json& stored, std::size_t depth) {
    if (!stored.is_object()) return std::nullopt;
    const auto type = parse_node_type(text_or(member(stored, "type"), ""));
    if (!type) return std::nullopt;
    StudioNode node;
    node.type = *type;
    // The first node to claim a stored id keeps it; later duplicates and empty ids get a generated
    // one.
    node.id = unique_id(text_or(member(stored, "id"), ""));
    node.transform = transform_from_json(member(stored, "transform"));
    // Clamped into 0..kCutLayerCount - 1, with 0 when the value is missing.
    node.layer = clamped_integer(member(stored, "layer"), 0, 0, static_cast<int>(kCutLayerCount) - 1);
    if (const Json* name = member(stored, "name"); name != nullptr && name->is_string()) node.name = name->get<std::string>();
    node.hidden = true_only(member(stored, "hidden"));
    node.effects = effects_from_json(member(stored, "effects"));
    node.fields = fields_from_json(*type, stored);
    // The survey has already refused trees deeper than the cap, so this recursion is bounded.
    if (*type == NodeType::group && depth < kMaxGroupDepth)
      for (const Json& child : children_of(stored))
        if (auto read_child = read(child, depth + 1)) node.children.push_back(std::move(*read_child));
    return node;
  }

 private:
  // Suppose two nodes store "a". The first keeps "a" and the second becomes "node-1". If some node
  // in the file already stores "node-1", because ids_ holds every surveyed id, or that id was
  // already handed out, the loop moves on to "node-2".
  std::string unique_id(const std::string& stored) {
    if (!stored.empty() && assigned_.insert(stored).second) return stored;
    std::string id;
    do id = "node-" + std::to_string(++generated_);
    while (ids_.contains(id) || !assigned_.insert(id).second);
    return id;
  }

  // Effects of unknown kinds are skipped. Only an empty id is replaced with "effect-N", and params
  // must be an object, or the default empty object is kept.
  std::vector<StudioEffect> effects_from_json(const Json* stored) {
    std::vector<StudioEffect> effects;
    if (stored == nullptr || !stored->is_array()) return effects;
    for (const Json& item : *stored) {
      const std::string kind = text_or(member(item, "kind"), "");
      if (effect_kind(kind) == nullptr) continue;
      StudioEffect effect;
      effect.id = text_or(member(item, "id"), "");
      if (effect.id.empty()) effect.id = "effect-" + std::to_string(++generated_effects_);
      effect.kind = kind;
      effect.enabled = boolean_or(member(item, "enabled"), true);
      if (const Json* params = member(item, "params"); params != nullptr && params->is_object()) effect.params = *params;
      effects.push_back(std::move(effect));
    }
    return effects;
  }

  // All or nothing: a wrong length or one non-finite entry gives the identity transform rather
  // than a partly read one.
  static Transform transform_from_json(const Json* stored) {
    if (stored == nullptr || !stored->is_array() || stored->size() != 6) return kIdentityTransform;
    Transform transform{};
    for (std::size_t i = 0; i < 6; ++i) {
      const auto value = finite_number(&(*stored)[i]);
      if (!value) return kIdentityTransform;
      transform[i] = *value;
    }
    return transform;
  }

  // Copies from the stored node only the members each type uses, with defaults. For text, "size"
  // is kept only when it is a positive finite number, capped at kMaxCoordinate, and is absent
  // otherwise.
  static Json fields_from_json(NodeType type, const Json& stored) {
    switch (type) {
      case NodeType::group: return Json::object();
      case NodeType::shape: {
        const auto shape = shape_from_json(member(stored, "shape"));
        return Json{{"shape", shape ? *shape : Json{{"kind", "rect"}, {"w", 0}, {"h", 0}}}};
      }
      case NodeType::path: return Json{{"subpaths", subpaths_from_json(member(stored, "subpaths"))}};
      case NodeType::text: {
        Json fields{{"text", text_or(member(stored, "text"), "")}, {"font", text_or(member(stored, "font"), "fredoka")}};
        if (const auto size = finite_number(member(stored, "size")); size && *size > 0)
          fields["size"] = std::min(*size, kMaxCoordinate);
        fields["tracking"] = clamped_number(member(stored, "tracking"), 0, -1e6, 1e6);
        fields["lineHeight"] = clamped_number(member(stored, "lineHeight"), 1.2, 0, 1e6);
        fields["align"] = choice_or(member(stored, "align"), {"left", "center", "right"}, "center");
        fields["direction"] = choice_or(member(stored, "direction"), {"ltr", "rtl"}, "ltr");
        fields["outline"] = subpaths_from_json(member(stored, "outline"));
        return fields;
      }
      case NodeType::image:
        return Json{{"assetId", text_or(member(stored, "assetId"), "")},
                    {"w", clamped_number(member(stored, "w"), 0, 0, kMaxCoordinate)},
                    {"h", clamped_number(member(stored, "h"), 0, 0, kMaxCoordinate)}};
      case NodeType::dimension: return Json{{"points", points_from_json(member(stored, "points"))}};
      case NodeType::generator: {
        // Generator parameters are copied unchecked, every member except the common node keys.
        // Because those keys are left out, to_json cannot overwrite id or type with a parameter.
        Json fields{{"generatorId", text_or(member(stored, "generatorId"), "")}};
        static constexpr std::array<std::string_view, 8> kCommon{"id",   "type",   "transform", "layer",
                                                                "name", "hidden", "effects",   "generatorId"};
        for (const auto& [key, value] : stored.items())
          if (std::find(kCommon.begin(), kCommon.end(), key) == kCommon.end()) fields[key] = value;
        return fields;
      }
      case NodeType::clone:
        return Json{{"source", text_or(member(stored, "source"), "")},
                    {"cache", subpaths_from_json(member(stored, "cache"))}};
    }
    // Reached only if type holds a value outside the enumerators.
    return Json::object();
  }

  // Ids surveyed from the stored tree, which generated ids must avoid.
  std::set<std::string> ids_;
  // Ids already given to nodes read so far.
  std::set<std::string> assigned_;
  int generated_ = 0;
  int generated_effects_ = 0;
};

// Defaults follow the sheet's position. For example, index 0 with no id or name gives "sheet-1"
// and "Sheet 1". validation_problem has already checked the numbers, so here they are only
// bounded.
StudioSheet sheet_from_json(const Json& stored, std::size_t index) {
  StudioSheet sheet;
  const std::string number = std::to_string(index + 1);
  sheet.id = text_or(member(stored, "id"), "sheet-" + number);
  sheet.name = text_or(member(stored, "name"), "Sheet " + number);
  sheet.x = coordinate(member(stored, "x"), 0);
  sheet.y = coordinate(member(stored, "y"), 0);
  sheet.w = coordinate(member(stored, "w"), 300);
  sheet.h = coordinate(member(stored, "h"), 200);
  sheet.materialId = text_or(member(stored, "materialId"), catalogue::kDefaultMaterial);
  sheet.machineId = text_or(member(stored, "machineId"), catalogue::kDefaultMachine);
  return sheet;
}

std::optional<StudioAsset> asset_from_json(const Json& stored) {
  StudioAsset asset;
  asset.id = text_or(member(stored, "id"), "");
  // An asset without an id is dropped, since nodes refer to assets only by id.
  if (asset.id.empty()) return std::nullopt;
  asset.kind = text_or(member(stored, "kind"), "image");
  asset.name = text_or(member(stored, "name"), "");
  asset.mime = choice_or(member(stored, "mime"), {kAssetMimeTypes[0], kAssetMimeTypes[1], kAssetMimeTypes[2],
                                                  kAssetMimeTypes[3]},
                         kUnknownMime);
  // Capped at 9e15, well inside the int64 range, so the cast is defined.
  asset.bytes = static_cast<std::int64_t>(clamped_number(member(stored, "bytes"), 0, 0, 9e15));
  return asset;
}

// Recurses over the node tree, whose depth the survey has capped.
void rename_asset_uses(StudioNode& node, const std::string& from, const std::string& to) {
  if (const auto used = node.fields.find("assetId"); used != node.fields.end() && *used == from) *used = to;
  for (auto& child : node.children) rename_asset_uses(child, from, to);
}

// Asset ids become part of storage keys, where a "/" would reach another project's assets: such an id
// is renamed ("/" to "_", made unique) in the list and in every node that uses it, so the picture
// keeps its asset.
void rename_slashed_assets(StudioDocument& document) {
  // taken starts with every original id, so a new name never collides with any asset, even one
  // further down the list. For example, "a/b" next to an existing "a_b" becomes "a_b-2".
  std::set<std::string> taken;
  for (const auto& asset : document.assets) taken.insert(asset.id);
  for (auto& asset : document.assets) {
    if (asset.id.find('/') == std::string::npos) continue;
    std::string base = asset.id;
    std::ranges::replace(base, '/', '_');
    std::string renamed = base;
    for (int n = 2; taken.contains(renamed); ++n) renamed = base + "-" + std::to_string(n);
    taken.insert(renamed);
    // Node uses are rewritten while asset.id still holds the old name to match against.
    rename_asset_uses(document.root, asset.id, renamed);
    asset.id = renamed;
  }
}

// Missing origin, an unknown kind, or a generator or template without an id all give the default
// blank origin.
DocumentOrigin origin_from_json(const Json* stored) {
  if (stored == nullptr) return {};
  const std::string kind = choice_or(member(*stored, "kind"), {"blank", "generator", "template"}, "blank");
  const std::string id = text_or(member(*stored, "id"), "");
  if (kind == "blank" || id.empty()) return {};
  return {kind, id};
}

// Requires that stored passed validation_problem, which is why the id, name, units, sheets,
// cutLayers and root members are dereferenced and read without checks.
StudioDocument document_from_valid_json(const Json& stored, std::set<std::string> ids_in_use) {
  StudioDocument document;
  document.id = member(stored, "id")->get<std::string>();
  document.name = member(stored, "name")->get<std::string>();
  document.units = *parse_unit(member(stored, "units")->get<std::string>());
  document.createdAt = text_or(member(stored, "createdAt"), "");
  // With no updatedAt, the creation time is used.
  document.updatedAt = text_or(member(stored, "updatedAt"), document.createdAt);
  const Json& sheets = *member(stored, "sheets");
  for (std::size_t i = 0; i < sheets.size(); ++i) document.sheets.push_back(sheet_from_json(sheets[i], i));
  const Json& layers = *member(stored, "cutLayers");
  // Validation guaranteed exactly kCutLayerCount entries, so layers[i] is in range.
  for (std::size_t i = 0; i < kCutLayerCount; ++i)
    document.cutLayers.push_back(cut_layer_from_json(layers[i], static_cast<int>(i)));
  // Reserving "root" stops the reader from generating it, since the root is forced to that id
  // below.
  ids_in_use.insert("root");
  TreeReader reader(std::move(ids_in_use));
  // Cannot be empty: validation has checked that root is an object of type group.
  document.root = *reader.read(*member(stored, "root"), 0);
  document.root.id = "root";
  if (const Json* assets = member(stored, "assets"); assets != nullptr && assets->is_array())
    for (const Json& item : *assets)
      if (auto asset = asset_from_json(item)) document.assets.push_back(std::move(*asset));
  // Runs after both the root and the assets are read, because it rewrites asset ids inside nodes.
  rename_slashed_assets(document);
  if (const Json* guides = member(stored, "guides"); guides != nullptr && guides->is_array())
    for (const Json& guide : *guides)
      if (guide.is_object()) document.guides.push_back(guide);
  const Json& grid = member(stored, "grid") != nullptr ? *member(stored, "grid") : empty_object();
  // Grid size is clamped to 0.01..10000 and subdivisions to 1..100, each with its default when
  // missing.
  document.grid = {clamped_number(member(grid, "size"), 10, 0.01, 10000),
                   clamped_integer(member(grid, "subdivisions"), 5, 1, 100), boolean_or(member(grid, "show"), true)};
  const Json& snapping = member(stored, "snapping") != nullptr ? *member(stored, "snapping") : empty_object();
  document.snapping = {boolean_or(member(snapping, "grid"), false), boolean_or(member(snapping, "points"), true),
                       boolean_or(member(snapping, "guides"), true), boolean_or(member(snapping, "smart"), true)};
  const Json& view = member(stored, "view") != nullptr ? *member(stored, "view") : empty_object();
  document.view = {clamped_number(member(view, "zoom"), 0, 0, 1e6), coordinate(member(view, "x"), 0),
                   coordinate(member(view, "y"), 0)};
  document.origin = origin_from_json(member(stored, "origin"));
  return document;
}

// A number is formatted (for example 0.5 gives "0.5"). Any other value is dumped as JSON and cut
// to 40 characters, so a huge value cannot flood the message.
std::string version_text(const Json& version) {
  if (const auto number = finite_number(&version)) return format_number(*number);
  std::string text = version.dump();
  return text.size() > 40 ? text.substr(0, 40) : text;
}

Json effect_json(const StudioEffect& effect) {
  return Json{{"id", effect.id}, {"kind", effect.kind}, {"enabled", effect.enabled}, {"params", effect.params}};
}

}  // namespace

std::string_view node_type_name(NodeType type) { return kNodeTypeNames[static_cast<std::size_t>(type)]; }

std::optional<NodeType> parse_node_type(std::string_view text) {
  const auto found = std::find(kNodeTypeNames.begin(), kNodeTypeNames.end(), text);
  if (found == kNodeTypeNames.end()) return std::nullopt;
  return static_cast<NodeType>(found - kNodeTypeNames.begin());
}

// Linear search of kEffectKinds, giving nullptr for an unknown kind. The reader uses that result
// to drop such effects.
const EffectKind* effect_kind(std::string_view kind) {
  const auto found =
      std::find_if(kEffectKinds.begin(), kEffectKinds.end(), [&](const EffectKind& entry) { return entry.kind == kind; });
  return found == kEffectKinds.end() ? nullptr : &*found;
}

// Builds a new document with one sheet, the default cut layers and an empty root group with id
// "root".
StudioDocument create_studio_document(const CreateDocumentOptions& options) {
  StudioDocument document;
  document.id = options.id;
  document.name = options.name;
  document.units = options.units.value_or(Unit::mm);
  document.createdAt = options.now;
  document.updatedAt = options.now;
  StudioSheet sheet;
  if (options.sheet) {
    sheet.w = options.sheet->w;
    sheet.h = options.sheet->h;
    if (options.sheet->name) sheet.name = *options.sheet->name;
  }
  const bool landscape = options.orientation == "landscape";
  const bool portrait = options.orientation == "portrait";
  // Swaps only when orientation disagrees with the size. For example, 200×300 with "landscape"
  // becomes 300×200. A square sheet, another orientation text or none leaves the size unchanged.
  if ((landscape && sheet.w < sheet.h) || (portrait && sheet.h < sheet.w)) std::swap(sheet.w, sheet.h);
  sheet.materialId = options.materialId.value_or(std::string(catalogue::kDefaultMaterial));
  sheet.machineId = options.machineId.value_or(std::string(catalogue::kDefaultMachine));
  document.sheets.push_back(std::move(sheet));
  document.cutLayers = default_cut_layers();
  document.root.id = "root";
  document.origin = options.origin.value_or(DocumentOrigin{});
  return document;
}

std::variant<StudioDocument, OpenFailure> open_studio_document(const Json& stored) {
  if (!stored.is_object()) return OpenFailure{not_a_document("empty")};
  const Json* stored_version = member(stored, "schemaVersion");
  // A missing schemaVersion counts as 0, so the version 0 upgrade runs.
  const Json version_value = stored_version != nullptr ? *stored_version : Json(0);
  const auto version = finite_number(&version_value);
  if (version && *version > kStudioSchemaVersion)
    return OpenFailure{"This document was made by a newer version of Corvane. Reload the app to update it."};
  // Negative, fractional or non-numeric versions have no upgrade step. For example, 1.5 is refused
  // with "No migration from document version 1.5."
  if (!version || *version < 0 || *version != static_cast<double>(static_cast<int>(*version)))
    return OpenFailure{"No migration from document version " + version_text(version_value) + "."};
  // Before anything copies or walks the value: bounded depth and size.
  switch (check_json_shape(stored, {kMaxDocumentJsonDepth, kMaxDocumentJsonValues})) {
    case JsonShape::ok: break;
    case JsonShape::too_deep: return OpenFailure{not_a_document("too deeply nested")};
    case JsonShape::too_large: return OpenFailure{not_a_document("too many objects")};
  }
  // The copy is made only after the shape check, so it never deep-copies an unbounded value. The
  // upgrades mutate this copy, not the caller's JSON.
  Json document = stored;
  // For a version 0 file this runs kUpgradeSteps[0] once. A current-version file runs no step.
  for (int step = static_cast<int>(*version); step < kStudioSchemaVersion; ++step)
    kUpgradeSteps[static_cast<std::size_t>(step)](document);
  if (auto problem = validation_problem(document)) return OpenFailure{not_a_document(*problem)};
  TreeSurvey survey = survey_tree(*member(document, "root"));
  if (survey.problem) return OpenFailure{not_a_document(*survey.problem)};
  return document_from_valid_json(document, std::move(survey.ids));
}

// Runs no upgrade or top-level validation, only the shape check, the survey and the reader. The
// surveyed ids come from this subtree alone, so renaming avoids only its own duplicates.
std::variant<StudioNode, OpenFailure> open_studio_node(const Json& stored) {
  switch (check_json_shape(stored, {kMaxDocumentJsonDepth, kMaxDocumentJsonValues})) {
    case JsonShape::ok: break;
    case JsonShape::too_deep: return OpenFailure{"This object is nested too deeply."};
    case JsonShape::too_large: return OpenFailure{"This object holds too many objects."};
  }
  TreeSurvey survey = survey_tree(stored);
  if (survey.problem) return OpenFailure{not_a_document(*survey.problem)};
  auto node = TreeReader(std::move(survey.ids)).read(stored, 0);
  // The top value was not an object or had an unknown type.
  if (!node) return OpenFailure{"This is not a Studio object."};
  return std::move(*node);
}

// Produces the layout that TreeReader reads back. name, hidden and effects are written only when
// set, and the type's fields sit alongside the common keys rather than nested.
Json to_json(const StudioNode& node) {
  Json json{{"id", node.id}, {"type", node_type_name(node.type)}, {"transform", node.transform}, {"layer", node.layer}};
  if (node.name) json["name"] = *node.name;
  if (node.hidden) json["hidden"] = true;
  if (!node.effects.empty()) {
    Json effects = Json::array();
    for (const StudioEffect& effect : node.effects) effects.push_back(effect_json(effect));
    json["effects"] = std::move(effects);
  }
  for (const auto& [key, value] : node.fields.items()) json[key] = value;
  // Only groups write "children", matching the reader, which reads children only for groups.
  if (node.type == NodeType::group) {
    Json children = Json::array();
    for (const StudioNode& child : node.children) children.push_back(to_json(child));
    json["children"] = std::move(children);
  }
  return json;
}

Json to_json(const StudioDocument& document) {
  Json sheets = Json::array();
  for (const StudioSheet& sheet : document.sheets)
    sheets.push_back(Json{{"id", sheet.id}, {"name", sheet.name}, {"x", sheet.x}, {"y", sheet.y}, {"w", sheet.w},
                          {"h", sheet.h}, {"materialId", sheet.materialId}, {"machineId", sheet.machineId}});
  Json layers = Json::array();
  for (const CutLayer& layer : document.cutLayers) layers.push_back(to_json(layer));
  Json assets = Json::array();
  for (const StudioAsset& asset : document.assets)
    assets.push_back(Json{{"id", asset.id}, {"kind", asset.kind}, {"name", asset.name}, {"mime", asset.mime},
                          {"bytes", asset.bytes}});
  Json origin{{"kind", document.origin.kind}};
  // A blank origin is written without an id, which origin_from_json reads back as blank.
  if (document.origin.kind != "blank") origin["id"] = document.origin.id;
  return Json{{"id", document.id},
              {"name", document.name},
              {"schemaVersion", document.schemaVersion},
              {"units", unit_name(document.units)},
              {"createdAt", document.createdAt},
              {"updatedAt", document.updatedAt},
              {"sheets", std::move(sheets)},
              {"cutLayers", std::move(layers)},
              {"root", to_json(document.root)},
              {"assets", std::move(assets)},
              {"guides", document.guides},
              {"grid", Json{{"size", document.grid.size}, {"subdivisions", document.grid.subdivisions},
                            {"show", document.grid.show}}},
              {"snapping", Json{{"grid", document.snapping.grid}, {"points", document.snapping.points},
                                {"guides", document.snapping.guides}, {"smart", document.snapping.smart}}},
              {"view", Json{{"zoom", document.view.zoom}, {"x", document.view.x}, {"y", document.view.y}}},
              {"origin", std::move(origin)}};
}

// Pushing children in reverse means they pop in their stored order, so ids come out in pre-order.
// Duplicates are removed with a linear search that keeps each id's first appearance.
std::vector<std::string> generator_ids(const StudioNode& root) {
  std::vector<std::string> ids;
  std::vector<const StudioNode*> pending{&root};
  while (!pending.empty()) {
    const StudioNode* node = pending.back();
    pending.pop_back();
    if (node->type == NodeType::generator) {
      const std::string id = text_or(member(node->fields, "generatorId"), "");
      if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) pending.push_back(&*child);
  }
  return ids;
}

}  // namespace corvane::model

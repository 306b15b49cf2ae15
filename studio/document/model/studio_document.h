#pragma once
// The Studio's free-form document: sheets, 30 cut layers and a scene tree of nodes. Opening a stored
// document upgrades it step by step to the current schema, validates it and normalises every node, so
// a damaged or crafted file gives one message instead of a crash: nesting depth and node count are
// capped, and the tree is walked without recursion deeper than that cap.
//
// Every text in a document (names, layer names, text content) is plain data from a file; whoever shows
// it must show it as text, never as markup.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/layers.h"
#include "studio/document/model/units.h"
#include "studio/document/catalogue/catalogue.h"

namespace corvane::model {

inline constexpr int kStudioSchemaVersion = 1;

// Limits of an opened document. Group nesting beyond kMaxGroupDepth or more than kMaxNodes nodes is
// refused; any JSON value deeper than the depth limit is refused before it is copied.
inline constexpr std::size_t kMaxGroupDepth = 100;
inline constexpr std::size_t kMaxNodes = 100'000;
inline constexpr std::size_t kMaxDocumentJsonDepth = 2 * kMaxGroupDepth + 40;
inline constexpr std::size_t kMaxDocumentJsonValues = 20'000'000;
// Largest count a shape may ask for (sides, points, teeth, rays, grid cells).
inline constexpr double kMaxShapeCount = 1000;

// [a, b, c, d, e, f] maps (x, y) to (a x + c y + e, b x + d y + f).
using Transform = std::array<double, 6>;
inline constexpr Transform kIdentityTransform{1, 0, 0, 1, 0, 0};

enum class NodeType { group, shape, path, text, image, dimension, generator, clone };

std::string_view node_type_name(NodeType type);
std::optional<NodeType> parse_node_type(std::string_view text);

struct EffectKind {
  std::string_view kind;
  std::string_view label;
};
inline constexpr std::array<EffectKind, 19> kEffectKinds{{
    {"corners", "Corners"},
    {"offset", "Offset"},
    {"hatches", "Hatches"},
    {"rotateCopies", "Rotate Copies"},
    {"mirror", "Mirror"},
    {"symmetry", "Kaleidoscope"},
    {"blockShadow", "Solid Shadow"},
    {"depth", "Depth"},
    {"livingHinge", "Living Hinge"},
    {"patternAlongPath", "Pattern Along Path"},
    {"bend", "Bend"},
    {"envelope", "Envelope"},
    {"roughen", "Roughen"},
    {"interpolate", "Interpolate"},
    {"taperStroke", "Taper Stroke"},
    {"powerStroke", "Power Stroke"},
    {"measureSegments", "Measure Segments"},
    {"liveBoolean", "Live Boolean"},
    {"distort", "Distort"},
}};
const EffectKind* effect_kind(std::string_view kind);

inline constexpr std::array<std::string_view, 14> kShapeKinds{"rect",  "ellipse", "polygon", "star",   "arc",
                                                              "slot",  "gear",    "arrow",   "bubble", "heart",
                                                              "grid",  "spiral",  "library", "burst"};

struct StudioEffect {
  std::string id;
  std::string kind;
  bool enabled = true;
  Json params = Json::object();
};

struct StudioNode {
  std::string id;
  NodeType type = NodeType::group;
  Transform transform = kIdentityTransform;
  int layer = 0;  // cut-layer index 0..29
  std::optional<std::string> name;
  bool hidden = false;
  std::vector<StudioEffect> effects;
  std::vector<StudioNode> children;  // groups only
  // The type's own fields, normalised: "shape" {shape}; "path" {subpaths}; "text" {text, font, size,
  // tracking, lineHeight, align, direction, outline}; "image" {assetId, w, h}; "dimension" {points};
  // "generator" {generatorId, ...its parameters}; "clone" {source, cache}.
  Json fields = Json::object();
};

struct StudioSheet {
  std::string id = "sheet-1";
  std::string name = "Sheet 1";
  double x = 0, y = 0, w = 300, h = 200;
  std::string materialId{catalogue::kDefaultMaterial};
  std::string machineId{catalogue::kDefaultMachine};
};

struct StudioAsset {
  std::string id;
  std::string kind = "image";
  std::string name;
  std::string mime;
  std::int64_t bytes = 0;
};

struct StudioGrid {
  double size = 10;
  int subdivisions = 5;
  bool show = true;
};

struct StudioSnapping {
  bool grid = false;
  bool points = true;
  bool guides = true;
  bool smart = true;
};

struct StudioView {
  double zoom = 0;  // 0 fits the sheets
  double x = 0, y = 0;
};

struct DocumentOrigin {
  std::string kind = "blank";  // "blank", "generator" or "template"
  std::string id;              // for "generator" and "template"
};

struct StudioDocument {
  std::string id;
  std::string name;
  int schemaVersion = kStudioSchemaVersion;
  Unit units = Unit::mm;
  std::string createdAt;
  std::string updatedAt;
  std::vector<StudioSheet> sheets;
  std::vector<CutLayer> cutLayers;
  StudioNode root;
  std::vector<StudioAsset> assets;
  Json guides = Json::array();
  StudioGrid grid;
  StudioSnapping snapping;
  StudioView view;
  DocumentOrigin origin;
};

struct SheetSize {
  double w = 300;
  double h = 200;
  std::optional<std::string> name;
};

struct CreateDocumentOptions {
  std::string id;  // required: the caller makes one with new_id or new_local_id
  std::string name;
  std::optional<Unit> units;
  std::optional<SheetSize> sheet;
  std::optional<std::string> orientation;  // "landscape" or "portrait"
  std::optional<std::string> materialId;
  std::optional<std::string> machineId;
  std::optional<DocumentOrigin> origin;
  std::string now;  // ISO-8601 creation time
};

StudioDocument create_studio_document(const CreateDocumentOptions& options);

struct OpenFailure {
  std::string message;  // shown as it stands
};

// Upgrades, validates and normalises a stored document.
std::variant<StudioDocument, OpenFailure> open_studio_document(const Json& stored);

// Reads one node (and its subtree) the way opening a document does, with the same limits.
std::variant<StudioNode, OpenFailure> open_studio_node(const Json& stored);

Json to_json(const StudioDocument& document);
Json to_json(const StudioNode& node);

// The distinct generator ids of generator nodes anywhere in the tree, in tree order.
std::vector<std::string> generator_ids(const StudioNode& root);

}  // namespace corvane::model

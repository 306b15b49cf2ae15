#pragma once
// What a build produces (`Part`, `BuildResult`), the kerf-compensated parts that layout places
// (`CutPart`) and the sheet layout itself. Lengths in millimetres, y downwards.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/document/json.h"

namespace corvane::model {

// The geometry kernel's point and polygon, so builders hand their results over without copying.
using geometry::Point;
using geometry::Polygon;  // closed implicitly: the first point is not repeated
using Polyline = geometry::Polygon;

struct BoundingBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A picture engraved on a part, stretched to its rectangle.
struct PartPicture {
  std::string href;  // "data:image/<png|jpeg|webp>;base64,..." only
  double x = 0, y = 0, w = 0, h = 0;
  std::optional<Polygon> clip;
  bool flip = false;
  bool only3d = false;
};

// Only "data:image/png;base64,", "data:image/jpeg;base64," or "data:image/webp;base64," followed by
// base64 characters and at most two "=" at the end; nothing else may reach a file.
bool is_safe_picture_href(std::string_view href);

struct Part {
  std::string id;
  std::string name;
  Polygon outer;
  std::vector<Polygon> holes;
  std::vector<Polyline> cuts;
  std::vector<Polyline> score;
  std::vector<Polygon> engrave;
  // The name of the item each score line and engraved area draws, parallel to `score` and `engrave`
  // ("" for a mark of no item); empty when the producer names none.
  std::vector<std::string> score_labels;
  std::vector<std::string> engrave_labels;
  std::vector<PartPicture> images;
  bool second_material = false;  // `material: "second"`
  std::optional<std::string> stock;
  bool upright = false;
  bool labelAvoidScore = false;
  std::optional<double> t;
  Json preview = Json::object();  // the producer's 3D preview fields, passed through untouched
};

struct StatLine {
  std::string label;
  std::string value;
};

struct MaterialNames {
  std::string main;
  std::string second;
  std::optional<double> secondK;
};

// What a cut-out pattern put on a build's parts: its shapes in all, the parts it filled, and whether a
// window shape limited it.
struct PatternTally {
  int shapes = 0;
  int parts = 0;
  bool windowed = false;
};

struct BuildResult {
  std::vector<Part> parts;
  std::vector<StatLine> stats;
  std::optional<std::string> notice;
  std::vector<std::string> missing;
  Json hardware = Json::array();
  std::optional<MaterialNames> materials;
  std::optional<PatternTally> pattern;  // when the design carries a cut-out pattern
  std::optional<std::string> error;  // when set, parts is empty
  Json decor = Json::array();        // a report per decoration placed on the parts
  std::vector<Part> plain;           // the parts before decoration; empty when nothing was decorated
};

// A failed build: no parts, one message shown in place of the design.
BuildResult failed_build(std::string message);

struct CutPart {
  Part src;
  std::string id;
  std::string name;
  std::vector<Polygon> outline;  // the outer outline grown by half the kerf, maybe split
  std::vector<Polygon> inner;    // the holes shrunk by half the kerf
  std::vector<Polyline> cuts;
  std::vector<Polyline> score;
  std::vector<Polygon> engrave;
  std::vector<PartPicture> images;
  BoundingBox bbox;                            // of outline
  std::optional<std::array<double, 2>> kerf;  // [kx, ky] only when it differs by direction
  std::optional<double> turned;                // degrees, only when not 0
  std::optional<std::string> tag;
};

// Mirrors left to right: x negated, every polygon reversed, each picture moved to -(x + w) with its
// clip mirrored and its flip toggled, the box mirrored.
CutPart mirror_cut_part(const CutPart& part);

struct LayoutItem {
  CutPart pt;
  int i = 0;  // index in the build's part list; -1 for items the export adds
  double w = 0, h = 0;
  double ox = 0, oy = 0;
};

struct SheetRect {
  double x = 0, y = 0, w = 0, h = 0;
  std::string label;
};

struct Layout {
  double width = 0;
  double height = 0;
  std::vector<LayoutItem> items;
  std::vector<SheetRect> sheets;  // empty for a single-sheet layout
};

BoundingBox bounding_box(const std::vector<Polygon>& polygons);

Json to_json(const PartPicture& picture);
Json to_json(const Part& part);
Json to_json(const BuildResult& result);
Json to_json(const CutPart& part);
Json to_json(const LayoutItem& item);
Json to_json(const SheetRect& sheet);
Json to_json(const Layout& layout);

// Readers normalise: points with a coordinate that is not a finite number are dropped, polygons left
// with fewer than 3 points and polylines with fewer than 2 are dropped, pictures with an unsafe href
// are dropped.
std::optional<PartPicture> picture_from_json(const Json& stored);
Part part_from_json(const Json& stored);
BuildResult build_result_from_json(const Json& stored);
CutPart cut_part_from_json(const Json& stored);
Layout layout_from_json(const Json& stored);

}  // namespace corvane::model

#pragma once
// Reading a layered SVG back: its root attributes, comments and definitions, and each layer with its
// items kept as written plus their geometry (polylines, texts, pictures) in the file's coordinates.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "studio/document/geometry/path.h"
#include "studio/document/geometry/polygon.h"

namespace corvane::writers {

struct SceneText {
  std::string text;
  geometry::Point at;
  double size = 4;
  double rotation = 0;  // degrees
  std::string anchor;   // text-anchor as written
  bool middle = false;  // dominant-baseline middle
};

struct ScenePicture {
  std::string href;
  double x = 0, y = 0, w = 0, h = 0;
  geometry::Affine matrix;                 // the picture's own coordinates to the file's
  std::vector<geometry::Polygon> clip;    // in the file's coordinates; empty when unclipped
};

struct SceneItem {
  std::string raw;  // the element exactly as written
  std::vector<geometry::Contour> polylines;
  std::vector<SceneText> texts;
  std::vector<ScenePicture> pictures;
  geometry::Box box;
  std::string data_attributes;  // data-part / data-sheet as written, kept when the item is rewritten
};

struct SceneLayer {
  std::string open_tag;  // the layer's opening tag as written ("<g ...>")
  std::string id;
  std::string label;
  bool filled = false;
  std::string colour = "#000000";
  geometry::Affine transform;  // the layer's own transform (items are in file coordinates)
  std::vector<SceneItem> items;
};

struct Scene {
  std::vector<std::pair<std::string, std::string>> root_attributes;  // decoded values, in order
  double width = 0, height = 0;                                       // user units
  std::vector<std::string> comments;                                  // top-level, as written
  std::vector<std::string> defs;                                      // top-level, as written
  std::vector<SceneLayer> layers;
};

struct SceneResult {
  Scene scene;
  std::string error;  // one sentence when the text is not a readable SVG
  bool ok() const { return error.empty(); }
};

// Reads at most 64 MiB of text and 256 levels of nesting; unparsable numbers count as 0.
SceneResult read_scene(std::string_view svg);

// The value of a root attribute, or empty.
std::string_view root_attribute(const Scene& scene, std::string_view name);

// A length attribute in millimetres ("mm", "cm", "in", "pt", or px at 96 per inch; no unit is px);
// nothing when it does not start with a positive number.
std::optional<double> length_in_mm(std::string_view value);

}  // namespace corvane::writers

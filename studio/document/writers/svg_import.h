#pragma once
// Any SVG drawing from outside as Studio path nodes sorted onto cut layers by stroke colour, and
// several such drawings as one Studio document with a sheet each. Curves stay curves; coordinates are
// millimetres rounded to 0.0001.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/document/model/studio_document.h"

namespace corvane::writers {

struct SvgImportOptions {
  std::string id = "svg";  // node ids are made from it: "<id>", "<id>-1", "<id>-2" …
  std::size_t max_objects = 20'000;
  std::size_t max_anchors = 600'000;
  double dpi = 96;                   // pixels per inch, unless the file comes from Adobe Illustrator (72)
  std::map<std::string, int> layer_map;  // stroke colour "#RRGGBB" (upper case) → cut layer
  std::string name;                  // the group's name when the file has no title
};

struct ImportedLayer {
  std::string color;  // "#RRGGBB"
  std::string paint;  // "stroke" or "fill"
  int layer = 0;
  int objects = 0;
};

// A picture embedded as a data URL, kept for the document's assets.
struct ImportedPicture {
  std::string asset_id;
  std::string mime;
  std::string bytes;
};

struct SvgImport {
  std::optional<model::StudioNode> group;  // none when nothing was drawn
  double page_w = 0, page_h = 0;           // mm: the SVG's size, else the drawing's extent from 0
  geometry::Box box;                       // the drawing's box in mm
  std::string title;
  double dpi = 96;
  std::vector<ImportedLayer> layers;
  int objects = 0;
  int open_cuts = 0;  // open subpaths on layers 2 and above
  std::map<std::string, int> skipped;  // "text", "image", "external", "hidden": how many were left out
  std::vector<std::string> warnings;
  std::vector<ImportedPicture> pictures;
  std::string error;  // one sentence; nothing else is set then
  bool ok() const { return error.empty(); }
};

// Fails with "This file is not an SVG drawing.", "The file has more than 250,000 elements." or the
// sentence of runaway entities.
SvgImport import_svg(std::string_view text, const SvgImportOptions& options = {});

struct SvgFile {
  std::string name;  // the sheet's name; the title or "Imported SVG" when empty
  std::string text;
  std::map<std::string, int> layer_map;
  double dpi = 96;
};

struct SvgDocumentOptions {
  std::string id;  // the new document's id
  std::string name;
  std::string material, machine;  // empty: the defaults
  std::optional<model::DocumentOrigin> origin;
  double margin = 5;  // mm around each drawing
  double gap = 20;    // mm between sheets
  std::string now;    // ISO-8601 creation time
};

struct SvgDocument {
  std::optional<model::StudioDocument> doc;
  std::vector<std::string> warnings;
  int objects = 0;
  std::vector<ImportedPicture> pictures;
  std::string error;  // "The SVG has no paths to cut. Convert text to paths and try again." or a file's fault
  bool ok() const { return error.empty(); }
};

// Each file's group becomes a sheet, left to right.
SvgDocument svg_document(const std::vector<SvgFile>& files, const SvgDocumentOptions& options);

}  // namespace corvane::writers

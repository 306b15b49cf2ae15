#pragma once
// The export bundle: the design's SVG read back, shared cut lines merged, split per sheet, mirrored,
// given hairline strokes, turned into the chosen format and zipped when there are several files.
#include <optional>
#include <string>
#include <vector>

#include "studio/document/model/parts.h"
#include "studio/document/writers/export_settings.h"
#include "studio/document/writers/svg_scene.h"

namespace corvane::writers {

struct MergeResult {
  double removed_mm = 0;  // length of cut line that an earlier segment already cuts
  int changed_items = 0;
};

// Removes, on cut layers, the parts of straight segments that lie on a segment seen before (same
// line within 0.01 mm, same direction within 0.0002 rad, overlap over 0.01 mm), keeping pieces of at
// least 0.02 mm. Items with text or pictures are only registered. Changed items are rewritten as one
// path.
MergeResult merge_shared_cuts(Scene& scene);

// Whether a layer of this label and paint is cut (stroked, and not engrave, score, labels, marks,
// credits, pictures or guides).
bool is_cut_layer(const SceneLayer& layer);

// "<n> mm of cut line that touching parts share is cut once, not twice."
std::string merge_note(double removed_mm);

struct ExportFile {
  std::string name;
  std::string data;
  std::string mime;
};

struct ExportBundle {
  ExportFile file;
  int count = 0;  // files made (inside the zip when more than one)
  std::vector<std::string> notes;
  std::optional<std::string> error;  // one sentence; no file then
};

struct BundleRequest {
  std::string svg;
  std::vector<model::SheetRect> sheets;
  ExportSettings settings;
  std::string base = "design";
};

// SVG and raster formats; the other vector formats have their own converters and answer an error.
ExportBundle export_bundle(const BundleRequest& request);

}  // namespace corvane::writers

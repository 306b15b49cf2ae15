#pragma once
// The export bundle: the design's drawing with shared cut lines merged, split per sheet, mirrored,
// given hairline strokes, turned into the chosen format and zipped when there are several files.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/model/parts.h"
#include "studio/document/writers/export_settings.h"
#include "studio/document/writers/drawing.h"

namespace corvane::writers {

struct MergeResult {
  double removed_mm = 0;  // length of cut line that an earlier segment already cuts
  int changed_items = 0;
};

// Removes, on cut layers, the parts of straight segments that lie on a segment seen before (same
// line within 0.01 mm, same direction within 0.0002 rad, overlap over 0.01 mm), keeping pieces of at
// least 0.02 mm. Items with text or pictures are only registered. Changed items are rewritten as one
// path.
MergeResult merge_shared_cuts(Drawing& drawing);

// Whether a layer is cut: stroked, and its operation is cut.
bool is_cut_layer(const DrawingLayer& layer);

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

// SVG, DXF, PDF, LightBurn and the raster formats; other formats have their own producers and answer
// an error.
// The files are named after `base`; an SVG that needs no change is the drawing's SVG as written.
ExportBundle export_drawing(const Drawing& drawing, const ExportSettings& settings, std::string_view base);

// The same for an SVG from outside, read first; its own text goes out when nothing changes.
ExportBundle export_svg_file(std::string_view svg, std::vector<model::SheetRect> sheets,
                             const ExportSettings& settings, std::string_view base);

}  // namespace corvane::writers

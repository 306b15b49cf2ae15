#pragma once
// The layered SVG of a generator design: one group per output layer, pictures with their clip paths,
// and, when the layout has sheets, the part and sheet of every path.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/model/design_params.h"
#include "studio/document/model/parts.h"
#include "studio/document/writers/drawing.h"

namespace corvane::writers {

// The one check every picture passes before it is written anywhere: a picture data URL (PNG, JPEG or
// WebP, base64) and a positive, finite size.
bool picture_is_writable(const model::PartPicture& picture);

struct GenPath {
  std::vector<const geometry::Polygon*> shapes;  // one subpath each, in the layout (not copied)
  bool closed = true;
  geometry::Point offset;                 // the part's place in the layout
  std::string part;           // the part id (calibration bars: "calibration-<sheet>")
  std::optional<int> sheet;  // 1-based, when the part's box corner lies on a sheet
};

struct GenPicture {
  model::PartPicture picture;  // in layout coordinates, clip included
  std::string part;
  std::optional<int> sheet;
};

// Per-layer path lists of a layout, in layout order, pointing into the layout: outlines to `outline`, inner polygons and open
// cuts to `slots`, score lines to `hinge`, each part's engraved areas joined (even-odd) to `labels`.
struct GenContent {
  std::vector<GenPath> outline;
  std::vector<GenPath> slots;
  std::vector<GenPath> hinge;
  std::vector<GenPath> labels;
  std::vector<GenPicture> pictures;
};

GenContent gen_content(const model::Layout& layout);

struct GeneratorSvgInfo {
  std::string generator_name;
  std::string design_name;
  std::string summary;
  double T = 3;
  double K = 0.15;
  std::optional<double> Ky;  // a different kerf across horizontal edges
  model::LayerSwitches layers;
  bool repaired = false;  // the clean-up ran
  std::string extra_note;
};

// "kerf <K> mm", or "kerf <K> mm across vertical edges and <Ky> mm across horizontal ones".
std::string kerf_text(double K, std::optional<double> Ky);

// The part list of the comment: names in layout order, grouped by material or stock tag when the
// parts carry two or more tags.
std::string part_list_text(const model::Layout& layout);

// The layered drawing of a layout.
Drawing gen_drawing(const model::Layout& layout, const GeneratorSvgInfo& info);
// Its SVG file.
std::string gen_svg(const model::Layout& layout, const GeneratorSvgInfo& info);

}  // namespace corvane::writers

/*
 * Draws a box's parts as a small SVG. The settings are copied with sheet fitting, labels and layer
 * choices cleared, then laid out by arrange_hinge and turned into a drawing. Each drawing group is
 * written as a stroked group in the colour of its export layer. The view box is the drawing's
 * size, with 1 standing in for any side that is zero or negative. The stroke width grows with the
 * larger side.
 */
#include "studio/generators/hinge-box/thumbnail.h"

#include <algorithm>

#include "studio/document/model/layers.h"
#include "studio/document/numbers.h"
#include "studio/document/svg_root.h"
#include "studio/document/writers/svg_text.h"
#include "studio/generators/hinge-box/export.h"

namespace corvane::hingebox {
namespace {

// Each group in its layer's palette colour, as the cut file has it.
void append_group(std::string& out, std::string_view key, const std::vector<std::string>& paths) {
  // An empty group writes nothing at all.
  if (paths.empty()) return;
  // A key that no export layer has falls back to the score layer's colour.
  std::string_view colour = model::kScoreLayer.color;
  for (const model::OutputLayer& layer : model::kExportLayers)
    if (layer.key == key) colour = layer.color;
  out += "<g stroke=\"";
  out += colour;
  out += "\">\n";
  for (const std::string& d : paths) writers::append_path_line(out, d);
  out += "</g>\n";
}

}  // namespace

std::string box_thumbnail(const BoxParams& p) {
  BoxParams shown = p;
  shown.fit = {};  // one bed of rows, whatever sheets the box is cut on
  shown.labels = false;
  shown.layers = {};
  const Arranged a = arrange_hinge(shown);
  const writers::HingeBoxDrawing drawing = box_drawing(a);
  // A box that does not build draws at zero size, so each side falls back to 1 to keep the view
  // box valid.
  const double w = drawing.width > 0 ? drawing.width : 1, h = drawing.height > 0 ? drawing.height : 1;
  // The stroke is 1/250 of the larger side but never under 0.3: a 400 mm drawing gets 1.6, while a
  // 50 mm one gets 0.2, raised to 0.3.
  const std::string stroke = format_number(std::max(0.3, std::max(w, h) / 250));
  const SvgAttribute paint[] = {{"fill", "none"}, {"stroke-linejoin", "round"}, {"stroke-width", stroke}};
  std::string out = svg_root({.view_w = w, .view_h = h, .after = paint}) + "\n";
  // Groups are drawn in this order, so the outline lies on top of hinge, score and slot lines.
  append_group(out, "hinge", drawing.hinge);
  append_group(out, "score", drawing.score);
  append_group(out, "slots", drawing.slots);
  append_group(out, "outline", drawing.outline);
  out += "</svg>\n";
  return out;
}

std::string preset_thumbnail(const HingePreset& preset) { return box_thumbnail(preset_params(preset)); }

}  // namespace corvane::hingebox

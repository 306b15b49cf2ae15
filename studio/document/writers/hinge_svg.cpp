/*
 * Puts a hinge box's shapes, which arrive as SVG path-data strings, into a layered Drawing, and
 * builds that path data for rounded rectangles and round-ended slots from line and arc commands.
 * hinge_box_drawing writes a header comment that names the box and its cut order, then adds the
 * engrave, labels, score, slots, hinge and outline layers in that order, each under its own
 * condition; layered_svg only serialises the result. The label-size helpers scale text to the part
 * and clamp it to fixed ranges.
 */
#include "studio/document/writers/hinge_svg.h"

#include <algorithm>
#include <cmath>

#include "studio/document/model/layers.h"
#include "studio/document/numbers.h"
#include "studio/document/writers/generator_svg.h"
#include "studio/document/writers/svg_text.h"

namespace corvane::writers {
namespace {

void append_point(std::string& out, double x, double y) {
  append_number(out, x);
  out += ',';
  append_number(out, y);
}

// SVG arc with equal radii r, no rotation, then the large-arc and sweep flags and the end point.
void append_arc(std::string& out, double r, bool large, bool sweep, double x, double y) {
  out += " A";
  append_number(out, r);
  out += ',';
  append_number(out, r);
  out += large ? " 0 1 " : " 0 0 ";
  out += sweep ? "1 " : "0 ";
  append_point(out, x, y);
}

void append_line(std::string& out, double x, double y) {
  out += " L ";
  append_point(out, x, y);
}

const model::OutputLayer& layer_of(std::string_view key) {
  for (const model::OutputLayer& layer : model::kExportLayers)
    if (layer.key == key) return layer;
  return model::kExportLayers[0];
}

std::string layer_label(const model::OutputLayer& layer) {
  return std::string(layer.code) + " " + std::string(layer.name);
}

}  // namespace

std::string box_size_text(const HingeBoxInfo& info) {
  // rectangle leaves the switch and shares the final "WxD" return.
  switch (info.shape) {
    case BoxShape::round: return "cylinder \u00d8" + format_number(info.W);
    case BoxShape::polygon: return format_number(info.W) + "x" + std::to_string(info.sides) + "-gon";
    case BoxShape::rectangle: break;
  }
  return format_number(info.W) + "x" + format_number(info.D);
}

double wall_label_size(double hBody, bool vertical) {
  // With hBody 40, a vertical label gets 40/11 ≈ 3.64 and a horizontal one 40/7 ≈ 5.71; with hBody
  // 100 they hit their caps of 5 and 7.
  return vertical ? std::clamp(hBody / 11, 2.5, 5.0) : std::clamp(hBody / 7, 3.0, 7.0);
}

double part_label_size(std::optional<double> rim, double w, double h) {
  // A rim of 6 gives 2.7. Without a rim, a 30 by 90 box gives min/9 ≈ 3.33, and anything below 27
  // across is held at 3.
  if (rim) return std::clamp(*rim * 0.45, 2.0, 5.0);
  return std::clamp(std::min(w, h) / 9, 3.0, 8.0);
}

std::string rounded_rect_path_data(double x, double y, double w, double h, double r) {
  // A negative r gives sharp corners, and an oversized one gives a pill: w 40, h 10, r 8 becomes r
  // 5, so the left and right sides run from y+5 to y+5. The path starts after the top-left corner
  // and goes clockwise on the y-down page, and r 0 writes four lines and no arcs.
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  std::string d = "M ";
  append_point(d, x + r, y);
  // A pill's straight sides have no length: a side that would be written as its own start is left out.
  auto side = [&d](double x0, double y0, double x1, double y1) {
    // Points are compared as they would be written, so a side that shrinks to nothing only after
    // rounding is also dropped.
    if (written_number(x0) != written_number(x1) || written_number(y0) != written_number(y1)) append_line(d, x1, y1);
  };
  side(x + r, y, x + w - r, y);
  if (r > 0) append_arc(d, r, false, true, x + w, y + r);
  side(x + w, y + r, x + w, y + h - r);
  if (r > 0) append_arc(d, r, false, true, x + w - r, y + h);
  side(x + w - r, y + h, x + r, y + h);
  if (r > 0) append_arc(d, r, false, true, x, y + h - r);
  side(x, y + h - r, x, y + r);
  if (r > 0) append_arc(d, r, false, true, x + r, y);
  d += " Z";
  return d;
}

std::string round_slot_path_data(geometry::Point a, geometry::Point b, double width) {
  const double r = width / 2;
  const double length = geometry::distance(a, b);
  // Across the slot, to the left of a -> b on the y-down page; a zero-length slot is a circle.
  const double nx = length > 0 ? -(b.y - a.y) / length * r : 0;
  const double ny = length > 0 ? (b.x - a.x) / length * r : r;
  std::string d = "M ";
  append_point(d, a.x + nx, a.y + ny);
  append_line(d, b.x + nx, b.y + ny);
  append_arc(d, r, false, false, b.x - nx, b.y - ny);
  append_line(d, a.x - nx, a.y - ny);
  append_arc(d, r, false, false, a.x + nx, a.y + ny);
  d += " Z";
  return d;
}

Drawing hinge_box_drawing(const HingeBoxDrawing& shapes, const HingeBoxInfo& info,
                          const model::LayerSwitches& layers, bool part_labels) {
  // Engraved text needs the labels layer switched on for export, while part labels also need the
  // design's own label switch; score lines have no switch and appear whenever there are any.
  const bool engrave = layers.labels.exp && !shapes.engrave.empty();
  const bool labels = layers.labels.exp && part_labels;
  const bool score = !shapes.score.empty();
  Drawing drawing;
  drawing.width = written_number(shapes.width);
  drawing.height = written_number(shapes.height);
  drawing.svg_attributes = writer_namespaces(false);
  // The cut order lists engraving and scoring only when they are written.
  std::string order;
  if (engrave) order += "engrave, ";
  if (score) order += "score, ";
  order += "slots, hinge, outline";
  drawing.comments.push_back("Corvane living-hinge box: " + box_size_text(info) + " x " + format_number(info.H) +
                             " mm, " + info.lid + " lid, " + info.pattern + " pattern. Material " +
                             format_number(info.T) + " mm, " + kerf_text(info.K, info.Ky) +
                             " (compensated). Cut order: " + order + ".");
  const auto add = [&](const model::OutputLayer& layer, const std::vector<std::string>& paths) {
    // The reference is used before the next emplace_back, which could move the vector's elements.
    DrawingLayer& out = drawing.layers.emplace_back(writer_layer(layer.key, layer_label(layer), LayerPaint::stroked, layer.color));
    out.items.reserve(paths.size());
    for (const std::string& d : paths) out.items.push_back(path_data_item(d));
  };
  if (engrave) {
    DrawingLayer& out =
        drawing.layers.emplace_back(writer_layer("engrave", "00 Engraved text", LayerPaint::filled_per_path, "#000000"));
    for (const std::string& d : shapes.engrave) out.items.push_back(path_data_item(d, true));
  }
  if (labels) {
    const model::OutputLayer& layer = layer_of("labels");
    DrawingLayer& out = drawing.layers.emplace_back(writer_layer(layer.key, layer_label(layer), LayerPaint::stroked, layer.color));
    for (const HingeLabel& label : shapes.labels)
      out.items.push_back(text_item(label.text, {label.x, label.y}, label.size, label.vertical));
  }
  if (score) add(model::kScoreLayer, shapes.score);
  // Slots, hinge and outline each get a layer whenever switched on, even when the design has no
  // paths for it.
  if (layers.slots.exp) add(layer_of("slots"), shapes.slots);
  if (layers.hinge.exp) add(layer_of("hinge"), shapes.hinge);
  if (layers.outline.exp) add(layer_of("outline"), shapes.outline);
  return drawing;
}

std::string layered_svg(const HingeBoxDrawing& shapes, const HingeBoxInfo& info, const model::LayerSwitches& layers,
                        bool part_labels) {
  return drawing_svg(hinge_box_drawing(shapes, info, layers, part_labels));
}

}  // namespace corvane::writers

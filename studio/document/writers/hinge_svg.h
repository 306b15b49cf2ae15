#pragma once
// The layered SVG of a hinge box: engraved text, labels, score lines, slots, hinge slits and outlines,
// with arc commands for rounded outlines and round slot ends.
#include <optional>
#include <string>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/document/model/design_params.h"
#include "studio/document/writers/drawing.h"

namespace corvane::writers {

struct HingeLabel {
  std::string text;
  double x = 0, y = 0;  // the label's middle
  double size = 3;
  bool vertical = false;
};

// The box's geometry in file coordinates, each shape as path data.
struct HingeBoxDrawing {
  double width = 0, height = 0;
  std::vector<std::string> engrave;
  std::vector<HingeLabel> labels;
  std::vector<std::string> score;
  std::vector<std::string> slots;
  std::vector<std::string> hinge;
  std::vector<std::string> outline;
};

enum class BoxShape { rectangle, polygon, round };

struct HingeBoxInfo {
  BoxShape shape = BoxShape::rectangle;
  double W = 0, D = 0, H = 0;
  int sides = 6;  // polygon boxes
  std::string lid;
  std::string pattern;
  double T = 3, K = 0.15;
  std::optional<double> Ky;
};

// "cylinder Ø<W>", "<W>x<sides>-gon" or "<W>x<D>".
std::string box_size_text(const HingeBoxInfo& info);

// The text size of a part label: wall labels (of height hBody) by their direction, other parts by
// their rim, or by their box when they have none.
double wall_label_size(double hBody, bool vertical);
double part_label_size(std::optional<double> rim, double w, double h);

// A rectangle with corners rounded to r, as straight edges joined by " A<r>,<r> 0 0 1 x,y" arcs.
std::string rounded_rect_path_data(double x, double y, double w, double h, double r);
// A slot from centre a to centre b, `width` wide, whose two ends are half circles
// " A<r>,<r> 0 0 0 x,y" with r half the width.
std::string round_slot_path_data(geometry::Point a, geometry::Point b, double width);

// The hinge box's layered drawing. `part_labels` is the design's label switch.
Drawing hinge_box_drawing(const HingeBoxDrawing& shapes, const HingeBoxInfo& info, const model::LayerSwitches& layers,
                          bool part_labels);
// Its SVG file.
std::string layered_svg(const HingeBoxDrawing& drawing, const HingeBoxInfo& info,
                        const model::LayerSwitches& layers, bool part_labels);

}  // namespace corvane::writers

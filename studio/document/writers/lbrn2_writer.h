#pragma once
// The drawing as a LightBurn project (.lbrn2): one cut setting per colour index, in layer order and
// priority, and one path shape per line, in millimetres with y turned up.
#include <optional>
#include <string>
#include <string_view>

#include "studio/document/writers/drawing.h"
#include "studio/document/writers/export_settings.h"

namespace corvane::writers {

struct Lbrn2Result {
  std::string xml;
  int shapes = 0;
  int skipped = 0;  // texts and pictures, which are left to the SVG
  int set = 0;      // cut settings that carry laser settings
};

Lbrn2Result write_lbrn2(const Drawing& drawing, const LaserSettings& laser = {});

// The colour index of a layer: the two-digit number its label starts with when below 30, else the
// cut-layer palette's colour nearest to the layer's.
int lbrn2_colour_index(const DrawingLayer& layer);

// The operation laser settings are chosen by: engrave for filled layers and labels that speak of
// engraving, rasters, images or photos; score for scoring, marking, folds and labels; cut otherwise.
Operation lbrn2_operation(const DrawingLayer& layer);

}  // namespace corvane::writers

#pragma once
// The drawing as an ASCII DXF of release 12 (AC1009), which CAD programs and older laser software
// read: one layer per drawing layer with its nearest AutoCAD colour, one closed or open POLYLINE per
// line and one TEXT per text; y turned up, millimetres or inches.
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/writers/drawing.h"

namespace corvane::writers {

struct DxfResult {
  std::string dxf;
  std::vector<std::string> layers;  // the layer names written, "0" first
  int polylines = 0;
  int texts = 0;
  int skipped = 0;  // pictures, which a DXF cannot carry
};

// Every number is rounded to 0.0001 of the output unit.
DxfResult write_dxf(const Drawing& drawing, bool inches);

// A layer label as a DXF layer name: runs of characters other than letters, digits, "_" and "-"
// become "_", leading and trailing "_" go, at most 60 characters, "0" when nothing is left.
std::string dxf_layer_name(std::string_view label);

// The AutoCAD colour index nearest to "#RRGGBB" (or "#RGB") among the plain colours laser software
// maps; 7 (black or white) for anything else.
int dxf_colour_index(std::string_view colour);

}  // namespace corvane::writers

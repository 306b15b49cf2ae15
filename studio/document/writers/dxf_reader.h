#pragma once
// An ASCII DXF from outside as polylines in millimetres: lines, circles, arcs, ellipses, polylines with
// bulges, splines and block references, y turned down with the drawing's top-left corner at 0, 0; and
// that drawing as a plain SVG.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/geometry/polygon.h"

namespace corvane::writers {

struct DxfDrawing {
  std::vector<geometry::Contour> lines;
  double width = 0, height = 0;      // mm
  std::string units = "mm";          // as the file names them
  std::map<std::string, int> skipped;  // entity types not drawn, by name
  std::vector<std::string> warnings;
};

struct DxfReadResult {
  DxfDrawing drawing;
  std::string error;  // one sentence; no drawing then
  bool ok() const { return error.empty(); }
};

inline constexpr std::size_t kDxfMaxPoints = 400'000;

// Fails with "This is not an ASCII DXF file.", "The drawing is too detailed." (more than `max_points`
// points, or block references that repeat without end) or "The DXF has no outlines.".
DxfReadResult read_dxf(std::string_view text, std::size_t max_points = kDxfMaxPoints);

// One SVG of the drawing's size (at least 0.01 mm each way): the lines in red hairlines, 400 to a path.
std::string dxf_to_svg(const DxfDrawing& drawing);

}  // namespace corvane::writers

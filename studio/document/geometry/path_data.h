#pragma once
// SVG path data to polygons and back, and the flattening of glyph outlines.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/geometry/path.h"
#include "studio/document/geometry/polygon.h"

namespace corvane::geometry {

// Contours, or the sentence that says why the data cannot be read.
struct PathDataResult {
  std::vector<Contour> contours;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Flattens curves with 0.05 mm, arcs with the chord tolerance. Fails with "The path data must start
// with M." or "The path data is not valid.".
//
// Flattening::cad is the CAD writer's 0.02 mm with fixed segment counts: a curve with a control polygon
// of length L gets clamp(ceil(sqrt(L / 0.02) * 0.7), 4, 256) segments, an arc of the larger radius r
// clamp(ceil(|sweep| / (2 acos(1 - 0.02 / r))), 4, 256).
enum class Flattening { standard, cad };
PathDataResult parse_path_data(std::string_view data, Flattening flattening = Flattening::standard);
// The points of a whole ellipse flattened for CAD: clamp(ceil(pi / acos(1 - 0.02 / max(rx, ry, 0.02))), 12, 256).
int cad_ellipse_points(double rx, double ry);

// Path data with its curves kept: quadratics become cubics, arcs cubics of at most a quarter turn each.
// Reading stops at the first fault and keeps what came before it.
struct PathCurvesResult {
  std::vector<Subpath> subpaths;
  bool complete = true;  // false when a fault stopped the reading
};
PathCurvesResult parse_path_curves(std::string_view data);

// "M x,y L x,y ... Z" with numbers on the 0.001 grid, moved by `offset`.
std::string polygon_path_data(std::span<const Point> polygon, Point offset = {});
void append_polygon_path_data(std::string& out, std::span<const Point> polygon, Point offset = {});

// The largest closed contour of the data, scaled to fit a w x h box and centred in it.
std::optional<Polygon> fit_path_data(std::string_view data, double w, double h);

// One command of a font outline, in font units.
struct OutlineCommand {
  enum class Kind { move, line, quadratic, cubic, close };
  Kind kind = Kind::move;
  Point c1;  // quadratic and cubic
  Point c2;  // cubic
  Point to;
};

// Flattens an outline mapped to millimetres by `to_mm` with 0.02 mm, dropping points closer than
// 0.01 mm to the previous one (or, at the end, to the start) and contours of fewer than 3 points.
std::vector<Polygon> flatten_outline(std::span<const OutlineCommand> commands, const Affine& to_mm);

}  // namespace corvane::geometry

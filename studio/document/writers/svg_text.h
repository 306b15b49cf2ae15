#pragma once
// The conventions every SVG writer shares: the prologue in millimetres, the one-line comment made
// safe, layer groups and one path element per line.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/document/svg_root.h"
#include "studio/document/writers/drawing.h"
#include "studio/document/xml_text.h"

namespace corvane::writers {

inline constexpr std::string_view kInkscapeNamespace = "http://www.inkscape.org/namespaces/inkscape";
inline constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";

// A comment's text that cannot end the comment early: C0 control characters other than tab, line
// feed and carriage return are removed and every "-" followed by another "-" gets a space after it.
std::string comment_safe(std::string_view text);

// The root attributes of the writers' drawings: the SVG and Inkscape namespaces, and XLink for pictures.
std::vector<std::pair<std::string, std::string>> writer_namespaces(bool with_xlink);

// `<?xml ...?>` and the opening `svg` element of a w x h mm page, one user unit per millimetre, with
// the drawing's root attributes, then its comments and definitions.
void append_drawing_head(std::string& out, const Drawing& drawing, double w, double h);
// `<!-- text -->` on its own line, the text made safe (not escaped: callers escape what they insert).
void append_comment(std::string& out, std::string_view text);

// The opening tag of a layer group. Stroked layers get a stroke of `colour`, `stroke_width` mm wide;
// filled layers fill with `colour`, unstroked.
void append_layer_open(std::string& out, std::string_view id, std::string_view label, LayerPaint paint,
                       std::string_view colour, double stroke_width = 0.1);

// "M x,y L x,y ..." with " Z" for closed shapes; numbers on the 0.001 grid, moved by `offset`.
void append_path_data(std::string& out, std::span<const geometry::Point> points, bool closed,
                      geometry::Point offset = {});

// One path element on its own line, indented by two spaces. `attributes` go before `d` as written
// (callers escape their values).
void append_path_line(std::string& out, std::string_view data, std::string_view attributes = {});

// An item's element on one line, without indent or line break.
void append_item(std::string& out, const DrawingItem& item);

// The drawing's SVG file: every layer in order, each item on its own line.
std::string drawing_svg(const Drawing& drawing);

}  // namespace corvane::writers

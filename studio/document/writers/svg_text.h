#pragma once
// The conventions every SVG writer shares: the prologue in millimetres, the one-line comment made
// safe, layer groups and one path element per line.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "studio/document/geometry/polygon.h"
#include "studio/document/xml_text.h"

namespace corvane::writers {

inline constexpr std::string_view SVG_NAMESPACE = "http://www.w3.org/2000/svg";
inline constexpr std::string_view INKSCAPE_NAMESPACE = "http://www.inkscape.org/namespaces/inkscape";
inline constexpr std::string_view XLINK_NAMESPACE = "http://www.w3.org/1999/xlink";


// A comment's text that cannot end the comment early: C0 control characters other than tab, line
// feed and carriage return are removed and every "-" followed by another "-" gets a space after it.
std::string comment_safe(std::string_view text);

// `<?xml ...?>` and the opening `svg` element of a w x h mm drawing, one user unit per millimetre.
void append_prologue(std::string& out, double w, double h, bool with_xlink);
// `<!-- text -->` on its own line, the text made safe (not escaped: callers escape what they insert).
void append_comment(std::string& out, std::string_view text);

// The opening tag of a layer group. Stroked layers get a 0.1 mm stroke of `colour`; filled layers
// fill with `colour`, even-odd, unstroked.
enum class LayerPaint { stroked, filled, filled_per_path };
void append_layer_open(std::string& out, std::string_view id, std::string_view label, LayerPaint paint,
                       std::string_view colour);

// "M x,y L x,y ..." with " Z" for closed shapes; numbers on the 0.001 grid, moved by `offset`.
void append_path_data(std::string& out, std::span<const geometry::Point> points, bool closed,
                      geometry::Point offset = {});

// One path element on its own line, indented by two spaces. `attributes` go before `d` as written
// (callers escape their values).
void append_path_line(std::string& out, std::string_view data, std::string_view attributes = {});

}  // namespace corvane::writers

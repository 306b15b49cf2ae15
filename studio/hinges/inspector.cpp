/*
 * Renders hinge walls as SVG text. inspector_svg picks the first non-test wall with at least two
 * columns and frames a window around its leftmost columns, sized from the pitch. It draws the
 * outline and the cuts of the columns near that window, then adds dimension lines for column
 * spacing, bridge and cut length, and a corner note on the bar. wall_part_svg draws a whole wall
 * in its bounding box plus a margin, as outline, hinge and label groups. Both open the root
 * through svg_open and close it themselves; the local helpers only append elements to the growing
 * string.
 */
#include "studio/hinges/inspector.h"

#include <algorithm>
#include <cmath>

#include "studio/document/numbers.h"
#include "studio/document/svg_root.h"
#include "studio/document/xml_text.h"
#include "studio/hinges/cut_paths.h"
#include "studio/hinges/path_data.h"

namespace corvane::hinges {

using geometry::Point;
namespace {

// Colours shared by both drawings; the dimension ink also fills arrow heads and labels.
constexpr const char* kCutBlue = "#1d4ed8";
constexpr const char* kOutlineRed = "#d62828";
constexpr const char* kDimensionInk = "#333333";

// Appends every part in turn; avoids chains of temporary strings.
template <class... Parts>
void append(std::string& out, const Parts&... parts) {
  ((out += parts), ...);
}

std::string svg_open(double x, double y, double w, double h) {
  return svg_root({.size_in_mm = true, .view_x = x, .view_y = y, .view_w = w, .view_h = h}) + "\n";
}

void append_path(std::string& svg, const std::string& d, const std::string& style) {
  append(svg, "<path d=\"", d, "\" ", style, "/>\n");
}

// Coordinates and size go through format_number and the label through escape_xml, so markup
// characters in a label stay text; the anchor is written unescaped, and callers here pass fixed
// keywords.
void append_text(std::string& svg, double x, double y, const std::string& anchor, const std::string& text,
                double size) {
  append(svg, "<text x=\"", format_number(x), "\" y=\"", format_number(y), "\" font-family=\"sans-serif\" font-size=\"",
         format_number(size), "\" text-anchor=\"", anchor, "\" fill=\"", kDimensionInk, "\">", escape_xml(text),
         "</text>\n");
}

// A dimension line from a to b with an arrow head at each end that is a real end of the measure.
void append_dimension(std::string& svg, Point a, Point b, bool head_at_a, bool head_at_b) {
  // Arrow head length along the line, in view units.
  const double head = 0.45;
  PathData d(0, 0);
  d.move_to(a.x, a.y);
  d.line_to(b.x, b.y);
  append_path(svg, d.text(), std::string("fill=\"none\" stroke=\"") + kDimensionInk + "\" stroke-width=\"0.08\"");
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  // A zero-length or NaN measure still gets its line but no heads, as it has no direction to point
  // them along.
  if (!(length > 0)) return;
  const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
  auto arrow = [&](Point tip, double dx, double dy) {
    PathData h(0, 0);
    h.move_to(tip.x, tip.y);
    // Each head is a triangle: its tip at the end point, its base head back along (dx, dy) and
    // 0.45 × head to each side. For direction (1, 0) at tip (10, 0) the corners are (10, 0),
    // (9.55, 0.2025) and (9.55, -0.2025).
    h.line_to(tip.x - dx * head - dy * head * 0.45, tip.y - dy * head + dx * head * 0.45);
    h.line_to(tip.x - dx * head + dy * head * 0.45, tip.y - dy * head - dx * head * 0.45);
    h.close();
    append_path(svg, h.text(), std::string("fill=\"") + kDimensionInk + "\"");
  };
  // Passing the outward direction at each end makes both heads point away from the measured span.
  if (head_at_a) arrow(a, -ux, -uy);
  if (head_at_b) arrow(b, ux, uy);
}

// A separator is added only once out holds text, so empty leading parts add no separator.
std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

}  // namespace

std::optional<PatternDiagram> inspector_svg(const std::vector<WallPart>& walls, const HingeDivision& division,
                                           const HingeSettings& settings) {
  // Two columns are needed because the spacing dimension measures from cols[0] to cols[1].
  const auto wall = std::find_if(walls.begin(), walls.end(),
                                 [](const WallPart& part) { return !part.test && part.cols.size() >= 2; });
  if (wall == walls.end()) return std::nullopt;
  // All later measures, labels and cuts use the adjusted settings s, not the ones passed in.
  const HingeSettings s = honey_lattice(settings);
  const double pitch = s.pitch;
  const double first = wall->cols[0].x;
  // The window starts 4.5 pitches plus 3 left of the first column; with pitch 2 that is 12 left of
  // it. y0 leaves space above the wall for the spacing dimension at -2.6.
  const double x0 = first - 4.5 * pitch - 3;
  const double y0 = -4.2;
  // Width covers up to seven columns plus three pitches and 8 more, never under 22: nine columns
  // at pitch 2 give (7 + 3) × 2 + 8 = 28, while pitch 1 gives 18, raised to 22.
  const double width = std::max(22.0, (static_cast<double>(std::min<std::size_t>(wall->cols.size(), 7)) + 3) * pitch + 8);
  // Height is the body plus 5.5, capped at 0.82 × width so a tall wall stays a close-up: width 28
  // caps it at 22.96.
  const double height = std::min(wall->h_body + 5.5, 0.82 * width);
  const double bottom = y0 + height;

  std::string svg = svg_open(x0, y0, width, height);
  append_path(svg, outline_path(*wall, 0, 0),
             std::string("fill=\"#e8d3b0\" stroke=\"") + kOutlineRed + "\" stroke-width=\"0.12\"");
  // Slot cuts are drawn filled; otherwise each cut is stroked and unfilled.
  const std::string cutStyle = cuts_slots(s) ? std::string("fill=\"") + kCutBlue + "\""
                                            : std::string("fill=\"none\" stroke=\"") + kCutBlue +
                                                  "\" stroke-width=\"0.12\"";
  for (const HingeColumn& column : wall->cols) {
    // Columns more than a pitch outside the window are skipped; those just beyond it still draw,
    // so cuts crossing the window edge are not lost.
    if (column.x < x0 - pitch || column.x > x0 + width + pitch) continue;
    for (const std::string& d : wall_column_cuts(column, wall->h_body, s, division, 0, 0)) append_path(svg, d, cutStyle);
  }

  const double text = 1.4;
  const double second = wall->cols[1].x;
  // Spacing dimension above the wall; its label shows s.pitch, not the measured distance between
  // the two columns.
  append_dimension(svg, {first, -2.6}, {second, -2.6}, true, true);
  append_text(svg, second + 0.6, -2.1, "start", "spacing " + format_number(pitch), text);

  const bool honeycomb = s.pattern == HingePattern::Honeycomb;
  const bool serpentine = s.pattern == HingePattern::Serpentine;
  // The vertical dimensions stand 1.2 pitches left of the first column.
  const double xd = first - 1.2 * pitch;
  const double b = s.bridge;
  append_dimension(svg, {xd, 0}, {xd, b}, true, true);
  // Adding a third of the text size to the middle lowers the baseline so the label sits roughly
  // centred on its span; anchor end right-aligns it 0.4 left of the line.
  append_text(svg, xd - 0.4, b / 2 + text / 3, "end", (honeycomb ? "gap " : "bridge ") + format_number(b), text);
  // A serpentine cut runs from the bridge to the far edge (body minus one bridge); other patterns
  // use the division's slit length.
  const double cut_length = serpentine ? wall->h_body - b : division.Lp;
  const double cut_end = b + cut_length;
  const double shown_end = std::min(cut_end, bottom - 2.6);  // clear of the corner note
  // Skipped when the cut has no length or the shortened line would not reach past the bridge.
  if (cut_length > 0 && shown_end > b) {
    // The far head is drawn only when the cut was not shortened, so an open end shows the cut
    // continues. With b 1, Lp 30 and bottom 18.76 the line stops at 16.16 without a head, while
    // the label still reads 30.
    append_dimension(svg, {xd, b}, {xd, shown_end}, true, shown_end == cut_end);
    const std::string label = serpentine ? "cut " : honeycomb ? "cell " : "slit ";
    append_text(svg, xd - 0.4, (b + shown_end) / 2 + text / 3, "end", label + format_number(cut_length), text);
  }

  // The first note item gives bar_width(s) and the thickness s.T joined by a times sign; honeycomb
  // calls the bar a wall.
  std::vector<std::string> note{(honeycomb ? "wall " : "bar ") + format_number(bar_width(s)) + " \u00d7 " +
                                format_number(s.T)};
  // Only honeycomb or slot-cutting patterns add a second item, joined with a middle dot.
  if (honeycomb) {
    note.push_back("cell " + format_number(s.slotW));
  } else if (cuts_slots(s)) {
    note.push_back("slot " + format_number(s.slotW));
  }
  // The note sits in the window's bottom-left corner, 0.8 above its lower edge.
  append_text(svg, x0 + 0.6, bottom - 0.8, "start", joined(note, " \u00b7 "), text);
  svg += "</svg>\n";
  return PatternDiagram{std::move(svg), width};
}

std::string wall_part_svg(const WallPart& wall, const HingeSettings& settings, const HingeDivision& division) {
  // A 5-unit margin on every side of the bounding box; the view window starts at the box's min
  // corner less the margin.
  const double margin = 5;
  const double w = wall.bbox.width() + 2 * margin;
  const double h = wall.bbox.height() + 2 * margin;
  // An XML declaration comes first because this drawing is a standalone file.
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += svg_open(wall.bbox.min_x - margin, wall.bbox.min_y - margin, w, h);
  append(svg, "<title>", escape_xml(wall.name), "</title>\n");
  append(svg, "<g id=\"outline\" fill=\"none\" stroke=\"", kOutlineRed, "\" stroke-width=\"0.1\">\n");
  // Paths get no style of their own and take fill and stroke from the enclosing group.
  append_path(svg, outline_path(wall, 0, 0), "");
  svg += "</g>\n";
  append(svg, "<g id=\"hinge\" fill=\"none\" stroke=\"", kCutBlue, "\" stroke-width=\"0.1\">\n");
  // wall_cut_paths gives every cut of the wall, here with zero offsets.
  for (const std::string& d : wall_cut_paths(wall, settings, division, 0, 0)) append_path(svg, d, "");
  svg += "</g>\n";
  if (wall.label) {
    const std::string x = format_number(wall.label->x);
    const std::string y = format_number(wall.label->y);
    // Font size follows the body height, body / 7 clamped to 3–7: a body of 35 gives 5, one of 14
    // gives 3.
    append(svg, "<g id=\"labels\">\n<text x=\"", x, "\" y=\"", y, "\" font-family=\"sans-serif\" font-size=\"",
           format_number(std::clamp(wall.h_body / 7, 3.0, 7.0)),
           "\" text-anchor=\"middle\" dominant-baseline=\"central\" fill=\"#000000\"");
    // The rotation turns about the label's own point, so a vertical label keeps the same centre.
    if (wall.label_vertical) append(svg, " transform=\"rotate(-90 ", x, " ", y, ")\"");
    append(svg, ">", escape_xml(wall.name), "</text>\n</g>\n");
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace corvane::hinges

/*
 * Turns SVG text into a Drawing: the XML is parsed, the root's viewBox or width and height set the
 * drawing size, and each top-level element becomes a layer (an Inkscape layer group) or an item on
 * a closing "Other" layer. Clip paths are gathered in a first pass over the whole tree so that
 * Collector can hand them to pictures while it walks shapes. Collector.visit carries the
 * accumulated transform down the tree and turns paths, polygons, lines, rects, circles and
 * ellipses into contours, text into DrawnText and images into DrawnPicture. Each item's source
 * text, top-level defs, comments and root attributes are kept verbatim in the foreign parts.
 */
#include "studio/document/writers/svg_scene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>

#include "studio/document/geometry/path_data.h"
#include "studio/document/writers/xml_reader.h"

namespace corvane::writers {
namespace {

using geometry::Affine;
using geometry::Point;
using geometry::Polygon;

// read_svg refuses text longer than 64 MiB before any XML parsing.
constexpr std::size_t kMaxText = 64u * 1024 * 1024;
// collect_clips stops descending below this depth.
constexpr int kMaxDepth = kMaxXmlDepth;

using Node = XmlNode;

// Numbers in attribute values: a leading number is read, anything unreadable counts as 0.
double leading_number(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  // std::from_chars rejects a leading '+', so it is dropped: " +3.5" reads as 3.5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first non-number character, so "12mm" gives 12; failures, infinities and
  // NaN all give 0.
  if (ec != std::errc{} || !std::isfinite(value)) return 0;
  return value;
}

}  // namespace

// Whitespace and commas separate numbers, and a sign also starts a new one: "10,20 30" gives
// {10,20,30} and "1-2" gives {1,-2}. Reading stops at the first unreadable token, so "1 2 x 3"
// gives {1,2}.
std::vector<double> svg_number_list(std::string_view text) {
  std::vector<double> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ',')) ++i;
    if (i >= text.size()) break;
    if (text[i] == '+') ++i;
    double value = 0;
    auto [p, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc{}) break;
    // A non-finite number becomes 0 instead of being dropped, so x/y pairing in later numbers is
    // kept.
    out.push_back(std::isfinite(value) ? value : 0);
    i = static_cast<std::size_t>(p - text.data());
  }
  return out;
}

Affine parse_svg_transform(std::string_view text) {
  Affine result;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t open = text.find('(', i);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find(')', open);
    if (close == std::string_view::npos) break;
    // The function name is the text between the previous ')' and this '('; separating spaces and
    // commas are trimmed off.
    std::string_view name = text.substr(i, open - i);
    while (!name.empty() && (std::isspace(static_cast<unsigned char>(name.front())) || name.front() == ','))
      name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
    std::vector<double> v = svg_number_list(text.substr(open + 1, close - open - 1));
    auto at = [&](std::size_t k, double fallback = 0) { return k < v.size() ? v[k] : fallback; };
    Affine step;
    // A matrix with fewer than six numbers, or an unknown function name, leaves step as the
    // default Affine.
    if (name == "matrix" && v.size() >= 6) step = {v[0], v[1], v[2], v[3], v[4], v[5]};
    else if (name == "translate") step = geometry::translation(at(0), at(1));
    else if (name == "scale") step = {at(0, 1), 0, 0, at(1, at(0, 1)), 0, 0};
    else if (name == "rotate") step = geometry::rotation(at(0), {at(1), at(2)});
    else if (name == "skewX") step = {1, 0, std::tan(at(0) * std::numbers::pi / 180), 1, 0, 0};
    else if (name == "skewY") step = {1, std::tan(at(0) * std::numbers::pi / 180), 0, 1, 0, 0};
    // Functions apply right to left: the list's last function acts on the points first.
    result = geometry::then(step, result);
    i = close + 1;
  }
  return result;
}

namespace {

// Two half-ellipse arcs with sweep flag 0, from (cx+rx, cy) to (cx-rx, cy) and back.
// std::to_string writes six decimals.
std::string circle_path(double cx, double cy, double rx, double ry) {
  auto n = [](double v) { return std::to_string(v); };
  return "M " + n(cx + rx) + " " + n(cy) + " A " + n(rx) + " " + n(ry) + " 0 1 0 " + n(cx - rx) + " " + n(cy) +
         " A " + n(rx) + " " + n(ry) + " 0 1 0 " + n(cx + rx) + " " + n(cy) + " Z";
}

// A whole ellipse as the CAD writer flattens it, turning the way the arcs of circle_path do.
geometry::Contour cad_ellipse(double cx, double cy, double rx, double ry) {
  geometry::Contour contour;
  contour.closed = true;
  const int n = geometry::cad_ellipse_points(rx, ry);
  for (int k = 0; k < n; ++k) {
    // Angles run negative, so with y pointing down the points go the same way as the sweep-0 arcs;
    // k=0 is (cx+rx, cy), and the start point is not repeated at the end.
    const double angle = -2 * std::numbers::pi * k / n;
    contour.points.push_back({cx + rx * std::cos(angle), cy + ry * std::sin(angle)});
  }
  return contour;
}

// In the clip pass clips is null, so a clip-path reference inside a clipPath is ignored there, and
// flattening stays standard.
struct Collector {
  const std::map<std::string, std::vector<Polygon>, std::less<>>* clips = nullptr;
  geometry::Flattening flattening = geometry::Flattening::standard;

  std::vector<Polygon> clip_of(const Node& node, const Affine& m) const {
    std::string_view ref = node.attribute("clip-path");
    if (!ref.starts_with("url(#") || !ref.ends_with(")") || clips == nullptr) return {};
    // Strips "url(#" and ")": for "url(#c1)" (size 8), substr(5,2) is "c1". The stored polygons
    // are copied, then mapped through the referencing element's matrix.
    auto found = clips->find(ref.substr(5, ref.size() - 6));
    if (found == clips->end()) return {};
    std::vector<Polygon> out = found->second;
    for (Polygon& polygon : out)
      for (Point& p : polygon) p = geometry::apply(m, p);
    return out;
  }

  // clip is taken by value, so a clip set on one element reaches only its own subtree.
  void visit(const Node& node, const Affine& parent, std::vector<Polygon> clip, DrawingItem& item) const {
    if (node.kind != Node::Kind::element) return;
    const Affine m = node.has("transform") ? geometry::then(parse_svg_transform(node.attribute("transform")), parent)
                                           : parent;
    // An element's own clip replaces the inherited one; the two are not intersected.
    if (auto own = clip_of(node, m); !own.empty()) clip = std::move(own);
    auto number = [&](std::string_view key) { return leading_number(node.attribute(key)); };
    const std::string& name = node.name;
    if (name == "path") {
      add_contours(item, geometry::parse_path_data(node.attribute("d"), flattening).contours, m);
    } else if (name == "polygon" || name == "polyline") {
      std::vector<double> v = svg_number_list(node.attribute("points"));
      geometry::Contour contour;
      contour.closed = name == "polygon";
      for (std::size_t k = 0; k + 1 < v.size(); k += 2) contour.points.push_back({v[k], v[k + 1]});
      add_contours(item, {std::move(contour)}, m);
    } else if (name == "line") {
      // A line is one open contour of two points.
      add_contours(item, {{{{number("x1"), number("y1")}, {number("x2"), number("y2")}}, false}}, m);
    } else if (name == "rect") {
      const double x = number("x"), y = number("y"), w = number("width"), h = number("height");
      // A rect with zero or negative width or height draws nothing; rx/ry corner rounding is not
      // read.
      if (w > 0 && h > 0) add_contours(item, {{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true}}, m);
    } else if (name == "circle" || name == "ellipse") {
      const double rx = name == "circle" ? number("r") : number("rx");
      const double ry = name == "circle" ? number("r") : number("ry");
      // A circle uses r for both radii; CAD flattening takes the point polygon, otherwise the arc
      // path is flattened.
      if (rx > 0 && ry > 0 && flattening == geometry::Flattening::cad)
        add_contours(item, {cad_ellipse(number("cx"), number("cy"), rx, ry)}, m);
      else if (rx > 0 && ry > 0)
        add_contours(item, geometry::parse_path_data(circle_path(number("cx"), number("cy"), rx, ry)).contours, m);
    } else if (name == "text") {
      DrawnText text;
      for (const auto& child : node.children) collect_text(*child, text.text);
      text.origin = {number("x"), number("y")};
      // Without a font-size attribute the size is 4; a font-size given in style is not read.
      text.font_size = node.has("font-size") ? number("font-size") : 4;
      text.matrix = m;
      text.anchor = std::string(node.attribute("text-anchor"));
      text.middle = node.attribute("dominant-baseline") == "middle";
      // The box grows only by the text's anchor position, not its extent.
      item.box.add(text_position(text));
      item.texts.push_back(std::move(text));
    } else if (name == "image") {
      DrawnPicture picture;
      // href is preferred over xlink:href.
      picture.href = std::string(node.has("href") ? node.attribute("href") : node.attribute("xlink:href"));
      picture.x = number("x");
      picture.y = number("y");
      picture.w = number("width");
      picture.h = number("height");
      picture.matrix = m;
      picture.clip = clip;
      // All four corners are transformed, because a rotation or skew can move any corner outward.
      for (Point corner : {Point{picture.x, picture.y}, Point{picture.x + picture.w, picture.y + picture.h},
                           Point{picture.x + picture.w, picture.y}, Point{picture.x, picture.y + picture.h}})
        item.box.add(geometry::apply(m, corner));
      item.pictures.push_back(std::move(picture));
    }
    // Text children are read only as characters, and clipPath, defs, mask and pattern contents are
    // never drawn.
    if (name == "text" || name == "clipPath" || name == "defs" || name == "mask" || name == "pattern") return;
    for (const auto& child : node.children) visit(*child, m, clip, item);
  }

  // Text nodes are joined in document order with no separators.
  static void collect_text(const Node& node, std::string& out) {
    if (node.kind == Node::Kind::text) out += node.text;
    else if (node.kind == Node::Kind::element)
      for (const auto& child : node.children) collect_text(*child, out);
  }
};

// Matching is a plain search for "key:": style="fill: #FF0000 ; stroke:none" gives "#FF0000", but
// "fill : red" with a space before the colon is not found and the attribute value stays.
std::string paint_of(const Node& node, std::string_view key) {
  std::string_view value = node.attribute(key);
  // A style attribute wins over the presentation attribute.
  std::string_view style = node.attribute("style");
  std::string needle = std::string(key) + ":";
  if (std::size_t at = style.find(needle); at != std::string_view::npos) {
    std::string_view rest = style.substr(at + needle.size());
    value = rest.substr(0, rest.find(';'));
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
  }
  return std::string(value);
}

// Duplicate ids share one entry, so a later clipPath appends its polygons to the earlier one's.
// Only the open and closed contours collected in item.lines become clip polygons.
void collect_clips(const Node& node, const Affine& parent, std::map<std::string, std::vector<Polygon>, std::less<>>& clips,
                   int depth) {
  if (node.kind != Node::Kind::element || depth > kMaxDepth) return;
  const Affine m = node.has("transform") ? geometry::then(parse_svg_transform(node.attribute("transform")), parent) : parent;
  if (node.name == "clipPath" && node.has("id")) {
    DrawingItem shapes;
    Collector collector;
    for (const auto& child : node.children) collector.visit(*child, m, {}, shapes);
    // The clipPath itself returns before descending, so nested clipPaths are not registered
    // separately.
    std::vector<Polygon>& polygons = clips[std::string(node.attribute("id"))];
    for (auto& contour : shapes.lines) polygons.push_back(std::move(contour.points));
    return;
  }
  for (const auto& child : node.children) collect_clips(*child, m, clips, depth + 1);
}

}  // namespace

// "210mm" gives 210, "8.5in" 215.9, "72pt" 25.4 and a bare "96" 25.4. Zero, negative, unknown
// units such as "%", a leading '+' or a space before the unit give nullopt.
std::optional<double> length_in_mm(std::string_view value) {
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
  double number = 0;
  auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec != std::errc{} || !std::isfinite(number) || number <= 0) return std::nullopt;
  std::string_view unit = value.substr(static_cast<std::size_t>(p - value.data()));
  while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.remove_suffix(1);
  if (unit == "mm") return number;
  if (unit == "cm") return number * 10;
  if (unit == "in") return number * 25.4;
  if (unit == "pt") return number * 25.4 / 72;
  if (unit.empty() || unit == "px") return number * 25.4 / 96;
  return std::nullopt;
}

namespace {

// A layer group's stroke width in mm as its opening tag writes it; 0.1 when it has none.
double stroke_width_of(std::string_view tag) {
  // Only a double-quoted stroke-width attribute in the raw tag is found; a single-quoted one or a
  // width set in style falls back to 0.1. The number is taken as written, with no unit conversion.
  constexpr std::string_view key = "stroke-width=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return 0.1;
  const double value = leading_number(tag.substr(at + key.size()));
  return value > 0 ? value : 0.1;
}

DrawingLayer layer_of(std::string_view svg, const Node& group) {
  DrawingLayer layer;
  // written_tag is the group's opening tag copied from the source; a self-closing tag is turned
  // into an opening one.
  layer.written_tag = std::string(svg.substr(group.start, group.open_end - group.start));
  if (layer.written_tag.ends_with("/>")) layer.written_tag.replace(layer.written_tag.size() - 2, 2, ">");
  layer.id = std::string(group.attribute("id"));
  layer.label = std::string(group.has("inkscape:label") ? group.attribute("inkscape:label") : group.attribute("id"));
  const std::string fill = paint_of(group, "fill"), stroke = paint_of(group, "stroke");
  // A layer is filled only when fill is set and stroke is absent or "none"; otherwise it is
  // stroked, and with no usable stroke its colour is black.
  const bool filled = !fill.empty() && fill != "none" && (stroke.empty() || stroke == "none");
  layer.paint = filled ? LayerPaint::filled : LayerPaint::stroked;
  layer.colour = filled ? fill : !stroke.empty() && stroke != "none" ? stroke : "#000000";
  layer.operation = layer_operation(layer.label, filled);
  layer.stroke_width = stroke_width_of(layer.written_tag);
  // The layer's own transform is stored apart; read_svg composes it with the viewBox origin for
  // its items.
  layer.transform = group.has("transform") ? parse_svg_transform(group.attribute("transform")) : Affine{};
  return layer;
}

}  // namespace

SvgReadResult read_svg(std::string_view svg, geometry::Flattening flattening) {
  SvgReadResult result;
  if (svg.size() > kMaxText) {
    result.error = "This drawing is too large to read.";
    return result;
  }
  XmlReadResult xml = read_xml(svg, false);
  if (!xml.ok()) {
    result.error = xml.error;
    return result;
  }
  const std::unique_ptr<Node>& root = xml.root;
  // The root element's name must be exactly "svg".
  if (root->name != "svg") {
    result.error = "This file is not a readable SVG drawing.";
    return result;
  }
  Drawing& drawing = result.drawing;
  ForeignParts& foreign = drawing.foreign.emplace();
  foreign.text = std::string(svg);
  // width, height and viewBox are left out here because they become the drawing size and size_mm.
  for (const auto& [key, value] : root->attributes)
    if (key != "width" && key != "height" && key != "viewBox") drawing.svg_attributes.emplace_back(key, value);
  std::vector<double> view_box = svg_number_list(root->attribute("viewBox"));
  Affine origin;
  // With viewBox "10 20 100 50" the size is 100 by 50 and (10,20) maps to (0,0). Without a usable
  // viewBox the width and height are read as user units, so "210mm" gives 210.
  if (view_box.size() == 4 && view_box[2] > 0 && view_box[3] > 0) {
    drawing.width = view_box[2];
    drawing.height = view_box[3];
    origin = geometry::translation(-view_box[0], -view_box[1]);
  } else {
    drawing.width = leading_number(root->attribute("width"));
    drawing.height = leading_number(root->attribute("height"));
  }
  const auto w_mm = length_in_mm(root->attribute("width")), h_mm = length_in_mm(root->attribute("height"));
  // size_mm is set only when both width and height convert to millimetres.
  if (w_mm && h_mm) foreign.size_mm = std::pair{*w_mm, *h_mm};

  std::map<std::string, std::vector<Polygon>, std::less<>> clips;
  // Clips are gathered before any shape, so a clip-path can refer to a clipPath placed later in
  // the file.
  collect_clips(*root, origin, clips, 0);
  Collector collector{&clips, flattening};
  DrawingLayer other;
  other.id = "other";
  other.label = "Other";
  other.written_tag = "<g id=\"other\" inkscape:groupmode=\"layer\" inkscape:label=\"Other\" fill=\"none\" stroke=\"#000000\">";
  other.colour = "#000000";
  auto make_item = [&](const Node& node, const Affine& m) {
    DrawingItem item;
    // The item keeps its element's exact source text.
    item.shape = ForeignShape{std::string(svg.substr(node.start, node.end - node.start))};
    if (node.has("data-part")) item.part = std::string(node.attribute("data-part"));
    if (node.has("data-sheet")) item.sheet = std::string(node.attribute("data-sheet"));
    collector.visit(node, m, {}, item);
    return item;
  };
  for (const auto& child : root->children) {
    if (child->kind == Node::Kind::comment) {
      // Top-level comments are kept; top-level text nodes are dropped.
      foreign.comments.emplace_back(svg.substr(child->start, child->end - child->start));
      continue;
    }
    if (child->kind != Node::Kind::element) continue;
    if (child->name == "defs") {
      foreign.defs.emplace_back(svg.substr(child->start, child->end - child->start));
      continue;
    }
    // Each direct element child of an Inkscape layer becomes one item, placed by the layer's
    // transform and then the origin.
    if (child->name == "g" && child->attribute("inkscape:groupmode") == "layer") {
      DrawingLayer layer = layer_of(svg, *child);
      const Affine m = geometry::then(layer.transform, origin);
      for (const auto& item : child->children)
        if (item->kind == Node::Kind::element) layer.items.push_back(make_item(*item, m));
      drawing.layers.push_back(std::move(layer));
      continue;
    }
    // Any other top-level element, a whole nested group included, becomes a single item on Other.
    other.items.push_back(make_item(*child, origin));
  }
  // Other is added last, and only when it holds at least one item.
  if (!other.items.empty()) drawing.layers.push_back(std::move(other));
  return result;
}

}  // namespace corvane::writers

/*
 * Turns SVG text into studio nodes measured in millimetres and ready to cut. import_svg reads the
 * XML, finds the first svg element and picks the pixel size. An Importer then has to index ids and
 * stylesheet rules and sort the rules before visit_children walks the tree, because use references
 * and the style cascade look them up during the walk. Each element passes a copied Frame down,
 * holding its map to millimetres, its cascaded style and its viewport. Shapes become rounded
 * subpaths placed on layers by paint colour, while skipped content is counted. finish packs the
 * nodes into one group with warnings, and svg_document lays each file's group onto its own sheet,
 * side by side.
 */
#include "studio/document/writers/svg_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

#include "studio/document/geometry/path.h"
#include "studio/document/geometry/path_data.h"
#include "studio/document/geometry/path_json.h"
#include "studio/document/model/base64.h"
#include "studio/document/model/text_util.h"
#include "studio/document/numbers.h"
#include "studio/document/writers/svg_scene.h"
#include "studio/document/writers/svg_style.h"
#include "studio/document/writers/xml_reader.h"

namespace corvane::writers {
namespace {

using geometry::Affine;
using geometry::PathBuilder;
using geometry::Point;
using geometry::Subpath;

// Nesting limit for visit, counted in frames below the root svg element. It is separate from the
// XML depth limit used by find_svg and index.
constexpr int kMaxVisitDepth = 64;
constexpr char kNotSvg[] = "This file is not an SVG drawing.";

// visit never enters these elements. A symbol's content is still reached through visit_use, and
// style elements are read earlier, by index.
constexpr std::array<std::string_view, 24> kSkipped{
    "defs",   "clipPath", "mask",  "pattern",       "marker",  "linearGradient", "radialGradient", "filter",
    "style",  "title",    "desc",  "metadata",      "script",  "foreignObject",  "font",           "font-face",
    "symbol", "animate",  "set",   "animateMotion", "animateTransform", "animateColor", "cursor", "view"};

bool is_skipped(std::string_view name) { return std::find(kSkipped.begin(), kSkipped.end(), name) != kSkipped.end(); }

// Depth-first search in document order; the root itself is returned when it is an svg element.
const XmlNode* find_svg(const XmlNode& node, int depth) {
  if (node.kind != XmlNode::Kind::element || depth > kMaxXmlDepth) return nullptr;
  if (node.name == "svg") return &node;
  for (const auto& child : node.children)
    if (const XmlNode* found = find_svg(*child, depth + 1)) return found;
  return nullptr;
}

// Only direct text children are joined, so text inside nested elements is not included.
std::string text_of(const XmlNode& node) {
  std::string out;
  for (const auto& child : node.children)
    if (child->kind == XmlNode::Kind::text) out += child->text;
  return out;
}

// Example: plural(1, "open path", "open paths") gives "1 open path".
std::string plural(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// A leading number and the unit after it; nothing when the text does not start with a number.
std::optional<std::pair<double, std::string>> number_and_unit(std::string_view text) {
  text = model::trim_whitespace(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || !std::isfinite(value)) return std::nullopt;
  std::string unit(model::trim_whitespace(text.substr(static_cast<std::size_t>(p - text.data()))));
  std::transform(unit.begin(), unit.end(), unit.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::pair{value, unit};
}

// The fit of a view box into the rectangle (x, y, w, h) by preserveAspectRatio.
Affine fit_view_box(const std::vector<double>& vb, double x, double y, double w, double h, std::string_view aspect) {
  double sx = w / vb[2], sy = h / vb[3];
  double ax = 0.5, ay = 0.5;
  if (aspect.find("none") == std::string_view::npos) {
    const double s = aspect.find("slice") != std::string_view::npos ? std::max(sx, sy) : std::min(sx, sy);
    sx = sy = s;
    if (aspect.find("xMin") != std::string_view::npos) ax = 0;
    if (aspect.find("xMax") != std::string_view::npos) ax = 1;
    if (aspect.find("YMin") != std::string_view::npos) ay = 0;
    if (aspect.find("YMax") != std::string_view::npos) ay = 1;
  }
  return {sx, 0, 0, sy, x - vb[0] * sx + ax * (w - vb[2] * sx), y - vb[1] * sy + ay * (h - vb[3] * sy)};
}

// Needs exactly four numbers. The negated comparisons also reject a NaN width or height.
std::optional<std::vector<double>> view_box_of(const XmlNode& node) {
  std::vector<double> vb = svg_number_list(node.attribute("viewBox"));
  if (vb.size() != 4 || !(vb[2] > 0) || !(vb[3] > 0)) return std::nullopt;
  return vb;
}

// Rounds to four decimal places: 1.23456 becomes 1.2346.
double rounded(double v) { return round_half_up(v * 10000) / 10000; }

Point rounded(Point p) { return {rounded(p.x), rounded(p.y)}; }

// Ids that look machine-made are not used as names. An id is treated as machine-made when it is
// longer than 40 characters, has two digits in a row, or is an element name followed only by
// digits, '-' or '_'. "rect12", "path-3" and a bare "g" match; "outline" and "Layer_1" do not,
// because the name check is case-sensitive.
bool generated_id(std::string_view id) {
  if (id.size() > 40) return true;
  for (std::size_t i = 0; i + 1 < id.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(id[i])) && std::isdigit(static_cast<unsigned char>(id[i + 1]))) return true;
  std::size_t letters = 0;
  while (letters < id.size() && std::isalpha(static_cast<unsigned char>(id[letters]))) ++letters;
  static constexpr std::array<std::string_view, 12> kElements{"path", "rect", "circle", "ellipse", "line", "polyline",
                                                              "polygon", "g", "layer", "use", "image", "svg"};
  const std::string_view head = id.substr(0, letters);
  const bool digits_after = std::all_of(id.begin() + static_cast<std::ptrdiff_t>(letters), id.end(),
                                        [](unsigned char c) { return std::isdigit(c) || c == '-' || c == '_'; });
  return digits_after && std::find(kElements.begin(), kElements.end(), head) != kElements.end();
}

// Letters, digits, spaces and _ . , ( ) # + -, one space between words, at most 60 characters.
std::string clean_name(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool kept = std::isalnum(u) || u >= 0x80 || std::string_view("_.,()#+-").find(c) != std::string_view::npos;
    if (!kept) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  if (out.size() > 60) {
    std::size_t cut = 60;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    out.resize(cut);
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }
  return out;
}

// Copied for each element, so a change applies only to that element's subtree. in_use is set once
// inside a use and is never cleared below it.
struct Frame {
  Affine m;  // user units to millimetres
  SvgStyle style;
  double view_w = 100, view_h = 100;  // user units, for percentages
  int depth = 0;
  bool in_use = false;
};

// Collects all output and counters during one walk of the tree. options_ is held by reference, so
// the options must outlive the Importer. px_mm_ is millimetres per pixel, about 0.2646 at 96 dpi.
class Importer {
 public:
  Importer(const SvgImportOptions& options, double dpi) : options_(options), px_mm_(25.4 / dpi) {}

  // Indexes the whole tree, including skipped subtrees such as defs. A duplicate id keeps its
  // first element, because map::emplace does not overwrite. CSS is read from every style element.
  // This must run before visit.
  void index(const XmlNode& node, int depth) {
    if (node.kind != XmlNode::Kind::element || depth > kMaxXmlDepth) return;
    if (node.has("id")) ids_.emplace(std::string(node.attribute("id")), &node);
    if (node.name == "style") read_css_rules(text_of(node), rules_);
    for (const auto& child : node.children) index(*child, depth + 1);
  }
  // Orders the rules by ascending specificity, and by their order number when specificity is
  // equal; stable_sort keeps equal rules in place.
  void sort_rules() {
    std::stable_sort(rules_.begin(), rules_.end(), [](const CssRule& a, const CssRule& b) {
      return a.specificity != b.specificity ? a.specificity < b.specificity : a.order < b.order;
    });
  }

  // A length in user units; percentages of `percent_of`.
  double length(std::string_view value, double percent_of, double fallback = 0) const {
    const auto read = number_and_unit(value);
    if (!read) return fallback;
    const auto& [v, unit] = *read;
    if (unit.empty() || unit == "px") return v;
    if (unit == "%") return v / 100 * percent_of;
    if (unit == "em") return v * 16;
    if (unit == "ex") return v * 8;
    if (unit == "mm") return v / px_mm_;
    if (unit == "cm") return v * 10 / px_mm_;
    if (unit == "in") return v * 25.4 / px_mm_;
    if (unit == "pt") return v * 25.4 / 72 / px_mm_;
    if (unit == "pc") return v * 25.4 / 6 / px_mm_;
    return v;
  }

  void visit(const XmlNode& node, const Frame& parent);
  void visit_children(const XmlNode& node, const Frame& frame) {
    for (const auto& child : node.children) visit(*child, frame);
  }
  SvgImport finish(SvgImport result);

 private:
  void visit_use(const XmlNode& node, const Frame& frame);
  void visit_nested_svg(const XmlNode& node, const Frame& frame);
  void add_image(const XmlNode& node, const Frame& frame);
  std::vector<Subpath> shape_of(const XmlNode& node, const Frame& frame) const;
  void add_shape(const XmlNode& node, const Frame& frame, std::vector<Subpath> subpaths);
  int layer_for(const std::string& paint, const std::string& colour);
  std::string name_of(const XmlNode& node, std::string_view fallback) const;
  std::string next_id() { return options_.id + "-" + std::to_string(++made_); }
  // Checks both the object budget and the anchor budget before anything is added. Once either is
  // exceeded, dropped_ stays set for the warning, but a later shape with fewer anchors can still
  // pass while the object count allows.
  bool room_for(std::size_t anchors) {
    if (static_cast<std::size_t>(objects_) >= options_.max_objects || anchors_ + anchors > options_.max_anchors) {
      dropped_ = true;
      return false;
    }
    return true;
  }

  const SvgImportOptions& options_;
  double px_mm_;
  // std::less<> lets visit_use look up an id with a string_view, without building a string.
  std::map<std::string, const XmlNode*, std::less<>> ids_;
  std::vector<CssRule> rules_;
  std::vector<model::StudioNode> nodes_;
  std::vector<ImportedLayer> layers_;
  // Makes each (paint, colour) pair get the same layer every time it appears.
  std::map<std::pair<std::string, std::string>, int> layer_of_paint_;  // (paint, colour) → layer
  // Stroke layers already handed out, so that new stroke colours look for a free one.
  std::set<int> taken_;
  std::vector<ImportedPicture> pictures_;
  geometry::Box box_;
  int made_ = 0, objects_ = 0, texts_ = 0, images_ = 0, external_ = 0, hidden_ = 0, open_cuts_ = 0;
  std::size_t anchors_ = 0;
  bool dropped_ = false;
};

void Importer::visit(const XmlNode& node, const Frame& parent) {
  // Text is counted as skipped before the return below, so the warning can name it. Nodes that are
  // not elements, such as text content, are ignored here.
  if (node.kind != XmlNode::Kind::element || parent.depth >= kMaxVisitDepth) return;
  const std::string& name = node.name;
  if (name == "text") ++texts_;
  if (name == "text" || is_skipped(name)) return;
  Frame frame = parent;
  frame.depth = parent.depth + 1;
  frame.style = cascade_style(node.attributes, name, rules_, parent.style);
  // The element's own transform is combined with the parent's map before any of its children or
  // coordinates are read.
  if (node.has("transform")) frame.m = geometry::then(parse_svg_transform(node.attribute("transform")), parent.m);
  auto value = [&](std::string_view key) -> std::string_view {
    auto found = frame.style.find(key);
    return found == frame.style.end() ? std::string_view{} : std::string_view(found->second);
  };
  // Opacity goes through length with 1 as the base, so "0" and "0%" hide the element while "50%"
  // reads as 0.5. Unreadable opacity falls back to 1 and stays visible. A hidden element is
  // counted once and its whole subtree is dropped.
  const bool hidden = value("display") == "none" || (!value("opacity").empty() && length(value("opacity"), 1, 1) <= 0) ||
                      value("visibility") == "hidden" || value("visibility") == "collapse";
  if (hidden) {
    ++hidden_;
    return;
  }
  // Containers only pass their frame down; every child of a switch is visited, not just one of
  // them.
  if (name == "g" || name == "a" || name == "switch") return visit_children(node, frame);
  if (name == "svg") return visit_nested_svg(node, frame);
  if (name == "use") return visit_use(node, frame);
  if (name == "image") return add_image(node, frame);
  std::vector<Subpath> subpaths = shape_of(node, frame);
  if (!subpaths.empty()) add_shape(node, frame, std::move(subpaths));
}

// x, y, width and height are read in the parent's viewport, and a missing width or height fills
// that viewport. With a view box, a zero or negative size drops the whole subtree. Without one,
// the content is only shifted and its size becomes the new viewport.
void Importer::visit_nested_svg(const XmlNode& node, const Frame& frame) {
  Frame inner = frame;
  const double x = length(node.attribute("x"), frame.view_w), y = length(node.attribute("y"), frame.view_h);
  const double w = length(node.attribute("width"), frame.view_w, frame.view_w);
  const double h = length(node.attribute("height"), frame.view_h, frame.view_h);
  if (const auto vb = view_box_of(node)) {
    if (!(w > 0) || !(h > 0)) return;
    inner.m = geometry::then(fit_view_box(*vb, x, y, w, h, node.attribute("preserveAspectRatio")), frame.m);
    inner.view_w = (*vb)[2];
    inner.view_h = (*vb)[3];
  } else {
    inner.m = geometry::then(geometry::translation(x, y), frame.m);
    inner.view_w = w;
    inner.view_h = h;
  }
  visit_children(node, inner);
}

// An href that does not start with '#' is counted as external when it is not empty. A use that
// refers to itself is ignored.
void Importer::visit_use(const XmlNode& node, const Frame& frame) {
  const std::string_view href = node.has("href") ? node.attribute("href") : node.attribute("xlink:href");
  if (!href.starts_with('#')) {
    if (!href.empty()) ++external_;
    return;
  }
  // One level only: a used element's own uses are not followed, so references cannot fan out.
  if (frame.in_use) return;
  auto found = ids_.find(href.substr(1));
  if (found == ids_.end() || found->second == &node) return;
  const XmlNode& target = *found->second;
  Frame inner = frame;
  inner.in_use = true;
  const double x = length(node.attribute("x"), frame.view_w), y = length(node.attribute("y"), frame.view_h);
  inner.m = geometry::then(geometry::translation(x, y), frame.m);
  // Symbols are on the skipped list, so their children are visited directly, with the target's
  // style cascaded over the use's. The view box is fitted at 0,0 after the use's x/y shift, and
  // the target's own transform is applied after that. Any other target goes through visit, which
  // applies its style and transform itself.
  if (target.name == "symbol" || target.name == "svg") {
    inner.style = cascade_style(target.attributes, target.name, rules_, frame.style);
    if (const auto vb = view_box_of(target)) {
      const double w = length(node.attribute("width"), frame.view_w, frame.view_w);
      const double h = length(node.attribute("height"), frame.view_h, frame.view_h);
      if (!(w > 0) || !(h > 0)) return;
      inner.m = geometry::then(fit_view_box(*vb, 0, 0, w, h, target.attribute("preserveAspectRatio")), inner.m);
      inner.view_w = (*vb)[2];
      inner.view_h = (*vb)[3];
    }
    if (target.has("transform")) inner.m = geometry::then(parse_svg_transform(target.attribute("transform")), inner.m);
    return visit_children(target, inner);
  }
  visit(target, inner);
}

// Returns subpaths in user units. The frame matters here only for its viewport, which percentages
// use.
std::vector<Subpath> Importer::shape_of(const XmlNode& node, const Frame& frame) const {
  const std::string& name = node.name;
  auto x_of = [&](std::string_view key) { return length(node.attribute(key), frame.view_w); };
  auto y_of = [&](std::string_view key) { return length(node.attribute(key), frame.view_h); };
  PathBuilder b;
  if (name == "path") return geometry::parse_path_curves(node.attribute("d")).subpaths;
  if (name == "rect") {
    const double x = x_of("x"), y = y_of("y"), w = x_of("width"), h = y_of("height");
    if (!(w > 0) || !(h > 0)) return {};
    // A missing radius copies the other one, and both are then clamped to half the side. Example:
    // rx="30" on a 40 x 100 rect gives rx 20 and ry 30. A rounded rect is built from four quarter
    // arcs, starting at the top right.
    double rx = node.has("rx") ? x_of("rx") : -1, ry = node.has("ry") ? y_of("ry") : -1;
    if (rx < 0) rx = std::max(ry, 0.0);
    if (ry < 0) ry = rx;
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);
    if (rx > 0 && ry > 0) {
      b.arc({x + w - rx, y + ry}, rx, ry, -90, 0).arc({x + w - rx, y + h - ry}, rx, ry, 0, 90);
      b.arc({x + rx, y + h - ry}, rx, ry, 90, 180).arc({x + rx, y + ry}, rx, ry, 180, 270);
    } else {
      b.move({x, y}).line({x + w, y}).line({x + w, y + h}).line({x, y + h});
    }
    return b.close().done();
  }
  if (name == "circle" || name == "ellipse") {
    // Percentage radii of circles use sqrt((w² + h²) / 2) as their base. With a 100 x 100
    // viewport, r="10%" is 10.
    const double diagonal = std::hypot(frame.view_w, frame.view_h) / std::sqrt(2.0);
    const double rx = name == "circle" ? length(node.attribute("r"), diagonal) : x_of("rx");
    const double ry = name == "circle" ? rx : y_of("ry");
    if (!(rx > 0) || !(ry > 0)) return {};
    return b.arc({x_of("cx"), y_of("cy")}, rx, ry, 0, 360).close().done();
  }
  if (name == "line") return b.move({x_of("x1"), y_of("y1")}).line({x_of("x2"), y_of("y2")}).done();
  // Numbers are taken in pairs, and an odd number at the end is ignored. Only polygon is closed;
  // polyline stays open.
  if (name == "polyline" || name == "polygon") {
    const std::vector<double> v = svg_number_list(node.attribute("points"));
    for (std::size_t k = 0; k + 1 < v.size(); k += 2) b.line({v[k], v[k + 1]});
    if (name == "polygon") b.close();
    return b.done();
  }
  return {};
}

// Fills always go on layer 0. A stroke colour first uses the layer map, clamped to the valid
// range. Otherwise it takes its exact palette index if that is above 0 and not yet taken.
// Otherwise it takes the first free layer from 2 upward, and when none is free, its nearest
// palette index but at least 2. Every new pair adds a layers_ entry with no objects yet.
int Importer::layer_for(const std::string& paint, const std::string& colour) {
  const auto key = std::pair{paint, colour};
  if (auto found = layer_of_paint_.find(key); found != layer_of_paint_.end()) return found->second;
  int layer = 0;
  if (paint == "stroke") {
    if (auto mapped = options_.layer_map.find(colour); mapped != options_.layer_map.end()) {
      layer = std::clamp(mapped->second, 0, static_cast<int>(model::kCutLayerCount) - 1);
    } else if (const int exact = model::palette_index(colour); exact > 0 && !taken_.contains(exact)) {
      layer = exact;
    } else {
      layer = -1;
      for (int i = 2; i < static_cast<int>(model::kCutLayerCount) && layer < 0; ++i)
        if (!taken_.contains(i)) layer = i;
      if (layer < 0) layer = std::max(2, model::nearest_palette_index(colour));
    }
    taken_.insert(layer);
  }
  layer_of_paint_.emplace(key, layer);
  layers_.push_back({colour, paint, layer, 0});
  return layer;
}

// An inkscape:label comes first, then an id that does not look generated; if cleaning leaves
// either empty, the kind name is used.
std::string Importer::name_of(const XmlNode& node, std::string_view fallback) const {
  std::string name;
  if (node.has("inkscape:label")) name = clean_name(node.attribute("inkscape:label"));
  if (name.empty() && node.has("id") && !generated_id(node.attribute("id"))) name = clean_name(node.attribute("id"));
  return name.empty() ? std::string(fallback) : name;
}

void Importer::add_shape(const XmlNode& node, const Frame& frame, std::vector<Subpath> subpaths) {
  auto value = [&](std::string_view key, std::string_view fallback) -> std::string_view {
    auto found = frame.style.find(key);
    return found == frame.style.end() ? fallback : std::string_view(found->second);
  };
  // As the defaults here show, stroke defaults to none and fill to black. currentColor resolves
  // from color, which defaults to black.
  const std::string current = svg_paint_colour(value("color", "black")).value_or("#000000");
  std::optional<std::string> stroke = svg_paint_colour(value("stroke", "none"), current);
  // A stroke with zero width or zero opacity counts as absent. A shape left with neither stroke
  // nor fill is counted as hidden and not imported.
  if (stroke && (length(value("stroke-width", "1"), frame.view_w, 1) <= 0 || length(value("stroke-opacity", "1"), 1, 1) <= 0))
    stroke.reset();
  std::optional<std::string> fill = svg_paint_colour(value("fill", "black"), current);
  if (fill && length(value("fill-opacity", "1"), 1, 1) <= 0) fill.reset();
  if (!stroke && !fill) {
    ++hidden_;
    return;
  }
  std::size_t anchors = 0;
  for (const Subpath& subpath : subpaths) anchors += subpath.nodes.size();
  // The budget is checked on the untransformed node count, before any work on the shape.
  if (!room_for(anchors)) return;
  // Points and both handles are mapped to millimetres first and then rounded, so the box and the
  // stored path use the same values.
  subpaths = geometry::transform(std::move(subpaths), frame.m);
  for (Subpath& subpath : subpaths)
    for (geometry::PathNode& n : subpath.nodes) {
      n.p = rounded(n.p);
      if (n.in) n.in = rounded(*n.in);
      if (n.out) n.out = rounded(*n.out);
    }
  // A shape with both stroke and fill is placed by its stroke colour.
  const int layer = stroke ? layer_for("stroke", *stroke) : layer_for("fill", *fill);
  for (ImportedLayer& entry : layers_)
    if (entry.layer == layer && entry.paint == (stroke ? "stroke" : "fill") && entry.color == (stroke ? *stroke : *fill))
      ++entry.objects;
  // Fills are always on layer 0, so only stroked open subpaths on cut layers add to this count.
  if (layer >= 2)
    open_cuts_ += static_cast<int>(std::count_if(subpaths.begin(), subpaths.end(), [](const Subpath& s) { return !s.closed; }));
  static const std::map<std::string, std::string, std::less<>> kNames{
      {"path", "Path"}, {"rect", "Rectangle"}, {"circle", "Circle"}, {"ellipse", "Ellipse"},
      {"line", "Line"}, {"polyline", "Polyline"}, {"polygon", "Polygon"}};
  const auto kind = kNames.find(node.name);
  box_.add(geometry::path_box(subpaths));
  model::StudioNode made;
  made.id = next_id();
  made.type = model::NodeType::path;
  made.layer = layer;
  made.name = name_of(node, kind == kNames.end() ? "Path" : kind->second);
  made.fields = Json{{"subpaths", geometry::write_subpaths(subpaths)}};
  nodes_.push_back(std::move(made));
  ++objects_;
  anchors_ += anchors;
}

// Only base64 data URIs of png, jpeg, jpg or webp are read, and jpg is stored as image/jpeg. An
// external or undecodable href, empty bytes, a non-positive size or a full budget all count toward
// the skipped-image warning.
void Importer::add_image(const XmlNode& node, const Frame& frame) {
  const std::string_view href = node.has("href") ? node.attribute("href") : node.attribute("xlink:href");
  const double x = length(node.attribute("x"), frame.view_w), y = length(node.attribute("y"), frame.view_h);
  const double w = length(node.attribute("width"), frame.view_w), h = length(node.attribute("height"), frame.view_h);
  std::string mime;
  for (std::string_view kind : {"png", "jpeg", "jpg", "webp"})
    if (href.starts_with("data:image/" + std::string(kind) + ";base64,")) mime = "image/" + std::string(kind == "jpg" ? "jpeg" : kind);
  const std::optional<std::string> bytes =
      mime.empty() ? std::nullopt : model::base64_decode(model::trim_whitespace(href.substr(href.find(',') + 1)));
  if (!bytes || bytes->empty() || !(w > 0) || !(h > 0) || !room_for(1)) {
    ++images_;
    return;
  }
  const Affine m = geometry::then(geometry::translation(x, y), frame.m);
  // The box takes all four mapped corners, so a rotated picture is fully covered.
  for (Point corner : {Point{0, 0}, Point{w, 0}, Point{w, h}, Point{0, h}}) box_.add(geometry::apply(m, corner));
  const std::string asset_id = options_.id + "-asset-" + std::to_string(pictures_.size() + 1);
  pictures_.push_back({asset_id, mime, *bytes});
  model::StudioNode made;
  made.id = next_id();
  made.type = model::NodeType::image;
  // Only the translation is rounded; the scale and turn parts are kept as they are.
  made.transform = {m.a, m.b, m.c, m.d, rounded(m.e), rounded(m.f)};
  made.name = name_of(node, "Image");
  made.fields = Json{{"assetId", asset_id}, {"w", rounded(w)}, {"h", rounded(h)}};
  nodes_.push_back(std::move(made));
  ++objects_;
  anchors_ += 1;
}

// Moves out the collected layers, pictures and nodes, so it is called once, after the walk.
// Warnings come in a fixed order. A group is made only when something was imported, and its name
// is the title, then the option name, then "Imported SVG".
SvgImport Importer::finish(SvgImport result) {
  if (texts_ > 0)
    result.warnings.push_back(plural(texts_, "text object was", "text objects were") +
                              " skipped. Convert text to paths before exporting the SVG.");
  if (images_ > 0)
    result.warnings.push_back(plural(images_, "embedded image was", "embedded images were") +
                              " skipped. Use File ▸ Import image to trace bitmaps.");
  if (external_ > 0)
    result.warnings.push_back(plural(external_, "reference to other files was", "references to other files were") + " ignored.");
  if (open_cuts_ > 0)
    result.warnings.push_back(plural(open_cuts_, "open path", "open paths") + " on cut layers: the laser cuts " +
                              (open_cuts_ == 1 ? "it" : "them") + " as lines, not closed parts.");
  if (dropped_)
    result.warnings.push_back("The drawing is very large: only the first " + std::to_string(objects_) +
                              " objects were imported.");
  // Only non-zero counts get an entry. "hidden" covers both invisible elements and shapes with
  // neither stroke nor fill.
  for (const auto& [key, count] : {std::pair{"text", texts_}, {"image", images_}, {"external", external_}, {"hidden", hidden_}})
    if (count > 0) result.skipped[key] = count;
  result.layers = std::move(layers_);
  result.objects = objects_;
  result.open_cuts = open_cuts_;
  result.box = box_;
  result.pictures = std::move(pictures_);
  if (!nodes_.empty()) {
    model::StudioNode group;
    group.id = options_.id;
    group.type = model::NodeType::group;
    group.name = !result.title.empty() ? result.title : !options_.name.empty() ? options_.name : "Imported SVG";
    group.children = std::move(nodes_);
    result.group = std::move(group);
  }
  return result;
}

// A root size in millimetres; nothing when absent or a percentage.
std::optional<double> root_size_mm(std::string_view value, double px_mm) {
  const auto read = number_and_unit(value);
  if (!read || !(read->first > 0)) return std::nullopt;
  const auto& [v, unit] = *read;
  if (unit.empty() || unit == "px") return v * px_mm;
  if (unit == "mm") return v;
  if (unit == "cm") return v * 10;
  if (unit == "in") return v * 25.4;
  if (unit == "pt") return v * 25.4 / 72;
  if (unit == "pc") return v * 25.4 / 6;
  return std::nullopt;
}

// Only the first 6000 characters are searched.
bool names_illustrator(std::string_view text) {
  const std::string_view head = text.substr(0, 6000);
  return head.find("Adobe Illustrator") != std::string_view::npos ||
         head.find("ns.adobe.com/AdobeIllustrator") != std::string_view::npos;
}

}  // namespace

SvgImport import_svg(std::string_view text, const SvgImportOptions& options) {
  SvgImport result;
  XmlReadResult xml = read_xml(text, true);
  if (!xml.ok()) {
    result.error = xml.error == "This file is not a readable SVG drawing." ? kNotSvg : xml.error;
    return result;
  }
  const XmlNode* svg = find_svg(*xml.root, 0);
  if (svg == nullptr) {
    result.error = kNotSvg;
    return result;
  }
  // Files that name Illustrator near their start are read at 72 pixels per inch, whatever the
  // options say. Otherwise a positive option wins over the default of 96.
  result.dpi = names_illustrator(text) ? 72 : options.dpi > 0 ? options.dpi : 96;
  const double px_mm = 25.4 / result.dpi;
  for (const auto& child : svg->children)
    if (child->kind == XmlNode::Kind::element && child->name == "title") {
      result.title = clean_name(text_of(*child));
      break;
    }
  Importer importer(options, result.dpi);
  importer.index(*svg, 0);
  importer.sort_rules();
  std::optional<double> w_mm = root_size_mm(svg->attribute("width"), px_mm);
  std::optional<double> h_mm = root_size_mm(svg->attribute("height"), px_mm);
  Frame frame;
  // Without a view box, one user unit is one pixel, and the viewport stays 100 x 100 unless both
  // sizes are given.
  frame.m = {px_mm, 0, 0, px_mm, 0, 0};
  if (const auto vb = view_box_of(*svg)) {
    // A missing side follows the view box ratio: width="100mm" with view box 0 0 200 50 gives a
    // height of 25 mm. With no size at all, view box units are taken as pixels.
    if (w_mm && !h_mm) h_mm = *w_mm * (*vb)[3] / (*vb)[2];
    if (h_mm && !w_mm) w_mm = *h_mm * (*vb)[2] / (*vb)[3];
    if (!w_mm) w_mm = (*vb)[2] * px_mm, h_mm = (*vb)[3] * px_mm;
    frame.m = fit_view_box(*vb, 0, 0, *w_mm, *h_mm, svg->attribute("preserveAspectRatio"));
    frame.view_w = (*vb)[2];
    frame.view_h = (*vb)[3];
  } else if (w_mm && h_mm) {
    frame.view_w = *w_mm / px_mm;
    frame.view_h = *h_mm / px_mm;
  }
  // The root's own attributes only, with no stylesheet rules and no parent style.
  frame.style = cascade_style(svg->attributes, "svg", {}, {});
  importer.visit_children(*svg, frame);
  result = importer.finish(std::move(result));
  // A page size is set only when both sides are known, or else from the drawn box's far corner,
  // never below 0.
  if (w_mm && h_mm) {
    result.page_w = *w_mm;
    result.page_h = *h_mm;
  } else if (!result.box.empty()) {
    result.page_w = std::max(0.0, result.box.max_x);
    result.page_h = std::max(0.0, result.box.max_y);
  }
  return result;
}

SvgDocument svg_document(const std::vector<SvgFile>& files, const SvgDocumentOptions& options) {
  SvgDocument out;
  model::CreateDocumentOptions create{.id = options.id, .name = options.name, .now = options.now};
  if (!options.material.empty()) create.materialId = options.material;
  if (!options.machine.empty()) create.machineId = options.machine;
  create.origin = options.origin;
  model::StudioDocument doc = model::create_studio_document(create);
  // The first sheet of a fresh document serves as the template for every sheet made here. The list
  // is then emptied, so only sheets with imported content remain.
  const model::StudioSheet blank = doc.sheets.front();
  doc.sheets.clear();
  const bool several = files.size() > 1;
  double x = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const SvgFile& file = files[i];
    // Each file's nodes get ids under "import-<n>", numbered by the file's position in the list.
    SvgImportOptions read_options{.id = "import-" + std::to_string(i + 1), .dpi = file.dpi, .layer_map = file.layer_map, .name = file.name};
    SvgImport read = import_svg(file.text, read_options);
    const std::string label = !file.name.empty() ? file.name : !read.title.empty() ? read.title : "Imported SVG";
    const std::string prefix = several ? label + ": " : "";
    // With one file an error ends the call; with several it becomes a warning prefixed by the
    // file's label, and the other files still load.
    if (!read.ok()) {
      if (!several) {
        out.error = read.error;
        return out;
      }
      out.warnings.push_back(prefix + read.error);
      continue;
    }
    for (const std::string& warning : read.warnings) out.warnings.push_back(prefix + warning);
    if (!read.group) {
      if (several) out.warnings.push_back(label + ": nothing to cut was found.");
      continue;
    }
    // The page when the drawing lies on it, else the drawing's own box.
    geometry::Box region = read.box;
    // The page is used as the region when the drawing lies within it, allowing 1 mm of slack on
    // each side; otherwise the drawing's own box is used.
    if (read.page_w > 0 && read.page_h > 0 && read.box.min_x >= -1 && read.box.min_y >= -1 &&
        read.box.max_x <= read.page_w + 1 && read.box.max_y <= read.page_h + 1)
      region = {0, 0, read.page_w, read.page_h};
    model::StudioSheet sheet = blank;
    sheet.id = "sheet-" + std::to_string(doc.sheets.size() + 1);
    sheet.name = label;
    sheet.x = x;
    sheet.y = 0;
    // The tiny subtraction stops an exact whole size from being rounded up. A 100 mm region with a
    // 5 mm margin gives 110, not 111.
    sheet.w = std::ceil(region.width() + 2 * options.margin - 1e-9);
    sheet.h = std::ceil(region.height() + 2 * options.margin - 1e-9);
    // Moves the region's corner to the margin inside this sheet. A box starting at x = 20 on a
    // sheet at 0 with a 5 mm margin is shifted by -15.
    read.group->transform = {1, 0, 0, 1, rounded(sheet.x + options.margin - region.min_x), rounded(options.margin - region.min_y)};
    doc.root.children.push_back(std::move(*read.group));
    for (ImportedPicture& picture : read.pictures) {
      doc.assets.push_back({picture.asset_id, "image", label, picture.mime, static_cast<std::int64_t>(picture.bytes.size())});
      out.pictures.push_back(std::move(picture));
    }
    out.objects += read.objects;
    doc.sheets.push_back(std::move(sheet));
    // Sheets run left to right, each starting one gap after the previous sheet's rounded width.
    // Sheet ids count only sheets actually made, so skipped files leave no gaps.
    x += doc.sheets.back().w + options.gap;
  }
  // Reached when no file produced anything to cut, including when every file failed.
  if (doc.sheets.empty()) {
    out.error = "The SVG has no paths to cut. Convert text to paths and try again.";
    return out;
  }
  out.doc = std::move(doc);
  return out;
}

}  // namespace corvane::writers

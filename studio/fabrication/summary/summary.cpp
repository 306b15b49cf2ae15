/*
 * Turns a nested layout into a fabrication summary. Each part goes to the sheet whose vertical
 * span holds its top edge, and the code sums its cut, score and engrave lengths and its net area.
 * It records how far parts reach on each sheet, giving a used size with a margin, and takes each
 * part's stock from its source, the sheet label or the material. The rest serializes the summary
 * to JSON, builds a short used-size line, and writes a parts list grouped by matching rounded
 * sizes as CSV that a spreadsheet will not run as formulas.
 */
#include "studio/fabrication/summary/summary.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "studio/document/numbers.h"
#include "studio/document/writers/layer_path.h"

namespace corvane::summary {

namespace {

// Tolerance for a part whose top lies exactly on a sheet's top or bottom edge.
constexpr double kOnEdge = 1e-6;
// Added to the farthest reach of parts on a sheet to give its used size, which is then capped at
// the sheet's own size.
constexpr double kSheetMargin = 5;
// Suffix that sheet labels may carry; it is removed before the stock name is read from the label.
constexpr std::string_view kOversizeNote = " · part larger than the sheet";

// A closed ring adds its closing segment only when it has three or more points, so a two-point
// ring is not counted twice. A 10 by 10 square is 40 closed and 30 open.
double length(const model::Polygon& points, bool closed) {
  double total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) total += geometry::distance(points[i - 1], points[i]);
  if (closed && points.size() > 2) total += geometry::distance(points.back(), points.front());
  return total;
}

double lengths(const std::vector<model::Polygon>& rings, bool closed) {
  double total = 0;
  for (const auto& ring : rings) total += length(ring, closed);
  return total;
}

// Absolute values, so a ring counts the same whichever way it winds.
double area_of(const std::vector<model::Polygon>& rings) {
  double total = 0;
  for (const auto& ring : rings) total += std::abs(geometry::signed_area(ring));
  return total;
}

// Divides by the step, rounds with round_half_up and scales back, so 12.36 with step 0.1 gives
// 12.4.
double round_to(double value, double step) { return round_half_up(value / step) * step; }

// All-whitespace or empty text gives an empty string.
std::string trimmed(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A cell a spreadsheet would not take for a formula, quoted when it holds a quote, comma or line break.
std::string csv_cell(std::string text) {
  // A leading quote stops =, +, -, @, tab or CR from starting a formula. Inner quotes are doubled,
  // so a"b,c becomes "a""b,c".
  if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos) text.insert(0, "'");
  if (text.find_first_of("\",\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The comment lines hold free text; a line break in it would start a line of its own.
std::string one_line(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return text;
}

}  // namespace

// Returns the text after the first " · " once the oversize note is removed, so "Sheet 1 of 2 ·
// Birch" gives "Birch". It returns nothing when there is no separator or nothing follows it.
std::optional<std::string> stock_in_label(const std::string& label) {
  std::string rest = label;
  if (rest.size() >= kOversizeNote.size() && rest.ends_with(kOversizeNote)) rest.resize(rest.size() - kOversizeNote.size());
  auto separator = rest.find(" · ");
  if (separator == std::string::npos) return std::nullopt;
  std::string stock = rest.substr(separator + std::string(" · ").size());
  if (stock.empty()) return std::nullopt;
  return stock;
}

// A missing layout reads as an empty one. With no sheets, one sheet at the origin sized to the bed
// is assumed, so parts can still land on a sheet.
FabricationSummary summarize(const SummaryRequest& request) {
  FabricationSummary summary;
  summary.product = request.product;
  summary.assembled = request.assembled;
  if (summary.assembled)
    for (double& side : *summary.assembled) side = round_to(side, 0.1);
  summary.material = request.material;
  summary.scale = request.scale;
  static const model::Layout kEmpty;
  const model::Layout& layout = request.layout ? *request.layout : kEmpty;
  summary.layout = {layout.width, layout.height};

  std::vector<model::SheetRect> sheets = layout.sheets;
  if (sheets.empty()) sheets.push_back({0, 0, request.bedW, request.bedH, "Sheet 1 of 1"});
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    SummarySheet sheet;
    sheet.index = static_cast<int>(s);
    sheet.x = sheets[s].x;
    sheet.y = sheets[s].y;
    sheet.w = sheets[s].w;
    sheet.h = sheets[s].h;
    // Oversize is read from the label text, not from the part sizes.
    sheet.oversize = sheets[s].label.find("larger than the sheet") != std::string::npos;
    summary.sheets.push_back(sheet);
  }
  // Per-sheet farthest right and bottom edges reached by parts, measured from the sheet's origin.
  std::vector<double> right(sheets.size(), 0), bottom(sheets.size(), 0);

  for (const model::LayoutItem& item : layout.items) {
    // Skipped items are left out of the parts and every total.
    if (request.skip && request.skip(item)) continue;
    const model::CutPart& pt = item.pt;
    SummaryPart part;
    part.id = pt.id;
    part.name = pt.name;
    part.box = pt.bbox;
    part.w = pt.bbox.x1 - pt.bbox.x0;
    part.h = pt.bbox.y1 - pt.bbox.y0;
    part.ox = item.ox;
    part.oy = item.oy;
    // The first sheet whose y range holds the part's top wins. When none does, part.sheet keeps
    // its starting value, and the checks below treat a negative value as no sheet.
    double top = pt.bbox.y0 + item.oy;
    for (std::size_t s = 0; s < sheets.size(); ++s)
      if (top >= sheets[s].y - kOnEdge && top <= sheets[s].y + sheets[s].h + kOnEdge) {
        part.sheet = static_cast<int>(s);
        break;
      }
    // With no has_paths callback every item counts its paths. An item it rejects keeps its
    // starting lengths and no ops, and its area falls back to its bounding box.
    if (!request.has_paths || request.has_paths(item)) {
      part.cut = lengths(pt.outline, true) + lengths(pt.inner, true) + lengths(pt.cuts, false);
      part.score = lengths(pt.score, false);
      part.engrave = lengths(pt.engrave, true);
      // Net area is outlines minus holes, clamped at zero.
      part.area = std::max(0.0, area_of(pt.outline) - area_of(pt.inner));
      const std::pair<const char*, std::string> layers[] = {
          {"outline", writers::layer_path(pt.outline, true)}, {"inner", writers::layer_path(pt.inner, true)},
          {"cuts", writers::layer_path(pt.cuts, false)},      {"score", writers::layer_path(pt.score, false)},
          {"engrave", writers::layer_path(pt.engrave, true)}};
      // Only layers with a non-empty path go into ops.
      for (const auto& [layer, d] : layers)
        if (!d.empty()) part.ops[layer] = d;
    } else {
      part.area = part.w * part.h;
    }
    std::optional<std::string> label_stock =
        part.sheet >= 0 ? stock_in_label(sheets[std::size_t(part.sheet)].label) : std::nullopt;
    // The stock comes from the part's source first, then the sheet label, then the material name.
    part.stock = pt.src.stock.value_or(label_stock.value_or(request.material.name));
    if (part.sheet >= 0) {
      auto s = std::size_t(part.sheet);
      SummarySheet& sheet = summary.sheets[s];
      // A sheet takes the stock of the first part placed on it.
      if (sheet.parts == 0) sheet.stock = part.stock;
      ++sheet.parts;
      right[s] = std::max(right[s], pt.bbox.x1 + item.ox - sheet.x);
      bottom[s] = std::max(bottom[s], pt.bbox.y1 + item.oy - sheet.y);
    }
    summary.totals.cut += part.cut;
    summary.totals.score += part.score;
    summary.totals.engrave += part.engrave;
    summary.totals.partArea += part.area;
    // Stocks are kept once each, in the order first seen.
    if (std::find(summary.totals.stocks.begin(), summary.totals.stocks.end(), part.stock) == summary.totals.stocks.end())
      summary.totals.stocks.push_back(part.stock);
    summary.parts.push_back(std::move(part));
  }
  for (std::size_t s = 0; s < summary.sheets.size(); ++s) {
    SummarySheet& sheet = summary.sheets[s];
    // An empty sheet takes its stock from its label or the material and keeps its starting used
    // size. On a sheet 600 wide, a reach of 420 gives a used width of 425, and a reach of 598
    // gives 600.
    if (sheet.parts == 0) sheet.stock = stock_in_label(sheets[s].label).value_or(request.material.name);
    if (sheet.parts > 0) sheet.used = {std::min(sheet.w, right[s] + kSheetMargin), std::min(sheet.h, bottom[s] + kSheetMargin)};
    summary.totals.sheetArea += sheet.w * sheet.h;
  }
  // Usage is zero when the total sheet area is not positive, such as with a zero-size bed.
  summary.totals.usage = summary.totals.sheetArea > 0 ? summary.totals.partArea / summary.totals.sheetArea : 0;
  return summary;
}

// Width and height are maxima taken separately, so they may come from different sheets. The count
// is the number of summarized parts; with three sheets the text reads "3 sheets, up to W × H
// each".
UsedSize used_size(const FabricationSummary& summary) {
  double w = 0, h = 0;
  for (const SummarySheet& sheet : summary.sheets) {
    w = std::max(w, sheet.used.w);
    h = std::max(h, sheet.used.h);
  }
  std::string size = format_number(w) + " × " + format_number(h);
  UsedSize used{static_cast<int>(summary.parts.size()), size};
  if (summary.sheets.size() > 1)
    used.text = std::to_string(summary.sheets.size()) + " sheets, up to " + size + " each";
  return used;
}

Json to_json(const FabricationSummary& summary) {
  Json parts = Json::array();
  for (const SummaryPart& p : summary.parts)
    parts.push_back({{"id", p.id}, {"name", p.name}, {"w", p.w}, {"h", p.h}, {"sheet", p.sheet}, {"stock", p.stock},
                     {"cut", p.cut}, {"score", p.score}, {"engrave", p.engrave}, {"area", p.area}, {"ox", p.ox},
                     {"oy", p.oy}, {"box", {{"x0", p.box.x0}, {"y0", p.box.y0}, {"x1", p.box.x1}, {"y1", p.box.y1}}}});
  // The ops key is added only to parts that have layer paths; other parts have no such key.
  for (std::size_t i = 0; i < summary.parts.size(); ++i)
    if (!summary.parts[i].ops.empty()) parts[i]["ops"] = summary.parts[i].ops;
  Json sheets = Json::array();
  for (const SummarySheet& s : summary.sheets)
    sheets.push_back({{"index", s.index}, {"x", s.x}, {"y", s.y}, {"w", s.w}, {"h", s.h}, {"oversize", s.oversize},
                      {"stock", s.stock}, {"parts", s.parts}, {"used", {{"w", s.used.w}, {"h", s.used.h}}}});
  const SummaryTotals& t = summary.totals;
  Json out{{"product", summary.product}, {"units", summary.units}};
  // Null when no assembled size is set.
  out["assembled"] = summary.assembled ? Json(*summary.assembled) : Json();
  out["material"] = {{"name", summary.material.name}, {"T", summary.material.T}, {"kx", summary.material.kx},
                     {"ky", summary.material.ky}};
  out["scale"] = summary.scale;
  out["layout"] = {{"w", summary.layout.w}, {"h", summary.layout.h}};
  out["parts"] = std::move(parts);
  out["sheets"] = std::move(sheets);
  out["totals"] = {{"cut", t.cut}, {"score", t.score}, {"engrave", t.engrave}, {"partArea", t.partArea},
                   {"sheetArea", t.sheetArea}, {"usage", t.usage}, {"stocks", t.stocks}};
  return out;
}

// Removes a number just before a bracket, so "Side 2 (left)" becomes "Side (left)". Otherwise it
// removes a trailing number, so "Shelf 3" becomes "Shelf". Only the first match is removed, and
// the lookahead keeps the bracket.
std::string list_name(const std::string& name) {
  static const std::regex before_bracket(R"(\s+\d+(?=\s*\())");
  static const std::regex at_end(R"(\s+\d+\s*$)");
  std::string result = name;
  std::smatch match;
  if (std::regex_search(result, match, before_bracket))
    result.erase(std::size_t(match.position(0)), std::size_t(match.length(0)));
  else if (std::regex_search(result, match, at_end))
    result.erase(std::size_t(match.position(0)), std::size_t(match.length(0)));
  return trimmed(result);
}

std::string parts_list_csv(const std::vector<model::Part>& parts, const std::string& title,
                           const SummaryMaterial& material) {
  struct Group {
    std::string name;
    double w, h, t, area, cut, score;
    std::size_t holes;
    bool engraved;
    int qty = 0;
  };
  std::vector<Group> groups;
  for (const model::Part& part : parts) {
    geometry::Box box = geometry::box_of(std::span<const geometry::Point>(part.outer));
    double area = std::abs(geometry::signed_area(part.outer)) - area_of(part.holes);
    // Area is mm² divided by 100, which gives cm² to a tenth; cut and score are rounded to whole
    // millimetres.
    Group entry{list_name(part.name),
                round_to(box.width(), 0.1),
                round_to(box.height(), 0.1),
                part.t.value_or(material.T),
                round_to(area / 100, 0.1),
                round_half_up(length(part.outer, true) + lengths(part.holes, true)),
                round_half_up(lengths(part.score, false)),
                part.holes.size(),
                !part.engrave.empty() || !part.images.empty()};
    // Parts match on their rounded values, so sizes that round alike share a row. Holes and
    // engraved are not compared, so a row shows the values of its first part.
    auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
      return g.name == entry.name && g.w == entry.w && g.h == entry.h && g.t == entry.t && g.area == entry.area &&
             g.cut == entry.cut && g.score == entry.score;
    });
    // New groups go at the end, keeping the order in which parts first appear.
    if (same == groups.end()) same = groups.insert(groups.end(), entry);
    ++same->qty;
  }
  // Every line ends in CRLF. The title and material name are flattened to one line; part names go
  // through csv_cell.
  const std::string end = "\r\n";
  std::string csv = "# " + one_line(title) + end;
  csv += "# Material: " + one_line(material.name) + ", " + format_number(material.T) + " mm. Sizes are before kerf." + end;
  csv += "Part,Qty,Width mm,Height mm,Thickness mm,Area each cm²,Cut each mm,Score each mm,Holes,Engraved" + end;
  int qty = 0;
  double area = 0, cut = 0, score = 0;
  for (const Group& g : groups) {
    csv += csv_cell(g.name) + "," + std::to_string(g.qty) + "," + format_number(g.w) + "," + format_number(g.h) + "," +
           format_number(g.t) + "," + format_number(g.area) + "," + format_number(g.cut) + "," +
           format_number(g.score) + "," + std::to_string(g.holes) + "," + (g.engraved ? "yes" : "no") + end;
    qty += g.qty;
    // Totals multiply each row's rounded values by its quantity and are rounded again when
    // written.
    area += g.area * g.qty;
    cut += g.cut * g.qty;
    score += g.score * g.qty;
  }
  // The Total row leaves width, height, thickness, holes and engraved empty.
  csv += "Total," + std::to_string(qty) + ",,,," + format_number(round_to(area, 0.1)) + "," +
         format_number(round_half_up(cut)) + "," + format_number(round_half_up(score)) + ",," + end;
  return csv;
}

}  // namespace corvane::summary

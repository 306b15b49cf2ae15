/*
 * Turns a computed hinge-box model into cut parts and lays them out on one bed or across several
 * sheets. `to_build_result` converts walls and plates into parts ordered by rank and adds summary
 * stats. `layout_parts` packs those parts into rows from the top left, and `place` moves rows that
 * overflow onto further sheets placed side by side. `arrange_hinge` picks the path by fit mode:
 * fitting to n sheets rebuilds the box at trial scales, building each scale only once. Any
 * exception thrown while arranging becomes a failed result carrying `kArrangeFailed`.
 */
#include "studio/generators/hinge-box/arrange.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "studio/document/geometry/path_data.h"
#include "studio/document/geometry/records.h"
#include "studio/document/numbers.h"
#include "studio/fabrication/arrange/arrange.h"
#include "studio/fabrication/arrange/cut_part.h"

namespace corvane::hingebox {
namespace {

using model::Part;

// The order parts are listed in: box walls, plates, dividers, cap walls, cap plates, test strip.
int rank_of(const Part& part) {
  // A part without a preview kind reads as an empty kind, and cap parts are known only by the "CAP
  // " name prefix.
  const std::string kind = part.preview.value("kind", "");
  const bool cap = part.name.rfind("CAP ", 0) == 0;
  if (kind == "test") return 5;
  if (kind == "divider") return 2;
  if (kind == "wall") return cap ? 3 : 0;
  // Anything that is not a test, divider or wall counts as a plate: rank 1 for the box, 4 for the
  // cap.
  return cap ? 4 : 1;
}

// Closed contours go to `closed_into` when it is given; otherwise they are kept as cuts with their
// first point repeated, so the cut returns to its start.
void append_contours(const std::string& d, std::vector<model::Polyline>& cuts, std::vector<Polygon>* closed_into) {
  const geometry::PathDataResult parsed = geometry::parse_path_data(d);
  for (const geometry::Contour& contour : parsed.contours) {
    if (contour.closed && closed_into) {
      closed_into->push_back(contour.points);
      continue;
    }
    model::Polyline line = contour.points;
    if (contour.closed && !line.empty()) line.push_back(line.front());
    cuts.push_back(std::move(line));
  }
}

void add_pattern(const PatternMarks& pattern, Part& part) {
  part.holes.insert(part.holes.end(), pattern.holes.begin(), pattern.holes.end());
  part.score.insert(part.score.end(), pattern.score.begin(), pattern.score.end());
  part.engrave.insert(part.engrave.end(), pattern.engrave.begin(), pattern.engrave.end());
}

Part wall_part(const WallPiece& piece) {
  const hinges::WallPart& w = piece.part;
  Part part;
  part.name = w.name;
  part.id = geometry::make_slug(w.name);
  // Walls with caps take their outline from the path drawn at the origin, using only its first
  // contour; the outer stays empty if that path yields no contours.
  if (w.caps.empty()) {
    part.outer = w.outline;
  } else {
    const geometry::PathDataResult parsed = geometry::parse_path_data(hinges::outline_path(w, 0, 0));
    if (!parsed.contours.empty()) part.outer = parsed.contours.front().points;
  }
  // A null target means every cut path, closed or open, becomes a cut line rather than a hole.
  for (const std::string& d : hinges::wall_cut_paths(w, piece.settings, piece.division, 0, 0))
    append_contours(d, part.cuts, nullptr);
  add_pattern(piece.pattern, part);
  add_pattern(piece.ornaments, part);
  const char* kind = w.test ? "test" : (w.divider ? "divider" : "wall");
  part.preview = Json{{"kind", kind}, {"hBody", w.h_body}, {"w", w.w}, {"columns", w.cols.size()}};
  if (w.label) part.preview["label"] = Json{{"x", w.label->x}, {"y", w.label->y}, {"vertical", w.label_vertical}};
  return part;
}

Part plate_part(const Plate& plate) {
  Part part;
  part.name = plate.name;
  part.id = geometry::make_slug(plate.name);
  part.outer = plate.outline;
  part.holes = plate.slots;
  part.holes.insert(part.holes.end(), plate.openings.begin(), plate.openings.end());
  // Each band slot becomes a cut line that ends back at its first point, unlike the slots and
  // openings, which are stored as holes.
  for (const Polygon& slot : plate.band_slots) {
    model::Polyline line = slot;
    line.push_back(slot.front());
    part.cuts.push_back(std::move(line));
  }
  part.cuts.insert(part.cuts.end(), plate.band_lines.begin(), plate.band_lines.end());
  part.score = plate.score;
  part.engrave = plate.engrave;
  add_pattern(plate.pattern, part);
  part.preview = Json{{"kind", "plate"}, {"r", plate.r}, {"slots", plate.slots.size()}};
  if (plate.label_at) part.preview["label"] = Json{{"x", plate.label_at->x}, {"y", plate.label_at->y}};
  if (plate.rim) part.preview["rim"] = *plate.rim;
  if (plate.hole) part.preview["hole"] = *plate.hole;
  if (plate.score_r) part.preview["scoreR"] = *plate.score_r;
  if (plate.clear) part.preview["clear"] = true;
  return part;
}

// Rows of a layout grouped onto sheets of the bed's height.
struct Row {
  std::vector<std::size_t> items;
  double top = 0, bottom = 0;
};

std::string size_text(const BoxParams& p) {
  // Sizes are rounded half up to whole millimetres before formatting.
  auto whole = [](double v) { return format_number(round_half_up(v)); };
  if (p.shape == Shape::Cyl) return "cyl" + whole(p.dia) + "x" + whole(p.H);
  if (p.shape == Shape::Poly) return whole(p.W) + "x" + std::to_string(p.sides) + "gonx" + whole(p.H);
  return whole(p.W) + "x" + whole(p.D) + "x" + whole(p.H);
}

bool part_fits_sheet(const model::LayoutItem& item, const BoxParams& p) {
  // The 10 mm allowance is the 5 mm margin on each side that the layout and sheet split use; 1e-9
  // absorbs rounding.
  return item.w <= p.bedW - 10 + 1e-9 && item.h <= p.bedH - 10 + 1e-9;
}

// Lays the result out on the bed (mode off) or on as many sheets as the rows need.
void place(Arranged& a, bool sheets) {
  std::vector<model::CutPart> parts;
  // The box compensates each feature itself, so parts are laid out as they are (no kerf here).
  for (const Part& part : a.result.parts) parts.push_back(arrange::cut_part(part, 0));
  // Without `keep_order`, walls are laid out first and then taller parts first, across the bed's
  // width.
  model::Layout lay = layout_parts(parts, a.params.bedW, a.params.gap, false);
  if (!sheets) {
    a.sheets = 1;
    // On a single bed the whole layout must lie within both bed dimensions.
    a.fits = lay.width <= a.params.bedW + 1e-9 && lay.height <= a.params.bedH + 1e-9;
    a.lay = std::move(lay);
    return;
  }
  // Rows move onto further sheets, side by side, 20 mm apart.
  std::vector<Row> rows;
  for (std::size_t i = 0; i < lay.items.size(); ++i) {
    const model::LayoutItem& item = lay.items[i];
    // `layout_parts` sets `oy` to the row's y minus the bbox origin, so every part of a row gives
    // the same top, and rows are grouped by that equal top.
    const double top = item.oy + item.pt.bbox.y0;
    if (rows.empty() || std::abs(rows.back().top - top) > 1e-9) rows.push_back({{}, top, top});
    rows.back().items.push_back(i);
    rows.back().bottom = std::max(rows.back().bottom, top + item.h);
  }
  const double sheet_step = a.params.bedW + 20;
  int sheet = 0;
  double shift = 0;  // how far the current sheet's rows move up
  bool fits = true;
  for (const Row& row : rows) {
    // A row starts a new sheet when its bottom would pass the 5 mm bottom margin, unless it
    // already starts at the sheet's top; that keeps an over-tall row from producing empty sheets.
    // Example: bedH 400, row 305–420 with shift 0 gives 420 > 395, so sheet 1 with shift 300, and
    // the row now spans 5–120.
    if (row.bottom - shift > a.params.bedH - 5 + 1e-9 && row.top - shift > 5 + 1e-9) {
      ++sheet;
      shift = row.top - 5;
    }
    for (std::size_t i : row.items) {
      // Each sheet sits one bed width plus 20 mm to the right of the previous one.
      lay.items[i].ox += sheet * sheet_step;
      lay.items[i].oy -= shift;
      if (!part_fits_sheet(lay.items[i], a.params)) fits = false;
    }
  }
  a.sheets = sheet + 1;
  for (int s = 0; s < a.sheets; ++s)
    lay.sheets.push_back({s * sheet_step, 0, a.params.bedW, a.params.bedH,
                          "Sheet " + std::to_string(s + 1) + " of " + std::to_string(a.sheets)});
  // The last sheet ends at (sheets − 1) × step + bedW, which equals sheets × step − 20.
  lay.width = a.sheets * sheet_step - 20;
  lay.height = a.params.bedH;
  // Every part must also fit its sheet. In sheets mode the count is limited to `fit.sheets`;
  // otherwise the limit is 1000.
  a.fits = fits && a.sheets <= (a.params.fit.mode == model::FitMode::sheets ? a.params.fit.sheets : 1000);
  a.lay = std::move(lay);
}

// The area of the parts' boxes, from which the fit search guesses its first scale.
double box_area(const model::BuildResult& result) {
  double area = 0;
  for (const Part& part : result.parts) {
    const model::BoundingBox box = model::bounding_box({part.outer});
    // Only the outer outline's box is counted, not holes or cuts.
    area += (box.x1 - box.x0) * (box.y1 - box.y0);
  }
  return area;
}

Arranged build_and_place(const BoxParams& p, bool sheets, const BuildContext& context) {
  Arranged a;
  a.params = p;
  a.model = compute_model(p, context);
  a.result = to_build_result(p, a.model);
  // A failed model keeps the failed build result and is left unplaced.
  if (!a.model.ok()) return a;
  place(a, sheets);
  return a;
}

}  // namespace

model::BuildResult to_build_result(const BoxParams& p, const Model& m) {
  // A failed model turns into a failed build that carries the model's error message.
  if (!m.ok()) return model::failed_build(m.error.message);
  model::BuildResult result;
  for (const WallPiece& piece : m.walls) result.parts.push_back(wall_part(piece));
  for (const Plate& plate : m.plates) result.parts.push_back(plate_part(plate));
  // The stable sort keeps build order within each rank, so walls stay in the order the model lists
  // them.
  std::stable_sort(result.parts.begin(), result.parts.end(),
                   [](const Part& a, const Part& b) { return rank_of(a) < rank_of(b); });
  result.stats = {{"Wall strip", format_number(m.L) + " × " + format_number(m.h_body) + " mm"},
                  {"Hinge columns", std::to_string(m.cols.size())},
                  {"Bend", std::string(hinges::verdict_id(m.analysis.verdict)) + ": corners need R " +
                               format_number(m.r_n) + " mm, hinge reaches about R " + format_number(m.analysis.r_min) +
                               " mm"},
                  {"Parts", std::to_string(result.parts.size())}};
  result.materials = model::MaterialNames{p.hinge.material, "", std::nullopt};
  return result;
}

model::Layout layout_parts(const std::vector<model::CutPart>& parts, double bedW, double gap, bool keep_order) {
  std::vector<std::size_t> order(parts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (!keep_order) {
    auto is_wall = [&](std::size_t i) { return parts[i].src.preview.value("kind", "") == "wall"; };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (is_wall(a) != is_wall(b)) return is_wall(a);
      return parts[a].bbox.y1 - parts[a].bbox.y0 > parts[b].bbox.y1 - parts[b].bbox.y0;
    });
  }
  model::Layout lay;
  double x = 5, y = 5, row_h = 0, widest = 0;
  for (std::size_t i : order) {
    const model::CutPart& part = parts[i];
    const double w = part.bbox.x1 - part.bbox.x0, h = part.bbox.y1 - part.bbox.y0;
    // A row wraps only once it already holds a part (x > 5), so a part wider than the bed still
    // gets a row of its own.
    if (x > 5 && x + w > bedW - 5) {
      y += row_h + gap;
      x = 5;
      row_h = 0;
    }
    model::LayoutItem item;
    item.pt = part;
    item.i = static_cast<int>(i);
    item.w = w;
    item.h = h;
    // The offsets move the part's bbox corner onto (x, y).
    item.ox = x - part.bbox.x0;
    item.oy = y - part.bbox.y0;
    lay.items.push_back(std::move(item));
    widest = std::max(widest, x + w);
    row_h = std::max(row_h, h);
    x += w + gap;
  }
  lay.width = widest + 5;
  lay.height = y + row_h + 5;
  return lay;
}

BoxParams scale_hinge(const BoxParams& p, double factor) {
  // A factor of exactly 1 returns the parameters unchanged, so the full-size build is reproduced
  // exactly.
  if (factor == 1) return p;
  BoxParams q = p;
  q.W = round_to_micron(p.W * factor);
  q.D = round_to_micron(p.D * factor);
  q.H = round_to_micron(p.H * factor);
  q.dia = round_to_micron(p.dia * factor);
  // The radius scales but never drops below the smaller of R and T + 1. Example: R 6, T 3, factor
  // 0.5 gives max(3, min(6, 4)) = 4.
  q.R = std::max(p.R * factor, std::min(p.R, p.hinge.T + 1));
  return q;
}

Arranged arrange_hinge(const BoxParams& p, const BuildContext& context) {
  try {
    if (p.fit.mode == model::FitMode::off) return build_and_place(p, false, context);
    Arranged full = build_and_place(p, true, context);
    // Automatic mode accepts however many sheets the rows need, and a failed or already fitting
    // full-size build needs no search.
    if (p.fit.mode == model::FitMode::automatic || !full.model.ok() || full.fits) return full;
    // Fit to n sheets: the largest scale at which the rows fit, each scale built once.
    std::map<double, Arranged> tried;
    tried.emplace(1.0, std::move(full));
    auto at = [&](double scale) -> const Arranged& {
      auto found = tried.find(scale);
      if (found == tried.end()) {
        found = tried.emplace(scale, build_and_place(scale_hinge(p, scale), true, context)).first;
        found->second.scale = scale;
      }
      return found->second;
    };
    const auto evaluate = [&](double scale) {
      const Arranged& a = at(scale);
      // A trial counts as fitting only if its model builds and its sheets fit; its box area is
      // given only when the model builds.
      arrange::FitTry fit{a.model.ok() && a.fits, std::nullopt};
      if (a.model.ok()) fit.box_area = box_area(a.result);
      return fit;
    };
    const arrange::PackSheet sheet{p.bedW, p.bedH, 5, p.gap};
    // The requested sheet count is clamped to 1–20, the field's range.
    const arrange::FitSearch found = arrange::fit_to_sheets(evaluate, sheet, std::clamp(p.fit.sheets, 1, 20));
    // When no scale fits, the full-size build at scale 1 is returned.
    return std::move(tried.at(found.fits ? found.scale : 1.0));
  } catch (const std::exception&) {
    Arranged failed;
    failed.params = p;
    failed.model.error = {BuildError::unexpected, kArrangeFailed};
    failed.result = model::failed_build(kArrangeFailed);
    return failed;
  }
}

std::string file_base_name(const BoxParams& p) {
  // A custom name is used as it stands; the default name or an empty one falls back to a name
  // built from the size and thickness.
  if (p.name != "Untitled box" && !p.name.empty()) return p.name;
  return "hingebox-" + size_text(p) + "-" + format_number(p.hinge.T) + "mm";
}

Json project_record(const BoxParams& p) {
  // The saved record wraps the parameters with fixed app, product and version fields.
  return Json{{"app", "Corvane"}, {"product", "hinge-box"}, {"version", 1}, {"params", to_json(p)}};
}

}  // namespace corvane::hingebox

/*
 * Registers the hinge box's JSON commands and builds their answers. Record commands arrange a
 * record and answer with the arrangement, its checks, fixes, randomised records and export files.
 * Editor commands answer each change with `editor_json`, which holds the layout, checks, bend
 * figures and sheet status. Gallery commands draw picker rails and preset thumbnails into
 * per-command caches. Commands that build get their fonts from one `ContextSource`, which holds
 * the shared font library, so every build sees the same library.
 */
#include "studio/generators/hinge-box/commands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>

#include "studio/document/geometry/shapes.h"
#include "studio/document/model/base64.h"
#include "studio/document/model/json_read.h"
#include "studio/document/model/layers.h"
#include "studio/document/geometry/mulberry32.h"
#include "studio/document/numbers.h"
#include "studio/document/svg_root.h"
#include "studio/document/writers/svg_text.h"
#include "studio/document/catalogue/catalogue.h"
#include "studio/fabrication/summary/summary.h"
#include "studio/generators/framework/lean_layout.h"
#include "studio/generators/framework/output.h"
#include "studio/generators/framework/record.h"
#include "studio/generators/hinge-box/arrange.h"
#include "studio/generators/hinge-box/checks.h"
#include "studio/generators/hinge-box/decorations.h"
#include "studio/hinges/ornaments/decoration.h"
#include "studio/generators/hinge-box/editing.h"
#include "studio/generators/hinge-box/export.h"
#include "studio/generators/hinge-box/fields.h"
#include "studio/generators/hinge-box/presets.h"
#include "studio/generators/hinge-box/randomise.h"
#include "studio/generators/hinge-box/sizes.h"
#include "studio/generators/hinge-box/thumbnail.h"
#include "studio/hinges/bend.h"
#include "studio/hinges/inspector.h"
#include "studio/hinges/shuffle.h"

namespace corvane::hingebox {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;
using generators::micron;

BoxParams params_arg(const Args& args) {
  // A missing "params" gives the plain defaults; otherwise the given fields are overlaid on the
  // defaults.
  return args.has("params") ? overlay(defaults(), args.object("params")) : defaults();
}

Json preset_json(const HingePreset& preset) {
  const BoxParams p = preset_params(preset);
  return Json{{"id", preset.id}, {"name", preset.name}, {"note", preset.note}, {"group", preset_group(p)},
              {"thumbnail", "/presets/hinge/" + std::string(preset.id) + ".svg"}, {"params", to_json(p)}};
}

// ---- The editor's layout answer ----------------------------------------------------------------

// A wall as the cut file draws it: the round ends of its edge notches as arcs and its hinge cuts in
// their own cut style, a fraction of the text of the same shapes as points.
void draw_wall_as_cut(Json& part, const WallPiece& wall) {
  // Drawn at offset (0, 0), because placements carry their own offsets from the sheet.
  part["outline"] = hinges::outline_path(wall.part, 0, 0);
  std::string cuts;
  for (const std::string& d : hinges::wall_cut_paths(wall.part, wall.settings, wall.division, 0, 0)) {
    if (!cuts.empty()) cuts += ' ';
    cuts += d;
  }
  // A wall with no cut paths loses the "cuts" key instead of keeping it as an empty string.
  if (cuts.empty()) part.erase("cuts");
  else part["cuts"] = std::move(cuts);
}

// The sheets the parts lie on; a layout on the bed, or a box that did not build, has the bed.
std::vector<model::SheetRect> sheets_of(const Arranged& a) {
  // A layout with no sheets counts as lying on the bed, so there is always at least one sheet to
  // draw.
  if (a.lay && !a.lay->sheets.empty()) return a.lay->sheets;
  return {{0, 0, a.params.bedW, a.params.bedH,
           "Laser bed " + format_number(a.params.bedW) + " × " + format_number(a.params.bedH)}};
}

// Parts once each, and placements that name their part and sheet, with offsets from that sheet. A
// box that did not build has its sheets and nothing on them. Walls are drawn as the cut file draws them.
Json lean_layout(const Arranged& a) {
  // Parts are matched to walls by name, and the first wall with that name supplies the cut
  // drawing. Every other part keeps the drawing the lean layout gives it.
  return generators::lean_layout(a.lay ? &*a.lay : nullptr, sheets_of(a), [&](Json& part, const model::LayoutItem& item) {
    const auto wall = std::find_if(a.model.walls.begin(), a.model.walls.end(),
                                   [&](const WallPiece& w) { return w.part.name == item.pt.name; });
    if (wall != a.model.walls.end()) draw_wall_as_cut(part, *wall);
  });
}

// The figures of the bend analysis panel.
Json bend_json(const Model& m) {
  const hinges::BendEstimate& e = m.analysis;
  // Lengths go through `micron`, and the flip angle is rounded to whole degrees. `arranged_json`
  // sends the same figures unrounded.
  Json out{{"verdict", hinges::verdict_id(e.verdict)},
           {"rN", micron(m.r_n)},
           {"rMin", micron(e.r_min)},
           {"wallLength", micron(m.L)},
           {"wallHeight", micron(m.h_body)},
           {"slitLength", micron(e.Lp)},
           {"slitsPerColumn", e.n_seg},
           {"barLength", micron(e.bar_len)},
           {"barWidth", micron(e.bar_w)},
           {"columns", m.cols.size()}};
  // The note and the flip angle appear only when the model has them.
  if (!e.note.empty()) out["note"] = e.note;
  if (m.flip) out["flipAngle"] = round_half_up(m.flip->angle);
  return out;
}

// A linear search over the fixed style list that returns null when no style has the id.
const hinges::HingeStyle* find_style(std::string_view id) {
  for (const hinges::HingeStyle& style : hinges::kHingeStyles)
    if (style.id == id) return &style;
  return nullptr;
}

// ---- What the panels show for a record ---------------------------------------------------------

std::string sheet_count(int n) { return std::to_string(n) + (n == 1 ? " sheet" : " sheets"); }

// Rounds to one tenth of a percent. For example, 0.8734 gives 873.4, which rounds to 873, shown as
// "87.3 %".
std::string percent_of(double scale) { return format_number(round_half_up(scale * 1000) / 10) + " %"; }

// The design's outside size, as the sheet controls name it.
std::string design_size(const BoxParams& p) {
  // A cylinder is named by its diameter and a polygon by W × H; every other shape uses W × D × H.
  if (p.shape == Shape::Cyl) return "Ø" + format_number(p.dia) + " × " + format_number(p.H) + " mm";
  if (p.shape == Shape::Poly) return format_number(p.W) + " × " + format_number(p.H) + " mm";
  return format_number(p.W) + " × " + format_number(p.D) + " × " + format_number(p.H) + " mm";
}

// The sheet controls' status line, and the resize card while the design is resized to fit sheets.
// `design` is the record as the user made it; the arrangement may carry it scaled.
void add_sheet_status(Json& out, const Arranged& a, const BoxParams& design) {
  const model::FitMode mode = design.fit.mode;
  // The target is held between 1 and 20 sheets, whatever the record stores.
  const int target = std::clamp(design.fit.sheets, 1, 20);
  std::string status;
  // Without a layout, the status falls back to the one-sheet wording in every mode.
  if (mode == model::FitMode::off || !a.lay) {
    status = "Design size, parts in rows on one sheet.";
  } else if (mode == model::FitMode::automatic) {
    status = "Design size, nested on " + sheet_count(a.sheets) + "." + (a.fits ? "" : " A part is larger than the sheet.");
  } else if (!a.fits) {
    status = "Does not fit " + sheet_count(target) +
             " at any size this design can be built at. Use a larger sheet or more sheets.";
  } else {
    // A resized box is described by the arrangement's scaled size; a design-size box is described
    // by its own size.
    status = (a.scale < 1 ? "Resized to " + percent_of(a.scale) : std::string("Design size")) + " · " +
             design_size(a.params) + " · " + sheet_count(a.sheets);
  }
  out["sheetStatus"] = status;
  if (mode == model::FitMode::sheets) {
    std::string card = "Resized to fit " + sheet_count(target);
    // The percentage and the original size appear only when a scale that fits was found.
    if (a.fits) card += ": " + percent_of(a.scale) + " of the design size (" + design_size(design) + ")";
    out["resizeCard"] = card + ".";
  }
}

// What the editor shows for one arranged record: the layout, the checks, the bend figures, the
// file name and the hinge style the record matches. Nothing else: the page only draws.
Json editor_json(const Arranged& a, const BoxParams& design) {
  // The file name and T come from the arranged, possibly scaled, record. The form shows `design`,
  // the record as the user typed it.
  Json out{{"fileName", file_base_name(a.params)},
           {"T", micron(a.params.hinge.T)},
           {"issues", model::to_json(box_checks(a))},
           {"form", fields::form_json(box_fields(), design)}};
  // When no style matches the hinge, the answer holds null, not a missing key.
  const hinges::HingeStyle* style = hinges::current_hinge_style(hinge_of(a.params));
  out["hingeStyle"] = style ? Json(style->id) : Json(nullptr);
  if (a.model.ok()) out["bend"] = bend_json(a.model);
  else out["error"] = build_error_text(a.params, a.model.error);
  out["layout"] = lean_layout(a);
  out["sheetCount"] = a.sheets;
  out["fits"] = a.fits;
  out["scale"] = a.scale;
  add_sheet_status(out, a, design);
  // Faces and decoration need a built model, so a failed build omits them.
  if (a.model.ok()) {
    Json faces = Json::array();
    for (const BoxFace& f : box_faces(a.model)) faces.push_back(Json{{"id", f.face.id}, {"name", f.face.name}});
    out["faces"] = std::move(faces);
    if (!a.model.decor.empty()) out["decor"] = a.model.decor;
  }
  return out;
}

// ---- Picker rails and the hinge's own buttons ------------------------------------------------------

constexpr std::string_view kInk = "#2b3440";
constexpr std::string_view kCut = "#b4532a";
constexpr std::string_view kWood = "#ecdcc0";

// The fields a hinge style sets, as a change of the record.
Json style_change(const hinges::HingeStyle& style) {
  // The cut style is always set. The slit, bridge and pitch are set only when the style gives
  // them, so the record keeps its own values otherwise.
  Json change{{"cutStyle", hinges::cut_style_id(style.cutStyle)}};
  if (style.slit) change["slit"] = *style.slit;
  if (style.bridge) change["bridge"] = *style.bridge;
  if (style.pitch) change["pitch"] = *style.pitch;
  return change;
}

std::string svg_open(const geometry::Box& view, double stroke) {
  const std::string width = format_number(stroke);
  const SvgAttribute paint[] = {{"fill", "none"},
                                {"stroke", kInk},
                                {"stroke-width", width},
                                {"stroke-linejoin", "round"},
                                {"stroke-linecap", "round"}};
  // The paint attributes go on the root, so every path inherits no fill and the ink stroke unless
  // it sets its own.
  return svg_root({.view_x = view.min_x, .view_y = view.min_y, .view_w = view.width(), .view_h = view.height(),
                   .after = paint}) +
         "\n";
}

std::string fill_attribute(std::string_view colour) { return "fill=\"" + std::string(colour) + "\""; }
std::string stroke_attribute(std::string_view colour) { return "stroke=\"" + std::string(colour) + "\""; }

// When `bounds` is given, it grows by every point of the shape, so the caller can frame the
// drawing around all of its shapes.
void append_shape(std::string& out, const std::vector<Point>& points, bool closed, const std::string& attributes,
                 geometry::Box* bounds = nullptr) {
  std::string d;
  writers::append_path_data(d, points, closed);
  writers::append_path_line(out, d, attributes);
  if (bounds != nullptr)
    for (const Point& p : points) bounds->add(p);
}

// Used for any record that does not build, so pickers always get a valid SVG.
std::string empty_drawing() { return svg_root({.view_w = 1, .view_h = 1, .empty = true}) + "\n"; }

// The base plate seen from above: the outline the shape gives the box, with its tab slots.
std::string shape_rail(const BoxParams& p) {
  const Model m = compute_model(p);
  if (!m.ok() || m.plates.empty()) return empty_drawing();
  // The first plate is taken as the base.
  const Plate& base = m.plates.front();
  geometry::Box box = geometry::box_of(base.outline);
  // The margin is 4 % of the larger side, and the stroke is 1/60 of the framed larger side. For
  // example, a 140 × 90 plate gets a 5.6 mm margin, a 151.2 mm frame and a 2.52 stroke.
  const double margin = std::max(box.width(), box.height()) * 0.04;
  std::string body;
  append_shape(body, base.outline, true, fill_attribute(kWood));
  for (const Polygon& slot : base.slots) append_shape(body, slot, true, stroke_attribute(kCut));
  box.add(Point{box.min_x - margin, box.min_y - margin});
  box.add(Point{box.max_x + margin, box.max_y + margin});
  return svg_open(box, std::max(box.width(), box.height()) / 60) + body + "</svg>\n";
}

// The box seen from the front with its lid: base plate, the wall with its hinge at both corners, and
// the lid as this kind puts it on (a flip lid is seen from the side, opening about its hinge band).
std::string lid_rail(const BoxParams& p) {
  const Model m = compute_model(p);
  if (!m.ok()) return empty_drawing();
  const double T = p.hinge.T, H = p.H, gap = std::max(0.0, p.lidGap), over = std::max(0.0, p.lidOver);
  const bool side = p.lid == LidKind::Flip;
  // A flip lid is seen from the side, so the drawing spans the depth, except for polygons, which
  // span W. A cylinder always spans its diameter.
  const double S = p.shape == Shape::Cyl ? p.dia : (side && p.shape != Shape::Poly ? p.D : p.W);
  // The lift raises a removable lid or a cap above the box, so the gap between them shows.
  const double lift = 0.22 * H;
  geometry::Box bounds;
  std::string body;
  const std::string wood = fill_attribute(kWood);
  // By default the wall starts below a top plate that is T thick. An open box and a capped box
  // have no top plate, so their wall starts at 0.
  double wall_top = T;
  switch (p.lid) {
    case LidKind::Open:
      wall_top = 0;
      break;
    case LidKind::Fixed:
      append_shape(body, geometry::rectangle(-over, 0, S + 2 * over, T), true, wood, &bounds);
      break;
    case LidKind::Removable: {
      append_shape(body, geometry::rectangle(-over, -lift, S + 2 * over, T), true, wood, &bounds);
      // The lip is drawn only when the model actually made a "LID LIP" plate, so a box whose lip
      // was left out shows none.
      const bool lip = std::any_of(m.plates.begin(), m.plates.end(), [](const Plate& pl) { return pl.name == "LID LIP"; });
      if (lip) append_shape(body, geometry::rectangle(T + gap, T - lift, S - 2 * (T + gap), T), true, wood, &bounds);
      break;
    }
    case LidKind::Cap: {
      const double e = T + gap;
      // When the model has no cap, the drawing uses 40 % of H instead.
      const double capH = m.cap ? m.cap->H : 0.4 * H;
      wall_top = 0;
      append_shape(body, geometry::rectangle(-e, -lift, S + 2 * e, capH), true, wood, &bounds);
      // This line marks the cap's top thickness inside the cap's outline.
      append_shape(body, {{-e, -lift + T}, {S + e, -lift + T}}, false, {}, &bounds);
      break;
    }
    case LidKind::Flip: {
      const double band = m.flip ? m.flip->band : 4 * p.hinge.pitch;
      // The fixed strip is at most a third of the span. When `flipFixed` is unset, it is over + 2T
      // + 3.
      const double fixed = std::min(S / 3, p.flipFixed.value_or(over + 2 * T + 3));
      const Point pivot{S - fixed, 0};
      append_shape(body, geometry::rectangle(S - fixed, 0, fixed, T), true, wood, &bounds);
      const double turn = 28 * 3.14159265358979323846 / 180;  // y runs down: the free end rises
      const double c = std::cos(turn), s = std::sin(turn);
      // Rotates a point about the pivot at the inner end of the fixed strip.
      const auto turned = [&](Point q) {
        const double dx = q.x - pivot.x, dy = q.y - pivot.y;
        return Point{pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c};
      };
      std::vector<Point> plate;
      for (const Point& q : geometry::rectangle(-over, 0, S - fixed + over, T)) plate.push_back(turned(q));
      append_shape(body, plate, true, wood, &bounds);
      const int lines = 5;
      for (int k = 1; k <= lines; ++k) {
        // Five evenly spaced lines stand for the hinge band. They run to the left of the pivot,
        // across at most a third of the span.
        const double x = pivot.x - std::min(band, S / 3) * k / (lines + 1);
        append_shape(body, {turned({x, 0.15 * T}), turned({x, 0.85 * T})}, false, stroke_attribute(kCut));
      }
      break;
    }
  }
  // The wall runs from `wall_top` down to the base plate, which fills the last T of the height.
  append_shape(body, geometry::rectangle(0, wall_top, S, H - T - wall_top), true, {}, &bounds);
  append_shape(body, geometry::rectangle(0, H - T, S, T), true, wood, &bounds);
  // The hinge zones at both corners of the wall.
  const double R = std::clamp(m.R, 2.0, S / 2 - 1);
  // The radius is held between 2 and S/2 − 1. For example, R = 10 gives a step of 2 and lines at
  // 0.5, 2.5, … , 8.5: five at each corner.
  const double step = std::max(R / 5, 1.5);
  for (double x = 0.25 * step; x < R; x += step)
    for (double at : {x, S - x})
      append_shape(body, {{at, wall_top + 0.12 * H}, {at, H - T - 0.12 * H}}, false, stroke_attribute(kCut));
  const double margin = 0.04 * std::max(S, H);
  bounds.add(Point{bounds.min_x - margin, bounds.min_y - margin});
  bounds.add(Point{bounds.max_x + margin, bounds.max_y + margin});
  // The stroke is 1/70 of the larger of span and height.
  return svg_open(bounds, std::max(S, H) / 70) + body + "</svg>\n";
}

// A close-up of the record's bend test strip: a few millimetres of flat wall, then the hinge pattern
// running to the strip's top edge.
std::string strip_rail(BoxParams p) {
  // `p` is a copy, so the caller's record keeps its own test strip setting.
  p.testStrip = true;
  const Model m = compute_model(p);
  const auto test = std::find_if(m.walls.begin(), m.walls.end(), [](const WallPiece& w) { return w.part.test; });
  if (!m.ok() || test == m.walls.end()) return empty_drawing();
  std::string body;
  writers::append_path_line(body, hinges::outline_path(test->part, 0, 0), fill_attribute(kWood));
  const std::string cut = stroke_attribute(kCut);
  for (const std::string& d : hinges::wall_cut_paths(test->part, test->settings, test->division, 0, 0))
    writers::append_path_line(body, d, cut);
  // The view is fixed rather than taken from the strip's bounds, so every strip drawing shows the
  // same close-up window.
  geometry::Box view;
  view.add(Point{9, -1.5});
  view.add(Point{43, 22.5});
  return svg_open(view, 0.25) + body + "</svg>\n";
}

// The record a picker option shows: the defaults with that choice made as the editor makes it.
std::optional<BoxParams> rail_record(std::string_view rail, std::string_view value) {
  Json change;
  // Each rail accepts only its listed values. The pattern rail rejects "bone", and the variant
  // rail accepts any style id. Anything else gives nullopt, which the command reports as an
  // invalid choice.
  if (rail == "shape" && (value == "rect" || value == "cyl" || value == "pill" || value == "poly")) change["shape"] = value;
  else if (rail == "lid" && (value == "removable" || value == "flip" || value == "cap" || value == "fixed" || value == "open"))
    change["lid"] = value;
  else if (rail == "pattern" && hinges::parse_pattern(value) && value != "bone") change["pattern"] = value;
  else if (const hinges::HingeStyle* style = rail == "variant" ? find_style(value) : nullptr) change = style_change(*style);
  else return std::nullopt;
  // `edit_params` is the editor's own edit, so dependent fields change as they would after a click
  // in the editor.
  return edit_params(defaults(), change);
}

std::string rail_drawing(std::string_view rail, const BoxParams& p) {
  if (rail == "shape") return shape_rail(p);
  if (rail == "lid") return lid_rail(p);
  // The pattern and variant rails both show the test strip.
  return strip_rail(p);
}

// "Wave pattern, fine style. Ctrl+Z undoes it.": the pattern, the slotted style the lattice matches,
// and whether the cuts are single lines.
std::string shuffle_message(const hinges::HingeSettings& h) {
  std::string text;
  // When several entries share the pattern, the last one's button text is used.
  for (const hinges::PatternInfo& info : hinges::kHingePatterns)
    if (info.pattern == h.pattern) text = std::string(info.button) + " pattern";
  // The style is matched with slotted cuts, so the style name is independent of the cut style. A
  // match whose id is "line" is not named.
  hinges::HingeSettings slotted = h;
  slotted.cutStyle = hinges::CutStyle::Slot;
  if (const hinges::HingeStyle* style = hinges::current_hinge_style(slotted); style && style->id != "line") {
    std::string name(style->name);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
    text += ", " + name + " style";
  }
  if (!hinges::cuts_slots(h)) text += ", single-line cuts";
  return text + ". Ctrl+Z undoes it.";
}

// The locks a randomise request names; randomise_box ignores any that name no lockable field.
std::vector<std::string> locked_arg(const Args& args) {
  std::vector<std::string> locked;
  // A missing or non-array "locked" gives no locks. Entries that are not strings are skipped, and
  // at most 200 are kept.
  if (!args.has("locked") || !args.value("locked").is_array()) return locked;
  for (const Json& key : args.value("locked"))
    if (key.is_string() && locked.size() < 200) locked.push_back(key.get<std::string>());
  return locked;
}


}  // namespace

Json arranged_json(const Arranged& a) {
  Json out{{"params", to_json(a.params)}, {"result", model::to_json(a.result)}, {"fileName", file_base_name(a.params)}};
  if (a.model.ok()) {
    const Model& m = a.model;
    // The model's figures are sent unrounded, unlike the editor's `bend_json`.
    out["model"] = Json{{"R", m.R},
                        {"rN", m.r_n},
                        {"L", m.L},
                        {"hBody", m.h_body},
                        {"zoneLen", m.zone_len},
                        {"columns", m.cols.size()},
                        {"verdict", hinges::verdict_id(m.analysis.verdict)},
                        {"rMin", m.analysis.r_min},
                        {"ratio", m.analysis.ratio},
                        {"barW", m.analysis.bar_w}};
    // The flip block is added only for a flip lid.
    if (m.flip) out["model"]["flip"] = Json{{"angle", m.flip->angle}, {"band", m.flip->band}, {"from", m.flip->from}, {"to", m.flip->to}};
  }
  out["issues"] = model::to_json(box_checks(a));
  // A failed arrangement has no layout key, but it still reports its sheets, fits and scale.
  if (a.lay) out["layout"] = model::to_json(*a.lay);
  out["sheets"] = a.sheets;
  out["fits"] = a.fits;
  out["scale"] = a.scale;
  return out;
}

namespace {

// Where a command's build gets its fonts. The library outlives every call: each handler that builds
// holds it.
using ContextSource = std::function<BuildContext()>;

// The record, its build, checks, fixes, Randomise and the file.
void add_record_commands(commands::CommandTable& table, const ContextSource& context) {
  // The maker's own drawing for an ornament, from path data.
  table.add("ornament_own_art", [](const Args& args) -> CommandOutcome {
    // The name is optional and defaults to empty. An art that cannot be read becomes an "invalid"
    // error carrying the reader's own message.
    const hinges::OwnArtRead read = hinges::own_art_from_path(args.text("d"), args.has("name") ? args.text("name") : "");
    if (!read.own) return CommandError{"invalid", read.error, {}, {}, {}};
    return Json{{"name", read.own->name}, {"art", hinges::to_json(read.own->art)}};
  });
  table.add("hingebox_merge", [](const Args& args) -> CommandOutcome {
    // A missing "stored" record merges an empty object, giving the merged defaults.
    return to_json(merge_params(args.has("stored") ? args.value("stored") : Json::object()));
  });
  // Both commands answer with the same full arrangement JSON.
  table.add("hingebox_build", [context](const Args& args) -> CommandOutcome { return arranged_json(arrange_hinge(params_arg(args), context())); });
  table.add("hingebox_arrange", [context](const Args& args) -> CommandOutcome { return arranged_json(arrange_hinge(params_arg(args), context())); });
  table.add("hingebox_check", [context](const Args& args) -> CommandOutcome {
    return model::to_json(box_checks(arrange_hinge(params_arg(args), context())));
  });
  table.add("hingebox_fix", [context](const Args& args) -> CommandOutcome {
    const model::DesignParams params = to_design_params(params_arg(args));
    // The fix is looked up in a fresh check of the record. A code or fix id that is not offered
    // now fails with the "no longer applies" error.
    const auto fixed = model::apply_fix(params, params_checker(context())(params), args.text("code"), args.text("fix"));
    if (!fixed) return CommandError{"invalid", "That fix no longer applies to this box.", {}, {}, {}};
    return to_json(from_design_params(*fixed));
  });
  table.add("hingebox_autofix", [context](const Args& args) -> CommandOutcome {
    // Runs the same checker the fix command uses. `applied` reports what `auto_fix_all` changed.
    const model::AutoFixResult fixed = model::auto_fix_all(to_design_params(params_arg(args)), params_checker(context()));
    return Json{{"params", to_json(from_design_params(fixed.params))}, {"applied", fixed.applied}};
  });
  table.add("hingebox_randomise", [context](const Args& args) -> CommandOutcome {
    const std::vector<std::string> locked = locked_arg(args);
    // With no seed, the seed is 1, so the same record and locks randomise alike each time.
    const auto seed = static_cast<std::uint32_t>(args.has("seed") ? args.integer("seed") : 1);
    const RandomiseResult r = randomise_box(params_arg(args), locked, seed, context());
    return Json{{"params", to_json(r.params)}, {"message", r.message}, {"newIdea", r.new_idea}};
  });
  table.add("hingebox_export", [context](const Args& args) -> CommandOutcome {
    const std::optional<ExportRequest> request = generators::export_request_arg(args);
    // The request parser decides which formats and resolutions are accepted; this sentence only
    // reports its refusal.
    if (!request)
      return CommandError{"invalid", "Choose SVG, DXF, PDF, LightBurn, PNG or JPG, at 72, 150, 300 or 600 dpi.", {}, {}, {}};
    const writers::ExportBundle bundle = export_box(arrange_hinge(params_arg(args), context()), *request);
    if (bundle.error) return CommandError{"export", *bundle.error, {}, {}, {}};
    // The file bytes travel as base64 inside the JSON answer.
    return Json{{"name", bundle.file.name},
                {"data", model::base64_encode(bundle.file.data)},
                {"mime", bundle.file.mime},
                {"count", bundle.count},
                {"notes", bundle.notes}};
  });
  // The parts list as the export dialog saves it.
  table.add("hingebox_parts_list", [context](const Args& args) -> CommandOutcome {
    const Arranged a = arrange_hinge(params_arg(args), context());
    // Without a layout there is nothing to list, so the command fails with the shared arrangement
    // message.
    if (!a.lay) return CommandError{"export", kArrangeFailed, {}, {}, {}};
    std::vector<model::Part> parts;
    // Only items with `i` ≥ 0 are listed, each with its source part.
    for (const model::LayoutItem& item : a.lay->items)
      if (item.i >= 0) parts.push_back(item.pt.src);
    const hinges::HingeSettings& h = a.params.hinge;
    const catalogue::SheetMaterial* material = catalogue::find_material(h.material);
    // Uses the catalogue name when the material key is known, and the raw key otherwise. Ky falls
    // back to K when unset.
    const summary::SummaryMaterial summary_material{material ? std::string(material->name) : h.material, h.T, h.K,
                                                    h.Ky.value_or(h.K)};
    return Json{{"name", file_base_name(a.params) + "-parts.csv"},
                {"mime", "text/csv"},
                {"text", std::string(summary::kPartsListMark) + summary::parts_list_csv(parts, a.params.name, summary_material)}};
  });
  table.add("hingebox_edit", [](const Args& args) -> CommandOutcome {
    return to_json(edit_params(params_arg(args), args.object("change")));
  });
}

// The editor's own: one answer per change, the engine's lists and the hinge's buttons.
void add_editor_commands(commands::CommandTable& table, const ContextSource& context) {
  // One round trip per change: the change (with a picked material's fields) applied to the record,
  // then the record arranged. The edited record comes back only when there was a change.
  table.add("hingebox_update", [context](const Args& args) -> CommandOutcome {
    BoxParams p = params_arg(args);
    const bool changed = args.has("change");
    if (changed) {
      Json change = args.object("change");
      // The material object is merged only when the change itself sets the material, so a stray
      // material argument is ignored.
      if (args.has("material") && change.contains("material")) change = generators::with_material(change, args.object("material"));
      p = edit_params(p, change);
    }
    // The edited record is both arranged and shown in the form; the arrangement may carry a scaled
    // copy of it.
    Json out = editor_json(arrange_hinge(p, context()), p);
    if (changed) out["params"] = to_json(p);
    return out;
  });
  table.add("hingebox_choices", [](const Args&) -> CommandOutcome {
    Json patterns = Json::array(), styles = Json::array(), layers = Json::array(), materials = Json::array();
    for (const hinges::PatternInfo& info : hinges::kHingePatterns)
      patterns.push_back(Json{{"id", info.id}, {"name", info.button}, {"title", info.tooltip}});
    for (const hinges::HingeStyle& style : hinges::kHingeStyles)
      styles.push_back(Json{{"id", style.id}, {"name", style.name}, {"title", style.title}, {"change", style_change(style)}});
    for (const model::OutputLayer& layer : model::kExportLayers)
      layers.push_back(Json{{"key", layer.key}, {"name", layer.name}, {"color", layer.color}});
    for (const catalogue::SheetMaterial& material : catalogue::kMaterials)
      materials.push_back(Json{{"id", material.key}, {"name", material.name}});
    Json sheets = Json::array();
    for (const catalogue::SheetPreset& sheet : catalogue::kSheetPresets) {
      // Machine beds show their size in the name and get the "Machine bed" group. Paper sheets are
      // grouped as "Paper", and every other sheet as "Common".
      const bool bed = sheet.group == catalogue::SheetGroup::MachineBed;
      sheets.push_back(Json{{"id", sheet.id},
                            {"name", bed ? std::string(sheet.name) + " (" + format_number(sheet.w) + " × " +
                                               format_number(sheet.h) + " mm)"
                                         : std::string(sheet.name)},
                            {"w", sheet.w},
                            {"h", sheet.h},
                            {"group", bed ? "Machine bed" : sheet.group == catalogue::SheetGroup::Paper ? "Paper" : "Common"}});
    }
    return Json{{"patterns", std::move(patterns)}, {"styles", std::move(styles)}, {"layers", std::move(layers)},
                {"materials", std::move(materials)}, {"sheets", std::move(sheets)}, {"autoFitHelp", hinges::kAutoFitHelp},
                {"lockable", lockable_fields()}, {"machines", generators::machine_profiles_json()},
                {"fields", fields::field_descriptions(box_fields())}};
  });
  // "Auto-fit pattern to this corner": the lattice found is applied even when it is not safe.
  table.add("hingebox_fit_hinge", [](const Args& args) -> CommandOutcome {
    BoxParams p = params_arg(args);
    const Model m = compute_model(p);
    if (!m.ok()) return CommandError{"invalid", build_error_text(p, m.error), {}, {}, {}};
    const hinges::LatticeFit fit = hinges::auto_fit(p.hinge, m.h_body, m.r_n);
    // `fit.q` is applied whatever `fit.ok` says. The caller learns from "ok" and the message
    // whether the lattice is safe.
    p.hinge = hinges::with_fitted_lattice(p.hinge, fit.q);
    return Json{{"params", to_json(p)}, {"message", hinges::auto_fit_message(fit)}, {"ok", fit.ok}};
  });
  // "Randomise hinge pattern".
  table.add("hingebox_shuffle_hinge", [](const Args& args) -> CommandOutcome {
    BoxParams p = params_arg(args);
    // With no seed, the seed is 1, so an unseeded shuffle always gives the same hinge for the same
    // record.
    geometry::Mulberry32 random(static_cast<std::uint32_t>(args.has("seed") ? args.integer("seed") : 1));
    p.hinge = hinges::shuffle_hinge(p.hinge, {}, [&random] { return random.next(); });
    return Json{{"params", to_json(p)}, {"message", shuffle_message(p.hinge)}};
  });
  // The hinge panel's close-up of the pattern with its dimensions; null when no wall has two columns.
  table.add("hingebox_pattern_diagram", [](const Args& args) -> CommandOutcome {
    const Model m = compute_model(params_arg(args));
    if (!m.ok() || m.walls.empty()) return Json(nullptr);
    std::vector<hinges::WallPart> walls;
    for (const WallPiece& piece : m.walls) walls.push_back(piece.part);
    // Every wall's part is passed in, while the division and settings come from the first wall.
    // When the inspector gives no diagram, the answer is null.
    const auto diagram = hinges::inspector_svg(walls, m.walls.front().division, m.walls.front().settings);
    if (!diagram) return Json(nullptr);
    return Json{{"svg", diagram->svg}, {"width", micron(diagram->width)}};
  });
}

// Drawings, presets and standard sizes.
void add_gallery_commands(commands::CommandTable& table) {
  // Drawings are pure functions of their key, so each is drawn once per table.
  struct ThumbnailCache {
    std::mutex lock;
    // `std::less<>` allows lookup without building a new key string.
    std::map<std::string, std::string, std::less<>> svg;
  };
  // The cache is held by a `shared_ptr`, so every copy of the handler shares one map for as long
  // as the table keeps the handler.
  table.add("hingebox_rail", [cache = std::make_shared<ThumbnailCache>()](const Args& args) -> CommandOutcome {
    const std::string rail = args.text("rail"), value = args.text("value");
    const std::optional<BoxParams> record = rail_record(rail, value);
    if (!record) return CommandError{"invalid", "There is no such choice on the pickers above the canvas.", {}, {}, {}};
    const std::string key = rail + "-" + value;
    {
      const std::lock_guard<std::mutex> hold(cache->lock);
      // The lock is released before drawing, so other requests are not held up by a slow drawing.
      if (auto found = cache->svg.find(key); found != cache->svg.end()) return Json(found->second);
    }
    std::string svg = rail_drawing(rail, *record);  // drawn outside the lock
    const std::lock_guard<std::mutex> hold(cache->lock);
    // When two requests draw the same key at once, `try_emplace` keeps the first stored drawing,
    // and both get that one.
    return Json(cache->svg.try_emplace(key, std::move(svg)).first->second);
  });
  table.add("hingebox_preset_thumbnail", [cache = std::make_shared<ThumbnailCache>()](const Args& args) -> CommandOutcome {
    const std::string id = args.text("id");
    const HingePreset* preset = find_preset(id);
    // The id is checked before the cache, so unknown ids are never cached.
    if (preset == nullptr) return CommandError{"invalid", "There is no hinge box preset with that name.", {}, {}, {}};
    {
      const std::lock_guard<std::mutex> hold(cache->lock);
      if (auto found = cache->svg.find(id); found != cache->svg.end()) return Json(found->second);
    }
    std::string svg = preset_thumbnail(*preset);  // drawn outside the lock
    const std::lock_guard<std::mutex> hold(cache->lock);
    return Json(cache->svg.try_emplace(id, std::move(svg)).first->second);
  });
  // A stored record's drawing, for the project files screen.
  table.add("hingebox_thumbnail", [](const Args& args) -> CommandOutcome {
    // The stored record is merged like a project file's, so older records get every missing field
    // filled.
    return box_thumbnail(merge_params(args.has("params") ? args.value("params") : Json::object()));
  });
  table.add("hingebox_presets", [](const Args&) -> CommandOutcome {
    Json list = Json::array();
    for (const HingePreset& preset : hinge_presets()) list.push_back(preset_json(preset));
    return list;
  });
  table.add("hingebox_sizes", [](const Args&) -> CommandOutcome {
    Json list = Json::array();
    for (const StandardSize& s : standard_sizes())
      list.push_back(Json{{"group", s.group}, {"id", s.id}, {"name", s.name}, {"label", size_label(s)}});
    return list;
  });
  table.add("hingebox_apply_size", [](const Args& args) -> CommandOutcome {
    const StandardSize* size = find_size(args.text("id"));
    if (size == nullptr) return CommandError{"invalid", "There is no standard size with that name.", {}, {}, {}};
    // The size applies on top of the given record, not on the defaults alone.
    return to_json(apply_size(params_arg(args), *size));
  });
}

}  // namespace

void register_hingebox_commands(commands::CommandTable& table, std::shared_ptr<text::FontLibrary> fonts) {
  // The lambda holds the `shared_ptr`, so the library lives as long as any handler that builds.
  // Each call hands out a context pointing to it.
  const ContextSource context = [fonts] { return BuildContext{fonts.get()}; };
  add_record_commands(table, context);
  add_editor_commands(table, context);
  // Gallery drawings build without fonts.
  add_gallery_commands(table);
}

}  // namespace corvane::hingebox

/*
 * Turns a design's built parts into sheets laid out in one column. arrange_design checks the
 * settings, wraps the design's build in a BuildAt that validates, kerf-compensates, tags, mirrors
 * and copies the parts, and chooses a packer. arrange then packs at scale 1, or in "sheets" mode
 * lets fit_to_sheets search for the largest scale that fits, keeping each scale's build and
 * packing so none is repeated. sheet_issues reads the finished Arrangement for oversize, thin and
 * empty parts, and to_json writes it out.
 */
#include "studio/fabrication/arrange/arrange.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "studio/document/geometry/clipping.h"
#include "studio/document/numbers.h"

namespace corvane::arrange {

namespace {

// Caps the downward steps of 10 % that look for a first fitting scale. From a start of at most 1,
// the floor of 0.05 is reached in about 28 steps, well before this cap.
constexpr int kMaxFitTries = 60;
// At most this many distinct sources are checked for thin features, since each check runs a union,
// two offsets and a subtraction.
constexpr std::size_t kThinCheckedParts = 150;

// One scale's build and packing, kept so the chosen scale is not built and packed twice. built
// stays empty when the build failed, which leaves fit at its default of not fitting.
struct Evaluated {
  FitTry fit;
  std::optional<Built> built;
  Packing packing;
};

// Sum of the parts' bounding-box areas, which fit_to_sheets uses to guess a starting scale.
double box_area(const std::vector<model::CutPart>& parts) {
  double area = 0;
  for (const model::CutPart& part : parts) area += (part.bbox.x1 - part.bbox.x0) * (part.bbox.y1 - part.bbox.y0);
  return area;
}

// Example: index 0, count 3 and tag "Birch" on an oversize sheet give "Sheet 1 of 3 · Birch · part
// larger than the sheet". An empty tag adds nothing.
std::string sheet_label(std::size_t index, std::size_t count, const std::optional<std::string>& tag, bool oversize) {
  std::string label = "Sheet " + std::to_string(index + 1) + " of " + std::to_string(count);
  if (tag && !tag->empty()) label += " · " + *tag;
  if (oversize) label += " · part larger than the sheet";
  return label;
}

// Walks the whole JSON tree. Only floating-point numbers can be infinite or NaN, so integers,
// strings and other values pass.
bool has_non_finite(const Json& value) {
  if (value.is_number_float()) return !std::isfinite(value.get<double>());
  if (value.is_array() || value.is_object())
    return std::any_of(value.begin(), value.end(), [](const Json& v) { return has_non_finite(v); });
  return false;
}

// The outer ring needs at least three points, and every point of every ring kind must be finite.
// The outer ring is wrapped in a one-element list so the same check covers it.
bool valid_geometry(const model::Part& part) {
  if (part.outer.size() < 3) return false;
  auto finite = [](const std::vector<model::Polygon>& rings) {
    for (const auto& ring : rings)
      for (const auto& p : ring)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
  };
  return finite({part.outer}) && finite(part.holes) && finite(part.cuts) && finite(part.score) && finite(part.engrave);
}

// Example: six names give "a, b, c, d and 2 more". An empty list gives an empty string.
std::string names_text(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < 4; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > 4) text += " and " + std::to_string(names.size() - 4) + " more";
  return text;
}

// Nesting and issue ids are part indices written as text. An index past the parts gives null, and
// the callers skip it.
const model::CutPart* part_of(const Arrangement& arrangement, const std::string& index) {
  std::size_t i = static_cast<std::size_t>(std::stoul(index));
  return i < arrangement.parts.size() ? &arrangement.parts[i] : nullptr;
}

std::string shown_name(const model::CutPart& part) { return part.name.empty() ? part.id : part.name; }

// A part is thin where opening it (shrinking by m/2, growing back) takes away a piece above m².
bool is_thin(const model::CutPart& part, double m) {
  // Outline and inner rings are united with the even-odd rule, so inner rings become holes and the
  // solid is the material actually left.
  std::vector<model::Polygon> rings = part.outline;
  rings.insert(rings.end(), part.inner.begin(), part.inner.end());
  auto solid = geometry::unite(std::span<const model::Polygon>(rings), {geometry::FillRule::even_odd});
  // Shrinking by m/2 erases any band narrower than m, and growing back restores only what
  // survived. Example: with m = 2, a strip 1.5 mm wide vanishes at the shrink and does not return.
  auto opened = geometry::offset(geometry::offset(solid, -m / 2), m / 2);
  // What the opening took away are the thin bands. Pieces of at most m² (4 mm² for m = 2), such as
  // rounded-off corners, are ignored.
  for (const geometry::Region& piece : geometry::subtract(solid, opened))
    if (piece.area > m * m) return true;
  return false;
}

}  // namespace

FitSearch fit_to_sheets(const std::function<FitTry(double scale)>& evaluate, const PackSheet& sheet, int sheets,
                        double min, double max, double tol) {
  // Remembers each scale's result so evaluate runs once per scale. std::map keeps the returned
  // references valid as more entries are added.
  std::map<double, FitTry> tried;
  auto fits_at = [&](double scale) -> const FitTry& {
    auto found = tried.find(scale);
    if (found == tried.end()) found = tried.emplace(scale, evaluate(scale)).first;
    return found->second;
  };
  const FitTry& at_max = fits_at(max);
  if (at_max.fits) return {max, true};
  // Sheet area inside the margins, each side at least 1 mm. Example: one 600 × 400 sheet with 5 mm
  // margins gives 590 × 390 = 230100 mm².
  double usable = sheets * std::max(1.0, sheet.w - 2 * sheet.margin) * std::max(1.0, sheet.h - 2 * sheet.margin);
  // Scales the linear size so the boxes would cover about 70 % of that area, capped just below max
  // because max has already failed. Example: a box area of 460200 gives sqrt(0.7 · 230100 /
  // 460200) ≈ 0.59. Without a box area, as after a failed build, the guess is 0.9 × max.
  double guess = at_max.box_area && *at_max.box_area > 0
                     ? std::min(0.995 * max, max * std::sqrt(0.7 * usable / *at_max.box_area))
                     : 0.9 * max;
  double scale = std::max(min, guess);
  double upper = max;
  std::optional<double> lower;
  // Steps down 10 % at a time until a scale fits, and each failing scale becomes the new upper
  // bound. Reaching min without a fit ends the search.
  for (int tries = 0; tries < kMaxFitTries; ++tries) {
    if (fits_at(scale).fits) {
      lower = scale;
      break;
    }
    upper = scale;
    if (scale <= min) break;
    scale = std::max(min, scale * 0.9);
  }
  // No scale in [min, max] fits, so full size is reported as not fitting.
  if (!lower) return {max, false};
  // Narrows between the fitting lower bound and the failing upper bound by their geometric mean
  // until they are within tol. With tol 0.004 the answer is within 0.4 % of the smallest failing
  // scale tried.
  while (upper / *lower > 1 + tol) {
    double middle = std::sqrt(*lower * upper);
    if (fits_at(middle).fits)
      lower = middle;
    else
      upper = middle;
  }
  return {*lower, true};
}

Arrangement arrange(const BuildAt& build, const ArrangeOptions& options) {
  Arrangement arrangement;
  // The packer sees the bed height less the reserve. The reserve is added back to each placed
  // sheet's height below.
  PackSheet sheet{options.bedW, options.bedH - options.reserve, kSheetMargin, options.gap};
  // Without a packer, parts are packed by their boxes at all four right-angle turns.
  Packer pack = options.pack ? options.pack : box_packer({0, 90, 180, 270});
  // The target is held to 1..20 in every mode. Outside "sheets" mode, fits is recomputed from
  // tooBig alone after the pack, so there the target does not decide fitting.
  const int target = std::clamp(options.fit.sheets, 1, 20);
  std::map<double, Evaluated> evaluated;
  // Builds and packs each scale once. A scale fits when no part was too big and the sheets used
  // are at most the target. The std::map keeps the returned reference valid.
  auto evaluate = [&](double scale) -> Evaluated& {
    auto found = evaluated.find(scale);
    if (found != evaluated.end()) return found->second;
    Evaluated entry;
    entry.built = build(scale);
    if (entry.built) {
      entry.packing = pack(entry.built->parts, sheet);
      entry.fit.fits =
          entry.packing.result.tooBig.empty() && entry.packing.result.sheets.size() <= std::size_t(target);
      entry.fit.box_area = box_area(entry.built->parts);
    }
    return evaluated.emplace(scale, std::move(entry)).first->second;
  };

  double scale = 1;
  bool fits = true;
  if (options.fit.mode == model::FitMode::sheets) {
    // Uses the default bounds and tolerance: scales from 0.05 to 1, narrowed to within 0.4 %.
    FitSearch search = fit_to_sheets([&](double s) { return evaluate(s).fit; }, sheet, target);
    scale = search.scale;
    fits = search.fits;
  }
  // In "sheets" mode this finds the cached entry. Otherwise it is the only build, at scale 1.
  Evaluated& chosen = evaluate(scale);
  // A failed build returns an arrangement without a fit record, which arrange_design treats as
  // failure.
  if (!chosen.built) return arrangement;
  if (options.fit.mode != model::FitMode::sheets) fits = chosen.packing.result.tooBig.empty();

  arrangement.parts = chosen.built->parts;
  arrangement.out = chosen.built->out;
  const NestResult& result = chosen.packing.result;
  arrangement.tooBig = result.tooBig;
  arrangement.empty = result.empty;
  double y = 0;
  // Sheets stack downwards in one column at x 0. Example: a packed sheet 385 high with a reserve
  // of 15 is placed 400 high, and the next sheet starts 30 further down, at y 430.
  for (std::size_t s = 0; s < result.sheets.size(); ++s) {
    const NestSheet& nest_sheet = result.sheets[s];
    // A sheet beyond the packing's tags gets no tag.
    std::optional<std::string> tag = s < chosen.packing.tags.size() ? chosen.packing.tags[s] : std::nullopt;
    ArrangedSheet placed{0, y, nest_sheet.w, nest_sheet.h + options.reserve,
                         sheet_label(s, result.sheets.size(), tag, nest_sheet.oversize), nest_sheet.oversize};
    for (const NestItem& item : nest_sheet.items) {
      // Item ids index the built parts, and out-of-range ones are skipped.
      std::size_t index = static_cast<std::size_t>(std::stoul(item.id));
      if (index >= arrangement.parts.size()) continue;
      // The part is turned as it was packed, and the offset moves the turned box's low corner onto
      // the item's place. Example: item x 10 on a sheet at x 0 with bbox.x0 of -5 gives ox 15.
      model::CutPart turned = turn_cut_part(arrangement.parts[index], item.angle);
      double w = turned.bbox.x1 - turned.bbox.x0, h = turned.bbox.y1 - turned.bbox.y0;
      double ox = placed.x + item.x - turned.bbox.x0, oy = placed.y + item.y - turned.bbox.y0;
      arrangement.lay.items.push_back({std::move(turned), static_cast<int>(index), w, h, ox, oy});
    }
    // The layout is as wide as its widest sheet and ends at the bottom of the last sheet.
    arrangement.lay.width = std::max(arrangement.lay.width, placed.w);
    arrangement.lay.height = placed.y + placed.h;
    arrangement.lay.sheets.push_back({placed.x, placed.y, placed.w, placed.h, placed.label});
    arrangement.sheets.push_back(std::move(placed));
    y += nest_sheet.h + options.reserve + kSheetSpacing;
  }
  int used = static_cast<int>(result.sheets.size());
  // target holds the requested count only in "sheets" mode; otherwise it equals the count used.
  arrangement.fit = FitRecord{options.fit.mode, scale, used,
                              options.fit.mode == model::FitMode::sheets ? target : used, fits};
  return arrangement;
}

Arrangement arrange_design(const DesignSource& design, nesting::NestCache& cache) {
  const model::DesignParams& params = design.params;
  Arrangement failed;
  failed.params = params;
  const double thickness = params.number("T").value_or(3);
  const double kerf = params.number("K").value_or(0);
  const double bed_w = params.number("bedW").value_or(600);
  const double bed_h = params.number("bedH").value_or(400);
  const double gap = params.number("gap").value_or(2);
  // The negated comparisons also reject NaN. The bed must leave room inside both margins, so each
  // side must exceed 10 mm.
  if (has_non_finite(params.json()) || !(thickness > 0) || !(kerf >= 0) || !(bed_w > 2 * kSheetMargin) ||
      !(bed_h > 2 * kSheetMargin) || !(gap >= 0)) {
    failed.error = kInvalidSettings;
    return failed;
  }
  const model::SheetOptions sheet = params.sheet().value_or(model::SheetOptions{});
  const model::JobOptions job = params.job().value_or(model::JobOptions{});
  model::FitSettings fit = params.fit().value_or(model::FitSettings{});
  // A design that cannot scale cannot fit by resizing, so it falls back to the automatic mode
  // instead.
  if (fit.mode == model::FitMode::sheets && !design.can_scale) fit.mode = model::FitMode::automatic;

  // Holds the reason for the last failed build. It is reported when the arrangement ends without a
  // fit record.
  std::optional<std::string> build_error;
  BuildAt build = [&](double scale) -> std::optional<Built> {
    model::BuildResult out;
    try {
      // The design is built at the asked scale only when it can scale; otherwise it is always
      // built at 1.
      out = design.build(params, design.can_scale ? scale : 1);
    } catch (...) {
      build_error = kBuildFailed;
      return std::nullopt;
    }
    if (out.error) {
      build_error = *out.error;
      return std::nullopt;
    }
    // One invalid part rejects the whole build.
    for (const model::Part& part : out.parts)
      if (!valid_geometry(part)) {
        build_error = kInvalidGeometry;
        return std::nullopt;
      }
    // Parts are tagged only when materials are mixed: a second-material part, or more than one
    // distinct stock, where a missing stock counts as "". Example: parts with no stock and no
    // second material stay untagged.
    std::set<std::string> stocks;
    bool second = false;
    for (const model::Part& part : out.parts) {
      stocks.insert(part.stock.value_or(""));
      second = second || part.second_material;
    }
    bool tagged = second || stocks.size() > 1;
    auto [kx, ky] = kerf_of(kerf, sheet);
    std::vector<model::CutPart> parts;
    for (const model::Part& part : out.parts) {
      // Second-material parts use the design's own kerf when one is given. All other parts use the
      // sheet's kerf, split into x and y by kerf_of.
      bool second_kerf = part.second_material && design.second_kerf;
      model::CutPart cut = second_kerf ? cut_part(part, *design.second_kerf) : cut_part(part, kx, ky);
      // Tags are chosen in this order: the second material's label, the part's stock, then the
      // main material with its thickness.
      if (tagged) {
        if (part.second_material)
          cut.tag = design.second_label.value_or("Second material");
        else if (part.stock)
          cut.tag = *part.stock;
        else
          cut.tag = design.main_label.value_or("Main material " + format_number(thickness) + " mm");
      }
      // Mirroring happens after kerf and tagging, and before copying, so every copy is already
      // mirrored.
      if (job.mirror) cut = model::mirror_cut_part(cut);
      parts.push_back(std::move(cut));
    }
    // Copies are made last, from the finished cut parts.
    if (sheet.copies > 1) parts = copies_of(parts, sheet.copies);
    return Built{std::move(parts), std::move(out)};
  };

  std::vector<double> turns = nest_turns(sheet);
  // Outline nesting is given the design's tighter cache and a box packer with the same turns.
  Packer packer = sheet.nest == model::NestMode::outline ? outline_packer(cache, turns, box_packer(turns), design.tighter)
                                                        : box_packer(turns);
  ArrangeOptions options{bed_w, bed_h, gap, fit, by_material(packer), sheet.calibration ? kCalibrationReserve : 0};
  Arrangement arrangement;
  // An exception from packing leaves the arrangement without a fit record, so it is reported as
  // kBuildFailed.
  try {
    arrangement = arrange(build, options);
  } catch (...) {
    build_error = kBuildFailed;
  }
  if (!arrangement.fit) {
    // When no reason was recorded, as after a packing exception, the general sentence is used.
    failed.error = build_error.value_or(kBuildFailed);
    return failed;
  }
  arrangement.params = params;
  return arrangement;
}

std::vector<model::Issue> sheet_issues(const DesignSource& design, const Arrangement& arrangement) {
  std::vector<model::Issue> issues;
  // TOO_BIG is raised only when a fit record exists and says the design does not fit. It lists
  // every oversize part whose id resolves.
  if (arrangement.fit && !arrangement.fit->fits) {
    model::Issue issue{"TOO_BIG", model::IssueLevel::error, "A part is larger than the sheet.", {}, {}, {}};
    for (const std::string& id : arrangement.tooBig)
      if (const model::CutPart* part = part_of(arrangement, id)) issue.partIds.push_back(part->id);
    // Each of these fixes sets the fit mode together with one sheet.
    auto fit_to = [](const char* mode) {
      return [mode](const model::DesignParams& p) { return p.with("fit", Json{{"mode", mode}, {"sheets", 1}}); };
    };
    issue.fixes.push_back({"nest-sheets", "Nest on as many sheets as needed", true, fit_to("auto")});
    // Resizing is offered only for designs that can scale.
    if (design.can_scale) issue.fixes.push_back({"resize-1", "Resize to fit 1 sheet", false, fit_to("sheets")});
    // Raises the bed to at least 600 × 400 mm and never shrinks a larger one.
    issue.fixes.push_back({"sheet-600x400", "Use a 600 × 400 mm sheet", false, [](const model::DesignParams& p) {
                             double w = std::max(p.number("bedW").value_or(0), 600.0);
                             double h = std::max(p.number("bedH").value_or(0), 400.0);
                             return p.with("bedW", w).with("bedH", h);
                           }});
    issues.push_back(std::move(issue));
  }
  const model::SheetOptions sheet = design.params.sheet().value_or(model::SheetOptions{});
  // The sheet's minFeature takes precedence over the top-level one. If neither is set, m is 0 and
  // the check is skipped.
  double m = sheet.minFeature.value_or(design.params.number("minFeature").value_or(0));
  if (m > 0 && !arrangement.parts.empty()) {
    std::vector<std::string> names;
    std::set<std::string> sources;
    std::size_t checked = 0;
    for (const model::CutPart& part : arrangement.parts) {
      if (checked >= kThinCheckedParts) break;
      // Parts whose id holds '~' and parts whose source was already checked are skipped, so each
      // source is checked once.
      if (part.id.find('~') != std::string::npos || !sources.insert(part.src.id).second) continue;
      ++checked;
      if (is_thin(part, m)) names.push_back(shown_name(part));
    }
    if (!names.empty())
      issues.push_back({"THIN", model::IssueLevel::warn,
                        "Some features are narrower than the " + format_number(m) +
                            " mm your material holds: " + names_text(names) + ". They may break or burn away.",
                        {}, {}, {}});
  }
  if (!arrangement.empty.empty()) {
    model::Issue issue{"EMPTY_PART", model::IssueLevel::warn, "", {}, {}, {}};
    std::vector<std::string> names;
    for (const std::string& id : arrangement.empty)
      if (const model::CutPart* part = part_of(arrangement, id)) {
        names.push_back(shown_name(*part));
        issue.partIds.push_back(part->id);
      }
    // The message is built after the loop so it names only the parts that resolved.
    issue.message = "Some parts have no area to cut and are not on any sheet: " + names_text(names) + ".";
    issues.push_back(std::move(issue));
  }
  return issues;
}

Json to_json(const Arrangement& arrangement) {
  Json out{{"params", to_json(arrangement.params)}};
  // On error the result holds only the sentence, with an empty lay, sheets and fit, so the same
  // keys are always present.
  if (arrangement.error) {
    out["result"] = Json{{"error", *arrangement.error}};
    out["lay"] = Json::object();
    out["sheets"] = Json::array();
    out["fit"] = Json::object();
    return out;
  }
  Json parts = Json::array();
  for (const model::CutPart& part : arrangement.parts) parts.push_back(model::to_json(part));
  out["result"] = Json{{"parts", std::move(parts)}, {"out", model::to_json(arrangement.out)}};
  out["lay"] = model::to_json(arrangement.lay);
  Json sheets = Json::array();
  for (const ArrangedSheet& sheet : arrangement.sheets)
    sheets.push_back({{"x", sheet.x}, {"y", sheet.y}, {"w", sheet.w}, {"h", sheet.h}, {"label", sheet.label},
                      {"warn", sheet.warn}});
  out["sheets"] = std::move(sheets);
  // fit is left out when no record was made.
  if (arrangement.fit) {
    const FitRecord& fit = *arrangement.fit;
    const char* mode = fit.mode == model::FitMode::sheets ? "sheets" : fit.mode == model::FitMode::automatic ? "auto" : "off";
    out["fit"] = Json{{"mode", mode}, {"scale", fit.scale}, {"sheets", fit.sheets}, {"target", fit.target}, {"fits", fit.fits}};
  }
  out["tooBig"] = arrangement.tooBig;
  out["empty"] = arrangement.empty;
  return out;
}

}  // namespace corvane::arrange

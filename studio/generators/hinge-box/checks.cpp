/*
 * Turns an arranged hinge box into the issues the editor and the command line show, each with
 * fixes that edit the record. `box_checks` is the entry point: a failed build yields only the
 * BUILD issue, while a built box runs the bend, model-note, glyph, sheet, size, cut-path and
 * decoration checks, then sorts the issues by level. Each fix is an `Edit` on `BoxParams`, wrapped
 * by `fix` so that it can be applied to the generic design record. Many fixes are offered only
 * after trying them: the edited record is rebuilt, or fully re-arranged, and the fix appears only
 * if that attempt succeeds.
 */
#include "studio/generators/hinge-box/checks.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "studio/document/numbers.h"
#include "studio/document/text/marks.h"
#include "studio/generators/framework/pipeline.h"
#include "studio/generators/hinge-box/export.h"
#include "studio/hinges/ornaments/decorate.h"

namespace corvane::hingebox {
namespace {

using model::FitMode;
using model::Issue;
using model::IssueFix;
using model::IssueLevel;
using Edit = std::function<void(BoxParams&)>;

std::string num(double v) { return format_number(v); }
// The 1e-9 keeps an exact multiple from being pushed up a step by float noise. For example,
// ceil_to(3.0, 0.5) gives 3.0, while ceil_to(3.2, 0.5) gives ceil(6.4) × 0.5 = 3.5.
double ceil_to(double v, double step) { return std::ceil(v / step - 1e-9) * step; }
// Rounds to one decimal place, so 12.34 becomes 12.3. The bend messages use it.
double one_decimal(double v) { return round_half_up(v * 10) / 10; }

// The edit is captured by value, so the fix stays usable after this call returns. The fix converts
// the design record to `BoxParams`, applies the edit and converts the result back.
IssueFix fix(std::string id, std::string label, bool safe, Edit edit) {
  return {std::move(id), std::move(label), safe, [edit](const model::DesignParams& params) {
            BoxParams p = from_design_params(params);
            edit(p);
            return to_design_params(p);
          }};
}

// Works on a copy, so a candidate fix can be tried without touching the record being checked.
BoxParams edited(const BoxParams& p, const Edit& edit) {
  BoxParams q = p;
  edit(q);
  return q;
}

// Each call runs a full model build, so every fix that is checked this way costs one build.
bool builds(const BoxParams& p) { return compute_model(p).ok(); }
bool bends_safely(const BoxParams& p) {
  const Model m = compute_model(p);
  // A box that fails to build never counts as bending safely.
  return m.ok() && m.analysis.verdict == hinges::Verdict::Ok;
}

Edit auto_fit_edit(const Model& m) {
  // Only the model's needed radius and body height are captured, not the model itself. When the
  // auto-fit finds no lattice, the edit leaves the hinge unchanged.
  return [r_n = m.r_n, h_body = m.h_body](BoxParams& q) {
    const hinges::LatticeFit fit = hinges::auto_fit(q.hinge, h_body, r_n);
    if (fit.ok) q.hinge = hinges::with_fitted_lattice(q.hinge, fit.q);
  };
}

// The fixes of a hinge the engine refused, by why it refused it.
void hinge_fixes(const BoxParams& p, hinges::HingeError error, std::vector<IssueFix>& fixes) {
  const hinges::HingeSettings& h = p.hinge;
  if (error == hinges::HingeError::spacing_too_tight) {
    // The pitch is the cut width plus 1 mm, rounded up to a 0.05 step. For example, a cut width of
    // 1.23 gives 2.23, which rounds up to 2.25.
    const double pitch = ceil_to(hinges::cut_width(h) + 1, 0.05);
    fixes.push_back(fix("spacing", "Spacing " + num(pitch) + " mm", true, [pitch](BoxParams& q) { q.hinge.pitch = pitch; }));
  } else if (error == hinges::HingeError::honeycomb_walls_thin) {
    // For example, K = 0.2 with pitch 2.5 gives max(0.8, 4.0) = 4.0.
    const double cell = std::max(h.K + 0.6, 2 * h.pitch - 1);
    fixes.push_back(fix("cell-width", "Cell width " + num(cell) + " mm", true, [cell](BoxParams& q) { q.hinge.slotW = cell; }));
  }
}

// The BUILD issue with the fixes chosen by the failure's code.
Issue build_issue(const BoxParams& p, const Model& m) {
  Issue issue{"BUILD", IssueLevel::error, build_error_text(p, m.error), {}, {}, {}};
  auto& fixes = issue.fixes;
  const hinges::HingeSettings& h = p.hinge;
  const BuildError error = m.error.code;
  if (error == BuildError::hinge) {
    hinge_fixes(p, m.hinge_error, fixes);
  } else if (error == BuildError::radius_too_small) {
    // The smallest half-millimetre radius that is at least T + 1. For example, T = 3 gives 4.0.
    const double r = ceil_to(h.T + 1, 0.5);
    fixes.push_back(fix("radius", "Radius " + num(r) + " mm", true, [r](BoxParams& q) { q.R = r; }));
  } else if (error == BuildError::flip_too_narrow) {
    // Resetting the band only helps when the record fixes a band or a fixed part itself.
    if (p.flipBand || p.flipFixed)
      fixes.push_back(fix("auto-band", "Automatic hinge band", true, [](BoxParams& q) {
        q.flipBand.reset();
        q.flipFixed.reset();
      }));
    // A hinge on the back or the front moves to the left; a hinge on any other side moves to the
    // back. The fix is offered only if the box then builds.
    const Side other = (p.flipSide == Side::Back || p.flipSide == Side::Front) ? Side::Left : Side::Back;
    const Edit side = [other](BoxParams& q) { q.flipSide = other; };
    if (builds(edited(p, side)))
      fixes.push_back(fix("hinge-side", std::string("Hinge on the ") + std::string(side_id(other)), false, side));
  } else if (error == BuildError::cap_too_tall) {
    fixes.push_back(fix("auto-cap", "Automatic cap height", true, [](BoxParams& q) { q.capH.reset(); }));
  } else if (error == BuildError::radius_too_large) {
    // This is floor(min(W, D)) / 2, the largest half-millimetre radius that fits both sides. For
    // example, W = 140 and D = 9.3 give floor(9.3) / 2 = 4.5.
    const double r = std::floor(std::min(p.W, p.D) / 2 * 2) / 2;
    // The same floor as the radius_too_small fix, so this fix never proposes a radius that would
    // fail the other way.
    if (r >= h.T + 1) fixes.push_back(fix("set-radius", "Set radius to " + num(r) + " mm", false, [r](BoxParams& q) { q.R = r; }));
    // The sides that are shorter than twice the radius get grown to exactly 2R. The label names
    // whichever of them is affected.
    const bool w = p.W < 2 * p.R, d = p.D < 2 * p.R;
    const double size = 2 * p.R;
    const std::string which = w && d ? "width and depth" : (w ? "width" : "depth");
    fixes.push_back(fix("set-size", "Set " + which + " to " + num(size) + " mm", false, [w, d, size](BoxParams& q) {
      if (w) q.W = size;
      if (d) q.D = size;
    }));
  }
  return issue;
}

void bend_issues(const BoxParams& p, const Model& m, std::vector<Issue>& out) {
  const hinges::BendEstimate& a = m.analysis;
  if (a.verdict != hinges::Verdict::Ok) {
    // A BEND issue is an error only for the Err verdict; any other verdict that is not Ok gives a
    // warning.
    const bool err = a.verdict == hinges::Verdict::Err;
    Issue issue{"BEND", err ? IssueLevel::error : IssueLevel::warn,
                err ? "Likely to crack: the corners need R " + num(one_decimal(m.r_n)) + " mm but this hinge reaches about R " +
                          num(one_decimal(a.r_min)) + " mm."
                    : "Tight bend: the corners need R " + num(one_decimal(m.r_n)) + " mm, close to the hinge limit of about R " +
                          num(one_decimal(a.r_min)) + " mm.",
                {}, {}, {}};
    // The auto-fit is run once here to decide whether to offer the fix. The fix itself runs it
    // again on the record it is applied to.
    const hinges::LatticeFit fit = hinges::auto_fit(p.hinge, m.h_body, m.r_n);
    if (fit.ok) issue.fixes.push_back(fix("auto-fit", "Auto-fit the hinge", true, auto_fit_edit(m)));
    const Edit serpentine = [](BoxParams& q) { q.hinge.pattern = hinges::HingePattern::Serpentine; };
    // Offered only when the box, rebuilt with Serpentine, reaches an Ok verdict.
    if (p.hinge.pattern != hinges::HingePattern::Serpentine && bends_safely(edited(p, serpentine)))
      issue.fixes.push_back(fix("serpentine", "Use Serpentine", false, serpentine));
    // A larger radius is suggested only when auto-fit failed, and only for rectangular and polygon
    // boxes.
    if (!fit.ok && (p.shape == Shape::Rect || p.shape == Shape::Poly)) {
      // The radius is 1.3 × r_min plus half the thickness, rounded up to a half millimetre. For
      // example, r_min = 10 and T = 3 give 14.5. It is offered only if the box then bends safely.
      const double r = ceil_to(1.3 * a.r_min + p.hinge.T / 2, 0.5);
      const Edit radius = [r](BoxParams& q) { q.R = r; };
      if (bends_safely(edited(p, radius))) issue.fixes.push_back(fix("bend-radius", "Radius " + num(r) + " mm", false, radius));
    }
    out.push_back(std::move(issue));
  }
  // A ratio above 3 is reported as info, and its auto-fit fix is not marked safe.
  if (a.ratio > 3)
    out.push_back({"FLEXIBLE", IssueLevel::info,
                   "The hinge is far more flexible than these corners need, so the wall is weaker than it could be.",
                   {fix("stiffer", "Make it stiffer (Auto-fit)", false, auto_fit_edit(m))}, {}, {}});
  if (a.bar_w < 0.9)
    out.push_back({"WEAK_BARS", IssueLevel::warn, "Torsion bars are under 0.9 mm wide and may char or snap.",
                   {fix("auto-fit", "Auto-fit the hinge", true, auto_fit_edit(m))}, {}, {}});
}

bool has_tag(const Model& m, NoteTag tag) {
  return std::any_of(m.issues.begin(), m.issues.end(), [tag](const ModelNote& n) { return n.tag == tag; });
}

void model_issues(const BoxParams& p, const Model& m, std::vector<Issue>& out) {
  if (has_tag(m, NoteTag::NoLip) && (p.shape == Shape::Rect || p.shape == Shape::Poly)) {
    // The radius that leaves room for a lip: T + lidGap + 1, rounded up to a half millimetre. For
    // example, T = 3 and lidGap = 0.2 give 4.2, which becomes 4.5.
    const double r = ceil_to(p.hinge.T + p.lidGap + 1, 0.5);
    out.push_back({"NO_LIP", IssueLevel::warn, "The corner radius is too small for a lid lip, so the lip was left out.",
                   {fix("lip-radius", "Radius " + num(r) + " mm", true, [r](BoxParams& q) { q.R = r; })}, {}, {}});
  }
  if (m.flip && m.flip->angle < 90) {
    Issue issue{"FLIP_ANGLE", IssueLevel::warn,
                "The flip lid opens only about " + num(round_half_up(m.flip->angle)) +
                    "° before its hinge band is bent to its limit.",
                {}, {}, {}};
    // `band_set` comes from the model. Resetting `flipBand` hands the band back to the automatic
    // choice.
    if (m.flip->band_set) issue.fixes.push_back(fix("auto-band", "Automatic hinge band", true, [](BoxParams& q) { q.flipBand.reset(); }));
    // A fixed set of slit, bridge and pitch values. It is offered only when the rebuilt box opens
    // to at least 90° without an Err verdict.
    const Edit flexible = [](BoxParams& q) {
      q.hinge.slit = 40;
      q.hinge.bridge = 2;
      q.hinge.pitch = 2.5;
    };
    const Model tried = compute_model(edited(p, flexible));
    if (tried.ok() && tried.flip && tried.flip->angle >= 90 && tried.analysis.verdict != hinges::Verdict::Err)
      issue.fixes.push_back(fix("flexible-style", "Flexible hinge style", false, flexible));
    out.push_back(std::move(issue));
  }
  if (has_tag(m, NoteTag::NoTabs)) {
    Issue issue{"NO_TABS", IssueLevel::warn, "No flat side is long enough for a tab, so the wall must be glued in place.",
                {}, {}, {}};
    // Tries 70 %, 50 % and then 35 % of the tab width, never going below 4 mm. The first width
    // that gives any core edge at least one tab becomes the only fix; if none does, the issue has
    // no fix. For example, tabW = 10 tries 7 first.
    for (double f : {0.7, 0.5, 0.35}) {
      const double w = std::max(4.0, round_to_micron(f * p.tabW));
      const bool some = std::any_of(m.core.edges.begin(), m.core.edges.end(),
                                    [&](const CoreEdge& e) { return hinges::tab_count(e.len, w, e.seam) > 0; });
      if (some) {
        issue.fixes.push_back(fix("tabs", "Tabs " + num(w) + " mm wide", true, [w](BoxParams& q) { q.tabW = w; }));
        break;
      }
    }
    out.push_back(std::move(issue));
  }
  // Notes without a tag have no check of their own, so each one passes through as a NOTE at the
  // level the model gave it.
  for (const ModelNote& n : m.issues) {
    if (n.tag != NoteTag::None) continue;
    out.push_back({"NOTE", n.level, n.text, {}, {}, {}});
  }
}

}  // namespace

std::string build_error_text(const BoxParams& p, const BuildStatus& error) {
  // Only radius_too_large is reworded, so that it can name the sides at fault. Every other error
  // keeps the model's own message.
  if (error.code != BuildError::radius_too_large) return error.message;
  const bool w = p.W < 2 * p.R, d = p.D < 2 * p.R;
  std::string subject;
  if (w) subject = "width (" + num(p.W) + " mm)";
  if (d) subject += (w ? " and depth (" : "depth (") + num(p.D) + " mm)";
  const bool both = w && d;
  // For example, with W = 20, D = 30, R = 12 and T = 3, only the width is short: "The width (20
  // mm) is less than twice the 12 mm corner radius. Make it at least 24 mm, or lower the radius to
  // 10 mm or less."
  std::string text = "The " + subject + (both ? " are" : " is") + " less than twice the " + num(p.R) +
                     " mm corner radius. Make " + (both ? "them" : "it") + " at least " + num(2 * p.R) + " mm";
  const double r = std::floor(std::min(p.W, p.D) / 2 * 2) / 2;
  if (r >= p.hinge.T + 1) text += ", or lower the radius to " + num(r) + " mm or less";
  return text + ".";
}

std::optional<Issue> too_big_issue(const Arranged& a) {
  if (!a.model.ok() || a.fits) return std::nullopt;
  const BoxParams& p = a.params;
  // The message names the bed only when fitting is off; every fitting mode names the sheets.
  const bool bed = p.fit.mode == FitMode::off;
  Issue issue{"TOO_BIG", IssueLevel::warn,
              std::string("The parts do not fit the ") + (bed ? "bed" : "sheets") + " (" + num(p.bedW) + " × " +
                  num(p.bedH) + " mm).",
              {}, {}, {}};
  struct Candidate {
    std::string id, label;
    bool safe;
    Edit edit;
  };
  std::vector<Candidate> candidates;
  // Turning a square bed would change nothing, so the option is not offered then.
  if (p.bedW != p.bedH)
    candidates.push_back({"turn", "Turn the sheet", true, [](BoxParams& q) { std::swap(q.bedW, q.bedH); }});
  const bool split = p.split == 2;
  if (!split) candidates.push_back({"two-halves", "Wall in two halves", true, [](BoxParams& q) { q.split = 2; }});
  if (p.fit.mode != FitMode::automatic)
    candidates.push_back({"auto-sheets", "Use as many sheets as needed", true, [](BoxParams& q) { q.fit = {FitMode::automatic, 1}; }});
  if (!split)
    candidates.push_back({"two-halves-auto", "Two halves on as many sheets as needed", true, [](BoxParams& q) {
                            q.split = 2;
                            q.fit = {FitMode::automatic, 1};
                          }});
  // For each of 1 to 4 sheets, a resize is offered, plus a two-halves resize when the wall is not
  // split yet. The fitting the record already uses is skipped.
  for (int n = 1; n <= 4; ++n) {
    const std::string sheets = std::to_string(n) + (n == 1 ? " sheet" : " sheets");
    if (!(p.fit.mode == FitMode::sheets && p.fit.sheets == n))
      candidates.push_back({"resize-" + std::to_string(n), "Resize to fit " + sheets, false,
                            [n](BoxParams& q) { q.fit = {FitMode::sheets, n}; }});
    if (!split)
      candidates.push_back({"two-halves-resize-" + std::to_string(n), "Two halves, resized to fit " + sheets, false,
                            [n](BoxParams& q) {
                              q.split = 2;
                              q.fit = {FitMode::sheets, n};
                            }});
  }
  // The record as the user holds it: a fitted box's params are scaled copies.
  for (const Candidate& c : candidates) {
    // Candidates are tried in list order, and the first two that build and fit become the fixes.
    // Each try runs a full arrangement, so the list order sets both the fixes offered and the
    // cost.
    if (issue.fixes.size() == 2) break;
    const Arranged tried = arrange_hinge(edited(p, c.edit));
    if (tried.model.ok() && tried.fits) issue.fixes.push_back(fix(c.id, c.label, c.safe, c.edit));
  }
  return issue;
}

std::vector<Issue> box_checks(const Arranged& a) {
  std::vector<Issue> out;
  const BoxParams& p = a.params;
  if (!a.model.ok()) {
    // A failed build gives BUILD alone, because the other checks need a model.
    out.push_back(build_issue(p, a.model));
    return out;
  }
  bend_issues(p, a.model, out);
  model_issues(p, a.model, out);
  if (auto missing = text::missing_glyphs_issue(a.model.base_text_missing, p.baseTextFont, a.model.base_text_cover,
                                                  "baseTextFont"))
    out.push_back(std::move(*missing));
  // Reported only in automatic mode, where more than one sheet is a full-size result rather than a
  // failure.
  if (p.fit.mode == FitMode::automatic && a.sheets > 1)
    out.push_back({"TOO_MANY_SHEETS", IssueLevel::info,
                   "At full size the parts need " + std::to_string(a.sheets) + " sheets.",
                   {fix("shrink-1", "Shrink to fit 1 sheet", false, [](BoxParams& q) { q.fit = {FitMode::sheets, 1}; })}, {}, {}});
  if (auto big = too_big_issue(a)) out.push_back(std::move(*big));
  writers::RepairCounts removed;
  // The drawing is made only to fill `removed`, so the cut-path check can report what the clean-up
  // took out.
  if (p.repair) box_drawing(a, &removed);
  if (a.lay)
    for (Issue& issue : generators::cut_path_issues(
             *a.lay, p.hinge.minFeature, p.repair ? &removed : nullptr,
             fix("repair", "Clean up the cut paths", true, [](BoxParams& q) { q.repair = true; }),
             fix("keep-paths", "Keep the paths as built", false, [](BoxParams& q) { q.repair = false; })))
      out.push_back(std::move(issue));
  for (Issue& issue : hinges::decor_issues(a.model.decor)) out.push_back(std::move(issue));
  // Every check above appends in its own order; the final sort by level decides the order shown.
  return model::sorted_by_level(std::move(out));
}

// The empty context builds without fonts.
std::vector<Issue> check_params(const model::DesignParams& params) { return params_checker({})(params); }

model::Checker params_checker(const BuildContext& context) {
  // The context is captured by value. Each call re-arranges the record from scratch, so the
  // checker can run again after every fix.
  return [context](const model::DesignParams& params) { return box_checks(arrange_hinge(from_design_params(params), context)); };
}

}  // namespace corvane::hingebox

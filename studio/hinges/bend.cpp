/*
 * Estimates how tightly a cut lattice lets a wall bend, searches lattice candidates for the
 * stiffest one that still reaches a radius, and turns the results into notes and sentences.
 * bend_analysis works out the torsion bar width and length for each pattern, then derives r_min
 * and the ratio that sets the verdict. auto_fit runs every grid candidate through bend_analysis
 * and keeps one, and with_fitted_lattice copies the chosen fields back into the user's settings.
 * hinge_notes and the text functions only read settings and an estimate that has already been
 * made.
 */
#include "studio/hinges/bend.h"

#include <algorithm>
#include <cmath>

#include "studio/document/numbers.h"
#include "studio/hinges/lattice.h"

namespace corvane::hinges {
namespace {

// The lattice fields a candidate varies, on the 0.001 mm grid of every candidate length.
std::vector<double> grid_values(double from, double to, double step) {
  // Values run from, from+step, from+2·step and so on up to to, each rounded to the micron.
  // Multiplying k by step, instead of adding step again and again, keeps rounding error from
  // building up. The 1e-9 slack lets to itself be included: from 1, to 1.1, step 0.05 gives 1,
  // 1.05 and 1.1. The result is empty if from is above to.
  std::vector<double> values;
  // A step of zero, a negative step or NaN would never end the loop, so these give no values. The
  // same goes for infinite bounds.
  if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to)) return values;
  for (int k = 0;; ++k) {
    const double value = from + k * step;
    if (value > to + 1e-9) break;
    values.push_back(round_to_micron(value));
  }
  return values;
}

bool is_acrylic(const std::string& material) {
  // Only these four material ids count as acrylic for the cracking note.
  return material == "acr2" || material == "acr3" || material == "acr5" || material == "mirror3";
}

// The end of the bar-width warning sentence, naming the feature to narrow for this pattern.
std::string bar_note_ending(const HingeSettings& s) {
  if (s.pattern == HingePattern::Honeycomb) return " or narrow the cells.";
  if (cuts_slots(s)) return " or narrow the slots.";
  return ".";
}

}  // namespace

std::string_view verdict_id(Verdict verdict) {
  switch (verdict) {
    case Verdict::Ok: return "ok";
    case Verdict::Warn: return "warn";
    case Verdict::Err: return "err";
  }
  // Reached only for a value outside the enum, which is reported as an error.
  return "err";
}

BendEstimate bend_analysis(const HingeSettings& settings, double Lc, double r) {
  // honey_lattice depends only on cell width and spacing, so applying it again is harmless.
  const HingeSettings s = honey_lattice(settings);
  // Splits the column length Lc into n slits of length Lp each, given the slit and bridge
  // settings.
  const HingeDivision division = hinge_segments(Lc, s.slit, s.bridge);
  BendEstimate estimate;
  // A bar is never counted as wider than the material is thick.
  estimate.bar_w = std::min(bar_width(s), s.T);
  // The bar length depends on the pattern. Wave bars are lengthened by 12 %. The 0.1 floor keeps
  // bar_len from reaching zero, so the division for r_min below never divides by zero because of
  // it.
  switch (s.pattern) {
    case HingePattern::Serpentine: estimate.bar_len = std::max(0.1, (Lc - 2 * s.bridge) / 2); break;
    case HingePattern::Honeycomb: estimate.bar_len = std::max(0.1, division.Lp / 2); break;
    case HingePattern::Wave: estimate.bar_len = std::max(0.1, (division.Lp - s.bridge) / 2) * 1.12; break;
    default: estimate.bar_len = std::max(0.1, (division.Lp - s.bridge) / 2); break;
  }
  const MaterialStrain strain = material_strain(s);
  if (strain.fallback) {
    estimate.note = "The material's bend strain (gamma) must be above 0, so the estimate uses the generic " +
                    format_number(strain.gamma) + ".";
  }
  estimate.gamma = strain.gamma;
  // Relief patterns count 10 % more strain, which lowers their r_min.
  const double gamma = s.pattern == HingePattern::Relief ? strain.gamma * 1.1 : strain.gamma;
  // Example: pitch 3, bar_w 1, gamma 0.05 and bar_len 10 give r_min = 3 / (1.2 · 0.05 · 10) = 5. A
  // radius of 7 gives a ratio of 1.4 (Ok), 5.5 gives 1.1 (Warn) and 4 gives 0.8 (Err).
  estimate.r_min = s.pitch * estimate.bar_w / (1.2 * gamma * estimate.bar_len);
  // A bar of no width holds nothing together: that is a failure, never an endless bend.
  estimate.ratio = estimate.r_min > 0 ? r / estimate.r_min : 0;
  estimate.verdict = estimate.ratio >= 1.25 ? Verdict::Ok : estimate.ratio >= 1 ? Verdict::Warn : Verdict::Err;
  const bool serpentine = s.pattern == HingePattern::Serpentine;
  // Serpentine has one continuous slit per column, Lc less one bridge long. The other patterns
  // report the divided slit length and count.
  estimate.Lp = serpentine ? Lc - s.bridge : division.Lp;
  estimate.n_seg = serpentine ? 1 : division.n;
  return estimate;
}

LatticeFit auto_fit(const HingeSettings& settings, double Lc, double r) {
  // The two results are kept apart, so that a safe candidate always beats one that is merely more
  // flexible.
  std::optional<LatticeFit> best;       // stiffest safe candidate
  std::optional<LatticeFit> flexible;   // smallest r_min, when nothing is safe
  auto consider = [&](const HingeSettings& q) {
    const BendEstimate a = bend_analysis(q, Lc, r);
    // A candidate is safe when its r_min, raised by the 1.3 margin, still fits within r. The 1e-9
    // allows for rounding at the boundary.
    if (a.r_min * kFitMargin <= r + 1e-9) {
      // Larger r_min is stiffer; within 0.3 mm the wider spacing wins (fewer cuts). The result depends
      // on the order the candidates come in, which the loops below fix.
      if (!best || a.r_min > best->a.r_min + 1e-6 ||
          (std::abs(a.r_min - best->a.r_min) <= 0.3 && q.pitch > best->q.pitch)) {
        best = LatticeFit{true, q, a};
      }
    }
    // Every candidate competes here, safe or not. The first candidate with the smallest r_min is
    // kept.
    if (!flexible || a.r_min < flexible->a.r_min) flexible = LatticeFit{false, q, a};
  };

  const double T = settings.T;
  // Each lattice dimension is searched in steps of 5 % of the thickness. A thickness of zero or
  // less makes the step zero or negative, which empties the grids.
  const double step = 0.05 * T;
  // Candidate order: pitch outermost, then bridge (honeycomb: cell wall), then slit innermost, each
  // rising from its smallest value.
  if (settings.pattern == HingePattern::Honeycomb) {
    // The thinnest cell wall tried is the largest of 0.9, 35 % of T and the material's minimum
    // feature.
    const double m = std::max({0.9, 0.35 * T, settings.minFeature});
    for (double pitch : grid_values(std::max(0.45 * T, (settings.K + 0.6 + m) / 2), 1.5 * T + m, step)) {
      for (double wall : grid_values(m, std::max(m, T), step)) {
        HingeSettings q = settings;
        q.pitch = pitch;
        // The cell width follows from the pitch and the wall: pitch 2 and wall 1 give a width of
        // 3.
        q.slotW = round_to_micron(2 * pitch - wall);
        // Cells narrower than the kerf plus 0.6 are not tried.
        if (q.slotW < settings.K + 0.6) continue;
        q = honey_lattice(q);
        // A column must fit two bridges plus 6 to take the candidate.
        if (Lc < 2 * q.bridge + 6) continue;
        consider(q);
      }
    }
  } else {
    // Unlike honeycomb, these patterns do not raise the minimum bar to the material's minimum
    // feature.
    const double m = std::max(0.9, 0.35 * T);
    const double cut = cut_width(settings);
    const bool serpentine = settings.pattern == HingePattern::Serpentine;
    // The upper bound is never below the lower one, because cut + m + 0.5 exceeds cut + m and
    // 1.05·T exceeds 0.45·T. So the pitch grid has values whenever the step is positive.
    for (double pitch : grid_values(std::max(cut + m, 0.45 * T), std::max(1.05 * T, cut + m + 0.5), step)) {
      // Bridges step by an eighth of T. The range is empty when T is under 1.6, because the lowest
      // bridge tried is at least 2.
      for (double bridge : grid_values(std::max(2.0, 0.75 * T), 1.25 * T, 0.125 * T)) {
        // Serpentine keeps the user's slit. The other patterns try slits in 1 mm steps from
        // max(10, 4·bridge) up to Lc minus one bridge, which is empty for short columns.
        const std::vector<double> slits =
            serpentine ? std::vector<double>{settings.slit} : grid_values(std::max(10.0, 4 * bridge), Lc - bridge, 1);
        for (double slit : slits) {
          HingeSettings q = settings;
          q.pitch = pitch;
          q.bridge = bridge;
          q.slit = slit;
          consider(q);
        }
      }
    }
  }
  if (best) return *best;
  if (flexible) return *flexible;
  // No candidate at all, for example when the thickness gives no positive step: the user's
  // settings are returned with their own estimate and reported as not ok.
  return LatticeFit{false, settings, bend_analysis(settings, Lc, r)};
}

// Only the fields the search varied are copied. Every other setting stays as the user had it.
HingeSettings with_fitted_lattice(HingeSettings settings, const HingeSettings& q) {
  settings.pitch = q.pitch;
  if (settings.pattern == HingePattern::Honeycomb) {
    settings.slotW = q.slotW;
    return settings;
  }
  settings.bridge = q.bridge;
  if (settings.pattern != HingePattern::Serpentine) settings.slit = q.slit;
  return settings;
}

std::vector<HingeNote> hinge_notes(const HingeSettings& settings, const BendEstimate& estimate) {
  // The honeycomb lattice is applied first so the bar width matches what bend_analysis measured.
  const HingeSettings s = honey_lattice(settings);
  std::vector<HingeNote> notes;
  const double bar = bar_width(s);
  // With no material minimum the threshold is a fixed 0.9 mm; otherwise it is the material's own
  // minimum. The two conditions cannot both hold, so at most one bar-width warning is given.
  if (s.minFeature <= 0 && bar < 0.9) {
    notes.push_back({NoteLevel::Warn,
                     "Torsion bars are under 0.9 mm wide and may char or snap. Widen the slit spacing" + bar_note_ending(s),
                     HingeNoteCode::weak_bars});
  }
  if (s.minFeature > 0 && bar < s.minFeature) {
    notes.push_back({NoteLevel::Warn, "Torsion bars are under " + format_number(s.minFeature) +
                                          " mm wide, the narrowest your material holds, and may char or snap. "
                                          "Widen the slit spacing" +
                                          bar_note_ending(s),
                      HingeNoteCode::bars_under_min_feature});
  }
  if (is_acrylic(s.material)) {
    notes.push_back({NoteLevel::Warn,
                     "Acrylic living hinges can crack, especially with repeated opening. Test a coupon; the bend "
                     "estimate is not a fatigue rating.",
                     HingeNoteCode::acrylic});
  }
  // Only slit patterns can have slits too short for their bridges.
  if (s.pattern != HingePattern::Serpentine && s.pattern != HingePattern::Honeycomb && estimate.Lp < 2 * s.bridge) {
    notes.push_back({NoteLevel::Warn,
                     "Slits are short compared with the bridges, so the hinge will be stiff. Lengthen the slits or "
                     "shrink the bridges.",
                     HingeNoteCode::short_slits});
  }
  if (s.pattern == HingePattern::Serpentine) {
    notes.push_back(
        {NoteLevel::Info, "Serpentine bends very tightly but the wall can stretch. Glue the wall to the base and lid.",
         HingeNoteCode::serpentine});
  }
  // A ratio above 3 means the hinge reaches more than three times the needed tightness.
  if (estimate.ratio > 3) {
    notes.push_back({NoteLevel::Info,
                     "The hinge is far more flexible than this corner needs. Auto-fit can make it stiffer and stronger.",
                     HingeNoteCode::flexible});
  }
  // The strain note from bend_analysis always comes last, when there is one.
  if (!estimate.note.empty()) notes.push_back({NoteLevel::Warn, estimate.note, HingeNoteCode::strain_fallback});
  return notes;
}

std::string bend_verdict_text(Verdict verdict, std::string_view needed_radius, std::string_view reached_radius) {
  const std::string need(needed_radius);
  const std::string reach(reached_radius);
  switch (verdict) {
    case Verdict::Ok:
      return "Bends safely. The corners need a " + need + " radius and this pattern should reach about " + reach + ".";
    case Verdict::Warn:
      return "Tight bend. The corners need " + need + ", close to the estimated limit of " + reach +
             ". Cut a test strip first.";
    case Verdict::Err: break;
  }
  // Err, and any value outside the enum, fall through to the cracking sentence.
  return "Likely to crack. The corners need " + need + " but the pattern only reaches about " + reach +
         ". Lengthen the slits, tighten the spacing, or enlarge the corner radius.";
}

std::string auto_fit_message(const LatticeFit& fit) {
  // When no lattice was safe, the message says so instead of listing the most flexible candidate.
  if (!fit.ok) return "No lattice reaches this radius safely. Try Serpentine or a larger corner radius.";
  const HingeSettings& q = fit.q;
  if (q.pattern == HingePattern::Honeycomb)
    return "Fitted: spacing " + format_number(q.pitch) + ", cell width " + format_number(q.slotW);
  std::string text = "Fitted: spacing " + format_number(q.pitch) + ", bridge " + format_number(q.bridge);
  // Serpentine keeps the user's slit, so only the other patterns report a fitted slit.
  if (q.pattern != HingePattern::Serpentine) text += ", slit " + format_number(q.slit);
  return text;
}

}  // namespace corvane::hinges

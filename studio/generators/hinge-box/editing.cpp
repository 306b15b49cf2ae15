/*
 * Applies one edit to the box record along with the settings it implies: edit_params lays the
 * change over the old record, then compares old and new to decide which follow-on rules fire.
 */
#include "studio/generators/hinge-box/editing.h"

#include <algorithm>

#include "studio/document/numbers.h"

namespace corvane::hingebox {

std::optional<hinges::HingeSettings> fitted_hinge(const BoxParams& p, const Model& m) {
  if (!m.ok()) return std::nullopt;
  const hinges::LatticeFit fit = hinges::auto_fit(p.hinge, m.h_body, m.r_n);
  if (!fit.ok) return std::nullopt;
  return hinges::with_fitted_lattice(p.hinge, fit.q);
}

double honeycomb_slot_width(const hinges::HingeSettings& h) {
  // Example: pitch 2.5, T 3 and minFeature 0 give max(0.9, 1.05, 0) = 1.05, then 5 − 1.05 = 3.95
  // mm; scaling by 100 before rounding keeps hundredths.
  return round_half_up((2 * h.pitch - std::max({0.9, 0.35 * h.T, h.minFeature})) * 100) / 100;
}

BoxParams edit_params(const BoxParams& before, const Json& change) {
  BoxParams p = overlay(before, change);
  if (!change.is_object()) return p;
  if (p.shape == Shape::Pill && before.shape != Shape::Pill) p.R = std::min(p.W, p.D) / 2;
  const bool honeycomb = p.hinge.pattern == hinges::HingePattern::Honeycomb;
  const bool was_honeycomb = before.hinge.pattern == hinges::HingePattern::Honeycomb;
  if (honeycomb && !was_honeycomb) {
    p.hinge.slotW = honeycomb_slot_width(p.hinge);
    if (auto fitted = fitted_hinge(p, compute_model(p))) p.hinge = *fitted;
  } else if (!honeycomb && was_honeycomb) {
    p.hinge.slotW = 0.8;
    if (p.hinge.pitch <= hinges::cut_width(p.hinge) + 0.3) p.hinge.pitch = 2.5;
  }
  const bool material_field = change.contains("T") || change.contains("K") || change.contains("Ky") ||
                             change.contains("minFeature");
  // Comparing the whole hinge means a change that repeats the current values leaves the material
  // name alone.
  if (material_field && !change.contains("material") && p.hinge != before.hinge) p.hinge.material = "custom";
  return p;
}

}  // namespace corvane::hingebox

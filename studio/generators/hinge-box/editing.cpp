#include "studio/generators/hinge-box/editing.h"

#include <algorithm>

#include "studio/document/numbers.h"

namespace corvane::hingebox {

std::optional<hinges::HingeSettings> fittedHinge(const BoxParams& p, const Model& m) {
  if (!m.ok()) return std::nullopt;
  const hinges::LatticeFit fit = hinges::autoFit(p.hinge, m.hBody, m.rN);
  if (!fit.ok) return std::nullopt;
  return hinges::withFittedLattice(p.hinge, fit.q);
}

double honeycombSlotWidth(const hinges::HingeSettings& h) {
  return round_half_up((2 * h.pitch - std::max({0.9, 0.35 * h.T, h.minFeature})) * 100) / 100;
}

BoxParams editParams(const BoxParams& before, const Json& change) {
  BoxParams p = overlay(before, change);
  if (!change.is_object()) return p;
  if (p.shape == Shape::Pill && before.shape != Shape::Pill) p.R = std::min(p.W, p.D) / 2;
  const bool honeycomb = p.hinge.pattern == hinges::HingePattern::Honeycomb;
  const bool wasHoneycomb = before.hinge.pattern == hinges::HingePattern::Honeycomb;
  if (honeycomb && !wasHoneycomb) {
    p.hinge.slotW = honeycombSlotWidth(p.hinge);
    if (auto fitted = fittedHinge(p, computeModel(p))) p.hinge = *fitted;
  } else if (!honeycomb && wasHoneycomb) {
    p.hinge.slotW = 0.8;
    if (p.hinge.pitch <= hinges::cutWidth(p.hinge) + 0.3) p.hinge.pitch = 2.5;
  }
  const bool materialField = change.contains("T") || change.contains("K") || change.contains("Ky") ||
                             change.contains("minFeature");
  if (materialField && !change.contains("material") && p.hinge != before.hinge) p.hinge.material = "custom";
  return p;
}

}  // namespace corvane::hingebox

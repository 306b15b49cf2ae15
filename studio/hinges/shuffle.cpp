/*
 * Draws a random hinge. pick turns a draw into an index, and same_hinge compares the fields a draw
 * can change. shuffle_hinge resets those fields to their defaults, then draws a pattern, a slotted
 * style and sometimes line cuts, retrying while the result matches the current settings.
 */
#include "studio/hinges/shuffle.h"

#include <algorithm>
#include <cmath>

namespace corvane::hinges {
namespace {

std::size_t pick(double draw, std::size_t count) {
  // Clamping and the cap make a draw of 1 give the last item: 4 items, 1.0 → 4 → 3. count must not
  // be 0.
  const double index = std::floor(std::clamp(draw, 0.0, 1.0) * static_cast<double>(count));
  return std::min(static_cast<std::size_t>(index), count - 1);
}

bool same_hinge(const HingeSettings& a, const HingeSettings& b) {
  return a.pattern == b.pattern && a.slit == b.slit && a.bridge == b.bridge && a.pitch == b.pitch &&
         a.overrun == b.overrun && a.stretch == b.stretch && a.cutStyle == b.cutStyle && a.slotW == b.slotW;
}

}  // namespace

HingeSettings shuffle_hinge(const HingeSettings& settings, const std::vector<HingePattern>& allowed,
                           const std::function<double()>& random) {
  std::vector<HingePattern> patterns = allowed;
  if (patterns.empty()) {
    for (const auto& info : kHingePatterns) patterns.push_back(info.pattern);
  }
  const HingeSettings defaults;
  constexpr std::size_t kSlottedStyles = 4;  // every style but "Single line"
  HingeSettings drawn = settings;
  // Each attempt uses three draws in the same order, so a seeded generator repeats its hinge.
  // After 12 matches, the last draw is returned anyway.
  for (int attempt = 0; attempt < 12; ++attempt) {
    drawn = settings;
    drawn.slit = defaults.slit;
    drawn.bridge = defaults.bridge;
    drawn.pitch = defaults.pitch;
    drawn.overrun = defaults.overrun;
    drawn.stretch = defaults.stretch;
    drawn.cutStyle = defaults.cutStyle;
    drawn.slotW = defaults.slotW;
    drawn.pattern = patterns[pick(random(), patterns.size())];
    drawn = apply_hinge_style(drawn, kHingeStyles[pick(random(), kSlottedStyles)]);
    if (random() < 0.25) drawn.cutStyle = CutStyle::Line;
    if (!same_hinge(drawn, settings)) break;
  }
  return drawn;
}

}  // namespace corvane::hinges

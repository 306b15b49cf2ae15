/*
 * Implements the hinge setting helpers: conversions between pattern and cut-style values and their
 * names, applying and recognising style presets, the lattice figures derived from the settings,
 * the material strain lookup and the settings checks. check_hinge runs the numbers, kerf,
 * dimensions and lattice checks in that fixed order and returns the first failure, then the
 * serpentine wall check only when a wall height is given.
 */
#include "studio/hinges/hinge_settings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "studio/document/numbers.h"
#include "studio/document/catalogue/catalogue.h"

namespace corvane::hinges {

// A value missing from kHingePatterns reads as "straight".
std::string_view pattern_id(HingePattern pattern) {
  for (const auto& info : kHingePatterns) {
    if (info.pattern == pattern) return info.id;
  }
  return "straight";
}

// The old name is tested before the table, so it never needs a table row.
std::optional<HingePattern> parse_pattern(std::string_view id) {
  if (id == "bone") return HingePattern::Relief;
  for (const auto& info : kHingePatterns) {
    if (info.id == id) return info.pattern;
  }
  return std::nullopt;
}

// Every value except Line reads as "slot".
std::string_view cut_style_id(CutStyle style) { return style == CutStyle::Line ? "line" : "slot"; }

std::optional<CutStyle> parse_cut_style(std::string_view id) {
  if (id == "slot") return CutStyle::Slot;
  if (id == "line") return CutStyle::Line;
  return std::nullopt;
}

// Slit, bridge and pitch change only when the preset names them, but the cut style is always set.
HingeSettings apply_hinge_style(HingeSettings settings, const HingeStyle& style) {
  if (style.slit) settings.slit = *style.slit;
  if (style.bridge) settings.bridge = *style.bridge;
  if (style.pitch) settings.pitch = *style.pitch;
  settings.cutStyle = style.cutStyle;
  return settings;
}

// A preset matches when applying it changes nothing under full equality; the "line" preset
// therefore matches any line-cut settings, and the table order decides among several matches.
const HingeStyle* current_hinge_style(const HingeSettings& settings) {
  for (const auto& style : kHingeStyles) {
    if (apply_hinge_style(settings, style) == settings) return &style;
  }
  return nullptr;
}

double kerf_y(const HingeSettings& s) { return s.Ky.value_or(s.K); }

bool cuts_slots(const HingeSettings& s) {
  return s.cutStyle == CutStyle::Slot || s.pattern == HingePattern::Honeycomb;
}

double cut_width(const HingeSettings& s) { return cuts_slots(s) ? s.slotW : s.K; }

double bar_width(const HingeSettings& s) {
  if (s.pattern == HingePattern::Honeycomb) return 2 * s.pitch - s.slotW;
  return s.pitch - cut_width(s);
}

double half_kerf_along(const HingeSettings& s, double dx, double dy) {
  // Direction (1, 0) gives K/2 and (0, 1) gives Ky/2; other directions combine the two.
  return 0.5 * std::hypot(dx * s.K, dy * kerf_y(s));
}

HingeSettings honey_lattice(HingeSettings s) {
  if (s.pattern != HingePattern::Honeycomb) return s;
  // With slotW 0.8 the slit is 1.6/√3 ≈ 0.924, and with pitch 2.5 the bridge is 2√3·2.5 − 0.924 ≈
  // 7.736, never below 0.5.
  s.slit = round_to_micron(2 * s.slotW / std::numbers::sqrt3);
  s.bridge = std::max(0.5, round_to_micron(2 * std::numbers::sqrt3 * s.pitch - s.slit));
  return s;
}

// Wave slots merge too: a slot left running out through the edge would cross the outline's cut.
bool merges_edge_cuts(const HingeSettings& s) { return cuts_slots(s); }

WaveParams wave_params(const HingeSettings& s) { return {0.3 * s.pitch, std::max(4 * s.pitch, 8.0)}; }

double wave_offset(const WaveParams& wave, double y) {
  // Zero offset at y = 0, repeating every wavelength.
  return wave.amplitude * std::sin(2 * std::numbers::pi * y / wave.wavelength);
}

// With defaults 0.22·(2.5 − 0.15) ≈ 0.517, always kept within 0.25 to 0.6.
double relief_radius(const HingeSettings& s) { return std::clamp(0.22 * (s.pitch - s.K), 0.25, 0.6); }

MaterialStrain material_strain(const HingeSettings& s) {
  // A built-in material id wins even when a gamma is also given.
  if (const auto* row = catalogue::find_material(s.material)) return {row->gamma, false};
  // No gamma given means the generic value without the fallback flag; only a given but unusable
  // gamma sets it.
  if (!s.gamma) return {catalogue::kCustomGamma, false};
  if (std::isfinite(*s.gamma) && *s.gamma > 0) return {*s.gamma, false};
  return {catalogue::kCustomGamma, true};
}

HingeStatus check_hinge_kerf(const HingeSettings& s) {
  // The kerf must be at least 0 and strictly below the thickness; NaN fails too.
  if (!(s.K >= 0 && s.K < s.T)) return {HingeError::kerf, "Kerf must be between 0 and the material thickness."};
  // Ky is checked only when set.
  if (s.Ky && !(*s.Ky >= 0 && *s.Ky < s.T))
    return {HingeError::kerf_y, "Kerf Y must be between 0 and the material thickness."};
  return {};
}

HingeStatus check_hinge_numbers(const HingeSettings& s) {
  // Ky and gamma are optional and not part of this finiteness check.
  const double fields[] = {s.slotW, s.slit, s.bridge, s.pitch, s.overrun, s.stretch, s.T, s.K, s.minFeature};
  if (!std::all_of(std::begin(fields), std::end(fields), [](double v) { return std::isfinite(v); }))
    return {HingeError::not_a_number, "Every field needs a number."};
  return {};
}

HingeStatus check_hinge_dimensions(const HingeSettings& s) {
  if (!(s.slit > 0 && s.bridge > 0 && s.pitch > 0))
    return {HingeError::not_positive, "Dimensions, slit length, bridges, spacing, tabs and sheet size must be positive."};
  return {};
}

HingeStatus check_hinge_lattice(const HingeSettings& s) {
  // Limits are decimal: 0.45 against 0.15 + 0.3 counts as equal, whatever binary rounding says.
  constexpr double kDecimal = 1e-9;
  // With kerf 0.15 the slots must be at least 0.2 wide.
  if (cuts_slots(s) && !(s.slotW >= s.K + 0.05 - kDecimal))
    return {HingeError::slot_width, "Slot width must be at least 0.05 mm wider than the kerf."};
  if (s.pattern == HingePattern::Honeycomb) {
    // Honeycomb returns here and skips the column-spacing check below.
    if (!(bar_width(s) >= 0.3 - kDecimal))
      return {HingeError::honeycomb_walls_thin, "Honeycomb walls are too thin. Narrow the cells or widen the spacing."};
    return {};
  }
  // The pitch must exceed the cut width plus a 0.3 bar: with slots 0.8 wide, more than 1.1.
  if (!(s.pitch > cut_width(s) + 0.3 + kDecimal)) {
    if (cuts_slots(s))
      return {HingeError::spacing_too_tight,
              "Slit spacing is too tight for this slot width. Increase the spacing or narrow the slots."};
    return {HingeError::spacing_too_tight, "Slit spacing is too tight for this kerf. Increase the spacing."};
  }
  return {};
}

HingeStatus check_serpentine_wall(const HingeSettings& s, double h_body) {
  // With bridge 3 the wall must be at least 10 high; other patterns always pass.
  if (s.pattern == HingePattern::Serpentine && !(h_body - 2 * s.bridge >= 4 - 1e-9))
    return {HingeError::serpentine_wall_short, "The wall is too short for serpentine cuts with this bridge size."};
  return {};
}

HingeStatus check_hinge(const HingeSettings& s, std::optional<double> h_body) {
  for (const auto& check : {check_hinge_numbers, check_hinge_kerf, check_hinge_dimensions, check_hinge_lattice})
    if (HingeStatus status = check(s); !status.ok()) return status;
  if (h_body) return check_serpentine_wall(s, *h_body);
  return {};
}

// Every level except Warn reads as "info".
std::string_view note_level_id(NoteLevel level) { return level == NoteLevel::Warn ? "warn" : "info"; }

}  // namespace corvane::hinges

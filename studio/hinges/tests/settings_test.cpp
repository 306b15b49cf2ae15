/*
 * Tests the hinge settings. check_hinge must return the right message and code for each bad field,
 * in a fixed order of checks. Values derived from the defaults are worked through by hand: cut and
 * bar width, kerf, relief radius, wave and the honeycomb lattice. The tests also cover pattern and
 * cut-style names, the preset styles and how material_strain falls back when a strain cannot be
 * used. Default pitch is 2.5, kerf 0.15 and slot width 0.8, as the derived values below show.
 */
#include "studio/hinges/hinge_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace corvane::hinges {
namespace {

// Each case changes a default HingeSettings and may pass a body height; a null message means the
// settings must pass.
TEST(HingeChecks, EachBadSettingGetsItsCodeAndSentence) {
  struct Case {
    const char* what;
    std::function<void(HingeSettings&)> change;
    std::optional<double> h_body;
    const char* message;  // nullptr: passes
  };
  // The code a caller acts on, by the sentence's first words.
  const std::pair<const char*, HingeError> codes[] = {
      {"Kerf must", HingeError::kerf},           {"Kerf Y", HingeError::kerf_y},
      {"Dimensions", HingeError::not_positive},  {"Every field", HingeError::not_a_number},
      {"Slot width", HingeError::slot_width},    {"Honeycomb walls", HingeError::honeycomb_walls_thin},
      {"Slit spacing", HingeError::spacing_too_tight}, {"The wall is too short", HingeError::serpentine_wall_short},
  };
  // Order matters: a bad kerf is reported even when the pitch is also 0. With kerf 0.15, a slot of
  // 0.18 is only 0.03 wider and fails, while 0.2 is exactly 0.05 wider and passes. Honeycomb fails
  // the slot check even in line style. Serpentine fails at a body height of 9.99 and passes at 10
  // with the default bridge.
  const Case cases[] = {
      {"defaults", [](HingeSettings&) {}, 64, nullptr},
      {"kerf at the thickness", [](HingeSettings& s) { s.K = 3; }, {}, "Kerf must be between 0 and the material thickness."},
      {"negative kerf", [](HingeSettings& s) { s.K = -0.01; }, {}, "Kerf must be between 0 and the material thickness."},
      {"kerf Y at the thickness", [](HingeSettings& s) { s.Ky = 3; }, {},
       "Kerf Y must be between 0 and the material thickness."},
      {"kerf Y of 0 is allowed", [](HingeSettings& s) { s.Ky = 0; }, {}, nullptr},
      {"no slit", [](HingeSettings& s) { s.slit = 0; }, {},
       "Dimensions, slit length, bridges, spacing, tabs and sheet size must be positive."},
      {"negative bridge", [](HingeSettings& s) { s.bridge = -1; }, {},
       "Dimensions, slit length, bridges, spacing, tabs and sheet size must be positive."},
      {"kerf is checked before lengths", [](HingeSettings& s) { s.K = 5, s.pitch = 0; }, {},
       "Kerf must be between 0 and the material thickness."},
      {"not a number", [](HingeSettings& s) { s.pitch = std::numeric_limits<double>::quiet_NaN(); }, {},
       "Every field needs a number."},
      {"slot barely wider than the kerf", [](HingeSettings& s) { s.slotW = 0.18; }, {},
       "Slot width must be at least 0.05 mm wider than the kerf."},
      {"slot 0.05 wider", [](HingeSettings& s) { s.slotW = 0.2, s.pitch = 1; }, {}, nullptr},
      {"line cuts ignore the slot width", [](HingeSettings& s) { s.slotW = 0.1, s.cutStyle = CutStyle::Line; }, {},
       nullptr},
      {"thin honeycomb walls",
       [](HingeSettings& s) { s.pattern = HingePattern::Honeycomb, s.pitch = 0.5; }, {},
       "Honeycomb walls are too thin. Narrow the cells or widen the spacing."},
      {"honeycomb cuts slots whatever the style",
       [](HingeSettings& s) { s.pattern = HingePattern::Honeycomb, s.cutStyle = CutStyle::Line, s.slotW = 0.18; }, {},
       "Slot width must be at least 0.05 mm wider than the kerf."},
      {"tight slots", [](HingeSettings& s) { s.pitch = 1.1; }, {},
       "Slit spacing is too tight for this slot width. Increase the spacing or narrow the slots."},
      {"tight lines", [](HingeSettings& s) { s.pitch = 0.45, s.cutStyle = CutStyle::Line; }, {},
       "Slit spacing is too tight for this kerf. Increase the spacing."},
      {"serpentine on a low wall", [](HingeSettings& s) { s.pattern = HingePattern::Serpentine; }, 9.99,
       "The wall is too short for serpentine cuts with this bridge size."},
      {"serpentine just fits", [](HingeSettings& s) { s.pattern = HingePattern::Serpentine; }, 10, nullptr},
      {"low walls are fine for other patterns", [](HingeSettings&) {}, 9, nullptr},
  };
  for (const Case& c : cases) {
    HingeSettings s;
    c.change(s);
    const HingeStatus error = check_hinge(s, c.h_body);
    if (c.message) {
      EXPECT_EQ(error.message, c.message) << c.what;
      // The code is found by the message's first words. A new message with no entry in codes stops
      // the test, so the two lists must be changed together.
      const auto code = std::find_if(std::begin(codes), std::end(codes),
                                     [&](const auto& entry) { return std::string_view(c.message).starts_with(entry.first); });
      ASSERT_NE(code, std::end(codes)) << c.what;
      EXPECT_EQ(error.code, code->second) << c.what;
    } else {
      EXPECT_TRUE(error.ok()) << c.what << ": " << error.message;
    }
  }
}

// Bar width is the pitch less the cut width: 2.5 − 0.8 = 1.7 for slots and 2.5 − 0.15 = 2.35 for
// lines. Honeycomb uses two pitches less a slot: 5 − 0.8 = 4.2.
TEST(HingeSettings, DerivedValues) {
  HingeSettings s;
  EXPECT_EQ(kerf_y(s), 0.15);
  EXPECT_EQ(cut_width(s), 0.8);
  EXPECT_DOUBLE_EQ(bar_width(s), 1.7);
  s.cutStyle = CutStyle::Line;
  EXPECT_EQ(cut_width(s), 0.15);
  EXPECT_DOUBLE_EQ(bar_width(s), 2.35);
  s.pattern = HingePattern::Honeycomb;  // always slots; the cell wall spans two pitches
  EXPECT_EQ(cut_width(s), 0.8);
  EXPECT_DOUBLE_EQ(bar_width(s), 4.2);

  HingeSettings kerfs;
  kerfs.K = 0.2;
  kerfs.Ky = 0.4;
  // With K 0.2 and Ky 0.4, the half kerf is 0.1 along x and 0.2 along y. On the diagonal it is
  // 0.5·√(0.2²·½ + 0.4²·½) = 0.5·√0.1 ≈ 0.158.
  EXPECT_DOUBLE_EQ(half_kerf_along(kerfs, 1, 0), 0.1);
  EXPECT_DOUBLE_EQ(half_kerf_along(kerfs, 0, 1), 0.2);
  EXPECT_NEAR(half_kerf_along(kerfs, std::sqrt(0.5), std::sqrt(0.5)), 0.5 * std::sqrt(0.02 + 0.08), 1e-12);

  HingeSettings relief;
  // By default the relief radius is 0.22 × 2.35 ≈ 0.517. A pitch of 0.9 gives the floor 0.25, and
  // a pitch of 10 gives the ceiling 0.6.
  EXPECT_DOUBLE_EQ(relief_radius(relief), 0.22 * 2.35);
  relief.pitch = 0.9;
  EXPECT_EQ(relief_radius(relief), 0.25);
  relief.pitch = 10;
  EXPECT_EQ(relief_radius(relief), 0.6);

  HingeSettings wave;
  // Amplitude is 0.3 × pitch. Wavelength is 10 at pitch 2.5 and 8 at pitch 1.
  EXPECT_EQ(wave_params(wave).amplitude, 0.3 * 2.5);
  EXPECT_EQ(wave_params(wave).wavelength, 10);
  wave.pitch = 1;
  EXPECT_EQ(wave_params(wave).wavelength, 8);
}

// Edge cuts are merged for honeycomb in either style, and for every other pattern only in slot
// style.
TEST(HingeSettings, EverySlottedPatternMergesEdgeCuts) {
  for (const auto& info : kHingePatterns) {
    for (CutStyle style : {CutStyle::Slot, CutStyle::Line}) {
      HingeSettings s;
      s.pattern = info.pattern;
      s.cutStyle = style;
      const bool expected = info.pattern == HingePattern::Honeycomb || style == CutStyle::Slot;
      EXPECT_EQ(merges_edge_cuts(s), expected) << info.id << " " << cut_style_id(style);
    }
  }
}

// The honeycomb slit 0.924 and bridge 7.736 come from the cell width and spacing. Running
// honey_lattice again changes nothing, a tiny pitch gives a bridge of 0.5, and other patterns come
// back unchanged.
TEST(HoneyLattice, DerivesSlitAndBridgeFromCellAndSpacing) {
  HingeSettings s;
  s.pattern = HingePattern::Honeycomb;
  const HingeSettings h = honey_lattice(s);
  EXPECT_EQ(h.slit, 0.924);
  EXPECT_EQ(h.bridge, 7.736);
  EXPECT_DOUBLE_EQ(bar_width(h), 4.2);
  EXPECT_EQ(honey_lattice(h), h);  // depends only on cell width and spacing
  s.pitch = 0.1;
  EXPECT_EQ(honey_lattice(s).bridge, 0.5);
  HingeSettings straight;
  EXPECT_EQ(honey_lattice(straight), straight);
}

// Names round-trip through pattern_id and are case-sensitive. "bone" is still read, as Relief.
TEST(HingeSettings, PatternNamesAndTheOldBoneName) {
  for (const auto& info : kHingePatterns) EXPECT_EQ(parse_pattern(pattern_id(info.pattern)), info.pattern);
  EXPECT_EQ(parse_pattern("bone"), HingePattern::Relief);
  EXPECT_FALSE(parse_pattern("Straight"));
  EXPECT_EQ(parse_cut_style("line"), CutStyle::Line);
  EXPECT_FALSE(parse_cut_style("lines"));
}

// Defaults match "standard", and each preset is recognised after it is applied. Moving the pitch
// off any preset gives no match.
TEST(HingeStyles, ThePanelShowsTheStyleWhoseFieldsAllMatch) {
  HingeSettings s;
  ASSERT_NE(current_hinge_style(s), nullptr);
  EXPECT_EQ(current_hinge_style(s)->id, "standard");
  for (const HingeStyle& style : kHingeStyles) {
    const HingeSettings styled = apply_hinge_style(s, style);
    EXPECT_EQ(current_hinge_style(styled)->id, style.id);
  }
  const HingeSettings line = apply_hinge_style(apply_hinge_style(s, kHingeStyles[3]), kHingeStyles[4]);
  EXPECT_EQ(line.slit, 20);  // "Single line" keeps the other fields
  EXPECT_EQ(line.cutStyle, CutStyle::Line);
  s.pitch = 2.55;
  EXPECT_EQ(current_hinge_style(s), nullptr);
}

// A built-in material keeps its own strain whatever gamma says. Another material uses its gamma
// when it is positive and a number. A zero, negative or NaN gamma falls back to 0.018 and flags
// it. A missing gamma gives 0.018 without the flag, and "custom" gets 0.018 even when given 0.05.
TEST(MaterialStrain, BuiltInsWinAndUnusableStrainsFallBack) {
  struct Case {
    const char* material;
    std::optional<double> gamma;
    double expected;
    bool fallback;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"birch3", std::nullopt, 0.02, false}, {"mdf6", 0.5, 0.01, false},  // a built-in ignores its own gamma
      {"my-oak", 0.03, 0.03, false},        {"my-oak", std::nullopt, 0.018, false},
      {"my-oak", 0.0, 0.018, true},         {"my-oak", -0.02, 0.018, true},
      {"my-oak", nan, 0.018, true},         {"custom", 0.05, 0.018, false},
  };
  for (const Case& c : cases) {
    HingeSettings s;
    s.material = c.material;
    s.gamma = c.gamma;
    const MaterialStrain strain = material_strain(s);
    EXPECT_EQ(strain.gamma, c.expected) << c.material;
    EXPECT_EQ(strain.fallback, c.fallback) << c.material;
  }
}

}  // namespace
}  // namespace corvane::hinges

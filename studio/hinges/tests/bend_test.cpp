/*
 * Checks the bend estimate for a corner length Lc and a required radius. bend_analysis gives the
 * torsion bar size, the tightest reachable radius r_min, the ratio of the two and a verdict.
 * auto_fit searches a grid of lattices for the stiffest one that reaches the radius with
 * kFitMargin to spare, and with_fitted_lattice copies the fields the pattern fits. refit_for_wall
 * rebuilds a model only when that gives a safe bend. hinge_notes and the message functions turn
 * the results into text.
 */
#include "studio/hinges/bend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "studio/document/numbers.h"
#include "studio/hinges/lattice.h"
#include "studio/hinges/tests/fixtures.h"

namespace corvane::hinges {
namespace {

// Rounds to the micron so that three-decimal expectations compare exactly.
double micron(double v) { return round_to_micron(v); }

TEST(BendAnalysis, DefaultsOnBirch) {
  struct Case {
    CutStyle style;
    double bar_w, bar_len, r_min, ratio;
    Verdict verdict;
  };
  const Case cases[] = {
      {CutStyle::Slot, 1.7, 9.75, 18.162, 1.101, Verdict::Warn},
      {CutStyle::Line, 2.35, 9.75, 25.107, 0.797, Verdict::Err},
  };
  // The ratio is the required radius over r_min: 20 / 18.162 = 1.101 warns, and 20 / 25.107 =
  // 0.797 fails. Line cuts leave wider bars than slots.
  for (const Case& c : cases) {
    const BendEstimate a = bend_analysis(with_pattern(HingePattern::Straight, c.style), 54, 20);
    EXPECT_EQ(micron(a.bar_w), c.bar_w);
    EXPECT_EQ(micron(a.bar_len), c.bar_len);
    EXPECT_EQ(micron(a.r_min), c.r_min);
    EXPECT_EQ(micron(a.ratio), c.ratio);
    EXPECT_EQ(a.verdict, c.verdict);
    // Both styles share Lp 22.5 and two segments, use a strain of 0.02 and make no note.
    EXPECT_EQ(a.Lp, 22.5);
    EXPECT_EQ(a.n_seg, 2);
    EXPECT_EQ(a.gamma, 0.02);
    EXPECT_TRUE(a.note.empty());
  }
}

TEST(BendAnalysis, PatternsChangeBarLengthAndStrain) {
  const double straight = bend_analysis(HingeSettings{}, 54, 20).r_min;
  // Compared with straight, wave divides r_min by 1.12 and relief by 1.1.
  EXPECT_NEAR(bend_analysis(with_pattern(HingePattern::Wave), 54, 20).r_min, straight / 1.12, 1e-9);
  EXPECT_NEAR(bend_analysis(with_pattern(HingePattern::Relief), 54, 20).r_min, straight / 1.1, 1e-9);

  const BendEstimate serpentine = bend_analysis(with_pattern(HingePattern::Serpentine), 54, 20);
  EXPECT_EQ(serpentine.bar_len, 24);  // (54 - 2·3) / 2
  EXPECT_EQ(serpentine.Lp, 51);
  EXPECT_EQ(serpentine.n_seg, 1);

  const BendEstimate honeycomb = bend_analysis(with_pattern(HingePattern::Honeycomb), 54, 20);
  EXPECT_EQ(honeycomb.bar_w, 3);  // the 4.2 mm wall is capped by the thickness
  EXPECT_NEAR(honeycomb.bar_len, hinge_segments(54, 0.924, 7.736).Lp / 2, 1e-12);
}

// Asking for r_min × ratio sets the ratio directly: 1.25 and above is Ok, 1 up to 1.25 warns, and
// below 1 fails.
TEST(BendAnalysis, VerdictThresholds) {
  const double r_min = bend_analysis(HingeSettings{}, 54, 20).r_min;
  struct Case {
    double ratio;
    Verdict verdict;
  };
  for (const Case& c : {Case{3, Verdict::Ok}, Case{1.25, Verdict::Ok}, Case{1.2499, Verdict::Warn},
                        Case{1, Verdict::Warn}, Case{0.9999, Verdict::Err}}) {
    EXPECT_EQ(bend_analysis(HingeSettings{}, 54, r_min * c.ratio).verdict, c.verdict) << c.ratio;
  }
}

TEST(BendAnalysis, UnusableMaterialStrainFallsBackAndSaysSo) {
  HingeSettings s;
  s.material = "my-oak";
  s.gamma = 0;
  // A gamma of 0 or below is replaced by 0.018, so 0 and −0.01 give the same finite r_min. The
  // note comes last in hinge_notes, as a warning.
  const BendEstimate a = bend_analysis(s, 54, 20);
  EXPECT_TRUE(std::isfinite(a.r_min));
  EXPECT_GT(a.r_min, 0);
  EXPECT_EQ(a.gamma, 0.018);
  EXPECT_EQ(a.note, "The material's bend strain (gamma) must be above 0, so the estimate uses the generic 0.018.");
  s.gamma = -0.01;
  EXPECT_NEAR(bend_analysis(s, 54, 20).r_min, a.r_min, 1e-12);
  const auto notes = hinge_notes(s, a);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().text, a.note);
  EXPECT_EQ(notes.back().level, NoteLevel::Warn);
  EXPECT_EQ(notes.back().code, HingeNoteCode::strain_fallback);
}

TEST(BendAnalysis, ABarOfNoWidthIsAFailureNotAnEndlessBend) {
  HingeSettings s;
  s.pitch = 0.8;  // bars as wide as nothing; the settings checks refuse this, the estimate must too
  const BendEstimate a = bend_analysis(s, 54, 20);
  EXPECT_EQ(a.verdict, Verdict::Err);
  EXPECT_EQ(a.ratio, 0);
}

// Every fit that says it is safe bends to the radius with the 30 % margin, and the settings it
// changes are the fitted lattice's.
TEST(AutoFit, FittedLatticeReachesTheRadiusWithMargin) {
  struct Case {
    HingePattern pattern;
    CutStyle style;
    double Lc, r;
  };
  const Case cases[] = {
      {HingePattern::Straight, CutStyle::Slot, 64, 22.5}, {HingePattern::Straight, CutStyle::Line, 64, 22.5},
      {HingePattern::Wave, CutStyle::Slot, 64, 22.5},     {HingePattern::Relief, CutStyle::Slot, 40, 15},
      {HingePattern::Serpentine, CutStyle::Slot, 64, 22.5}, {HingePattern::Honeycomb, CutStyle::Slot, 64, 60},
      {HingePattern::Straight, CutStyle::Slot, 120, 40},  {HingePattern::Straight, CutStyle::Slot, 30, 12},
  };
  for (const Case& c : cases) {
    // Labels each failure with its pattern, Lc and r.
    SCOPED_TRACE(testing::Message() << pattern_id(c.pattern) << " Lc " << c.Lc << " r " << c.r);
    const HingeSettings s = with_pattern(c.pattern, c.style);
    const LatticeFit fit = auto_fit(s, c.Lc, c.r);
    ASSERT_TRUE(fit.ok);
    // For straight slots at 64 and 22.5, the fit reaches 16.943 (see the next test), which leaves
    // 22.5 / 16.943 ≈ 1.33 for the margin.
    EXPECT_LE(fit.a.r_min * kFitMargin, c.r + 1e-9);
    // Applying the fit, through honey_lattice, must reproduce the same r_min, bend safely and pass
    // check_hinge.
    const HingeSettings applied = honey_lattice(with_fitted_lattice(s, fit.q));
    const BendEstimate again = bend_analysis(applied, c.Lc, c.r);
    EXPECT_NEAR(again.r_min, fit.a.r_min, 1e-9);
    EXPECT_EQ(again.verdict, Verdict::Ok);
    EXPECT_TRUE(check_hinge(applied, c.Lc).ok()) << check_hinge(applied, c.Lc).message;
  }
}

TEST(AutoFit, PicksTheStiffestSafeLatticeWithTheWiderSpacingOnTies) {
  struct Case {
    HingePattern pattern;
    CutStyle style;
    double Lc, r;
    double pitch, bridge, slit, slotW, r_min;
  };
  // Candidates rise through pitch, then bridge, then slit; within 0.3 mm of the stiffest the wider
  // spacing wins.
  const Case cases[] = {
      {HingePattern::Straight, CutStyle::Slot, 64, 22.5, 2.75, 2.25, 23, 0.8, 16.943},
      {HingePattern::Straight, CutStyle::Line, 64, 22.5, 2.4, 2.25, 23, 0.8, 17.062},
      {HingePattern::Wave, CutStyle::Slot, 64, 22.5, 2.9, 2.25, 23, 0.8, 17.18},
      {HingePattern::Relief, CutStyle::Slot, 64, 22.5, 2.75, 3.375, 21.5, 0.8, 17.241},
      {HingePattern::Serpentine, CutStyle::Slot, 64, 22.5, 3.05, 3.75, 28, 0.8, 10.122},
      {HingePattern::Honeycomb, CutStyle::Slot, 64, 60, 5.25, 7.448, 10.739, 9.3, 46.042},
      {HingePattern::Straight, CutStyle::Slot, 54, 20, 2.3, 3, 18, 0.8, 14.744},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << pattern_id(c.pattern) << " Lc " << c.Lc << " r " << c.r);
    const LatticeFit fit = auto_fit(with_pattern(c.pattern, c.style), c.Lc, c.r);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.q.pitch, c.pitch);
    EXPECT_EQ(fit.q.bridge, c.bridge);
    EXPECT_EQ(fit.q.slit, c.slit);
    EXPECT_EQ(fit.q.slotW, c.slotW);
    EXPECT_EQ(micron(fit.a.r_min), c.r_min);
  }
}

TEST(AutoFit, WithoutASafeLatticeGivesTheMostFlexibleOne) {
  // A radius of 1 is out of reach. The fit is not ok and returns the grid's most flexible lattice,
  // which still only reaches 2.828.
  const LatticeFit fit = auto_fit(HingeSettings{}, 64, 1);
  EXPECT_FALSE(fit.ok);
  EXPECT_GT(fit.a.r_min * kFitMargin, 1);
  EXPECT_EQ(fit.q.pitch, 1.85);  // the narrowest spacing of the grid
  EXPECT_EQ(micron(fit.a.r_min), 2.828);
}

TEST(AutoFit, AnEmptyGridChangesNothing) {
  const HingeSettings s;
  const LatticeFit fit = auto_fit(s, 8, 22.5);  // too low for a 10 mm slit
  EXPECT_FALSE(fit.ok);
  // With no candidates, the settings come back unchanged and the estimate equals the plain
  // analysis.
  EXPECT_EQ(fit.q, s);
  EXPECT_EQ(fit.a.r_min, bend_analysis(s, 8, 22.5).r_min);
  EXPECT_EQ(with_fitted_lattice(s, fit.q), s);
}

TEST(WithFittedLattice, CopiesOnlyTheFieldsThePatternFits) {
  HingeSettings q;
  q.pitch = 3.1;
  q.bridge = 2.6;
  q.slit = 17;
  q.slotW = 1.4;
  q.T = 9;  // never copied
  struct Case {
    HingePattern pattern;
    double pitch, bridge, slit, slotW;
  };
  // Straight takes pitch, bridge and slit but keeps its slot width of 0.8. Serpentine keeps its
  // slit of 28. Honeycomb takes pitch and slot width only, keeping bridge 3 and slit 28. T stays 3
  // throughout.
  for (const Case& c : {Case{HingePattern::Straight, 3.1, 2.6, 17, 0.8}, Case{HingePattern::Serpentine, 3.1, 2.6, 28, 0.8},
                        Case{HingePattern::Honeycomb, 3.1, 3, 28, 1.4}}) {
    const HingeSettings out = with_fitted_lattice(with_pattern(c.pattern), q);
    EXPECT_EQ(out.pitch, c.pitch);
    EXPECT_EQ(out.bridge, c.bridge);
    EXPECT_EQ(out.slit, c.slit);
    EXPECT_EQ(out.slotW, c.slotW);
    EXPECT_EQ(out.T, 3);
  }
}

// Carries the verdict that refit_for_wall reads through verdict_of, plus the pitch it was built
// with, so a test can tell which settings produced the model.
struct FakeModel {
  Verdict verdict;
  double pitch;
};

TEST(RefitForWall, RebuildsOnlyWhenTheFittedModelBendsSafely) {
  const HingeSettings s;
  // verdict_of reads the model's verdict; rebuild_ok counts its calls and builds an Ok model with
  // the pitch it was given.
  auto verdict_of = [](const FakeModel& m) { return m.verdict; };
  int rebuilds = 0;
  auto rebuild_ok = [&](const HingeSettings& q) {
    ++rebuilds;
    return std::optional<FakeModel>(FakeModel{Verdict::Ok, q.pitch});
  };
  // An Ok model is kept and no rebuild runs. An Err model is rebuilt from the fitted lattice, and
  // that lattice is also returned.
  auto [kept, none] = refit_for_wall(s, FakeModel{Verdict::Ok, 1}, 40, 15, verdict_of, rebuild_ok);
  EXPECT_EQ(kept.pitch, 1);
  EXPECT_FALSE(none);
  EXPECT_EQ(rebuilds, 0);

  auto [rebuilt, lattice] = refit_for_wall(s, FakeModel{Verdict::Err, 1}, 40, 15, verdict_of, rebuild_ok);
  ASSERT_TRUE(lattice);
  EXPECT_EQ(rebuilt.pitch, lattice->pitch);
  EXPECT_EQ(*lattice, with_fitted_lattice(s, auto_fit(s, 40, 15).q));

  // A rebuild that only warns, or that fails to build, leaves the original model and settings, and
  // returns no lattice.
  auto rebuild_warn = [](const HingeSettings&) { return std::optional<FakeModel>(FakeModel{Verdict::Warn, 7}); };
  auto [unchanged, no] = refit_for_wall(s, FakeModel{Verdict::Err, 1}, 40, 15, verdict_of, rebuild_warn);
  EXPECT_EQ(unchanged.pitch, 1);
  EXPECT_FALSE(no);
  auto rebuild_fails = [](const HingeSettings&) { return std::optional<FakeModel>(); };
  EXPECT_EQ(refit_for_wall(s, FakeModel{Verdict::Warn, 1}, 40, 15, verdict_of, rebuild_fails).first.pitch, 1);
}

TEST(HingeNotes, WarningsAndInfosInOrder) {
  struct Case {
    const char* what;
    std::function<void(HingeSettings&)> change;
    double r;
    std::vector<std::string> texts;
  };
  const std::string thin = "Torsion bars are under 0.9 mm wide and may char or snap. Widen the slit spacing";
  const std::string serpentine =
      "Serpentine bends very tightly but the wall can stretch. Glue the wall to the base and lid.";
  const std::string flexible =
      "The hinge is far more flexible than this corner needs. Auto-fit can make it stiffer and stronger.";
  const std::string acrylic =
      "Acrylic living hinges can crack, especially with repeated opening. Test a coupon; the bend estimate is not a "
      "fatigue rating.";
  const std::string short_slits =
      "Slits are short compared with the bridges, so the hinge will be stiff. Lengthen the slits or shrink the "
      "bridges.";
  // The texts must appear in this order. The thin-bar note ends with the slot advice only for
  // slotted cuts, and bars under minFeature name the material's minimum instead.
  const Case cases[] = {
      {"defaults", [](HingeSettings&) {}, 20, {}},
      {"thin slotted bars", [](HingeSettings& s) { s.pitch = 1.6; }, 10, {thin + " or narrow the slots."}},
      {"thin line bars", [](HingeSettings& s) { s.pitch = 1, s.cutStyle = CutStyle::Line; }, 5, {thin + "."}},
      {"bars under the material's minimum", [](HingeSettings& s) { s.minFeature = 2; }, 20,
       {"Torsion bars are under 2 mm wide, the narrowest your material holds, and may char or snap. Widen the slit "
        "spacing or narrow the slots."}},
      {"acrylic", [](HingeSettings& s) { s.material = "mirror3"; }, 20, {acrylic}},
      {"short slits", [](HingeSettings& s) { s.bridge = 15; }, 20, {short_slits}},
      {"serpentine, very flexible", [](HingeSettings& s) { s.pattern = HingePattern::Serpentine; }, 200,
       {serpentine, flexible}},
  };
  for (const Case& c : cases) {
    HingeSettings s;
    c.change(s);
    // Each case changes one setting from the defaults and analyses Lc 54 at its own radius.
    const auto notes = hinge_notes(s, bend_analysis(s, 54, c.r));
    std::vector<std::string> texts;
    for (const auto& note : notes) texts.push_back(note.text);
    EXPECT_EQ(texts, c.texts) << c.what;
  }
}

TEST(HingeMessages, VerdictSentencesAndFitToasts) {
  // The verdict sentences take the radii already formatted as text.
  EXPECT_EQ(bend_verdict_text(Verdict::Ok, "22.5 mm", "17 mm"),
            "Bends safely. The corners need a 22.5 mm radius and this pattern should reach about 17 mm.");
  EXPECT_EQ(bend_verdict_text(Verdict::Warn, "20 mm", "18.2 mm"),
            "Tight bend. The corners need 20 mm, close to the estimated limit of 18.2 mm. Cut a test strip first.");
  EXPECT_EQ(bend_verdict_text(Verdict::Err, "5 mm", "18.2 mm"),
            "Likely to crack. The corners need 5 mm but the pattern only reaches about 18.2 mm. Lengthen the slits, "
            "tighten the spacing, or enlarge the corner radius.");
  // The toast lists only what the pattern fits: spacing, bridge and slit for straight, no slit for
  // serpentine, and spacing and cell width (slotW) for honeycomb.
  EXPECT_EQ(auto_fit_message(auto_fit(HingeSettings{}, 64, 22.5)), "Fitted: spacing 2.75, bridge 2.25, slit 23");
  EXPECT_EQ(auto_fit_message(auto_fit(with_pattern(HingePattern::Serpentine), 64, 22.5)),
            "Fitted: spacing 3.05, bridge 3.75");
  EXPECT_EQ(auto_fit_message(auto_fit(with_pattern(HingePattern::Honeycomb), 64, 60)), "Fitted: spacing 5.25, cell width 9.3");
  EXPECT_EQ(auto_fit_message(auto_fit(HingeSettings{}, 64, 1)),
            "No lattice reaches this radius safely. Try Serpentine or a larger corner radius.");
}

}  // namespace
}  // namespace corvane::hinges

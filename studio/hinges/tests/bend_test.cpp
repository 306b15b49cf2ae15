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

double micron(double v) { return round_to_micron(v); }

TEST(BendAnalysis, DefaultsOnBirch) {
  struct Case {
    CutStyle style;
    double barW, barLen, rMin, ratio;
    Verdict verdict;
  };
  const Case cases[] = {
      {CutStyle::Slot, 1.7, 9.75, 18.162, 1.101, Verdict::Warn},
      {CutStyle::Line, 2.35, 9.75, 25.107, 0.797, Verdict::Err},
  };
  for (const Case& c : cases) {
    const BendEstimate a = bendAnalysis(withPattern(HingePattern::Straight, c.style), 54, 20);
    EXPECT_EQ(micron(a.barW), c.barW);
    EXPECT_EQ(micron(a.barLen), c.barLen);
    EXPECT_EQ(micron(a.rMin), c.rMin);
    EXPECT_EQ(micron(a.ratio), c.ratio);
    EXPECT_EQ(a.verdict, c.verdict);
    EXPECT_EQ(a.Lp, 22.5);
    EXPECT_EQ(a.nSeg, 2);
    EXPECT_EQ(a.gamma, 0.02);
    EXPECT_TRUE(a.note.empty());
  }
}

TEST(BendAnalysis, PatternsChangeBarLengthAndStrain) {
  const double straight = bendAnalysis(HingeSettings{}, 54, 20).rMin;
  EXPECT_NEAR(bendAnalysis(withPattern(HingePattern::Wave), 54, 20).rMin, straight / 1.12, 1e-9);
  EXPECT_NEAR(bendAnalysis(withPattern(HingePattern::Relief), 54, 20).rMin, straight / 1.1, 1e-9);

  const BendEstimate serpentine = bendAnalysis(withPattern(HingePattern::Serpentine), 54, 20);
  EXPECT_EQ(serpentine.barLen, 24);  // (54 - 2·3) / 2
  EXPECT_EQ(serpentine.Lp, 51);
  EXPECT_EQ(serpentine.nSeg, 1);

  const BendEstimate honeycomb = bendAnalysis(withPattern(HingePattern::Honeycomb), 54, 20);
  EXPECT_EQ(honeycomb.barW, 3);  // the 4.2 mm wall is capped by the thickness
  EXPECT_NEAR(honeycomb.barLen, hingeSegments(54, 0.924, 7.736).Lp / 2, 1e-12);
}

TEST(BendAnalysis, VerdictThresholds) {
  const double rMin = bendAnalysis(HingeSettings{}, 54, 20).rMin;
  struct Case {
    double ratio;
    Verdict verdict;
  };
  for (const Case& c : {Case{3, Verdict::Ok}, Case{1.25, Verdict::Ok}, Case{1.2499, Verdict::Warn},
                        Case{1, Verdict::Warn}, Case{0.9999, Verdict::Err}}) {
    EXPECT_EQ(bendAnalysis(HingeSettings{}, 54, rMin * c.ratio).verdict, c.verdict) << c.ratio;
  }
}

TEST(BendAnalysis, UnusableMaterialStrainFallsBackAndSaysSo) {
  HingeSettings s;
  s.material = "my-oak";
  s.gamma = 0;
  const BendEstimate a = bendAnalysis(s, 54, 20);
  EXPECT_TRUE(std::isfinite(a.rMin));
  EXPECT_GT(a.rMin, 0);
  EXPECT_EQ(a.gamma, 0.018);
  EXPECT_EQ(a.note, "The material's bend strain (gamma) must be above 0, so the estimate uses the generic 0.018.");
  s.gamma = -0.01;
  EXPECT_NEAR(bendAnalysis(s, 54, 20).rMin, a.rMin, 1e-12);
  const auto notes = hingeNotes(s, a);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().text, a.note);
  EXPECT_EQ(notes.back().level, NoteLevel::Warn);
}

TEST(BendAnalysis, ABarOfNoWidthIsAFailureNotAnEndlessBend) {
  HingeSettings s;
  s.pitch = 0.8;  // bars as wide as nothing; the settings checks refuse this, the estimate must too
  const BendEstimate a = bendAnalysis(s, 54, 20);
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
    SCOPED_TRACE(testing::Message() << patternId(c.pattern) << " Lc " << c.Lc << " r " << c.r);
    const HingeSettings s = withPattern(c.pattern, c.style);
    const LatticeFit fit = autoFit(s, c.Lc, c.r);
    ASSERT_TRUE(fit.ok);
    EXPECT_LE(fit.a.rMin * kFitMargin, c.r + 1e-9);
    const HingeSettings applied = honeyLattice(withFittedLattice(s, fit.q));
    const BendEstimate again = bendAnalysis(applied, c.Lc, c.r);
    EXPECT_NEAR(again.rMin, fit.a.rMin, 1e-9);
    EXPECT_EQ(again.verdict, Verdict::Ok);
    EXPECT_FALSE(checkHinge(applied, c.Lc)) << *checkHinge(applied, c.Lc);
  }
}

TEST(AutoFit, PicksTheStiffestSafeLatticeWithTheWiderSpacingOnTies) {
  struct Case {
    HingePattern pattern;
    CutStyle style;
    double Lc, r;
    double pitch, bridge, slit, slotW, rMin;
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
    SCOPED_TRACE(testing::Message() << patternId(c.pattern) << " Lc " << c.Lc << " r " << c.r);
    const LatticeFit fit = autoFit(withPattern(c.pattern, c.style), c.Lc, c.r);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.q.pitch, c.pitch);
    EXPECT_EQ(fit.q.bridge, c.bridge);
    EXPECT_EQ(fit.q.slit, c.slit);
    EXPECT_EQ(fit.q.slotW, c.slotW);
    EXPECT_EQ(micron(fit.a.rMin), c.rMin);
  }
}

TEST(AutoFit, WithoutASafeLatticeGivesTheMostFlexibleOne) {
  const LatticeFit fit = autoFit(HingeSettings{}, 64, 1);
  EXPECT_FALSE(fit.ok);
  EXPECT_GT(fit.a.rMin * kFitMargin, 1);
  EXPECT_EQ(fit.q.pitch, 1.85);  // the narrowest spacing of the grid
  EXPECT_EQ(micron(fit.a.rMin), 2.828);
}

TEST(AutoFit, AnEmptyGridChangesNothing) {
  const HingeSettings s;
  const LatticeFit fit = autoFit(s, 8, 22.5);  // too low for a 10 mm slit
  EXPECT_FALSE(fit.ok);
  EXPECT_EQ(fit.q, s);
  EXPECT_EQ(fit.a.rMin, bendAnalysis(s, 8, 22.5).rMin);
  EXPECT_EQ(withFittedLattice(s, fit.q), s);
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
  for (const Case& c : {Case{HingePattern::Straight, 3.1, 2.6, 17, 0.8}, Case{HingePattern::Serpentine, 3.1, 2.6, 28, 0.8},
                        Case{HingePattern::Honeycomb, 3.1, 3, 28, 1.4}}) {
    const HingeSettings out = withFittedLattice(withPattern(c.pattern), q);
    EXPECT_EQ(out.pitch, c.pitch);
    EXPECT_EQ(out.bridge, c.bridge);
    EXPECT_EQ(out.slit, c.slit);
    EXPECT_EQ(out.slotW, c.slotW);
    EXPECT_EQ(out.T, 3);
  }
}

struct FakeModel {
  Verdict verdict;
  double pitch;
};

TEST(RefitForWall, RebuildsOnlyWhenTheFittedModelBendsSafely) {
  const HingeSettings s;
  auto verdictOf = [](const FakeModel& m) { return m.verdict; };
  int rebuilds = 0;
  auto rebuildOk = [&](const HingeSettings& q) {
    ++rebuilds;
    return std::optional<FakeModel>(FakeModel{Verdict::Ok, q.pitch});
  };
  auto [kept, none] = refitForWall(s, FakeModel{Verdict::Ok, 1}, 40, 15, verdictOf, rebuildOk);
  EXPECT_EQ(kept.pitch, 1);
  EXPECT_FALSE(none);
  EXPECT_EQ(rebuilds, 0);

  auto [rebuilt, lattice] = refitForWall(s, FakeModel{Verdict::Err, 1}, 40, 15, verdictOf, rebuildOk);
  ASSERT_TRUE(lattice);
  EXPECT_EQ(rebuilt.pitch, lattice->pitch);
  EXPECT_EQ(*lattice, withFittedLattice(s, autoFit(s, 40, 15).q));

  auto rebuildWarn = [](const HingeSettings&) { return std::optional<FakeModel>(FakeModel{Verdict::Warn, 7}); };
  auto [unchanged, no] = refitForWall(s, FakeModel{Verdict::Err, 1}, 40, 15, verdictOf, rebuildWarn);
  EXPECT_EQ(unchanged.pitch, 1);
  EXPECT_FALSE(no);
  auto rebuildFails = [](const HingeSettings&) { return std::optional<FakeModel>(); };
  EXPECT_EQ(refitForWall(s, FakeModel{Verdict::Warn, 1}, 40, 15, verdictOf, rebuildFails).first.pitch, 1);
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
  const std::string shortSlits =
      "Slits are short compared with the bridges, so the hinge will be stiff. Lengthen the slits or shrink the "
      "bridges.";
  const Case cases[] = {
      {"defaults", [](HingeSettings&) {}, 20, {}},
      {"thin slotted bars", [](HingeSettings& s) { s.pitch = 1.6; }, 10, {thin + " or narrow the slots."}},
      {"thin line bars", [](HingeSettings& s) { s.pitch = 1, s.cutStyle = CutStyle::Line; }, 5, {thin + "."}},
      {"bars under the material's minimum", [](HingeSettings& s) { s.minFeature = 2; }, 20,
       {"Torsion bars are under 2 mm wide, the narrowest your material holds, and may char or snap. Widen the slit "
        "spacing or narrow the slots."}},
      {"acrylic", [](HingeSettings& s) { s.material = "mirror3"; }, 20, {acrylic}},
      {"short slits", [](HingeSettings& s) { s.bridge = 15; }, 20, {shortSlits}},
      {"serpentine, very flexible", [](HingeSettings& s) { s.pattern = HingePattern::Serpentine; }, 200,
       {serpentine, flexible}},
  };
  for (const Case& c : cases) {
    HingeSettings s;
    c.change(s);
    const auto notes = hingeNotes(s, bendAnalysis(s, 54, c.r));
    std::vector<std::string> texts;
    for (const auto& note : notes) texts.push_back(note.text);
    EXPECT_EQ(texts, c.texts) << c.what;
  }
}

TEST(HingeMessages, VerdictSentencesAndFitToasts) {
  EXPECT_EQ(bendVerdictText(Verdict::Ok, "22.5 mm", "17 mm"),
            "Bends safely. The corners need a 22.5 mm radius and this pattern should reach about 17 mm.");
  EXPECT_EQ(bendVerdictText(Verdict::Warn, "20 mm", "18.2 mm"),
            "Tight bend. The corners need 20 mm, close to the estimated limit of 18.2 mm. Cut a test strip first.");
  EXPECT_EQ(bendVerdictText(Verdict::Err, "5 mm", "18.2 mm"),
            "Likely to crack. The corners need 5 mm but the pattern only reaches about 18.2 mm. Lengthen the slits, "
            "tighten the spacing, or enlarge the corner radius.");
  EXPECT_EQ(autoFitMessage(autoFit(HingeSettings{}, 64, 22.5)), "Fitted: spacing 2.75, bridge 2.25, slit 23");
  EXPECT_EQ(autoFitMessage(autoFit(withPattern(HingePattern::Serpentine), 64, 22.5)),
            "Fitted: spacing 3.05, bridge 3.75");
  EXPECT_EQ(autoFitMessage(autoFit(withPattern(HingePattern::Honeycomb), 64, 60)), "Fitted: spacing 5.25, cell width 9.3");
  EXPECT_EQ(autoFitMessage(autoFit(HingeSettings{}, 64, 1)),
            "No lattice reaches this radius safely. Try Serpentine or a larger corner radius.");
}

}  // namespace
}  // namespace corvane::hinges

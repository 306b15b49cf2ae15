/*
 * Tests for shuffle_hinge, fed by a Mulberry32 generator built from a seed so each seed replays
 * the same draws. The tests check how often slotted styles and line cuts come up, that only
 * allowed patterns are used, which fields are kept or reset, that results repeat for a seed, and
 * when the function stops redrawing.
 */
#include "studio/hinges/shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "studio/document/geometry/mulberry32.h"

namespace corvane::hinges {
namespace {

// Wraps the seed into a fresh generator per call, so calls with equal seeds see identical draw
// sequences.
HingeSettings shuffled(const HingeSettings& s, const std::vector<HingePattern>& allowed, std::uint32_t seed) {
  geometry::Mulberry32 random(seed);
  return shuffle_hinge(s, allowed, [&random] { return random.next(); });
}

bool matches_a_slotted_style(const HingeSettings& s) {
  // Only the first four entries of kHingeStyles count; a result must copy slit, bridge and pitch
  // exactly from one of them.
  return std::any_of(kHingeStyles.begin(), kHingeStyles.begin() + 4, [&](const HingeStyle& style) {
    return s.slit == *style.slit && s.bridge == *style.bridge && s.pitch == *style.pitch;
  });
}

TEST(ShuffleHinge, DrawsSlottedStylesAndLineCutsAboutOneTimeInFour) {
  const HingeSettings current;
  constexpr int kDraws = 4000;
  int lines = 0;
  std::set<HingePattern> patterns;
  for (std::uint32_t seed = 1; seed <= kDraws; ++seed) {
    const HingeSettings s = shuffled(current, {}, seed);
    EXPECT_TRUE(matches_a_slotted_style(s)) << "seed " << seed;
    EXPECT_NE(s, current) << "seed " << seed;
    if (s.cutStyle == CutStyle::Line) ++lines;
    patterns.insert(s.pattern);
  }
  // Over 4000 draws the 0.03 tolerance allows about 120 line cuts either side of the expected
  // 1000.
  EXPECT_NEAR(static_cast<double>(lines) / kDraws, 0.25, 0.03);
  // An empty allowed list still lets every pattern appear at least once.
  EXPECT_EQ(patterns.size(), kHingePatterns.size());
}

TEST(ShuffleHinge, KeepsToTheAllowedPatternsAndTheNonHingeFields) {
  HingeSettings current;
  current.T = 6;
  current.K = 0.2;
  current.material = "mdf6";
  current.overrun = 8;
  current.stretch = 4;
  current.slotW = 1.2;
  const std::vector<HingePattern> allowed{HingePattern::Wave, HingePattern::Relief};
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    const HingeSettings s = shuffled(current, allowed, seed);
    EXPECT_TRUE(s.pattern == HingePattern::Wave || s.pattern == HingePattern::Relief);
    EXPECT_EQ(s.T, 6);
    EXPECT_EQ(s.K, 0.2);
    EXPECT_EQ(s.material, "mdf6");
    EXPECT_EQ(s.overrun, 3);  // hinge fields start again from their defaults
    EXPECT_EQ(s.stretch, 0);
    EXPECT_EQ(s.slotW, 0.8);
  }
}

TEST(ShuffleHinge, ASeedGivesTheSameHingeEveryTime) {
  // The last seed lies above 2^31, covering the top of the uint32 range.
  for (std::uint32_t seed : {7u, 42u, 4000000000u}) EXPECT_EQ(shuffled({}, {}, seed), shuffled({}, {}, seed));
}

TEST(ShuffleHinge, GivesUpAfterTwelveDrawsThatChangeNothing) {
  // Only one pattern allowed and every draw the same: the standard slotted straight hinge.
  int calls = 0;
  const HingeSettings current;
  const HingeSettings s = shuffle_hinge(current, {HingePattern::Straight}, [&calls] {
    ++calls;
    return 0.9;  // last pattern, last slotted style ("Stiff"), no line cuts
  });
  EXPECT_EQ(s.slit, 20);
  EXPECT_EQ(calls, 3);  // pattern, style, cut style; the first draw already differs
  int same = 0;
  HingeSettings stiff = current;
  // These match the style a 0.9 draw picks, so no attempt changes anything.
  stiff.slit = 20, stiff.bridge = 4.5, stiff.pitch = 3.5;
  shuffle_hinge(stiff, {HingePattern::Straight}, [&same] {
    ++same;
    return 0.9;
  });
  // 36 is twelve attempts of three draws each: pattern, style and cut style.
  EXPECT_EQ(same, 36);
}

}  // namespace
}  // namespace corvane::hinges

/*
 * Tests inspector_svg, which turns built walls, their hinge division and the settings into an
 * optional diagram holding SVG text and a width. Every case builds its walls through
 * default_build, so only the pattern, the cut style or the pitch changes between cases. The tests
 * check that the expected labels appear in the SVG text and that no diagram comes back without a
 * wall of at least two columns. They also check that a real SVG reader can render each pattern's
 * diagram.
 */
#include "studio/hinges/inspector.h"

#include <gtest/gtest.h>

#include "studio/hinges/tests/fixtures.h"
#include "studio/hinges/tests/rsvg.h"

namespace corvane::hinges {
namespace {

using namespace testing_box;

// Default wall options and the fixture's edges, kRN and kHBody, so a case differs from another
// only in its settings.
WallBuild default_build(const HingeSettings& s) { return build_walls(s, WallOptions{}, default_edges(), kRN, kHBody); }

TEST(InspectorSVG, LabelsSpacingBridgeSlitAndTheBar) {
  struct Case {
    HingePattern pattern;
    CutStyle style;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {HingePattern::Straight, CutStyle::Slot, {"spacing 2.5", "bridge 3", "slit 27.5", "bar 1.7 \u00d7 3 \u00b7 slot 0.8"}},
      {HingePattern::Straight, CutStyle::Line, {"spacing 2.5", "bridge 3", "slit 27.5", ">bar 2.35 \u00d7 3<"}},
      {HingePattern::Serpentine, CutStyle::Slot, {"bridge 3", "cut 61"}},
      {HingePattern::Honeycomb, CutStyle::Slot, {"gap 7.736", "cell 11.019", "wall 4.2 \u00d7 3 \u00b7 cell 0.8"}},
  };
  for (const Case& c : cases) {
    const HingeSettings s = with_pattern(c.pattern, c.style);
    const WallBuild build = default_build(s);
    const auto diagram = inspector_svg(build.walls, build.hs, s);
    ASSERT_TRUE(diagram) << pattern_id(c.pattern);
    // The expected width is 33 for all four cases in the table, so here it does not change with
    // pattern or style.
    EXPECT_EQ(diagram->width, (7 + 3) * 2.5 + 8);
    // Labels are matched as substrings; the line case keeps the angle brackets so that "bar 2.35 ×
    // 3" must be a whole text element.
    for (const std::string& text : c.texts)
      EXPECT_NE(diagram->svg.find(text), std::string::npos) << pattern_id(c.pattern) << ": " << text;
  }
}

TEST(InspectorSVG, NeedsAWallWithTwoColumns) {
  const HingeSettings s;
  const HingeDivision d = hinge_segments(kHBody, s.slit, s.bridge);
  const WallPart testStrip = build_test_strip(s, 40, kHBody, d);
  // A test strip on its own yields no diagram.
  EXPECT_FALSE(inspector_svg({testStrip}, d, s));
  WallPart single = default_build(s).walls.at(0);
  // Cutting a real wall down to one column is also refused.
  single.cols.resize(1);
  EXPECT_FALSE(inspector_svg({single}, d, s));
  EXPECT_FALSE(inspector_svg({}, d, s));
  // Small windows keep a 22 mm minimum width.
  HingeSettings fine = s;
  fine.pitch = 1.2;
  const WallBuild build = default_build(fine);
  // The result is dereferenced unchecked, so this pitch must still give a diagram.
  EXPECT_EQ(inspector_svg(build.walls, build.hs, fine)->width, 22);
}

TEST(InspectorSVG, RendersWithAnSvgReader) {
  // Skips the rest of the test when the reader is absent.
  CORVANE_REQUIRE_RSVG();
  for (const auto& info : kHingePatterns) {
    const HingeSettings s = with_pattern(info.pattern);
    const WallBuild build = default_build(s);
    const auto diagram = inspector_svg(build.walls, build.hs, s);
    ASSERT_TRUE(diagram);
    expect_renders(diagram->svg, std::string("inspector-") + std::string(info.id));
  }
}

}  // namespace
}  // namespace corvane::hinges

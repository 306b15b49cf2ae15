/*
 * Checks the SVG path strings that stadium_d, hinge_cut_paths and slit_paths draw for a hinge
 * column at x, given spans along a wall of the given length, settings, and an x/y offset. Sizes
 * are measured by parsing the paths back with the studio's reader, which turns arcs into chords,
 * so arc-bound boxes get a small tolerance. The tests tie the geometry to the kerf, since a path
 * is the laser's centre line: K narrows an opening's width and Ky moves only its ends. They also
 * check that spans too short or inverted are dropped, how edge spans reach the outline, where
 * relief holes sit, that waves take their phase from absolute position, and which honeycomb cell
 * shapes are drawn.
 */
#include "studio/hinges/cut_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "studio/document/geometry/polygon.h"
#include "studio/hinges/tests/fixtures.h"

namespace corvane::hinges {
namespace {

TEST(StadiumD, WritesARoundEndedSlotOrACircle) {
  // x 5, span 3.075 to 25.425, radius 0.325: the path starts at 5 - 0.325 = 4.675 and at 3.075 +
  // 0.325 = 3.4. The straight sides run to 25.425 - 0.325 = 25.1.
  EXPECT_EQ(stadium_d(5, 3.075, 25.425, 0.325, 0, 0),
            "M 4.675,3.4 A 0.325,0.325 0 0,1 5.325,3.4 L 5.325,25.1 A 0.325,0.325 0 0,1 4.675,25.1 Z");
  // The span 3 to 3.6 is 0.6 long, shorter than the 0.65 diameter, so two arcs draw a circle about
  // its middle 3.3. The offset (10, 20) moves that to 14.675, 23.3.
  EXPECT_EQ(stadium_d(5, 3, 3.6, 0.325, 10, 20),
            "M 14.675,23.3 A 0.325,0.325 0 0,1 15.325,23.3 A 0.325,0.325 0 0,1 14.675,23.3 Z");
}

TEST(HingeCutPaths, SlotOpeningIsSlotWideAndEndsAtTheSegmentEnds) {
  // The path is the laser's centre line: half a kerf inside the opening on every side.
  HingeSettings s;
  const auto paths = hinge_cut_paths(10, {{3, 25.5}}, 54, s, 0, 0);
  ASSERT_EQ(paths.size(), 1u);
  const geometry::Box box = box_of_path(paths[0]);
  // The drawn width plus one kerf equals slotW, so the cut opening is exactly slotW wide.
  EXPECT_NEAR(box.width() + s.K, s.slotW, 1e-6);
  // Each end sits half a kerf inside the span, so the burned-away opening ends at 3 and 25.5.
  EXPECT_NEAR(box.min_y - s.K / 2, 3, 1e-3);
  EXPECT_NEAR(box.max_y + s.K / 2, 25.5, 1e-3);
}

TEST(HingeCutPaths, KerfYMovesSlotEndsButNotSlotWidths) {
  const std::vector<SlitSpan> segments{{3, 25.5}};
  for (HingePattern pattern : {HingePattern::Straight, HingePattern::Wave, HingePattern::Honeycomb}) {
    SCOPED_TRACE(pattern_id(pattern));
    HingeSettings same = with_pattern(pattern);
    HingeSettings wider = same;
    wider.Ky = 0.35;
    const geometry::Box a = box_of_paths(hinge_cut_paths(10, segments, 54, same, 0, 0));
    const geometry::Box b = box_of_paths(hinge_cut_paths(10, segments, 54, wider, 0, 0));
    if (pattern != HingePattern::Wave) {  // a wave's box follows its phase
      EXPECT_NEAR(a.width(), b.width(), 1e-3);
    }
    // The test takes the default Ky as 0.15. Raising it to 0.35 moves straight and wave ends in by
    // half the change, 0.1, and honeycomb ends by the change over √3, about 0.115.
    const double shift = pattern == HingePattern::Honeycomb ? (0.35 - 0.15) / std::sqrt(3.0) : (0.35 - 0.15) / 2;
    EXPECT_NEAR(b.min_y - a.min_y, shift, 2e-3);
    EXPECT_NEAR(a.max_y - b.max_y, shift, 2e-3);
  }
}

TEST(HingeCutPaths, ShortAndNegativeSegmentsAreNeverDrawn) {
  // A 5 mm wall with slit 28 and bridge 3 yields a closed span from 3 to 2, which no pattern or
  // cut style may draw.
  const HingeDivision too_short = hinge_segments(5, 28, 3);  // closed slit [3, 2]
  for (CutStyle style : {CutStyle::Slot, CutStyle::Line}) {
    for (const auto& info : kHingePatterns) {
      const HingeSettings s = with_pattern(info.pattern, style);
      EXPECT_TRUE(hinge_cut_paths(5, too_short.closed, 5, s, 0, 0).empty()) << info.id;
    }
  }
  HingeSettings s;
  // A 0.6 mm span is dropped and a 0.7 mm one kept, so the slot threshold lies between them.
  EXPECT_TRUE(hinge_cut_paths(5, {{10, 10.6}}, 54, s, 0, 0).empty());  // under 0.8 x slotW
  EXPECT_EQ(hinge_cut_paths(5, {{10, 10.7}}, 54, s, 0, 0).size(), 1u);
  s.cutStyle = CutStyle::Line;
  // For single-line cuts the 0.3 mm limit is inclusive: 0.29 is dropped and exactly 0.3 is drawn.
  EXPECT_TRUE(slit_paths(5, {{10, 10.29}}, 54, s, 0, 0).empty());  // under 0.3 mm
  EXPECT_EQ(slit_paths(5, {{10, 10.3}}, 54, s, 0, 0).size(), 1u);
}

TEST(HingeCutPaths, EdgeSlotsGoToTheOutline) {
  // The open spans here are [-0.4,12.75], [15.75,38.25] and [41.25,54.4]: two run past the wall's
  // ends.
  const HingeDivision d = hinge_segments(54, 28, 3);
  struct Case {
    HingePattern pattern;
    CutStyle style;
    std::size_t paths;  // of the three open slits
  };
  // In these cases only the middle open slit becomes a path. Plain straight lines draw all three,
  // including the two edge spans.
  const Case cases[] = {
      {HingePattern::Straight, CutStyle::Slot, 1},  {HingePattern::Relief, CutStyle::Slot, 1},
      {HingePattern::Honeycomb, CutStyle::Line, 1}, {HingePattern::Wave, CutStyle::Slot, 1},
      {HingePattern::Straight, CutStyle::Line, 3},
  };
  for (const Case& c : cases) {
    const HingeSettings s = with_pattern(c.pattern, c.style);
    EXPECT_EQ(hinge_cut_paths(5, d.open, 54, s, 0, 0).size(), c.paths) << pattern_id(c.pattern);
  }
  // A column's single lines run through both edges (a wall ends them on its edges).
  const geometry::Box lines = box_of_paths(hinge_cut_paths(5, d.open, 54, with_pattern(HingePattern::Straight, CutStyle::Line), 0, 0));
  // The lines keep the span ends -0.4 and 54.4, reaching 0.4 mm beyond each end of the wall.
  EXPECT_NEAR(lines.min_y, -0.4, 1e-9);
  EXPECT_NEAR(lines.max_y, 54.4, 1e-9);
}

TEST(SlitPaths, ReliefCirclesSitOnlyAtSlitEndsInsideTheStrip) {
  const HingeDivision d = hinge_segments(54, 28, 3);
  const HingeSettings s = with_pattern(HingePattern::Relief, CutStyle::Line);
  const double r = relief_radius(s);
  for (const auto* slits : {&d.open, &d.closed}) {
    std::vector<double> circle_centres;
    std::vector<geometry::Box> lines;
    for (const std::string& path : slit_paths(5, *slits, 54, s, 0, 0)) {
      const geometry::Box box = box_of_path(path);
      // Paths without an arc command are the slit lines; every other path is a relief circle.
      if (path.find('A') == std::string::npos) {
        lines.push_back(box);
        continue;
      }
      EXPECT_NEAR(box.width(), 2 * r, 1e-3);
      circle_centres.push_back(box.centre().y);
    }
    std::vector<double> interior_ends;
    ASSERT_EQ(lines.size(), slits->size());
    for (std::size_t k = 0; k < slits->size(); ++k) {
      const SlitSpan& slit = (*slits)[k];
      for (double end : {slit.from, slit.to}) {
        // The 0.01 margin treats ends at or beyond the wall, such as -0.4 and 54.4, as outline
        // ends, which get no hole.
        if (end > 0.01 && end < 54 - 0.01) interior_ends.push_back(end);
      }
      // Each line ends on the rim of its holes, so it never crosses them.
      EXPECT_NEAR(lines[k].min_y, slit.from > 0.01 ? slit.from + r : slit.from, 1e-9);
      EXPECT_NEAR(lines[k].max_y, slit.to < 54 - 0.01 ? slit.to - r : slit.to, 1e-9);
    }
    // Exactly one circle per interior end, in slit order, centred on that end.
    ASSERT_EQ(circle_centres.size(), interior_ends.size());
    for (std::size_t i = 0; i < interior_ends.size(); ++i) EXPECT_NEAR(circle_centres[i], interior_ends[i], 1e-3);
  }
}

TEST(HingeCutPaths, ReliefSlotsEndInRoundHolesOnTheSegmentEnds) {
  const HingeSettings s = with_pattern(HingePattern::Relief);
  // i is the slot's half-width after the kerf; the end holes use the larger of the relief radius
  // and 1.6 i.
  const double i = (s.slotW - s.K) / 2;
  const double h = std::max(relief_radius(s), 1.6 * i);
  const auto paths = hinge_cut_paths(10, {{3, 25.5}}, 54, s, 0, 0);
  ASSERT_EQ(paths.size(), 1u);
  // A large-arc flag of 1 shows the holes are drawn as more than half circles.
  EXPECT_NE(paths[0].find(" 0 1,1 "), std::string::npos);  // large arcs
  const geometry::Box box = box_of_path(paths[0]);
  const double flattening = 0.05;  // the reader turns arcs into chords
  EXPECT_NEAR(box.min_y, 3 - h, flattening);
  EXPECT_NEAR(box.max_y, 25.5 + h, flattening);
  EXPECT_NEAR(box.width(), 2 * h, flattening);
}

TEST(SlitPaths, WavesRunParallelAndAreFinelySampled) {
  const HingeSettings s = with_pattern(HingePattern::Wave, CutStyle::Line);
  const WaveParams wave = wave_params(s);
  const auto first = slit_paths(5, {{3, 25.5}}, 54, s, 0, 0);
  const auto second = slit_paths(7.5, {{3, 25.5}}, 54, s, 0, 0);
  ASSERT_EQ(first.size(), 1u);
  const auto a = geometry::parse_path_data(first[0]).contours.at(0).points;
  const auto b = geometry::parse_path_data(second[0]).contours.at(0).points;
  ASSERT_EQ(a.size(), b.size());
  // At most 0.6 mm between samples over the 22.5 mm span needs ceil(37.5) + 1 = 39 points at
  // least.
  EXPECT_GE(a.size(), static_cast<std::size_t>(std::ceil(22.5 / 0.6)) + 1);
  for (std::size_t k = 0; k < a.size(); ++k) {
    // Moving the column from x 5 to 7.5 shifts every point by exactly 2.5 with the same point
    // count, so the two slits run parallel.
    EXPECT_NEAR(b[k].x - a[k].x, 2.5, 2e-3);  // the phase follows the absolute position
    EXPECT_LE(std::abs(a[k].x - 5), wave.amplitude + 1e-3);
    if (k) {
      EXPECT_LE(a[k].y - a[k - 1].y, 0.6 + 1e-3);
    }
  }
}

TEST(HingeCutPaths, HoneycombCellsArePointedHexagonsOrDiamonds) {
  HingeSettings s = honey_lattice(with_pattern(HingePattern::Honeycomb));
  const auto hexagon = hinge_cut_paths(0, {{0, 5}}, 54, s, 0, 0);
  ASSERT_EQ(hexagon.size(), 1u);
  // One move plus five lines gives six corners, a pointed hexagon.
  EXPECT_EQ(std::count(hexagon[0].begin(), hexagon[0].end(), 'L'), 5);
  // A wide Y kerf leaves too little length for straight sides.
  s.slotW = 2;
  s.Ky = 1;
  // A 1.6 mm span with slotW 2 and Ky 1 leaves too little length for straight sides, so three
  // lines after the move give a four-cornered diamond.
  const auto diamond = hinge_cut_paths(0, {{0, 1.6}}, 54, s, 0, 0);
  ASSERT_EQ(diamond.size(), 1u);
  EXPECT_EQ(std::count(diamond[0].begin(), diamond[0].end(), 'L'), 3);
}

TEST(HingeCutPaths, OffsetMovesEveryPoint) {
  HingeSettings s;
  const geometry::Box at = box_of_paths(hinge_cut_paths(10, {{3, 25.5}}, 54, s, 0, 0));
  // The offset (100, -50) must shift the whole box by exactly that amount, with no rescaling.
  const geometry::Box moved = box_of_paths(hinge_cut_paths(10, {{3, 25.5}}, 54, s, 100, -50));
  EXPECT_NEAR(moved.min_x - at.min_x, 100, 1e-6);
  EXPECT_NEAR(moved.min_y - at.min_y, -50, 1e-6);
}

}  // namespace
}  // namespace corvane::hinges

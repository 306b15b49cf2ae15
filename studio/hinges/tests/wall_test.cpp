#include "studio/hinges/wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/path_data.h"
#include "studio/hinges/cut_paths.h"
#include "studio/hinges/tests/fixtures.h"

namespace corvane::hinges {
namespace {

using geometry::Point;
using namespace testing_box;

TEST(TabCount, LeavesTheSeamBetweenTwoTabs) {
  struct Case {
    double len, tabW;
    bool seam;
    int count;
  };
  const Case cases[] = {{12.9, 10, false, 0}, {13, 10, false, 1}, {92, 10, false, 3}, {92, 10, true, 2},
                        {42, 10, true, 0},    {200, 10, true, 6},  {50, 0, false, 0}};
  for (const Case& c : cases) EXPECT_EQ(tab_count(c.len, c.tabW, c.seam), c.count) << c.len << " " << c.seam;
}

TEST(HingeZones, CoverEachCornerArcPlusItsOverrun) {
  const HingeSettings s;
  const StripZones strip = hinge_zones(s, WallOptions{}, default_edges(), kRN);
  EXPECT_NEAR(strip.length, kStripLength, 1e-9);
  ASSERT_EQ(strip.zones.size(), 4u);
  const double arc = std::numbers::pi / 2 * kRN;
  double arc_start = 46;
  const double flats[] = {42, 92, 42};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(strip.zones[k].from, arc_start - 3, 1e-9);
    EXPECT_NEAR(strip.zones[k].to, arc_start + arc + 3, 1e-9);
    if (k < 3) arc_start += arc + flats[k];
  }
}

TEST(HingeZones, OverrunStopsShortOfTabsAndStretchShortensArcs) {
  HingeSettings s;
  s.overrun = 30;
  s.stretch = 5;
  const StripZones strip = hinge_zones(s, WallOptions{}, default_edges(), kRN);
  const double arc = std::numbers::pi / 2 * kRN / 1.05;
  // Back side: its last tab ends 18 mm before the corner; the right side's first tab starts 16 mm after.
  EXPECT_NEAR(strip.zones[0].from, 46 - (18 - 1.5), 1e-9);
  EXPECT_NEAR(strip.zones[0].to, 46 + arc + (16 - 1.5), 1e-9);

  // Sides without tabs give half their length; the seam side 2 mm less.
  std::vector<StripEdge> bare = default_edges();
  for (auto& edge : bare) edge.tabs.clear();
  s.overrun = 50;
  const StripZones open = hinge_zones(s, WallOptions{}, bare, kRN);
  EXPECT_NEAR(open.zones.front().from, 46 - (44 - 1.5), 1e-9);
}

TEST(HingeZones, ZonesCloserThanOnePitchMerge) {
  HingeSettings s;
  s.overrun = 10;
  std::vector<StripEdge> edges = default_edges();
  for (auto& edge : edges) edge.tabs.clear();
  edges[1].len = 1;  // the zones on either side of this short side come within a pitch
  const StripZones strip = hinge_zones(s, WallOptions{}, edges, kRN);
  EXPECT_EQ(strip.zones.size(), 3u);
}

TEST(BuildWalls, DefaultBoxStrip) {
  const HingeSettings s;
  const WallBuild build = build_walls(s, WallOptions{}, default_edges(), kRN, kHBody);
  ASSERT_TRUE(build.ok()) << build.error.message;
  ASSERT_EQ(build.walls.size(), 1u);
  const WallPart& wall = build.walls[0];
  EXPECT_EQ(wall.name, "WALL");
  EXPECT_NEAR(build.L, kStripLength, 1e-9);
  EXPECT_NEAR(wall.w, kStripLength, 1e-9);
  EXPECT_NEAR(build.zone_len, std::numbers::pi / 2 * kRN + 6, 1e-9);
  EXPECT_EQ(build.cols.size(), 60u);  // 15 per corner
  EXPECT_EQ(wall.cols.size(), 60u);
  EXPECT_EQ(build.hs.n, 2);
  EXPECT_EQ(build.hs.Lp, 27.5);

  // Every open column ends in a notch at both edges, each with a cap as wide as the slot's beam.
  EXPECT_EQ(wall.caps.size(), 56u);
  for (std::size_t cap : wall.caps) {
    const Point& a = wall.outline[cap];
    const Point& b = wall.outline[(cap + 1) % wall.outline.size()];
    EXPECT_NEAR(std::abs(b.x - a.x), s.slotW - s.K, 1e-6);
    // With the cap's half circle and half the kerf, the cut reaches the slit's inner end (15.25).
    const double reach = a.y < kHBody / 2 ? a.y + s.slotW / 2 : kHBody - a.y + s.slotW / 2;
    EXPECT_NEAR(reach, 15.25, 1e-9);
  }

  // Bottom tabs stick out T below; the start's seam fingers stick out 3 mm; half a kerf all round.
  EXPECT_NEAR(wall.bbox.min_x, -3 - s.K / 2, 1e-9);
  EXPECT_NEAR(wall.bbox.max_x, kStripLength + s.K / 2, 1e-9);
  EXPECT_NEAR(wall.bbox.min_y, -s.K / 2, 1e-9);
  EXPECT_NEAR(wall.bbox.max_y, kHBody + s.T + s.K / 2, 1e-9);
  ASSERT_TRUE(wall.label);
  EXPECT_NEAR(wall.label->x, 46 + std::numbers::pi * kRN + 42 + 46, 1e-9);  // middle of the front side
  EXPECT_EQ(wall.label->y, 32);

  EXPECT_EQ(wall_cut_paths(wall, s, build.hs, 0, 0).size(), 4u * (8 * 2 + 7));
}

TEST(BuildWalls, OptionsChangeTheOutline) {
  const HingeSettings s;
  WallOptions plain;
  plain.seamFingers = false;
  const WallPart straight_ends = build_walls(s, plain, default_edges(true), kRN, kHBody).walls.at(0);
  EXPECT_NEAR(straight_ends.bbox.min_x, -s.K / 2, 1e-9);
  EXPECT_NEAR(straight_ends.bbox.min_y, -s.T - s.K / 2, 1e-9);  // tabs into a fixed lid

  WallOptions halves;
  halves.split = 2;
  const WallBuild build = build_walls(s, halves, default_edges(false, 2), kRN, kHBody);
  ASSERT_EQ(build.walls.size(), 2u);
  EXPECT_EQ(build.walls[0].name, "WALL A");
  EXPECT_EQ(build.walls[1].name, "WALL B");
  EXPECT_NEAR(build.walls[0].w + build.walls[1].w, kStripLength, 1e-9);
  for (const WallPart& half : build.walls) {
    EXPECT_EQ(half.cols.size(), 30u);
    EXPECT_NEAR(half.bbox.min_x, -3 - s.K / 2, 1e-9) << half.name;  // fingers at both ends of each half
    const auto cut_back = std::count_if(half.outline.begin(), half.outline.end(),
                                       [&](const Point& p) { return std::abs(p.x - (half.w - 3 + s.K / 2)) < 1e-9; });
    EXPECT_EQ(cut_back, 16) << half.name;  // 8 of the 17 finger segments, two corners each
  }
}

TEST(BuildWalls, ColumnsAndSeamFingersKeepClearOfPieceEnds) {
  struct Case {
    HingePattern pattern;
    double overrun;  // sets where the outer columns of the end zones sit
    std::size_t dropped;
  };
  // The first corner's zone is 44.5 mm (45.2 mm): 37 columns, the outer ones 0.65 mm (1 mm) inside it.
  // A wave swings 0.36 mm to each side, so it needs more room than a straight slot.
  const Case cases[] = {{HingePattern::Straight, 9.157, 2}, {HingePattern::Straight, 9.857, 0},
                        {HingePattern::Wave, 9.857, 2}};
  for (const Case& c : cases) {
    HingeSettings s = with_pattern(c.pattern);
    s.pitch = 1.2;
    s.overrun = c.overrun;
    std::vector<StripEdge> edges = default_edges();
    for (auto& edge : edges) edge.tabs.clear();
    edges[0].len = 0;  // the strip starts and ends on a corner arc
    const WallBuild build = build_walls(s, WallOptions{}, edges, kRN, kHBody);
    ASSERT_TRUE(build.ok());
    const WallPart& wall = build.walls[0];
    EXPECT_EQ(wall.cols.size() + c.dropped, build.cols.size()) << pattern_id(c.pattern) << " " << c.overrun;
    const geometry::Box cuts = box_of_paths(wall_cut_paths(wall, s, build.hs, 0, 0));
    EXPECT_GT(cuts.min_x, 0) << pattern_id(c.pattern);
    EXPECT_LT(cuts.max_x, wall.w) << pattern_id(c.pattern);
    // The ends lie in a hinge zone, too near its cuts for seam fingers: the far end's cut-back would
    // cross them.
    EXPECT_NEAR(wall.bbox.min_x, -s.K / 2, 1e-9) << pattern_id(c.pattern);
  }
}

TEST(BuildWalls, SerpentineNeedsRoomForItsBridges) {
  HingeSettings s;
  s.pattern = HingePattern::Serpentine;
  const WallBuild low = build_walls(s, WallOptions{}, default_edges(), kRN, 9.9);
  EXPECT_EQ(low.error.code, HingeError::serpentine_wall_short);
  EXPECT_EQ(low.error.message, "The wall is too short for serpentine cuts with this bridge size.");
  EXPECT_TRUE(low.walls.empty());
  const WallBuild fine = build_walls(s, WallOptions{}, default_edges(), kRN, kHBody);
  ASSERT_TRUE(fine.ok());
  // Every serpentine cut opens through an edge, so with slots all of them are notches.
  EXPECT_TRUE(wall_cut_paths(fine.walls[0], s, fine.hs, 0, 0).empty());
  EXPECT_EQ(fine.walls[0].caps.size(), fine.walls[0].cols.size());
}

TEST(WallOutline, SingleLinesLeaveTheEdgesStraightAndRunPastThem) {
  for (HingePattern pattern : {HingePattern::Straight, HingePattern::Wave, HingePattern::Relief}) {
    HingeSettings s = with_pattern(pattern, CutStyle::Line);
    s.Ky = 0.3;
    const HingeDivision d = hinge_segments(kHBody, s.slit, s.bridge);
    const WallPart strip = build_test_strip(s, 40, kHBody, d);
    EXPECT_EQ(strip.outline.size(), 4u) << pattern_id(pattern);
    EXPECT_TRUE(strip.caps.empty());
    // Lines that open through an edge run 0.4 mm past it, beyond the outline's half kerf, so that they
    // cut through even with a narrower real kerf.
    const geometry::Box lines = box_of_paths(wall_cut_paths(strip, s, d, 0, 0));
    EXPECT_NEAR(lines.min_y, -0.4, 1e-9) << pattern_id(pattern);
    EXPECT_NEAR(lines.max_y, kHBody + 0.4, 1e-9) << pattern_id(pattern);
    EXPECT_NEAR(strip.bbox.min_y, -0.15, 1e-9);
  }
}

TEST(WallOutline, WaveNotchesFollowTheSlotsTheyReplace) {
  for (const std::optional<double> ky : {std::optional<double>{}, std::optional<double>{0.35}}) {
    HingeSettings s = with_pattern(HingePattern::Wave);
    s.Ky = ky;
    const HingeDivision d = hinge_segments(kHBody, s.slit, s.bridge);
    const WallPart strip = build_test_strip(s, 40, kHBody, d);
    const WaveParams wave = wave_params(s);
    const double i = (s.slotW - s.K) / 2, u = kerf_y(s) / 2;
    // Seven open columns, a notch at each edge; each ends in a cap as wide as the slot's beam, on its
    // column's wave, and with the cap's half circle and half the kerf reaches the slit's inner end.
    ASSERT_EQ(strip.caps.size(), 14u) << ky.value_or(0);
    for (std::size_t cap : strip.caps) {
      const Point& a = strip.outline[cap];
      const Point& b = strip.outline[(cap + 1) % strip.outline.size()];
      EXPECT_EQ(a.y, b.y);
      EXPECT_NEAR(std::abs(b.x - a.x), 2 * i, 1e-9);
      const double reach = a.y < kHBody / 2 ? a.y + i + u : kHBody - a.y + i + u;
      EXPECT_NEAR(reach, d.open.front().to, 1e-9);
      const double centre = (a.x + b.x) / 2 - wave_offset(wave, a.y);
      EXPECT_TRUE(std::any_of(strip.cols.begin(), strip.cols.end(), [&](const HingeColumn& column) {
        return column.kind == ColumnKind::Open && std::abs(column.x - centre) < 1e-9;
      })) << centre;
    }
    // The notched outline is one region, and the closed slots that stay cuts lie inside it.
    const auto regions = geometry::unite(std::vector<geometry::Polygon>{strip.outline});
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_TRUE(regions[0].holes.empty());
    const std::vector<std::string> cuts = wall_cut_paths(strip, s, d, 0, 0);
    EXPECT_EQ(cuts.size(), 8u * d.closed.size() + 7 * (d.open.size() - 2));
    for (const std::string& cut : cuts)
      for (const auto& contour : geometry::parse_path_data(cut).contours)
        for (const Point& q : contour.points) EXPECT_TRUE(geometry::point_in_polygon(q, strip.outline)) << cut;
  }
}

TEST(WallOutline, KerfYMovesEdgesButKeepsCapWidths) {
  HingeSettings s;
  s.Ky = 0.35;
  const WallPart strip = build_test_strip(s, 40, kHBody, hinge_segments(kHBody, s.slit, s.bridge));
  EXPECT_NEAR(strip.bbox.min_y, -0.175, 1e-9);
  EXPECT_NEAR(strip.bbox.min_x, -0.075, 1e-9);
  ASSERT_FALSE(strip.caps.empty());
  for (std::size_t cap : strip.caps)
    EXPECT_NEAR(std::abs(strip.outline[cap + 1].x - strip.outline[cap].x), s.slotW - s.K, 1e-6);
}

TEST(WallOutline, HoneycombNotchesArePointedAndHaveNoCaps) {
  HingeSettings s;
  s.pattern = HingePattern::Honeycomb;
  s = honey_lattice(s);
  const HingeDivision d = hinge_segments(kHBody, s.slit, s.bridge);
  const WallPart strip = build_test_strip(s, 20, kHBody, d);
  EXPECT_TRUE(strip.caps.empty());
  // Three open columns, a five-point notch at each edge, plus the four corners.
  EXPECT_EQ(strip.outline.size(), 4u + 3 * 2 * 5);
}

TEST(GrowByHalfKerf, MovesEachSideByItsOwnHalfKerf) {
  HingeSettings s;
  s.K = 0.2;
  s.Ky = 0.4;
  const std::vector<Point> rectangle{{0, 0}, {5, 0}, {10, 0}, {10, 0}, {10, 4}, {0, 4}};
  const std::vector<Point> expected{{-0.1, -0.2}, {10.1, -0.2}, {10.1, 4.2}, {-0.1, 4.2}};
  std::vector<Point> grown = grow_by_half_kerf(rectangle, s);
  ASSERT_EQ(grown.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(grown[i].x, expected[i].x, 1e-12);
    EXPECT_NEAR(grown[i].y, expected[i].y, 1e-12);
  }
  // The other winding grows outwards too.
  std::vector<Point> reversed(rectangle.rbegin(), rectangle.rend());
  const geometry::Box box = geometry::box_of(grow_by_half_kerf(reversed, s));
  EXPECT_NEAR(box.min_x, -0.1, 1e-12);
  EXPECT_NEAR(box.max_y, 4.2, 1e-12);
}

TEST(GrowByHalfKerf, HoneycombUsesTheExactConstruction) {
  HingeSettings s;
  s.pattern = HingePattern::Honeycomb;
  s.K = 0.2;
  s.Ky = 0.4;
  const std::vector<Point> rhombus{{0, -2}, {1, 0}, {0, 2}, {-1, 0}};
  const std::vector<Point> grown = grow_by_half_kerf(rhombus, s);
  ASSERT_EQ(grown.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const Point& a = rhombus[i];
    const Point& b = rhombus[(i + 1) % 4];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double nx = (b.y - a.y) / length, ny = -(b.x - a.x) / length;  // outward for this winding
    const double expected = half_kerf_along(s, nx, ny);
    for (const Point& p : {grown[i], grown[(i + 1) % 4]})
      EXPECT_NEAR((p.x - a.x) * nx + (p.y - a.y) * ny, expected, 1e-12) << "edge " << i;
  }
}

TEST(OutlinePath, DrawsCapsAsHalfCircles) {
  const HingeSettings s;
  const WallPart strip = build_test_strip(s, 41.343, kHBody, hinge_segments(kHBody, s.slit, s.bridge));
  const std::string d = outline_path(strip, 0, 0);
  EXPECT_EQ(static_cast<std::size_t>(std::count(d.begin(), d.end(), 'A')), strip.caps.size());
  EXPECT_NE(d.find("A 0.325,0.325 0 0,0 "), std::string::npos);
  const geometry::PathDataResult parsed = geometry::parse_path_data(d);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_EQ(parsed.contours.size(), 1u);
  // The caps bulge into the material: past the notch's straight end, never out of the strip.
  const geometry::Box box = geometry::box_of(std::span(parsed.contours[0].points));
  EXPECT_NEAR(box.min_y, strip.bbox.min_y, 1e-9);
  EXPECT_NEAR(box.max_y, strip.bbox.max_y, 1e-9);
}

TEST(BuildTestStrip, AStripAsLongAsTheLongestZonePlusThirty) {
  const HingeSettings s;
  const WallPart strip = build_test_strip(s, 41.343, kHBody, hinge_segments(kHBody, s.slit, s.bridge));
  EXPECT_EQ(strip.name, "BEND TEST");
  EXPECT_TRUE(strip.test);
  EXPECT_NEAR(strip.w, 71.343, 1e-9);
  EXPECT_EQ(strip.cols.size(), 15u);
  EXPECT_GE(strip.cols.front().x, 15);
  EXPECT_LE(strip.cols.back().x, 15 + 41.343);
  ASSERT_TRUE(strip.label);
  EXPECT_EQ(*strip.label, (Point{7.5, 32}));
  EXPECT_TRUE(strip.label_vertical);
  EXPECT_NEAR(strip.bbox.max_y, kHBody + s.K / 2, 1e-9);  // no tabs
}

}  // namespace
}  // namespace corvane::hinges

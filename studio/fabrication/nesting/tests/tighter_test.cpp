/*
 * Checks nest_tighter against the grid nester on rectangles, L shapes, triangles, stars and a ring
 * with a hole. check_layout measures true distances between the placed rings: each part must keep
 * the gap to every other and the margin to the sheet, no two may overlap, and each part must be
 * placed or reported once. The tighter layout must cost no more than the grid's and leave on
 * average under 0.1 mm of slack. A stop must end a long search with a valid layout, and a small
 * square must land in a ring's hole with either nester.
 */
#include "studio/fabrication/nesting/tighter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/shapes.h"

namespace corvane::nesting {
namespace {

// Shared allowance for margin, gap and slack checks, in millimetres.
constexpr double kTolerance = 0.01;  // mm

NestPart rect_part(std::string id, double w, double h) {
  // Rectangles may take any right-angle turn, so the search has turns to choose from.
  return {std::move(id), {geometry::rectangle(0, 0, w, h)}, {}, {0, 90, 180, 270}};
}

NestPart polygon_part(std::string id, Polygon outline) { return {std::move(id), {std::move(outline)}, {}, {0, 90, 180, 270}}; }

NestPart ring_part(std::string id, double outer, double inner) {
  double o = (outer - inner) / 2;
  // A square with a centred square hole: outer 100 and inner 70 give a 15 mm rim. Only 0 degrees
  // is allowed.
  return {std::move(id), {geometry::rectangle(0, 0, outer, outer)}, {geometry::rectangle(o, o, inner, inner)}, {0}};
}

// with_holes adds the hole rings, so distance checks also see a hole's edge when a part sits
// inside it.
std::vector<Polygon> placed_rings(const NestPart& part, const NestItem& item, bool with_holes) {
  std::vector<Polygon> rings;
  auto add = [&](const std::vector<Polygon>& from) {
    for (const Polygon& ring : from) {
      Polygon out;
      for (const Point& p : ring) {
        Point t = turn_point(p, item.angle);
        out.push_back({t.x + item.x, t.y + item.y});
      }
      rings.push_back(std::move(out));
    }
  };
  add(part.outline);
  if (with_holes) add(part.holes);
  return rings;
}

std::vector<geometry::Region> solid_of(const NestPart& part, const NestItem& item) {
  std::vector<Polygon> outline = placed_rings(part, item, false);
  std::vector<geometry::Region> solid = geometry::unite(std::span<const Polygon>(outline));
  if (part.holes.empty()) return solid;
  NestPart holes_only{part.id, part.holes, {}, {}};
  std::vector<Polygon> holes = placed_rings(holes_only, item, false);
  // Holes are united even-odd before they are cut out of the outline, leaving the material
  // actually there.
  return geometry::subtract(solid, geometry::unite(std::span<const Polygon>(holes), {geometry::FillRule::even_odd}));
}

// Least distance over every pair of rings. It stays INFINITY when either side has no rings.
double ring_distance(const std::vector<Polygon>& a, const std::vector<Polygon>& b) {
  double nearest = INFINITY;
  for (const Polygon& ra : a)
    for (const Polygon& rb : b) nearest = std::min(nearest, geometry::polygon_distance(ra, rb));
  return nearest;
}

// Every part keeps the gap to every other and the margin to the sheet's edges; each part's slack (the
// least of its excess over the gap to its nearest neighbour and over the margin to the nearest edge)
// is returned so callers can check that the parts were pushed together.
std::vector<double> check_layout(const std::vector<NestPart>& parts, const NestSpec& settings, const NestResult& result) {
  std::map<std::string, const NestPart*> by_id;
  for (const NestPart& part : parts) by_id[part.id] = &part;
  std::vector<double> slack;
  // Parts in tooBig or empty are counted up front, and oversize sheets are skipped below, so seen
  // must match the parts count exactly.
  std::size_t seen = result.tooBig.size() + result.empty.size();
  for (const NestSheet& sheet : result.sheets) {
    if (sheet.oversize) continue;
    for (std::size_t a = 0; a < sheet.items.size(); ++a) {
      ++seen;
      const NestPart& part = *by_id.at(sheet.items[a].id);
      std::vector<Polygon> rings = placed_rings(part, sheet.items[a], true);
      geometry::Box box = geometry::box_of(std::span<const Polygon>(rings));
      // Least distance from the part's box to any sheet edge, minus the margin: 0 when the part
      // stands exactly on the margin.
      double edge = std::min({box.min_x, box.min_y, sheet.w - box.max_x, sheet.h - box.max_y}) - settings.margin;
      EXPECT_GE(edge, -kTolerance) << "part " << part.id << " crosses the margin";
      double least = edge;
      for (std::size_t b = 0; b < sheet.items.size(); ++b) {
        if (a == b) continue;
        const NestPart& other = *by_id.at(sheet.items[b].id);
        double apart = ring_distance(rings, placed_rings(other, sheet.items[b], true));
        EXPECT_GE(apart, settings.gap - kTolerance) << part.id << " and " << other.id;
        double shared = 0;
        for (const auto& region : geometry::intersect(solid_of(part, sheet.items[a]), solid_of(other, sheet.items[b])))
          shared += region.area;
        EXPECT_LE(shared, 0.01) << part.id << " overlaps " << other.id;
        // Slack against a neighbour is the distance beyond the gap. The part's slack is the
        // smallest of these and of its edge slack.
        least = std::min(least, apart - settings.gap);
      }
      slack.push_back(least);
    }
  }
  EXPECT_EQ(seen, parts.size()) << "every part is placed once or reported";
  return slack;
}

double mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  // An empty list gives 0 rather than dividing by zero.
  return values.empty() ? 0 : sum / double(values.size());
}

// l_shape(30) is a 60 x 60 square with its 30 x 30 upper right quarter missing.
Polygon l_shape(double s) { return {{0, 0}, {2 * s, 0}, {2 * s, s}, {s, s}, {s, 2 * s}, {0, 2 * s}}; }

Polygon star(double r, int points) {
  Polygon out;
  for (int k = 0; k < 2 * points; ++k) {
    // Corners alternate between r and r / 2 at steps of pi / points, so star(25, 5) has ten
    // corners.
    double a = std::numbers::pi * k / points, d = k % 2 ? r * 0.5 : r;
    out.push_back({d * std::cos(a), d * std::sin(a)});
  }
  return out;
}

TEST(NestTighter, GapAndMarginAreExactAndNeverWorseThanTheGrid) {
  struct Case {
    const char* name;
    std::vector<NestPart> parts;
    NestSpec settings;
  };
  std::vector<Case> cases;
  {
    std::vector<NestPart> rects;
    // Widths cycle through 40, 47, 54 and 61, heights through 25, 30 and 35.
    for (int i = 0; i < 12; ++i) rects.push_back(rect_part("r" + std::to_string(i), 40 + 7 * (i % 4), 25 + 5 * (i % 3)));
    cases.push_back({"rectangles", rects, {300, 200, 5, 2, {}}});
  }
  {
    std::vector<NestPart> mixed;
    for (int i = 0; i < 5; ++i) mixed.push_back(polygon_part("l" + std::to_string(i), l_shape(30)));
    for (int i = 0; i < 5; ++i) mixed.push_back(polygon_part("t" + std::to_string(i), {{0, 0}, {60, 0}, {0, 45}}));
    for (int i = 0; i < 4; ++i) mixed.push_back(polygon_part("s" + std::to_string(i), star(25, 5)));
    cases.push_back({"L shapes, triangles and stars", mixed, {320, 240, 5, 3, {}}});
  }
  cases.push_back({"a ring and squares, no gap", {ring_part("ring", 100, 70), rect_part("a", 30, 30), rect_part("b", 30, 30)},
                   {260, 150, 4, 0, {}}});
  cases.push_back({"two sheets of triangles", std::vector<NestPart>(), {200, 120, 5, 2, {}}});
  // Fourteen 70 x 50 triangles on a 200 x 120 sheet, a load the case name expects to need two
  // sheets.
  for (int i = 0; i < 14; ++i) cases.back().parts.push_back(polygon_part(std::to_string(i), {{0, 0}, {70, 0}, {35, 50}}));

  int ran = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NestOutcome grid = nest_parts(c.parts, c.settings);
    ASSERT_EQ(grid.status, NestStatus::ok);
    NestOutcome tighter = nest_tighter(c.parts, c.settings, {100});
    ASSERT_EQ(tighter.status, NestStatus::ok);
    EXPECT_FALSE(tighter.stopped);
    // The tighter layout may match the grid's cost but never exceed it.
    EXPECT_LE(layout_cost(c.parts, tighter.result), layout_cost(c.parts, grid.result));
    std::vector<double> slack = check_layout(c.parts, c.settings, tighter.result);
    // A mean slack under 0.1 mm shows the parts were pushed against each other or the margin, not
    // just kept apart.
    EXPECT_LT(mean(slack), 0.1);
    // The parts nearest the sheet's first corner stand exactly on the margin.
    geometry::Box all;
    for (const NestItem& item : tighter.result.sheets[0].items)
      for (const NestPart& part : c.parts)
        if (part.id == item.id) all.add(geometry::box_of(std::span<const Polygon>(placed_rings(part, item, false))));
    // The lowest and leftmost extent of the first sheet's parts must lie on the margin, within
    // tolerance.
    EXPECT_NEAR(all.min_x, c.settings.margin, kTolerance);
    EXPECT_NEAR(all.min_y, c.settings.margin, kTolerance);
    ++ran;
  }
  // Confirms the loop reached all four cases.
  EXPECT_EQ(ran, 4);
}

TEST(NestTighter, SmallPartsLandInARingsHole) {
  // Side by side the ring and the square need 100 + 2 + 40 mm; the sheet is 130 x 105 mm inside its
  // margins, so one sheet is only possible with the square inside the 60 mm hole.
  std::vector<NestPart> parts{ring_part("ring", 100, 60), rect_part("square", 40, 40)};
  NestSpec settings{140, 115, 5, 2, {}};
  for (bool tighter : {false, true}) {
    SCOPED_TRACE(tighter ? "tighter" : "grid");
    // Both nesters must find the hole, with the same layout checks applied to each.
    NestOutcome outcome = tighter ? nest_tighter(parts, settings, {100}) : nest_parts(parts, settings);
    ASSERT_EQ(outcome.status, NestStatus::ok);
    ASSERT_EQ(outcome.result.sheets.size(), 1u) << "the square should sit in the ring's hole";
    check_layout(parts, settings, outcome.result);
  }
}

TEST(NestTighter, AStopEndsTheSearchWithTheBestLayoutSoFar) {
  std::vector<NestPart> parts;
  // Alternating four-pointed stars and L shapes sized 12 to 16 give the search uneven shapes to
  // reorder.
  for (int i = 0; i < 12; ++i) parts.push_back(polygon_part(std::to_string(i), i % 2 ? l_shape(12 + i % 5) : star(15, 4)));
  NestSpec settings{200, 150, 5, 2, {}};
  std::stop_source source;
  int calls = 0;
  // A budget far beyond any test run: only the stop can end this search.
  NestOutcome outcome = nest_tighter(
      parts, settings, {600'000},
      [&](int, int) {
        // Stop is requested on the third progress call, well before the budget runs out.
        if (++calls == 3) source.request_stop();
      },
      source.get_token());
  ASSERT_EQ(outcome.status, NestStatus::ok);
  // A stopped search still reports ok, and the layout it returns must pass every layout check.
  EXPECT_TRUE(outcome.stopped);
  check_layout(parts, settings, outcome.result);
}

}  // namespace
}  // namespace corvane::nesting

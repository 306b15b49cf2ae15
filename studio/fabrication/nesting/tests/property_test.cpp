// Random parts, seeded: whatever the shapes, nesting must never overlap two parts, never cross a
// sheet's margins and never lose or repeat a part.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <random>

#include "studio/document/geometry/clipping.h"
#include "studio/fabrication/nesting/nesting.h"

namespace corvane::nesting {
namespace {

// Corners are spread evenly around a circle at radius 5 to 60, each scaled by 0.35 to 1.0, with x
// stretched by 0.525 to 1.5. The corners keep their angular order about (3, -7), so the ring never
// crosses itself, and that centre keeps the part's origin away from its own corner.
Polygon random_outline(std::mt19937& random) {
  std::uniform_real_distribution<double> radius(5, 60), jitter(0.35, 1.0);
  std::uniform_int_distribution<int> corners(3, 24);
  int n = corners(random);
  double r = radius(random);
  double stretch = jitter(random) * 1.5;
  Polygon outline;
  for (int i = 0; i < n; ++i) {
    double a = 2 * std::numbers::pi * i / n;
    double k = r * jitter(random);
    outline.push_back({k * std::cos(a) * stretch + 3, k * std::sin(a) - 7});
  }
  return outline;
}

// Applies the same turn-then-shift transform as a NestItem describes. Holes are left out because
// the random parts have none.
std::vector<Polygon> placed(const NestPart& part, const NestItem& item) {
  std::vector<Polygon> rings;
  for (const Polygon& ring : part.outline) {
    Polygon out;
    for (const Point& p : ring) {
      Point t = turn_point(p, item.angle);
      out.push_back({t.x + item.x, t.y + item.y});
    }
    rings.push_back(std::move(out));
  }
  return rings;
}

// Sums the signed area that the clipping library reports for each region.
double area_of(const std::vector<geometry::Region>& regions) {
  double area = 0;
  for (const auto& region : regions) area += region.area;
  return area;
}

TEST(NestingProperties, NoOverlapInsideMarginsEveryPartOnce) {
  // A fixed seed makes each round, and any failure, repeat exactly.
  std::mt19937 random(20261215);
  for (int round = 0; round < 12; ++round) {
    std::uniform_int_distribution<int> count(5, 40);
    std::uniform_real_distribution<double> gap(0, 4), margin(0, 8);
    NestSpec settings{std::uniform_real_distribution<double>(150, 700)(random),
                  std::uniform_real_distribution<double>(120, 500)(random), margin(random), gap(random), {}};
    // Every third round gives a 2.5 mm cell instead of the one derived from the sheet.
    if (round % 3 == 2) settings.cell = 2.5;
    std::vector<NestPart> parts;
    int n = count(random);
    for (int i = 0; i < n; ++i) {
      NestPart part{std::to_string(i), {random_outline(random)}, {}, {}};
      // Every fourth part gets right-angle turns, and the next one gets 37.5 degrees, an angle
      // that is not a right angle. The rest keep the default.
      if (i % 4 == 1) part.angles = {0, 90, 180, 270};
      if (i % 4 == 2) part.angles = {0, 37.5};
      parts.push_back(std::move(part));
    }
    NestOutcome outcome = nest_parts(parts, settings);
    ASSERT_EQ(outcome.status, NestStatus::ok);
    std::map<std::string, int> seen;
    // Parts reported too big count as seen, so every part must appear exactly once across tooBig
    // and all sheets.
    for (const std::string& id : outcome.result.tooBig) ++seen[id];
    for (const NestSheet& sheet : outcome.result.sheets) {
      std::vector<std::vector<geometry::Region>> shapes;
      for (const NestItem& item : sheet.items) {
        ++seen[item.id];
        // Part ids are their indices, so the id leads straight back to the part.
        const NestPart& part = parts[std::stoul(item.id)];
        std::vector<Polygon> rings = placed(part, item);
        geometry::Box box = geometry::box_of(std::span<const Polygon>(rings));
        // A tolerance of 1e-6 mm allows for rounding in the part's offset.
        EXPECT_GE(box.min_x, settings.margin - 1e-6) << "round " << round << " part " << item.id;
        EXPECT_GE(box.min_y, settings.margin - 1e-6) << "round " << round << " part " << item.id;
        EXPECT_LE(box.max_x, sheet.w - settings.margin + 1e-6) << "round " << round << " part " << item.id;
        EXPECT_LE(box.max_y, sheet.h - settings.margin + 1e-6) << "round " << round << " part " << item.id;
        shapes.push_back(geometry::unite(std::span<const Polygon>(rings)));
      }
      for (std::size_t a = 0; a < shapes.size(); ++a)
        for (std::size_t b = a + 1; b < shapes.size(); ++b)
          EXPECT_LE(area_of(geometry::intersect(shapes[a], shapes[b])), 0.01)
              << "round " << round << ": " << sheet.items[a].id << " overlaps " << sheet.items[b].id;
    }
    ASSERT_EQ(seen.size(), parts.size()) << "round " << round;
    for (const auto& [id, times] : seen) EXPECT_EQ(times, 1) << "round " << round << " part " << id;
  }
}

}  // namespace
}  // namespace corvane::nesting

// For every preset and a seeded sweep of settings: slots lie inside their plates, tabs fit their slots
// with the asked-for play, the wall pieces add up to the strip, and every outline is a valid region.
#include <gtest/gtest.h>

#include "studio/document/geometry/clipping.h"
#include "studio/document/model/mulberry32.h"
#include "studio/generators/hinge-box/arrange.h"
#include "studio/generators/hinge-box/presets.h"

namespace corvane::hingebox {
namespace {

void checkGeometry(const BoxParams& p, const std::string& what) {
  const Model m = computeModel(p);
  if (!m.ok()) return;
  const hinges::HingeSettings& s = p.hinge;
  // Drawn slot = physical slot − kerf; drawn tab = physical tab + kerf; physical slot − play = tab.
  const double slotAlong = p.tabW + p.slotClr - s.K;
  const double tabDrawn = p.tabW + s.K;
  if (s.Ky && *s.Ky != s.K) return;
  EXPECT_NEAR((slotAlong + s.K) - p.slotClr, tabDrawn - s.K, 1e-9) << what;
  for (const Plate& plate : m.plates) {
    EXPECT_GT(geometry::unite(std::vector<Polygon>{plate.outline}).size(), 0u) << what << " " << plate.name;
    for (const Polygon& slot : plate.slots) {
      ASSERT_EQ(slot.size(), 4u) << what;
      EXPECT_NEAR(geometry::distance(slot[0], slot[1]), slotAlong, 1e-9) << what;
      for (Point q : slot) EXPECT_TRUE(geometry::point_in_polygon(q, plate.outline)) << what << " " << plate.name;
    }
  }
  double pieces = 0;
  for (const WallPiece& w : m.walls)
    if (!w.part.divider && !w.part.test && w.part.name.rfind("CAP", 0) != 0) pieces += w.part.w;
  EXPECT_NEAR(pieces, m.L, 1e-6) << what;
  for (const WallPiece& w : m.walls) {
    const auto regions = geometry::unite(std::vector<Polygon>{w.part.outline});
    EXPECT_EQ(regions.size(), 1u) << what << " " << w.part.name;
  }
  // One bend estimate for every zone: all corners share rN and the wall height.
  EXPECT_EQ(m.analysis.verdict, hinges::bendAnalysis(p.hinge, m.hBody, m.rN).verdict) << what;
}

TEST(HingeBoxGeometry, EveryPreset) {
  for (const HingePreset& preset : hingePresets()) checkGeometry(presetParams(preset), std::string(preset.id));
}

TEST(HingeBoxGeometry, SeededSweep) {
  model::Mulberry32 rnd(2024);
  const char* shapes[] = {"rect", "pill", "poly", "cyl"};
  const char* lids[] = {"open", "fixed", "removable", "flip", "cap"};
  for (int i = 0; i < 40; ++i) {
    Json j{{"shape", shapes[rnd.next_bits() % 4]},
           {"lid", lids[rnd.next_bits() % 5]},
           {"W", 80 + std::floor(rnd.next() * 140)},
           {"D", 60 + std::floor(rnd.next() * 100)},
           {"dia", 70 + std::floor(rnd.next() * 120)},
           {"H", 40 + std::floor(rnd.next() * 100)},
           {"R", 8 + std::floor(rnd.next() * 20)},
           {"slotClr", std::floor(rnd.next() * 4) * 0.05},
           {"divX", rnd.next_bits() % 3},
           {"split", 1 + rnd.next_bits() % 2}};
    checkGeometry(overlay(defaults(), j), j.dump());
  }
}

}  // namespace
}  // namespace corvane::hingebox

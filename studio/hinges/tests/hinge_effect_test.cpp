// The Living Hinge effect: straight parallel columns over the shape's box, cut off by its outline;
// turned across with angle 90; the shape unchanged when it cannot be filled.
#include "studio/hinges/hinge_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "studio/document/geometry/shapes.h"
#include "studio/document/model/node_geometry.h"

namespace corvane::hinges {
namespace {

using geometry::Subpath;

std::vector<Subpath> circle() { return {model::polyline_subpath(geometry::ellipse({0, 0}, 20, 20, 96), true)}; }

TEST(LivingHinge, ColumnsRunStraightAndStopAtACircle) {
  for (const char* style : {"line", "slot"}) {
    const geometry::EffectResult result = living_hinge_effect(circle(), Json{{"cutStyle", style}});
    ASSERT_TRUE(result.error.empty());
    ASSERT_GT(result.geometry.size(), 20u) << style;
    EXPECT_EQ(result.geometry[0].nodes.size(), circle()[0].nodes.size()) << "the outline comes first";
    std::set<long> columns;
    for (std::size_t k = 1; k < result.geometry.size(); ++k)
      for (const geometry::PathNode& node : result.geometry[k].nodes) {
        EXPECT_LE(std::hypot(node.p.x, node.p.y), 20 + 1e-3) << style;
        if (std::string_view(style) == "line") columns.insert(std::lround(node.p.x * 1000));
      }
    if (std::string_view(style) == "line") {
      // Every line is upright, and the columns stand one pitch apart.
      for (std::size_t k = 1; k < result.geometry.size(); ++k)
        EXPECT_NEAR(result.geometry[k].nodes.front().p.x, result.geometry[k].nodes.back().p.x, 1e-9);
      ASSERT_GT(columns.size(), 10u);
      for (auto a = columns.begin(), b = std::next(a); b != columns.end(); ++a, ++b) EXPECT_EQ(*b - *a, 2500);
    }
  }
}

TEST(LivingHinge, AngleNinetyTurnsTheCutsAcross) {
  const geometry::EffectResult result = living_hinge_effect(circle(), Json{{"cutStyle", "line"}, {"angle", 90}, {"keepOutline", false}});
  ASSERT_GT(result.geometry.size(), 10u);
  for (const Subpath& cut : result.geometry) EXPECT_NEAR(cut.nodes.front().p.y, cut.nodes.back().p.y, 1e-9);
}

TEST(LivingHinge, ShapesItCannotFillComeBackUnchanged) {
  const std::vector<Subpath> open{model::polyline_subpath({{0, 0}, {10, 10}}, false)};
  struct Case {
    std::vector<Subpath> shape;
    Json params;
  };
  const Case cases[] = {
      {circle(), {{"margin", 25}}},  // wider than half the circle
      {circle(), {{"pitch", 0}}},
      {circle(), {{"slit", -1}}},
      {open, Json::object()},
      {{model::polyline_subpath({{0, 0}, {10, 0}, {20, 0}}, true)}, Json::object()},  // no height
  };
  int ran = 0;
  for (const Case& c : cases) {
    const geometry::EffectResult result = living_hinge_effect(c.shape, c.params);
    EXPECT_TRUE(result.error.empty());
    ASSERT_EQ(result.geometry.size(), c.shape.size()) << c.params.dump();
    EXPECT_EQ(result.geometry[0].nodes.size(), c.shape[0].nodes.size());
    ++ran;
  }
  EXPECT_EQ(ran, 5);
}

// Through the effect list: the engine is handed down by the caller; without it the effect is skipped.
TEST(LivingHinge, RunsInTheEffectListWhenItsEngineIsGiven) {
  const std::vector<geometry::EffectSpec> list{{"livingHinge", true, Json{{"margin", 2}}, std::nullopt}};
  const geometry::EffectsResult hinged = geometry::apply_effects(circle(), list, {}, {.living_hinge = living_hinge_effect});
  EXPECT_TRUE(hinged.skipped.empty());
  EXPECT_GT(hinged.geometry.size(), 10u);
  const geometry::EffectsResult skipped = geometry::apply_effects(circle(), list);
  ASSERT_EQ(skipped.skipped.size(), 1u);
  EXPECT_EQ(skipped.geometry.size(), 1u);
}

}  // namespace
}  // namespace corvane::hinges

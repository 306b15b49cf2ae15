/*
 * Tests the geometry built for document nodes. This covers shape_geometry for each kind,
 * own_geometry for shapes, generators and groups, and NodeGeometryCache. The cache applies a
 * node's effects, reuses results until the node's geometry inputs change, resolves linked siblings
 * through a lookup and is shared across threads. Results are compared by bounding box within 1e-3.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <variant>

#include "studio/document/geometry/shapes.h"
#include "studio/document/model/node_geometry.h"

namespace corvane::model {
namespace {

// A failure to open is reported with its message, after which std::get throws because the variant
// holds OpenFailure.
StudioNode node(const char* json) {
  auto opened = open_studio_node(Json::parse(json));
  if (auto* failure = std::get_if<OpenFailure>(&opened)) ADD_FAILURE() << failure->message;
  return std::get<StudioNode>(std::move(opened));
}

geometry::Box box(const std::vector<geometry::Subpath>& subpaths) { return geometry::path_box(subpaths); }

void expect_box(const geometry::Box& actual, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(actual.min_x, x0, 1e-3);
  EXPECT_NEAR(actual.min_y, y0, 1e-3);
  EXPECT_NEAR(actual.max_x, x1, 1e-3);
  EXPECT_NEAR(actual.max_y, y1, 1e-3);
}

struct ShapeCase {
  const char* shape;
  double x0, y0, x1, y1;
};

class ShapeGeometry : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeGeometry, CentredOnTheNodesOrigin) {
  // Wraps the recipe in a shape node with id "s" and no transform member.
  const std::string json = std::string(R"({"id":"s","type":"shape","shape":)") + GetParam().shape + "}";
  const auto geometry = own_geometry(node(json.c_str()));
  ASSERT_FALSE(geometry.empty()) << GetParam().shape;
  expect_box(box(geometry), GetParam().x0, GetParam().y0, GetParam().x1, GetParam().y1);
}

// The pie from 0 to 90 degrees, with y down, fills the quarter below and right of the origin,
// hence 0..5 by 0..5. The bubble's tail pushes its box to h/2 + tail = 8.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeGeometry,
                         testing::Values(ShapeCase{R"({"kind":"rect","w":10,"h":4})", -5, -2, 5, 2},
                                         ShapeCase{R"({"kind":"rect","w":10,"h":4,"r":[1,1,1,1]})", -5, -2, 5, 2},
                                         ShapeCase{R"({"kind":"ellipse","rx":6,"ry":3})", -6, -3, 6, 3},
                                         ShapeCase{R"({"kind":"slot","w":4,"h":12})", -2, -6, 2, 6},
                                         ShapeCase{R"({"kind":"polygon","sides":4,"r":5})", -5, -5, 5, 5},
                                         ShapeCase{R"({"kind":"arrow","w":20,"h":8})", -10, -4, 10, 4},
                                         ShapeCase{R"({"kind":"heart","w":12,"h":10})", -6, -5, 6, 5},
                                         ShapeCase{R"({"kind":"grid","w":12,"h":10,"cols":3,"rows":2})", -6, -5, 6, 5},
                                         ShapeCase{R"({"kind":"bubble","w":12,"h":10,"r":2,"tail":3})", -6, -5, 6, 8},
                                         ShapeCase{R"({"kind":"burst","rays":8,"r":10,"inner":0.5})", -10, -10, 10, 10},
                                         ShapeCase{R"({"kind":"arc","r":5,"start":0,"sweep":90,"pie":true})", 0, 0, 5, 5}));

TEST(ShapeGeometry, StarPolygonsAndGearsHaveTheirParts) {
  // {6/2}: two triangles.
  EXPECT_EQ(shape_geometry(Json::parse(R"({"kind":"star","points":6,"skip":2,"r":5})")).size(), 2u);
  const auto gear = shape_geometry(Json::parse(R"({"kind":"gear","teeth":10,"module":2,"bore":5})"));
  ASSERT_EQ(gear.size(), 2u);
  // The outline has 10 teeth of four points each.
  EXPECT_EQ(gear[0].nodes.size(), 40u);
  double tip = 0;
  for (const auto& point : gear[0].nodes) tip = std::max(tip, std::hypot(point.p.x, point.p.y));
  EXPECT_NEAR(tip, 12, 1e-9);  // the pitch radius 10 plus one module
  // The oversized inner is clamped as a size and then capped at r, so the spiral is still built.
  const auto spiral = shape_geometry(Json::parse(R"({"kind":"spiral","turns":2,"r":10,"inner":1e300})"));
  ASSERT_EQ(spiral.size(), 1u);
  EXPECT_FALSE(spiral[0].closed);
}

TEST(ShapeGeometry, LibraryShapesAreStretchedToTheirSizeWithTheirHoles) {
  // A ring drawn off the origin at its own size, as a library hands it over.
  const LibraryShapes library = [](std::string_view id) -> std::vector<geometry::Polygon> {
    if (id != "ring") return {};
    return {geometry::rectangle(100, 100, 40, 40), geometry::rectangle(110, 110, 20, 20)};
  };
  const auto ring = shape_geometry(Json::parse(R"({"kind":"library","id":"ring","w":20,"h":10})"), library);
  ASSERT_EQ(ring.size(), 2u);
  // The ring's 40 x 40 box maps onto 20 x 10, so the 20 x 20 hole becomes 10 x 5 and stays
  // centred.
  expect_box(box(ring), -10, -5, 10, 5);
  expect_box(box({ring[1]}), -5, -2.5, 5, 2.5);
  for (const char* empty : {R"({"kind":"library","id":"nope","w":20,"h":10})", R"({"kind":"library","id":"ring","w":0,"h":10})"})
    EXPECT_TRUE(shape_geometry(Json::parse(empty), library).empty()) << empty;
  // Without a library argument the library kind yields nothing.
  EXPECT_TRUE(shape_geometry(Json::parse(R"({"kind":"library","id":"ring","w":20,"h":10})")).empty());
  // The cache draws them with the library it was given, effects and all.
  NodeGeometryCache cache(16, library);
  // An offset of 1 grows the 20 x 10 ring by 1 on each side, and no effect is reported as skipped.
  const auto offset = cache.evaluate(node(R"({"id":"l","type":"shape","shape":{"kind":"library","id":"ring","w":20,"h":10},
      "effects":[{"id":"e","kind":"offset","enabled":true,"params":{"distance":1}}]})"));
  EXPECT_TRUE(offset->skipped.empty());
  expect_box(box(offset->geometry), -11, -6, 11, 6);
}

TEST(ShapeGeometry, BurstsAreTheSameForTheSameSeed) {
  const Json recipe = Json::parse(R"({"kind":"burst","rays":9,"r":10,"inner":0.4,"jitter":0.3,"seed":42})");
  const auto first = shape_geometry(recipe);
  const auto again = shape_geometry(recipe);
  ASSERT_EQ(first.size(), 1u);
  // Compares every node's point between two independent builds from one recipe.
  for (std::size_t i = 0; i < first[0].nodes.size(); ++i) EXPECT_EQ(first[0].nodes[i].p, again[0].nodes[i].p);
}

TEST(NodeGeometry, EmptyForUnbuildableShapesAndGenerators) {
  EXPECT_TRUE(own_geometry(node(R"({"type":"shape","shape":{"kind":"rect","w":0,"h":4}})")).empty());
  EXPECT_TRUE(own_geometry(node(R"({"type":"generator","generatorId":"clock"})")).empty());
}

TEST(NodeGeometry, GroupsPlaceVisibleChildrenAfterTheirEffects) {
  const StudioNode group = node(R"({"type":"group","children":[
      {"type":"shape","transform":[1,0,0,1,20,0],"shape":{"kind":"rect","w":10,"h":10},
       "effects":[{"kind":"offset","params":{"distance":1,"join":"miter"}}]},
      {"type":"shape","hidden":true,"shape":{"kind":"rect","w":100,"h":100}}]})");
  // The visible child, moved 20 right and grown by 1 with a miter join, spans 14..26 by -6..6. The
  // hidden 100 x 100 child would otherwise dominate the box.
  expect_box(box(own_geometry(group)), 14, -6, 26, 6);
}

TEST(NodeGeometryCache, ReusesAResultUntilTheNodeChanges) {
  NodeGeometryCache cache;
  StudioNode shape = node(R"({"id":"a","type":"shape","shape":{"kind":"rect","w":10,"h":10},
      "effects":[{"kind":"offset","enabled":true,"params":{"distance":1,"join":"miter"}}]})");
  const auto first = cache.evaluate(shape);
  expect_box(box(first->geometry), -6, -6, 6, 6);
  shape.transform = {1, 0, 0, 1, 50, 50};  // moving the node does not change its own geometry
  // The same pointer comes back, so the cached result was reused and not rebuilt.
  EXPECT_EQ(cache.evaluate(shape), first);
  EXPECT_EQ(cache.size(), 1u);
  // Disabling the effect changes the geometry, so the next evaluation builds a new result.
  shape.effects[0].enabled = false;
  expect_box(box(cache.evaluate(shape)->geometry), -5, -5, 5, 5);
  EXPECT_EQ(first->geometry.size(), 1u) << "a result handed out stays whole after it is replaced";
}

TEST(NodeGeometryCache, LiveBooleanFollowsItsLinkedSibling) {
  NodeGeometryCache cache;
  const StudioNode plate = node(R"({"id":"plate","type":"shape","shape":{"kind":"rect","w":20,"h":10},
      "effects":[{"kind":"liveBoolean","params":{"op":"intersection","link":"hole"}}]})");
  StudioNode hole = node(R"({"id":"hole","type":"shape","transform":[1,0,0,1,10,0],"shape":{"kind":"rect","w":10,"h":10}})");
  const NodeLookup lookup = [&hole](std::string_view id) { return id == "hole" ? &hole : nullptr; };
  // The hole, moved to x 10, spans 5..15, so intersecting it with the plate's -10..10 leaves
  // 5..10.
  expect_box(box(cache.evaluate(plate, lookup)->geometry), 5, -5, 10, 5);
  hole.transform = {1, 0, 0, 1, 0, 0};
  // Only the linked sibling moved, yet the plate's next evaluation follows it.
  expect_box(box(cache.evaluate(plate, lookup)->geometry), -5, -5, 5, 5);
  // A missing link leaves the node as it is.
  expect_box(box(cache.evaluate(plate)->geometry), -10, -5, 10, 5);
}

// Calls from several threads share the cache; past its size it starts afresh.
TEST(NodeGeometryCache, ServesSeveralThreadsAndStaysWithinItsSize) {
  // Four threads each evaluate 20 nodes with distinct ids, 80 in all, against room for 8.
  NodeGeometryCache cache(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&cache, t] {
      for (int i = 0; i < 20; ++i) {
        const std::string json = R"({"id":")" + std::to_string(t * 100 + i) +
                                 R"(","type":"shape","shape":{"kind":"rect","w":10,"h":10}})";
        EXPECT_EQ(cache.evaluate(node(json.c_str()))->geometry.size(), 1u);
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_LE(cache.size(), 8u);
}

}  // namespace
}  // namespace corvane::model

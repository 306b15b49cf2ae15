#include <gtest/gtest.h>

#include <cmath>

#include "studio/hinges/ornaments/art.h"

namespace corvane::hinges {
namespace {

using geometry::Box;
using geometry::Point;

const OrnamentArt kLevels{20, 10,
                          {{"M0 0 L20 10", false, 1},
                           {"M0 0 H6 V6 H0 Z M2 2 H4 V4 H2 Z", true, 2},
                           {"M10 0 A5 5 0 0 1 10 10", false, 3},
                           {"M12 2 h6 v6 h-6 z", true, 3},
                           {"M15 5 h4 v4 h-4 z", true, 3}}};

TEST(ArtGeometry, DrawsThePathsOfItsLevel) {
  struct Case {
    int density;
    std::size_t lines, fills, holes;
  };
  const Case cases[] = {{1, 1, 0, 0}, {2, 1, 1, 1}, {3, 2, 2, 1}};
  for (const Case& c : cases) {
    const ArtGeometry g = art_geometry(kLevels, c.density);
    EXPECT_EQ(g.lines.size(), c.lines) << c.density;
    EXPECT_EQ(g.fills.size(), c.fills) << c.density;
    std::size_t holes = 0;
    for (const geometry::Region& r : g.fills) holes += r.holes.size();
    // Even-odd within a path: the inner square is a hole; fills of separate paths are united.
    EXPECT_EQ(holes, c.holes) << c.density;
  }
  const ArtGeometry arc = art_geometry(kLevels, 3);
  EXPECT_FALSE(arc.lines[1].closed);
  EXPECT_GT(arc.lines[1].points.size(), 8u);  // the half circle is flattened, not a chord
  EXPECT_TRUE(art_geometry(OrnamentArt{10, 10, {{"M0 0 L5 5", false, 2}}}, 1).empty());
}

TEST(ArtCache, KeepsThirtyTwoAndComparesWholeDrawings) {
  // These two drawings share their 32-bit fingerprint.
  const OrnamentArt a{10, 10, {{"M0,0 L1232789,1", false, 1}}};
  const OrnamentArt b{10, 10, {{"M0,0 L1429192,1", false, 1}}};
  ASSERT_EQ(art_fingerprint(a), art_fingerprint(b));
  ArtCache cache;
  const auto first = cache.at_level(a, 3);
  const auto second = cache.at_level(b, 3);
  EXPECT_NE(first, second);
  EXPECT_EQ(second->lines.front().points.back().x, 1429192);
  EXPECT_EQ(cache.at_level(a, 3), first);

  for (int i = 0; i < 40; ++i)
    cache.at_level(OrnamentArt{10, 10, {{"M0 0 L" + std::to_string(i) + " 1", false, 1}}}, 3);
  EXPECT_EQ(cache.size(), ArtCache::kCapacity);
  EXPECT_NE(cache.at_level(a, 3), first);  // dropped as the least recently used
}

TEST(Stretch, LengthensTheMiddleAndKeepsElementsWhole) {
  // A band spanning the frame with a small square flourish at each end and one in the middle.
  const OrnamentArt art{100, 20,
                        {{"M0 10 H100", false, 1},
                         {"M2 2 h6 v6 h-6 z", false, 1},
                         {"M92 2 h6 v6 h-6 z", false, 1},
                         {"M47 2 h6 v6 h-6 z", false, 1}}};
  ArtCache cache;
  for (double factor : {2.0, 0.5}) {
    const auto g = cache.stretched(art, 3, factor);
    const bool along_x = factor > 1;
    EXPECT_DOUBLE_EQ(along_x ? g->w : g->h, along_x ? 200 : 40);
    const auto box = [&](std::size_t i) { return geometry::box_of(std::span<const Point>(g->lines[i].points)); };
    if (along_x) {
      EXPECT_NEAR(box(0).width(), 200, 1e-9);
      EXPECT_NEAR(box(1).min_x, 2, 1e-9);    // the first 30 % stays
      EXPECT_NEAR(box(2).min_x, 192, 1e-9);  // the last moves by the extra length
      EXPECT_NEAR(box(3).centre().x, 100, 1e-9);
    }
    for (std::size_t i = 1; i < 4; ++i) {
      EXPECT_NEAR(box(i).width(), 6, 1e-9);  // small elements keep their shape
      EXPECT_NEAR(box(i).height(), 6, 1e-9);
    }
  }
  EXPECT_EQ(cache.stretched(art, 3, 2.0), cache.stretched(art, 3, 2.0));
}

}  // namespace
}  // namespace corvane::hinges

/*
 * Pins the ornament catalogue to its fixed contents and checks the ornament measure on small
 * drawings with known answers. The first test fixes the per-category counts, unique ids and the
 * category count. It also checks that the featured list leads the catalogue in order, followed by
 * the rest in category display order. The second walks every ornament through parsing, frame
 * bounds, detail levels, cleaning, drawing and its measured record. The last two check lookups of
 * an unknown id and the measure's status, issue text and smallest size.
 */
#include "studio/hinges/ornaments/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "studio/document/geometry/path_data.h"
#include "studio/hinges/ornaments/art.h"
#include "studio/hinges/ornaments/catalogue_measure.h"
#include "studio/hinges/ornaments/decoration.h"

namespace corvane::hinges {
namespace {

TEST(OrnamentCatalogue, HoldsEveryCategoryInDisplayOrderWithTheFeaturedFirst) {
  // Counts must match exactly; adding an ornament means changing its category here and the totals
  // of 141 below.
  const std::map<std::string, int> expected = {
      {"persian-boteh", 9}, {"persian-gol-o-morgh", 7}, {"islamic", 10},  {"japanese", 10},     {"chinese", 8},
      {"indian", 8},        {"victorian-baroque", 9},  {"rococo", 7},    {"art-nouveau", 8},   {"african", 7},
      {"americas", 7},      {"celtic-nordic", 9},      {"botanical-engraving", 9}, {"medallions", 8},
      {"architectural", 9}, {"tiles", 10},             {"thai", 6}};
  const auto all = ornament_catalogue();
  // The total of the counts above: 141 over 17 categories.
  ASSERT_EQ(all.size(), 141u);
  std::map<std::string, int> counts;
  std::set<std::string> ids;
  for (const OrnamentInfo& o : all) {
    ++counts[o.category];
    // insert returns false in .second for an id seen before.
    EXPECT_TRUE(ids.insert(o.id).second) << o.id;
  }
  EXPECT_EQ(counts, expected);
  ASSERT_EQ(ornament_categories().size(), 17u);

  const auto featured = featured_ornaments();
  ASSERT_EQ(featured.size(), 26u);
  // The featured ids fill the first positions of the catalogue in the same order.
  for (std::size_t i = 0; i < featured.size(); ++i) EXPECT_EQ(all[i].id, featured[i]);
  EXPECT_EQ(featured.front(), "arch-greek-key");
  EXPECT_EQ(featured.back(), "thai-round-flower");
  // After the featured ones, by category in display order.
  auto rank = [](const OrnamentInfo& o) { return std::ranges::find(ornament_categories(), o.category) - ornament_categories().begin(); };
  // Starting one past the featured block compares only pairs after it, since the last featured
  // ornament may belong to any category.
  for (std::size_t i = featured.size() + 1; i < all.size(); ++i) EXPECT_LE(rank(all[i - 1]), rank(all[i])) << all[i].id;
}

// Every ornament: its data parses, it stays in its frame, every detail level draws something and adds
// to the one below, the placement reads it at every level and its cleaning keeps every path, and the
// measured record is whole.
TEST(OrnamentCatalogue, EveryOrnamentDrawsAtEveryLevelInsideItsFrame) {
  const std::set<std::string> roles = {"motif", "border", "pattern", "corner"};
  std::set<std::string> drawings;
  int checked = 0;
  for (const OrnamentInfo& o : ornament_catalogue()) {
    SCOPED_TRACE(o.id);
    const std::optional<OrnamentArt> art = ornament_art(o.id);
    ASSERT_TRUE(art);
    EXPECT_EQ(o.validation.status, "ok");
    EXPECT_TRUE(o.validation.issues.empty());
    EXPECT_GT(o.validation.nodes, 0);
    // Compared exactly, since the aspect is the frame's width over its height.
    EXPECT_DOUBLE_EQ(o.aspect, art->w / art->h);
    EXPECT_GE(o.min_size, 1);
    EXPECT_GE(o.complexity, 1);
    EXPECT_LE(o.complexity, 4);
    EXPECT_TRUE(roles.contains(o.role));
    EXPECT_FALSE(o.name.empty());
    EXPECT_FALSE(o.style.empty());
    // Indexed by level 1 to 3, so slot 0 stays unused; the asserts below keep the index in range.
    int paths_at[4] = {0, 0, 0, 0};
    std::string all_data;
    for (const OrnamentPath& path : art->paths) {
      ASSERT_GE(path.level, 1);
      ASSERT_LE(path.level, 3);
      ++paths_at[path.level];
      const geometry::PathDataResult parsed = geometry::parse_path_data(path.d);
      ASSERT_TRUE(parsed.ok()) << path.d;
      for (const geometry::Contour& c : parsed.contours)
        for (const geometry::Point p : c.points) {
          // The 1e-3 slack allows for rounding in parsed coordinates.
          EXPECT_GE(p.x, -1e-3);
          EXPECT_GE(p.y, -1e-3);
          EXPECT_LE(p.x, art->w + 1e-3);
          EXPECT_LE(p.y, art->h + 1e-3);
        }
      // Each path's data with F or L for its fill flag; the joined string catches two ids drawing
      // the same thing.
      all_data += path.d + (path.fill ? "F" : "L");
    }
    EXPECT_GT(paths_at[1], 0);
    const std::optional<OrnamentArt> cleaned = clean_art(*art);
    ASSERT_TRUE(cleaned);
    // Cleaning must keep every path.
    EXPECT_EQ(cleaned->paths.size(), art->paths.size());
    for (int density = 1; density <= 3; ++density) EXPECT_FALSE(art_geometry(*art, density).empty()) << density;
    // At least one path must sit at level 2 or 3.
    EXPECT_GT(paths_at[2] + paths_at[3], 0) << "the finer levels add nothing";
    EXPECT_TRUE(drawings.insert(all_data).second) << "drawn exactly like another ornament";
    ++checked;
  }
  // Confirms the loop went through all 141 ornaments without stopping early.
  EXPECT_EQ(checked, 141);
}

TEST(OrnamentCatalogue, UnknownIdsFindNothing) {
  EXPECT_EQ(find_ornament("no-such-ornament"), nullptr);
  EXPECT_FALSE(ornament_art("no-such-ornament"));
  ASSERT_NE(find_ornament("jp-seigaiha-waves"), nullptr);
  EXPECT_EQ(find_ornament("jp-seigaiha-waves")->category, "japanese");
}

// The measure on small drawings whose answer is known.
TEST(OrnamentMeasure, FindsFaultsAndTheFinestGap) {
  struct Case {
    const char* what;
    OrnamentArt art;
    const char* status;
    const char* issue;
    // Each case checks its status; an issue of nullptr skips the issue check.
    double min_size;  // 0: not checked
  };
  const Case cases[] = {
      // Lines 2 units apart in a 100-unit frame are 0.6 mm apart at 30 mm.
      {"parallel lines", {100, 100, {{"M10,50 L90,50"}, {"M10,52 L90,52", false, 2}}}, "ok", nullptr, 30},
      // Lines that cross do not run together; nothing is nearer than the farthest look (6 %), so 10 mm.
      {"crossing lines", {100, 100, {{"M10,10 L90,90 M10,90 L90,10"}}}, "ok", nullptr, 10},
      {"bad data", {100, 100, {{"M10,10 L90,90 L"}}}, "invalid", "A path's data cannot be read.", 0},
      {"outside", {100, 50, {{"M10,10 L90,60"}}}, "invalid", "It reaches outside its frame.", 0},
      {"finer levels only", {100, 100, {{"M10,10 L90,90", false, 2}}}, "invalid", "It draws nothing at the lowest detail.", 0},
      {"level four", {100, 100, {{"M10,10 L90,90"}, {"M10,20 L90,20", false, 4}}}, "invalid",
       "A path has a detail level other than 1, 2 or 3.", 0},
      {"no frame", {0, 100, {{"M10,10 L90,90"}}}, "invalid", "Its frame has no size.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OrnamentMeasure m = measure_ornament(c.art);
    EXPECT_EQ(m.validation.status, c.status);
    // When an issue is given, it must be the only one.
    if (c.issue) {
      ASSERT_EQ(m.validation.issues.size(), 1u);
      EXPECT_EQ(m.validation.issues[0], c.issue);
    }
    if (c.min_size > 0) {
      // Allows 1 mm either way.
      EXPECT_NEAR(m.min_size, c.min_size, 1);
    }
  }
}

}  // namespace
}  // namespace corvane::hinges

// Motif units: library motifs, the maker's traced picture at its level (or its light parts) and the
// maker's words, each centred with its larger side 100, and kept by their inputs.
#include "studio/hinges/motif_units.h"

#include <gtest/gtest.h>

#include <cmath>

#include "studio/document/text/font_file.h"
#include "studio/document/text/layout.h"
#include "studio/hinges/motifs.h"

namespace corvane::hinges {
namespace {

using geometry::Polygon;

geometry::Box box_of(const std::vector<Polygon>& contours) { return geometry::box_of(std::span<const Polygon>(contours)); }

double area_of(const std::vector<Polygon>& contours) {
  double area = 0;
  for (const Polygon& c : contours) area += geometry::signed_area(c);
  return std::abs(area);
}

TEST(PictureLevel, FollowsTheCutOverTheLevels) {
  struct Case {
    double cut;
    std::size_t count, level;
  };
  const Case cases[] = {{50, 1, 0}, {0, 3, 0}, {50, 3, 1}, {100, 3, 2}, {74, 3, 1}, {76, 3, 2}, {-5, 4, 0}, {300, 4, 3}, {50, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(picture_level(c.cut, c.count), c.level) << c.cut << " of " << c.count;
}

// Two levels in a 100 × 50 frame (aspect 2): the darkest is a 40 × 20 frame with a 10 × 10 hole, the
// lighter one a triangle.
TEST(PictureUnit, TheLevelItsHolesAndItsLightParts) {
  MotifArt art;
  art.aspect = 2;
  art.levels = "M0,0 L40,0 L40,20 L0,20 Z M10,5 L20,5 L20,15 L10,15 Z|M0,0 L10,0 L0,10 Z";
  art.cut = 0;
  const std::vector<Polygon> dark = picture_unit(art);
  ASSERT_EQ(dark.size(), 2u);  // the outline and its hole
  EXPECT_NEAR(box_of(dark).width(), 100, 1e-6);
  EXPECT_NEAR(box_of(dark).height(), 50, 1e-6);
  EXPECT_NEAR(box_of(dark).centre().x, 0, 1e-6);
  EXPECT_NEAR(area_of(dark), (800 - 100) * 6.25, 1e-3);  // scaled by 100/40
  // The light parts: the 100 × 50 frame less the outline (an L, as the outline sits in its corner) and
  // the hole's island.
  art.invert = true;
  const std::vector<Polygon> light = picture_unit(art);
  EXPECT_EQ(light.size(), 2u);
  EXPECT_NEAR(box_of(light).width(), 100, 1e-6);
  EXPECT_NEAR(area_of(light), 5000 - 800 + 100, 1e-3);
  art.invert = false;
  art.cut = 100;
  EXPECT_EQ(picture_unit(art).size(), 1u);
  // No outlines, or data that cannot be read: no unit.
  for (const char* levels : {"", "M0,0 L10,0", "L0,0 Z", "M0,0 L1e999,0 L0,5 Z"}) {
    art.levels = levels;
    EXPECT_TRUE(picture_unit(art).empty()) << levels;
  }
}

TEST(MotifUnits, LibraryPictureAndWords) {
  text::FontLibrary fonts(text::font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr);
  text::TextEngine engine([&fonts](std::string_view id) { return fonts.get(id); });
  MotifUnits units;
  MotifArt art;
  EXPECT_EQ(units.unit("heart", art, nullptr), motif("heart", 100, 0, 0));
  EXPECT_TRUE(units.unit("blob", art, &engine).empty());
  EXPECT_TRUE(units.unit(kPictureMotif, art, &engine).empty());  // no picture yet
  art.levels = "M0,0 L10,0 L0,10 Z";
  EXPECT_EQ(units.unit(kPictureMotif, art, &engine).size(), 1u);
  const std::vector<Polygon> words = units.unit(kTextMotif, art, &engine);  // "Love" in Pacifico
  ASSERT_FALSE(words.empty());
  EXPECT_NEAR(std::max(box_of(words).width(), box_of(words).height()), 100, 1e-6);
  EXPECT_TRUE(units.unit(kTextMotif, art, nullptr).empty());
  art.text = " \n";
  EXPECT_TRUE(units.unit(kTextMotif, art, &engine).empty());
  art.text = "Love";
  art.font_id = "no-such-font";
  EXPECT_TRUE(units.unit(kTextMotif, art, &engine).empty());
}

}  // namespace
}  // namespace corvane::hinges

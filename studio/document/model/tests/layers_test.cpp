/*
 * Tests colour lookup in the cut palette, both exact and nearest, along with the default and
 * stored cut layers, the export layer names and the unit conversions. The nearest lookup also
 * accepts a colour without "#" and the three-digit short form.
 */
#include <gtest/gtest.h>

#include "studio/document/model/layers.h"
#include "studio/document/model/units.h"

namespace corvane::model {
namespace {

struct ColorCase {
  const char* color;
  // exact is palette_index's answer, which is -1 when no entry matches; nearest is
  // nearest_palette_index's answer.
  int exact;
  int nearest;
};

class PaletteLookup : public testing::TestWithParam<ColorCase> {};

TEST_P(PaletteLookup, ExactAndNearestIndex) {
  EXPECT_EQ(palette_index(GetParam().color), GetParam().exact) << GetParam().color;
  EXPECT_EQ(nearest_palette_index(GetParam().color), GetParam().nearest) << GetParam().color;
}

// Text that does not parse as a colour ("red", the empty string, five digits) has no exact index
// and a nearest index of 0.
INSTANTIATE_TEST_SUITE_P(Colors, PaletteLookup,
                         testing::Values(ColorCase{"#FF0000", 2, 2}, ColorCase{" #ff0000 ", 2, 2},
                                         ColorCase{"fe0101", -1, 2}, ColorCase{"#FFDB66", 29, 29},
                                         ColorCase{"abc", -1, 8},  // aabbcc is nearest the grey B4B4B4
                                         ColorCase{"red", -1, 0}, ColorCase{"", -1, 0}, ColorCase{"#12345", -1, 0},
                                         ColorCase{"#0000fe", -1, 1}, ColorCase{"#FFF", -1, 23}));

TEST(PaletteLookup, ShortColoursDoubleEachDigit) {
  const auto rgb = parse_hex_color("abc");
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->r, 0xAA);
  EXPECT_EQ(rgb->g, 0xBB);
  EXPECT_EQ(rgb->b, 0xCC);
}

TEST(PaletteLookup, TiesGoToTheLowerIndex) {
  // #005000 is as far from black (index 0) as from #00A000 (index 11).
  EXPECT_EQ(nearest_palette_index("#005000"), 0);
}

TEST(CutLayers, DefaultsFollowTheIndex) {
  const auto layers = default_cut_layers();
  // There are thirty layers. The first four have their own names, and the rest are named C plus
  // their two-digit index.
  ASSERT_EQ(layers.size(), 30u);
  EXPECT_EQ(to_json(layers[0]), Json::parse(R"({"index":0,"name":"Engrave","color":"#000000","mode":"fill",
      "speed":250,"power":30,"passes":1,"interval":0.1,"air":false,"priority":0,"output":true,"show":true,"kerf":0})"));
  EXPECT_EQ(layers[1].name, "Score");
  EXPECT_EQ(layers[1].mode, CutMode::score);
  EXPECT_EQ(layers[1].power, 20);
  EXPECT_EQ(layers[3].name, "Inner cuts");
  EXPECT_EQ(layers[4].name, "C04");
  EXPECT_EQ(layers[29].name, "C29");
  EXPECT_EQ(layers[29].color, "#FFDB66");
  EXPECT_TRUE(layers[29].air);
  EXPECT_EQ(layers[29].speed, 12);
}

TEST(CutLayers, StoredValuesAreClampedAndTheColourFollowsThePosition) {
  // The stored index and colour give way to position 5. An unknown mode falls back to cut, power
  // is clamped to 100, passes is raised to at least 1, and a text kerf becomes 0.
  const CutLayer layer = cut_layer_from_json(
      Json::parse(R"({"index":9,"color":"#123456","name":"Deep","mode":"laser","power":300,"passes":0,"kerf":"x"})"), 5);
  EXPECT_EQ(layer.index, 5);
  EXPECT_EQ(layer.color, "#FF8000");
  EXPECT_EQ(layer.name, "Deep");
  EXPECT_EQ(layer.mode, CutMode::cut);
  EXPECT_EQ(layer.power, 100);
  EXPECT_EQ(layer.passes, 1);
  EXPECT_EQ(layer.kerf, 0);
}

TEST(OutputLayers, GeneratorNamesAndCodes) {
  EXPECT_EQ(generator_layer_name("hinge"), "Score lines");
  EXPECT_EQ(generator_layer_name("labels"), "Engrave");
  EXPECT_FALSE(generator_layer_name("score"));
  // The export and score layer colours are palette entries, at indices 3 and 5.
  EXPECT_EQ(palette_index(kExportLayers[1].color), 3);
  EXPECT_EQ(palette_index(kScoreLayer.color), 5);
}

TEST(Units, ConversionAndNames) {
  EXPECT_DOUBLE_EQ(mm_to_unit(25.4, Unit::in), 1);
  EXPECT_DOUBLE_EQ(mm_to_unit(25.4, Unit::pt), 72);
  EXPECT_DOUBLE_EQ(unit_to_mm(3, Unit::cm), 30);
  EXPECT_EQ(parse_unit("pt"), Unit::pt);
  EXPECT_FALSE(parse_unit("MM"));
  // parse_unit is case-sensitive, so "MM" is refused; editor_units keeps "in" and maps "cm" to
  // "mm".
  EXPECT_EQ(editor_units("in"), "in");
  EXPECT_EQ(editor_units("cm"), "mm");
}

}  // namespace
}  // namespace corvane::model

#include "studio/fabrication/materials/materials.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace corvane::fabrication {
namespace {

template <class Table>
std::set<std::string_view> duplicateIds(const Table& table) {
  std::set<std::string_view> seen, repeated;
  for (const auto& row : table) {
    if (!seen.insert(row.id).second) repeated.insert(row.id);
  }
  return repeated;
}

TEST(Materials, DefaultsNameRowsOfTheirTables) {
  ASSERT_NE(findMaterial(DEFAULT_MATERIAL), nullptr);
  ASSERT_NE(findMaterialPreset(DEFAULT_MATERIAL), nullptr);
  ASSERT_NE(findMachine(DEFAULT_MACHINE), nullptr);
  EXPECT_EQ(findMachine(DEFAULT_MACHINE)->name, "Generic CO\u2082 50 W");
  const SheetMaterial& birch = *findMaterial(DEFAULT_MATERIAL);
  EXPECT_EQ(birch.T, 3.0);
  EXPECT_EQ(birch.K, 0.15);
  EXPECT_EQ(birch.gamma, 0.02);
}

TEST(Materials, IdsAreUniqueInEveryTable) {
  EXPECT_TRUE(duplicateIds(MATERIAL_PRESETS).empty());
  EXPECT_TRUE(duplicateIds(MACHINE_PROFILES).empty());
  EXPECT_TRUE(duplicateIds(SHEET_PRESETS).empty());
  std::set<std::string_view> keys;
  for (const auto& row : MATERIALS) EXPECT_TRUE(keys.insert(row.key).second) << row.key;
}

TEST(Materials, EveryStrainIsPositiveAndEveryRealSheetHasThicknessAndKerf) {
  for (const auto& row : MATERIALS) {
    EXPECT_GT(row.gamma, 0) << row.key;
    if (row.key == "custom") continue;
    ASSERT_TRUE(row.T && row.K) << row.key;
    EXPECT_LT(*row.K, *row.T) << row.key;
  }
}

TEST(Materials, PresetsShareNamesAndThicknessWithTheSheetMaterials) {
  for (const auto& preset : MATERIAL_PRESETS) {
    const SheetMaterial* sheet = findMaterial(preset.id);
    if (!sheet) continue;  // anod-al is a marking material only
    EXPECT_EQ(sheet->name, preset.name);
    EXPECT_EQ(*sheet->T, preset.thickness);
  }
  EXPECT_EQ(findMaterial("anod-al"), nullptr);
  EXPECT_EQ(findMaterialPreset("anod-al")->thickness, 1.0);
}

TEST(Materials, UnknownIdsFindNothing) {
  EXPECT_EQ(findMaterial("my-oak"), nullptr);
  EXPECT_EQ(findMachine(""), nullptr);
  EXPECT_EQ(findSheetPreset("A4"), nullptr);  // ids are exact, not case-folded
  EXPECT_FALSE(resolveBuiltInMaterial("my-oak"));
}

TEST(Materials, ResolvedBuiltInUsesOneKerfBothWays) {
  auto mdf = resolveBuiltInMaterial("mdf6");
  ASSERT_TRUE(mdf);
  EXPECT_EQ(mdf->name, "MDF 6 mm");
  EXPECT_EQ(mdf->T, 6.0);
  EXPECT_EQ(mdf->kx, 0.22);
  EXPECT_EQ(mdf->ky, 0.22);
  EXPECT_EQ(mdf->gamma, 0.01);
  EXPECT_FALSE(mdf->user);
  EXPECT_FALSE(mdf->tested);
  auto custom = resolveBuiltInMaterial("custom");
  ASSERT_TRUE(custom);
  EXPECT_FALSE(custom->T);  // the design keeps its own thickness and kerf
  EXPECT_EQ(custom->gamma, CUSTOM_GAMMA);
}

TEST(SheetPresets, MatchWithinFiveHundredthsOnBothSides) {
  struct Case {
    double w, h;
    const char* id;  // nullptr: "Custom size"
  };
  const Case cases[] = {
      {210, 297, "a4"},     {210.049, 296.951, "a4"}, {210.05, 297, nullptr},
      {297, 210, nullptr},  {215.9, 279.4, "letter"},  {304.8, 304.8, "12x12"},
      {500, 300, "bed-omtech-50"}, {1, 1, nullptr},
  };
  for (const Case& c : cases) {
    const SheetPreset* match = matchSheetPreset(c.w, c.h);
    if (!c.id) {
      EXPECT_EQ(match, nullptr) << c.w << " x " << c.h;
    } else {
      ASSERT_NE(match, nullptr) << c.w << " x " << c.h;
      EXPECT_EQ(match->id, c.id);
    }
  }
}

TEST(SheetPresets, MachineBedsShowTheirSizeInTheLabel) {
  EXPECT_EQ(sheetPresetLabel(*findSheetPreset("bed-k40")), "K40 bed (300 \u00d7 200 mm)");
  EXPECT_EQ(sheetPresetLabel(*findSheetPreset("letter")), "Letter");
  EXPECT_EQ(sheetGroupName(findSheetPreset("letter")->group), "Paper");
}

TEST(MachineProfiles, BedsAndSpeedsArePositive) {
  for (const auto& machine : MACHINE_PROFILES) {
    EXPECT_GT(machine.bedW, 0) << machine.id;
    EXPECT_GT(machine.bedH, 0) << machine.id;
    EXPECT_GT(machine.maxSpeed, 0) << machine.id;
    EXPECT_EQ(machine.origin, "top-left");
    EXPECT_TRUE(machine.builtIn);
  }
  EXPECT_EQ(findMachine("co2-100")->exportFormat, "dxf");
  EXPECT_EQ(laserKindName(findMachine("fiber-30")->laser), "fiber");
}

}  // namespace
}  // namespace corvane::fabrication

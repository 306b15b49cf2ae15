/*
 * Checks the built-in tables: the defaults name existing rows, ids and keys are unique, the two
 * material tables agree, and sheet matching, labels and machine profiles behave as the lookups
 * promise.
 */
#include "studio/document/catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace corvane::catalogue {
namespace {

// Returns ids seen more than once; insert reports false in .second when the id is already in seen.
template <class Table>
std::set<std::string_view> duplicate_ids(const Table& table) {
  std::set<std::string_view> seen, repeated;
  for (const auto& row : table) {
    if (!seen.insert(row.id).second) repeated.insert(row.id);
  }
  return repeated;
}

// The default id must resolve in both material tables, and the birch row must carry its listed
// thickness, kerf and strain.
TEST(Materials, DefaultsNameRowsOfTheirTables) {
  ASSERT_NE(find_material(kDefaultMaterial), nullptr);
  ASSERT_NE(find_material_preset(kDefaultMaterial), nullptr);
  ASSERT_NE(find_machine(kDefaultMachine), nullptr);
  EXPECT_EQ(find_machine(kDefaultMachine)->name, "Generic CO\u2082 50 W");
  const SheetMaterial& birch = *find_material(kDefaultMaterial);
  EXPECT_EQ(birch.T, 3.0);
  EXPECT_EQ(birch.K, 0.15);
  EXPECT_EQ(birch.gamma, 0.02);
}

TEST(Materials, IdsAreUniqueInEveryTable) {
  EXPECT_TRUE(duplicate_ids(kMaterialPresets).empty());
  EXPECT_TRUE(duplicate_ids(kMachineProfiles).empty());
  EXPECT_TRUE(duplicate_ids(kSheetPresets).empty());
  std::set<std::string_view> keys;
  for (const auto& row : kMaterials) EXPECT_TRUE(keys.insert(row.key).second) << row.key;
}

// The custom row has no thickness or kerf. Every other row needs both, with kerf below thickness.
TEST(Materials, EveryStrainIsPositiveAndEveryRealSheetHasThicknessAndKerf) {
  for (const auto& row : kMaterials) {
    EXPECT_GT(row.gamma, 0) << row.key;
    if (row.key == "custom") continue;
    ASSERT_TRUE(row.T && row.K) << row.key;
    EXPECT_LT(*row.K, *row.T) << row.key;
  }
}

// Presets without a sheet material are skipped; anod-al is then checked against both tables
// directly.
TEST(Materials, PresetsShareNamesAndThicknessWithTheSheetMaterials) {
  for (const auto& preset : kMaterialPresets) {
    const SheetMaterial* sheet = find_material(preset.id);
    if (!sheet) continue;  // anod-al is a marking material only
    EXPECT_EQ(sheet->name, preset.name);
    EXPECT_EQ(*sheet->T, preset.thickness);
  }
  EXPECT_EQ(find_material("anod-al"), nullptr);
  EXPECT_EQ(find_material_preset("anod-al")->thickness, 1.0);
}

TEST(Materials, UnknownIdsFindNothing) {
  EXPECT_EQ(find_material("my-oak"), nullptr);
  EXPECT_EQ(find_machine(""), nullptr);
  EXPECT_EQ(find_sheet_preset("A4"), nullptr);  // ids are exact, not case-folded
}

// The match is strict: a side off by 0.049 still matches, but 0.05 does not, and swapped sides
// count as another size.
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
    const SheetPreset* match = match_sheet_preset(c.w, c.h);
    if (!c.id) {
      EXPECT_EQ(match, nullptr) << c.w << " x " << c.h;
    } else {
      ASSERT_NE(match, nullptr) << c.w << " x " << c.h;
      EXPECT_EQ(match->id, c.id);
    }
  }
}

TEST(SheetPresets, MachineBedsShowTheirSizeInTheLabel) {
  EXPECT_EQ(sheet_preset_label(*find_sheet_preset("bed-k40")), "K40 bed (300 \u00d7 200 mm)");
  EXPECT_EQ(sheet_preset_label(*find_sheet_preset("letter")), "Letter");
  EXPECT_EQ(sheet_group_name(find_sheet_preset("letter")->group), "Paper");
}

// Every built-in machine needs a positive bed and speed, the top-left origin and the built-in
// flag.
TEST(MachineProfiles, BedsAndSpeedsArePositive) {
  for (const auto& machine : kMachineProfiles) {
    EXPECT_GT(machine.bedW, 0) << machine.id;
    EXPECT_GT(machine.bedH, 0) << machine.id;
    EXPECT_GT(machine.maxSpeed, 0) << machine.id;
    EXPECT_EQ(machine.origin, "top-left");
    EXPECT_TRUE(machine.builtIn);
  }
  EXPECT_EQ(find_machine("co2-100")->exportFormat, "dxf");
  EXPECT_EQ(laser_kind_name(find_machine("fiber-30")->laser), "fiber");
}

}  // namespace
}  // namespace corvane::catalogue

/*
 * Linear lookups over the constant tables of catalogue.h, plus the text shown for presets, groups
 * and laser kinds.
 */
#include "studio/document/catalogue/catalogue.h"

#include <cmath>

#include "studio/document/numbers.h"

namespace corvane::catalogue {
namespace {

// Returns the first row whose id matches. The return type is a pointer to the table's row type, so
// one template serves every table with an id field.
template <class Table>
auto find_by_id(const Table& table, std::string_view id) -> decltype(&table[0]) {
  for (const auto& row : table) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

}  // namespace

// Kept separate because material rows carry key rather than id.
const SheetMaterial* find_material(std::string_view key) {
  for (const auto& row : kMaterials) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

const MaterialPreset* find_material_preset(std::string_view id) { return find_by_id(kMaterialPresets, id); }
const MachineProfile* find_machine(std::string_view id) { return find_by_id(kMachineProfiles, id); }
const SheetPreset* find_sheet_preset(std::string_view id) { return find_by_id(kSheetPresets, id); }

// The first row in table order wins. Sides are compared as given, so 297 × 210 does not match A4.
const SheetPreset* match_sheet_preset(double w, double h) {
  for (const auto& row : kSheetPresets) {
    if (std::abs(row.w - w) < 0.05 && std::abs(row.h - h) < 0.05) return &row;
  }
  return nullptr;
}

std::string sheet_preset_label(const SheetPreset& preset) {
  std::string label(preset.name);
  if (preset.group != SheetGroup::MachineBed) return label;
  label += " (";
  append_number(label, preset.w);
  label += " \u00d7 ";
  append_number(label, preset.h);
  label += " mm)";
  return label;
}

std::string_view sheet_group_name(SheetGroup group) {
  switch (group) {
    case SheetGroup::MachineBed: return "Machine bed";
    case SheetGroup::Paper: return "Paper";
    case SheetGroup::Common: return "Common";
  }
  // Reached only for values outside the enumerators.
  return "Common";
}

std::string_view laser_kind_name(LaserKind kind) {
  switch (kind) {
    case LaserKind::Co2: return "co2";
    case LaserKind::Diode: return "diode";
    case LaserKind::Fiber: return "fiber";
  }
  return "co2";
}

}  // namespace corvane::catalogue

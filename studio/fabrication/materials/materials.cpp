#include "studio/fabrication/materials/materials.h"

#include <cmath>

#include "studio/document/numbers.h"

namespace corvane::fabrication {
namespace {

template <class Table>
auto findById(const Table& table, std::string_view id) -> decltype(&table[0]) {
  for (const auto& row : table) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

}  // namespace

const SheetMaterial* findMaterial(std::string_view key) {
  for (const auto& row : MATERIALS) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

const MaterialPreset* findMaterialPreset(std::string_view id) { return findById(MATERIAL_PRESETS, id); }
const MachineProfile* findMachine(std::string_view id) { return findById(MACHINE_PROFILES, id); }
const SheetPreset* findSheetPreset(std::string_view id) { return findById(SHEET_PRESETS, id); }

const SheetPreset* matchSheetPreset(double w, double h) {
  for (const auto& row : SHEET_PRESETS) {
    if (std::abs(row.w - w) < 0.05 && std::abs(row.h - h) < 0.05) return &row;
  }
  return nullptr;
}

std::string sheetPresetLabel(const SheetPreset& preset) {
  std::string label(preset.name);
  if (preset.group != SheetGroup::MachineBed) return label;
  label += " (";
  append_number(label, preset.w);
  label += " \u00d7 ";
  append_number(label, preset.h);
  label += " mm)";
  return label;
}

std::string_view sheetGroupName(SheetGroup group) {
  switch (group) {
    case SheetGroup::MachineBed: return "Machine bed";
    case SheetGroup::Paper: return "Paper";
    case SheetGroup::Common: return "Common";
  }
  return "Common";
}

std::string_view laserKindName(LaserKind kind) {
  switch (kind) {
    case LaserKind::Co2: return "co2";
    case LaserKind::Diode: return "diode";
    case LaserKind::Fiber: return "fiber";
  }
  return "co2";
}

std::optional<ResolvedMaterial> resolveBuiltInMaterial(std::string_view key) {
  const SheetMaterial* row = findMaterial(key);
  if (!row) return std::nullopt;
  ResolvedMaterial material;
  material.name = std::string(row->name);
  material.T = row->T;
  material.kx = row->K;
  material.ky = row->K;
  material.gamma = row->gamma;
  return material;
}

}  // namespace corvane::fabrication

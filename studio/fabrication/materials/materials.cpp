/*
 * Looks a key up in the built-in sheet catalogue and copies its name, thickness, gamma and single
 * kerf K into both kerf directions; a key not in the catalogue gives nothing.
 */
#include "studio/fabrication/materials/materials.h"

namespace corvane::fabrication {

std::optional<ResolvedMaterial> resolve_built_in_material(std::string_view key) {
  const catalogue::SheetMaterial* row = catalogue::find_material(key);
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

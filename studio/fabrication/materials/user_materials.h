#pragma once
// The user's own materials ("My materials"): normalisation of stored records, the stored list (at
// most 100 shown; longer stored lists keep their extra entries untouched), new materials, resolving a
// picked id, and the materials file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/ids.h"
#include "studio/document/store/studio_store.h"
#include "studio/fabrication/materials/materials.h"

namespace corvane::fabrication {

inline constexpr std::string_view kMaterialsKey = "corvane-materials";
inline constexpr std::size_t kMaterialsMax = 100;

// A stored record normalised: values out of bounds count as absent; nothing unless it has a valid
// id, a name, T and kx. A laser row needs both speed and power (passes default to 1).
std::optional<UserMaterial> user_material_from_json(const Json& stored);
Json to_json(const UserMaterial& material);

// A new id: "my-" and the first 12 letters and digits of a random UUID.
std::string new_material_id(const model::RandomSource& random);

struct MaterialList {
  std::vector<UserMaterial> materials;  // the first 100 valid records, ids unique
  Json kept = Json::array();            // stored entries past the first 100, kept as they were
  std::size_t not_shown() const { return kept.size(); }
};

MaterialList material_list_from_json(const Json& stored);
// The list as stored: the materials, then the kept entries untouched.
Json to_json(const MaterialList& list);

// Reading and writing the stored list; a failed write is an error, never success.
store::StoreResult<MaterialList> load_materials(const store::StudioStore& store);
store::StoreStatus save_materials(store::StudioStore& store, const MaterialList& list);

// A new material from a built-in key ("My " + its name, its T and K, like that key); "custom" or an
// unknown key gives "My material" like "custom" with the fallbacks (else 3 and 0.15).
UserMaterial new_material_from_builtin(std::string_view key, std::string id, std::optional<double> fallback_T = {},
                                       std::optional<double> fallback_K = {});

// A user material id ("my-...") from the list or a built-in key; nothing otherwise.
std::optional<ResolvedMaterial> resolve_material(std::string_view id, const std::vector<UserMaterial>& list);

struct ImportResult {
  MaterialList list;
  int added = 0, replaced = 0, skipped = 0;
  std::optional<std::string> error;
};

// A materials file (the object form or a bare array) merged into the list.
ImportResult import_materials(std::string_view text, const MaterialList& list);
// "Imported: {added} added, {replaced} updated[, {skipped} skipped (...)]."
std::string import_message(const ImportResult& result);
// The materials file: {app, kind, version, materials}, indented by two spaces.
std::string export_materials(const MaterialList& list);

// The editor's check of one laser row: all three values empty, or speed, power and passes within
// their bounds (passes empty means 1). The sentence names the operation ("Cut", "Score", "Engrave").
std::optional<std::string> laser_row_problem(std::string_view operation, std::optional<double> speed,
                                             std::optional<double> power, std::optional<double> passes);

}  // namespace corvane::fabrication

/*
 * Reads, writes and checks the user's own materials. Every stored or imported record passes
 * through user_material_from_json: a missing or out-of-range id, name, thickness or kerf rejects
 * the whole record, while any other bad field is just left unset. to_json writes the same shape
 * back. A stored list parses at most kMaterialsMax entries and holds every later entry unread in
 * kept, so a save writes those back unchanged after the shown ones. resolve_material turns a
 * picked id into an editor's record and sends ids without "my-" to the catalogue.
 */
#include "studio/fabrication/materials/user_materials.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "studio/document/model/json_read.h"
#include "studio/document/model/text_util.h"
#include "studio/document/json_text.h"

namespace corvane::fabrication {
namespace {

using model::member;

// A value is kept only if it is a finite number within lo and hi, both ends included. A missing
// field, a non-number or an out-of-range value all give nothing, so ky 9 with bounds 0 to 5 is
// dropped.
std::optional<double> bounded(const Json& record, std::string_view key, double lo, double hi) {
  auto value = model::finite_number(member(record, key));
  if (!value || *value < lo || *value > hi) return std::nullopt;
  return value;
}

// "my-" must be followed by 1 to 40 characters of lower-case ASCII letters, digits or "-". So
// "my-" alone and "my-Up" both fail.
bool valid_id(std::string_view id) {
  if (!id.starts_with("my-")) return false;
  std::string_view rest = id.substr(3);
  return !rest.empty() && rest.size() <= 40 &&
         std::all_of(rest.begin(), rest.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// Control characters and "<", ">" removed (or replaced by `replacement`), ends trimmed.
std::string clean_text(std::string_view text, std::optional<char> replacement, std::size_t max_characters) {
  // The test works on single bytes, so bytes of 0x80 and above pass through. With ' ' as the
  // replacement, "a<b>\x02" becomes "a b  ", which the trim turns into "a b".
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '<' || c == '>') {
      if (replacement) out += *replacement;
      continue;
    }
    out += c;
  }
  return std::string(model::first_characters(model::trim_whitespace(out), max_characters));
}

// Speed and power are both required, or the whole row is dropped. Passes are optional: missing or
// out of range gives 1, and an in-range value rounds half up, so 2.6 becomes 3.
std::optional<LaserSetting> laser_row(const Json* stored) {
  if (stored == nullptr || !stored->is_object()) return std::nullopt;
  auto speed = bounded(*stored, "speed", 0.1, 5000);
  auto power = bounded(*stored, "power", 0, 100);
  if (!speed || !power) return std::nullopt;
  auto passes = bounded(*stored, "passes", 1, 50);
  return LaserSetting{*speed, *power, passes ? static_cast<int>(std::floor(*passes + 0.5)) : 1};
}

// All three values are always written, so reading the row back finds its passes.
Json laser_json(const LaserSetting& setting) {
  return {{"speed", setting.speed}, {"power", setting.power}, {"passes", setting.passes}};
}

// Any grain other than X or Y is written as "none", one of the names the reader accepts.
std::string_view grain_name(Grain grain) {
  return grain == Grain::X ? "x" : grain == Grain::Y ? "y" : "none";
}
std::string_view turns_name(NestingTurns turns) {
  return turns == NestingTurns::Half ? "half" : turns == NestingTurns::None ? "none" : "any";
}

// A calibration is kept only when its date starts like a date: at least 10 characters, digits at
// 0, 3 and 9, and "-" at 4 and 7. Otherwise the whole calibration is dropped, kerf values
// included.
std::optional<MaterialCalibration> calibration_of(const Json* stored) {
  if (stored == nullptr || !stored->is_object()) return std::nullopt;
  const std::string date = model::text_or(member(*stored, "date"), "");
  const bool dated = date.size() >= 10 && std::isdigit(static_cast<unsigned char>(date[0])) &&
                     std::isdigit(static_cast<unsigned char>(date[3])) && date[4] == '-' && date[7] == '-' &&
                     std::isdigit(static_cast<unsigned char>(date[9]));
  if (!dated) return std::nullopt;
  MaterialCalibration calibration;
  // A longer date is cut to its first 24 characters, the length the tests expect.
  calibration.date = std::string(model::first_characters(date, 24));
  calibration.kx = bounded(*stored, "kx", 0, 5);
  calibration.ky = bounded(*stored, "ky", 0, 5);
  calibration.clearance = bounded(*stored, "clearance", -1, 2);
  calibration.hingeRadius = bounded(*stored, "hingeRadius", 0.5, 500);
  // Unlike the name, note characters that are removed become spaces; notes are capped at 400.
  calibration.notes = clean_text(model::text_or(member(*stored, "notes"), ""), ' ', 400);
  return calibration;
}

}  // namespace

// The four required fields are read before any optional one, and any of them failing returns
// nothing.
std::optional<UserMaterial> user_material_from_json(const Json& stored) {
  if (!stored.is_object()) return std::nullopt;
  UserMaterial material;
  material.id = model::text_or(member(stored, "id"), "");
  // The name is cleaned before it is checked, so a name made only of "<" and ">" ends up empty and
  // rejects the record.
  material.name = clean_text(model::text_or(member(stored, "name"), ""), std::nullopt, 80);
  auto T = bounded(stored, "T", 0.05, 100);
  auto kx = bounded(stored, "kx", 0, 5);
  if (!valid_id(material.id) || material.name.empty() || !T || !kx) return std::nullopt;
  material.T = *T;
  material.kx = *kx;
  // An unset ky stands for kx; resolve_material fills it in that way.
  material.ky = bounded(stored, "ky", 0, 5);
  material.minFeature = bounded(stored, "minFeature", 0, 50).value_or(0);
  const std::string like = model::text_or(member(stored, "like"), "custom");
  // A "like" key not in the catalogue falls back to "custom", which in turn gives the custom
  // gamma.
  material.like = catalogue::find_material(like) ? like : "custom";
  if (const Json* laser = member(stored, "laser")) {
    material.laser.cut = laser_row(member(*laser, "cut"));
    material.laser.score = laser_row(member(*laser, "score"));
    material.laser.engrave = laser_row(member(*laser, "engrave"));
  }
  material.clearance = bounded(stored, "clearance", -1, 2);
  material.bridge = bounded(stored, "bridge", 0, 20);
  material.spacing = bounded(stored, "spacing", 0, 50);
  material.margin = bounded(stored, "margin", 0, 50);
  // A value outside the listed choices gives "", which leaves grain unset rather than None.
  const std::string grain = model::choice_or(member(stored, "grain"), {"x", "y", "none"}, "");
  if (!grain.empty()) material.grain = grain == "x" ? Grain::X : grain == "y" ? Grain::Y : Grain::None;
  const std::string rotate = model::choice_or(member(stored, "rotate"), {"any", "half", "none"}, "");
  if (!rotate.empty())
    material.rotate = rotate == "half" ? NestingTurns::Half : rotate == "none" ? NestingTurns::None : NestingTurns::Any;
  // A missing or undated calibration leaves the optional empty, so resolve_material reports
  // untested.
  material.calibration = calibration_of(member(stored, "calibration"));
  return material;
}

// minFeature and like are always written. The laser object is written only when at least one row
// is set, and a calibration always writes its date.
Json to_json(const UserMaterial& material) {
  Json out = {{"id", material.id}, {"name", material.name}, {"T", material.T}, {"kx", material.kx}};
  if (material.ky) out["ky"] = *material.ky;
  out["minFeature"] = material.minFeature;
  out["like"] = material.like;
  Json laser = Json::object();
  if (material.laser.cut) laser["cut"] = laser_json(*material.laser.cut);
  if (material.laser.score) laser["score"] = laser_json(*material.laser.score);
  if (material.laser.engrave) laser["engrave"] = laser_json(*material.laser.engrave);
  if (!laser.empty()) out["laser"] = laser;
  if (material.clearance) out["clearance"] = *material.clearance;
  if (material.bridge) out["bridge"] = *material.bridge;
  if (material.spacing) out["spacing"] = *material.spacing;
  if (material.margin) out["margin"] = *material.margin;
  if (material.grain) out["grain"] = grain_name(*material.grain);
  if (material.rotate) out["rotate"] = turns_name(*material.rotate);
  if (material.calibration) {
    const MaterialCalibration& c = *material.calibration;
    Json calibration = {{"date", c.date}};
    if (c.kx) calibration["kx"] = *c.kx;
    if (c.ky) calibration["ky"] = *c.ky;
    if (c.clearance) calibration["clearance"] = *c.clearance;
    if (c.hingeRadius) calibration["hingeRadius"] = *c.hingeRadius;
    if (!c.notes.empty()) calibration["notes"] = c.notes;
    out["calibration"] = calibration;
  }
  return out;
}

// Each character from new_id is copied except "-", until the id is 15 characters long, so at most
// 12 follow the prefix.
std::string new_material_id(const model::RandomSource& random) {
  std::string id = "my-";
  for (char c : model::new_id(random))
    if (c != '-' && id.size() < 15) id += c;
  return id;
}

// Anything other than an array gives an empty list. Before the list fills, invalid records and
// repeated ids are dropped, with the first id winning. Once kMaterialsMax entries are parsed,
// every later entry goes to kept unchecked, so 150 valid records give 100 materials and 50 kept.
MaterialList material_list_from_json(const Json& stored) {
  MaterialList list;
  if (!stored.is_array()) return list;
  std::set<std::string> ids;
  for (const Json& entry : stored) {
    if (list.materials.size() == kMaterialsMax) {
      list.kept.push_back(entry);
      continue;
    }
    auto material = user_material_from_json(entry);
    if (!material || !ids.insert(material->id).second) continue;
    list.materials.push_back(std::move(*material));
  }
  return list;
}

Json to_json(const MaterialList& list) {
  Json out = Json::array();
  for (const UserMaterial& material : list.materials) out.push_back(to_json(material));
  // Kept entries go after the parsed ones, the order material_list_from_json read them in.
  for (const Json& entry : list.kept) out.push_back(entry);
  return out;
}

// A failed read passes its error on with no list. A missing or non-JSON value is an empty list,
// not an error.
store::StoreResult<MaterialList> load_materials(const store::StudioStore& store) {
  auto stored = store.get(kMaterialsKey);
  if (!stored) return {std::nullopt, stored.error};
  if (!stored.value || stored.value->kind != store::ValueKind::json) return {MaterialList{}, std::nullopt};
  return {material_list_from_json(stored.value->json), std::nullopt};
}

// Each entry is written and read back through the same checks. A repeated id keeps its first
// entry, and entries beyond kMaterialsMax are dropped rather than moved into kept. The kept
// entries are stored unchanged.
store::StoreStatus save_materials(store::StudioStore& store, const MaterialList& list) {
  // Normalised again so a list built elsewhere cannot store a value out of bounds.
  MaterialList clean;
  std::set<std::string> ids;
  for (const UserMaterial& material : list.materials) {
    auto normal = user_material_from_json(to_json(material));
    if (normal && ids.insert(normal->id).second && clean.materials.size() < kMaterialsMax)
      clean.materials.push_back(std::move(*normal));
  }
  clean.kept = list.kept;
  return store.set_json(kMaterialsKey, to_json(clean));
}

UserMaterial new_material_from_builtin(std::string_view key, std::string id, std::optional<double> fallback_T,
                                       std::optional<double> fallback_K) {
  UserMaterial material;
  material.id = std::move(id);
  // "custom" skips the lookup, and a key not in the catalogue takes the same path.
  const catalogue::SheetMaterial* builtin = key == "custom" ? nullptr : catalogue::find_material(key);
  material.name = builtin ? "My " + std::string(builtin->name) : "My material";
  material.like = builtin ? std::string(builtin->key) : "custom";
  // The catalogue's values win where the row has them; otherwise the caller's fallback is used,
  // then 3 mm and 0.15.
  material.T = builtin && builtin->T ? *builtin->T : fallback_T.value_or(3);
  material.kx = builtin && builtin->K ? *builtin->K : fallback_K.value_or(0.15);
  // The copy starts with one kerf both ways and no laser settings.
  material.ky = material.kx;
  material.minFeature = 0;
  return material;
}

std::optional<ResolvedMaterial> resolve_material(std::string_view id, const std::vector<UserMaterial>& list) {
  // Only "my-" ids are searched in the given list; every other id, "custom" included, goes to the
  // catalogue.
  if (!id.starts_with("my-")) return resolve_built_in_material(id);
  auto found = std::find_if(list.begin(), list.end(), [&](const UserMaterial& m) { return m.id == id; });
  if (found == list.end()) return std::nullopt;
  ResolvedMaterial resolved;
  resolved.name = found->name;
  resolved.T = found->T;
  resolved.kx = found->kx;
  resolved.ky = found->ky.value_or(found->kx);
  resolved.minFeature = found->minFeature;
  const catalogue::SheetMaterial* like = catalogue::find_material(found->like);
  resolved.gamma = like ? like->gamma : catalogue::kCustomGamma;
  resolved.laser = found->laser;
  resolved.user = true;
  resolved.clearance = found->clearance;
  resolved.grain = found->grain;
  resolved.rotate = found->rotate;
  // A grain of X or Y with no rotate choice limits nesting to half turns; an explicit choice
  // always wins.
  if (!resolved.rotate && found->grain && *found->grain != Grain::None) resolved.rotate = NestingTurns::Half;
  resolved.bridge = found->bridge;
  resolved.spacing = found->spacing;
  // "Tested" means only that a dated calibration is stored.
  resolved.tested = found->calibration.has_value();
  resolved.calibration = found->calibration;
  return resolved;
}

ImportResult import_materials(std::string_view text, const MaterialList& list) {
  ImportResult result;
  // Parse failures show as a discarded value, which gives the not-JSON message.
  Json parsed = read_json_text(text).value;
  if (parsed.is_discarded()) {
    result.error = "This file is not a Corvane materials file (it is not JSON).";
    return result;
  }
  const Json* entries = nullptr;
  if (parsed.is_array()) entries = &parsed;
  else if (const Json* kind = member(parsed, "kind"); kind && *kind == "materials") {
    const Json* materials = member(parsed, "materials");
    if (materials && materials->is_array()) entries = materials;
  }
  if (entries == nullptr || model::check_json_shape(*entries) != model::JsonShape::ok) {
    result.error = "This file is not a Corvane materials file.";
    return result;
  }
  // The import works on a copy, which also carries kept; the caller's list is never changed.
  result.list = list;
  for (const Json& entry : *entries) {
    auto material = user_material_from_json(entry);
    if (!material) {
      ++result.skipped;
      continue;
    }
    auto& materials = result.list.materials;
    // A matching id is replaced where it stands and counted as updated. A new id is appended only
    // while there is room. Invalid records and overflow both count as skipped. A repeated id
    // within the file first adds and then updates.
    auto existing = std::find_if(materials.begin(), materials.end(), [&](const UserMaterial& m) { return m.id == material->id; });
    if (existing != materials.end()) {
      *existing = std::move(*material);
      ++result.replaced;
    } else if (materials.size() < kMaterialsMax) {
      materials.push_back(std::move(*material));
      ++result.added;
    } else {
      ++result.skipped;
    }
  }
  return result;
}

// The skipped clause appears only when something was skipped, so one update reads "Imported: 0
// added, 1 updated.".
std::string import_message(const ImportResult& result) {
  std::string message = "Imported: " + std::to_string(result.added) + " added, " + std::to_string(result.replaced) + " updated";
  if (result.skipped > 0)
    message += ", " + std::to_string(result.skipped) +
               " skipped (missing a name, thickness or kerf, or the list is full)";
  return message + ".";
}

// Only the parsed materials are exported, not kept, in the wrapped form that import_materials
// accepts.
std::string export_materials(const MaterialList& list) {
  Json materials = Json::array();
  for (const UserMaterial& material : list.materials) materials.push_back(to_json(material));
  Json file = {{"app", "corvane"}, {"kind", "materials"}, {"version", 1}, {"materials", materials}};
  return file.dump(2);
}

std::optional<std::string> laser_row_problem(std::string_view operation, std::optional<double> speed,
                                             std::optional<double> power, std::optional<double> passes) {
  // A row left wholly empty is fine. Otherwise speed and power must be present and in range, and
  // passes may be empty or from 1 to 50.
  if (!speed && !power && !passes) return std::nullopt;
  const bool ok = speed && *speed >= 0.1 && *speed <= 5000 && power && *power >= 0 && *power <= 100 &&
                  (!passes || (*passes >= 1 && *passes <= 50));
  // Speed 10 with power 50 and no passes passes these bounds; speed 10 alone fails for want of a
  // power.
  if (ok) return std::nullopt;
  return std::string(operation) +
         ": enter a speed (0.1\u20135000 mm/s), a power (0\u2013100 %) and passes (1\u201350), or leave all three empty.";
}

}  // namespace corvane::fabrication

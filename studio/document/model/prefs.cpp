/*
 * Builds the normalised preferences record. normalize_prefs rebuilds every top-level field from
 * the stored value, and normalize_editor_prefs does the same for the nested editor record.
 * load_prefs reads the stored record and, only when it holds no editor object, also reads the two
 * older keys so that editor_from_old_keys can seed the editor fields. save_prefs and
 * save_editor_prefs first go through load_prefs to keep or merge the stored editor record, then
 * write a normalised record under kPrefsKey.
 */
#include "studio/document/model/prefs.h"

#include <algorithm>
#include <string>
#include <utility>

#include "studio/document/model/autosave.h"
#include "studio/document/model/json_read.h"
#include "studio/document/numbers.h"
#include "studio/document/catalogue/catalogue.h"
#include "studio/document/json_text.h"

namespace corvane::model {
namespace {

// The prefix alone is not enough: an id must have at least one character after it.
constexpr std::string_view kUserIdPrefix = "my-";

// A built-in id or a user id ("my-..."); the default otherwise.
template <typename Find>
std::string known_id(const Json* stored, Find find, std::string_view fallback) {
  const std::string id = text_or(stored, "");
  // For example "my-cutter" is kept even though no lookup knows it, "my-" alone falls back, and
  // any id the find function returns non-null for is kept as is.
  if (find(id) != nullptr || (id.starts_with(kUserIdPrefix) && id.size() > kUserIdPrefix.size())) return id;
  return std::string(fallback);
}

// Keeps string items in their order, up to `limit`; non-strings are skipped without counting, so
// 60 strings give the first 50 when the limit is 50; a missing or non-array value gives an empty
// array.
Json first_texts(const Json* stored, std::size_t limit) {
  Json texts = Json::array();
  if (stored == nullptr || !stored->is_array()) return texts;
  for (const Json& item : *stored) {
    if (texts.size() == limit) break;
    if (item.is_string()) texts.push_back(item);
  }
  return texts;
}

// Each kept entry is rebuilt with only `id` and `at`, so other fields are dropped; entries missing
// either as a string are skipped, at most kMaxRecentGenerators are kept, and duplicate ids are
// left in place here.
Json recent_generators(const Json* stored) {
  Json recent = Json::array();
  if (stored == nullptr || !stored->is_array()) return recent;
  for (const Json& item : *stored) {
    if (recent.size() == kMaxRecentGenerators) break;
    const Json* id = member(item, "id");
    const Json* at = member(item, "at");
    if (id != nullptr && id->is_string() && at != nullptr && at->is_string())
      recent.push_back(Json{{"id", *id}, {"at", *at}});
  }
  return recent;
}

double offset_step(const Json* stored) {
  const auto step = finite_number(stored);
  if (!step || *step <= 0) return 1;
  return std::min(*step, 100.0);
}

// Only exactly 0, 1 or 2 pass; 1.5 or 3 give 1.
int decimals(const Json* stored) {
  const auto value = finite_number(stored);
  return value && (*value == 0 || *value == 1 || *value == 2) ? static_cast<int>(*value) : 1;
}

// Zero and a missing value both give 0; any other width is rounded and clamped, so 100 gives 280,
// 1000 gives 560 and a negative value gives 280.
int dock_width(const Json* stored) {
  const auto value = finite_number(stored);
  if (!value || *value == 0) return 0;
  return static_cast<int>(std::clamp(round_half_up(*value), 280.0, 560.0));
}

// An older key's JSON may be stored as an object or as its text.
Json as_object(const Json& value) {
  if (value.is_object()) return value;
  if (!value.is_string()) return Json::object();
  Json parsed = read_json_text(value.get<std::string>()).value;
  return parsed.is_object() ? parsed : Json::object();
}

// Writes only values that differ from the editor defaults: quad only when it is literally false,
// shade only "edges", and dims3d only for the text "0". Whatever is left out is filled in with its
// default by normalize_editor_prefs.
Json editor_from_old_keys(const OldViewKeys& old_keys) {
  Json editor = Json::object();
  const Json view3d = as_object(old_keys.view3d);
  if (const Json* quad = member(view3d, "quad"); quad != nullptr && *quad == false) editor["quad"] = false;
  if (text_or(member(view3d, "shade"), "") == "edges") editor["shade"] = "edges";
  if (old_keys.dims3d.is_string() && old_keys.dims3d.get<std::string>() == "0") editor["dims3d"] = false;
  return editor;
}

}  // namespace

// Both defaults come from normalising an empty object, so each default value is written only in
// the normalisers.
Json default_editor_prefs() { return normalize_editor_prefs(Json::object()); }

Json default_prefs() { return normalize_prefs(Json::object()); }

// Builds a fresh object, so stored keys not listed here are dropped; `detail` is always "advanced"
// whatever was stored.
Json normalize_editor_prefs(const Json& stored) {
  return Json{{"decimals", decimals(member(stored, "decimals"))},
              {"dims3d", boolean_or(member(stored, "dims3d"), true)},
              {"quad", boolean_or(member(stored, "quad"), true)},
              {"shade", choice_or(member(stored, "shade"), {"shaded", "edges"}, "shaded")},
              {"autosave", boolean_or(member(stored, "autosave"), true)},
              {"confirmReset", boolean_or(member(stored, "confirmReset"), true)},
              {"keepSetup", boolean_or(member(stored, "keepSetup"), false)},
              {"uiSize", choice_or(member(stored, "uiSize"), {"compact", "normal", "large"}, "normal")},
              {"reduceMotion", boolean_or(member(stored, "reduceMotion"), false)},
              {"detail", "advanced"},
              {"dockW", dock_width(member(stored, "dockW"))},
              {"dockCollapsed", boolean_or(member(stored, "dockCollapsed"), false)},
              {"idleTurn", choice_or(member(stored, "idleTurn"), {"on", "off", "auto"}, "auto")},
              {"view", choice_or(member(stored, "view"), {"sheets", "3d"}, "sheets")}};
}

// A stored editor object wins; the older keys are consulted only when `editor` is missing or is
// not an object.
Json normalize_prefs(const Json& stored, const OldViewKeys& old_keys) {
  const Json* stored_editor = member(stored, "editor");
  const Json editor = stored_editor != nullptr && stored_editor->is_object() ? *stored_editor
                                                                              : editor_from_old_keys(old_keys);
  return Json{
      {"theme", choice_or(member(stored, "theme"), {"dark", "darker", "light", "system"}, "light")},
      {"themeChosen", boolean_or(member(stored, "themeChosen"), false)},
      {"editorTheme", choice_or(member(stored, "editorTheme"), {"dark", "darker", "light", "system"}, "dark")},
      {"accent", choice_or(member(stored, "accent"), {"blue", "violet", "teal", "orange"}, "violet")},
      {"accentChosen", boolean_or(member(stored, "accentChosen"), false)},
      {"units", choice_or(member(stored, "units"), {"mm", "cm", "in", "pt"}, "mm")},
      {"shortcutSet", choice_or(member(stored, "shortcutSet"), {"corvane", "corel", "lightburn", "inkscape"}, "corvane")},
      {"laser", choice_or(member(stored, "laser"), {"co2", "diode", "fiber"}, "co2")},
      {"machineId", known_id(member(stored, "machineId"), catalogue::find_machine, catalogue::kDefaultMachine)},
      {"materialId",
       known_id(member(stored, "materialId"), catalogue::find_material_preset, catalogue::kDefaultMaterial)},
      {"showStartScreen", boolean_or(member(stored, "showStartScreen"), true)},
      {"onboarded", true_only(member(stored, "onboarded"))},
      {"tourDone", true_only(member(stored, "tourDone"))},
      {"dismissed", first_texts(member(stored, "dismissed"), kMaxDismissed)},
      {"recentGenerators", recent_generators(member(stored, "recentGenerators"))},
      {"offsetStep", offset_step(member(stored, "offsetStep"))},
      {"snapAngle", clamped_number(member(stored, "snapAngle"), 15, 1, 90)},
      {"editor", normalize_editor_prefs(editor)}};
}

Json load_prefs(const store::StudioStore& store) {
  const Json stored = read_json(store, kPrefsKey).value_or(Json::object());
  OldViewKeys old_keys;
  const Json* editor = member(stored, "editor");
  // Uses the same test as normalize_prefs, so the older keys are read exactly when they would be
  // used.
  if (editor == nullptr || !editor->is_object()) {
    old_keys.view3d = read_json(store, kOldView3dKey).value_or(Json());
    old_keys.dims3d = read_json(store, kOldDims3dKey).value_or(Json());
  }
  return normalize_prefs(stored, old_keys);
}

store::StoreStatus save_prefs(store::StudioStore& store, const Json& prefs) {
  // A non-object record is treated as empty, so every field takes its default.
  Json record = prefs.is_object() ? prefs : Json::object();
  const Json* editor = member(record, "editor");
  // Without this, saving only top-level preferences would reset the editor record to its defaults.
  if (editor == nullptr || !editor->is_object()) record["editor"] = load_prefs(store)["editor"];
  return store.set_json(kPrefsKey, normalize_prefs(record));
}

// Given keys override the stored editor values and the others keep their stored values. The merge
// is then normalised, so an invalid value falls back to the default rather than to the stored
// value: {"decimals": 5} gives 1 even when 2 was stored.
store::StoreResult<Json> save_editor_prefs(store::StudioStore& store, const Json& editor) {
  Json prefs = load_prefs(store);
  Json merged = prefs["editor"];
  if (editor.is_object())
    for (const auto& [key, value] : editor.items()) merged[key] = value;
  prefs["editor"] = normalize_editor_prefs(merged);
  // On a failed write the store's error is returned without an editor record.
  if (auto written = store.set_json(kPrefsKey, prefs); !written) return {std::nullopt, written.error};
  return {prefs["editor"], std::nullopt};
}

// Normalising first leaves only entries with a string id. The new entry goes first, older entries
// with the same id are skipped, and the loop stops at 10 in all, so using b on [a, b] gives [b,
// a].
Json with_recent_generator(const Json& prefs, std::string_view generator_id, std::string_view at) {
  Json record = normalize_prefs(prefs);
  Json recent = Json::array({Json{{"id", generator_id}, {"at", at}}});
  for (const Json& entry : record["recentGenerators"]) {
    if (recent.size() == kMaxRecentGenerators) break;
    if (entry["id"].get<std::string>() != generator_id) recent.push_back(entry);
  }
  record["recentGenerators"] = std::move(recent);
  return record;
}

}  // namespace corvane::model

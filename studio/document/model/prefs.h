#pragma once
// The studio preferences record ("corvane-prefs") with the editor preferences under `editor`.
// Every load normalises it; an unreadable value gives the defaults.
#include <array>
#include <string_view>

#include "studio/document/json.h"
#include "studio/document/store/studio_store.h"

namespace corvane::model {

inline constexpr std::string_view kPrefsKey = "corvane-prefs";
// Older keys read only while no editor record is stored.
inline constexpr std::string_view kOldView3dKey = "crv.view3d";
inline constexpr std::string_view kOldDims3dKey = "crv.dims3d";
// Window event announcing saved editor preferences (the whole record announces itself as kPrefsKey).
inline constexpr std::string_view kEditorPrefsEvent = "corvane-editor-prefs";

inline constexpr std::size_t kMaxDismissed = 50;
inline constexpr std::size_t kMaxRecentGenerators = 10;

struct ShortcutSetName {
  std::string_view id;
  std::string_view name;
};
inline constexpr std::array<ShortcutSetName, 4> kShortcutSetNames{{
    {"corvane", "Corvane (Illustrator-compatible)"},
    {"corel", "CorelDRAW"},
    {"lightburn", "LightBurn"},
    {"inkscape", "Inkscape-style"},
}};

// The defaults (DEFAULT_PREFS), with the editor defaults under `editor`.
Json default_prefs();
Json default_editor_prefs();

// The values of the two older keys, when stored.
struct OldViewKeys {
  Json view3d;  // "crv.view3d": an object (or its JSON text) with `quad` and `shade`
  Json dims3d;  // "crv.dims3d": the text "0" turns dims3d off
};

// Normalises a stored record (normalizePrefs): every field takes its default unless it holds an
// allowed value. When no editor record is stored, `quad`, `shade` and `dims3d` come from the older keys.
Json normalize_prefs(const Json& stored, const OldViewKeys& old_keys = {});
Json normalize_editor_prefs(const Json& stored);

// Reads and normalises "corvane-prefs" (and the older keys when needed).
Json load_prefs(const store::StudioStore& store);
// Saves a record; when it has no `editor`, the stored editor record is kept.
store::StoreStatus save_prefs(store::StudioStore& store, const Json& prefs);
// Merges editor preferences into the stored record's `editor` and saves it. Returns the merged editor
// record or the store's failure.
store::StoreResult<Json> save_editor_prefs(store::StudioStore& store, const Json& editor);

// A generator was used: {id, at} goes to the front of `recentGenerators`, older entries of the same id
// go, 10 are kept.
Json with_recent_generator(const Json& prefs, std::string_view generator_id, std::string_view at);

}  // namespace corvane::model

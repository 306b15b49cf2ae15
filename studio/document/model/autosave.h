#pragma once
// The autosave rules of the section editors over the studio store. The page keeps the timers (a write
// 300 ms after the last change, the "~good" twin after 2000 ms, a write on close); what is written
// where, and what is restored, is decided here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "studio/document/json.h"
#include "studio/document/model/sections.h"
#include "studio/document/store/studio_store.h"

namespace corvane::model {

inline constexpr std::string_view kGoodSuffix = "~good";
inline constexpr std::string_view kCrashedKey = "corvane-crashed";
inline constexpr std::string_view kUnitsKey = "corvane-units";
inline constexpr int kAutosaveDelayMs = 300;
inline constexpr int kKnownGoodDelayMs = 2000;

inline constexpr std::string_view kAutosaveOffText = "Autosave is off";
inline constexpr std::string_view kAutosavedText = "Autosaved locally";
inline constexpr std::string_view kAutosaveFailedText = "Local autosave unavailable";

struct AutosaveRecord {
  Json params = Json::object();
  std::string units = "mm";  // "mm" or "in"
  std::optional<std::int64_t> v;  // the section's parameter version, when it has one
};

Json to_json(const AutosaveRecord& record);
// Nothing for a value that is not an object or whose params is not an object.
std::optional<AutosaveRecord> autosave_record_from_json(const Json& stored);

enum class AutosaveState { on, off_by_preference, not_allowed };
// Saving needs the caller's permission and the editor preference `autosave`.
AutosaveState autosave_state(bool caller_allows, const Json& prefs);

// The plain write: 300 ms after the last change, and at once when the editor closes.
store::StoreStatus write_autosave(store::StudioStore& store, std::string_view key, const AutosaveRecord& record);
// After 2000 quiet ms: the "~good" twin, and the crash flag is cleared.
store::StoreStatus write_known_good(store::StudioStore& store, std::string_view key, const AutosaveRecord& record);
// An editor page failed while drawing: remember when.
store::StoreStatus record_crash(store::StudioStore& store, std::int64_t now_ms);
// The "~good" twin after a crash, the plain key otherwise; nothing when absent or unreadable.
std::optional<AutosaveRecord> restore_autosave(const store::StudioStore& store, std::string_view key);

// Every change of the editor units is remembered.
store::StoreStatus write_units(store::StudioStore& store, std::string_view units);
// "corvane-units", else the studio preferences' units: "in" gives "in", anything else "mm".
std::string initial_units(const store::StudioStore& store);

// The last section, when it is still a section; anything else stored is ignored.
std::optional<std::string> last_section(const store::StudioStore& store, const GeneratorCheck& is_generator);
store::StoreStatus write_last_section(store::StudioStore& store, std::string_view section);

// The stored JSON under key, or nothing when absent, unreadable or a blob.
std::optional<Json> read_json(const store::StudioStore& store, std::string_view key);

}  // namespace corvane::model

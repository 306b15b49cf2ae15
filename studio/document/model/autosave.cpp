/*
 * Keeps each editor's autosave in the studio store: a plain record under the caller's key, a
 * "~good" twin under the same key with a suffix, and a crash flag under a fixed key. record_crash
 * sets the flag and write_known_good clears it only after the twin is written, so a restore after
 * a crash reads the last twin rather than the possibly broken plain record. Editor units and the
 * last opened section are remembered under fixed keys and read back through the same JSON reading.
 */
#include "studio/document/model/autosave.h"

#include <utility>

#include "studio/document/model/json_read.h"
#include "studio/document/model/prefs.h"
#include "studio/document/model/units.h"

namespace corvane::model {
namespace {

std::string good_key(std::string_view key) { return std::string(key) + std::string(kGoodSuffix); }

std::optional<std::string> read_text(const store::StudioStore& store, std::string_view key) {
  const std::optional<Json> value = read_json(store, key);
  // A stored value that is not a JSON string counts as absent.
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace

Json to_json(const AutosaveRecord& record) {
  Json json{{"params", record.params}, {"units", record.units}};
  if (record.v) json["v"] = *record.v;
  return json;
}

std::optional<AutosaveRecord> autosave_record_from_json(const Json& stored) {
  const Json* params = member(stored, "params");
  if (params == nullptr || !params->is_object()) return std::nullopt;
  AutosaveRecord record;
  record.params = *params;
  // Missing or odd units fall back to "mm" after editor_units normalises them.
  record.units = std::string(editor_units(text_or(member(stored, "units"), "mm")));
  // The version is kept only when it is a whole number, so 3.0 becomes 3 and 2.5 is dropped.
  if (const auto version = finite_number(member(stored, "v"));
      version && *version == static_cast<double>(static_cast<std::int64_t>(*version)))
    record.v = static_cast<std::int64_t>(*version);
  return record;
}

AutosaveState autosave_state(bool caller_allows, const Json& prefs) {
  if (!caller_allows) return AutosaveState::not_allowed;
  const Json* editor = member(prefs, "editor");
  // Without an editor section or an autosave flag, autosave is on.
  return boolean_or(editor != nullptr ? member(*editor, "autosave") : nullptr, true) ? AutosaveState::on
                                                                                      : AutosaveState::off_by_preference;
}

std::optional<Json> read_json(const store::StudioStore& store, std::string_view key) {
  const auto stored = store.get(key);
  // A failed read, an empty entry and a blob all give nothing.
  if (!stored || !stored.value || stored.value->kind != store::ValueKind::json) return std::nullopt;
  return std::move(stored.value->json);
}

store::StoreStatus write_autosave(store::StudioStore& store, std::string_view key, const AutosaveRecord& record) {
  return store.set_json(key, to_json(record));
}

store::StoreStatus write_known_good(store::StudioStore& store, std::string_view key, const AutosaveRecord& record) {
  // A failed twin write is returned at once, so the crash flag stays set.
  if (auto written = store.set_json(good_key(key), to_json(record)); !written) return written;
  return store.remove(kCrashedKey);
}

store::StoreStatus record_crash(store::StudioStore& store, std::int64_t now_ms) {
  // The time is stored as a JSON string, not a number.
  return store.set_json(kCrashedKey, std::to_string(now_ms));
}

std::optional<AutosaveRecord> restore_autosave(const store::StudioStore& store, std::string_view key) {
  const auto crashed = store.get(kCrashedKey);
  // Only the presence of a flag value matters; its content is never read.
  const bool after_crash = crashed && crashed.value.has_value();
  const std::optional<Json> stored = read_json(store, after_crash ? good_key(key) : std::string(key));
  if (!stored) return std::nullopt;
  return autosave_record_from_json(*stored);
}

store::StoreStatus write_units(store::StudioStore& store, std::string_view units) {
  return store.set_json(kUnitsKey, std::string(editor_units(units)));
}

std::string initial_units(const store::StudioStore& store) {
  if (const auto units = read_text(store, kUnitsKey)) return std::string(editor_units(*units));
  // Without a stored units entry the studio preferences decide, and "mm" when they name none.
  return std::string(editor_units(text_or(member(load_prefs(store), "units"), "mm")));
}

std::optional<std::string> last_section(const store::StudioStore& store, const GeneratorCheck& is_generator) {
  std::optional<std::string> section = read_text(store, kLastSectionKey);
  // A stored name that no longer passes is_section is treated as no section.
  if (!section || !is_section(*section, is_generator)) return std::nullopt;
  return section;
}

store::StoreStatus write_last_section(store::StudioStore& store, std::string_view section) {
  return store.set_json(kLastSectionKey, std::string(section));
}

}  // namespace corvane::model

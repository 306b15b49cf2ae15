/*
 * Keeps at most one pending hand-off under a fixed store key; put_handoff overwrites any earlier
 * one. take_handoff rebuilds the record from whatever JSON is stored, filling defaults for missing
 * fields. It then either leaves the record for its own section or removes it.
 */
#include "studio/document/project/handoff.h"

#include "studio/document/model/json_read.h"

namespace corvane::project {

Json to_json(const Handoff& h) {
  return Json{{"section", h.section}, {"params", h.params}, {"version", h.version},
              {"name", h.name},       {"handle", h.handle}, {"at", h.at}};
}

store::StoreStatus put_handoff(store::StudioStore& store, const Handoff& handoff) {
  return store.set_json(kHandoffKey, to_json(handoff));
}

std::optional<Handoff> take_handoff(store::StudioStore& store, std::string_view section, std::int64_t now_ms) {
  const auto stored = store.get(kHandoffKey);
  // A missing key, an empty value or a non-JSON value gives nothing and leaves the store
  // untouched.
  if (!stored || !stored.value || stored.value->kind != store::ValueKind::json) return std::nullopt;
  const Json& json = stored.value->json;
  Handoff h;
  h.section = model::text_or(model::member(json, "section"), "");
  const Json* params = model::member(json, "params");
  h.params = params && params->is_object() ? *params : Json::object();
  // A missing or non-finite version counts as 1, and a missing or non-finite time counts as 0.
  h.version = model::finite_number(model::member(json, "version")).value_or(1);
  h.name = model::text_or(model::member(json, "name"), "");
  if (const Json* handle = model::member(json, "handle")) h.handle = *handle;
  h.at = std::int64_t(model::finite_number(model::member(json, "at")).value_or(0));
  // A record at 1000 is fresh when checked at 60 999 and stale at 61 000. A record stamped later
  // than now is stale.
  const bool fresh = now_ms >= h.at && now_ms - h.at < kHandoffLifetimeMs;
  // Another section's fresh record stays for that section; anything else is consumed here.
  if (fresh && h.section != section) return std::nullopt;
  (void)store.remove(kHandoffKey);
  // A stale record, or one whose params were not an object, is removed here but not returned.
  if (!fresh || !params || !params->is_object()) return std::nullopt;
  return h;
}

Json handoff_preset(const Handoff& h) {
  // The id comes from the write time, so a hand-off at 1700 gives "file-1700".
  return Json{{"id", "file-" + std::to_string(h.at)},
              {"name", h.name},
              {"note", ""},
              {"params", h.params},
              {"file", {{"name", h.name}, {"version", h.version}, {"handle", h.handle}}}};
}

}  // namespace corvane::project

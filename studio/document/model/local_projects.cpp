/*
 * Keeps each Studio project as one JSON entry under kProjectsPrefix plus its id, holding the
 * document beside its listing summary, and keeps its picture bytes as blobs under kAssetsPrefix,
 * the project id and "/". Every public call checks ids with is_storable_id before using the
 * StudioStore. Store failures come back as errors, while a missing or non-JSON entry reads as
 * nothing. Saving carries openedAt over, touching rewrites only openedAt, and deleting removes the
 * entry and then the project's assets.
 */
#include "studio/document/model/local_projects.h"

#include <algorithm>
#include <utility>

#include "studio/document/model/autosave.h"
#include "studio/document/model/json_read.h"

namespace corvane::model {
namespace {

std::string project_key(std::string_view id) { return std::string(kProjectsPrefix) + std::string(id); }

// The trailing "/" closes the project's key range: listing assets of project "a" lists keys under
// kAssetsPrefix plus "a/", so it never reaches the keys of project "ab".
std::string assets_prefix(std::string_view project_id) {
  return std::string(kAssetsPrefix) + std::string(project_id) + "/";
}

std::string asset_key(std::string_view project_id, std::string_view asset_id) {
  return assets_prefix(project_id) + std::string(asset_id);
}

store::StoreError invalid_id() { return {"This project or picture id cannot be stored on this device."}; }

// Reads a listed entry field by field, so a missing or mistyped field becomes empty text. openedAt
// falls back to updatedAt, non-string generator ids are dropped, and a thumbnail over
// kMaxThumbnailCharacters is cleared, just as saving drops it.
LocalProjectSummary summary_from_json(const Json& entry) {
  LocalProjectSummary summary;
  summary.id = text_or(member(entry, "id"), "");
  summary.name = text_or(member(entry, "name"), "");
  summary.updatedAt = text_or(member(entry, "updatedAt"), "");
  summary.openedAt = text_or(member(entry, "openedAt"), summary.updatedAt);
  if (const Json* generators = member(entry, "generators"); generators != nullptr && generators->is_array())
    for (const Json& id : *generators)
      if (id.is_string()) summary.generators.push_back(id.get<std::string>());
  summary.thumbnail = text_or(member(entry, "thumbnail"), "");
  if (summary.thumbnail.size() > kMaxThumbnailCharacters) summary.thumbnail.clear();
  return summary;
}

}  // namespace

// The length check counts bytes, not letters. "a/b" fails on its slash, and any byte below 0x20 or
// equal to 0x7F fails as a control character.
bool is_storable_id(std::string_view id) {
  return !id.empty() && id.size() <= 200 && std::none_of(id.begin(), id.end(), [](char c) {
    return c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

Json to_json(const LocalProjectSummary& summary) {
  return Json{{"id", summary.id},           {"name", summary.name},
              {"updatedAt", summary.updatedAt}, {"openedAt", summary.openedAt},
              {"generators", summary.generators}, {"thumbnail", summary.thumbnail}};
}

store::StoreStatus save_local_project(store::StudioStore& store, const StudioDocument& document,
                                      std::optional<std::string> thumbnail, std::string_view now) {
  if (!is_storable_id(document.id)) return {invalid_id()};
  // The stored entry is read only to carry its openedAt over. A read failure stops the save
  // instead of resetting openedAt to now.
  const auto previous = store.get(project_key(document.id));
  if (!previous) return {previous.error};
  std::string opened_at(now);
  if (previous.value && previous.value->kind == store::ValueKind::json)
    opened_at = text_or(member(previous.value->json, "openedAt"), now);
  // An oversized thumbnail is stored as empty text while the project itself is still saved.
  if (thumbnail && thumbnail->size() > kMaxThumbnailCharacters) thumbnail.reset();
  const Json entry{{"id", document.id},
                   {"name", document.name},
                   {"updatedAt", document.updatedAt},
                   {"openedAt", opened_at},
                   {"generators", generator_ids(document.root)},
                   {"thumbnail", thumbnail.value_or("")},
                   {"doc", to_json(document)}};
  return store.set_json(project_key(document.id), entry);
}

LoadedProject load_local_project(const store::StudioStore& store, std::string_view id) {
  // An unstorable id yields neither a document nor an error, the same as a project never saved.
  if (!is_storable_id(id)) return {};
  const auto stored = store.get(project_key(id));
  if (!stored) return {std::nullopt, stored.error->message};
  // An absent or non-JSON entry also yields neither. Only a read failure, or a document that
  // open_studio_document rejects, gives a message.
  if (!stored.value || stored.value->kind != store::ValueKind::json) return {};
  const Json* doc = member(stored.value->json, "doc");
  auto opened = open_studio_document(doc != nullptr ? *doc : Json());
  if (auto* failure = std::get_if<OpenFailure>(&opened)) return {std::nullopt, std::move(failure->message)};
  return {std::move(std::get<StudioDocument>(opened)), std::nullopt};
}

store::StoreResult<std::vector<LocalProjectSummary>> list_local_projects(const store::StudioStore& store) {
  const auto keys = store.list(kProjectsPrefix);
  if (!keys) return {std::nullopt, keys.error};
  std::vector<LocalProjectSummary> summaries;
  for (const store::StoredKey& key : *keys.value) {
    const std::optional<Json> entry = read_json(store, key.key);
    // An entry that yields no JSON or is not an object is skipped, so one damaged entry does not
    // hide the others.
    if (!entry || !entry->is_object()) continue;
    LocalProjectSummary summary = summary_from_json(*entry);
    // The key is the id; an entry claiming another id is listed under its key.
    summary.id = key.key.substr(kProjectsPrefix.size());
    summaries.push_back(std::move(summary));
  }
  // Compares openedAt as text, greatest first. stable_sort keeps the store's listing order among
  // entries with equal openedAt.
  std::stable_sort(summaries.begin(), summaries.end(),
                   [](const LocalProjectSummary& a, const LocalProjectSummary& b) { return a.openedAt > b.openedAt; });
  return {std::move(summaries), std::nullopt};
}

store::StoreResult<bool> touch_local_project(store::StudioStore& store, std::string_view id, std::string_view now) {
  // Invalid ids and absent, non-JSON or non-object entries all give false without an error. Only
  // store read or write failures are errors.
  if (!is_storable_id(id)) return {false, std::nullopt};
  const auto stored = store.get(project_key(id));
  if (!stored) return {std::nullopt, stored.error};
  if (!stored.value || stored.value->kind != store::ValueKind::json || !stored.value->json.is_object())
    return {false, std::nullopt};
  Json entry = std::move(stored.value->json);
  entry["openedAt"] = std::string(now);
  if (auto written = store.set_json(project_key(id), entry); !written) return {std::nullopt, written.error};
  return {true, std::nullopt};
}

store::StoreStatus delete_local_project(store::StudioStore& store, std::string_view id) {
  if (!is_storable_id(id)) return {invalid_id()};
  // The entry goes first. If listing or removing an asset then fails, that error is returned with
  // the entry already gone and any later assets still stored.
  if (auto removed = store.remove(project_key(id)); !removed) return removed;
  const auto assets = store.list(assets_prefix(id));
  if (!assets) return {assets.error};
  for (const store::StoredKey& key : *assets.value)
    if (auto removed = store.remove(key.key); !removed) return removed;
  return {};
}

store::StoreStatus put_local_asset(store::StudioStore& store, std::string_view project_id, std::string_view asset_id,
                                   std::string_view bytes) {
  if (!is_storable_id(project_id) || !is_storable_id(asset_id)) return {invalid_id()};
  return store.set_blob(asset_key(project_id, asset_id), bytes);
}

store::StoreResult<std::string> get_local_asset(const store::StudioStore& store, std::string_view project_id,
                                                std::string_view asset_id) {
  // Unlike put_local_asset, invalid ids here read as an absent asset, with no value and no error.
  // A JSON value under an asset key reads as absent too.
  if (!is_storable_id(project_id) || !is_storable_id(asset_id)) return {std::nullopt, std::nullopt};
  auto stored = store.get(asset_key(project_id, asset_id));
  if (!stored) return {std::nullopt, stored.error};
  if (!stored.value || stored.value->kind != store::ValueKind::blob) return {std::nullopt, std::nullopt};
  return {std::move(stored.value->blob), std::nullopt};
}

}  // namespace corvane::model

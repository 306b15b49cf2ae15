#pragma once
// The Studio's projects kept on this device: one entry per project with its document and a thumbnail,
// and the project's assets (picture bytes) beside it. Deleting a project deletes its assets.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/studio_document.h"
#include "studio/document/store/studio_store.h"

namespace corvane::model {

inline constexpr std::string_view kProjectsPrefix = "corvane-studio/projects/";
inline constexpr std::string_view kAssetsPrefix = "corvane-studio/assets/";
// A thumbnail is an SVG text; a longer one is not kept.
inline constexpr std::size_t kMaxThumbnailCharacters = 500'000;

// Project and asset ids become parts of storage keys: not empty, at most 200 bytes, no "/" and no
// control characters (so one project's key range never holds another's).
bool is_storable_id(std::string_view id);

// An entry without its document, as listed. `thumbnail` is SVG text made by the studio; it is shown as
// a picture, never inserted as markup.
struct LocalProjectSummary {
  std::string id;
  std::string name;
  std::string updatedAt;
  std::string openedAt;
  std::vector<std::string> generators;
  std::string thumbnail;
};

Json to_json(const LocalProjectSummary& summary);

// Saves the document under its id; `openedAt` is kept from the stored entry, or now for a new one.
store::StoreStatus save_local_project(store::StudioStore& store, const StudioDocument& document,
                                      std::optional<std::string> thumbnail, std::string_view now);

struct LoadedProject {
  std::optional<StudioDocument> document;  // nothing when absent
  std::optional<std::string> error;        // a stored document that cannot be opened, or a read failure
};
// Loads and migrates a stored document.
LoadedProject load_local_project(const store::StudioStore& store, std::string_view id);

// Every entry, newest `openedAt` first.
store::StoreResult<std::vector<LocalProjectSummary>> list_local_projects(const store::StudioStore& store);

// Sets `openedAt` to now. A missing project is left alone (value false).
store::StoreResult<bool> touch_local_project(store::StudioStore& store, std::string_view id, std::string_view now);

// Removes the entry and then every asset stored under the project.
store::StoreStatus delete_local_project(store::StudioStore& store, std::string_view id);

store::StoreStatus put_local_asset(store::StudioStore& store, std::string_view project_id, std::string_view asset_id,
                                   std::string_view bytes);
// Nothing when absent.
store::StoreResult<std::string> get_local_asset(const store::StudioStore& store, std::string_view project_id,
                                                std::string_view asset_id);

}  // namespace corvane::model

#pragma once
// Studio projects as zip archives (document.json, assets/<name>, thumbnail.png, manifest.json), read
// into and written from the local Studio store, with unique project names and the sheets thumbnail.
// A member name is only ever a key: nothing is written to disk by its name.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/ids.h"
#include "studio/document/model/sections.h"
#include "studio/document/model/studio_document.h"
#include "studio/document/store/studio_store.h"

namespace corvane::project {

inline constexpr std::uint64_t kMaxStudioArchiveInflated = 300ull * 1024 * 1024;
inline constexpr std::size_t kMaxStudioArchiveEntries = 10000;
inline constexpr std::string_view kArchiveTooLarge = "This project file is too large to open.";
inline constexpr std::string_view kArchiveDamaged = "This project file is damaged.";
inline constexpr std::string_view kArchiveNoDocument = "This project file has no document.";

// The member name of an asset: characters outside A-Z, a-z, 0-9, ".", "_", "-" become "_", at most
// 100 characters, "asset" when empty.
std::string asset_member_name(std::string_view asset_id);

// The archive's bytes (nothing when they do not fit a zip). Assets are taken by id from `assets`;
// `saved_at` is the manifest's ISO time. Every asset gets a member of its own: one whose member name
// another asset already took, or whose id could not be stored, is written under a fresh id (the
// written document's nodes follow it; `document` itself is not changed).
std::optional<std::string> write_studio_archive(const model::StudioDocument& document,
                                 const std::map<std::string, std::string>& assets,
                                 const std::optional<std::string>& thumbnail_png, std::string_view saved_at);

struct StudioArchive {
  std::optional<model::StudioDocument> document;
  std::map<std::string, std::string> assets;  // by the document's asset id (members no asset names are left out)
  std::optional<std::string> thumbnail;
  Json manifest = Json::object();
  std::string error;
};

StudioArchive read_studio_archive(std::string_view bytes);

// A cleaned name not used by another of `taken` (ignoring case): "Name", "Name (2)", "Name (3)", ...
std::string unique_project_name(std::string_view name, const std::vector<std::string>& taken);

// The thumbnail drawn from the sheets alone.
std::string sheets_thumbnail_svg(const std::vector<model::StudioSheet>& sheets);
// The same picture as a 256 x 256 PNG, the archive's "thumbnail.png"; nothing when it cannot be drawn.
std::optional<std::string> sheets_thumbnail_png(const std::vector<model::StudioSheet>& sheets);

struct ImportedProject {
  std::string id;
  std::string name;
  std::string error;
};

// Reads an archive into the local store under a new local id and a unique name; assets are stored under
// their ids (an id that cannot be a storage key gets a fresh one, and the document follows).
ImportedProject import_studio_archive(store::StudioStore& store, std::string_view bytes, std::int64_t now_ms,
                                      const model::RandomSource& random);

// The archive of a project of the local store.
struct ExportedProject {
  std::string bytes;
  std::string name;  // the save name, ".crvp"
  std::string error;
};
ExportedProject export_studio_project(const store::StudioStore& store, std::string_view id, std::int64_t now_ms);

// A JSON file given to the Studio's reader: a legacy section project, or one sentence.
struct LegacyProject {
  std::string product;
  Json params;
  std::string error;
};
using GeneratorName = std::function<std::optional<std::string>(std::string_view id)>;
LegacyProject read_legacy_for_studio(std::string_view bytes, const GeneratorName& generator_name);

}  // namespace corvane::project

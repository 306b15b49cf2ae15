#pragma once
// Section projects: the JSON text a section saves (with the uploaded fonts its design uses), the
// recogniser that tells every kind of project file apart, the fonts restored from a file, and the
// save-name rule.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/ids.h"
#include "studio/document/model/sections.h"
#include "studio/document/store/studio_store.h"

namespace corvane::project {

inline constexpr std::string_view kNotAProject = "That file is not a Corvane project.";
inline constexpr std::string_view kPhotoProductRemoved =
    "Photo to Product has been removed from Corvane. Your saved file has not been changed.";
inline constexpr std::string_view kTestCardsRemoved =
    "That file is a Test Cards design. Test Cards was removed from Corvane, so it can't be opened.";
inline constexpr std::string_view kNewerVersion =
    "That project was made with a newer version of Corvane. Update the app to open it.";

inline constexpr std::size_t kMaxEmbeddedFonts = 8;
inline constexpr std::uint64_t kMaxEmbeddedFontBytes = 20ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxProjectFileBytes = 200ull * 1024 * 1024;

struct ProjectHeader {
  std::string product;
  double version = 1;
};

// Every string value of params that begins "upload:", at any depth, in the order first met, once each.
std::vector<std::string> upload_ids_in(const Json& params);

// The section project: {app, product, version, params, assets?} with two-space indentation. Fonts of
// params found in the store (at most 8, none over 20 MiB) are embedded; store may be null.
std::string project_text(const ProjectHeader& header, const Json& params, const store::StudioStore* store);

struct Recognised {
  bool studio = false;  // a zip: the Studio's project
  std::string section;
  Json params;
  double version = 1;
  Json file;
  std::string error;  // one sentence when the file cannot be opened
  bool ok() const { return error.empty(); }
};

// Tells a Studio archive (starts "PK"), a section project (strict UTF-8 JSON, a leading byte-order
// mark allowed) and every refusal apart.
Recognised recognise_project(std::string_view bytes, const model::GeneratorCheck& is_generator);

struct RestoredFonts {
  int added = 0;
  Json params;  // with ids rewritten where a font had to be stored under a new id
};

// Stores the embedded fonts of a parsed project file. Entries that are malformed, too large, not
// base64, too short, not an sfnt or not openable by the font loader are skipped. A font already
// stored under its id with the same bytes is skipped; with other bytes it is stored under a new id
// and params are rewritten to it, so neither design loses its font.
RestoredFonts restore_project_assets(store::StudioStore& store, const Json& file, Json params, std::int64_t now_ms,
                                     const model::RandomSource& random);

// The save name: known project extensions removed, unsafe characters made "-", trimmed, "Untitled"
// when empty, at most 120 characters, then ".crvp".
std::string save_name(std::string_view base);

// A name ending in ".crvp", ".corvane" or ".json" (case-insensitive).
bool is_project_file_name(std::string_view name);

// Replaces every string value equal to `from` by `to`, at any depth.
Json replace_string_values(Json value, std::string_view from, std::string_view to);

}  // namespace corvane::project

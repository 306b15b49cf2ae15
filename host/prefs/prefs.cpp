/*
 * Converts the preferences record to and from its JSON text and applies the rules that change it.
 * Reading is strict: the text must be valid JSON, an object with no repeated key, and every known
 * key must hold the right type, or the whole record falls back to its defaults. The recent list is
 * kept most recent first and is cut to the effective length after each change that can grow or
 * shrink it. load_prefs and store_prefs wrap parsing and serialising with the file read and the
 * atomic write.
 */
#include "host/prefs/prefs.h"

#include <algorithm>
#include <set>

#include "studio/document/files/atomic_file.h"
#include "studio/document/json_text.h"

namespace corvane::host {
namespace {

// Paths are bytes in memory and marked text in JSON (path_text), so any file name survives the file.
Json folder_json(const std::optional<std::string>& folder) { return folder ? Json(path_text(*folder)) : Json(nullptr); }

// Reading stops at the first defect: the whole record then takes its defaults.
struct Defect {};

// Null means an absent folder; a string is turned back into path bytes; anything else spoils the
// whole record.
std::optional<std::string> read_folder(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) throw Defect{};
  return path_bytes(value.get<std::string>());
}

// JSON text whose objects never name a key twice (the reader would otherwise keep the last).
std::optional<Json> parse_without_duplicate_keys(std::string_view text) {
  // Text that read_json_text rejects goes no further.
  if (!read_json_text(text).ok()) return std::nullopt;
  // One set of seen keys per object still open, so a name may repeat in different objects:
  // {"a":{"a":1}} passes while {"a":1,"a":2} does not.
  std::vector<std::set<std::string>> open_objects;
  bool duplicate = false;
  Json parsed = Json::parse(
      text,
      [&](int, Json::parse_event_t event, Json& value) {
        if (event == Json::parse_event_t::object_start) open_objects.emplace_back();
        if (event == Json::parse_event_t::object_end) open_objects.pop_back();
        if (event == Json::parse_event_t::key && !open_objects.back().insert(value.get<std::string>()).second)
          duplicate = true;
        // Returning true keeps every value; the callback only watches for repeats.
        return true;
      },
      /*allow_exceptions=*/false);
  if (parsed.is_discarded() || duplicate) return std::nullopt;
  return parsed;
}

}  // namespace

Json to_json(const Prefs& prefs) {
  Json json = Json::object();
  json["exportDir"] = folder_json(prefs.exportDir);
  json["lastDir"] = folder_json(prefs.lastDir);
  json["openAfterExport"] = prefs.openAfterExport;
  json["projectDir"] = folder_json(prefs.projectDir);
  json["recentFiles"] = Json::array();
  for (const std::string& path : prefs.recentFiles) json["recentFiles"].push_back(path_text(path));
  json["homeDir"] = folder_json(prefs.homeDir);
  json["recentMax"] = prefs.recentMax;
  return json;
}

std::string serialise_prefs(const Prefs& prefs) { return to_json(prefs).dump(2); }

Prefs parse_prefs(std::string_view text) {
  const auto json = parse_without_duplicate_keys(text);
  if (!json || !json->is_object()) return {};
  try {
    Prefs prefs;
    // Keys not named below are skipped without harm to the rest.
    for (const auto& [key, value] : json->items()) {
      if (key == "exportDir") {
        prefs.exportDir = read_folder(value);
      } else if (key == "lastDir") {
        prefs.lastDir = read_folder(value);
      } else if (key == "projectDir") {
        prefs.projectDir = read_folder(value);
      } else if (key == "homeDir") {
        prefs.homeDir = read_folder(value);
      } else if (key == "openAfterExport") {
        if (!value.is_boolean()) throw Defect{};
        prefs.openAfterExport = value.get<bool>();
      } else if (key == "recentMax") {
        // Only a non-negative integer is accepted, so -1 or 5.0 gives the defaults for the whole
        // record.
        if (!value.is_number_unsigned()) throw Defect{};
        prefs.recentMax = value.get<std::uint64_t>();
      } else if (key == "recentFiles") {
        if (!value.is_array()) throw Defect{};
        for (const Json& entry : value) {
          if (!entry.is_string()) throw Defect{};
          prefs.recentFiles.push_back(path_bytes(entry.get<std::string>()));
        }
      }
    }
    return prefs;
  } catch (const Defect&) {
    return {};
  }
}

std::size_t effective_recent_length(std::uint64_t recentMax) {
  // For example 0 gives 12, 1 gives 3, 20 stays 20 and 50 gives 30.
  if (recentMax == 0) return 12;
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(recentMax, 3, 30));
}

std::uint64_t stored_recent_max(std::int64_t requested) {
  // Negative requests clamp up to 3, so the value stored through this path is never 0.
  if (requested == 0) return 12;
  return static_cast<std::uint64_t>(std::clamp<std::int64_t>(requested, 3, 30));
}

void cut_recent_list(Prefs& prefs) {
  const std::size_t length = effective_recent_length(prefs.recentMax);
  if (prefs.recentFiles.size() > length) prefs.recentFiles.resize(length);
}

void record_opened_project(Prefs& prefs, const std::string& path, PathStyle style) {
  const std::string folder = folder_of(path);
  // A path without a folder part clears projectDir instead of keeping an old one.
  prefs.projectDir = folder.empty() ? std::nullopt : std::optional<std::string>(folder);
  // Every matching entry goes before the path is put first, so it appears once; the cut afterwards
  // can drop the oldest, such as a thirteenth entry under the default length of 12.
  std::erase_if(prefs.recentFiles, [&](const std::string& entry) { return same_file_path(entry, path, style); });
  prefs.recentFiles.insert(prefs.recentFiles.begin(), path);
  cut_recent_list(prefs);
}

void record_saved_file(Prefs& prefs, const std::string& path) {
  const std::string folder = folder_of(path);
  prefs.lastDir = folder.empty() ? std::nullopt : std::optional<std::string>(folder);
}

void forget_recent(Prefs& prefs, const std::optional<std::string>& path) {
  if (!path) {
    prefs.recentFiles.clear();
    return;
  }
  // An exact byte match, unlike the same-file rule used when recording an opened project.
  std::erase(prefs.recentFiles, *path);
}

std::optional<std::filesystem::path> project_dialog_start(const Prefs& prefs) {
  for (const auto* folder : {&prefs.homeDir, &prefs.projectDir, &prefs.lastDir}) {
    std::error_code error;
    // The error_code overload keeps a missing or unreadable folder from throwing; such a folder is
    // passed over for the next one.
    if (*folder && std::filesystem::is_directory(**folder, error)) return std::filesystem::path(**folder);
  }
  return std::nullopt;
}

std::filesystem::path prefs_file(const std::filesystem::path& config_folder) { return config_folder / "prefs.json"; }

Prefs load_prefs(const std::filesystem::path& file) {
  const auto text = files::read_whole_file(file);
  return text ? parse_prefs(*text) : Prefs{};
}

bool store_prefs(const std::filesystem::path& file, const Prefs& prefs) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return false;
  // The atomic write reports success with a value that converts to false, hence the negation.
  return !files::write_file_atomically(file, serialise_prefs(prefs));
}

}  // namespace corvane::host

#pragma once
// The host's preferences record ("prefs.json"): folders, the export switch and the recent projects.
// Pure rules over a plain record; the commands that use them are in prefs_commands.h.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/path_rules.h"
#include "studio/document/json.h"

namespace corvane::host {

struct Prefs {
  std::optional<std::string> exportDir;
  std::optional<std::string> lastDir;
  bool openAfterExport = false;
  std::optional<std::string> projectDir;
  std::vector<std::string> recentFiles;  // most recent first
  std::optional<std::string> homeDir;
  std::uint64_t recentMax = 0;  // 0: the default length
};

// The seven keys in their order; absent folders are null.
Json to_json(const Prefs& prefs);
// The file's text: the record pretty-printed with two-space indentation.
std::string serialise_prefs(const Prefs& prefs);
// The file read back. Any defect (not JSON, not an object, a key twice, a value of the wrong type)
// gives the defaults; missing keys take their default and unknown keys are ignored.
Prefs parse_prefs(std::string_view text);

// How many recent projects are kept: 12 for 0, otherwise recentMax within 3..30.
std::size_t effective_recent_length(std::uint64_t recentMax);
// What set_project_prefs stores for a requested length: 12 for 0, otherwise within 3..30.
std::uint64_t stored_recent_max(std::int64_t requested);

// An opened project: its folder becomes projectDir and it moves to the front of the recent list,
// replacing every entry naming the same file by the system's rule.
void record_opened_project(Prefs& prefs, const std::string& path, PathStyle style);
// A saved file: its folder becomes lastDir.
void record_saved_file(Prefs& prefs, const std::string& path);
// Removes entries byte-for-byte equal to path; no path empties the list.
void forget_recent(Prefs& prefs, const std::optional<std::string>& path);
// Keeps at most the effective length.
void cut_recent_list(Prefs& prefs);

// The first of homeDir, projectDir and lastDir that names an existing folder.
std::optional<std::filesystem::path> project_dialog_start(const Prefs& prefs);

// "prefs.json" in the config folder.
std::filesystem::path prefs_file(const std::filesystem::path& config_folder);
// Reads the file at start-up; a missing or damaged file gives the defaults.
Prefs load_prefs(const std::filesystem::path& file);
// Creates the folder when needed and replaces the file in one atomic step; false on any failure.
bool store_prefs(const std::filesystem::path& file, const Prefs& prefs);

}  // namespace corvane::host

#pragma once
// The rules of the host's file service that need no state: cleaning a requested save name, claiming
// a free name in a folder, and reading a project file with its size and shape checks.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "studio/document/commands/command_table.h"

namespace corvane::host {

// Save data longer than this many Base64 characters is refused (4/3 of 64 MiB, plus 4).
inline constexpr std::size_t kMaxSaveDataChars = 89'478'489;
// Project files are at most 20 MiB.
inline constexpr std::uintmax_t kMaxProjectBytes = 20 * 1024 * 1024;

// A cleaned save name: never empty, never a reserved device name, extension allowed and lower-case.
struct SaveName {
  std::string stem;
  std::string extension;
  std::string file_name() const { return stem + "." + extension; }
  // "stem (n).ext": the names tried when the plain one is taken.
  std::string numbered(std::uint64_t n) const;
};

// The requested name made safe to write, or nothing when it has no allowed extension.
std::optional<SaveName> clean_save_name(std::string_view requested);

// A path chosen in the save dialog gets the name's extension appended unless it already ends in it
// (in any ASCII letter case).
std::filesystem::path with_save_extension(const std::filesystem::path& chosen, const SaveName& name);

// Creates an empty file under the first free name in folder (the plain name, then "stem (2).ext" to
// "stem (999).ext", then the given seconds since 1970 as the number). Creation is exclusive, so two
// savers never get the same name. The error of the last try when no name could be claimed.
struct ClaimedPath {
  std::filesystem::path path;
  std::error_code error;
};
ClaimedPath claim_free_path(const std::filesystem::path& folder, const SaveName& name, std::int64_t now_seconds);

// Reads a project file: a project extension, an existing regular file, at most kMaxProjectBytes
// (never reading more than one byte past it), and the outer shape of a zip or a JSON object. The
// bytes, or the CommandError a user sees.
std::variant<std::string, commands::CommandError> read_project(const std::filesystem::path& path);

// Reads a drawing or picture file for Import: an existing regular file, at most one byte past the largest a drawing may be (the engine refuses a larger one in its own words).
std::variant<std::string, commands::CommandError> read_drawing(const std::filesystem::path& path);

// A zip (its first local header) or, past a byte-order mark and white space, "{" ... "}".
bool looks_like_project(std::string_view bytes);

}  // namespace corvane::host

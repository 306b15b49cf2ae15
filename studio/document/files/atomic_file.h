#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace corvane::files {

// Writes a whole file so that readers see either the old content or the new, never a part: a
// temporary file in the same folder is written, flushed to disk and renamed over the target. On any
// failure the temporary file is removed and the target is untouched. A replaced file keeps its
// permission bits.
std::error_code write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// The whole content of a file; nothing when it cannot be read.
std::optional<std::string> read_whole_file(const std::filesystem::path& file);

// True for the errors that mean "not allowed to write there" (as opposed to a disk or other fault).
bool is_permission_error(const std::error_code& error);

}  // namespace corvane::files

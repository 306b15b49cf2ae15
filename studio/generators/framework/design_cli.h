#pragma once
// What the command lines of every generator share: --set KEY=VALUE read as JSON or text, and a
// parameter record read from a file (a project file's "params" too).
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "studio/document/json.h"

namespace corvane::generators {

inline constexpr std::size_t kMaxParamsFile = 20 * 1024 * 1024;

// The key and its value: JSON when the text is JSON, else the text itself; nothing without a key.
std::optional<std::pair<std::string, Json>> set_option(std::string_view text);

// The record in the file, or one sentence in `error`: "Could not read <path>.", "The parameter file
// <path> is larger than 20 MiB." or "The parameter file <path> is not a JSON object.".
std::optional<Json> read_params_file(const std::string& path, std::string& error);

}  // namespace corvane::generators

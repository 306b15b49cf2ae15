#pragma once
// Reading and writing JSON text. Everything read from outside (the bridge, the command line, files,
// the store) goes through read_json_text: deeper nesting would exhaust the stack of whatever walks the
// value later, and a text past the size limit is refused before any of it is parsed.
#include <cstddef>
#include <string>
#include <string_view>

#include "studio/document/json.h"

namespace corvane {

inline constexpr std::size_t kMaxJsonDepth = 256;
inline constexpr std::size_t kMaxJsonBytes = 128u * 1024 * 1024;

struct JsonTextLimits {
  std::size_t max_bytes = kMaxJsonBytes;
  std::size_t max_depth = kMaxJsonDepth;
};

enum class JsonProblem { none, not_json, too_deep, too_large };

struct JsonReading {
  Json value;  // discarded unless problem is none
  JsonProblem problem = JsonProblem::none;
  bool ok() const { return problem == JsonProblem::none; }
};

JsonReading read_json_text(std::string_view text, JsonTextLimits limits = {});

// The sentence a user sees for a refused text; `not_json` is the caller's own wording for text that
// is not JSON at all.
std::string json_problem_sentence(JsonProblem problem, std::string_view not_json, JsonTextLimits limits = {});

// Serialises without ever throwing: text that is not UTF-8 is written with replacement characters.
std::string write_json_text(const Json& value, int indent = -1);

}  // namespace corvane

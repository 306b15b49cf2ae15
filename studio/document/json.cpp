/*
 * Reads JSON text in two cheap checks before parsing: first the byte size, then a bracket count
 * that finds too deep nesting without building any value. Only text that passes both reaches the
 * parser, which runs without exceptions. The resulting problem code is what json_problem_sentence
 * turns into a message, and writing replaces bad UTF-8 instead of failing.
 */
#include "studio/document/json_text.h"

namespace corvane {
namespace {

// The deepest nesting of arrays and objects in `text`, counted without parsing (brackets inside
// strings do not count); stops counting once past `limit`.
bool nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  // Tracks a backslash inside a string so that an escaped quote does not end the string.
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Returns at the first opening bracket past the limit; with limit 256 that is the 257th
      // unclosed bracket.
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

JsonReading read_json_text(std::string_view text, JsonTextLimits limits) {
  JsonReading reading;
  // Starts as discarded, so a text refused by size or depth also carries a discarded value.
  reading.value = Json(Json::value_t::discarded);
  if (text.size() > limits.max_bytes) {
    reading.problem = JsonProblem::too_large;
  } else if (nests_deeper_than(text, limits.max_depth)) {
    reading.problem = JsonProblem::too_deep;
  } else {
    // With exceptions off the parser returns a discarded value for bad text, and that is what
    // marks not_json.
    reading.value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    reading.problem = reading.value.is_discarded() ? JsonProblem::not_json : JsonProblem::none;
  }
  return reading;
}

std::string json_problem_sentence(JsonProblem problem, std::string_view not_json, JsonTextLimits limits) {
  switch (problem) {
    case JsonProblem::too_large:
      // Whole mebibytes by integer division, so the default limit reads "128 MB".
      return "The data is larger than " + std::to_string(limits.max_bytes / (1024 * 1024)) + " MB.";
    case JsonProblem::too_deep:
      return "The data is nested more than " + std::to_string(limits.max_depth) + " levels deep.";
    case JsonProblem::not_json:
      return std::string(not_json);
    case JsonProblem::none:
      break;
  }
  return {};
}

std::string write_json_text(const Json& value, int indent) {
  // Non-ASCII text is written as UTF-8, and invalid byte sequences are replaced so dump cannot
  // throw.
  return value.dump(indent, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

}  // namespace corvane

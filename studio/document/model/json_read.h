#pragma once
// Reading stored JSON records defensively: every stored record is normalised on read, so a damaged or
// older value gives the documented default instead of an exception.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "studio/document/json.h"

namespace corvane::model {

// The member `key` of an object, or nullptr when value is not an object or has no such key.
const Json* member(const Json& value, std::string_view key);

// A finite number, or nothing for anything else (text, NaN, infinity, missing).
std::optional<double> finite_number(const Json* value);

// A finite number clamped to lo..hi; fallback when absent or not a finite number.
double clamped_number(const Json* value, double fallback, double lo, double hi);

// A number rounded half up and clamped to lo..hi; fallback when absent or not a finite number.
int clamped_integer(const Json* value, int fallback, int lo, int hi);

// A boolean, or fallback for anything that is not a boolean.
bool boolean_or(const Json* value, bool fallback);

// True only when stored as the boolean true.
bool true_only(const Json* value);

// A text, or fallback for anything that is not a text.
std::string text_or(const Json* value, std::string_view fallback);

// The stored text when it is one of allowed, otherwise fallback.
std::string choice_or(const Json* value, std::initializer_list<std::string_view> allowed, std::string_view fallback);

// Limits that keep a crafted value from exhausting the stack or memory of code that copies, prints or
// walks it recursively.
struct JsonLimits {
  std::size_t max_depth = 256;          // nested arrays and objects
  std::size_t max_values = 5'000'000;  // every value counted once
};

enum class JsonShape { ok, too_deep, too_large };

// Walks the value without recursion and says whether it stays within the limits.
JsonShape check_json_shape(const Json& value, const JsonLimits& limits = {});

}  // namespace corvane::model

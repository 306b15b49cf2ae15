/*
 * Reads values out of parsed JSON with fallbacks instead of exceptions, and checks a value's
 * nesting depth and size without recursion before other code walks it.
 */
#include "studio/document/model/json_read.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "studio/document/numbers.h"

namespace corvane::model {

const Json* member(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

std::optional<double> finite_number(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double number = value->get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

// The fallback is returned as given, without clamping.
double clamped_number(const Json* value, double fallback, double lo, double hi) {
  const std::optional<double> number = finite_number(value);
  return number ? std::clamp(*number, lo, hi) : fallback;
}

int clamped_integer(const Json* value, int fallback, int lo, int hi) {
  const std::optional<double> number = finite_number(value);
  if (!number) return fallback;
  // Rounds half up before clamping and clamps in double before the cast, so 2.5 gives 3 and 1e20
  // gives hi instead of overflowing the int conversion.
  return static_cast<int>(std::clamp(round_half_up(*number), static_cast<double>(lo), static_cast<double>(hi)));
}

bool boolean_or(const Json* value, bool fallback) {
  return value != nullptr && value->is_boolean() ? value->get<bool>() : fallback;
}

bool true_only(const Json* value) { return boolean_or(value, false); }

std::string text_or(const Json* value, std::string_view fallback) {
  return value != nullptr && value->is_string() ? value->get<std::string>() : std::string(fallback);
}

std::string choice_or(const Json* value, std::initializer_list<std::string_view> allowed, std::string_view fallback) {
  if (value == nullptr || !value->is_string()) return std::string(fallback);
  // Compares the exact text, case included; a match returns the stored text.
  const auto& text = value->get_ref<const std::string&>();
  for (std::string_view option : allowed)
    if (text == option) return text;
  return std::string(fallback);
}

JsonShape check_json_shape(const Json& value, const JsonLimits& limits) {
  // Depth-first walk with an explicit stack of (value, depth).
  std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 1}};
  std::size_t seen = 0;
  while (!pending.empty()) {
    // Depth starts at 1 for the root; children are pushed together and so visited in reverse,
    // which does not change the result.
    const auto [current, depth] = pending.back();
    pending.pop_back();
    // Every value, scalars included, counts toward max_values, and this is checked before anything
    // else about it.
    if (++seen > limits.max_values) return JsonShape::too_large;
    if (!current->is_structured()) continue;
    // A non-empty container at max_depth would add a deeper level, while an empty one is allowed;
    // with max_depth 2, [[]] passes but [[1]] is too deep.
    if (depth >= limits.max_depth && !current->empty()) return JsonShape::too_deep;
    for (const Json& child : *current) pending.emplace_back(&child, depth + 1);
  }
  return JsonShape::ok;
}

}  // namespace corvane::model

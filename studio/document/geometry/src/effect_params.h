#pragma once
// Reading stored effect parameters: a value of the wrong type, a non-finite number or an unknown
// choice gives the default.
#include <cmath>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "studio/document/geometry/effects.h"

namespace corvane::geometry::detail {

inline double number_of(const Json& params, const char* key, double fallback) {
  auto found = params.find(key);
  if (found == params.end() || !found->is_number()) return fallback;
  double value = found->get<double>();
  return std::isfinite(value) ? value : fallback;
}

inline bool flag_of(const Json& params, const char* key, bool fallback) {
  auto found = params.find(key);
  return found != params.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

inline std::string text_of(const Json& params, const char* key, std::string fallback) {
  auto found = params.find(key);
  return found != params.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// A stored choice by name; an unknown one gives the default.
template <typename Choice>
Choice choice_of(const Json& params, const char* key, std::initializer_list<std::pair<const char*, Choice>> names,
                 Choice fallback) {
  std::string stored = text_of(params, key, "");
  for (const auto& [name, choice] : names)
    if (stored == name) return choice;
  return fallback;
}

inline Point point_of(const Json& params, const char* x, const char* y, Point fallback) {
  return {number_of(params, x, fallback.x), number_of(params, y, fallback.y)};
}

// Box sides that count as zeros for an empty box.
struct Sides {
  double left = 0, top = 0, right = 0, bottom = 0, w = 0, h = 0;
};
inline Sides sides_of(const Box& box) {
  if (box.empty()) return {};
  return {box.min_x, box.min_y, box.max_x, box.max_y, box.width(), box.height()};
}

// The kinds whose reading, defaults and presets live beside their geometry (effect_kinds.cpp): the
// result when `kind` is one of them, nothing otherwise.
std::optional<EffectResult> run_shape_effect(std::string_view kind, const Json& params,
                                             std::span<const Subpath> geometry);
Json shape_effect_defaults(std::string_view kind, const Sides& box);
std::vector<EffectPreset> shape_effect_presets(std::string_view kind);

}  // namespace corvane::geometry::detail

#include "host/files/path_rules.h"

#include <algorithm>
#include <array>

namespace corvane::host {
namespace {

bool is_separator(char c, PathStyle style) { return c == '/' || (style == PathStyle::windows && c == '\\'); }

char ascii_lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

template <typename Equal>
bool components_match(std::string_view a, std::string_view b, PathStyle style, Equal equal) {
  const auto left = path_components(a, style);
  const auto right = path_components(b, style);
  return std::equal(left.begin(), left.end(), right.begin(), right.end(), equal);
}

}  // namespace

std::vector<std::string_view> path_components(std::string_view path, PathStyle style) {
  std::vector<std::string_view> components;
  if (!path.empty() && is_separator(path.front(), style)) components.emplace_back();
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t end = at;
    while (end < path.size() && !is_separator(path[end], style)) ++end;
    const std::string_view part = path.substr(at, end - at);
    if (!part.empty() && part != ".") components.push_back(part);
    at = end + 1;
  }
  return components;
}

bool same_file_path(std::string_view a, std::string_view b, PathStyle style) {
  if (style == PathStyle::windows) return components_match(a, b, style, equal_ignoring_ascii_case);
  return same_path_components(a, b, style);
}

bool same_path_components(std::string_view a, std::string_view b, PathStyle style) {
  return components_match(a, b, style, [](std::string_view x, std::string_view y) { return x == y; });
}

bool has_project_extension(std::string_view path) {
  const std::string name = file_name_of(path);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  static constexpr std::array<std::string_view, 3> kProjectExtensions{"crvp", "corvane", "json"};
  return std::any_of(kProjectExtensions.begin(), kProjectExtensions.end(),
                     [&](std::string_view known) { return equal_ignoring_ascii_case(extension, known); });
}

std::string folder_of(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::string file_name_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ascii_lower_char(x) == ascii_lower_char(y); });
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), ascii_lower_char);
  return lower;
}

}  // namespace corvane::host

/*
 * Merges stored JSON settings over defaults, and turns free text into slugs.
 */
#include "studio/document/geometry/records.h"

namespace corvane::geometry {

namespace {
bool same_kind(const Json& a, const Json& b) {
  return a.type() == b.type() || (a.is_number() && b.is_number());
}
}  // namespace

Json deep_merge(const Json& defaults, const Json& stored) {
  // If either side is not an object, the defaults are returned unchanged.
  if (!defaults.is_object() || !stored.is_object()) return defaults;
  Json merged = defaults;
  // Only keys present in defaults survive. A stored value replaces a default only when it is of
  // the same kind, with integers and floats counted as one kind. Nested objects are merged
  // recursively.
  for (auto& [key, value] : merged.items()) {
    auto found = stored.find(key);
    if (found == stored.end() || !same_kind(value, *found)) continue;
    value = value.is_object() ? deep_merge(value, *found) : *found;
  }
  return merged;
}

// Keeps ASCII letters, lowercased, and digits, and turns each run of other characters into one
// dash, never leading or trailing. For example, "  Hello, World!" gives "hello-world".
std::string make_slug(std::string_view text) {
  std::string slug;
  bool gap = false;
  for (char c : text) {
    char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    bool keep = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9');
    if (!keep) {
      gap = true;
      continue;
    }
    if (gap && !slug.empty()) slug += '-';
    gap = false;
    slug += lower;
  }
  return slug;
}

}  // namespace corvane::geometry

/*
 * Turns names into lowercase hyphenated slugs, builds design file names from a kind, a name and a
 * variant, and normalises typed preset names.
 */
#include "studio/generators/framework/names.h"

#include "studio/document/model/text_util.h"

namespace corvane::generators {
namespace {

// Splits on '-'. The condition `start <= size` also checks the trailing segment after a final
// hyphen.
bool has_word(std::string_view slug, std::string_view word) {
  std::size_t start = 0;
  while (start <= slug.size()) {
    const std::size_t end = std::min(slug.find('-', start), slug.size());
    if (slug.substr(start, end - start) == word) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string name_slug(std::string_view name) {
  std::string slug;
  bool hyphen = false;
  // Only ASCII letters and digits are kept; any other byte, including non-ASCII ones, acts as a
  // separator. For example, "My Box 2!" becomes "my-box-2".
  for (const char raw : name) {
    char c = raw;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      // A hyphen is added only before a following kept character, so the slug never starts or ends
      // with one.
      if (hyphen && !slug.empty()) slug += '-';
      hyphen = false;
      slug += c;
    } else {
      hyphen = true;
    }
  }
  return slug;
}

std::string design_file_name(std::string_view kind, std::string_view name, std::string_view variant) {
  const std::string slug = name_slug(name);
  // The kind is prefixed unless the slug already contains it as a whole word. With kind "box",
  // "Tea Box" gives "tea-box", "Tea" gives "box-tea", and an empty slug gives "box".
  std::string out = slug.empty() || !has_word(slug, kind) ? std::string(kind) : std::string();
  if (!slug.empty()) out += (out.empty() ? "" : "-") + slug;
  if (!variant.empty()) out += "-" + std::string(variant);
  return out;
}

std::string preset_name(std::string_view typed) {
  std::string collapsed;
  bool space = false;
  for (const char c : typed) {
    // Each run of whitespace becomes one space, and leading whitespace is dropped.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      space = true;
      continue;
    }
    if (space && !collapsed.empty()) collapsed += ' ';
    space = false;
    collapsed += c;
  }
  // Cutting to kPresetNameMax characters can leave a trailing space, which the trim removes. An
  // empty result falls back to kPresetNameFallback.
  const std::string_view cut = model::trim_whitespace(model::first_characters(collapsed, kPresetNameMax));
  return std::string(cut.empty() ? kPresetNameFallback : cut);
}

}  // namespace corvane::generators

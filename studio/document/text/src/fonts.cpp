#include "studio/document/text/fonts.h"

#include <algorithm>
#include <cctype>

namespace corvane::text {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view resolve_font_id(std::string_view id) {
  for (const auto& retired : kRetiredFonts)
    if (retired.id == id) return retired.replacement;
  return id;
}

const FontEntry* find_font(std::string_view id) {
  const auto resolved = resolve_font_id(id);
  for (const auto& entry : kFontCatalogue)
    if (entry.id == resolved) return &entry;
  return nullptr;
}

bool is_upload_id(std::string_view id) { return id.starts_with(kUploadPrefix); }

std::vector<const FontEntry*> search_fonts(std::string_view query, std::string_view category) {
  std::vector<std::string> words;
  const std::string lowered = lower(query);
  for (std::size_t at = 0; at < lowered.size();) {
    const auto start = lowered.find_first_not_of(" \t", at);
    if (start == std::string::npos) break;
    const auto end = std::min(lowered.find_first_of(" \t", start), lowered.size());
    words.push_back(lowered.substr(start, end - start));
    at = end;
  }
  std::vector<const FontEntry*> found;
  for (const auto& entry : kFontCatalogue) {
    if (!category.empty() && entry.category != category) continue;
    const std::string haystack = lower(entry.name) + " " + lower(entry.note) + " " + lower(entry.category);
    if (std::all_of(words.begin(), words.end(), [&](const std::string& w) { return haystack.find(w) != std::string::npos; }))
      found.push_back(&entry);
  }
  return found;
}

std::string preview_family_name(std::string_view id) {
  std::string name = "crv-";
  for (char c : id) name += (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) || c == '-' ? c : '-';
  return name;
}

}  // namespace corvane::text

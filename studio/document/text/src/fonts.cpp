/*
 * Answers font questions from the catalogue and from the text alone. resolve_font_id maps a
 * retired id to its replacement before find_font scans the catalogue, and search_fonts keeps
 * entries whose combined name, note and category contain every query word. script_tag reports text
 * that holds Arabic or Latin letters a font's script list lacks.
 */
#include "studio/document/text/fonts.h"

#include <algorithm>
#include <cctype>

#include "studio/document/text/shaping.h"

namespace corvane::text {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool in(char32_t c, char32_t low, char32_t high) { return c >= low && c <= high; }

bool is_arabic_script(char32_t c) {
  return in(c, 0x0600, 0x06FF) || in(c, 0x0750, 0x077F) || in(c, 0x08A0, 0x08FF) || in(c, 0xFB50, 0xFDFF) ||
         in(c, 0xFE70, 0xFEFF);
}

bool is_latin_script(char32_t c) {
  return in(c, 'A', 'Z') || in(c, 'a', 'z') || in(c, 0x00C0, 0x024F) || in(c, 0x1E00, 0x1EFF) ||
         in(c, 0x2C60, 0x2C7F) || in(c, 0xA720, 0xA7FF);
}

}  // namespace

std::string_view script_tag(std::u32string_view text, std::span<const std::string_view> scripts) {
  const auto has = [&](std::string_view script) { return std::find(scripts.begin(), scripts.end(), script) != scripts.end(); };
  const auto any = [&](bool (*of)(char32_t)) {
    return std::any_of(text.begin(), text.end(), [&](char32_t c) { return is_letter(c) && of(c); });
  };
  // Arabic is tested first, so text with letters of both scripts and neither listed gives
  // kUploadForScript. Only characters passing is_letter count, so digits and punctuation never
  // give a result.
  if (!has("arabic") && any(is_arabic_script)) return kUploadForScript;
  if (!has("latin") && any(is_latin_script)) return kNoLatin;
  return {};
}

std::string_view resolve_font_id(std::string_view id) {
  // Only one step is taken: a replacement that is itself retired comes back as it is, and an
  // unknown id passes through unchanged.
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
  // Splits on spaces and tabs only, so "  Bold  serif" gives "bold" and "serif". A blank query
  // gives no words, and all_of over no words is true, so every entry of the category matches.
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
  // Any byte but an ASCII letter, digit or hyphen becomes a hyphen, so "my_font.v2" gives
  // "crv-my-font-v2" and each byte of a multi-byte UTF-8 character gives its own hyphen.
  for (char c : id) name += (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) || c == '-' ? c : '-';
  return name;
}

}  // namespace corvane::text

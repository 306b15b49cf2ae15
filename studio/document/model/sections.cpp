/*
 * Answers questions about section keys, project products and autosave keys. An id counts as a
 * generator only when it is not a fixed section key, has the generator id form and passes the
 * registry check if one is given. autosave_key_for builds a generator key as prefix, id and
 * suffix, and is_autosave_key reverses this by stripping both.
 */
#include "studio/document/model/sections.h"

#include <algorithm>

namespace corvane::model {
namespace {

constexpr std::string_view kGeneratorKeyPrefix = "corvane-gen-";
constexpr std::string_view kGeneratorKeySuffix = "-v1";

// Only ASCII lower-case letters and digits count, so upper-case and non-ASCII bytes fail.
bool is_lower_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Fixed keys are never generators, so "letters" stays a fixed section even though its form is
// valid; an empty check lets the form alone decide.
bool is_generator(std::string_view id, const GeneratorCheck& check) {
  return fixed_section(id) == nullptr && is_generator_id_form(id) && (!check || check(id));
}

}  // namespace

// "box-2" passes; "", "-box", "box-", "Box" and ids of 65 characters fail, while inner runs such
// as "a--b" pass.
bool is_generator_id_form(std::string_view id) {
  if (id.empty() || id.size() > 64 || id.front() == '-' || id.back() == '-') return false;
  return std::all_of(id.begin(), id.end(), [](char c) { return is_lower_alnum(c) || c == '-'; });
}

const SectionInfo* fixed_section(std::string_view key) {
  for (const SectionInfo& section : kFixedSections)
    if (section.key == key) return &section;
  return nullptr;
}

bool is_section(std::string_view key, const GeneratorCheck& check) {
  return fixed_section(key) != nullptr || is_generator(key, check);
}

std::optional<std::string> section_for_product(std::optional<std::string_view> product, const GeneratorCheck& check) {
  // Checked before the table so that plain "hinge", which the table does not list as a product,
  // also maps to the hinge section.
  if (!product || *product == "hinge" || *product == "hinge-box") return std::string("hinge");
  // The Studio's empty product is skipped, so an empty product string matches no section; it then
  // fails the id form below and gives nothing.
  for (const SectionInfo& section : kFixedSections)
    if (!section.product.empty() && section.product == *product) return std::string(section.key);
  if (is_generator(*product, check)) return std::string(*product);
  return std::nullopt;
}

bool is_former_product(std::string_view product) {
  return std::find(kFormerProducts.begin(), kFormerProducts.end(), product) != kFormerProducts.end();
}

std::optional<std::string> autosave_key_for(std::string_view section, const GeneratorCheck& check) {
  if (const SectionInfo* fixed = fixed_section(section)) {
    // The Studio has no autosave key.
    if (fixed->autosave_key.empty()) return std::nullopt;
    return std::string(fixed->autosave_key);
  }
  if (!is_generator(section, check)) return std::nullopt;
  return std::string(kGeneratorKeyPrefix) + std::string(section) + std::string(kGeneratorKeySuffix);
}

bool is_autosave_key(std::string_view key, const GeneratorCheck& check) {
  // Accepted here although autosave_key_for never returns it.
  if (key == kLettersOldAutosaveKey) return true;
  for (const SectionInfo& section : kFixedSections)
    if (!section.autosave_key.empty() && section.autosave_key == key) return true;
  // The length test requires at least one character between prefix and suffix, so
  // "corvane-gen--v1" is rejected.
  if (key.size() <= kGeneratorKeyPrefix.size() + kGeneratorKeySuffix.size() || !key.starts_with(kGeneratorKeyPrefix) ||
      !key.ends_with(kGeneratorKeySuffix))
    return false;
  // "corvane-gen-box-v1" gives "box"; "corvane-gen-hinge-v1" gives "hinge", which is then refused
  // as a fixed key.
  const std::string_view id =
      key.substr(kGeneratorKeyPrefix.size(), key.size() - kGeneratorKeyPrefix.size() - kGeneratorKeySuffix.size());
  return is_generator(id, check);
}

}  // namespace corvane::model

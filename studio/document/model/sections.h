#pragma once
// The design sections: their keys, titles, the `product` value of their project files and the storage
// key their editor autosaves under. Generator sections are known only to the generator registry, so
// the functions that accept generator ids take the registry's check as a parameter.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::model {

struct SectionInfo {
  std::string_view key;
  std::string_view title;
  std::string_view product;       // empty for the Studio, whose projects are archives
  std::string_view autosave_key;  // empty for the Studio, which keeps its own local store
};

inline constexpr std::array<SectionInfo, 4> kFixedSections{{
    {"hinge", "Hinge Box", "hinge-box", "corvane-v1"},
    {"letters", "Letters", "letters", "corvane-letters-v2"},
    {"parametric", "Parametric", "parametric", "corvane-parametric-v1"},
    {"studio", "Studio", "", ""},
}};

// The Letters editor still reads its former autosave key.
inline constexpr std::string_view kLettersOldAutosaveKey = "corvane-letters-v1";
// Former products, recognised only to refuse their files.
inline constexpr std::array<std::string_view, 2> kFormerProducts{"testcard", "photoproduct"};
// Local-storage key of the last section the user worked in.
inline constexpr std::string_view kLastSectionKey = "corvane-product";

// Says whether an id names a generator of the registry.
using GeneratorCheck = std::function<bool(std::string_view id)>;

// The shape every generator id has (lower-case letters, digits and inner hyphens, at most 64
// characters); the default check where the registry is not at hand.
bool is_generator_id_form(std::string_view id);

const SectionInfo* fixed_section(std::string_view key);
bool is_section(std::string_view key, const GeneratorCheck& is_generator);

// The section a project file belongs to: no product, "hinge" and "hinge-box" are the hinge box; a
// fixed section's product or a generator id names its section. Nothing for anything else (including
// the former products, which the project reader refuses with their own messages).
std::optional<std::string> section_for_product(std::optional<std::string_view> product,
                                               const GeneratorCheck& is_generator);
bool is_former_product(std::string_view product);

// "corvane-gen-<id>-v1" for a generator, the fixed key otherwise; nothing for the Studio or an unknown id.
std::optional<std::string> autosave_key_for(std::string_view section, const GeneratorCheck& is_generator);

// Keys the autosave rules may write: the sections' autosave keys and the Letters editor's older key.
bool is_autosave_key(std::string_view key, const GeneratorCheck& is_generator);

}  // namespace corvane::model

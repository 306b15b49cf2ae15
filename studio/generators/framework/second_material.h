#pragma once
// The second materials that contrasting parts (front letters, inlays, windows) are cut from, shared by
// every generator, and the record's choice of one under `mat` ({mat2, T2}).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "studio/document/model/design_params.h"
#include "studio/document/model/parts.h"
#include "studio/generators/fields/field_table.h"
#include "studio/generators/framework/definition.h"

namespace corvane::generators {

struct SecondMaterial {
  std::string_view id, name;
  double T = 3, K = 0.1;
  std::string_view colour;
};

inline constexpr std::array<SecondMaterial, 14> kSecondMaterials{{
    {"acrylic-gold", "Gold mirror acrylic", 3, 0.1, "#D4AF37"},
    {"acrylic-silver", "Silver mirror acrylic", 3, 0.1, "#C9CED6"},
    {"acrylic-rose", "Rose gold mirror acrylic", 3, 0.1, "#E3A99B"},
    {"acrylic-glitter", "Gold glitter acrylic", 3, 0.1, "#E6C35C"},
    {"acrylic-clear", "Clear acrylic", 3, 0.1, "#CFE8F2"},
    {"acrylic-white", "White acrylic", 3, 0.1, "#F4F4F2"},
    {"acrylic-black", "Black acrylic", 3, 0.1, "#2B2B2E"},
    {"acrylic-red", "Red acrylic", 3, 0.1, "#C8323C"},
    {"acrylic-pink", "Pink acrylic", 3, 0.1, "#EE8FB5"},
    {"acrylic-blue", "Blue acrylic", 3, 0.1, "#3C6FD1"},
    {"acrylic-green", "Green acrylic", 3, 0.1, "#3E9A5E"},
    {"birch-3", "Birch plywood 3 mm", 3, 0.15, "#E3C79C"},
    {"walnut-3", "Walnut veneer plywood 3 mm", 3, 0.16, "#7A5233"},
    {"mdf-3", "MDF 3 mm", 3, 0.18, "#B88A5E"},
}};

// The material of an id; an unknown id reads as gold mirror acrylic.
const SecondMaterial& second_material(std::string_view id);

// The record's second material under `mat.mat2`, or nothing when the record names none.
std::optional<SecondMaterial> second_material_of(const model::DesignParams& params);

// The options of the "Second material" choice: every material by its name.
inline constexpr std::array<fields::Choice, kSecondMaterials.size()> kSecondMaterialChoices = [] {
  std::array<fields::Choice, kSecondMaterials.size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = {kSecondMaterials[i].id, kSecondMaterials[i].name};
  return out;
}();

// A record's choice of second material, kept under `mat`.
struct SecondMaterialChoice {
  std::string mat2{kSecondMaterials[0].id};
  double T2 = kSecondMaterials[0].T;
};

// Choosing a second material also sets its thickness; any other key is not this choice's.
std::optional<ChoiceApplied> apply_second_material(const model::DesignParams& params, std::string_view key,
                                                   std::string_view value);

// A part cut from the record's second material: tagged for its own sheets, its colour and thickness
// for the preview, and the result naming both materials with the second one's kerf.
void cut_from_second_material(model::Part& part, model::BuildResult& result, const SecondMaterialChoice& choice);

inline constexpr std::string_view kSecondMaterialHelp =
    "The material for the contrasting parts; they are laid out on their own sheets, named for it.";
inline constexpr std::string_view kSecondThicknessHelp =
    "Thickness of the second material; slots that hold its parts follow it.";

// The two shared fields "mat.mat2" and "mat.T2" for a record R with a `mat` member, on the panel
// `section`, shown when `shown` says so. Randomise keeps them, as it keeps the first material.
template <class R>
constexpr std::array<fields::Field<R>, 2> second_material_fields(std::string_view section, bool (*shown)(const R&)) {
  return {{
      {.key = "mat.mat2", .type = fields::FieldType::choice,
       .access = {.text = &fields::ref<R, &R::mat, &SecondMaterialChoice::mat2>}, .choices = kSecondMaterialChoices,
       .section = section, .label = "Second material", .help = kSecondMaterialHelp, .shown = shown,
       .randomise = fields::RandomiseRule::kept},
      {.key = "mat.T2", .access = {.number = &fields::ref<R, &R::mat, &SecondMaterialChoice::T2>}, .lo = 1, .hi = 12,
       .section = section, .label = "Second thickness", .unit = "mm", .step = 0.1, .help = kSecondThicknessHelp,
       .shown = shown, .randomise = fields::RandomiseRule::kept},
  }};
}

}  // namespace corvane::generators

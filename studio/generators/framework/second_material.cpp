/*
 * Looks up second materials by id and applies the record's choice under `mat`.
 * `apply_second_material` is the choice hook that sets mat.T2 together with mat.mat2.
 * `cut_from_second_material` marks a built part and names both materials on the build result.
 */
#include "studio/generators/framework/second_material.h"

#include "studio/generators/framework/record.h"

namespace corvane::generators {

const SecondMaterial& second_material(std::string_view id) {
  for (const SecondMaterial& m : kSecondMaterials)
    if (m.id == id) return m;
  // An unknown or empty id falls back to the first entry.
  return kSecondMaterials[0];
}

std::optional<SecondMaterial> second_material_of(const model::DesignParams& params) {
  const Json* id = value_at(params.json(), "mat.mat2");
  // A missing or non-text `mat.mat2` means the record has no second material.
  if (id == nullptr || !id->is_string()) return std::nullopt;
  return second_material(id->get_ref<const std::string&>());
}

std::optional<ChoiceApplied> apply_second_material(const model::DesignParams& params, std::string_view key,
                                                   std::string_view value) {
  if (key != "mat.mat2") return std::nullopt;
  Json record = with_value_at(params.json(), key, Json(std::string(value)));
  // The thickness comes from the material table, replacing any typed T2; the note is empty.
  return ChoiceApplied{with_value_at(std::move(record), "mat.T2", Json(second_material(value).T)), ""};
}

void cut_from_second_material(model::Part& part, model::BuildResult& result, const SecondMaterialChoice& choice) {
  const SecondMaterial& material = second_material(choice.mat2);
  part.second_material = true;
  part.t = choice.T2;
  part.preview["color"] = std::string(material.colour);
  // The main material's name is kept, or left empty when the result names none yet; the second
  // name and kerf are overwritten on each call.
  const std::string main = result.materials ? result.materials->main : std::string();
  result.materials = model::MaterialNames{main, std::string(material.name), material.K};
}

}  // namespace corvane::generators

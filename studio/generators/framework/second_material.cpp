#include "studio/generators/framework/second_material.h"

#include "studio/generators/framework/record.h"

namespace corvane::generators {

const SecondMaterial& second_material(std::string_view id) {
  for (const SecondMaterial& m : kSecondMaterials)
    if (m.id == id) return m;
  return kSecondMaterials[0];
}

std::optional<SecondMaterial> second_material_of(const model::DesignParams& params) {
  const Json* id = value_at(params.json(), "mat.mat2");
  if (id == nullptr || !id->is_string()) return std::nullopt;
  return second_material(id->get_ref<const std::string&>());
}

}  // namespace corvane::generators

#pragma once
// The hinge box's ready-made designs.
#include <span>
#include <string>
#include <string_view>

#include "studio/generators/hinge-box/params.h"

namespace corvane::hingebox {

struct HingePreset {
  std::string_view id, name, note;
  std::string_view params;  // a partial record as JSON, laid over the defaults
};

std::span<const HingePreset> hinge_presets();
const HingePreset* find_preset(std::string_view id);

// The defaults overlaid with the preset's fields.
BoxParams preset_params(const HingePreset& preset);

// The gallery group of the shape a preset makes: "Rounded boxes", "Cylinders", "Pill cases",
// "Polygon boxes", else "Other shapes".
std::string_view preset_group(const BoxParams& params);

}  // namespace corvane::hingebox

#pragma once
// The editor's rules: what one change of a setting implies for the rest of the record.
#include <optional>

#include "studio/document/json.h"
#include "studio/generators/hinge-box/model.h"
#include "studio/generators/hinge-box/params.h"

namespace corvane::hingebox {

// The hinge with the lattice fitted to the box's corners, when a safe lattice exists.
std::optional<hinges::HingeSettings> fitted_hinge(const BoxParams& p, const Model& m);

// The honeycomb cell width that leaves the narrowest wall the material holds between cells:
// 2·pitch − max(0.9, 0.35·T, minFeature), to 0.01 mm.
double honeycomb_slot_width(const hinges::HingeSettings& h);

// `change` (a partial record) laid over `before`, then what it implies:
// - choosing the pill shape sets R to half the smaller of W and D;
// - switching to honeycomb sets the cell width from the pitch, then fits the lattice to the corners
//   when a safe one exists; switching away restores 0.8 mm slots and, when the pitch leaves no bar
//   (pitch ≤ cut width + 0.3), the 2.5 mm pitch;
// - a change of T, K, Ky or minFeature without a material switches the material to "custom".
BoxParams edit_params(const BoxParams& before, const Json& change);

}  // namespace corvane::hingebox

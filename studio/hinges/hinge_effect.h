#pragma once
// The Living Hinge effect: any closed shape filled with the hinge lattice, its columns straight and
// parallel over the shape's box and cut off by its outline, so a flat part can bend.
#include <span>

#include "studio/document/geometry/effects.h"
#include "studio/document/geometry/path.h"
#include "studio/document/json.h"
#include "studio/hinges/hinge_settings.h"

namespace corvane::hinges {

struct LivingHingeParams {
  HingeSettings settings;  // pattern, cut style, slit, bridge, pitch, slot width, kerf, material, thickness
  double angle = 0;        // 0: cuts run up and down; 90: across
  double margin = 0;       // uncut border inside the outline, mm
  bool keep_outline = true;
};

// The effect's record ("pattern", "cutStyle", "slit", "bridge", "pitch", "slotW", "kerf", "material",
// "thickness", "angle", "margin", "keepOutline"); anything missing or unreadable takes its default.
LivingHingeParams living_hinge_params(const Json& params);

// The hinge cuts clipped to the shape's closed contours (shrunk by the margin), after the shape's own
// subpaths when the outline is kept. A shape without a closed contour, a region left empty or flat, or
// a pitch, slit or bridge not above 0 comes back unchanged.
geometry::EffectResult living_hinge_effect(std::span<const geometry::Subpath> shape, const Json& params);

}  // namespace corvane::hinges

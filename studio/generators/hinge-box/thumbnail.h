#pragma once
// Preset thumbnails: the parts of a preset's box laid out in rows, drawn as a small SVG that scales to
// its frame (view box only, strokes sized to the drawing).
#include <string>

#include "studio/generators/hinge-box/presets.h"

namespace corvane::hingebox {

// The thumbnail of the box; an empty drawing (view box 0 0 1 1) when it does not build.
std::string box_thumbnail(const BoxParams& p);

std::string preset_thumbnail(const HingePreset& preset);

}  // namespace corvane::hingebox

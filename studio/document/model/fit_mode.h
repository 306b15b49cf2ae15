#pragma once
// The stored names of a design's fit modes ("off", "sheets", "auto"), for records that keep a
// FitSettings as typed fields.
#include <optional>
#include <string_view>

#include "studio/document/model/design_params.h"

namespace corvane::model {

std::string_view fit_mode_id(FitMode mode);
// Nothing for an unknown name.
std::optional<FitMode> parse_fit_mode(std::string_view id);

}  // namespace corvane::model

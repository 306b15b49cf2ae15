#pragma once
// The catalogue as the page reads it: the records as JSON, the catalogue file and a preview drawing per
// ornament.
#include <string>
#include <string_view>

#include "studio/document/json.h"
#include "studio/hinges/ornaments/catalogue.h"

namespace corvane::hinges {

// One catalogue record: id, name, category, style, role, tags, aspect, minSize, op, stroke,
// complexity, source and validation.
Json ornament_record_json(const OrnamentInfo& info);

// The catalogue file: {version 1, count, ornaments}.
Json ornament_catalogue_json();

// The drawing at full detail as an SVG document in its own frame: lines stroked, fills filled.
std::string ornament_preview_svg(const OrnamentArt& art);

// Where the page finds them.
inline constexpr std::string_view kOrnamentCatalogueFile = "decor/catalog.json";
std::string ornament_preview_file(std::string_view id);  // "decor/<id>.svg"

}  // namespace corvane::hinges

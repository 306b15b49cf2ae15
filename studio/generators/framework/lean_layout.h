#pragma once
// The arranged layout as the editor's canvas draws it: each part once, with a path-data text per layer
// in part coordinates, and placements that name their part and sheet.
#include <functional>
#include <string>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/parts.h"

namespace corvane::generators {

// A length on the micron grid every written number uses.
Json micron(double value);

// {name, box, outline?, inner?, cuts?, score?, engrave?, images?}: a path per layer that has shapes and
// the pictures drawn on the sheets.
Json lean_part(const model::CutPart& part);

// The sheet whose rectangle holds the item's top left corner (the first one when none does).
std::size_t sheet_of(const std::vector<model::SheetRect>& sheets, const model::LayoutItem& item);

// {width, height, sheets: [{w, h, label}], parts, items: [{part, sheet, x, y}]}; without a layout only
// the sheets. `redraw` may replace a part's paths (a producer that draws some parts its own way).
Json lean_layout(const model::Layout* layout, const std::vector<model::SheetRect>& sheets,
                 const std::function<void(Json& part, const model::LayoutItem& item)>& redraw = {});

}  // namespace corvane::generators

#pragma once
// The calibration bar: a ruler of score lines and a 10 mm test square cut at each sheet's
// bottom-left corner, so a user can check the scale and the kerf on the cut sheet.
#include <optional>

#include "studio/document/model/parts.h"

namespace corvane::writers {

// The bar's item for one sheet (index -1, id "calibration"), placed 5 mm in from the sheet's left and
// bottom edges: a 100 mm ruler when the sheet is at least 114 mm wide inside its margins, 50 mm from
// 64 mm, none below. The square is grown by half the kerf on every side.
std::optional<model::LayoutItem> calibration_item(const model::SheetRect& sheet, double kerf);

// The layout with one bar per sheet (the whole layout counts as one sheet when it has none).
model::Layout with_calibration(model::Layout layout, double kerf);

}  // namespace corvane::writers

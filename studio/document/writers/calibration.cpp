/*
 * Builds the calibration bar as a LayoutItem: ruler ticks and a length label become score lines,
 * and a test square becomes the cut outline. calibration_item sizes and places the bar for one
 * sheet, and with_calibration appends one bar per sheet to a layout's items. The item index -1
 * marks the bar so check_parts_of skips it.
 */
#include "studio/document/writers/calibration.h"

#include <string>

#include "studio/document/numbers.h"
#include "studio/document/writers/stroke_font.h"

namespace corvane::writers {
namespace {

constexpr double kMargin = 5;
constexpr double kBarHeight = 12;
constexpr double kBaselineBelowTop = 8;
constexpr double kSquare = 10;
constexpr double kTextSize = 2.5;
constexpr double kTextBelowBaseline = 2.3;

double tick_height(int mm) {
  if (mm % 50 == 0) return 6;
  if (mm % 10 == 0) return 4;
  if (mm % 5 == 0) return 3;
  return 2;
}

}  // namespace

std::optional<model::LayoutItem> calibration_item(const model::SheetRect& sheet, double kerf) {
  const double inner = sheet.w - 2 * kMargin;
  // The bar needs the ruler length, a 4 mm gap and the 10 mm square, so a 100 mm ruler needs 114
  // mm of inner width and a 50 mm ruler needs 64 mm.
  const int length = inner >= 114 ? 100 : inner >= 64 ? 50 : 0;
  if (length == 0) return std::nullopt;

  // Local coordinates: the bar's top-left corner is the origin.
  model::CutPart bar;
  bar.id = "calibration";
  bar.name = "Calibration bar";
  bar.src.id = bar.id;
  bar.src.name = bar.name;
  const double baseline = kBaselineBelowTop;
  bar.score.push_back({{0, baseline}, {static_cast<double>(length), baseline}});
  // The step is 1 mm below 10 and 10 mm after, so a 100 mm ruler gets ticks at every mm from 0 to
  // 10 and then every 10 mm. Ticks rise from the baseline toward y 0, and the 50 mm ones reach y
  // 2.
  for (int mm = 0; mm <= length; mm += mm < 10 ? 1 : 10) {
    const double x = mm;
    bar.score.push_back({{x, baseline}, {x, baseline - tick_height(mm)}});
  }
  const std::string text = std::to_string(length) + " mm";
  const double width = stroke_text_width(text, kTextSize);
  // The text's middle sits 2.3 mm below the baseline, centred under the ruler.
  for (auto& stroke : stroke_text(text, kTextSize,
                                  {length / 2.0 - width / 2, baseline + kTextBelowBaseline + kTextSize / 2}))
    bar.score.push_back(std::move(stroke));
  // Example: a kerf of 0.2 grows the 10 mm square to 10.2 mm, starting at (length + 3.9, 0.9).
  const double grow = kerf / 2;
  const double sx = length + 4.0, sy = 1.0;
  bar.outline.push_back({{sx - grow, sy - grow},
                         {sx + kSquare + grow, sy - grow},
                         {sx + kSquare + grow, sy + kSquare + grow},
                         {sx - grow, sy + kSquare + grow}});
  bar.bbox = model::bounding_box(bar.outline);
  // The box comes from the square alone, then is stretched left to x 0 and up to y 0 so it also
  // covers the ruler.
  bar.bbox.x0 = 0;
  bar.bbox.y0 = std::min(bar.bbox.y0, 0.0);

  model::LayoutItem item;
  item.i = -1;
  item.pt = std::move(bar);
  item.w = sx + kSquare + grow;
  item.h = kBarHeight;
  item.ox = sheet.x + kMargin;
  // With y growing downward, this puts the bar's bottom 5 mm above the sheet's bottom edge.
  item.oy = sheet.y + sheet.h - kMargin - kBarHeight;
  return item;
}

model::Layout with_calibration(model::Layout layout, double kerf) {
  std::vector<model::SheetRect> sheets = layout.sheets;
  // The whole-layout sheet is used only to place the bar and is not added to layout.sheets.
  if (sheets.empty()) sheets.push_back({0, 0, layout.width, layout.height, {}});
  for (const model::SheetRect& sheet : sheets)
    if (auto item = calibration_item(sheet, kerf)) layout.items.push_back(std::move(*item));
  return layout;
}

}  // namespace corvane::writers

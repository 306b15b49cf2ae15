/*
 * Writes a layout as compact JSON for the canvas. Sheets become sizes and labels, and each placed
 * item gets its own part entry from lean_part. Each item's position is relative to the sheet found
 * by sheet_of. Every length is rounded through micron.
 */
#include "studio/generators/framework/lean_layout.h"

#include "studio/document/numbers.h"
#include "studio/document/writers/layer_path.h"

namespace corvane::generators {

using geometry::Point;

Json micron(double value) { return Json(round_to_micron(value)); }

// box is [x0, y0, x1, y1] in part coordinates.
Json lean_part(const model::CutPart& part) {
  Json out{{"name", part.name},
           {"box", Json::array({micron(part.bbox.x0), micron(part.bbox.y0), micron(part.bbox.x1), micron(part.bbox.y1)})}};
  // outline, inner and engrave pass true to layer_path, while cuts and score pass false.
  const std::pair<const char*, std::string> layers[] = {{"outline", writers::layer_path(part.outline, true)},
                                                        {"inner", writers::layer_path(part.inner, true)},
                                                        {"cuts", writers::layer_path(part.cuts, false)},
                                                        {"score", writers::layer_path(part.score, false)},
                                                        {"engrave", writers::layer_path(part.engrave, true)}};
  for (const auto& [key, d] : layers)
    if (!d.empty()) out[key] = d;
  // Pictures shown only in 3D stay off the sheets.
  Json pictures = Json::array();
  for (const model::PartPicture& picture : part.images)
    if (!picture.only3d) pictures.push_back(model::to_json(picture));
  if (!pictures.empty()) out["images"] = std::move(pictures);
  return out;
}

std::size_t sheet_of(const std::vector<model::SheetRect>& sheets, const model::LayoutItem& item) {
  // The item's top-left corner in layout coordinates is its offset plus the minimum of its part's
  // box.
  const double left = item.ox + item.pt.bbox.x0, top = item.oy + item.pt.bbox.y0;
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    const model::SheetRect& r = sheets[s];
    // The left and top edges accept 1 unit of slack, while the right and bottom edges exclude the
    // boundary itself.
    if (left >= r.x - 1 && left < r.x + r.w && top >= r.y - 1 && top < r.y + r.h) return s;
  }
  // Returns 0 even when there are no sheets, so callers must not index `sheets` unguarded.
  return 0;
}

Json lean_layout(const model::Layout* layout, const std::vector<model::SheetRect>& sheets,
                 const std::function<void(Json& part, const model::LayoutItem& item)>& redraw) {
  Json sheet_list = Json::array(), parts = Json::array(), items = Json::array();
  for (const model::SheetRect& r : sheets)
    sheet_list.push_back(Json{{"w", micron(r.w)}, {"h", micron(r.h)}, {"label", r.label}});
  // Without a layout, width and height are omitted as well.
  if (layout == nullptr)
    return Json{{"sheets", std::move(sheet_list)}, {"parts", std::move(parts)}, {"items", std::move(items)}};
  for (const model::LayoutItem& item : layout->items) {
    const std::size_t s = sheet_of(sheets, item);
    // For example, a sheet at x 620 and an item with ox 630 give x 10.
    const Point origin = sheets.empty() ? Point{0, 0} : Point{sheets[s].x, sheets[s].y};
    // "part" is the size before the push, so entry i of items points to entry i of parts.
    items.push_back(Json{{"part", parts.size()}, {"sheet", s}, {"x", micron(item.ox - origin.x)},
                         {"y", micron(item.oy - origin.y)}});
    Json part = lean_part(item.pt);
    // Runs after lean_part, so a redraw can overwrite the layer keys it wrote.
    if (redraw) redraw(part, item);
    parts.push_back(std::move(part));
  }
  return Json{{"width", micron(layout->width)}, {"height", micron(layout->height)}, {"sheets", std::move(sheet_list)},
              {"parts", std::move(parts)}, {"items", std::move(items)}};
}

}  // namespace corvane::generators

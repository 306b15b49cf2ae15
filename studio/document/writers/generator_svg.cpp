/*
 * Turns a generator layout into a layered Drawing. gen_content walks the layout's items and sorts
 * each part's polygons into per-layer lists that point into the layout, each with the item's
 * offset, its part id and the sheet its box corner lies on; pictures are copied and moved into
 * layout coordinates. layout_drawing then writes the header comment from GeneratorSvgInfo and the
 * part list, and adds the picture layer, with clip paths registered in the drawing, followed by
 * the labels, hinge, slots and outline layers, each only when switched on for export and not
 * empty. Because GenPath holds pointers into the layout, the layout must outlive any GenContent
 * built from it.
 */
#include "studio/document/writers/generator_svg.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "studio/document/model/layers.h"
#include "studio/document/numbers.h"
#include "studio/document/writers/svg_text.h"

namespace corvane::writers {
namespace {

using geometry::Point;

// Slack around each sheet's edges, so a corner that lands on an edge after arithmetic still counts
// as on that sheet.
constexpr double kOnSheet = 1e-6;

// Tests only the top-left corner of the part's box (box corner plus the item's offset),
// inclusively. The first sheet that holds it wins: with sheets {0,0,50,50} and {50,0,50,50}, a
// corner at (50,10) lies on both and gives 1. The result is 1-based.
std::optional<int> sheet_of(const model::Layout& layout, const model::LayoutItem& item) {
  const double x = item.pt.bbox.x0 + item.ox, y = item.pt.bbox.y0 + item.oy;
  for (std::size_t s = 0; s < layout.sheets.size(); ++s) {
    const model::SheetRect& sheet = layout.sheets[s];
    if (x >= sheet.x - kOnSheet && x <= sheet.x + sheet.w + kOnSheet && y >= sheet.y - kOnSheet &&
        y <= sheet.y + sheet.h + kOnSheet)
      return static_cast<int>(s) + 1;
  }
  // The corner lies off every sheet, which is always the case when the layout has no sheets.
  return std::nullopt;
}

}  // namespace

bool picture_is_writable(const model::PartPicture& picture) {
  // NaN and infinite positions or sizes fail isfinite, so a picture with any such number is never
  // written.
  return model::is_safe_picture_href(picture.href) && std::isfinite(picture.x) && std::isfinite(picture.y) &&
         std::isfinite(picture.w) && std::isfinite(picture.h) && picture.w > 0 && picture.h > 0;
}

GenContent gen_content(const model::Layout& layout) {
  GenContent content;
  for (const model::LayoutItem& item : layout.items) {
    const Point offset{item.ox, item.oy};
    const std::optional<int> sheet = sheet_of(layout, item);
    // Only an item with index -1 and id "calibration" is renamed, so each sheet's calibration bar
    // gets its own id; with no sheet it becomes "calibration-1".
    const std::string part = item.i == -1 && item.pt.id == "calibration"
                                 ? "calibration-" + std::to_string(sheet.value_or(1))
                                 : item.pt.id;
    auto add = [&](std::vector<GenPath>& layer, const geometry::Polygon& shape, bool closed) {
      // A shape under two points cannot be drawn as a line and is dropped; what is stored is the
      // address of the layout's polygon, not a copy.
      if (shape.size() < 2) return;
      layer.push_back({{&shape}, closed, offset, part, sheet});
    };
    for (const auto& shape : item.pt.outline) add(content.outline, shape, true);
    for (const auto& shape : item.pt.inner) add(content.slots, shape, true);
    // Open cuts share the slots layer with inner polygons but stay unclosed.
    for (const auto& shape : item.pt.cuts) add(content.slots, shape, false);
    for (const auto& shape : item.pt.score) add(content.hinge, shape, false);
    // All of a part's engraved polygons go into one path so they are written as a single item;
    // polygons under three points enclose no area and are skipped.
    GenPath engraved{{}, true, offset, part, sheet};
    for (const auto& shape : item.pt.engrave)
      if (shape.size() >= 3) engraved.shapes.push_back(&shape);
    if (!engraved.shapes.empty()) content.labels.push_back(std::move(engraved));
    for (const model::PartPicture& picture : item.pt.images) {
      if (picture.only3d || !picture_is_writable(picture)) continue;
      GenPicture placed{picture, part, sheet};
      // The copy, including every clip point, is shifted by the item's offset so the picture stays
      // with its part; the layout's own picture is untouched.
      placed.picture.x += item.ox;
      placed.picture.y += item.oy;
      if (placed.picture.clip)
        for (Point& p : *placed.picture.clip) p = {p.x + item.ox, p.y + item.oy};
      content.pictures.push_back(std::move(placed));
    }
  }
  return content;
}

std::string kerf_text(double K, std::optional<double> Ky) {
  std::string text = "kerf " + format_number(K) + " mm";
  // Ky is mentioned only when it differs from K by more than 1e-9, so Ky equal to K gives the
  // short form.
  if (Ky && std::abs(*Ky - K) > 1e-9)
    text += " across vertical edges and " + format_number(*Ky) + " mm across horizontal ones";
  return text;
}

// Items with index -1 are left out. With parts A and B tagged "ply", C tagged "acrylic" and D
// untagged, the result is "ply: A, B; acrylic: C (each material or stock on its own sheets); D".
// With only one distinct tag, it is "A, B, C, D".
std::string part_list_text(const model::Layout& layout) {
  std::vector<std::string> untagged;
  std::vector<std::pair<std::string, std::vector<std::string>>> tagged;
  std::set<std::pair<std::string, std::string>> seen;
  for (const model::LayoutItem& item : layout.items) {
    if (item.i == -1) continue;
    const std::string tag = item.pt.tag.value_or("");
    // A name repeated under the same tag is listed once; the same name under two tags appears in
    // both groups.
    if (!seen.insert({tag, item.pt.name}).second) continue;
    if (tag.empty()) {
      untagged.push_back(item.pt.name);
      continue;
    }
    auto group = std::find_if(tagged.begin(), tagged.end(), [&](const auto& g) { return g.first == tag; });
    if (group == tagged.end()) group = tagged.insert(tagged.end(), {tag, {}});
    group->second.push_back(item.pt.name);
  }
  auto joined = [](const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
  };
  // With fewer than two tags, grouping says nothing useful, so a second pass lists every name
  // once, deduplicated by name alone, in layout order.
  if (tagged.size() < 2) {
    std::vector<std::string> all;
    std::set<std::string> once;
    for (const model::LayoutItem& item : layout.items)
      if (item.i != -1 && once.insert(item.pt.name).second) all.push_back(item.pt.name);
    return joined(all);
  }
  std::string out;
  for (const auto& [tag, names] : tagged) out += (out.empty() ? "" : "; ") + tag + ": " + joined(names);
  out += " (each material or stock on its own sheets)";
  if (!untagged.empty()) out += "; " + joined(untagged);
  return out;
}

namespace {

const model::OutputLayer& export_layer(std::string_view key) {
  for (const model::OutputLayer& layer : model::kExportLayers)
    if (layer.key == key) return layer;
  // An unknown key falls back to the first export layer instead of failing.
  return model::kExportLayers[0];
}

void tag(DrawingItem& item, const std::string& part, std::optional<int> sheet, bool with_sheets) {
  // Part and sheet are written only when the layout has sheets, and the sheet only when the part's
  // corner lay on one.
  if (!with_sheets) return;
  item.part = part;
  if (sheet) item.sheet = std::to_string(*sheet);
}

// The layer of path items of one kind, each polygon moved by its item's offset.
DrawingLayer path_layer(const model::OutputLayer& layer, const std::vector<GenPath>& paths, LayerPaint paint,
                        bool with_sheets, ItemForm form) {
  // The layer's label is its code and the generator's layer name, joined by a space.
  DrawingLayer out = writer_layer(layer.key, std::string(layer.code) + " " + std::string(layer.generator_name), paint,
                                  layer.color);
  out.items.reserve(paths.size());
  for (const GenPath& path : paths) {
    DrawingItem item = polygon_item(path.shapes, path.closed, path.offset, form);
    tag(item, path.part, path.sheet, with_sheets);
    out.items.push_back(std::move(item));
  }
  return out;
}

DrawingLayer picture_layer(Drawing& drawing, const std::vector<GenPicture>& pictures, bool with_sheets) {
  drawing.definitions = true;
  // Clips are all pushed in a first pass, before any item takes a pointer into drawing.clips;
  // pushing while items hold pointers could reallocate the vector and leave them dangling. Clip
  // ids carry the picture's index, so they are unique in this drawing, and a clip under three
  // points leaves its picture unclipped.
  std::vector<std::optional<std::size_t>> clip_of(pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const auto& clip = pictures[i].picture.clip;
    if (!clip || clip->size() < 3) continue;
    clip_of[i] = drawing.clips.size();
    drawing.clips.push_back({"engrave-clip-" + std::to_string(i), *clip});
  }
  DrawingLayer out = writer_layer("labels-images", "00 Engrave (picture)", LayerPaint::filled_per_path, "#000000");
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    DrawingItem item = picture_item(pictures[i].picture, clip_of[i] ? &drawing.clips[*clip_of[i]] : nullptr);
    tag(item, pictures[i].part, pictures[i].sheet, with_sheets);
    out.items.push_back(std::move(item));
  }
  return out;
}

Drawing layout_drawing(const model::Layout& layout, const GeneratorSvgInfo& info, ItemForm form) {
  const GenContent content = gen_content(layout);
  const bool with_sheets = !layout.sheets.empty();
  Drawing drawing;
  drawing.width = written_number(layout.width);
  drawing.height = written_number(layout.height);
  drawing.sheets = layout.sheets;
  // Pictures belong to the labels switch: with labels off for export, no picture layer is written
  // and no picture namespace is declared.
  const bool pictures = info.layers.labels.exp && !content.pictures.empty();
  drawing.svg_attributes = writer_namespaces(pictures);
  std::string comment = "Corvane " + info.generator_name + ": " + info.design_name + ". " + info.summary +
                        ". Material " + format_number(info.T) + " mm, " + kerf_text(info.K, info.Ky) +
                        " (compensated). Parts: " + part_list_text(layout) + ".";
  if (info.repaired) comment += " Cut paths cleaned up (repeated points, empty shapes and lines cut twice removed).";
  // extra_note is appended as it stands, so it must bring its own leading space.
  comment += info.extra_note;
  drawing.comments.push_back(std::move(comment));
  // Layers are pushed in the order the formats describe: pictures and engraving, then score lines,
  // inner cuts and outlines last.
  if (pictures) drawing.layers.push_back(picture_layer(drawing, content.pictures, with_sheets));
  const auto add = [&](std::string_view key, const model::LayerSwitch& on, const std::vector<GenPath>& paths,
                       LayerPaint paint) {
    if (on.exp && !paths.empty())
      drawing.layers.push_back(path_layer(export_layer(key), paths, paint, with_sheets, form));
  };
  add("labels", info.layers.labels, content.labels, LayerPaint::filled);
  add("hinge", info.layers.hinge, content.hinge, LayerPaint::stroked);
  add("slots", info.layers.slots, content.slots, LayerPaint::stroked);
  add("outline", info.layers.outline, content.outline, LayerPaint::stroked);
  return drawing;
}

}  // namespace

Drawing gen_drawing(const model::Layout& layout, const GeneratorSvgInfo& info) {
  // Same drawing as gen_svg; only the item form handed to each path item differs.
  return layout_drawing(layout, info, ItemForm::complete);
}

std::string gen_svg(const model::Layout& layout, const GeneratorSvgInfo& info) {
  return drawing_svg(layout_drawing(layout, info, ItemForm::svg_only));
}

}  // namespace corvane::writers

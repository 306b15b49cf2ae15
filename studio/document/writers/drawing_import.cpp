/*
 * Reads a drawing file from outside into a report and, when it can, a new Studio document.
 * read_drawing picks the reader by the name's ending. A picture becomes a one-image document sized
 * from its header. A DXF is read and turned into SVG, and any other name is read as SVG; both then
 * pass through svg_document to make the document. read_drawing_file folds that record into one
 * JSON value, adding the document and its pictures as Base64 assets. A failure comes back as one
 * sentence instead of a report.
 */
#include "studio/document/writers/drawing_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>

#include "studio/document/numbers.h"
#include "studio/document/writers/dxf_reader.h"
#include "studio/document/model/base64.h"
#include "studio/document/model/layers.h"
#include "studio/document/model/studio_document.h"
#include "studio/document/writers/picture_header.h"
#include "studio/document/writers/svg_import.h"

namespace corvane::writers {
namespace {

// Compared on a lowered copy, so "PLAN.DXF" matches ".dxf".
bool ends_with_any(std::string_view name, std::initializer_list<std::string_view> endings) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::any_of(endings.begin(), endings.end(), [&](std::string_view ending) { return lower.ends_with(ending); });
}
bool is_dxf(std::string_view name) { return ends_with_any(name, {".dxf"}); }
// SVG has no test of its own: any name that is neither DXF nor picture is read as SVG.
bool is_picture(std::string_view name) { return ends_with_any(name, {".png", ".jpg", ".jpeg", ".webp"}); }

Json dxf_report(const DxfDrawing& drawing) {
  Json skipped = Json::object();
  for (const auto& [type, count] : drawing.skipped) skipped[type] = count;
  const int paths = static_cast<int>(drawing.lines.size());
  // The DXF report lists one layer "0" in a fixed colour that holds every path.
  return Json{{"kind", "dxf"},
              {"paths", paths},
              {"width", written_number(drawing.width)},
              {"height", written_number(drawing.height)},
              {"units", drawing.units},
              {"layers", Json::array({Json{{"name", "0"}, {"colour", "#FF0000"}, {"paths", paths}}})},
              {"skipped", skipped},
              {"warnings", drawing.warnings},
              {"svg", dxf_to_svg(drawing)}};
}

Json svg_report(const SvgImport& read) {
  Json layers = Json::array();
  // Each layer is named after the default cut layer of its index.
  for (const ImportedLayer& layer : read.layers)
    layers.push_back({{"name", model::default_cut_layer(layer.layer).name},
                      {"colour", layer.color},
                      {"paths", layer.objects},
                      {"layer", layer.layer},
                      {"paint", layer.paint}});
  Json skipped = Json::object();
  for (const auto& [kind, count] : read.skipped) skipped[kind] = count;
  return Json{{"kind", "svg"},
              {"paths", read.objects},
              {"width", written_number(read.page_w)},
              {"height", written_number(read.page_h)},
              {"units", "mm"},
              {"layers", layers},
              {"skipped", skipped},
              {"warnings", read.warnings}};
}

// The file's name without its folders and drawing ending; "Imported drawing" when nothing is left.
std::string drawing_name(std::string_view name) {
  // Both slash kinds are stripped, so folder paths in either style lose their folders.
  if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  // At most one ending goes, so "plan.dxf.svg" becomes "plan.dxf"; ".svgz" is tried before ".svg".
  for (std::string_view ending : {".svgz", ".svg", ".dxf", ".png", ".jpeg", ".jpg", ".webp"}) {
    if (name.size() < ending.size()) continue;
    std::string tail(name.substr(name.size() - ending.size()));
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    if (tail == ending) {
      name.remove_suffix(ending.size());
      break;
    }
  }
  // A name like "folder/.svg" leaves nothing and becomes "Imported drawing".
  return name.empty() ? std::string("Imported drawing") : std::string(name);
}

// The drawing as a new Studio document with one sheet, and its embedded pictures.
DrawingFile with_document(Json report, std::string_view name, const std::string& svg) {
  const std::string title = drawing_name(name);
  SvgDocument made = svg_document({{title, svg, {}, 96}}, {.id = "imported", .name = title});
  if (!made.ok()) {
    // A failed document is not a failure of the read: its error becomes the report's last warning
    // and no document is returned.
    report["warnings"].push_back(made.error);
    return {std::move(report), std::nullopt, {}};
  }
  return {std::move(report), std::move(made.doc), std::move(made.pictures)};
}

// A picture as a document with one image node on layer 0: at most 300 mm wide (96 pixels per inch),
// 10 mm from the top-left corner of a sheet 20 mm larger, rounded up to whole millimetres.
std::variant<DrawingFile, std::string> picture_file(std::string_view name, std::string_view bytes) {
  // The size is checked before the header is read.
  if (bytes.size() > kMaxDrawingFile) return std::string("That image is larger than 40 MB.");
  const std::optional<PictureHeader> header = picture_header(bytes);
  if (!header) return std::string("That image could not be read.");
  // Pixels become millimetres at 25.4 / 96 each, capped at 300. A 1920 × 1080 image gives 508,
  // capped to 300, so h is 168.75 and the sheet is 320 × 189.
  const double w = std::min(300.0, header->width * 25.4 / 96);
  const double h = w * header->height / header->width;
  const std::string title = drawing_name(name);
  model::StudioDocument doc = model::create_studio_document({.id = "imported", .name = title});
  model::StudioSheet& sheet = doc.sheets.front();
  sheet.name = title;
  // Taking 1e-9 off first keeps float noise just above a whole number from adding a millimetre.
  sheet.w = std::ceil(w + 20 - 1e-9);
  sheet.h = std::ceil(h + 20 - 1e-9);
  const std::string asset_id = "imported-asset-1";
  model::StudioNode image;
  image.id = "image-1";
  image.type = model::NodeType::image;
  // The 10 mm shift is the margin the extra 20 mm of sheet leaves on each side.
  image.transform = {1, 0, 0, 1, 10, 10};
  image.name = title;
  // Width and height are stored rounded half up to four decimals.
  image.fields = Json{{"assetId", asset_id}, {"w", round_half_up(w * 10000) / 10000}, {"h", round_half_up(h * 10000) / 10000}};
  doc.root.children.push_back(std::move(image));
  doc.assets.push_back({asset_id, "image", title, header->mime, static_cast<std::int64_t>(bytes.size())});
  const model::CutLayer engrave = model::default_cut_layer(0);
  Json report{{"kind", "picture"},
              {"mime", header->mime},
              {"paths", 1},
              {"width", written_number(w)},
              {"height", written_number(h)},
              {"units", "mm"},
              {"layers", Json::array({Json{{"name", engrave.name}, {"colour", engrave.color}, {"paths", 1}, {"layer", 0}, {"paint", "fill"}}})},
              {"skipped", Json::object()},
              {"warnings", Json::array()}};
  // The asset id ties the node's "assetId", the document's asset entry and the picture bytes
  // together.
  return DrawingFile{std::move(report), std::move(doc), {{asset_id, header->mime, std::string(bytes)}}};
}

}  // namespace

std::variant<DrawingFile, std::string> read_drawing(std::string_view name, std::string_view bytes) {
  // Pictures are routed before the size check here; picture_file checks size itself with its own
  // message.
  if (is_picture(name)) return picture_file(name, bytes);
  const bool dxf = is_dxf(name);
  if (bytes.size() > kMaxDrawingFile) return std::string(dxf ? "That DXF is larger than 40 MB." : "That SVG is larger than 40 MB.");
  if (dxf) {
    DxfReadResult read = read_dxf(bytes);
    if (!read.ok()) return read.error;
    Json report = dxf_report(read.drawing);
    // The DXF's SVG feeds the document, and the report keeps it under "svg".
    const std::string svg = report["svg"].get<std::string>();
    return with_document(std::move(report), name, svg);
  }
  SvgImport read = import_svg(bytes);
  if (!read.ok()) return read.error;
  // The SVG bytes are read twice: import_svg for the report, the raw text again for the document.
  return with_document(svg_report(read), name, std::string(bytes));
}

std::variant<Json, std::string> read_drawing_file(std::string_view name, std::string_view bytes) {
  std::variant<DrawingFile, std::string> read = read_drawing(name, bytes);
  if (std::string* sentence = std::get_if<std::string>(&read)) return std::move(*sentence);
  DrawingFile& file = std::get<DrawingFile>(read);
  // Without a document the report goes out with no "document" or "assets" keys.
  if (!file.document) return std::move(file.report);
  Json assets = Json::array();
  for (const ImportedPicture& picture : file.pictures)
    assets.push_back({{"id", picture.asset_id}, {"mime", picture.mime}, {"data", model::base64_encode(picture.bytes)}});
  file.report["document"] = model::to_json(*file.document);
  file.report["assets"] = assets;
  return std::move(file.report);
}

}  // namespace corvane::writers

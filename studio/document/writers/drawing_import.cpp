#include "studio/document/writers/drawing_import.h"

#include <algorithm>
#include <cctype>

#include "studio/document/numbers.h"
#include "studio/document/writers/dxf_reader.h"
#include "studio/document/model/base64.h"
#include "studio/document/model/layers.h"
#include "studio/document/model/studio_document.h"
#include "studio/document/writers/svg_import.h"

namespace corvane::writers {
namespace {

bool is_dxf(std::string_view name) {
  if (name.size() < 4) return false;
  std::string ending(name.substr(name.size() - 4));
  std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
  return ending == ".dxf";
}

Json dxf_report(const DxfDrawing& drawing) {
  Json skipped = Json::object();
  for (const auto& [type, count] : drawing.skipped) skipped[type] = count;
  const int paths = static_cast<int>(drawing.lines.size());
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
  if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  for (std::string_view ending : {".svgz", ".svg", ".dxf"}) {
    if (name.size() < ending.size()) continue;
    std::string tail(name.substr(name.size() - ending.size()));
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    if (tail == ending) {
      name.remove_suffix(ending.size());
      break;
    }
  }
  return name.empty() ? std::string("Imported drawing") : std::string(name);
}

// The drawing as a new Studio document with one sheet, and its embedded pictures.
void add_document(Json& report, std::string_view name, const std::string& svg) {
  const std::string title = drawing_name(name);
  SvgDocument made = svg_document({{title, svg, {}, 96}}, {.id = "imported", .name = title});
  if (!made.ok()) {
    report["warnings"].push_back(made.error);
    return;
  }
  Json assets = Json::array();
  for (const ImportedPicture& picture : made.pictures)
    assets.push_back({{"id", picture.asset_id}, {"mime", picture.mime}, {"data", model::base64_encode(picture.bytes)}});
  report["document"] = model::to_json(*made.doc);
  report["assets"] = assets;
}

}  // namespace

std::variant<Json, std::string> read_drawing_file(std::string_view name, std::string_view bytes) {
  const bool dxf = is_dxf(name);
  if (bytes.size() > kMaxDrawingFile) return std::string(dxf ? "That DXF is larger than 40 MB." : "That SVG is larger than 40 MB.");
  if (dxf) {
    DxfReadResult read = read_dxf(bytes);
    if (!read.ok()) return read.error;
    Json report = dxf_report(read.drawing);
    add_document(report, name, report["svg"].get<std::string>());
    return report;
  }
  SvgImport read = import_svg(bytes);
  if (!read.ok()) return read.error;
  Json report = svg_report(read);
  add_document(report, name, std::string(bytes));
  return report;
}

}  // namespace corvane::writers

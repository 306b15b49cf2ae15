#include "studio/document/writers/drawing_import.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "studio/document/numbers.h"
#include "studio/document/writers/dxf_reader.h"
#include "studio/document/writers/svg_scene.h"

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

Json svg_report(const Drawing& drawing) {
  Json layers = Json::array();
  int paths = 0, texts = 0, pictures = 0;
  for (const DrawingLayer& layer : drawing.layers) {
    int count = 0;
    for (const DrawingItem& item : layer.items) {
      count += static_cast<int>(item.lines.size());
      texts += static_cast<int>(item.texts.size());
      pictures += static_cast<int>(item.pictures.size());
    }
    paths += count;
    layers.push_back({{"name", layer.label}, {"colour", layer.colour}, {"paths", count}});
  }
  Json skipped = Json::object();
  if (texts > 0) skipped["text"] = texts;
  if (pictures > 0) skipped["image"] = pictures;
  // The printed size when the root states one, else the view box in user units.
  double width = drawing.width, height = drawing.height;
  const bool printed = drawing.foreign && drawing.foreign->size_mm;
  if (printed) std::tie(width, height) = *drawing.foreign->size_mm;
  return Json{{"kind", "svg"},
              {"paths", paths},
              {"width", written_number(width)},
              {"height", written_number(height)},
              {"units", printed ? "mm" : "user units"},
              {"layers", layers},
              {"skipped", skipped},
              {"warnings", Json::array()}};
}

}  // namespace

std::variant<Json, std::string> read_drawing_file(std::string_view name, std::string_view bytes) {
  const bool dxf = is_dxf(name);
  if (bytes.size() > kMaxDrawingFile) return std::string(dxf ? "That DXF is larger than 40 MB." : "That SVG is larger than 40 MB.");
  if (dxf) {
    DxfReadResult read = read_dxf(bytes);
    if (!read.ok()) return read.error;
    return dxf_report(read.drawing);
  }
  SvgReadResult read = read_svg(bytes);
  if (!read.ok()) return read.error;
  return svg_report(read.drawing);
}

}  // namespace corvane::writers

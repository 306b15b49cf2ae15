// Any bytes through the SVG reader; a drawing it reads goes through the export's merge, page
// rewrite (split, mirrored, hairline) and a small raster picture.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "studio/document/writers/export_bundle.h"
#include "studio/document/writers/raster.h"
#include "studio/document/writers/svg_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane::writers;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SvgReadResult read = read_svg(text);
  if (!read.ok()) return 0;
  ExportSettings settings;
  settings.split = true;
  settings.mirror = true;
  settings.hairline = true;
  read.drawing.sheets = {{0, 0, 50, 50, ""}, {50, 0, 50, 50, ""}};
  (void)export_drawing(read.drawing, settings, "fuzz");
  settings.format = "png";
  settings.dpi = 2;
  (void)export_drawing(read.drawing, settings, "fuzz");
  return 0;
}

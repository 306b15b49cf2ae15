// Any bytes through the DXF reader with a small point budget; a drawing it reads becomes the plain SVG,
// which the SVG reader reads back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "studio/document/writers/dxf_reader.h"
#include "studio/document/writers/svg_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane::writers;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DxfReadResult read = read_dxf(text, 20'000);
  if (!read.ok()) return 0;
  (void)read_svg(dxf_to_svg(read.drawing));
  return 0;
}

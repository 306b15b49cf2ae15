// Any bytes through the WOFF reader, and what it unpacks through the font loader and the shaper.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "studio/document/text/font_file.h"
#include "studio/document/text/shaping.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane::text;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto sfnt = woff_to_sfnt(bytes);
  if (!sfnt.ok()) return 0;
  auto opened = LoadedFont::open("fuzz", std::move(sfnt.bytes), "fuzz");
  if (auto* font = std::get_if<FontPtr>(&opened)) {
    (void)(*font)->cap_height();
    (void)shape_text(**font, "Ab\u00e9", {});
  }
  return 0;
}

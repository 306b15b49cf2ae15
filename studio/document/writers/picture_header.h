#pragma once
// What the first bytes of a picture file say about it: its kind and pixel size, without decoding the
// pixels. PNG (IHDR), JPEG (the first start-of-frame marker) and WebP (VP8, VP8L or VP8X).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::writers {

struct PictureHeader {
  std::string mime;  // "image/png", "image/jpeg" or "image/webp"
  std::uint32_t width = 0, height = 0;
  int components = 0;  // a JPEG's colour components; 0 for the others
};

// Nothing when the bytes are none of the three kinds, are cut short or give no size.
std::optional<PictureHeader> jpeg_header(std::string_view bytes);
std::optional<PictureHeader> picture_header(std::string_view bytes);

}  // namespace corvane::writers

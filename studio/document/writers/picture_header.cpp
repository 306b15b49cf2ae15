/*
 * Reads only the leading bytes of PNG, JPEG and WebP files to learn their type and pixel size.
 * Each reader checks its own signature and lengths and hands the size to `sized`, which turns zero
 * or oversized sides into no result. picture_header tries the readers in turn.
 */
#include "studio/document/writers/picture_header.h"

namespace corvane::writers {
namespace {

// Byte readers; callers check the length before reading.
unsigned byte_at(std::string_view d, std::size_t at) { return static_cast<unsigned char>(d[at]); }
unsigned be16(std::string_view d, std::size_t at) { return byte_at(d, at) << 8 | byte_at(d, at + 1); }
std::uint32_t be32(std::string_view d, std::size_t at) { return be16(d, at) << 16 | be16(d, at + 2); }
// Little-endian 24-bit value.
std::uint32_t le24(std::string_view d, std::size_t at) {
  return byte_at(d, at) | byte_at(d, at + 1) << 8 | byte_at(d, at + 2) << 16;
}

std::optional<PictureHeader> sized(std::string mime, std::uint32_t width, std::uint32_t height, int components = 0) {
  // Sides of zero or above 0x7fffffff count as no size.
  if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return std::nullopt;
  return PictureHeader{std::move(mime), width, height, components};
}

std::optional<PictureHeader> png_header(std::string_view d) {
  // 24 bytes reach the end of the IHDR width and height fields.
  if (!d.starts_with("\x89PNG\r\n\x1a\n") || d.size() < 24 || d.substr(12, 4) != "IHDR") return std::nullopt;
  return sized("image/png", be32(d, 16), be32(d, 20));
}

// The first chunk after "RIFF....WEBP" decides: lossy (VP8), lossless (VP8L) or extended (VP8X).
std::optional<PictureHeader> webp_header(std::string_view d) {
  // 30 bytes cover every field that any of the three chunk forms reads.
  if (d.size() < 30 || !d.starts_with("RIFF") || d.substr(8, 4) != "WEBP") return std::nullopt;
  const std::string_view chunk = d.substr(12, 4);
  if (chunk == "VP8 " && byte_at(d, 23) == 0x9d && byte_at(d, 24) == 0x01 && byte_at(d, 25) == 0x2a)
    return sized("image/webp", (byte_at(d, 26) | byte_at(d, 27) << 8) & 0x3fff, (byte_at(d, 28) | byte_at(d, 29) << 8) & 0x3fff);
  if (chunk == "VP8L" && byte_at(d, 20) == 0x2f) {
    const std::uint32_t bits = byte_at(d, 21) | byte_at(d, 22) << 8 | byte_at(d, 23) << 16 | byte_at(d, 24) << 24;
    // Width and height are packed as two 14-bit fields, each stored as one less than the side.
    return sized("image/webp", (bits & 0x3fff) + 1, (bits >> 14 & 0x3fff) + 1);
  }
  // 24-bit width and height, each stored as one less than the side.
  if (chunk == "VP8X") return sized("image/webp", le24(d, 24) + 1, le24(d, 27) + 1);
  return std::nullopt;
}

}  // namespace

std::optional<PictureHeader> jpeg_header(std::string_view d) {
  if (d.size() < 4 || byte_at(d, 0) != 0xff || byte_at(d, 1) != 0xd8) return std::nullopt;
  std::size_t at = 2;
  // Walks marker segments until a frame marker gives the size.
  while (at + 4 <= d.size()) {
    if (byte_at(d, at) != 0xff) return std::nullopt;
    const unsigned marker = byte_at(d, at + 1);
    // Extra 0xff fill bytes are skipped one at a time.
    if (marker == 0xff) {
      ++at;
      continue;
    }
    // Markers without a length field are stepped over by their two bytes.
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
      at += 2;
      continue;
    }
    if (marker == 0xda || marker == 0xd9) return std::nullopt;  // image data before any frame
    const unsigned length = be16(d, at + 2);
    if (length < 2) return std::nullopt;
    // Frame markers: height is at at + 5, width at at + 7 and the component count at at + 9.
    if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
      if (at + 10 > d.size()) return std::nullopt;
      return sized("image/jpeg", be16(d, at + 7), be16(d, at + 5), static_cast<int>(byte_at(d, at + 9)));
    }
    // Any other segment is skipped by its length, which counts its own two length bytes.
    at += 2 + length;
  }
  return std::nullopt;
}

std::optional<PictureHeader> picture_header(std::string_view bytes) {
  // PNG is tried first, then JPEG, then WebP; the first match wins.
  if (auto png = png_header(bytes)) return png;
  if (auto jpeg = jpeg_header(bytes)) return jpeg;
  return webp_header(bytes);
}

}  // namespace corvane::writers

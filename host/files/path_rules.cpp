/*
 * Implements the path rules: splitting and comparing paths by component, recognising extensions,
 * and carrying byte paths through UTF-8 text. utf8_length is the shared strict decoder. path_text,
 * path_bytes and path_display walk a string with it, one code point or one stray byte at a time.
 * path_text turns each byte outside valid UTF-8, and each byte of a marker character already
 * present, into a marker in U+F780..U+F7FF. path_bytes maps each marker back to its byte, which
 * makes the round trip exact.
 */
#include "host/files/path_rules.h"

#include <algorithm>
#include <array>

namespace corvane::host {
namespace {

bool is_separator(char c, PathStyle style) { return c == '/' || (style == PathStyle::windows && c == '\\'); }

char ascii_lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

template <typename Equal>
bool components_match(std::string_view a, std::string_view b, PathStyle style, Equal equal) {
  const auto left = path_components(a, style);
  const auto right = path_components(b, style);
  return std::equal(left.begin(), left.end(), right.begin(), right.end(), equal);
}

constexpr char32_t kFirstMarker = 0xF780;  // stands for the byte 0x80; 0xF7FF for 0xFF

// The length of the valid UTF-8 sequence at `at` (no overlong forms, no surrogates), 0 when none.
std::size_t utf8_length(std::string_view text, std::size_t at, char32_t& value) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    value = lead;
    return 1;
  }
  // Continuation bytes 0x80..0xBF, and lead bytes 0xC0, 0xC1 and 0xF5 or above, get length 0 and
  // are rejected.
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  // The mask keeps the lead's payload bits: 0xFF >> 3 = 0x1F for length 2, 0x0F for length 3 and
  // 0x07 for length 4.
  value = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  // For example, E0 80 80 decodes to 0, below the 0x800 minimum for three bytes, and is rejected
  // as overlong.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

bool is_marker(char32_t c) { return c >= kFirstMarker && c <= kFirstMarker + 0x7F; }

void append_utf8(std::string& out, char32_t c) {  // three-byte code points only: markers and U+FFFD
  // For a marker, c >> 12 is 0xF, so every lead byte written here is 0xEF.
  out += static_cast<char>(0xE0 | (c >> 12));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace

std::string path_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t value = 0;
    std::size_t length = utf8_length(bytes, at, value);
    // A valid character that is itself a marker is split into its bytes too; otherwise path_bytes
    // would turn it into a single byte.
    if (length > 0 && !is_marker(value)) {
      text.append(bytes.substr(at, length));
    } else {
      // A stray byte counts as one. Only bytes 0x80 and above reach this point, since any ASCII
      // byte is valid UTF-8, so byte - 0x80 stays in 0..0x7F. For example, a lone 0xFF becomes
      // U+F7FF, written as EF 9F BF.
      length = length == 0 ? 1 : length;
      for (std::size_t i = 0; i < length; ++i)
        append_utf8(text, kFirstMarker + (static_cast<unsigned char>(bytes[at + i]) - 0x80));
    }
    at += length;
  }
  return text;
}

std::string path_bytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t value = 0;
    const std::size_t length = utf8_length(text, at, value);
    if (length == 0) {
      bytes += text[at++];  // not from path_text: kept as it is
      continue;
    }
    // For example, EF 9F BF decodes to U+F7FF and becomes the single byte 0xFF.
    if (is_marker(value)) bytes += static_cast<char>(0x80 + (value - kFirstMarker));
    else bytes.append(text.substr(at, length));
    at += length;
  }
  return bytes;
}

std::string path_display(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t value = 0;
    const std::size_t length = utf8_length(bytes, at, value);
    // Invalid bytes become U+FFFD one byte at a time, so the result cannot be turned back into the
    // original path.
    if (length == 0) append_utf8(text, 0xFFFD);
    else text.append(bytes.substr(at, length));
    at += length == 0 ? 1 : length;
  }
  return text;
}

std::vector<std::string_view> path_components(std::string_view path, PathStyle style) {
  std::vector<std::string_view> components;
  // An empty first component marks a rooted path; the loop below never adds an empty part itself.
  if (!path.empty() && is_separator(path.front(), style)) components.emplace_back();
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t end = at;
    while (end < path.size() && !is_separator(path[end], style)) ++end;
    const std::string_view part = path.substr(at, end - at);
    if (!part.empty() && part != ".") components.push_back(part);
    // Steps past the separator. A trailing separator adds nothing, and ".." is kept as an ordinary
    // component.
    at = end + 1;
  }
  return components;
}

bool same_file_path(std::string_view a, std::string_view b, PathStyle style) {
  // On Windows the parts compare ignoring ASCII case; for posix this is the exact component test.
  if (style == PathStyle::windows) return components_match(a, b, style, equal_ignoring_ascii_case);
  return same_path_components(a, b, style);
}

bool same_path_components(std::string_view a, std::string_view b, PathStyle style) {
  return components_match(a, b, style, [](std::string_view x, std::string_view y) { return x == y; });
}

namespace {

template <std::size_t N>
bool has_extension(std::string_view path, const std::array<std::string_view, N>& extensions) {
  const std::string name = file_name_of(path);
  // The extension is whatever follows the last dot of the file name, so "a.tar.json" counts as
  // json.
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](std::string_view known) { return equal_ignoring_ascii_case(extension, known); });
}

}  // namespace

bool has_project_extension(std::string_view path) {
  static constexpr std::array<std::string_view, 3> kProjectExtensions{"crvp", "corvane", "json"};
  return has_extension(path, kProjectExtensions);
}

bool has_drawing_extension(std::string_view path) {
  return has_extension(path, kDrawingExtensions);
}

std::string folder_of(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  // A path directly under the root keeps "/" as its folder rather than an empty string. Only '/'
  // counts as a separator here, whatever the path style.
  return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::string file_name_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // Strings of different lengths never match, and letters outside ASCII compare as raw bytes.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ascii_lower_char(x) == ascii_lower_char(y); });
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), ascii_lower_char);
  return lower;
}

}  // namespace corvane::host

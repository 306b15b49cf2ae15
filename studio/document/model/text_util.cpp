/*
 * Gives UTF-8 aware prefixes, line splits and whitespace trimming. Every result is a view into the
 * caller's text, so nothing is copied and each result is valid only while that text lives.
 */
#include "studio/document/model/text_util.h"

namespace corvane::model {
namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  // Each pass steps over one lead byte and then its continuation bytes, so `at` always sits on a
  // character boundary. For "é" (bytes C3 A9) then "x" with count 1, `at` becomes 2 and the view
  // is "é".
  for (std::size_t seen = 0; at < text.size(); ++seen) {
    if (seen == count) return text.substr(0, at);
    ++at;
    while (at < text.size() && is_continuation_byte(text[at])) ++at;
  }
  // A count at or beyond the number of characters gives the whole text.
  return text;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\n' && text[at] != '\r') continue;
    lines.push_back(text.substr(start, at - start));
    // A "\r\n" pair is one break, so "a\r\nb" gives two lines, not an empty one between them.
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    start = at + 1;
  }
  // Text after the last break is always pushed, so an empty text gives one empty line and the
  // vector is never empty.
  lines.push_back(text.substr(start));
  return lines;
}

std::string_view trim_whitespace(std::string_view text) {
  for (;;) {
    // Removal repeats until neither kind matches, so mixed runs of ASCII spaces and no-break
    // spaces are removed together.
    if (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
    else if (text.starts_with(kNoBreakSpace)) text.remove_prefix(kNoBreakSpace.size());
    else break;
  }
  for (;;) {
    if (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
    else if (text.ends_with(kNoBreakSpace)) text.remove_suffix(kNoBreakSpace.size());
    else break;
  }
  return text;
}

}  // namespace corvane::model

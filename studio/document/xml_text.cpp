/*
 * Escapes the four characters XML markup reserves in text and attribute values; apostrophes pass
 * through unchanged. escape_xml reserves the input's size and fills it through append_escaped.
 */
#include "studio/document/xml_text.h"

namespace corvane {

void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

std::string escape_xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

}  // namespace corvane

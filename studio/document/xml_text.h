#pragma once
// Text placed inside XML (SVG drawings and the files built from them).
#include <string>
#include <string_view>

namespace corvane {

// Escapes &, <, > and " as entities, for text and attribute values.
std::string escape_xml(std::string_view text);
void append_escaped(std::string& out, std::string_view text);

}  // namespace corvane

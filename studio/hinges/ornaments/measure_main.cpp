// corvane-ornament-measure FILE: measures every library ornament's drawing and writes the table the
// catalogue reads (measured_ornaments()) as C++ source, so that nothing is measured while the studio runs.
#include <charconv>
#include <iostream>
#include <string>

#include "studio/document/files/atomic_file.h"
#include "studio/hinges/ornaments/catalogue_measure.h"
#include "studio/hinges/ornaments/catalogue_table.h"

namespace {

using namespace corvane::hinges;

std::string literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string number(double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

std::string row_source(const LibraryOrnament& row) {
  const OrnamentArt art = row.draw();
  const OrnamentMeasure m = measure_ornament(art);
  std::string issues;
  for (const std::string& issue : m.validation.issues) issues += (issues.empty() ? "" : "\n") + issue;
  bool fills = false;
  for (const OrnamentPath& path : art.paths) fills = fills || path.fill;
  return "    {" + literal(row.id) + ", " + number(m.aspect) + ", " + number(m.min_size) + ", " + std::to_string(m.complexity) +
         ", " + literal(m.validation.status) + ", " + std::to_string(m.validation.nodes) + ", " + literal(issues) + ", " +
         (fills ? "true" : "false") + "},\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: corvane-ornament-measure FILE\n";
    return 2;
  }
  std::string source =
      "// Written by corvane-ornament-measure from the library's drawings; do not edit.\n"
      "#include \"studio/hinges/ornaments/catalogue_table.h\"\n\n"
      "namespace corvane::hinges {\n\n"
      "std::span<const MeasuredOrnament> measured_ornaments() {\n"
      "  static const MeasuredOrnament kMeasured[] = {\n";
  for (const LibraryOrnament& row : library_rows()) source += row_source(row);
  source += "  };\n  return kMeasured;\n}\n\n}  // namespace corvane::hinges\n";
  if (const std::error_code error = corvane::files::write_file_atomically(argv[1], source)) {
    std::cerr << "The measured table could not be written: " << error.message() << "\n";
    return 1;
  }
  return 0;
}

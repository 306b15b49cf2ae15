// Any bytes through the SVG import: the tolerant XML reader, the style cascade, the shapes as path
// nodes; a drawing it reads becomes a Studio document, which must open as a stored one does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "studio/document/model/studio_document.h"
#include "studio/document/writers/svg_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  const std::string text(reinterpret_cast<const char*>(data), size);
  writers::SvgImportOptions options;
  options.max_objects = 500;
  options.max_anchors = 20'000;
  const writers::SvgImport read = writers::import_svg(text, options);
  if (!read.ok() || !read.group) return 0;
  const writers::SvgDocument made = writers::svg_document({{"fuzz", text, {}, 96}, {"", text, {}, 72}}, {.id = "fuzz"});
  if (!made.ok()) std::abort();  // the same text read before has something to cut
  if (!std::holds_alternative<model::StudioDocument>(model::open_studio_document(model::to_json(*made.doc)))) std::abort();
  return 0;
}

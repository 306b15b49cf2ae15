#pragma once
// A drawing file from outside (SVG or DXF) as a new Studio project file of its own: each drawing a sheet
// of a new document, with its embedded pictures and the sheets thumbnail.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "studio/document/json.h"

namespace corvane::project {

struct DrawingArchive {
  Json report;        // what was read, as the drawing import command tells it (no document or assets)
  std::string name;   // the project file's save name, ".crvp"
  std::string bytes;  // the zip
};

// One sentence when the file cannot be read, has nothing to cut or does not fit one archive.
std::variant<DrawingArchive, std::string> drawing_archive(std::string_view file_name, std::string_view bytes,
                                                          std::int64_t now_ms);

}  // namespace corvane::project

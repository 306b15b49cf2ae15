#pragma once
// What a drawing file from outside holds, as the import command and `corvane-cli import` report it: a
// DXF read into polylines (and the plain SVG made of them), an SVG read into its layers, a picture
// (PNG, JPEG, WebP) as one image on the engrave layer.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/studio_document.h"
#include "studio/document/writers/svg_import.h"

namespace corvane::writers {

inline constexpr std::size_t kMaxDrawingFile = 40u * 1024 * 1024;

// {"kind", "paths", "width", "height", "units", "layers": [{"name", "colour", "paths"}], "skipped",
// "warnings"}, the drawing as a new Studio document ("document", its path nodes on cut layers by
// colour, and "assets": [{"id", "mime", "data"}] of embedded pictures in Base64) and, for a DXF, "svg";
// or one sentence. `name` chooses the reader by its extension (".dxf"; ".png", ".jpg", ".jpeg" or
// ".webp"; else SVG). An SVG's layers also
// name their cut "layer" and "paint" (stroke or fill).
std::variant<Json, std::string> read_drawing_file(std::string_view name, std::string_view bytes);

// The same reading with the new document kept as a record: `report` without "document" and "assets";
// no document when the drawing has nothing to cut (its sentence is then the report's last warning).
struct DrawingFile {
  Json report;
  std::optional<model::StudioDocument> document;
  std::vector<ImportedPicture> pictures;
};
std::variant<DrawingFile, std::string> read_drawing(std::string_view name, std::string_view bytes);

}  // namespace corvane::writers

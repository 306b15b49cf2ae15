/*
 * Turns an outside drawing into a Studio project archive. It reads the drawing, collects its
 * pictures by asset id, zips the document, the pictures and a sheets thumbnail, and names the
 * archive with the save-name rule. Every failure comes back as one sentence.
 */
#include "studio/document/project/drawing_archive.h"

#include <map>

#include "studio/document/model/ids.h"
#include "studio/document/project/project_file.h"
#include "studio/document/project/studio_archive.h"
#include "studio/document/writers/drawing_import.h"

namespace corvane::project {

std::variant<DrawingArchive, std::string> drawing_archive(std::string_view file_name, std::string_view bytes,
                                                          std::int64_t now_ms) {
  std::variant<writers::DrawingFile, std::string> read = writers::read_drawing(file_name, bytes);
  // A read failure's sentence is passed on as it stands.
  if (std::string* sentence = std::get_if<std::string>(&read)) return std::move(*sentence);
  writers::DrawingFile& drawing = std::get<writers::DrawingFile>(read);
  // Without a document the last warning says why nothing could be cut.
  if (!drawing.document) return drawing.report["warnings"].back().get<std::string>();
  std::map<std::string, std::string> assets;
  // When two pictures share an asset id, emplace keeps the first. Each picture's bytes are moved
  // out of the drawing.
  for (writers::ImportedPicture& picture : drawing.pictures) assets.emplace(picture.asset_id, std::move(picture.bytes));
  const model::StudioDocument& document = *drawing.document;
  std::optional<std::string> zip =
      write_studio_archive(document, assets, sheets_thumbnail_png(document.sheets), model::iso_time(now_ms));
  // write_studio_archive gives nothing when the content does not fit one archive.
  if (!zip) return std::string("This project is too large to save as one file.");
  // The save name comes from the document's name, so it ends in ".crvp".
  return DrawingArchive{std::move(drawing.report), save_name(document.name), std::move(*zip)};
}

}  // namespace corvane::project

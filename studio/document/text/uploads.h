#pragma once
// Fonts the user added, kept in the studio store: a record {id, name, fileName, added} under
// "corvane-fonts/<id>" and the sfnt bytes under "corvane-fonts-data/<id>". The bytes are written
// first and removed last, so a listed font always has its file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/ids.h"
#include "studio/document/store/studio_store.h"

namespace corvane::text {

inline constexpr std::string_view kUploadedFontsPrefix = "corvane-fonts/";
inline constexpr std::string_view kUploadedFontDataPrefix = "corvane-fonts-data/";

struct UploadedFontRecord {
  std::string id;
  std::string name;
  std::string fileName;
  std::int64_t added = 0;  // ms since 1970
};

Json to_json(const UploadedFontRecord& record);

struct UploadedFont {
  UploadedFontRecord record;
  std::string bytes;
};

// Oldest first.
store::StoreResult<std::vector<UploadedFontRecord>> list_uploaded_fonts(const store::StudioStore& store);
std::optional<UploadedFont> read_uploaded_font(const store::StudioStore& store, std::string_view id);
// Stores an sfnt that LoadedFont::open accepted; the record's id must be an upload id.
store::StoreStatus put_uploaded_font(store::StudioStore& store, const UploadedFont& font);
store::StoreStatus delete_uploaded_font(store::StudioStore& store, std::string_view id);

struct AddedFont {
  std::string id;
  std::string name;
  std::string error;  // one sentence when nothing was stored
};

// The whole upload: checks and unpacking, parsing with FreeType and HarfBuzz, then storing under a
// new "upload:" id.
AddedFont add_font_file(store::StudioStore& store, std::string_view file_name, std::string_view bytes,
                        std::int64_t now_ms, const model::RandomSource& random);

// "upload:" followed by 1 to 80 word characters or "-".
bool is_valid_upload_id(std::string_view id);

}  // namespace corvane::text

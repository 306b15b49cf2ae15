/*
 * Keeps uploaded fonts in the studio store as two entries per font, both keyed by the same upload
 * id: a JSON record under the fonts prefix and the font bytes as a blob under the data prefix.
 * add_font_file checks and converts the file, opens it to learn its name, then writes both entries
 * through put_uploaded_font. Reading and listing go back through record_from, which drops any
 * record whose id fails is_valid_upload_id. Each public function here that takes an id checks it
 * first, so no store key is built from an id outside the allowed shape.
 */
#include "studio/document/text/uploads.h"

#include <algorithm>
#include <cctype>

#include "studio/document/model/json_read.h"
#include "studio/document/text/font_file.h"
#include "studio/document/text/fonts.h"

namespace corvane::text {
namespace {

std::string record_key(std::string_view id) { return std::string(kUploadedFontsPrefix) + std::string(id); }
std::string data_key(std::string_view id) { return std::string(kUploadedFontDataPrefix) + std::string(id); }

// Missing or non-string members become empty text and a missing or non-finite "added" becomes 0,
// so only the id can make a record be rejected.
std::optional<UploadedFontRecord> record_from(const Json& json) {
  const auto id = model::text_or(model::member(json, "id"), "");
  if (!is_valid_upload_id(id)) return std::nullopt;
  const auto added = model::finite_number(model::member(json, "added"));
  return UploadedFontRecord{id, model::text_or(model::member(json, "name"), ""),
                            model::text_or(model::member(json, "fileName"), ""),
                            added ? std::int64_t(*added) : 0};
}

// Strips any folder part and the last extension: "dir/My.Font.ttf" gives "My.Font"; a name whose
// only dot comes first, such as ".ttf", is kept whole rather than becoming empty.
std::string without_extension(std::string_view file_name) {
  const auto slash = file_name.find_last_of("/\\");
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  const auto dot = file_name.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? file_name : file_name.substr(0, dot));
}

}  // namespace

bool is_valid_upload_id(std::string_view id) {
  if (!id.starts_with(kUploadPrefix)) return false;
  const auto rest = id.substr(kUploadPrefix.size());
  // The part after the prefix must be 1 to 80 characters of letters, digits, underscore or hyphen;
  // the unsigned char cast keeps std::isalnum defined for bytes above 127.
  return !rest.empty() && rest.size() <= 80 && std::all_of(rest.begin(), rest.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

Json to_json(const UploadedFontRecord& record) {
  return Json{{"id", record.id}, {"name", record.name}, {"fileName", record.fileName}, {"added", record.added}};
}

store::StoreResult<std::vector<UploadedFontRecord>> list_uploaded_fonts(const store::StudioStore& store) {
  const auto keys = store.list(kUploadedFontsPrefix);
  if (!keys) return {std::nullopt, keys.error};
  std::vector<UploadedFontRecord> records;
  // Entries that cannot be read, are not JSON, or fail record_from are skipped, so one damaged
  // record does not hide the others.
  for (const auto& key : *keys.value) {
    const auto value = store.get(key.key);
    if (!value || !value.value || value.value->kind != store::ValueKind::json) continue;
    if (auto record = record_from(value.value->json)) records.push_back(std::move(*record));
  }
  // stable_sort keeps store order among records with equal "added" times, such as several that
  // were read with 0.
  std::stable_sort(records.begin(), records.end(),
                   [](const UploadedFontRecord& a, const UploadedFontRecord& b) { return a.added < b.added; });
  return {std::move(records), std::nullopt};
}

std::optional<UploadedFont> read_uploaded_font(const store::StudioStore& store, std::string_view id) {
  if (!is_valid_upload_id(id)) return std::nullopt;
  const auto meta = store.get(record_key(id));
  const auto data = store.get(data_key(id));
  if (!meta || !meta.value || meta.value->kind != store::ValueKind::json || !data || !data.value ||
      data.value->kind != store::ValueKind::blob)
    return std::nullopt;
  auto record = record_from(meta.value->json);
  // The record's own id must match the id in its key, so a record stored under another key is not
  // served.
  if (!record || record->id != id) return std::nullopt;
  return UploadedFont{std::move(*record), data.value->blob};
}

store::StoreStatus put_uploaded_font(store::StudioStore& store, const UploadedFont& font) {
  if (!is_valid_upload_id(font.record.id)) return {store::StoreError{"That font id cannot be stored."}};
  // The blob is written before the record, so a failure writing the blob leaves no record and
  // list_uploaded_fonts shows no font whose bytes are absent.
  if (auto written = store.set_blob(data_key(font.record.id), font.bytes); !written) return written;
  return store.set_json(record_key(font.record.id), to_json(font.record));
}

store::StoreStatus delete_uploaded_font(store::StudioStore& store, std::string_view id) {
  // An id of the wrong shape is never stored, so deleting one reports success with nothing done.
  if (!is_valid_upload_id(id)) return {};
  // The record is removed first; if that fails, the data is left in place and the error is
  // returned.
  if (auto removed = store.remove(record_key(id)); !removed) return removed;
  return store.remove(data_key(id));
}

AddedFont add_font_file(store::StudioStore& store, std::string_view file_name, std::string_view bytes,
                        std::int64_t now_ms, const model::RandomSource& random) {
  auto prepared = prepare_font_file(file_name, bytes);
  if (!prepared.ok()) return {{}, {}, prepared.error};
  // The id is the upload prefix plus a fresh id drawn from `random`, which the tests replace with
  // a repeatable source.
  const std::string id = std::string(kUploadPrefix) + model::new_id(random);
  // The file name without folder or extension is what LoadedFont::open falls back on when it needs
  // a name.
  const std::string fallback = without_extension(file_name);
  auto opened = LoadedFont::open(id, prepared.bytes, fallback);
  if (auto* error = std::get_if<std::string>(&opened)) return {{}, {}, *error};
  const std::string name = std::get<FontPtr>(opened)->name();
  // The prepared bytes are stored, not the uploaded ones, so a WOFF upload is kept as the sfnt it
  // unpacks to.
  UploadedFont font{{id, name, std::string(file_name), now_ms}, std::move(prepared.bytes)};
  if (auto stored = put_uploaded_font(store, font); !stored) return {{}, {}, stored.error->message};
  return {id, name, {}};
}

}  // namespace corvane::text

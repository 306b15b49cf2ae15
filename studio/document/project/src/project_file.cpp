/*
 * Turns a design's parameters into a single JSON project file and back again. project_text writes
 * the header, the parameters and, when a store is given, the uploaded fonts those parameters name,
 * as base64. recognise_project checks the bytes and picks the section that will open them; bytes
 * that begin like a zip archive are reported as studio without being parsed.
 * restore_project_assets then puts embedded fonts back into the store, giving a new upload id to
 * one whose id is taken by different bytes and rewriting params to match. save_name and
 * is_project_file_name handle file names for saving and picking files.
 */
#include "studio/document/project/project_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "studio/document/model/base64.h"
#include "studio/document/model/json_read.h"
#include "studio/document/text/font_file.h"
#include "studio/document/text/fonts.h"
#include "studio/document/text/shaping.h"
#include "studio/document/text/uploads.h"
#include "studio/document/json_text.h"

namespace corvane::project {
namespace {

// Base64 length is 4 * ceil(n / 3), which is at most n * 4 / 3 + 4, so the 8 extra characters
// cover both padding and the truncating division. Longer text is rejected before it is decoded.
constexpr std::size_t kMaxFontBase64 = std::size_t(kMaxEmbeddedFontBytes * 4 / 3 + 8);

// Visits every value in document order (object values and array elements, depth first) without
// recursion, so a deep value cannot exhaust the stack.
template <typename Visit>
void walk(const Json& root, Visit visit) {
  std::vector<const Json*> stack{&root};
  while (!stack.empty()) {
    const Json* value = stack.back();
    stack.pop_back();
    visit(*value);
    if (value->is_object() || value->is_array()) {
      std::vector<const Json*> children;
      for (const auto& child : *value) children.push_back(&child);
      // Children are pushed in reverse so the first child is popped first and the visit keeps
      // document order.
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
  }
}

// Compares only the last suffix.size() bytes, each through std::tolower; a text shorter than the
// suffix never matches.
bool ends_with_ci(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), text.end() - std::ptrdiff_t(suffix.size()),
                    [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

// Truncates to count code points rather than bytes, so a multi-byte character is kept or dropped
// whole.
std::string cut_characters(std::string_view text, std::size_t count) {
  auto chars = text::decode_utf8_lenient(text);
  if (chars.size() > count) chars.resize(count);
  return text::encode_utf8(chars);
}

std::string trimmed(std::string_view text) {
  // Empty or whitespace-only text gives an empty string; otherwise both ends lose the six ASCII
  // whitespace characters.
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1));
}

Recognised refused(std::string_view message) {
  Recognised r;
  r.error = std::string(message);
  return r;
}

}  // namespace

// Keeps each distinct string that starts with kUploadPrefix, in the order walk meets it. The
// linear find keeps duplicates out, so the cost grows with ids times values.
std::vector<std::string> upload_ids_in(const Json& params) {
  std::vector<std::string> ids;
  walk(params, [&](const Json& value) {
    if (!value.is_string()) return;
    const auto& text = value.get_ref<const std::string&>();
    if (text.starts_with(text::kUploadPrefix) && std::find(ids.begin(), ids.end(), text) == ids.end())
      ids.push_back(text);
  });
  return ids;
}

std::string project_text(const ProjectHeader& header, const Json& params, const store::StudioStore* store) {
  Json file{{"app", "Corvane"}, {"product", header.product}};
  // A whole version within ±1e15 is written as an integer, so 2.0 is stored as 2. Fractions,
  // larger values, infinities and NaN (where the equality fails) stay doubles.
  if (std::floor(header.version) == header.version && std::abs(header.version) < 1e15)
    file["version"] = std::int64_t(header.version);
  else
    file["version"] = header.version;
  file["params"] = params;
  Json fonts = Json::array();
  if (store) {
    for (const auto& id : upload_ids_in(params)) {
      // Ids beyond kMaxEmbeddedFonts are not embedded but stay in params.
      if (fonts.size() == kMaxEmbeddedFonts) break;
      auto font = text::read_uploaded_font(*store, id);
      // A font that cannot be read, or that exceeds kMaxEmbeddedFontBytes, is skipped so that the
      // file still saves.
      if (!font || font->bytes.size() > kMaxEmbeddedFontBytes) continue;
      fonts.push_back({{"id", id},
                       {"name", font->record.name},
                       {"fileName", font->record.fileName},
                       {"data", model::base64_encode(font->bytes)}});
    }
  }
  if (!fonts.empty()) file["assets"] = Json{{"fonts", fonts}};
  // Pretty-printed with a two-space indent. error_handler_t::replace substitutes invalid UTF-8
  // instead of throwing, and with ensure_ascii false other text stays UTF-8.
  return file.dump(2, ' ', false, Json::error_handler_t::replace);
}

Recognised recognise_project(std::string_view bytes, const model::GeneratorCheck& is_generator) {
  if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K') {
    Recognised studio;
    studio.studio = true;
    studio.section = "studio";
    return studio;
  }
  // Invalid UTF-8 is refused before parsing. A leading byte-order mark is then dropped so that the
  // reader starts at the JSON itself.
  if (!text::decode_utf8(bytes)) return refused(kNotAProject);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  Json file = read_json_text(bytes).value;
  if (file.is_discarded() || !file.is_object() || model::check_json_shape(file) != model::JsonShape::ok)
    return refused(kNotAProject);
  const Json* params = model::member(file, "params");
  if (!params || !params->is_object()) return refused(kNotAProject);

  const Json* product = model::member(file, "product");
  std::optional<std::string> product_text;
  if (product && product->is_string()) product_text = product->get<std::string>();
  // The optional compares unequal when product is absent or not a string, so only these exact
  // texts get these messages.
  if (product_text == "photoproduct") return refused(kPhotoProductRemoved);
  if (product_text == "testcard") return refused(kTestCardsRemoved);
  std::optional<std::string> section;
  // A missing or null product opens in "hinge". A product of another JSON type leaves section
  // empty and falls to the newer-version refusal, as does a name section_for_product does not map.
  if (!product || product->is_null())
    section = "hinge";
  else if (product_text)
    section = model::section_for_product(*product_text, is_generator);
  // A JSON file naming the studio section is refused as well; only the "PK" check above yields
  // studio.
  if (!section || *section == "studio") return refused(kNewerVersion);

  Recognised r;
  r.section = *section;
  r.params = *params;
  // A version that is missing or not a finite number becomes 1.
  r.version = model::finite_number(model::member(file, "version")).value_or(1);
  // The file is moved last because params was copied through a pointer into it.
  r.file = std::move(file);
  return r;
}

// Works on its own copy with an explicit stack. Only strings equal to from in full are replaced;
// object keys never change.
Json replace_string_values(Json value, std::string_view from, std::string_view to) {
  std::vector<Json*> stack{&value};
  while (!stack.empty()) {
    Json* current = stack.back();
    stack.pop_back();
    if (current->is_string() && current->get_ref<const std::string&>() == from)
      *current = std::string(to);
    else if (current->is_object() || current->is_array())
      for (auto& child : *current) stack.push_back(&child);
  }
  return value;
}

RestoredFonts restore_project_assets(store::StudioStore& store, const Json& file, Json params, std::int64_t now_ms,
                                     const model::RandomSource& random) {
  RestoredFonts result{0, std::move(params)};
  const Json* assets = model::member(file, "assets");
  const Json* fonts = assets ? model::member(*assets, "fonts") : nullptr;
  if (!fonts || !fonts->is_array()) return result;
  for (const Json& entry : *fonts) {
    const std::string id = model::text_or(model::member(entry, "id"), "");
    const Json* data = model::member(entry, "data");
    // Each entry is checked on its own and a bad one is skipped, so the loop never stops early.
    if (!text::is_valid_upload_id(id) || !data || !data->is_string()) continue;
    const auto& encoded = data->get_ref<const std::string&>();
    if (encoded.size() > kMaxFontBase64) continue;
    auto bytes = model::base64_decode(encoded);
    // Fewer than 12 bytes cannot hold the sfnt offset table, and only sfnt fonts are accepted.
    if (!bytes || bytes->size() < 12 || text::font_signature(*bytes) != text::FontSignature::sfnt) continue;

    // The name is trimmed and cut to 120 code points, with a fixed fallback label. An empty file
    // name becomes the name plus .ttf, so "Sans" gives "Sans.ttf".
    std::string name = cut_characters(trimmed(model::text_or(model::member(entry, "name"), "")), 120);
    if (name.empty()) name = "Font from a project";
    std::string file_name = cut_characters(model::text_or(model::member(entry, "fileName"), ""), 200);
    if (file_name.empty()) file_name = name + ".ttf";

    std::string store_id = id;
    // An id already stored with identical bytes is neither stored nor counted. With different
    // bytes the font gets a fresh upload id, so the stored one is not overwritten.
    if (auto existing = text::read_uploaded_font(store, id)) {
      if (existing->bytes == *bytes) continue;
      store_id = std::string(text::kUploadPrefix) + model::new_id(random);
    }
    // The bytes must open as a font before they are stored; a failed open or put skips the entry
    // without counting it.
    if (!std::holds_alternative<text::FontPtr>(text::LoadedFont::open(store_id, *bytes, name))) continue;
    if (!text::put_uploaded_font(store, {{store_id, name, file_name, now_ms}, std::move(*bytes)})) continue;
    // References in params are rewritten only after the font has been stored under its new id.
    if (store_id != id) result.params = replace_string_values(std::move(result.params), id, store_id);
    ++result.added;
  }
  return result;
}

std::string save_name(std::string_view base) {
  // At most one extension is removed, checked in this order and ignoring case. .corvane.json is
  // tried before .json, so "a.corvane.json" becomes "a" and not "a.corvane".
  for (std::string_view extension : {".corvane.json", ".crvp", ".corvane", ".json"}) {
    if (ends_with_ci(base, extension)) {
      base.remove_suffix(extension.size());
      break;
    }
  }
  std::string name;
  for (char c : base) {
    // Characters that some file systems reject, and control bytes, become hyphens; for example
    // "a/b:c" gives "a-b-c".
    const bool unsafe = std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos ||
                        static_cast<unsigned char>(c) < 0x20;
    name += unsafe ? '-' : c;
  }
  // Trailing dots and spaces are stripped after trimming, so "Plan." gives "Plan". An empty result
  // becomes Untitled, and the name is cut to 120 code points before .crvp is added.
  name = trimmed(name);
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  if (name.empty()) name = "Untitled";
  return cut_characters(name, 120) + ".crvp";
}

// Ignores case; a .corvane.json name matches through .json.
bool is_project_file_name(std::string_view name) {
  return ends_with_ci(name, ".crvp") || ends_with_ci(name, ".corvane") || ends_with_ci(name, ".json");
}

}  // namespace corvane::project

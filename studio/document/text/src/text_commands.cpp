/*
 * Registers the text and font commands on a command table: catalogue, category and search queries,
 * text layout, font coverage, and the upload, listing and deletion of stored fonts.
 * register_text_commands first fills in any missing clock, random and font-library hooks. Each
 * lambda then copies the options, so every command shares one FontLibrary through its shared
 * pointer, while the store is captured by reference and must outlive the table. Requests are
 * checked in a fixed order, and the first problem becomes a CommandError of kind invalid, font or
 * storage.
 */
#include "studio/document/text/text_commands.h"

#include <variant>

#include "studio/document/commands/system_sources.h"
#include "studio/document/model/base64.h"
#include "studio/document/model/json_read.h"
#include "studio/document/numbers.h"
#include "studio/document/text/fonts.h"
#include "studio/document/text/layout.h"
#include "studio/document/text/marks.h"
#include "studio/document/text/shaping.h"
#include "studio/document/text/uploads.h"

namespace corvane::text {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;

Json entry_json(const FontEntry& entry) {
  // Every catalogue entry reports the same kCatalogueScripts list; thin appears only when set.
  Json json{{"id", entry.id},     {"name", entry.name}, {"file", entry.file}, {"scripts", kCatalogueScripts},
            {"category", entry.category}, {"note", entry.note}};
  if (entry.thin) json["thin"] = true;
  return json;
}

Json categories_json() {
  Json list = Json::array();
  for (const auto& category : kFontCategories) {
    // The count is the number of fonts search_fonts finds for the category with an empty query.
    const auto count = search_fonts("", category.id).size();
    list.push_back({{"id", category.id}, {"label", category.label}, {"count", count}});
  }
  return list;
}

CommandError font_error(std::string message) { return {"font", std::move(message), {}, {}, {}}; }

// Only unset hooks are filled; the default library gets an empty FontFileReader and the given
// store.
TextCommandOptions with_defaults(TextCommandOptions options, store::StudioStore& store) {
  if (!options.now_ms) options.now_ms = commands::system_now_ms;
  if (!options.random) options.random = commands::system_random;
  if (!options.fonts) options.fonts = std::make_shared<FontLibrary>(FontFileReader{}, &store);
  return options;
}

CommandError invalid(std::string message) { return {"invalid", std::move(message), {}, {}, {}}; }

// {text, font, size, style?} read with a sentence for the first thing wrong.
struct LayoutRequest {
  std::string text;
  std::string font;
  double size = 0;
  Json style = Json::object();
};

// Checks text, then font, then size, then style, so a request with several faults names only the
// first. The text may be empty, but the font name may not. A null style counts as absent.
std::variant<LayoutRequest, CommandError> layout_request(const Json& args) {
  LayoutRequest request;
  const Json* text = model::member(args, "text");
  if (text == nullptr || !text->is_string()) return invalid("Give the text to lay out.");
  request.text = text->get<std::string>();
  const Json* font = model::member(args, "font");
  if (font == nullptr || !font->is_string() || font->get_ref<const std::string&>().empty())
    return invalid("Name the font to set the text in.");
  request.font = font->get<std::string>();
  const Json* size = model::member(args, "size");
  if (size == nullptr || !size->is_number() || !is_text_size(size->get<double>()))
    return invalid(std::string(kTextSizeProblem));
  request.size = size->get<double>();
  if (const Json* style = model::member(args, "style"); style != nullptr && !style->is_null()) {
    if (!style->is_object()) return invalid("The style must be a JSON object.");
    request.style = *style;
  }
  return request;
}

// Path data centred on 0, 0 in millimetres (y down, even-odd), the size of the text's box, how many
// lines were set and the characters the font has no glyph for, with the MISSING_GLYPHS issue.
Json layout_json(const TextLayout& layout, std::string_view font, const FontSource& fonts) {
  Json answer{{"pathData", layout_path_data(layout)},
              {"width", round_to_micron(layout.width)},
              {"height", round_to_micron(layout.height)},
              {"lines", layout.lines},
              {"missing", layout.missing}};
  if (layout.missing.empty()) return answer;
  // An issue is added only when missing_glyphs_issue returns one; it is passed the font
  // covering_font finds for the missing characters.
  if (auto issue = missing_glyphs_issue(layout.missing, font, covering_font(layout.missing, fonts)))
    answer["issue"] = model::to_json(*issue);
  return answer;
}

// The most fonts one coverage question may name: the catalogue and many uploads.
constexpr std::size_t kMaxCoverageFonts = 400;

// One font's answer to what it lacks of a text: the characters it has no glyph for, the tag of a
// script it does not cover, or why it could not be loaded.
struct Coverage {
  Json json;
  bool covers = false;
};

// Only catalogue fonts get a script tag, so an uploaded font is judged on missing glyphs alone. A
// font that fails to load reports its error with an empty missing list and never covers. Covering
// needs both no missing characters and no tag.
Coverage coverage_of(std::string_view id, std::string_view text, std::u32string_view characters, FontLibrary& fonts) {
  Json json{{"id", id}, {"missing", Json::array()}};
  const FontEntry* entry = find_font(id);
  if (entry != nullptr) {
    if (const auto tag = script_tag(characters, kCatalogueScripts); !tag.empty()) json["tag"] = tag;
  }
  const FontLoad load = fonts.get(id);
  if (!load.font) {
    json["error"] = load.error;
    return {std::move(json), false};
  }
  json["missing"] = missing_chars(*load.font, text);
  const bool covers = json["missing"].empty() && !json.contains("tag");
  return {std::move(json), covers};
}

// {text, fonts: [id]} -> {fonts: [{id, missing, tag?, error?}]}: the fonts that set every character of
// the text first, then the others, each group in the order given.
CommandOutcome coverage_outcome(const Args& args, FontLibrary& fonts) {
  const std::string text = args.text("text");
  const std::u32string characters = decode_utf8_lenient(text);
  // The limit counts decoded characters, not bytes; each malformed byte counts as one U+FFFD.
  if (characters.size() > kMaxTextCharacters) return invalid(std::string(kTextTooLong));
  const Json& ids = args.value("fonts");
  // An empty list gives an empty answer. A non-string entry refuses the whole request, even after
  // earlier fonts were checked.
  if (!ids.is_array() || ids.size() > kMaxCoverageFonts) return invalid("Name at most 400 fonts as a list.");
  std::vector<Json> covering, lacking;
  for (const Json& id : ids) {
    if (!id.is_string()) return invalid("Name at most 400 fonts as a list.");
    Coverage coverage = coverage_of(id.get_ref<const std::string&>(), text, characters, fonts);
    (coverage.covers ? covering : lacking).push_back(std::move(coverage.json));
  }
  // Covering fonts come first, then lacking ones, each group keeping the request's order.
  Json listed = Json::array();
  for (Json& font : covering) listed.push_back(std::move(font));
  for (Json& font : lacking) listed.push_back(std::move(font));
  return Json{{"fonts", std::move(listed)}};
}

}  // namespace

void register_text_commands(commands::CommandTable& table, store::StudioStore& store, TextCommandOptions options) {
  // From here on every hook is set, so the lambdas call now_ms, random and fonts without checks.
  options = with_defaults(std::move(options), store);

  table.add("font_catalogue", [](const Args&) -> CommandOutcome {
    Json fonts = Json::array();
    for (const auto& entry : kFontCatalogue) fonts.push_back(entry_json(entry));
    Json retired = Json::object();
    // Maps each retired font id to its replacement.
    for (const auto& r : kRetiredFonts) retired[std::string(r.id)] = r.replacement;
    return Json{{"fonts", fonts}, {"categories", categories_json()}, {"retired", retired}};
  });

  table.add("text_layout", [options](const Args& args) -> CommandOutcome {
    auto request = layout_request(args.all());
    if (auto* error = std::get_if<CommandError>(&request)) return *error;
    const auto& [text, font, size, style] = std::get<LayoutRequest>(request);
    // A fresh engine per call keeps nothing per text; the library keeps the loaded fonts.
    const FontSource fonts = [library = options.fonts](std::string_view id) { return library->get(id); };
    TextEngine engine(fonts);
    const auto layout = layout_text(engine, text, font, size, layout_options_from_json(style));
    // A too-long text is reported as invalid; every other layout error is reported as a font
    // error.
    if (layout.error == kTextTooLong) return invalid(std::string(kTextTooLong));
    if (!layout.error.empty()) return font_error(layout.error);
    return layout_json(layout, font, fonts);
  });

  // Coverage loads fonts through the same shared library that layout uses, so a font loaded by one
  // is reused by the other.
  table.add("font_coverage", [options](const Args& args) -> CommandOutcome { return coverage_outcome(args, *options.fonts); });

  table.add("font_categories", [](const Args&) -> CommandOutcome { return categories_json(); });

  table.add("font_search", [](const Args& args) -> CommandOutcome {
    // An absent query or category is passed to search_fonts as an empty string.
    const std::string query = args.has("query") ? args.text("query") : "";
    const std::string category = args.has("category") ? args.text("category") : "";
    Json ids = Json::array();
    for (const FontEntry* entry : search_fonts(query, category)) ids.push_back(entry->id);
    return Json{{"ids", ids}};
  });

  table.add("font_upload", [&store, options](const Args& args) -> CommandOutcome {
    const std::string file_name = args.text("fileName");
    const auto bytes = model::base64_decode(args.text("data"));
    // Bad base64 is refused before the store is touched.
    if (!bytes) return font_error("Could not read that font");
    // The upload gets the time from now_ms and the random hook, from the options or their system
    // defaults.
    const auto added = add_font_file(store, file_name, *bytes, options.now_ms(), options.random);
    if (!added.error.empty()) return font_error(added.error);
    return Json{{"id", added.id}, {"name", added.name}, {"message", "Added " + added.name + " on this device"}};
  });

  table.add("font_list", [&store](const Args&) -> CommandOutcome {
    const auto listed = list_uploaded_fonts(store);
    if (!listed) return CommandError{"storage", listed.error->message, {}, {}, {}};
    Json fonts = Json::array();
    for (const auto& record : *listed.value) fonts.push_back(to_json(record));
    return fonts;
  });

  table.add("font_delete", [&store, options](const Args& args) -> CommandOutcome {
    const std::string id = args.text("id");
    // Ids that fail is_valid_upload_id are refused before the store is asked.
    if (!is_valid_upload_id(id)) return font_error("That is not an uploaded font.");
    if (auto removed = delete_uploaded_font(store, id); !removed)
      return CommandError{"storage", removed.error->message, {}, {}, {}};
    // Runs only after the store deletion succeeded, so the shared library drops the font as well;
    // a failed delete leaves the library unchanged.
    options.fonts->forget(id);
    return Json{{"removed", id}};
  });
}

}  // namespace corvane::text

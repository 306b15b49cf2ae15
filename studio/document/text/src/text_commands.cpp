#include "studio/document/text/text_commands.h"

#include <chrono>
#include <random>

#include "studio/document/model/base64.h"
#include "studio/document/text/fonts.h"
#include "studio/document/text/uploads.h"

namespace corvane::text {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;

Json entry_json(const FontEntry& entry) {
  Json json{{"id", entry.id},     {"name", entry.name}, {"file", entry.file}, {"scripts", CATALOGUE_SCRIPTS},
            {"category", entry.category}, {"note", entry.note}};
  if (entry.thin) json["thin"] = true;
  return json;
}

Json categories_json() {
  Json list = Json::array();
  for (const auto& category : FONT_CATEGORIES) {
    const auto count = search_fonts("", category.id).size();
    list.push_back({{"id", category.id}, {"label", category.label}, {"count", count}});
  }
  return list;
}

CommandError font_error(std::string message) { return {"font", std::move(message), {}, {}, {}}; }

TextCommandOptions with_defaults(TextCommandOptions options, store::StudioStore& store) {
  if (!options.now_ms)
    options.now_ms = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  if (!options.random)
    options.random = [] {
      std::random_device device;
      return (static_cast<std::uint64_t>(device()) << 32) | device();
    };
  if (!options.fonts)
    options.fonts = std::make_shared<FontLibrary>(font_folder_reader(CORVANE_SOURCE_FONTS_DIR), &store);
  return options;
}

}  // namespace

void register_text_commands(commands::CommandTable& table, store::StudioStore& store, TextCommandOptions options) {
  options = with_defaults(std::move(options), store);

  table.add("font_catalogue", [](const Args&) -> CommandOutcome {
    Json fonts = Json::array();
    for (const auto& entry : FONT_CATALOGUE) fonts.push_back(entry_json(entry));
    Json retired = Json::object();
    for (const auto& r : RETIRED_FONTS) retired[std::string(r.id)] = r.replacement;
    return Json{{"fonts", fonts}, {"categories", categories_json()}, {"retired", retired}};
  });

  table.add("font_categories", [](const Args&) -> CommandOutcome { return categories_json(); });

  table.add("font_search", [](const Args& args) -> CommandOutcome {
    const std::string query = args.has("query") ? args.text("query") : "";
    const std::string category = args.has("category") ? args.text("category") : "";
    Json ids = Json::array();
    for (const FontEntry* entry : search_fonts(query, category)) ids.push_back(entry->id);
    return Json{{"ids", ids}};
  });

  table.add("font_upload", [&store, options](const Args& args) -> CommandOutcome {
    const std::string file_name = args.text("fileName");
    const auto bytes = model::base64_decode(args.text("data"));
    if (!bytes) return font_error("Could not read that font");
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
    if (!is_valid_upload_id(id)) return font_error("That is not an uploaded font.");
    if (auto removed = delete_uploaded_font(store, id); !removed)
      return CommandError{"storage", removed.error->message, {}, {}, {}};
    options.fonts->forget(id);
    return Json{{"removed", id}};
  });
}

}  // namespace corvane::text

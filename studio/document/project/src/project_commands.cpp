/*
 * Registers the project commands on the table. Each command is a lambda that reads its arguments,
 * calls the project, share, handoff or archive helpers, and returns a JSON answer or a
 * CommandError. The lambdas hold a reference to the store, so the store must outlive them. Each
 * also holds a copy of the options, with defaults filled in once at registration. project_open is
 * the entry point for files: it imports a Studio archive, answers the caller's own section
 * directly, or leaves a hand-off that the other section later takes with handoff_take.
 */
#include "studio/document/project/project_commands.h"

#include "studio/document/commands/system_sources.h"
#include "studio/document/model/base64.h"
#include "studio/document/project/drawing_archive.h"
#include "studio/document/project/handoff.h"
#include "studio/document/project/project_file.h"
#include "studio/document/project/share.h"
#include "studio/document/project/studio_archive.h"

namespace corvane::project {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;

// Only the kind and the message are set; the other three fields stay empty.
CommandError project_error(std::string message) { return {"project", std::move(message), {}, {}, {}}; }

// Filled once at registration, so the lambdas call now_ms, random and is_generator without
// checking for empty.
ProjectCommandOptions with_defaults(ProjectCommandOptions options) {
  if (!options.now_ms) options.now_ms = commands::system_now_ms;
  if (!options.random) options.random = commands::system_random;
  if (!options.is_generator) options.is_generator = model::is_generator_id_form;
  return options;
}

// Tries a fixed section's own title, then the generator_title callback, then the raw key.
std::string section_title(const ProjectCommandOptions& options, const std::string& section) {
  if (const auto* fixed = model::fixed_section(section)) return std::string(fixed->title);
  if (options.generator_title)
    if (auto title = options.generator_title(section)) return *title;
  return section;
}

}  // namespace

void register_project_commands(commands::CommandTable& table, store::StudioStore& store,
                               ProjectCommandOptions options) {
  options = with_defaults(std::move(options));

  table.add("project_open", [&store, options](const Args& args) -> CommandOutcome {
    const std::string file_name = args.text("fileName");
    const std::string caller = args.text("section");
    // A data value that is not a string is read as empty text, which decodes to no bytes.
    const std::string& data = args.value("data").is_string() ? args.value("data").get_ref<const std::string&>()
                                                              : std::string();
    // Base64 carries 3 bytes per 4 characters, so this estimates the decoded size and refuses
    // oversized input before decoding. For example, 4 000 000 characters decode to at most 3 000
    // 000 bytes. The exact check follows after decoding.
    if (data.size() / 4 * 3 > kMaxProjectFileBytes)
      return project_error(file_name + " is too large to be a project (over 200 MB)");
    const auto bytes = model::base64_decode(data);
    // Text that is not valid Base64 is reported as not a project.
    if (!bytes) return project_error(std::string(kNotAProject));
    if (bytes->size() > kMaxProjectFileBytes)
      return project_error(file_name + " is too large to be a project (over 200 MB)");
    auto recognised = recognise_project(*bytes, options.is_generator);
    if (!recognised.ok()) return project_error(recognised.error);
    if (recognised.studio) {
      // Opened here, on this device; a project file is never sent anywhere unless the user asks.
      auto imported = import_studio_archive(store, *bytes, options.now_ms(), options.random);
      // The import's own sentence is passed on.
      if (!imported.error.empty()) return project_error(imported.error);
      return Json{{"studio", {{"id", imported.id}, {"name", imported.name}}},
                  {"message", "Opening " + file_name + " in Studio\u2026"}};
    }
    // Fonts are restored before the design's destination is chosen, so either path gets the params
    // with rewritten ids.
    auto restored =
        restore_project_assets(store, recognised.file, std::move(recognised.params), options.now_ms(), options.random);
    // For the caller's own section the design comes straight back, with the number of fonts added.
    if (recognised.section == caller)
      return Json{{"section", recognised.section}, {"params", restored.params}, {"version", recognised.version},
                  {"name", file_name},           {"fonts", restored.added}};
    // This path has only bytes, so the handle is null. The record is stamped now, so the target
    // section must take it within 60 seconds.
    const Handoff handoff{recognised.section, restored.params, recognised.version, file_name, nullptr,
                          options.now_ms()};
    // A store that refuses the write gives the hand-off sentence instead of a silent failure.
    if (!put_handoff(store, handoff)) return project_error(std::string(kHandoffBlocked));
    return Json{{"handoff", recognised.section},
                {"message", "Opening " + file_name + " in " + section_title(options, recognised.section) + "\u2026"}};
  });

  table.add("project_text", [&store](const Args& args) -> CommandOutcome {
    const Json& version = args.value("version");
    // A version that is not a number counts as 1.
    const ProjectHeader header{args.text("product"), version.is_number() ? version.get<double>() : 1};
    return Json{{"text", project_text(header, args.object("params"), &store)}};
  });

  table.add("project_save_name",
            [](const Args& args) -> CommandOutcome { return Json{{"name", save_name(args.text("base"))}}; });

  table.add("project_share", [options](const Args& args) -> CommandOutcome {
    const Json defaults = args.has("defaults") ? args.value("defaults") : Json::object();
    // Pictures travel only when "pictures" is given and true.
    const bool pictures = args.has("pictures") && args.boolean("pictures");
    // A section's key or its product id ("hinge-box" is the section "hinge").
    const auto known = model::section_for_product(args.text("section"), options.is_generator);
    // Unknown sections and Studio itself cannot be shared.
    if (!known || *known == "studio") return project_error("Designs of this section cannot be shared.");
    const auto stripped = strip_assets(args.object("params"), defaults, pictures);
    const std::string& section = *known;
    Json answer{{"code", encode_share(section, stripped.params)},
                {"images", stripped.images},
                {"fonts", stripped.fonts}};
    // The URL and its character count are added only when an origin is given.
    if (args.has("origin")) {
      const auto url = share_url(args.text("origin"), section, stripped.params);
      answer["url"] = url;
      answer["length"] = url.size();
    }
    return answer;
  });

  table.add("project_share_open", [options](const Args& args) -> CommandOutcome {
    // A code, or a whole link pasted as it came.
    const auto code = pasted_share_code(args.text("code"));
    const auto shared = code ? decode_share(*code, options.is_generator) : std::nullopt;
    // Any unreadable code or link answers null, not an error.
    if (!shared) return Json(nullptr);
    return Json{{"p", shared->p}, {"params", shared->params}};
  });

  table.add("handoff_take", [&store, options](const Args& args) -> CommandOutcome {
    const auto taken = take_handoff(store, args.text("section"), options.now_ms());
    // Null when nothing fresh is waiting for this section.
    return taken ? handoff_preset(*taken) : Json(nullptr);
  });

  table.add("studio_archive_export", [&store, options](const Args& args) -> CommandOutcome {
    const auto exported = export_studio_project(store, args.text("id"), options.now_ms());
    if (!exported.error.empty()) return project_error(exported.error);
    // The archive goes back as Base64, the same form the commands receive file data in.
    return Json{{"name", exported.name}, {"data", model::base64_encode(exported.bytes)}};
  });

  // A drawing file from outside (its name and Base64 bytes) as a new Studio project file: what was read
  // and the file to save.
  table.add("drawing_archive", [options](const Args& args) -> CommandOutcome {
    const auto bytes = model::base64_decode(args.text("data"));
    if (!bytes) return project_error("That file could not be read.");
    auto made = drawing_archive(args.text("name"), *bytes, options.now_ms());
    // A refusal here has kind "invalid", not "project".
    if (auto* sentence = std::get_if<std::string>(&made)) return CommandError{"invalid", *sentence, {}, {}, {}};
    auto& archive = std::get<DrawingArchive>(made);
    // The answer is the read report, with the file to save added under "file".
    Json answer = std::move(archive.report);
    answer["file"] = {{"name", archive.name}, {"data", model::base64_encode(archive.bytes)}};
    return answer;
  });

  table.add("studio_archive_import", [&store, options](const Args& args) -> CommandOutcome {
    const auto bytes = model::base64_decode(args.text("data"));
    if (!bytes) return project_error("That Studio project could not be opened");
    const auto imported = import_studio_archive(store, *bytes, options.now_ms(), options.random);
    if (!imported.error.empty()) return project_error(imported.error);
    return Json{{"id", imported.id}, {"name", imported.name}};
  });
}

}  // namespace corvane::project

/*
 * Serves the studio's file commands: saving and opening projects and drawings, peeking at recent
 * projects, revealing saved files and opening web pages. Each request that names a path is checked
 * against the session set in AppState and the recent list in the prefs. A path the studio has not
 * had from the host this run, and that is not recent, is refused unless the user picks it in a
 * dialog. Paths cross the JSON boundary through path_text and come back through path_bytes, so a
 * Linux file name that is not UTF-8 still names the same bytes. A successful save or open adds its
 * path to the session and notes it in the prefs.
 */
#include "host/files/file_commands.h"

#include <unistd.h>

#include <algorithm>

#include "studio/document/files/atomic_file.h"
#include "host/files/path_rules.h"
#include "host/files/project_files.h"
#include "host/files/web_address.h"
#include "host/prefs/prefs_commands.h"
#include "studio/document/model/base64.h"

namespace corvane::host {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;

// The save_file request as read from its "request" object. data is base64 text, decoded only after
// save_file has checked its size.
struct SaveRequest {
  std::string name;
  std::string data;
  bool to_export_folder = false;
  // A project file saved or opened before, written again without asking (File › Save).
  std::optional<std::string> again;
};

SaveRequest read_save_request(const Args& args) {
  const Args request("save_file", args.object("request"));
  SaveRequest read{request.text("name"), request.text("data"), request.boolean("toExportFolder"), std::nullopt};
  request.text("mime");  // carried by the studio, not used here
  // A "path" key that is present but null leaves again empty, so the request is handled as a new
  // save rather than a write-again.
  if (request.has("path")) read.again = request.text_or_null("path");
  return read;
}

CommandError save_failure(const std::error_code& error) {
  // Permission errors get their own advice to pick another folder; every other failure shares one
  // message.
  if (files::is_permission_error(error)) return {"io", "Linux did not allow saving there. Pick another folder."};
  return {"io", "The file could not be saved."};
}

// False for an unset folder and for a path that is missing or is not a directory. The error code
// keeps is_directory from throwing.
bool is_folder(const std::optional<std::string>& folder) {
  std::error_code error;
  return folder && std::filesystem::is_directory(*folder, error);
}

// Where the bytes go: a free name in the export folder, or the path the user chose; nothing when
// the dialog was cancelled.
struct SaveTarget {
  std::optional<std::filesystem::path> path;
  bool claimed = false;  // an empty file was created for the name and must go if the write fails
  std::error_code error;
};

// The export folder is used only when the request asks for it and the folder still exists;
// otherwise the user picks a path in a save dialog. The filter name is the extension in capitals
// plus " file", so "svg" gives "SVG file".
SaveTarget choose_target(Platform& platform, const Prefs& prefs, const SaveName& name, bool to_export_folder) {
  if (to_export_folder && is_folder(prefs.exportDir)) {
    const ClaimedPath claimed = claim_free_path(*prefs.exportDir, name, platform.clock.now_ms() / 1000);
    if (claimed.error) return {std::nullopt, false, claimed.error};
    return {claimed.path, true, {}};
  }
  DialogRequest request;
  request.kind = DialogKind::save_file;
  request.title = "Save";
  request.suggested_name = name.file_name();
  request.filter_name = name.extension;
  std::transform(request.filter_name.begin(), request.filter_name.end(), request.filter_name.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  request.filter_name += " file";
  request.extensions = {name.extension};
  if (is_folder(prefs.lastDir)) request.start_folder = *prefs.lastDir;
  const auto chosen = platform.dialogs.ask(request);
  // A cancelled dialog gives an empty target with no error, which save_file answers with a null
  // path.
  if (!chosen) return {};
  // The chosen path keeps its own extension if it already ends in the requested one, in any letter
  // case; otherwise the extension is appended.
  return {with_save_extension(*chosen, name), false, {}};
}

bool is_trusted(AppState& state, const std::string& path) {
  // Trusted means present in this run's session set, or equal to a recent entry component by
  // component with case counting. For example, "/a//b" matches a recent "/a/b".
  if (state.session_files.with([&](const std::set<std::string>& files) { return files.contains(path); })) return true;
  const auto recent = state.prefs.with([](const PrefsSlot& slot) { return slot.prefs.recentFiles; });
  return std::any_of(recent.begin(), recent.end(),
                     [&](const std::string& entry) { return same_path_components(entry, path, kSystemPathStyle); });
}

void add_to_session(AppState& state, const std::string& path) {
  state.session_files.with([&](std::set<std::string>& files) { files.insert(path); });
}

// The studio may write again only a project file of this session or of the recent list.
std::optional<std::filesystem::path> known_target(AppState& state, const std::string& given) {
  const std::string path = path_bytes(given);
  // Writing again also needs a project extension, so a trusted drawing path is refused here.
  if (!is_trusted(state, path) || !has_project_extension(path)) return std::nullopt;
  return std::filesystem::path(path);
}

CommandOutcome save_file(AppState& state, Platform& platform, const SaveRequest& request) {
  const auto name = clean_save_name(request.name);
  if (!name) return CommandError{"invalid", "Corvane saves drawings and project files only."};
  // The limit is checked on the base64 text before decoding, so an oversized request is refused
  // without building its decoded bytes.
  if (request.data.size() > kMaxSaveDataChars) return CommandError{"invalid", "This file is too large."};
  const auto bytes = model::base64_decode(request.data);
  if (!bytes) return CommandError{"invalid", "This file could not be saved."};

  // One copy of the prefs serves both the choice of folder and the openAfterExport test, so both
  // see the same settings.
  const Prefs prefs = state.prefs.copy().prefs;
  SaveTarget target;
  if (request.again) {
    target.path = known_target(state, *request.again);
    if (!target.path) return CommandError{"not_found", "Save that file with File > Save as."};
  } else {
    target = choose_target(platform, prefs, *name, request.to_export_folder);
  }
  if (target.error) return save_failure(target.error);
  if (!target.path) return Json{{"path", nullptr}};
  if (const std::error_code error = files::write_file_atomically(*target.path, *bytes)) {
    // Only a name claimed in the export folder is removed after a failed write; a file picked in
    // the dialog may have existed before and is left alone.
    if (target.claimed) ::unlink(target.path->c_str());
    return save_failure(error);
  }

  const std::string path = target.path->string();
  add_to_session(state, path);
  note_in_prefs(state, [&](Prefs& changed) { record_saved_file(changed, path); });
  // The folder is revealed only for exports to the export folder, and only when the prefs read at
  // the start of the save asked for it.
  if (request.to_export_folder && prefs.openAfterExport) platform.opener.reveal(*target.path);
  return Json{{"path", path_text(path)}};
}

// Import (`import`) also takes drawings and pictures from outside; they are read, not opened, so they
// join neither the session nor the recent list.
CommandOutcome open_file(AppState& state, Platform& platform, const std::optional<std::string>& given, bool import) {
  std::string path;
  if (given) {
    path = path_bytes(*given);
    if (!is_trusted(state, path)) return CommandError{"not_found", "Open that file with File > Open."};
  } else {
    DialogRequest request;
    request.kind = DialogKind::open_file;
    request.title = import ? "Import" : "Open project";
    request.filter_name = import ? "Corvane project, drawing or picture" : "Corvane project";
    request.extensions = {"crvp", "corvane", "json"};
    if (import) request.extensions.insert(request.extensions.end(), kDrawingExtensions.begin(), kDrawingExtensions.end());
    if (const auto start = project_dialog_start(state.prefs.copy().prefs)) request.start_folder = *start;
    const auto chosen = platform.dialogs.ask(request);
    if (!chosen) return Json(nullptr);
    path = chosen->string();
  }
  // Only a file picked in the Import dialog may be read as a drawing. A given path is always read
  // as a project, which also refuses non-project extensions.
  const bool drawing = import && !given && has_drawing_extension(path);
  auto read = drawing ? read_drawing(path) : read_project(path);
  if (auto* error = std::get_if<CommandError>(&read)) return *error;
  if (!drawing) {
    add_to_session(state, path);
    note_in_prefs(state, [&](Prefs& prefs) { record_opened_project(prefs, path, kSystemPathStyle); });
  }
  // path keeps the round-trip form of the bytes, while name shows invalid bytes as U+FFFD and is
  // for display only.
  return Json{{"path", path_text(path)},
              {"name", path_display(file_name_of(path))},
              {"data", model::base64_encode(std::get<std::string>(read))}};
}

}  // namespace

void register_file_commands(commands::CommandTable& table, AppState& state, Platform& platform) {
  table.add("save_file", [&state, &platform](const Args& args) -> CommandOutcome {
    return save_file(state, platform, read_save_request(args));
  });

  table.add("open_file", [&state, &platform](const Args& args) -> CommandOutcome {
    // import counts only when the key is present and its value is exactly true.
    return open_file(state, platform, args.text_or_null("path"), args.has("import") && args.value("import") == true);
  });

  table.add("peek_project", [&state](const Args& args) -> CommandOutcome {
    const std::string path = path_bytes(args.text("path"));
    const auto recent = state.prefs.with([](const PrefsSlot& slot) { return slot.prefs.recentFiles; });
    // Here the path must match a recent entry byte for byte, which is stricter than the component
    // match used by save and open.
    if (std::find(recent.begin(), recent.end(), path) == recent.end())
      return CommandError{"not_found", "That file is not on the list."};
    auto read = read_project(path);
    if (auto* error = std::get_if<CommandError>(&read)) return *error;
    return Json(model::base64_encode(std::get<std::string>(read)));
  });

  table.add("reveal_file", [&state, &platform](const Args& args) -> CommandOutcome {
    const std::string path = path_bytes(args.text("path"));
    // Only this run's session set counts here; the recent list does not.
    if (!state.session_files.with([&](const std::set<std::string>& files) { return files.contains(path); }))
      return CommandError{"not_found", "That file was not saved by Corvane in this session."};
    if (!platform.opener.reveal(path)) return CommandError{"io", "Could not open the folder."};
    return Json(nullptr);
  });

  table.add("take_open_request", [&state](const Args&) -> CommandOutcome {
    // exchange leaves the slot empty, so later calls return null until a new request is stored.
    // The taken path joins the session so that open_file accepts it.
    const auto taken = state.open_request.with([](std::optional<std::string>& slot) { return std::exchange(slot, std::nullopt); });
    if (!taken) return Json(nullptr);
    add_to_session(state, *taken);
    return Json(path_text(*taken));
  });

  table.add("open_external", [&state, &platform](const Args& args) -> CommandOutcome {
    // own_page_address checks the url against the service's api_base; its error is returned as it
    // is, and its address is handed to the system opener.
    auto address = own_page_address(state.service.api_base, args.text("url"));
    if (auto* error = std::get_if<CommandError>(&address)) return *error;
    if (!platform.opener.open_uri(std::get<std::string>(address))) return CommandError{"io", "Could not open your web browser."};
    return Json(nullptr);
  });
}

}  // namespace corvane::host

/*
 * Registers the commands that read and change the preferences held in AppState. Every change runs
 * through change_prefs, which edits the record and writes prefs.json while holding the prefs lock,
 * then answers with the new record or null. Commands that open a folder dialog ask first, outside
 * that lock, and only then take the lock to store the answer, so a cancelled or vanished choice
 * just returns the current record.
 */
#include "host/prefs/prefs_commands.h"

#include <sys/stat.h>

namespace corvane::host {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;

const CommandError kCouldNotSave{"io", "Could not save settings."};

// Changes the record and writes it under one lock; the change stays in memory when the write fails.
template <typename Change>
CommandOutcome change_prefs(AppState& state, Change&& change, bool answer_prefs = true) {
  return state.prefs.with([&](PrefsSlot& slot) -> CommandOutcome {
    change(slot.prefs);
    if (!store_prefs(slot.file, slot.prefs)) return kCouldNotSave;
    // When the write fails the answer is the io error, not the changed record.
    return answer_prefs ? to_json(slot.prefs) : Json(nullptr);
  });
}

Json current_prefs(AppState& state) {
  return state.prefs.with([](const PrefsSlot& slot) { return to_json(slot.prefs); });
}

// A folder picked in a dialog: it must still exist when the answer arrives.
std::optional<std::string> pick_folder(Platform& platform, std::string title, std::optional<std::filesystem::path> start) {
  DialogRequest request;
  request.kind = DialogKind::choose_folder;
  request.title = std::move(title);
  if (start) request.start_folder = *start;
  const auto chosen = platform.dialogs.ask(request);
  std::error_code error;
  // A cancelled dialog and a folder removed before the answer arrives are treated alike.
  if (!chosen || !std::filesystem::is_directory(*chosen, error)) return std::nullopt;
  return chosen->string();
}

}  // namespace

Json describe_recent_project(const std::string& path) {
  Json project{{"path", path_text(path)}, {"name", path_display(file_name_of(path))}, {"exists", false}, {"modified", nullptr}, {"size", nullptr}};
  struct stat info {};
  // A missing path, a folder or anything else that is not a regular file is listed with exists
  // false and null modified time and size.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return project;
  project["exists"] = true;
  // Milliseconds from the modification time: tv_sec 1 and tv_nsec 500000000 give 1500.
  const std::int64_t modified =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + static_cast<std::int64_t>(info.st_mtim.tv_nsec) / 1'000'000;
  // A time before 1970 leaves modified null.
  if (info.st_mtim.tv_sec >= 0) project["modified"] = modified;
  project["size"] = static_cast<std::uint64_t>(info.st_size);
  return project;
}

void register_prefs_commands(commands::CommandTable& table, AppState& state, Platform& platform) {
  table.add("get_prefs", [&state](const Args&) -> CommandOutcome { return current_prefs(state); });

  table.add("set_export_prefs", [&state](const Args& args) -> CommandOutcome {
    const bool clear_folder = args.boolean("clearFolder");
    const bool open_after_export = args.boolean("openAfterExport");
    return change_prefs(state, [&](Prefs& prefs) {
      // clearFolder only removes the folder; openAfterExport is replaced by the argument on every
      // call.
      if (clear_folder) prefs.exportDir.reset();
      prefs.openAfterExport = open_after_export;
    });
  });

  table.add("set_project_prefs", [&state](const Args& args) -> CommandOutcome {
    const bool clear_folder = args.boolean("clearFolder");
    const std::uint64_t recent_max = stored_recent_max(args.integer("recentMax"));
    return change_prefs(state, [&](Prefs& prefs) {
      if (clear_folder) prefs.homeDir.reset();
      prefs.recentMax = recent_max;
      // Cutting at once means a smaller length drops the oldest entries from the stored file as
      // well.
      cut_recent_list(prefs);
    });
  });

  table.add("choose_export_folder", [&state, &platform](const Args&) -> CommandOutcome {
    const auto folder = pick_folder(platform, "Choose the export folder", std::nullopt);
    if (!folder) return current_prefs(state);
    return change_prefs(state, [&](Prefs& prefs) { prefs.exportDir = folder; });
  });

  table.add("choose_project_folder", [&state, &platform](const Args&) -> CommandOutcome {
    // The start folder comes from a snapshot, so the lock is not held while the dialog waits for
    // the user.
    const auto start = project_dialog_start(state.prefs.copy().prefs);
    const auto folder = pick_folder(platform, "Choose the folder for project files", start);
    if (!folder) return current_prefs(state);
    return change_prefs(state, [&](Prefs& prefs) { prefs.homeDir = folder; });
  });

  table.add("recent_projects", [&state](const Args&) -> CommandOutcome {
    // The list is copied under the lock and each file is examined after it is released.
    const auto recent = state.prefs.with([](const PrefsSlot& slot) { return slot.prefs.recentFiles; });
    Json projects = Json::array();
    for (const std::string& path : recent) projects.push_back(describe_recent_project(path));
    return projects;
  });

  table.add("forget_recent", [&state](const Args& args) -> CommandOutcome {
    auto path = args.text_or_null("path");
    // The path arrives as JSON text and is turned back into bytes so it can match the stored
    // entries exactly.
    if (path) path = path_bytes(*path);
    return change_prefs(state, [&](Prefs& prefs) { forget_recent(prefs, path); }, /*answer_prefs=*/false);
  });
}

}  // namespace corvane::host

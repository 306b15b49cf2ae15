#pragma once
#include "host/app_state.h"
#include "studio/document/commands/command_table.h"
#include "host/platform/platform.h"

namespace corvane::host {

// get_prefs, set_export_prefs, set_project_prefs, choose_export_folder, choose_project_folder,
// recent_projects, forget_recent. A change that cannot be written is answered "Could not save
// settings." and stays in effect in memory.
void register_prefs_commands(commands::CommandTable& table, AppState& state, Platform& platform);

// Changes the preferences and writes them; a write failure is ignored (saves and opens succeed
// whether or not their note in the preferences reached the disk).
template <typename Change>
void note_in_prefs(AppState& state, Change&& change) {
  state.prefs.with([&](PrefsSlot& slot) {
    change(slot.prefs);
    store_prefs(slot.file, slot.prefs);
  });
}

// One recent project as the studio sees it: its path, name, and whether, when and how large it is
// on disk now.
Json describe_recent_project(const std::string& path);

}  // namespace corvane::host

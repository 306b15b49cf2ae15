#pragma once
#include "host/app_state.h"
#include "studio/document/commands/command_table.h"
#include "host/platform/platform.h"

namespace corvane::host {

// save_file, open_file, peek_project, reveal_file, take_open_request, open_external. The studio may
// only reach paths the host saved or opened during this run, or that stand in the recent list.
void register_file_commands(commands::CommandTable& table, AppState& state, Platform& platform);

}  // namespace corvane::host

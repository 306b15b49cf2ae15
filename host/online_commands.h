#pragma once
// The commands of a build with a web service. Only programs that can go online link them (and with
// them the HTTP client); the others answer as a local-mode build.
#include "host/app_state.h"
#include "host/platform/platform.h"
#include "studio/document/commands/command_table.h"

namespace corvane::host {

// Loads the stored session (silently), starts the account, the website view's controller and the
// updater in state.online for the rest of the run, and registers the account, website-view and
// update commands. Passed to Host as its OnlineCommands.
void register_online_commands(commands::CommandTable& table, AppState& state, Platform& platform);

}  // namespace corvane::host

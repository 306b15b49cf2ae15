#pragma once
#include "host/app_state.h"
#include "studio/document/commands/command_table.h"
#include "host/platform/platform.h"

namespace corvane::host {

// The account, request-relay, website-view and update commands.
//
// A build without a web service (local mode) has nothing to reach: each reads its arguments as
// usual and answers "This build of Corvane has no online service."; sign_out, cancel_sign_in,
// web_bounds and web_hide, which never fail, answer null.
//
// With a service, the stored session is loaded (silently) and the commands talk to it; the running
// parts live in state.online for the rest of the run.
void register_service_commands(commands::CommandTable& table, AppState& state, Platform& platform);

}  // namespace corvane::host

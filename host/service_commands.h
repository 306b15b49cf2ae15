#pragma once
#include "host/app_commands.h"
#include "host/commands/command_table.h"

namespace corvane::host {

// The account, request-relay and website-view commands. A build without a web service (local mode)
// has nothing to reach: each reads its arguments as usual and answers "This build of Corvane has no
// online service."; sign_out, cancel_sign_in, web_bounds and web_hide, which never fail, answer null.
void register_service_commands(commands::CommandTable& table, const ServiceConfig& service);

}  // namespace corvane::host

#pragma once
#include "account/account_service.h"
#include "host/app_state.h"
#include "host/platform/platform.h"
#include "studio/document/commands/command_table.h"
#include "webview/website.h"

namespace corvane::host {

// How a program that can go online registers the account, request-relay, website-view and update
// commands (register_online_commands); a program made without the online parts passes none.
using OnlineCommands = void (*)(commands::CommandTable& table, AppState& state, Platform& platform);

// The account, request-relay, website-view and update commands.
//
// A build without a web service (local mode), or a program without the online parts, has nothing to
// reach: each reads its arguments as usual and answers "This build of Corvane has no online
// service."; sign_out, cancel_sign_in, web_bounds and web_hide, which never fail, answer null.
//
// With a service and `online`, that registers them: the stored session is loaded (silently) and the
// commands talk to the service.
void register_service_commands(commands::CommandTable& table, AppState& state, Platform& platform,
                               OnlineCommands online);

// The arguments the local and the online commands read alike.
webview::Bounds read_bounds(const commands::Args& args);
account::ApiRequest read_api_request(const commands::Args& args);

}  // namespace corvane::host

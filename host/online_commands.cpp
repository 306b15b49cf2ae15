/*
 * Registers the commands of an online build: the account commands (sign-in, session, API requests)
 * and the website-view commands. Each is a thin lambda over the OnlineServices built once in
 * register_online_commands and kept in state.online. Results pass through null_or or outcome_of,
 * which turn a CommandError into the command's error and anything else into its JSON answer.
 */
#include "host/online_commands.h"

#include "account/account_service.h"
#include "account/sign_in.h"
#include "host/app_identity.h"
#include "host/files/project_files.h"
#include "host/online_services.h"
#include "host/service_commands.h"
#include "studio/document/model/base64.h"

namespace corvane::host {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;

// An absent error answers JSON null, the reply of commands that only act.
CommandOutcome null_or(const std::optional<CommandError>& error) {
  if (error) return *error;
  return Json(nullptr);
}

// Outcome<T> holds either a CommandError or a T; the T is moved into the JSON answer.
template <typename T>
CommandOutcome outcome_of(account::Outcome<T> outcome) {
  if (auto* error = std::get_if<CommandError>(&outcome)) return *error;
  return Json(std::move(std::get<T>(outcome)));
}

void register_account_commands(commands::CommandTable& table, AppState& state, Platform& platform, OnlineServices& online) {
  table.add("sign_in", [&state, &platform, &online](const Args&) -> CommandOutcome {
    // The context is built at each call from references, so sign_in works on the live account,
    // opener, views and the shared sign_in_generation.
    account::SignInContext context{online.account, platform.opener, platform.views, platform.random,
                                   state.sign_in_generation, kVersion};
    return outcome_of(account::sign_in(context));
  });
  table.add("cancel_sign_in", [&state](const Args&) -> CommandOutcome {
    // Works on the same state.sign_in_generation that the sign_in context carries.
    account::cancel_sign_in(state.sign_in_generation);
    return Json(nullptr);
  });
  table.add("sign_out", [&online](const Args&) -> CommandOutcome {
    // Both the account and the website view are told, in that order.
    online.account.sign_out();
    online.website.signed_out();
    return Json(nullptr);
  });
  table.add("me", [&online](const Args&) -> CommandOutcome { return outcome_of(online.account.me()); });
  table.add("api_request", [&online](const Args& args) -> CommandOutcome {
    return outcome_of(online.account.api_request(read_api_request(args)));
  });
}

void register_website_commands(commands::CommandTable& table, AppState& state, OnlineServices& online) {
  table.add("open_web", [&online](const Args& args) -> CommandOutcome {
    return null_or(online.website.open_in_browser(args.text("page")));
  });
  table.add("web_open", [&online](const Args& args) -> CommandOutcome {
    const auto path = args.text_or_null("path");
    return null_or(online.website.open(path, read_bounds(args)));
  });
  table.add("web_bounds", [&online](const Args& args) -> CommandOutcome {
    online.website.place(read_bounds(args));
    return Json(nullptr);
  });
  table.add("web_hide", [&online](const Args&) -> CommandOutcome {
    online.website.hide();
    return Json(nullptr);
  });
  table.add("web_action", [&online](const Args& args) -> CommandOutcome {
    return null_or(online.website.action(args.text("action")));
  });
  table.add("web_open_file", [&state, &online](const Args& args) -> CommandOutcome {
    const std::string path = args.text("path");
    // Only files already listed in session_files may be handed over, such as downloads recorded by
    // DownloadFolder::saved. Any other path answers not_found without being read.
    if (!state.session_files.with([&](const std::set<std::string>& files) { return files.contains(path); }))
      return CommandError{"not_found", "Open that file with File > Open."};
    // read_project still applies its extension, size and shape checks. The view then gets the bare
    // file name and the bytes as Base64.
    auto bytes = read_project(path);
    if (auto* error = std::get_if<CommandError>(&bytes)) return *error;
    return Json(online.website.hand_off({std::filesystem::path(path).filename().string(),
                                         model::base64_encode(std::get<std::string>(bytes))}));
  });
}

}  // namespace

void register_online_commands(commands::CommandTable& table, AppState& state, Platform& platform) {
  // The stored session goes into state.session first, because the account service built next is
  // given state.session.
  state.session.tokens = account::load_stored_session(platform.credentials);
  state.online = std::make_shared<OnlineServices>(state, platform);
  register_account_commands(table, state, platform, *state.online);
  register_website_commands(table, state, *state.online);
  register_update_commands(table, state, platform, *state.online);
}

}  // namespace corvane::host

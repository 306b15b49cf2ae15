/*
 * Registers the account, request-relay, website-view and update commands either as local answers
 * or through the program's online registrar, and holds the argument readers that both kinds share.
 * register_service_commands picks the local set when the service is in local mode or no registrar
 * was passed; otherwise it hands the table to the registrar and adds nothing itself. Each local
 * handler runs its command's argument reader before it answers, so argument checking happens the
 * same way whether or not the command can do anything.
 */
#include "host/service_commands.h"

namespace corvane::host {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;

// Every unavailable entry below returns this one value, so they all fail with the same code and
// text.
const CommandError kNoService{"io", "This build of Corvane has no online service."};

void register_local_mode(commands::CommandTable& table) {
  // Each entry reads its arguments first, so a malformed call fails the same way in every build.
  const auto unavailable = [](auto read) {
    return [read](const Args& args) -> CommandOutcome {
      read(args);
      return kNoService;
    };
  };
  const auto answers_null = [](auto read) {
    return [read](const Args& args) -> CommandOutcome {
      read(args);
      return Json(nullptr);
    };
  };
  // The reader for commands that take no arguments; it checks nothing.
  const auto nothing = [](const Args&) {};

  table.add("sign_in", unavailable(nothing));
  table.add("cancel_sign_in", answers_null(nothing));
  table.add("sign_out", answers_null(nothing));
  table.add("me", unavailable(nothing));
  // read_api_request is passed as the reader; the request it builds is thrown away.
  table.add("api_request", unavailable(read_api_request));
  table.add("open_web", unavailable([](const Args& args) { args.text("page"); }));
  table.add("web_open", unavailable([](const Args& args) {
    args.text_or_null("path");
    // web_open takes an optional path (text or null) as well as a bounds object.
    read_bounds(args);
  }));
  table.add("web_bounds", answers_null(read_bounds));
  table.add("web_hide", answers_null(nothing));
  table.add("web_action", unavailable([](const Args& args) { args.text("action"); }));
  table.add("web_open_file", unavailable([](const Args& args) { args.text("path"); }));
  table.add("update_check", unavailable(nothing));
  table.add("update_install", unavailable(nothing));
  table.add("update_state", unavailable(nothing));
}

}  // namespace

webview::Bounds read_bounds(const Args& args) {
  // The nested object is wrapped in its own Args named "bounds", so its numbers are read with the
  // same accessors as top-level arguments.
  const Args bounds("bounds", args.object("bounds"));
  return {bounds.number("x"), bounds.number("y"), bounds.number("width"), bounds.number("height")};
}

account::ApiRequest read_api_request(const Args& args) {
  const Args request("api_request", args.object("request"));
  return {request.text("method"), request.text("path"), request.text_or_null("contentType"), request.text_or_null("body")};
}

void register_service_commands(commands::CommandTable& table, AppState& state, Platform& platform,
                               OnlineCommands online) {
  // Local mode wins even when a registrar exists, and a missing registrar means local mode even
  // when a service is configured.
  if (state.service.local_mode() || online == nullptr) {
    register_local_mode(table);
    return;
  }
  online(table, state, platform);
}

}  // namespace corvane::host

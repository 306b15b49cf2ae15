/*
 * Provides the service's host name and the app_info command.
 */
#include "host/app_commands.h"

#include "host/app_identity.h"

namespace corvane::host {

std::string ServiceConfig::server_name() const {
  std::string_view rest = api_base;
  if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  return std::string(rest);
}

void register_app_commands(commands::CommandTable& table, const ServiceConfig& service, std::function<bool()> signed_in) {
  // The host name is worked out once, at registration; signed_in is called on every command.
  table.add("app_info", [server = service.server_name(), signed_in = std::move(signed_in)](const commands::Args&) -> commands::CommandOutcome {
    return Json{{"version", kVersion}, {"server", server}, {"signedIn", signed_in()}};
  });
}

}  // namespace corvane::host

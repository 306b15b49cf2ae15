/*
 * Checks an address before the host opens it in the browser: url is resolved against the service
 * base with the account parsing helpers, then it must share the service's origin, carry no
 * credentials and have a decoded path outside /api.
 */
#include "host/files/web_address.h"

#include <optional>

#include "account/service_base.h"
#include "host/files/path_rules.h"

namespace corvane::host {

std::variant<std::string, commands::CommandError> own_page_address(std::string_view base, std::string_view url) {
  const commands::CommandError unknown{"invalid", "Unknown page."};
  const commands::CommandError not_ours{"invalid", "Corvane opens its own pages only."};
  const auto service = base.empty() ? std::nullopt : account::address_parts(base);
  // Without a usable base the url is only parsed, so a malformed one still answers "Unknown page."
  // rather than the not-ours error.
  const auto resolved = service ? account::service_address(base, url) : std::optional<std::string>(url);
  const auto address = resolved ? account::address_parts(*resolved) : std::nullopt;
  if (!address) return unknown;

  if (!service || address->has_credentials || address->origin != service->origin) return not_ours;
  // Judged as the server will read it: decoded and in any letter case.
  if (!address->decoded_path) return unknown;
  const std::string path = ascii_lower(*address->decoded_path);
  if (path.starts_with("/api/") || path == "/api") return not_ours;
  return address->written;
}

}  // namespace corvane::host

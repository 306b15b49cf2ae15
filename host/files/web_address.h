#pragma once
// Which addresses the host opens in the system browser: pages of its own web service only.
#include <string>
#include <string_view>
#include <variant>

#include "studio/document/commands/command_table.h"

namespace corvane::host {

// Resolves url (absolute, or a path such as "/help") against the service's base address. The
// answer is the parsed address written out again, never the text as given; or the CommandError:
// "Unknown page." when it does not resolve, "Corvane opens its own pages only." when it is not on
// the service (scheme, host and port), carries a user name or password, or is an API address.
std::variant<std::string, commands::CommandError> own_page_address(std::string_view base, std::string_view url);

}  // namespace corvane::host

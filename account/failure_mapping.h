#pragma once
// How a failed answer of the web service becomes the CommandError a user sees.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "account/service_client.h"
#include "studio/document/commands/command_table.h"

namespace corvane::account {

// A Retry-After header as whole seconds: visible ASCII only, an optional "+", decimal digits, no
// overflow. Anything else counts as absent.
std::optional<std::int64_t> read_retry_after(std::optional<std::string_view> header);

// The CommandError of an answer whose status is not a success, with the status always set.
commands::CommandError map_failed_answer(const HttpAnswer& answer);

inline bool is_success(int status) { return status >= 200 && status < 300; }

}  // namespace corvane::account

/*
 * Turns a failed service answer into the CommandError shown to the user: the status picks kind and
 * message. The service's own "message" text, or else its "error" text, cut by first_characters to
 * 300, replaces the default only for 403, 426 and the catch-all branch. read_retry_after reads the
 * Retry-After header for 429 answers.
 */
#include "account/failure_mapping.h"

#include <algorithm>
#include <limits>

#include "studio/document/json.h"
#include "studio/document/model/text_util.h"
#include "studio/document/json_text.h"

namespace corvane::account {
namespace {

// A longer wait is cut to one hour.
constexpr std::int64_t kLongestRetryAfter = 3'600;
// Used when the header is absent or unreadable.
constexpr std::int64_t kRetryAfterWhenAbsent = 10;

// A body that is not an object (an unparseable one among them) or a member that is not a string
// gives nothing.
std::optional<std::string> text_member(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::optional<std::int64_t> read_retry_after(std::optional<std::string_view> header) {
  if (!header) return std::nullopt;
  std::string_view text = *header;
  // Spaces, control characters and bytes above 126 reject the whole header, so " 5" counts as
  // absent.
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c > 32 && c < 127; })) return std::nullopt;
  // Only one "+" goes; "+" alone is then empty and "++5" fails the digit check.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // The check comes before multiplying: "9223372036854775807" passes, with 922337203685477580
    // equal to (max - 7) / 10, but a final 8 exceeds (max - 8) / 10 and gives nothing.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

commands::CommandError map_failed_answer(const HttpAnswer& answer) {
  const Json body = read_json_text(answer.body).value;
  std::optional<std::string> server_message = text_member(body, "message");
  if (!server_message) server_message = text_member(body, "error");
  if (server_message) server_message = std::string(model::first_characters(*server_message, 300));

  commands::CommandError error;
  error.status = answer.status;
  const int status = answer.status;
  // The server's text is ignored for 401.
  if (status == 401) {
    error.kind = "unauthorized";
    error.message = "Your session has ended. Sign in again.";
  } else if (status == 403) {
    error.kind = "forbidden";
    error.message = server_message.value_or("Corvane does not allow that request.");
  } else if (status == 426) {
    error.kind = "update_required";
    error.message = server_message.value_or("This version of Corvane is no longer supported. Update to continue.");
    // Read only for 426 and cut to 20 by first_characters.
    if (auto minimum = text_member(body, "minimumVersion"))
      error.minimumVersion = std::string(model::first_characters(*minimum, 20));
  } else if (status == 429) {
    error.kind = "rate_limited";
    error.message = "You're going a little fast. Wait a moment and try again.";
    const auto wait = read_retry_after(answer.retry_after ? std::optional<std::string_view>(*answer.retry_after)
                                                          : std::nullopt);
    // "7200" becomes 3600, "0" stays 0, and an absent or broken header gives 10.
    error.retryAfter = wait ? std::min(*wait, kLongestRetryAfter) : kRetryAfterWhenAbsent;
  } else if (status == 503) {
    error.kind = "server";
    error.message = "Corvane is temporarily unavailable. Try again in a few minutes.";
  } else if (status >= 500 && status < 600) {
    error.kind = "server";
    error.message = "Something went wrong on our side. Try again.";
  } else {
    error.kind = "invalid";
    error.message = server_message.value_or("The request was not accepted.");
  }
  return error;
}

}  // namespace corvane::account

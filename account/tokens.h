#pragma once
// The session's tokens and the token endpoint's answer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "studio/document/json.h"

namespace corvane::account {

// The session: stored as the compact JSON {"access":..,"refresh":..,"access_exp":..}.
struct Tokens {
  std::string access;
  std::string refresh;
  std::uint64_t access_exp = 0;  // whole seconds since 1970-01-01 UTC
  bool operator==(const Tokens&) const = default;
};

std::string to_secret(const Tokens& tokens);
// Nothing unless the text is a JSON object with the three keys of the right types.
std::optional<Tokens> tokens_from_secret(std::string_view secret);

// The token endpoint's answer; unknown keys are ignored.
struct TokenAnswer {
  std::string access_token;
  std::string refresh_token;
  std::uint64_t expires_in = 0;
};
std::optional<TokenAnswer> read_token_answer(const Json& answer);

// The session a token answer gives at `now_seconds`.
Tokens tokens_from_answer(const TokenAnswer& answer, std::uint64_t now_seconds);

}  // namespace corvane::account

/*
 * Converts session tokens to and from their stored JSON text, and reads the token endpoint's
 * answer. to_secret writes the keys access, refresh and access_exp, and tokens_from_secret reads
 * the same three keys back. read_token_answer checks access_token, refresh_token and expires_in.
 * tokens_from_answer turns the relative lifetime into an absolute expiry by adding the caller's
 * current time. Each reader gives nothing when any key is missing or has the wrong JSON type.
 */
#include "account/tokens.h"
#include "studio/document/json_text.h"

namespace corvane::account {
namespace {

std::optional<std::string> text_member(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Accepts only a non-negative JSON integer. Unsigned values pass as they are, signed ones are
// checked for sign, and floats such as 3600.0 are refused.
std::optional<std::uint64_t> unsigned_member(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  if (found->is_number_unsigned()) return found->get<std::uint64_t>();
  const auto value = found->get<std::int64_t>();
  if (value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

}  // namespace

std::string to_secret(const Tokens& tokens) {
  return Json{{"access", tokens.access}, {"refresh", tokens.refresh}, {"access_exp", tokens.access_exp}}.dump();
}

std::optional<Tokens> tokens_from_secret(std::string_view secret) {
  // A result that isn't an object, whatever read_json_text made of the text, is turned into
  // nothing by the check below.
  const Json parsed = read_json_text(secret).value;
  if (!parsed.is_object()) return std::nullopt;
  auto access = text_member(parsed, "access");
  auto refresh = text_member(parsed, "refresh");
  const auto expiry = unsigned_member(parsed, "access_exp");
  if (!access || !refresh || !expiry) return std::nullopt;
  return Tokens{std::move(*access), std::move(*refresh), *expiry};
}

std::optional<TokenAnswer> read_token_answer(const Json& answer) {
  if (!answer.is_object()) return std::nullopt;
  auto access = text_member(answer, "access_token");
  auto refresh = text_member(answer, "refresh_token");
  const auto expires = unsigned_member(answer, "expires_in");
  if (!access || !refresh || !expires) return std::nullopt;
  return TokenAnswer{std::move(*access), std::move(*refresh), *expires};
}

Tokens tokens_from_answer(const TokenAnswer& answer, std::uint64_t now_seconds) {
  // Expiry is the current time plus the lifetime. For example, now 1,700,000,000 with expires_in
  // 3600 gives access_exp 1,700,003,600.
  return Tokens{answer.access_token, answer.refresh_token, now_seconds + answer.expires_in};
}

}  // namespace corvane::account

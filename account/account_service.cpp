/*
 * Carries every signed-in request to the web service with one access token kept in the shared
 * Session, whose mutex guards it. authorised gets a token from usable_token, which returns the
 * current one or calls refresh while still holding the lock, so a second caller waits and then
 * reuses the new pair instead of refreshing again. A 400 or 401 from the refresh, or a second 401
 * on a retried request, clears the session in memory and in the credential store. me, api_request
 * and web_session_path build on authorised; start_session and sign_out change the session under
 * the same lock.
 */
#include "account/account_service.h"

#include "account/failure_mapping.h"
#include "studio/document/model/base64.h"
#include "studio/document/json_text.h"

namespace corvane::account {
namespace {

// A token with access_exp 1000 is kept up to second 939 (999 < 1000) and renewed from second 940
// on, when 1000 < 1000 no longer holds.
constexpr std::uint64_t kRefreshMargin = 60;  // seconds before expiry a token is renewed
// Set only on the logout request in sign_out.
constexpr std::chrono::milliseconds kLogoutLimit{10'000};

commands::CommandError session_ended() {
  return commands::CommandError{"unauthorized", "Your session has ended. Sign in again.", 401};
}

HttpRequest json_post(std::string path, const Json& body) {
  HttpRequest request;
  request.method = "POST";
  request.path = std::move(path);
  request.body = body.dump();
  request.content_type = "application/json";
  return request;
}

}  // namespace

// Does not look at the status, so callers check is_success first; an unparseable body becomes a
// "server" error that carries the answer's status.
Outcome<Json> read_json_answer(const HttpAnswer& answer) {
  Json parsed = read_json_text(answer.body).value;
  if (parsed.is_discarded())
    return commands::CommandError{"server", "The server sent an unexpected answer.", answer.status};
  return parsed;
}

AccountService::AccountService(ClientSettings settings, Session& session, host::CredentialStore& store,
                               host::Clock& clock)
    : client_(std::move(settings)), session_(session), store_(store), clock_(clock) {}

std::uint64_t AccountService::now_seconds() const {
  const auto ms = clock_.now_ms();
  // A clock at or before zero gives 0; 1 999 ms gives 1, since the division truncates.
  return ms > 0 ? static_cast<std::uint64_t>(ms / 1000) : 0;
}

Outcome<std::string> AccountService::usable_token(const std::optional<std::string>& refused) {
  std::lock_guard lock(session_.mutex);
  auto& tokens = session_.tokens;
  // Without tokens no request is sent at all.
  if (!tokens) return session_ended();
  if (refused) {
    // When the current token differs from the refused one, someone refreshed already; when it is
    // the same, refresh follows whatever its expiry.
    if (tokens->access != *refused) return tokens->access;  // another request refreshed meanwhile
  } else if (now_seconds() + kRefreshMargin < tokens->access_exp) {
    return tokens->access;
  }
  return refresh(tokens);
}

// Runs with the session lock held, so concurrent requests wait here and then see the result.
Outcome<std::string> AccountService::refresh(std::optional<Tokens>& tokens) {
  // A transport failure is passed on below with the tokens left as they were.
  const auto outcome =
      client_.send(json_post("/api/desktop/token", Json{{"grant_type", "refresh_token"}, {"refresh_token", tokens->refresh}}));
  if (const auto* error = std::get_if<commands::CommandError>(&outcome)) return *error;
  const auto& answer = std::get<HttpAnswer>(outcome);
  // The refresh token is no longer accepted, so both copies go and later calls fail fast at the
  // missing-tokens check.
  if (answer.status == 400 || answer.status == 401) {
    tokens.reset();
    erase_stored_session(store_);
    return session_ended();
  }
  // Any other failure, such as 429 or 503, keeps the tokens for a later attempt.
  if (!is_success(answer.status)) return map_failed_answer(answer);
  const auto parsed = read_json_answer(answer);
  const auto token_answer = std::holds_alternative<Json>(parsed) ? read_token_answer(std::get<Json>(parsed)) : std::nullopt;
  if (!token_answer) return commands::CommandError{"server", "The server sent an unexpected answer.", answer.status};

  // The service may already have revoked the old refresh token, so the new pair is kept in memory
  // even when the keyring refuses it; the storage failure is reported to this request only.
  tokens = tokens_from_answer(*token_answer, now_seconds());
  // Storage errors reach this caller even though memory already holds the new pair.
  if (auto stored = store_session(store_, *tokens)) return *stored;
  return tokens->access;
}

void AccountService::end_session_if_current(const std::string& access) {
  std::lock_guard lock(session_.mutex);
  // A different token means the session was refreshed or restarted since the 401, so it stays.
  if (!session_.tokens || session_.tokens->access != access) return;
  session_.tokens.reset();
  erase_stored_session(store_);
}

HttpOutcome AccountService::authorised(HttpRequest request) {
  auto token = usable_token(std::nullopt);
  if (auto* error = std::get_if<commands::CommandError>(&token)) return *error;
  request.bearer = std::get<std::string>(token);
  auto outcome = client_.send(request);
  const auto* answer = std::get_if<HttpAnswer>(&outcome);
  // Only a 401 leads to a retry; other statuses and transport errors go back unchanged.
  if (answer == nullptr || answer->status != 401) return outcome;

  // Passing the refused token makes usable_token refresh only when nobody else has.
  token = usable_token(request.bearer);
  if (auto* error = std::get_if<commands::CommandError>(&token)) return *error;
  request.bearer = std::get<std::string>(token);
  outcome = client_.send(request);
  answer = std::get_if<HttpAnswer>(&outcome);
  if (answer == nullptr || answer->status != 401) return outcome;
  end_session_if_current(*request.bearer);
  return session_ended();
}

Outcome<Json> AccountService::me() {
  auto outcome = authorised(HttpRequest{"GET", "/api/desktop/me"});
  if (auto* error = std::get_if<commands::CommandError>(&outcome)) return *error;
  const auto& answer = std::get<HttpAnswer>(outcome);
  if (!is_success(answer.status)) return map_failed_answer(answer);
  return read_json_answer(answer);
}

Outcome<Json> AccountService::api_request(const ApiRequest& relayed) {
  if (relayed.method != "POST" || relayed.path != "/api/export")
    return commands::CommandError{"forbidden", "Corvane does not send that request."};
  // The limit is inclusive: exactly 5 MiB is sent, one byte more is refused.
  if (relayed.body && relayed.body->size() > kLargestRelayedBody)
    return commands::CommandError{"invalid", "This design is too large to send."};

  HttpRequest request;
  request.method = "POST";
  request.path = "/api/export";
  request.body = relayed.body.value_or("");
  // Any other or missing content type leaves the request without one.
  if (relayed.content_type && relayed.content_type->starts_with("application/json")) request.content_type = relayed.content_type;
  auto outcome = authorised(std::move(request));
  if (auto* error = std::get_if<commands::CommandError>(&outcome)) return *error;
  const auto& answer = std::get<HttpAnswer>(outcome);
  // Only 426 becomes an error; any other status, 500 included, goes back to the studio as data.
  if (answer.status == 426) return map_failed_answer(answer);
  return Json{{"status", answer.status},
              {"contentType", answer.content_type ? Json(*answer.content_type) : Json(nullptr)},
              {"body", model::base64_encode(answer.body)},
              {"base64", true}};
}

std::optional<std::string> AccountService::web_session_path(const std::string& next) {
  if (!session_.signed_in()) return std::nullopt;
  const auto outcome = authorised(json_post("/api/desktop/web-session", Json{{"next", next}}));
  const auto* answer = std::get_if<HttpAnswer>(&outcome);
  if (answer == nullptr || !is_success(answer->status)) return std::nullopt;
  const Json parsed = read_json_text(answer->body).value;
  if (!parsed.is_object() || !parsed.contains("path") || !parsed["path"].is_string()) return std::nullopt;
  return parsed["path"].get<std::string>();
}

// Storing comes first, so a failed store leaves the previous session in memory.
std::optional<commands::CommandError> AccountService::start_session(const Tokens& tokens) {
  std::lock_guard lock(session_.mutex);
  if (auto error = store_session(store_, tokens)) return error;
  session_.tokens = tokens;
  return std::nullopt;
}

bool AccountService::sign_out() {
  std::optional<Tokens> ended;
  {
    std::lock_guard lock(session_.mutex);
    // Taking the tokens out under the lock stops other requests from using them while the logout
    // is sent.
    ended = std::exchange(session_.tokens, std::nullopt);
    erase_stored_session(store_);
  }
  // No session means no logout request.
  if (!ended) return false;
  auto request = json_post("/api/desktop/logout", Json{{"refresh_token", ended->refresh}});
  request.time_limit = kLogoutLimit;
  (void)client_.send(request);
  return true;
}

}  // namespace corvane::account

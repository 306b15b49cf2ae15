#pragma once
// The signed-in conversation with the web service: authorised requests with a single-flight token
// refresh, the account record, the relayed export request, the web session and signing out.
#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "account/service_client.h"
#include "account/session.h"
#include "studio/document/commands/command_table.h"
#include "host/platform/platform.h"

namespace corvane::account {

// The studio's one relayed request and its answer (body as standard Base64).
struct ApiRequest {
  std::string method;
  std::string path;
  std::optional<std::string> content_type;
  std::optional<std::string> body;
};

inline constexpr std::size_t kLargestRelayedBody = 5 * 1024 * 1024;

template <typename T>
using Outcome = std::variant<T, commands::CommandError>;

class AccountService {
 public:
  // The borrowed session, store and clock must outlive the service.
  AccountService(ClientSettings settings, Session& session, host::CredentialStore& store, host::Clock& clock);

  const ServiceClient& client() const { return client_; }
  Session& session() { return session_; }

  // Sends `request` with the session's access token, refreshing it first when it expires within a
  // minute, and once more after a 401 with a refreshed token. A second 401 ends the session.
  HttpOutcome authorised(HttpRequest request);

  // GET /api/desktop/me, its JSON passed through unchanged.
  Outcome<Json> me();

  // POST /api/export only, at most kLargestRelayedBody bytes. Every answer but 426 comes back as
  // {status, contentType, body (Base64), base64: true}.
  Outcome<Json> api_request(const ApiRequest& request);

  // The site path that signs the website view in and leads to `next`; nothing when there is no
  // session or the service did not give one.
  std::optional<std::string> web_session_path(const std::string& next);

  // Stores a new session, then keeps it in memory; the "storage" error leaves the old one in place.
  std::optional<commands::CommandError> start_session(const Tokens& tokens);

  // Empties the session and deletes the stored entry at once, then tells the service (at most 10
  // seconds, outside the session lock, answer and failure ignored). True when there was a session.
  bool sign_out();

  std::uint64_t now_seconds() const;

 private:
  // The access token to send: the current one, or a refreshed one when it expires within a minute
  // or (with `refused`) when that very token was just refused. Holds the session lock throughout.
  Outcome<std::string> usable_token(const std::optional<std::string>& refused);
  Outcome<std::string> refresh(std::optional<Tokens>& tokens);
  void end_session_if_current(const std::string& access);

  ServiceClient client_;
  Session& session_;
  host::CredentialStore& store_;
  host::Clock& clock_;
};

// The JSON of a success answer, or "server", "The server sent an unexpected answer.".
Outcome<Json> read_json_answer(const HttpAnswer& answer);

}  // namespace corvane::account

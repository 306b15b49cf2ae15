#pragma once
// The one HTTP client of the run: every conversation with the web service goes through it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "studio/document/commands/command_table.h"

namespace corvane::account {

struct ClientSettings {
  std::string base;     // the service's base address
  std::string version;  // the application's version, for the user agent and the client header
  std::chrono::milliseconds connect_limit{10'000};
  // Every request ends after this long, so a stalled server never holds a command.
  std::chrono::milliseconds request_limit{120'000};
  std::size_t answer_cap = 64 * 1024 * 1024;
};

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string path;            // resolved against the base address
  std::optional<std::string> body;
  std::optional<std::string> content_type;  // sent only with a body
  std::optional<std::string> bearer;        // the access token
  std::optional<std::chrono::milliseconds> time_limit;  // shorter than the client's own limit
  std::optional<std::size_t> answer_cap;                // instead of the client's own cap
  // Told once when the answer body begins (with its announced length, if any), then of every piece.
  std::function<void(std::optional<std::uint64_t> length)> on_body_start;
  std::function<void(std::size_t length)> on_body_piece;
};

struct HttpAnswer {
  int status = 0;
  std::string body;
  std::optional<std::string> content_type;
  std::optional<std::string> retry_after;  // the header's raw text
};

// An answer, or the CommandError of a request that got none ("network"), whose body was over the
// cap ("server", with the status) or whose address does not resolve.
using HttpOutcome = std::variant<HttpAnswer, commands::CommandError>;

class ServiceClient {
 public:
  explicit ServiceClient(ClientSettings settings);
  // Sends one request. Redirects are never followed, so a bearer token only ever reaches the
  // service's own address. Safe to call from several threads at once.
  HttpOutcome send(const HttpRequest& request) const;
  const ClientSettings& settings() const { return settings_; }
  std::string user_agent() const;

 private:
  ClientSettings settings_;
};

}  // namespace corvane::account

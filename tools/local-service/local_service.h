#pragma once
// A small stand-in for Corvane's web service, on 127.0.0.1 only: the sign-in pages and tokens, the
// account, logout, the web session, the export, an update manifest and a few site pages. Tests start
// it in-process and script single endpoints to fail in the ways real servers do.
//
// The site signs a browser in the way the desktop's web session relies on: /api/desktop/web-session
// gives a one-time ticket, /auth/desktop trades it for a session cookie and leads on to `next`, and
// /app shows the signed-in page only with that cookie (without it, the site's sign-in page).
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvane::local_service {

// A scripted answer for one path, used instead of the endpoint's own behaviour.
struct Scripted {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::optional<std::string> retry_after;
  std::optional<std::string> location;  // a redirect's target
  std::chrono::milliseconds stall{0};  // wait this long (or until the service stops) before answering
  std::size_t oversized = 0;           // when set, a body of this many bytes instead of `body`
  int times = -1;                      // how many requests it answers; -1: all of them
};

// What the service saw, for the tests to check.
struct Observed {
  int refreshes = 0;
  int logouts = 0;
  int exports = 0;
  int me_requests = 0;
  std::string last_challenge;
  std::string last_export_body;
  std::string last_export_content_type;
  std::string last_user_agent;
  std::string last_client_header;
  std::string last_device;
  std::vector<std::string> update_requests;  // paths of the manifest requests
  int web_session_requests = 0;
  std::vector<std::string> signed_in_pages;  // site pages served to a signed-in web session
};

class LocalService {
 public:
  LocalService();
  ~LocalService();
  LocalService(const LocalService&) = delete;
  LocalService& operator=(const LocalService&) = delete;

  // Starts listening on 127.0.0.1 (port 0: the system's choice); false when it could not.
  bool start(std::uint16_t port = 0);
  void stop();
  std::uint16_t port() const;
  std::string base() const;  // "http://127.0.0.1:<port>"

  void script(const std::string& path, Scripted answer);
  // Seconds the next issued access tokens live.
  void set_token_lifetime(std::int64_t seconds);
  // The authorize page sends the browser back with error=access_denied (and a code, too).
  void set_declines(bool declines);
  // The manifest the update endpoint answers (nothing: 204, no update), and artifact bytes it names.
  void set_update(std::optional<std::string> manifest, std::string artifact_path = {}, std::string artifact = {});
  Observed observed() const;
  // Makes every issued access token unknown, as if the service had restarted its sessions.
  void forget_access_tokens();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace corvane::local_service

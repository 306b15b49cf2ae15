#include "tools/local-service/local_service.h"

#include <httplib.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <condition_variable>
#include <set>
#include <string_view>
#include <thread>

#include "studio/document/json.h"

namespace corvane::local_service {
namespace {

// sodium_base64_encoded_len counts room for a terminating NUL, so the buffer is one byte longer
// than the text; resizing at the first NUL trims it. Example: 32 bytes need 44 bytes of buffer and
// give 43 characters.
std::string url_safe_base64(const unsigned char* bytes, std::size_t length) {
  std::string text(sodium_base64_encoded_len(length, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  text.resize(text.find('\0'));
  return text;
}

// 43 URL-safe characters, the shape of the service's codes and tokens.
std::string random_token() {
  // 32 random bytes encode to exactly 43 characters, which matches the challenge length that the
  // authorize route demands.
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return url_safe_base64(bytes.data(), bytes.size());
}

// SHA-256 of the verifier, encoded as URL-safe base64 without padding: a 32-byte digest becomes 43
// characters. The token route compares this with the challenge stored at authorize time.
std::string s256(const std::string& verifier) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size());
  return url_safe_base64(digest.data(), digest.size());
}

// Title and body go in exactly as given; the only callers pass string literals.
std::string page(const std::string& title, const std::string& body) {
  return "<!doctype html><meta charset=utf-8><title>" + title + "</title><body>" + body + "</body>";
}

// Returns void, so route lambdas can end with `return json_answer(...)`.
void json_answer(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

std::string bearer_of(const httplib::Request& request) {
  const std::string header = request.get_header_value("Authorization");
  // Only the exact prefix "Bearer " counts. Any other header, or no header, gives an empty string,
  // and that never matches an issued token because those are 43 characters long.
  return header.starts_with("Bearer ") ? header.substr(7) : std::string();
}

// Names ending in ".svg" in any letter case are served a drawing, every other name a program's bytes.
bool is_drawing_name(std::string_view name) {
  // Names shorter than ".svg" cannot match. Example: "plan.SVG" lowers its last four bytes to
  // ".svg" and matches.
  if (name.size() < 4) return false;
  std::string ending(name.substr(name.size() - 4));
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".svg";
}

// The value of the site's session cookie; empty when the browser sent none.
std::string web_session_of(const httplib::Request& request) {
  constexpr std::string_view kName = "corvane_session=";
  const std::string cookies = request.get_header_value("Cookie");
  // Walks the header one ';'-separated pair at a time. When no ';' follows, find returns npos and
  // min clamps end to the header's size, so start moves past the end and the loop stops. Example:
  // "a=1; corvane_session=XYZ" drops the leading space of the second pair and gives "XYZ".
  for (std::size_t start = 0; start < cookies.size();) {
    const std::size_t end = std::min(cookies.find(';', start), cookies.size());
    std::string_view cookie = std::string_view(cookies).substr(start, end - start);
    while (cookie.starts_with(' ')) cookie.remove_prefix(1);
    // The first matching cookie wins.
    if (cookie.starts_with(kName)) return std::string(cookie.substr(kName.size()));
    start = end + 1;
  }
  return {};
}

}  // namespace

struct LocalService::State {
  httplib::Server server;
  std::thread thread;
  // Zero until start() has bound a socket.
  std::uint16_t port = 0;

  // Guards every member below it; it is mutable so that the const observed() can lock it.
  mutable std::mutex mutex;
  // Together with `stopped`, lets stop() cut short a scripted stall that is waiting on this
  // condition.
  std::condition_variable stopping;
  bool stopped = false;
  // Keyed by the request's path, which httplib gives without the query string.
  std::map<std::string, Scripted> scripts;
  // Only reported as expires_in in each issued pair. An access token stays in access_tokens until
  // forget_access_tokens clears the set.
  std::int64_t token_lifetime = 3600;
  bool declines = false;
  std::optional<std::string> manifest;
  // artifact_path is compared with the whole request path, not with the captured part of the
  // route.
  std::string artifact_path, artifact;
  Observed observed;

  // Recorded at authorize time so the token exchange can check the verifier and the redirect_uri
  // against it.
  struct Grant {
    std::string challenge, redirect;
  };
  std::map<std::string, Grant> codes;       // issued, not yet exchanged
  std::set<std::string> access_tokens, refresh_tokens;
  std::set<std::string> web_tickets;   // issued for the web session, good once
  std::set<std::string> web_sessions;  // cookie values of signed-in browsers

  // The caller holds the mutex. Earlier access tokens are not removed, so they stay accepted
  // alongside the new one.
  Json issue_pair() {
    const std::string access = random_token(), refresh = random_token();
    access_tokens.insert(access);
    refresh_tokens.insert(refresh);
    return Json{{"access_token", access}, {"refresh_token", refresh}, {"expires_in", token_lifetime}};
  }

  // Answers from the script for this path, if one applies. Runs before the routes (and before a
  // request body is read, so scripts never look at bodies).
  bool scripted(const httplib::Request& request, httplib::Response& response) {
    // The answer is copied under the lock so that the response can be built after the lock is
    // released.
    Scripted answer;
    {
      std::unique_lock lock(mutex);
      const auto found = scripts.find(request.path);
      // times == 0 means the script is used up and the real route answers. A negative count is
      // never decremented, so with -1 the script answers forever.
      if (found == scripts.end() || found->second.times == 0) return false;
      answer = found->second;
      // Example: with times = 2, the first two requests get the script and the third reaches the
      // route.
      if (found->second.times > 0) --found->second.times;
      // wait_for releases the mutex while it stalls, so other requests and the setters keep
      // working. stop() sets stopped and notifies, which ends the wait early.
      if (answer.stall.count() > 0) stopping.wait_for(lock, answer.stall, [this] { return stopped; });
    }
    response.status = answer.status;
    if (answer.retry_after) response.set_header("Retry-After", *answer.retry_after);
    if (answer.location) response.set_header("Location", *answer.location);
    // When oversized is set, the body becomes that many 'x' bytes, still sent with the scripted
    // content_type.
    response.set_content(answer.oversized > 0 ? std::string(answer.oversized, 'x') : answer.body, answer.content_type);
    return true;
  }

  void routes() {
    // Runs for every request, including paths with no route, so the headers are recorded even when
    // a script answers.
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(mutex);
        observed.last_user_agent = request.get_header_value("User-Agent");
        observed.last_client_header = request.get_header_value("x-corvane-client");
      }
      return scripted(request, response) ? httplib::Server::HandlerResponse::Handled
                                         : httplib::Server::HandlerResponse::Unhandled;
    });

    server.Get("/desktop/authorize", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string loopback_port = request.get_param_value("port");
      const std::string state = request.get_param_value("state");
      const std::string challenge = request.get_param_value("code_challenge");
      // The request needs the S256 method, a loopback port, a state and a 43-character challenge.
      // Otherwise it gets a 400 with an empty body.
      if (request.get_param_value("code_challenge_method") != "S256" || loopback_port.empty() || state.empty() || challenge.size() != 43) {
        response.status = 400;
        return;
      }
      const std::string code = random_token();
      // The token exchange must send back exactly this string as redirect_uri.
      const std::string redirect = "http://127.0.0.1:" + loopback_port + "/callback";
      std::lock_guard lock(mutex);
      observed.last_challenge = challenge;
      codes[code] = Grant{challenge, redirect};
      // state is echoed percent-encoded. The code is URL-safe base64, so it needs no encoding.
      std::string target = redirect + "?state=" + httplib::detail::encode_query_param(state) + "&code=" + code;
      // A declined authorization still registers and sends its code; error=access_denied is only
      // appended to it.
      if (declines) target += "&error=access_denied";
      response.set_redirect(target);
    });

    server.Post("/api/desktop/token", [this](const httplib::Request& request, httplib::Response& response) {
      // With exceptions off, bad JSON yields a discarded value that is not an object, so text()
      // returns "" for every key.
      const Json body = Json::parse(request.body, nullptr, false);
      const auto text = [&body](const char* key) {
        return body.is_object() && body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
      };
      std::lock_guard lock(mutex);
      if (text("grant_type") == "authorization_code") {
        const auto found = codes.find(text("code"));
        // Recorded before validation, so a rejected exchange still shows which device it named.
        observed.last_device = text("device");
        // Acceptance needs a known code, a verifier that hashes to its challenge, an identical
        // redirect_uri and a non-empty device.
        const bool accepted = found != codes.end() && s256(text("code_verifier")) == found->second.challenge &&
                              text("redirect_uri") == found->second.redirect && !text("device").empty();
        // The code is erased whether or not the exchange succeeded, so retrying after a failed
        // exchange also fails.
        if (found != codes.end()) codes.erase(found);  // a code is good once
        if (!accepted) return json_answer(response, 400, Json{{"error", "invalid_grant"}});
        return json_answer(response, 200, issue_pair());
      }
      if (text("grant_type") == "refresh_token") {
        ++observed.refreshes;
        // A refresh token is erased on use, so each one works once; the pair it returns replaces
        // it. Unknown or reused tokens get a 401.
        if (refresh_tokens.erase(text("refresh_token")) == 0) return json_answer(response, 401, Json{{"error", "invalid_grant"}});
        return json_answer(response, 200, issue_pair());
      }
      // Any other grant_type, or a body that is not JSON, ends here with a 400.
      json_answer(response, 400, Json{{"error", "unsupported_grant_type"}});
    });

    server.Get("/api/desktop/me", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      ++observed.me_requests;
      // A missing or unknown bearer token gets a 401.
      if (access_tokens.count(bearer_of(request)) == 0) return json_answer(response, 401, Json{{"error", "unauthorized"}});
      json_answer(response, 200, Json{{"user", {{"email", "maker@example.test"}, {"name", "Test Maker"}}}});
    });

    server.Post("/api/desktop/logout", [this](const httplib::Request& request, httplib::Response& response) {
      const Json body = Json::parse(request.body, nullptr, false);
      std::lock_guard lock(mutex);
      ++observed.logouts;
      // Only the refresh token is revoked; access tokens stay valid. The answer is 204 even when
      // no token was sent.
      if (body.is_object() && body.contains("refresh_token") && body["refresh_token"].is_string())
        refresh_tokens.erase(body["refresh_token"].get<std::string>());
      response.status = 204;
    });

    server.Post("/api/desktop/web-session", [this](const httplib::Request& request, httplib::Response& response) {
      const Json body = Json::parse(request.body, nullptr, false);
      std::lock_guard lock(mutex);
      ++observed.web_session_requests;
      if (access_tokens.count(bearer_of(request)) == 0) return json_answer(response, 401, Json{{"error", "unauthorized"}});
      // next defaults to "/home" and is not checked here; /auth/desktop checks it when the ticket
      // is redeemed.
      const std::string next = body.is_object() && body.contains("next") && body["next"].is_string() ? body["next"].get<std::string>() : "/home";
      const std::string ticket = random_token();
      web_tickets.insert(ticket);
      // Answers with a path on this site that carries the ticket and the encoded next.
      json_answer(response, 200, Json{{"path", "/auth/desktop?ticket=" + ticket + "&next=" + httplib::detail::encode_query_param(next)}});
    });

    server.Post("/api/export", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      if (access_tokens.count(bearer_of(request)) == 0) return json_answer(response, 401, Json{{"error", "unauthorized"}});
      ++observed.exports;
      observed.last_export_body = request.body;
      observed.last_export_content_type = request.get_header_value("Content-Type");
      response.set_content("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\" viewBox=\"0 0 10 10\"/>",
                           "image/svg+xml");
    });

    // Three non-empty path segments of any content; the full path is recorded so tests can check
    // each one.
    server.Get(R"(/api/desktop/update/([^/]+)/([^/]+)/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      observed.update_requests.push_back(request.path);
      if (!manifest) {
        response.status = 204;
        return;
      }
      response.set_content(*manifest, "application/json");
    });

    server.Get(R"(/downloads/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      // Any path other than the configured one gets a 404.
      if (request.path != artifact_path) {
        response.status = 404;
        return;
      }
      response.set_content(artifact, "application/octet-stream");
    });

    // Site pages.
    server.Get("/home", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(page("Home", "<h1>Corvane</h1><a href=\"/app\">Open the app</a>"), "text/html");
    });
    server.Get("/signin", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(page("Sign in", "<h1>Sign in</h1>"), "text/html");
    });
    server.Get("/auth/desktop", [this](const httplib::Request& request, httplib::Response& response) {
      std::string next = request.get_param_value("next");
      // next must be a path on this site: one that does not start with '/', or that starts with
      // "//", is replaced by "/home".
      if (!next.starts_with("/") || next.starts_with("//")) next = "/home";
      std::lock_guard lock(mutex);
      // erase returns 0 for an unknown or already used ticket, so each ticket works once. A failed
      // redemption goes to the sign-in page, keeping next.
      if (web_tickets.erase(request.get_param_value("ticket")) == 0)
        return response.set_redirect("/signin?next=" + httplib::detail::encode_query_param(next));
      const std::string session = random_token();
      web_sessions.insert(session);
      // The new session value is what /app and /auth/signout later look up through web_session_of.
      response.set_header("Set-Cookie", "corvane_session=" + session + "; Path=/; HttpOnly; SameSite=Lax");
      response.set_redirect(next);
    });
    server.Post("/auth/signout", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      // Erasing an unknown or empty value changes nothing; the cookie is still cleared and the
      // answer is still 204.
      web_sessions.erase(web_session_of(request));
      response.set_header("Set-Cookie", "corvane_session=; Path=/; Max-Age=0");
      response.status = 204;
    });
    server.Get("/app", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      // Without a known session cookie, the browser is sent to sign in with next set to /app,
      // percent-encoded.
      if (web_sessions.count(web_session_of(request)) == 0) return response.set_redirect("/signin?next=%2Fapp");
      observed.signed_in_pages.push_back(request.path);
      response.set_content(page("Signed in as Test Maker", "<h1>Your projects</h1>"), "text/html");
    });
    server.Get("/app/editor/local", [](const httplib::Request&, httplib::Response& response) {
      // Loads /editor.js, which defines the window.corvaneDesktopOpen function that
      // hand_off_script waits for.
      response.set_content(page("Editor", "<script src=\"/editor.js\"></script>"), "text/html");
    });
    server.Get("/editor.js", [](const httplib::Request&, httplib::Response& response) {
      // Sets the page title to "opened", the name and the data's length, so a test can read the
      // result of the hand-off.
      response.set_content("window.corvaneDesktopOpen=function(d,n){document.title='opened '+n+' '+d.length};",
                           "text/javascript");
    });
    server.Get(R"(/files/(.+))", [](const httplib::Request& request, httplib::Response& response) {
      // The captured file name, used both in the attachment header and to pick the body.
      const std::string name = request.matches[1];
      response.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
      // Names ending in .svg get an empty drawing; any other name gets a two-byte body.
      response.set_content(is_drawing_name(name) ? "<svg xmlns=\"http://www.w3.org/2000/svg\"/>" : "MZ", "application/octet-stream");
    });
  }
};

LocalService::LocalService() : state_(std::make_unique<State>()) {
  // sodium_init returns a negative value only on failure; it must succeed before randombytes_buf
  // and the hashing are used.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

// The server thread captures `this`, so it is stopped and joined here before State is destroyed.
LocalService::~LocalService() { stop(); }

bool LocalService::start(std::uint16_t port) {
  state_->routes();
  // Request bodies are limited to 16 MiB.
  state_->server.set_payload_max_length(16 * 1024 * 1024);
  int bound = -1;
  // With port 0, bind_to_any_port returns the port the system chose, or -1. A fixed port reports
  // success as a bool, and the port is then kept as given.
  if (port == 0) {
    bound = state_->server.bind_to_any_port("127.0.0.1");
  } else if (state_->server.bind_to_port("127.0.0.1", port)) {
    bound = port;
  }
  if (bound <= 0) return false;
  state_->port = static_cast<std::uint16_t>(bound);
  // listen_after_bind blocks this thread until server.stop().
  state_->thread = std::thread([this] { state_->server.listen_after_bind(); });
  // The socket is bound and listening already: early requests wait in its queue.
  return true;
}

void LocalService::stop() {
  {
    std::lock_guard lock(state_->mutex);
    // stopped is set under the lock before notify_all, so a stalled request cannot miss it.
    state_->stopped = true;
  }
  state_->stopping.notify_all();
  state_->server.stop();
  if (state_->thread.joinable()) state_->thread.join();
}

std::uint16_t LocalService::port() const { return state_->port; }
std::string LocalService::base() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

// Replaces any earlier script for the path, including whatever count it had left.
void LocalService::script(const std::string& path, Scripted answer) {
  std::lock_guard lock(state_->mutex);
  state_->scripts[path] = std::move(answer);
}

// Affects only the pairs issued after this call.
void LocalService::set_token_lifetime(std::int64_t seconds) {
  std::lock_guard lock(state_->mutex);
  state_->token_lifetime = seconds;
}

void LocalService::set_declines(bool declines) {
  std::lock_guard lock(state_->mutex);
  state_->declines = declines;
}

void LocalService::set_update(std::optional<std::string> manifest, std::string artifact_path, std::string artifact) {
  std::lock_guard lock(state_->mutex);
  state_->manifest = std::move(manifest);
  state_->artifact_path = std::move(artifact_path);
  state_->artifact = std::move(artifact);
}

Observed LocalService::observed() const {
  std::lock_guard lock(state_->mutex);
  // Returns a copy taken under the lock, so tests can read it while requests keep arriving.
  return state_->observed;
}

void LocalService::forget_access_tokens() {
  std::lock_guard lock(state_->mutex);
  // Refresh tokens are kept, so a client can still get new access tokens through the refresh
  // grant.
  state_->access_tokens.clear();
}

}  // namespace corvane::local_service

#include "account/sign_in.h"

#include <sodium.h>

#include <array>
#include <cstddef>
#include <vector>

#include "account/failure_mapping.h"
#include "account/loopback.h"
#include "account/service_base.h"

namespace corvane::account {
namespace {

constexpr std::chrono::milliseconds kPoll{500};
constexpr std::chrono::milliseconds kReadLimit{5'000};
constexpr std::size_t kLargestRequestHead = 8'192;

std::string url_safe_base64(const unsigned char* bytes, std::size_t length) {
  std::string text(sodium_base64_encoded_len(length, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  text.resize(text.find('\0'));
  return text;
}

std::string random_text(host::Random& random, std::size_t count) {
  std::vector<std::byte> bytes(count);
  random.fill(bytes);
  const std::string text = url_safe_base64(reinterpret_cast<const unsigned char*>(bytes.data()), count);
  sodium_memzero(bytes.data(), bytes.size());
  return text;
}

bool is_code(std::string_view code) {
  if (code.size() != 43) return false;
  for (const char c : code) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string page_body(std::string_view heading, std::string_view paragraph) {
  std::string body = "<!doctype html><meta charset=utf-8><title>Corvane</title>";
  body += "<body style=\"font-family:Segoe UI,system-ui,sans-serif;display:grid;place-items:center;height:90vh;color:#1d2433\">";
  body += "<div style=\"text-align:center\"><h1 style=\"font-weight:600\">";
  body += heading;
  body += "</h1><p>";
  body += paragraph;
  body += "</p></div>";
  return body;
}

commands::CommandError cancelled() { return {"cancelled", "Sign-in was cancelled."}; }

// Waits for the browser; the code, or the CommandError that ends the attempt.
Outcome<std::string> wait_for_code(LoopbackListener& listener, const Pkce& pkce, SignInContext& context,
                                   std::uint64_t mine) {
  const auto deadline = std::chrono::steady_clock::now() + context.browser_limit;
  for (;;) {
    if (context.generation.load() != mine) return cancelled();
    if (std::chrono::steady_clock::now() >= deadline) return commands::CommandError{"timeout", "Sign-in timed out. Try again."};
    auto connection = listener.accept_within(kPoll);
    if (!connection) continue;
    // A client that trickles its request never holds the attempt past its deadline or a cancel.
    const auto head = connection->read_head(kLargestRequestHead, kReadLimit, [&] {
      return context.generation.load() == mine && std::chrono::steady_clock::now() < deadline;
    });
    const CallbackVerdict verdict = head ? judge_callback(*head, pkce.state) : CallbackVerdict{};
    connection->write_all(loopback_response(verdict.page));
    if (verdict.page == LoopbackPage::cancelled)
      return commands::CommandError{"cancelled", "Sign-in was cancelled in the browser."};
    if (verdict.code) return *verdict.code;
  }
}

Outcome<Tokens> exchange_code(SignInContext& context, const std::string& code, const Pkce& pkce,
                              const std::string& redirect) {
  HttpRequest request;
  request.method = "POST";
  request.path = "/api/desktop/token";
  request.content_type = "application/json";
  request.body = Json{{"grant_type", "authorization_code"},
                      {"code", code},
                      {"code_verifier", pkce.verifier},
                      {"redirect_uri", redirect},
                      {"device", "Linux \u00b7 Corvane " + context.version}}
                     .dump();
  const auto outcome = context.account.client().send(request);
  if (const auto* error = std::get_if<commands::CommandError>(&outcome)) return *error;
  const auto& answer = std::get<HttpAnswer>(outcome);
  if (answer.status == 400 || answer.status == 401)
    return commands::CommandError{"invalid", "Sign-in was not accepted. Try again.", answer.status};
  if (!is_success(answer.status)) return map_failed_answer(answer);
  const auto parsed = read_json_answer(answer);
  const auto tokens = std::holds_alternative<Json>(parsed) ? read_token_answer(std::get<Json>(parsed)) : std::nullopt;
  if (!tokens) return commands::CommandError{"server", "The server sent an unexpected answer.", answer.status};
  return tokens_from_answer(*tokens, context.account.now_seconds());
}

}  // namespace

std::string challenge_for(std::string_view verifier) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size());
  return url_safe_base64(digest.data(), digest.size());
}

Pkce make_pkce(host::Random& random) {
  Pkce pkce;
  pkce.verifier = random_text(random, 64);
  pkce.state = random_text(random, 32);
  pkce.challenge = challenge_for(pkce.verifier);
  return pkce;
}

std::string authorize_address(std::string_view base, std::uint16_t port, const Pkce& pkce) {
  // The three values are URL-safe Base64 and the port is digits: nothing needs escaping.
  const std::string query = "/desktop/authorize?port=" + std::to_string(port) + "&state=" + pkce.state +
                            "&code_challenge=" + pkce.challenge + "&code_challenge_method=S256";
  return service_address(base, query).value_or(std::string());
}

CallbackVerdict judge_callback(std::string_view head, std::string_view state) {
  const std::string_view line = head.substr(0, head.find_first_of("\r\n"));
  if (!line.starts_with("GET ")) return {};
  const std::string_view rest = line.substr(4);
  const auto space = rest.find(' ');
  if (space == std::string_view::npos || space == 0 || rest.substr(space + 1).empty()) return {};
  const std::string_view target = rest.substr(0, space);
  if (!target.starts_with('/')) return {};
  const std::string_view without_fragment = target.substr(0, target.find('#'));
  const auto question = without_fragment.find('?');
  if (without_fragment.substr(0, question) != "/callback") return {};

  const std::string_view query = question == std::string_view::npos ? std::string_view() : without_fragment.substr(question + 1);
  const auto got_state = query_value(query, "state");
  auto code = query_value(query, "code");
  const auto error = query_value(query, "error");
  if (!got_state || *got_state != state) return {};
  if (error) return {LoopbackPage::cancelled, std::nullopt};
  if (code && is_code(*code)) return {LoopbackPage::signed_in, std::move(code)};
  return {};
}

std::string loopback_response(LoopbackPage page) {
  const char* status = page == LoopbackPage::not_found ? "404 Not Found" : "200 OK";
  const std::string body = page == LoopbackPage::signed_in
                               ? page_body("You're signed in", "You can close this tab and go back to Corvane.")
                           : page == LoopbackPage::cancelled
                               ? page_body("Sign-in cancelled", "You can close this tab and go back to Corvane.")
                               : page_body("Not found", "");
  std::string response = std::string("HTTP/1.1 ") + status + "\r\n";
  response += "Content-Type: text/html; charset=utf-8\r\n";
  response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  response += "Cache-Control: no-store\r\n";
  response += "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n";
  response += "Referrer-Policy: no-referrer\r\n";
  response += "Connection: close\r\n\r\n";
  return response + body;
}

Outcome<Json> sign_in(SignInContext& context) {
  const std::uint64_t mine = context.generation.fetch_add(1) + 1;
  auto listener = LoopbackListener::open();
  if (!listener) return commands::CommandError{"io", "Could not start sign-in on this computer."};
  Pkce pkce = make_pkce(context.random);
  const std::string redirect = "http://127.0.0.1:" + std::to_string(listener->port()) + "/callback";
  const std::string address = authorize_address(context.account.client().settings().base, listener->port(), pkce);
  if (address.empty() || !context.opener.open_uri(address))
    return commands::CommandError{"io", "Could not open your web browser."};

  auto code = wait_for_code(*listener, pkce, context, mine);
  listener.reset();
  if (auto* error = std::get_if<commands::CommandError>(&code)) return *error;

  auto tokens = exchange_code(context, std::get<std::string>(code), pkce, redirect);
  sodium_memzero(pkce.verifier.data(), pkce.verifier.size());
  if (auto* error = std::get_if<commands::CommandError>(&tokens)) return *error;
  if (auto stored = context.account.start_session(std::get<Tokens>(tokens))) return *stored;
  context.views.present("main");
  return context.account.me();
}

}  // namespace corvane::account

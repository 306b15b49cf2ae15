#pragma once
// Signing in through the system browser: the authorization code flow with PKCE (S256) and a
// loopback redirect to 127.0.0.1.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "account/account_service.h"
#include "host/platform/platform.h"

namespace corvane::account {

// The secrets of one attempt, URL-safe Base64 without padding. Never logged.
struct Pkce {
  std::string verifier;   // 64 random bytes: 86 characters
  std::string state;      // 32 random bytes: 43 characters
  std::string challenge;  // SHA-256 of the verifier: 43 characters
};
Pkce make_pkce(host::Random& random);
std::string challenge_for(std::string_view verifier);

// base + "/desktop/authorize?port=..&state=..&code_challenge=..&code_challenge_method=S256".
std::string authorize_address(std::string_view base, std::uint16_t port, const Pkce& pkce);

enum class LoopbackPage { signed_in, cancelled, not_found };

// What one request on the loopback port means for the attempt whose state is `state`.
struct CallbackVerdict {
  LoopbackPage page = LoopbackPage::not_found;
  std::optional<std::string> code;  // with LoopbackPage::signed_in
};
CallbackVerdict judge_callback(std::string_view request_head, std::string_view state);

// The whole HTTP answer (status line, headers, page) for one page.
std::string loopback_response(LoopbackPage page);

// What a sign-in needs from the host.
struct SignInContext {
  AccountService& account;
  host::Opener& opener;
  host::Views& views;
  host::Random& random;
  std::atomic<std::uint64_t>& generation;  // advanced by every sign_in and cancel_sign_in
  std::string version;
  std::chrono::milliseconds browser_limit{300'000};
};

// Runs one sign-in to its end: the account record, or the CommandError.
Outcome<Json> sign_in(SignInContext& context);

// Ends a waiting sign-in within half a second.
inline void cancel_sign_in(std::atomic<std::uint64_t>& generation) { generation.fetch_add(1); }

}  // namespace corvane::account

// Sign-in, the session, the refresh rule, the failure mapping and the relay of a build with a web
// service, driven through the command table against the local web service.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "account/account_service.h"
#include "account/sign_in.h"
#include "account/tokens.h"
#include "host/app_identity.h"
#include "host/tests/online_harness.h"
#include "studio/document/model/base64.h"

namespace corvane::host::testing {
namespace {

using local_service::Scripted;

// Each test gets a fresh temporary folder and an OnlineHarness rooted in it. Members initialize in
// declaration order, so root exists before online takes its path.
class OnlineAccount : public ::testing::Test {
 protected:
  TemporaryFolder root;
  // The harness constructor starts the local web service and throws if it cannot, so a test with
  // no service fails before its body runs.
  OnlineHarness online{root.path()};

  // Sets the lifetime the service gives to tokens it issues from now on, then runs a whole sign-in
  // with the harness playing the browser.
  void signed_in_for(std::int64_t seconds) {
    online.service.set_token_lifetime(seconds);
    ASSERT_TRUE(online.sign_in().contains("ok"));
  }
  // Reads the fake keyring's secret and parses it back into tokens, giving nothing when no secret
  // is stored. Tests compare snapshots of this before and after an action to show the stored
  // session was left alone.
  std::optional<account::Tokens> stored() {
    const auto secret = online.credentials.secret();
    return secret ? account::tokens_from_secret(*secret) : std::nullopt;
  }
};

// Follows one session from start to end: signed out at first, signed in through the browser, the
// identifying headers, one relayed export, then signing out twice.
TEST_F(OnlineAccount, SignInThroughTheBrowserStoresTheSessionAndRelaysAnExport) {
  EXPECT_EQ(online.ok("app_info")["signedIn"], false);
  // app_info reports the service as host and port without a scheme, using the port the local
  // service picked.
  EXPECT_EQ(online.ok("app_info")["server"], "127.0.0.1:" + std::to_string(online.service.port()));
  const Json answer = online.sign_in();
  // The answer is the ok envelope carrying the user that the local service signs in.
  EXPECT_EQ(answer, (Json{{"ok", {{"user", {{"email", "maker@example.test"}, {"name", "Test Maker"}}}}}}));
  EXPECT_EQ(online.ok("app_info")["signedIn"], true);
  ASSERT_TRUE(stored().has_value());
  EXPECT_EQ(online.views.presented(), std::vector<std::string>{"main"});

  const auto seen = online.service.observed();
  // The device label, user agent and client header all embed kVersion, so they follow the app
  // version. The device label puts a middle dot (U+00B7) between the platform and the app name.
  EXPECT_EQ(seen.last_device, std::string("Linux \u00b7 Corvane ") + kVersion);
  EXPECT_EQ(seen.last_user_agent, std::string("Corvane-Desktop/") + kVersion + " (Linux)");
  EXPECT_EQ(seen.last_client_header, std::string("desktop/") + kVersion);

  // api_request takes the method, path, content type and raw body text. The answer gives the
  // service's status and content type with the body in Base64, flagged by base64 true, so a binary
  // answer survives inside JSON.
  const Json exported = online.ok("api_request", Json{{"request", {{"method", "POST"}, {"path", "/api/export"},
                                                                   {"contentType", "application/json; charset=utf-8"},
                                                                   {"body", R"({"design":1})"}}}});
  EXPECT_EQ(exported["status"], 200);
  EXPECT_EQ(exported["contentType"], "image/svg+xml");
  EXPECT_EQ(exported["base64"], true);
  // value_or("") turns a failed decode into an empty string, so the starts_with check fails
  // instead of throwing.
  EXPECT_TRUE(model::base64_decode(exported["body"].get<std::string>()).value_or("").starts_with("<svg"));
  // The service saw the exact body and content type, charset parameter included, so the relay
  // passes both through unchanged.
  EXPECT_EQ(online.service.observed().last_export_body, R"({"design":1})");
  EXPECT_EQ(online.service.observed().last_export_content_type, "application/json; charset=utf-8");

  // sign_out answers null, clears the stored secret and tells the service once. The second
  // sign_out below makes no request, so logouts stays at 1.
  EXPECT_EQ(online.ok("sign_out"), Json(nullptr));
  EXPECT_EQ(online.ok("app_info")["signedIn"], false);
  EXPECT_FALSE(online.credentials.secret().has_value());
  EXPECT_EQ(online.service.observed().logouts, 1);
  EXPECT_EQ(online.ok("sign_out"), Json(nullptr));  // already signed out: no request
  EXPECT_EQ(online.service.observed().logouts, 1);
  // With no session, me fails as unauthorized with status 401, the same error as a session that
  // the server ended.
  EXPECT_EQ(online.error("me"), (Json{{"kind", "unauthorized"}, {"message", "Your session has ended. Sign in again."}, {"status", 401}}));
}

// sign_in runs on its own thread because it blocks until the loopback listener gets a valid
// callback. Meanwhile the test sends wrong requests, which must each get 404 without ending the
// wait.
TEST_F(OnlineAccount, StrayRequestsOnTheLoopbackPortGetNotFoundAndTheWaitGoesOn) {
  auto signing_in = std::async(std::launch::async, [this] { return commands::to_envelope(online.call("sign_in")); });
  // authorize follows the service's 302 and returns its Location, the loopback callback address
  // carrying state and code. An empty string means there was no redirect.
  const std::string loopback = online.authorize(online.opened_address());
  ASSERT_FALSE(loopback.empty());
  // port_part is the scheme, host and port: everything before "/callback".
  const std::string port_part = loopback.substr(0, loopback.find("/callback"));
  // The state is the 43 characters after "state=", the same length the next test checks on the
  // authorize address.
  const std::string state = loopback.substr(loopback.find("state=") + 6, 43);
  EXPECT_EQ(OnlineHarness::visit(port_part + "/favicon.ico").first, 404);
  // A code one character short of 43 is refused even with the right state. A full-length code with
  // the state "wrong" is refused as well.
  EXPECT_EQ(OnlineHarness::visit(port_part + "/callback?state=" + state + "&code=" + std::string(42, 'a')).first, 404);
  EXPECT_EQ(OnlineHarness::visit(port_part + "/callback?state=wrong&code=" + std::string(43, 'a')).first, 404);
  // Only the real callback gets 200 and the signed-in page, and after it the waiting sign_in
  // returns ok.
  const auto [status, page] = OnlineHarness::visit(loopback);
  EXPECT_EQ(status, 200);
  EXPECT_NE(page.find("You're signed in"), std::string::npos);
  EXPECT_TRUE(signing_in.get().contains("ok"));
}

// A 43-character code_challenge is the unpadded Base64url form of a 32-byte SHA-256 digest, which
// is what S256 produces. The state has the same length, and the method parameter comes last.
TEST_F(OnlineAccount, TheAuthorizeAddressCarriesTheS256ChallengeOfAnEightySixCharacterVerifier) {
  // No browser ever visits here, so this sign_in can only end through cancel_sign_in, which makes
  // it return the cancelled error.
  auto signing_in = std::async(std::launch::async, [this] { return online.error("sign_in"); });
  const std::string address = online.opened_address();
  EXPECT_TRUE(address.starts_with(online.service.base() + "/desktop/authorize?port="));
  EXPECT_TRUE(address.ends_with("&code_challenge_method=S256"));
  const auto state_at = address.find("&state=") + 7;
  const auto challenge_at = address.find("&code_challenge=") + 16;
  // The next '&' after a value's start marks its end, so the difference is the value's length. For
  // example, if "&state=" begins at 40, state_at is 47, and a following '&' at 90 gives 43.
  EXPECT_EQ(address.find('&', state_at) - state_at, 43u);
  EXPECT_EQ(address.find('&', challenge_at) - challenge_at, 43u);
  EXPECT_EQ(online.ok("cancel_sign_in"), Json(nullptr));
  EXPECT_EQ(signing_in.get(), (Json{{"kind", "cancelled"}, {"message", "Sign-in was cancelled."}}));
}

// A raw client connects to the loopback port and sends one byte every 100 ms, never completing a
// request. Cancelling must still end sign_in at once rather than waiting for that read to finish.
TEST_F(OnlineAccount, AClientTricklingItsRequestDoesNotHoldACancelledSignIn) {
  auto signing_in = std::async(std::launch::async, [this] { return online.error("sign_in"); });
  const std::string address = online.opened_address();
  const auto port_at = address.find("port=") + 5;
  // The loopback port comes from the "port=" parameter of the authorize address, read up to the
  // next '&'.
  const int port = std::stoi(address.substr(port_at, address.find('&', port_at) - port_at));

  // One byte every tenth of a second, never a whole request; it gives up by itself after 30 s.
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in loopback{};
  loopback.sin_family = AF_INET;
  loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  loopback.sin_port = htons(static_cast<std::uint16_t>(port));
  // A raw socket lets the test control how slowly bytes arrive, which an HTTP client would not.
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0);
  // Both sides can clear this flag: the thread after 300 sends (30 s), the test through exchange.
  // Whichever clears it first shows which side finished first.
  std::atomic<bool> trickling{true};
  std::thread trickler([&] {
    // The loop ends after 300 sends or once the test clears trickling. MSG_NOSIGNAL stops a send
    // on a closed connection from raising SIGPIPE and ending the test process.
    for (int i = 0; i < 300 && trickling; ++i) {
      ::send(client, "G", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    trickling = false;
  });
  // The 300 ms wait lets the listener accept the connection and start reading the request head
  // before the cancel arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the listener is reading its head now
  EXPECT_EQ(online.ok("cancel_sign_in"), Json(nullptr));
  const Json answer = signing_in.get();
  // exchange returns the old value. True means the trickler was still sending when sign_in
  // returned, so the cancel ended it and not the client's 30 s limit.
  EXPECT_TRUE(trickling.exchange(false)) << "the sign-in ended only when the client gave up";
  // Joining before close keeps the thread from sending on a closed descriptor.
  trickler.join();
  ::close(client);
  EXPECT_EQ(answer, (Json{{"kind", "cancelled"}, {"message", "Sign-in was cancelled."}}));
}

// Drives the service's authorize and token endpoints directly with an 86-character verifier. A
// code sent with a different verifier gets 400, the matching verifier gets 200, and reusing the
// code gets 400.
TEST_F(OnlineAccount, TheServiceAcceptsOnlyTheVerifierOfTheChallenge) {
  const std::string verifier(86, 'v');
  httplib::Client client(online.service.base());
  const auto authorize = [&] {
    const auto answer = client.Get("/desktop/authorize?port=9&state=s&code_challenge=" + account::challenge_for(verifier) +
                                   "&code_challenge_method=S256");
    // With no answer the Location is empty. The code is the 43 characters after "code=".
    const std::string location = answer ? answer->get_header_value("Location") : "";
    return location.substr(location.find("code=") + 5, 43);
  };
  const auto exchange = [&](const std::string& code, const std::string& sent_verifier) {
    const Json body{{"grant_type", "authorization_code"}, {"code", code}, {"code_verifier", sent_verifier},
                    {"redirect_uri", "http://127.0.0.1:9/callback"}, {"device", "test"}};
    const auto answer = client.Post("/api/desktop/token", body.dump(), "application/json");
    // 0 stands for no answer at all, so it can never match 200 or 400.
    return answer ? answer->status : 0;
  };
  // The wrong verifier spends the first code, so a second authorize supplies a fresh code for the
  // exchanges that follow.
  EXPECT_EQ(exchange(authorize(), std::string(86, 'w')), 400);
  const std::string code = authorize();
  EXPECT_EQ(exchange(code, verifier), 200);
  EXPECT_EQ(exchange(code, verifier), 400);  // a code is good once
}

// With declines set, the service redirects back with an error as well as a code. sign_in reports
// it as cancelled, with a message naming the browser, and stores nothing.
TEST_F(OnlineAccount, ABrowserErrorWithACodeCountsAsCancelled) {
  online.service.set_declines(true);
  EXPECT_EQ(online.sign_in(), (Json{{"error", {{"kind", "cancelled"}, {"message", "Sign-in was cancelled in the browser."}}}}));
  EXPECT_FALSE(online.credentials.secret().has_value());
}

// opened_address(1) waits until the first sign_in is waiting on its browser. The second sign_in
// then cancels the first with the plain cancelled error, and only the second completes.
TEST_F(OnlineAccount, ANewerSignInCancelsTheWaitingOne) {
  auto first = std::async(std::launch::async, [this] { return online.error("sign_in"); });
  online.opened_address(1);
  auto second = std::async(std::launch::async, [this] { return commands::to_envelope(online.call("sign_in")); });
  const std::string second_address = online.opened_address(2);
  EXPECT_EQ(first.get(), (Json{{"kind", "cancelled"}, {"message", "Sign-in was cancelled."}}));
  OnlineHarness::visit(online.authorize(second_address));
  EXPECT_TRUE(second.get().contains("ok"));
}

// The token exchange is refused once with invalid_grant. sign_in reports invalid with status 400,
// while the stored tokens and the signed-in state stay as they were.
TEST_F(OnlineAccount, ARefusedCodeKeepsThePreviousSession) {
  signed_in_for(3600);
  const auto before = stored();
  online.service.script("/api/desktop/token", Scripted{.status = 400, .body = R"({"error":"invalid_grant"})", .times = 1});
  EXPECT_EQ(online.sign_in(), (Json{{"error", {{"kind", "invalid"}, {"message", "Sign-in was not accepted. Try again."}, {"status", 400}}}}));
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(online.ok("app_info")["signedIn"], true);
}

// me must refresh first when the token expires within a minute. A 59 s token gives one refresh and
// a 61 s token gives none.
TEST_F(OnlineAccount, ATokenExpiringWithinAMinuteIsRefreshedFirst) {
  const std::pair<std::int64_t, int> cases[] = {{59, 1}, {61, 0}};
  for (const auto& [lifetime, refreshes] : cases) {
    signed_in_for(lifetime);
    // Only tokens issued from now on last 3600 s; the token already held still expires in 59 or 61
    // seconds.
    online.service.set_token_lifetime(3600);
    const int before = online.service.observed().refreshes;
    EXPECT_TRUE(online.ok("me").contains("user")) << lifetime;
    EXPECT_EQ(online.service.observed().refreshes - before, refreshes) << lifetime;
  }
}

// Two me calls race while the token expires in 10 s, inside the one-minute window. The refresh
// count must rise by exactly one, so a single refresh serves both callers.
TEST_F(OnlineAccount, ConcurrentRequestsWithAnExpiredTokenRefreshOnce) {
  signed_in_for(10);  // sign-in's own account request refreshed once already, again for 10 s
  // The count is taken after sign-in, so only refreshes made by the two me calls are measured.
  const int before = online.service.observed().refreshes;
  online.service.set_token_lifetime(3600);
  auto a = std::async(std::launch::async, [this] { return online.ok("me"); });
  auto b = std::async(std::launch::async, [this] { return online.ok("me"); });
  EXPECT_TRUE(a.get().contains("user"));
  EXPECT_TRUE(b.get().contains("user"));
  EXPECT_EQ(online.service.observed().refreshes - before, 1);
}

// me is scripted to answer 401. The host refreshes once, and the 401 that follows ends the
// session: app_info shows signed out and the keyring secret is erased.
TEST_F(OnlineAccount, A401AfterARefreshEndsTheSessionAndDeletesTheStoredOne) {
  signed_in_for(3600);
  online.service.script("/api/desktop/me", Scripted{.status = 401, .body = "{}"});
  EXPECT_EQ(online.error("me"), (Json{{"kind", "unauthorized"}, {"message", "Your session has ended. Sign in again."}, {"status", 401}}));
  EXPECT_EQ(online.service.observed().refreshes, 1);
  EXPECT_EQ(online.ok("app_info")["signedIn"], false);
  EXPECT_FALSE(online.credentials.secret().has_value());
}

// The 30 s token makes me refresh. Writing the new pair to the keyring fails, so this me reports a
// storage error.
TEST_F(OnlineAccount, ARefreshTheKeyringCannotStoreKeepsTheNewTokensAndSaysSoOnce) {
  signed_in_for(30);
  const int before = online.service.observed().refreshes;
  online.service.set_token_lifetime(3600);
  online.credentials.write_answer = CredentialStatus::failed;
  EXPECT_EQ(online.error("me"), (Json{{"kind", "storage"}, {"message", "Could not save your session in the system keyring."}}));
  // The old refresh token is spent; the new pair in memory carries on without another refresh.
  EXPECT_TRUE(online.ok("me").contains("user"));
  // Across both me calls the refresh count rose by only one.
  EXPECT_EQ(online.service.observed().refreshes - before, 1);
}

// With the keyring unavailable, the new sign-in's tokens are neither stored nor adopted. Both the
// keyring and the host's in-memory session still hold the earlier tokens.
TEST_F(OnlineAccount, ASignInTheKeyringCannotStoreLeavesTheOldSession) {
  signed_in_for(3600);
  const auto before = stored();
  online.credentials.write_answer = CredentialStatus::unavailable;
  EXPECT_EQ(online.sign_in(), (Json{{"error", {{"kind", "storage"}, {"message", "The system keyring is not available."}}}}));
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(online.host->state().session.tokens, before);
}

// Each scripted failure of me becomes a command error. A Retry-After of 7200 is capped at 3600,
// and a missing or non-numeric one falls back to 10. 403 and 400 take their message from the
// body's message or error field. 503 and 500 get separate server messages. An HTML 200, or a body
// one byte over 64 MiB, is a server error that still carries status 200.
TEST_F(OnlineAccount, FailedAnswersBecomeTheirCommandErrors) {
  signed_in_for(3600);
  const std::string fast = "You're going a little fast. Wait a moment and try again.";
  struct Case {
    Scripted answer;
    Json error;
  };
  const Case cases[] = {
      {Scripted{.status = 429, .retry_after = "7200"}, {{"kind", "rate_limited"}, {"message", fast}, {"status", 429}, {"retryAfter", 3600}}},
      {Scripted{.status = 429}, {{"kind", "rate_limited"}, {"message", fast}, {"status", 429}, {"retryAfter", 10}}},
      {Scripted{.status = 429, .retry_after = "abc"}, {{"kind", "rate_limited"}, {"message", fast}, {"status", 429}, {"retryAfter", 10}}},
      {Scripted{.status = 403, .body = R"({"message":"Not on your plan."})"}, {{"kind", "forbidden"}, {"message", "Not on your plan."}, {"status", 403}}},
      {Scripted{.status = 400, .body = R"({"error":"Bad design."})"}, {{"kind", "invalid"}, {"message", "Bad design."}, {"status", 400}}},
      {Scripted{.status = 503}, {{"kind", "server"}, {"message", "Corvane is temporarily unavailable. Try again in a few minutes."}, {"status", 503}}},
      {Scripted{.status = 500}, {{"kind", "server"}, {"message", "Something went wrong on our side. Try again."}, {"status", 500}}},
      {Scripted{.status = 200, .body = "<html>", .content_type = "text/html"},
       {{"kind", "server"}, {"message", "The server sent an unexpected answer."}, {"status", 200}}},
      {Scripted{.status = 200, .oversized = 64 * 1024 * 1024 + 1}, {{"kind", "server"}, {"message", "The answer is too large."}, {"status", 200}}},
  };
  // Each pass scripts the same path anew and compares the mapped error; the dump labels any case
  // that fails.
  for (const auto& c : cases) {
    online.service.script("/api/desktop/me", c.answer);
    EXPECT_EQ(online.error("me"), c.error) << c.error.dump();
  }
}

// The relay sends only POST, spelled in capitals, to exactly /api/export with no trailing slash,
// and only bodies up to 5,242,880 bytes (5 MiB). Refused requests never reach the service, so
// exports stays 0.
TEST_F(OnlineAccount, TheRelaySendsOnlyTheExportAndPassesItsAnswersThrough) {
  signed_in_for(3600);
  const auto relay = [this](std::string method, std::string path, std::string body) {
    return online.call("api_request", Json{{"request", {{"method", method}, {"path", path}, {"contentType", "application/json"}, {"body", body}}}});
  };
  const Json refused{{"kind", "forbidden"}, {"message", "Corvane does not send that request."}};
  for (const auto& [method, path] : {std::pair{"GET", "/api/export"}, {"POST", "/api/export/"}, {"POST", "/api/desktop/me"}, {"post", "/api/export"}})
    EXPECT_EQ(commands::to_json(std::get<commands::CommandError>(relay(method, path, "{}"))), refused) << method << path;
  // 5,242,881 is one byte over 5 MiB and is refused as invalid. The exact limit, below, goes
  // through.
  EXPECT_EQ(commands::to_json(std::get<commands::CommandError>(relay("POST", "/api/export", std::string(5'242'881, ' ')))),
            (Json{{"kind", "invalid"}, {"message", "This design is too large to send."}}));
  EXPECT_EQ(online.service.observed().exports, 0);
  EXPECT_TRUE(std::holds_alternative<Json>(relay("POST", "/api/export", std::string(5'242'880, ' '))));

  // A 403 is passed back as data, with its status and Base64 body, rather than as a command error.
  // A 426 is turned into update_required, carrying minimumVersion from the body.
  online.service.script("/api/export", Scripted{.status = 403, .body = R"({"error":"Plan"})"});
  const Json passed = std::get<Json>(relay("POST", "/api/export", "{}"));
  EXPECT_EQ(passed["status"], 403);
  EXPECT_EQ(model::base64_decode(passed["body"].get<std::string>()), R"({"error":"Plan"})");
  online.service.script("/api/export", Scripted{.status = 426, .body = R"({"minimumVersion":"2.0.0"})"});
  EXPECT_EQ(commands::to_json(std::get<commands::CommandError>(relay("POST", "/api/export", "{}"))),
            (Json{{"kind", "update_required"}, {"message", "This version of Corvane is no longer supported. Update to continue."},
                  {"status", 426}, {"minimumVersion", "2.0.0"}}));
}

// A second service is started, and me is scripted to answer 302 pointing at it. The host reports
// invalid, and the second service records no me request.
TEST_F(OnlineAccount, RedirectsAreNeverFollowedSoTheTokenStaysWithTheService) {
  local_service::LocalService elsewhere;
  ASSERT_TRUE(elsewhere.start());
  signed_in_for(3600);
  online.service.script("/api/desktop/me", Scripted{.status = 302, .location = elsewhere.base() + "/api/desktop/me"});
  EXPECT_EQ(online.error("me")["kind"], "invalid");
  EXPECT_EQ(elsewhere.observed().me_requests, 0);
}

// A separate AccountService shares the harness's session, keyring and clock but has a 300 ms
// request limit. The service stalls me for 20 s, so the call fails as a network timeout long
// before the stall ends.
TEST_F(OnlineAccount, AStalledServerEndsInTheRequestLimit) {
  signed_in_for(3600);
  account::ClientSettings settings{online.service.base(), "test"};
  settings.request_limit = std::chrono::milliseconds(300);
  account::AccountService impatient(settings, online.host->state().session, online.credentials, online.clock);
  online.service.script("/api/desktop/me", Scripted{.stall = std::chrono::seconds(20)});
  EXPECT_EQ(commands::to_json(std::get<commands::CommandError>(impatient.me())),
            (Json{{"kind", "network"}, {"message", "The server took too long to answer. Check your connection and try again."}}));
}

TEST_F(OnlineAccount, AnUnreachableServiceIsANetworkFailureWithoutStatus) {
  signed_in_for(3600);
  account::AccountService nowhere({"http://127.0.0.1:9", "test"}, online.host->state().session, online.credentials, online.clock);
  EXPECT_EQ(commands::to_json(std::get<commands::CommandError>(nowhere.me())),
            (Json{{"kind", "network"}, {"message", "Can't reach Corvane. Check your internet connection."}}));
}

// Builds a Host by hand with a keyring secret that is not valid JSON. Startup must go on, and
// app_info reports signed out.
TEST(OnlineStart, ADamagedStoredSessionStartsSignedOut) {
  TemporaryFolder root;
  local_service::LocalService service;
  ASSERT_TRUE(service.start());
  FakeCredentialStore credentials;
  credentials.set_secret("{not json");
  HeadlessViews views;
  ScriptedDialogs dialogs;
  RecordingOpener opener;
  SystemClock clock;
  SystemRandom random;
  ManualTimers timers;
  // user_folders_under keeps the app's folders inside the temporary root.
  Platform platform{views, dialogs, opener, credentials, clock, random, timers, user_folders_under(root.path())};
  commands::CommandTable table;
  Host host(platform, table, ServiceConfig{service.base()}, register_online_commands);
  EXPECT_EQ(std::get<Json>(table.call("app_info", Json::object()))["signedIn"], false);
}

}  // namespace
}  // namespace corvane::host::testing

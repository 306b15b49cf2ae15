// The account's rules that need no network: base addresses, Retry-After, the failure mapping, the
// loopback callback and its pages, PKCE values and the stored session.
#include <gtest/gtest.h>

#include <cstring>

#include "account/failure_mapping.h"
#include "account/service_base.h"
#include "account/sign_in.h"
#include "account/tokens.h"
#include "studio/document/commands/command_table.h"

namespace corvane::account {
namespace {

TEST(BaseAddress, OnlyHttpsOrTheTestLoopbackIsAccepted) {
  const std::string not_url = "CORVANE_API_BASE must be a URL";
  const std::string not_https = "CORVANE_API_BASE must be https (http only to 127.0.0.1 in test builds)";
  struct Case {
    const char* base;
    LoopbackHttp loopback;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {"https://corvane.example", LoopbackHttp::refused, std::nullopt},
      {"https://corvane.example:8443/base/", LoopbackHttp::refused, std::nullopt},
      {"corvane.example", LoopbackHttp::refused, not_url},
      {"", LoopbackHttp::refused, not_url},
      {"http://corvane.example", LoopbackHttp::accepted, not_https},
      {"http://127.0.0.1:8080", LoopbackHttp::refused, not_https},
      {"http://127.0.0.1:8080", LoopbackHttp::accepted, std::nullopt},
      {"http://localhost:8080", LoopbackHttp::accepted, not_https},
      {"ftp://corvane.example", LoopbackHttp::refused, not_https},
      {"https://user:secret@corvane.example", LoopbackHttp::refused, not_https},
  };
  for (const auto& c : cases) EXPECT_EQ(base_address_problem(c.base, c.loopback), c.problem) << c.base;
}

TEST(AddressParts, OneReadingOfEveryAddress) {
  struct Case {
    const char* address;
    Origin origin;
    bool credentials;
    const char* path;
    std::optional<std::string> decoded_path, query;
  };
  const Case cases[] = {
      {"https://Corvane.Example/a%2Fb/%41?x=1&y=%20#top", {"https", "corvane.example", "443"}, false, "/a%2Fb/%41", "/a/b/A", "x=1&y=%20"},
      {"HTTPS://CORVANE.EXAMPLE:8443", {"https", "corvane.example", "8443"}, false, "/", "/", std::nullopt},
      {"http://ana:pw@127.0.0.1:8080/", {"http", "127.0.0.1", "8080"}, true, "/", "/", std::nullopt},
      {"https://ana@corvane.example/", {"https", "corvane.example", "443"}, true, "/", "/", std::nullopt},
      {"https://corvane.example/%00", {"https", "corvane.example", "443"}, false, "/%00", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parts = address_parts(c.address);
    ASSERT_TRUE(parts) << c.address;
    EXPECT_EQ(parts->origin, c.origin) << c.address;
    EXPECT_EQ(parts->has_credentials, c.credentials) << c.address;
    EXPECT_EQ(parts->path, c.path) << c.address;
    EXPECT_EQ(parts->decoded_path, c.decoded_path) << c.address;
    EXPECT_EQ(parts->query, c.query) << c.address;
  }
  // Written out again by the parser, never passed through as given.
  EXPECT_EQ(address_parts("https://corvane.example")->written, "https://corvane.example/");
  for (const char* unparsed : {"not a url", "", "mailto:maker@example.test", "about:blank", "blob:https://corvane.example/1"})
    EXPECT_FALSE(address_parts(unparsed)) << unparsed;
  // An origin needs a host.
  EXPECT_TRUE(address_parts("file:///etc/passwd"));
  EXPECT_FALSE(origin_of("file:///etc/passwd"));
}

// The address parser is strict: what it reads it writes out again in one form, and anything else
// (an unknown scheme, a missing host, a bad port, spaces or control characters) does not parse.
TEST(AddressParts, StrictReadingAndOneWrittenForm) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"https://corvane.example/x/./y/../z", "https://corvane.example/x/z"},
      {"https://corvane.example/a/..", "https://corvane.example/"},
      {"https://corvane.example/../..", "https://corvane.example/"},
      {"HTTPS://Corvane.example:0443", "https://Corvane.example:443/"},
      {"https://corvane.example?q=1#f", "https://corvane.example/?q=1#f"},
      {"http://[::1]:8080/a", "http://[::1]:8080/a"},
      {"https://a_b.example-1.test/", "https://a_b.example-1.test/"},
      {"https://corvane.example/caf\xc3\xa9?\xc3\xa9#\xc3\xa9", "https://corvane.example/caf%c3%a9?%c3%a9#%c3%a9"},
      {"file:///etc/passwd", "file:///etc/passwd"},
      {"file://localhost/tmp", "file://localhost/tmp"},
      {"https://corvane.example:65536/", std::nullopt},
      {"https://corvane.example:80a/", std::nullopt},
      {"https://corvane.example:/", std::nullopt},
      {"https://corvane.example:-1/", std::nullopt},
      {"https:///path", std::nullopt},
      {"https://", std::nullopt},
      {"https:corvane.example", std::nullopt},
      {"https:/corvane.example", std::nullopt},
      {"https://cor vane.example/", std::nullopt},
      {"https://corvane.example/a b", std::nullopt},
      {"https://corvane.example/a\tb", std::nullopt},
      {"https://corvane.example/\x7f", std::nullopt},
      {"https://corvane.example/\n", std::nullopt},
      {"https://k\xc3\xb6rvane.example/", std::nullopt},
      {"https://corvane.example\\@evil.example/", std::nullopt},
      {"https://[::1/", std::nullopt},
      {"https://[zz]/", std::nullopt},
      {"file://elsewhere/x", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"data:text/html,hi", std::nullopt},
      {"corvane://app/index.html", std::nullopt},
      {"1http://corvane.example/", std::nullopt},
      {"://corvane.example/", std::nullopt},
      {"http//corvane.example/", std::nullopt},
  };
  int read = 0;
  for (const auto& [address, written] : cases) {
    const auto parts = address_parts(address);
    EXPECT_EQ(parts ? std::optional(parts->written) : std::nullopt, written) << address;
    read += parts.has_value();
  }
  EXPECT_EQ(read, 10);
  // Decoded paths: a broken escape stays, a control character is refused.
  EXPECT_EQ(address_parts("https://corvane.example/%zz%4")->decoded_path, "/%zz%4");
  EXPECT_EQ(address_parts("https://corvane.example/a%0Ab")->decoded_path, std::nullopt);
  EXPECT_EQ(origin_of("http://[::1]:8080/"), (Origin{"http", "[::1]", "8080"}));
}

TEST(ServiceAddress, PathsResolveAgainstTheBase) {
  const std::string base = "https://corvane.example/base/page?old=1";
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/x?y=1", "https://corvane.example/x?y=1"},
      {"x", "https://corvane.example/base/x"},
      {"../../../x", "https://corvane.example/x"},
      {"?q=2", "https://corvane.example/base/page?q=2"},
      {"#top", "https://corvane.example/base/page?old=1#top"},
      {"", "https://corvane.example/base/page?old=1"},
      {"//other.example/p", "https://other.example/p"},
      {"http://other.example", "http://other.example/"},
      {"/caf\xc3\xa9", "https://corvane.example/caf%c3%a9"},
      {"/a b", std::nullopt},
      {"/a\nb", std::nullopt},
      {"mailto:maker@example.test", std::nullopt},
  };
  for (const auto& [path, address] : cases) EXPECT_EQ(service_address(base, path), address) << path;
  EXPECT_EQ(service_address("https://ana@corvane.example:8443", "/x"), "https://ana@corvane.example:8443/x");
  EXPECT_EQ(service_address("not a url", "/x"), std::nullopt);
}

TEST(RetryAfter, WholeSecondsOrAbsent) {
  const std::pair<std::optional<std::string_view>, std::optional<std::int64_t>> cases[] = {
      {"7200", 7200}, {"+15", 15}, {"0", 0}, {"abc", std::nullopt}, {"", std::nullopt}, {"1.5", std::nullopt},
      {"-3", std::nullopt}, {"1 0", std::nullopt}, {"99999999999999999999", std::nullopt},
      {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt}, {std::nullopt, std::nullopt}};
  for (const auto& [header, seconds] : cases) EXPECT_EQ(read_retry_after(header), seconds) << header.value_or("(none)");
}

Json mapped(int status, std::string body, std::optional<std::string> retry_after = std::nullopt) {
  return commands::to_json(map_failed_answer(HttpAnswer{status, std::move(body), std::nullopt, std::move(retry_after)}));
}

TEST(FailureMapping, EveryStatusGetsItsKindAndSentence) {
  const Json session_ended = {{"kind", "unauthorized"}, {"message", "Your session has ended. Sign in again."}, {"status", 401}};
  EXPECT_EQ(mapped(401, R"({"message":"token revoked"})"), session_ended);
  EXPECT_EQ(mapped(403, R"({"message":"Your plan does not include this."})"),
            (Json{{"kind", "forbidden"}, {"message", "Your plan does not include this."}, {"status", 403}}));
  EXPECT_EQ(mapped(426, R"({"minimumVersion":"2.0.0"})"),
            (Json{{"kind", "update_required"},
                  {"message", "This version of Corvane is no longer supported. Update to continue."},
                  {"status", 426},
                  {"minimumVersion", "2.0.0"}}));
  EXPECT_EQ(mapped(426, R"({"message":"Please update.","minimumVersion":"123456789012345678901234"})")["minimumVersion"],
            "12345678901234567890");
  const std::string fast = "You're going a little fast. Wait a moment and try again.";
  EXPECT_EQ(mapped(429, "", "7200"), (Json{{"kind", "rate_limited"}, {"message", fast}, {"status", 429}, {"retryAfter", 3600}}));
  EXPECT_EQ(mapped(429, "")["retryAfter"], 10);
  EXPECT_EQ(mapped(429, "", "abc")["retryAfter"], 10);
  EXPECT_EQ(mapped(503, "<html>"),
            (Json{{"kind", "server"}, {"message", "Corvane is temporarily unavailable. Try again in a few minutes."}, {"status", 503}}));
  EXPECT_EQ(mapped(500, R"({"message":"stack trace"})"),
            (Json{{"kind", "server"}, {"message", "Something went wrong on our side. Try again."}, {"status", 500}}));
  EXPECT_EQ(mapped(400, R"({"error":"The design has no parts."})")["message"], "The design has no parts.");
  EXPECT_EQ(mapped(400, R"({"error":{"code":1}})")["message"], "The request was not accepted.");
  EXPECT_EQ(mapped(302, "")["kind"], "invalid");
  EXPECT_EQ(mapped(400, Json{{"message", std::string(400, 'm')}}.dump())["message"].get<std::string>().size(), 300u);
}

TEST(LoopbackCallback, OnlyTheRightStateAndAWellFormedCodeSignIn) {
  const std::string state = "S7aT3";
  const std::string code(43, 'c');
  struct Case {
    std::string head;
    LoopbackPage page;
  };
  const Case cases[] = {
      {"GET /callback?state=S7aT3&code=" + code + " HTTP/1.1\r\nHost: x\r\n\r\n", LoopbackPage::signed_in},
      {"GET /callback?code=" + code + "&state=S7aT3 HTTP/1.1\r\n\r\n", LoopbackPage::signed_in},
      {"GET /favicon.ico HTTP/1.1\r\n\r\n", LoopbackPage::not_found},
      {"GET /callback?state=S7aT3&code=" + std::string(42, 'c') + " HTTP/1.1\r\n\r\n", LoopbackPage::not_found},
      {"GET /callback?state=S7aT3&code=" + std::string(42, 'c') + "%2B HTTP/1.1\r\n\r\n", LoopbackPage::not_found},
      {"GET /callback?state=S7aT3&code=" + std::string(42, 'c') + "/ HTTP/1.1\r\n\r\n", LoopbackPage::not_found},
      {"GET /callback?state=other&code=" + code + " HTTP/1.1\r\n\r\n", LoopbackPage::not_found},
      {"GET /callback?code=" + code + " HTTP/1.1\r\n\r\n", LoopbackPage::not_found},
      {"GET /callback?state=S7aT3&error=access_denied&code=" + code + " HTTP/1.1\r\n\r\n", LoopbackPage::cancelled},
      {"GET /callback?state=other&error=access_denied HTTP/1.1\r\n\r\n", LoopbackPage::not_found},
      {"GET /callback?state=wrong&state=S7aT3&code=" + code + " HTTP/1.1\r\n\r\n", LoopbackPage::signed_in},
      {"POST /callback?state=S7aT3&code=" + code + " HTTP/1.1\r\n\r\n", LoopbackPage::not_found},
      {"GET /callback/?state=S7aT3&code=" + code + " HTTP/1.1\r\n\r\n", LoopbackPage::not_found},
      {"GET /callback?state=S7aT3&code=" + code + "\r\n\r\n", LoopbackPage::not_found},
  };
  for (const auto& c : cases) {
    const CallbackVerdict verdict = judge_callback(c.head, state);
    EXPECT_EQ(verdict.page, c.page) << c.head;
    EXPECT_EQ(verdict.code.has_value(), c.page == LoopbackPage::signed_in) << c.head;
  }
}

TEST(LoopbackCallback, PagesAreExactAndSayTheirLength) {
  const std::string body =
      "<!doctype html><meta charset=utf-8><title>Corvane</title><body style=\"font-family:Segoe UI,system-ui,"
      "sans-serif;display:grid;place-items:center;height:90vh;color:#1d2433\"><div style=\"text-align:center\"><h1 "
      "style=\"font-weight:600\">Not found</h1><p></p></div>";
  EXPECT_EQ(loopback_response(LoopbackPage::not_found),
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nCache-Control: no-store\r\nContent-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n"
                "Referrer-Policy: no-referrer\r\nConnection: close\r\n\r\n" + body);
  const std::string signed_in = loopback_response(LoopbackPage::signed_in);
  EXPECT_TRUE(signed_in.starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_NE(signed_in.find("<h1 style=\"font-weight:600\">You're signed in</h1><p>You can close this tab and go back to Corvane.</p>"),
            std::string::npos);
  EXPECT_NE(loopback_response(LoopbackPage::cancelled).find(">Sign-in cancelled</h1>"), std::string::npos);
}

class CountingRandom final : public host::Random {
 public:
  void fill(std::span<std::byte> bytes) override {
    for (auto& byte : bytes) byte = static_cast<std::byte>(next_++);
  }

 private:
  unsigned char next_ = 0;
};

TEST(Pkce, LengthsAlphabetAndTheS256Challenge) {
  CountingRandom random;
  const Pkce pkce = make_pkce(random);
  EXPECT_EQ(pkce.verifier.size(), 86u);
  EXPECT_EQ(pkce.state.size(), 43u);
  EXPECT_EQ(pkce.challenge.size(), 43u);
  for (const auto& text : {pkce.verifier, pkce.state, pkce.challenge})
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos) << text;
  // RFC 7636, appendix B.
  EXPECT_EQ(challenge_for("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  EXPECT_EQ(authorize_address("https://corvane.example", 41234, pkce),
            "https://corvane.example/desktop/authorize?port=41234&state=" + pkce.state + "&code_challenge=" + pkce.challenge +
                "&code_challenge_method=S256");
}

TEST(StoredSession, CompactJsonAndDamagedSecrets) {
  const Tokens tokens{"a.b", "r-1", 1700000000};
  EXPECT_EQ(to_secret(tokens), R"({"access":"a.b","refresh":"r-1","access_exp":1700000000})");
  EXPECT_EQ(tokens_from_secret(to_secret(tokens)), tokens);
  for (const char* damaged : {"", "not json", "[]", R"({"access":"a","refresh":"r"})", R"({"access":"a","refresh":"r","access_exp":-1})",
                              R"({"access":1,"refresh":"r","access_exp":1})", R"({"access":"a","refresh":"r","access_exp":"1"})"})
    EXPECT_FALSE(tokens_from_secret(damaged).has_value()) << damaged;
  EXPECT_FALSE(read_token_answer(Json{{"access_token", "a"}, {"refresh_token", "r"}}).has_value());
  EXPECT_TRUE(read_token_answer(Json{{"access_token", "a"}, {"refresh_token", "r"}, {"expires_in", 5}, {"extra", 1}}).has_value());
}

}  // namespace
}  // namespace corvane::account

#include "host/serve/http_request.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::host {
namespace {

HeadParse parse(const std::string& text, const HttpLimits& limits = {}) {
  const std::size_t end = find_head_end(text);
  EXPECT_NE(end, std::string::npos) << text;
  return parse_request_head(std::string_view(text).substr(0, end), limits);
}

TEST(RequestHead, ReadsTheRequestLineHeadersAndFraming) {
  const HeadParse parsed = parse(
      "POST /command/app_info?x=1&token=abc HTTP/1.1\r\nHost: 127.0.0.1:5\r\nX-Corvane-Token:  t \r\n"
      "Content-Length: 12\r\nConnection: keep-alive, Close\r\nExpect: 100-continue\r\n\r\nbody");
  ASSERT_TRUE(parsed.head);
  const RequestHead& head = *parsed.head;
  EXPECT_EQ(head.method, "POST");
  EXPECT_EQ(head.path(), "/command/app_info");
  EXPECT_EQ(head.query_value("token"), "abc");
  EXPECT_FALSE(head.query_value("tok"));
  EXPECT_EQ(head.header("x-corvane-token"), "t");
  EXPECT_EQ(head.content_length, 12u);
  EXPECT_TRUE(head.close_after);
  EXPECT_TRUE(head.expects_continue);
  EXPECT_FALSE(head.chunked);

  const HeadParse old = parse("GET / HTTP/1.0\n\n");
  ASSERT_TRUE(old.head);
  EXPECT_TRUE(old.head->close_after);
}

TEST(RequestHead, RefusesWhatBreaksTheRulesOrTheLimits) {
  const HttpLimits small{256, 3, 1000};
  struct Case {
    const char* what;
    std::string text;
    int refusal;
  };
  const Case cases[] = {
      {"no version", "GET /\r\n\r\n", 400},
      {"target not a path", "GET http://x/ HTTP/1.1\r\n\r\n", 400},
      {"other version", "GET / HTTP/2.0\r\n\r\n", 505},
      {"folded header", "GET / HTTP/1.1\r\nA: 1\r\n  2\r\n\r\n", 400},
      {"space before colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
      {"control in value", std::string("GET / HTTP/1.1\r\nA: 1\x01\r\n\r\n"), 400},
      {"length not digits", "POST / HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n", 400},
      {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
      {"length and chunked", "POST / HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"other coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
      {"body too large", "POST / HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", 413},
      {"huge length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 400},
      {"too many headers", "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n", 431},
      {"head too large", "GET / HTTP/1.1\r\nA: " + std::string(300, 'a') + "\r\n\r\n", 431},
  };
  int ran = 0;
  for (const Case& c : cases) {
    const HeadParse parsed = parse(c.text, small);
    EXPECT_FALSE(parsed.head) << c.what;
    EXPECT_EQ(parsed.refusal, c.refusal) << c.what;
    ++ran;
  }
  EXPECT_EQ(ran, 14);
}

TEST(RequestHead, FindsTheEndOfAHeadArrivingAByteAtATime) {
  const std::string text = "GET / HTTP/1.1\r\nHost: a\r\n\r\nnext";
  std::size_t end = std::string::npos;
  std::size_t scanned = 0;
  std::size_t arrived = 0;
  while (end == std::string::npos && arrived < text.size()) {
    ++arrived;
    end = find_head_end(std::string_view(text).substr(0, arrived), scanned);
    scanned = arrived < 3 ? 0 : arrived - 3;
  }
  EXPECT_EQ(end, text.size() - 4);
  EXPECT_EQ(find_head_end("GET / HTTP/1.1\nA: b\n\n"), 21u);
  EXPECT_EQ(find_head_end("GET / HTTP/1.1\r\nA: b\r\n"), std::string::npos);
}

TEST(ChunkedBody, DecodesPiecesAndRefusesPastTheLimitBeforeReadingTheChunk) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string body;  // when accepted
    int refusal;
  };
  const Case cases[] = {
      {"two chunks and a trailer", "4;ext=1\r\nWiki\r\n5\r\npedia\r\n0\r\nX-A: 1\r\n\r\nNEXT", "Wikipedia", 0},
      {"bare line ends", "3\nabc\n0\n\n", "abc", 0},
      {"chunk past the limit", "3e9\r\n", "", 413},
      {"sum past the limit", "200\r\n" + std::string(512, 'x') + "\r\n200\r\n", "", 413},
      {"no size", "\r\n", "", 400},
      {"size too long", "0000000000000001\r\n", "", 400},
      {"data runs over", "1\r\nab\r\n", "", 400},
      {"endless size line", std::string(2000, '0'), "", 400},
  };
  int ran = 0;
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, c.bytes.size()}) {
      ChunkedBody chunked(HttpLimits{256, 10, 1000});
      std::string body;
      std::size_t used = 0;
      while (used < c.bytes.size() && !chunked.done() && chunked.refusal() == 0)
        used += chunked.feed(std::string_view(c.bytes).substr(used, piece), body);
      EXPECT_EQ(chunked.refusal(), c.refusal) << c.what << " in pieces of " << piece;
      if (c.refusal == 0) {
        EXPECT_TRUE(chunked.done()) << c.what;
        EXPECT_EQ(body, c.body) << c.what;
        EXPECT_EQ(std::string_view(c.bytes).substr(used), c.what == std::string("two chunks and a trailer") ? "NEXT" : "");
      }
      ++ran;
    }
  }
  EXPECT_EQ(ran, 24);
}

}  // namespace
}  // namespace corvane::host

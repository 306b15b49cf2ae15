#include "host/serve/http_bridge.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

namespace corvane::host {
namespace {

class OneFile final : public AssetSource {
 public:
  std::optional<std::string> read(std::string_view key) const override {
    if (key == "index.html") return std::string("<!doctype html><title>Corvane</title>");
    return std::nullopt;
  }
};

class HttpBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.add("app_info", [](const commands::Args&) -> commands::CommandOutcome {
      return Json{{"version", "1.39.46"}};
    });
    table_.add("open_file", [](const commands::Args& args) -> commands::CommandOutcome {
      args.text_or_null("path");
      return commands::CommandError{"not_found", "That file is no longer there."};
    });
    bridge_ = std::make_unique<HttpBridge>(table_, assets_, HttpBridgeOptions{0, kToken});
    ASSERT_TRUE(bridge_->bind());
    server_ = std::thread([this] { bridge_->serve(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", bridge_->port());
    for (int i = 0; i < 200 && !client_->Get("/"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  void TearDown() override {
    bridge_->stop();
    server_.join();
  }
  httplib::Result command(const std::string& name, const std::string& body, httplib::Headers headers) {
    return client_->Post(("/command/" + name).c_str(), headers, body, "application/json");
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(bridge_->port()); }

  static constexpr const char* kToken = "0123456789abcdef";
  commands::CommandTable table_;
  OneFile assets_;
  std::unique_ptr<HttpBridge> bridge_;
  std::thread server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(HttpBridgeTest, ServesThePageWithItsPolicyWithoutAToken) {
  auto page = client_->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
  EXPECT_EQ(client_->Get("/missing.js")->status, 404);
  EXPECT_NE(bridge_->address().find("?token=0123456789abcdef"), std::string::npos);
}

TEST_F(HttpBridgeTest, CommandsAnswerTheirEnvelope) {
  const httplib::Headers headers = {{"X-Corvane-Token", kToken}, {"Origin", origin()}};
  auto info = command("app_info", "{}", headers);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->status, 200);
  EXPECT_EQ(info->body, R"({"ok":{"version":"1.39.46"}})");
  EXPECT_EQ(command("open_file", R"({"path":null})", headers)->body,
            R"({"error":{"kind":"not_found","message":"That file is no longer there."}})");
  EXPECT_EQ(command("open_file", "{}", headers)->body.rfind(R"({"failure":"invalid args)", 0), 0u);
  EXPECT_EQ(command("app_info", "{not json", headers)->status, 400);
}

TEST_F(HttpBridgeTest, AnswersGoOutUncompressedEvenToABrowserThatAcceptsCompression) {
  client_->set_decompress(false);
  const httplib::Headers headers = {{"X-Corvane-Token", kToken}, {"Origin", origin()}, {"Accept-Encoding", "gzip, deflate, br"}};
  auto info = command("app_info", "{}", headers);
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->has_header("Content-Encoding"));
  EXPECT_EQ(info->body, R"({"ok":{"version":"1.39.46"}})");
}

TEST_F(HttpBridgeTest, RefusesCallsWithoutTheTokenOrFromAnotherOrigin) {
  struct Case {
    const char* what;
    httplib::Headers headers;
  };
  const Case refused[] = {
      {"no token", {}},
      {"wrong token", {{"X-Corvane-Token", "0123456789abcdeX"}}},
      {"short token", {{"X-Corvane-Token", "0123"}}},
      {"other origin", {{"X-Corvane-Token", kToken}, {"Origin", "http://evil.example"}}},
      {"other host name", {{"X-Corvane-Token", kToken}, {"Host", "evil.example"}}},
  };
  for (const Case& c : refused) {
    auto answer = command("app_info", "{}", c.headers);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, 403) << c.what;
    EXPECT_EQ(answer->body, R"({"failure":"This request is not allowed."})") << c.what;
  }
}

TEST_F(HttpBridgeTest, EventsForTheMainWindowReachTheEventStream) {
  EXPECT_EQ(client_->Get("/events?token=wrong")->status, 403);

  std::atomic<bool> received{false};
  std::string stream;
  httplib::Client listener("127.0.0.1", bridge_->port());
  std::thread reader([&] {
    listener.Get(("/events?token=" + std::string(kToken)).c_str(), [&](const char* data, size_t size) {
      stream.append(data, size);
      if (stream.find("open-file-request") != std::string::npos) {
        received = true;
        return false;
      }
      return true;
    });
  });
  for (int i = 0; i < 400 && !received; ++i) {
    bridge_->emit("splash", "splash-progress", "ignored: no splash in a browser");
    bridge_->emit("main", "open-file-request", nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reader.join();
  EXPECT_TRUE(received);
  EXPECT_NE(stream.find(R"(data: {"event":"open-file-request","payload":null})"), std::string::npos);
  EXPECT_EQ(stream.find("splash-progress"), std::string::npos);
}

TEST(TokensMatch, ComparesWholeTokens) {
  EXPECT_TRUE(tokens_match("abc", "abc"));
  EXPECT_FALSE(tokens_match("abd", "abc"));
  EXPECT_FALSE(tokens_match("ab", "abc"));
  EXPECT_FALSE(tokens_match("abcd", "abc"));
  EXPECT_FALSE(tokens_match("", ""));
}

}  // namespace
}  // namespace corvane::host

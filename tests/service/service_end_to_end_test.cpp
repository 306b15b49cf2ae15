// A test build made against the local web service (CORVANE_API_BASE=http://127.0.0.1:<port>, with
// the test switch that accepts plain http to 127.0.0.1): start-up takes the built-in address, the
// user signs in (the test plays the browser), the studio relays an export, and signs out.
#include <gtest/gtest.h>

#include "host/app_identity.h"
#include "host/tests/online_harness.h"
#include "studio/document/model/base64.h"

namespace corvane::host::testing {
namespace {

TEST(ServiceBuild, SignsInExportsThroughTheRelayAndSignsOut) {
  static_assert(kAcceptsLoopbackHttp, "this test belongs to the service test build");
  const ServiceConfig service = built_in_service();
  ASSERT_FALSE(service.local_mode());

  local_service::LocalService web;
  const auto port = static_cast<std::uint16_t>(std::stoi(service.api_base.substr(service.api_base.rfind(':') + 1)));
  ASSERT_TRUE(web.start(port)) << "port " << port << " is taken";

  TemporaryFolder root;
  HeadlessViews views;
  ScriptedDialogs dialogs;
  RecordingOpener opener;
  FakeCredentialStore credentials;
  SystemClock clock;
  SystemRandom random;
  ManualTimers timers;
  Platform platform{views, dialogs, opener, credentials, clock, random, timers, user_folders_under(root.path())};
  commands::CommandTable table;
  Host host(platform, table, service);
  const auto call = [&table](const char* name, const Json& args = Json::object()) { return commands::to_envelope(table.call(name, args)); };

  EXPECT_EQ(call("app_info")["ok"]["server"], "127.0.0.1:" + std::to_string(port));
  std::thread browser([&] {
    std::string address;
    for (int tries = 0; tries < 500 && address.empty(); ++tries) {
      if (!opener.opened().empty()) address = opener.opened().front();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    httplib::Client site(service.api_base);
    const auto redirect = site.Get(address.substr(service.api_base.size()));
    ASSERT_TRUE(redirect);
    OnlineHarness::visit(redirect->get_header_value("Location"));
  });
  const Json signed_in = call("sign_in");
  browser.join();
  EXPECT_EQ(signed_in["ok"]["user"]["name"], "Test Maker");
  EXPECT_EQ(call("me")["ok"]["user"]["email"], "maker@example.test");

  const Json exported = call("api_request", Json{{"request", {{"method", "POST"}, {"path", "/api/export"},
                                                               {"contentType", "application/json"}, {"body", R"({"format":"svg"})"}}}});
  EXPECT_EQ(exported["ok"]["status"], 200);
  EXPECT_TRUE(model::base64_decode(exported["ok"]["body"].get<std::string>()).value_or("").starts_with("<svg"));

  EXPECT_EQ(call("sign_out"), (Json{{"ok", nullptr}}));
  EXPECT_EQ(call("app_info")["ok"]["signedIn"], false);
  EXPECT_FALSE(credentials.secret().has_value());
  EXPECT_EQ(web.observed().logouts, 1);
}

}  // namespace
}  // namespace corvane::host::testing

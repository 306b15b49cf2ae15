// A test build made against the local web service (CORVANE_API_BASE=http://127.0.0.1:<port>, with
// the test switch that accepts plain http to 127.0.0.1): start-up takes the built-in address, the
// user signs in (the test plays the browser), the studio relays an export and signs out; an update
// signed at test time replaces the running program, which is why run_service_build.sh runs this
// test from a copy in a folder of its own.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "host/app_identity.h"
#include "host/online_services.h"
#include "host/tests/online_harness.h"
#include "studio/document/model/base64.h"

namespace corvane::host::testing {
namespace {

std::uint16_t built_in_port(const ServiceConfig& service) {
  return static_cast<std::uint16_t>(std::stoi(service.api_base.substr(service.api_base.rfind(':') + 1)));
}

// The host of this build, headless, beside the local web service on the built-in port.
class ServiceBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    static_assert(kAcceptsLoopbackHttp, "this test belongs to the service test build");
    ASSERT_FALSE(service.local_mode());
    ASSERT_TRUE(web.start(built_in_port(service))) << "port " << built_in_port(service) << " is taken";
  }
  // The host of this build; with `update_key`, trusting that key for updates.
  void start_host(std::string update_key = {}) {
    host = std::make_unique<Host>(platform, table, ServiceConfig{service.api_base, std::move(update_key)},
                                  register_online_commands);
  }
  Json call(const char* name, const Json& args = Json::object()) { return commands::to_envelope(table.call(name, args)); }
  std::vector<Json> update_states() const {
    std::vector<Json> states;
    for (const auto& event : views.events())
      if (event.event == "update-state") states.push_back(event.payload);
    return states;
  }

  const ServiceConfig service = built_in_service();
  local_service::LocalService web;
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
  std::unique_ptr<Host> host;
};

TEST_F(ServiceBuild, SignsInExportsThroughTheRelayAndSignsOut) {
  start_host();
  EXPECT_EQ(call("app_info")["ok"]["server"], "127.0.0.1:" + std::to_string(web.port()));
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

// A minisign key pair made for this run.
struct RunKey {
  fs::path public_file, secret_file;
};
std::optional<RunKey> make_run_key(const fs::path& folder) {
  RunKey key{folder / "update.pub", folder / "update.sec"};
  const std::string made = "minisign -G -W -f -p '" + key.public_file.string() + "' -s '" + key.secret_file.string() + "'";
  if (std::system((made + " >/dev/null 2>&1").c_str()) != 0) return std::nullopt;
  return key;
}

// The signature file of `file`, made with the run's secret key.
std::optional<std::string> sign(const RunKey& key, const fs::path& file) {
  const fs::path signature = file.string() + ".minisig";
  const std::string signed_file = "minisign -S -s '" + key.secret_file.string() + "' -t 'corvane 99.0.0 linux-x86_64' -m '" +
                                  file.string() + "' -x '" + signature.string() + "'";
  if (std::system((signed_file + " >/dev/null 2>&1").c_str()) != 0) return std::nullopt;
  return read_file(signature);
}

// Permissions as chmod writes them ("750").
std::string permissions_of(const fs::path& file) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%o", static_cast<unsigned>(fs::status(file).permissions() & fs::perms::mask));
  return text.data();
}

TEST_F(ServiceBuild, ASignedUpdateReplacesTheProgramAndATamperedOneIsRefused) {
  const auto key = make_run_key(root.path());
  if (!key) GTEST_SKIP() << "minisign is not installed";
  start_host(model::base64_encode(read_file(key->public_file)));  // the key's file in Base64, as builds carry it
  const fs::path program = host->state().online->updater.settings().program;
  if (program.string().starts_with(CORVANE_TEST_BUILD_DIR))
    GTEST_SKIP() << "an update replaces the running program: run_service_build.sh runs a copy of this test";
  const std::string old_program = read_file(program);
  const std::string old_permissions = permissions_of(program);

  // A release large enough to arrive in several pieces.
  std::string release_bytes = "#!/bin/sh\necho 'Corvane 99.0.0'\n";
  for (int line = 0; release_bytes.size() < 300'000; ++line) release_bytes += "# " + std::to_string(line * 7919) + "\n";
  const fs::path artifact = root.path() / "corvane-99.0.0";
  write_file(artifact, release_bytes);
  const auto signature = sign(*key, artifact);
  ASSERT_TRUE(signature);
  const std::string manifest = Json{{"version", "99.0.0"},
                                    {"notes", "Faster nesting."},
                                    {"pub_date", "2026-12-01T00:00:00Z"},
                                    {"size", release_bytes.size()},
                                    {"platforms",
                                     {{"linux-x86_64",
                                       {{"url", service.api_base + "/downloads/corvane-99.0.0"},
                                        {"signature", model::base64_encode(*signature)}}}}}}
                                   .dump();

  std::string tampered = release_bytes;
  tampered[tampered.size() / 2] ^= 1;
  web.set_update(manifest, "/downloads/corvane-99.0.0", tampered);
  EXPECT_EQ(call("update_check")["ok"]["info"]["version"], "99.0.0");
  const Json refused = call("update_install")["ok"];
  EXPECT_EQ(refused["phase"], "error");
  EXPECT_EQ(refused["message"], "The update could not be verified, so it was not installed. Your current version is unchanged.");
  EXPECT_EQ(read_file(program), old_program);
  EXPECT_EQ(permissions_of(program), old_permissions);
  EXPECT_TRUE(timers.waiting.empty());  // no restart

  // "Try again" uses the release found; this time the service sends the signed bytes.
  web.set_update(manifest, "/downloads/corvane-99.0.0", release_bytes);
  const std::size_t before = update_states().size();
  EXPECT_EQ(call("update_install")["ok"]["phase"], "restarting");
  EXPECT_EQ(read_file(program), release_bytes);
  EXPECT_EQ(permissions_of(program), old_permissions);
  EXPECT_EQ(timers.waiting.size(), 1u);  // the restart, left unrun

  const std::vector<Json> all_states = update_states();
  const std::vector<Json> states(all_states.begin() + static_cast<std::ptrdiff_t>(before), all_states.end());
  std::vector<std::string> phases;
  std::uint64_t done = 0;
  int partway = 0;
  for (const Json& state : states) {
    if (phases.empty() || phases.back() != state["phase"]) phases.push_back(state["phase"]);
    if (state["phase"] != "downloading") continue;
    EXPECT_EQ(state["total"], release_bytes.size());
    EXPECT_GE(state["done"].get<std::uint64_t>(), done);
    done = state["done"].get<std::uint64_t>();
    if (done > 0 && done < release_bytes.size()) ++partway;
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"downloading", "installing", "restarting"}));
  EXPECT_EQ(done, release_bytes.size());
  EXPECT_GT(partway, 0);
}

}  // namespace
}  // namespace corvane::host::testing

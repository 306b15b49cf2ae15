#pragma once
// A host of a build with a web service, on the headless backend, talking to the local web service;
// the test plays the browser.
#include <httplib.h>

#include <chrono>
#include <thread>

#include "host/online_commands.h"
#include "host/tests/host_harness.h"
#include "tools/local-service/local_service.h"

namespace corvane::host::testing {

// A credential store the test can break.
class FakeCredentialStore final : public CredentialStore {
 public:
  CredentialStatus read(std::string& secret) override {
    std::lock_guard lock(mutex_);
    if (!secret_) return CredentialStatus::missing;
    secret = *secret_;
    return CredentialStatus::ok;
  }
  CredentialStatus write(std::string_view secret) override {
    std::lock_guard lock(mutex_);
    if (write_answer != CredentialStatus::ok) return write_answer;
    secret_ = std::string(secret);
    return CredentialStatus::ok;
  }
  CredentialStatus erase() override {
    std::lock_guard lock(mutex_);
    secret_.reset();
    return CredentialStatus::ok;
  }
  std::optional<std::string> secret() {
    std::lock_guard lock(mutex_);
    return secret_;
  }
  void set_secret(std::string secret) {
    std::lock_guard lock(mutex_);
    secret_ = std::move(secret);
  }
  std::atomic<CredentialStatus> write_answer{CredentialStatus::ok};

 private:
  std::mutex mutex_;
  std::optional<std::string> secret_;
};

struct OnlineHarness {
  // With `store`, the session goes there instead of the fake store (the real keyring test).
  explicit OnlineHarness(const fs::path& root, std::string update_key = {}, CredentialStore* store = nullptr) {
    if (!service.start()) throw std::runtime_error("the local web service did not start");
    folders = user_folders_under(root);
    platform = std::make_unique<Platform>(
        Platform{views, dialogs, opener, store != nullptr ? *store : credentials, clock, random, timers, folders});
    host = std::make_unique<Host>(*platform, table, ServiceConfig{service.base(), std::move(update_key)},
                                  register_online_commands);
  }
  ~OnlineHarness() { service.stop(); }

  commands::CommandOutcome call(std::string_view name, const Json& args = Json::object()) { return table.call(name, args); }
  Json ok(std::string_view name, const Json& args = Json::object()) { return result_of(call(name, args)); }
  Json error(std::string_view name, const Json& args = Json::object()) { return command_error_of(call(name, args)); }

  // The authorize address the host opened, waiting for the n-th one (1-based).
  std::string opened_address(std::size_t n = 1) {
    for (int tries = 0; tries < 500; ++tries) {
      const auto opened = opener.opened();
      if (opened.size() >= n) return opened[n - 1];
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

  // Follows the authorize page to the redirect the service gives; the loopback address.
  std::string authorize(const std::string& address) {
    httplib::Client client(service.base());
    const auto answer = client.Get(address.substr(service.base().size()));
    if (!answer || answer->status != 302) return {};
    return answer->get_header_value("Location");
  }

  // A request on the loopback port as a browser makes it: the status and page.
  static std::pair<int, std::string> visit(const std::string& loopback_address) {
    const auto path_start = loopback_address.find('/', std::string("http://").size());
    httplib::Client client(loopback_address.substr(0, path_start));
    const auto answer = client.Get(loopback_address.substr(path_start));
    if (!answer) return {0, {}};
    return {answer->status, answer->body};
  }

  // Runs a sign-in to its end, the test playing the browser.
  Json sign_in() {
    std::thread browser([this, before = opener.opened().size()] { visit(authorize(opened_address(before + 1))); });
    Json answer = commands::to_envelope(call("sign_in"));
    browser.join();
    return answer;
  }

  local_service::LocalService service;
  UserFolders folders;
  HeadlessViews views;
  ScriptedDialogs dialogs;
  RecordingOpener opener;
  FakeCredentialStore credentials;
  SystemClock clock;
  SystemRandom random;
  ManualTimers timers;
  std::unique_ptr<Platform> platform;
  commands::CommandTable table;
  std::unique_ptr<Host> host;
};

}  // namespace corvane::host::testing

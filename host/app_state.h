#pragma once
// The host's shared state. Every field has its own lock, held only to copy or change that field and
// never across a dialog, a file read or a network request.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "account/session.h"
#include "host/app_commands.h"
#include "host/prefs/prefs.h"
#include "host/updates/update_state.h"
#include "webview/website.h"

namespace corvane::host {

// A value behind its own lock.
template <typename T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  // Runs change(value) under the lock and returns what it returns.
  template <typename Change>
  auto with(Change&& change) {
    std::lock_guard lock(mutex_);
    return change(value_);
  }
  T copy() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

// The preferences and where they are written. The file is written while the lock is held, so two
// changes can never reach the disk out of order.
struct PrefsSlot {
  Prefs prefs;
  std::filesystem::path file;
};

struct SplashStatus {
  bool ready = false;   // the studio has drawn its first screen
  std::string status;   // the last progress text, at most 60 characters
};

struct OnlineServices;

struct AppState {
  ServiceConfig service;  // fixed when the program was built
  Guarded<PrefsSlot> prefs;
  // Full paths the host saved, opened or was handed from outside during this run.
  Guarded<std::set<std::string>> session_files;
  // One project path opened from outside and not yet taken by the studio.
  Guarded<std::optional<std::string>> open_request;
  Guarded<SplashStatus> splash;
  std::atomic<bool> splash_finished{false};  // the finish step has run

  // A build with a web service only. The session's lock may be held across a token refresh.
  account::Session session;
  // Advanced by every sign_in and cancel_sign_in; a waiting sign-in whose number is no longer the
  // newest has been cancelled.
  std::atomic<std::uint64_t> sign_in_generation{0};
  webview::WebsiteState website;
  Guarded<UpdateState> update;
  // The account, the website view's controller and the updater: made once at start-up, before any
  // command runs, and never replaced.
  std::shared_ptr<OnlineServices> online;
};

}  // namespace corvane::host

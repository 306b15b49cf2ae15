#pragma once
// Services that are the same for every backend on this system: the clock, secure random bytes and
// where the user's folders are.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/platform/platform.h"

namespace corvane::host {

class SystemClock final : public Clock {
 public:
  std::int64_t now_ms() const override;
};

class SystemRandom final : public Random {
 public:
  void fill(std::span<std::byte> bytes) override;
};

// Each timer waits on its own short-lived thread; timers still waiting when this goes away are
// dropped, never run.
class ThreadTimers final : public Timers {
 public:
  void after(std::chrono::milliseconds delay, std::function<void()> work) override;

 private:
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::vector<std::jthread> threads_;  // last: stopped and joined first
};

// Reads one environment variable; nothing when it is unset.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> read_environment(const char* name);

// The XDG folders: $XDG_CONFIG_HOME (else ~/.config) and $XDG_DATA_HOME (else ~/.local/share), each
// with the application identifier appended. Relative XDG values are ignored, as the XDG rules say.
UserFolders resolve_user_folders(const EnvironmentReader& environment);

// Every user file under one folder (corvane-cli --data-dir, tests).
UserFolders user_folders_under(const std::filesystem::path& root);

// Hex text of n secure random bytes.
std::string random_hex(Random& random, std::size_t bytes);

}  // namespace corvane::host

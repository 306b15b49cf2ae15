/*
 * Implements the system services shared by every backend: the wall clock, secure random bytes from
 * getrandom, delayed work on per-timer threads, and the XDG user folders read through an
 * injectable environment reader so tests can supply their own variables.
 */
#include "host/platform/system_services.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "host/app_identity.h"

namespace corvane::host {

std::int64_t SystemClock::now_ms() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SystemRandom::fill(std::span<std::byte> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // getrandom may return fewer bytes than asked, so the loop continues from where it stopped
    // until the span is full; an interrupted call is simply retried.
    const ssize_t got = ::getrandom(bytes.data() + done, bytes.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Without a secure source no token can be made safely; this never happens on a working system.
      throw std::runtime_error("no secure random source");
    }
    done += static_cast<std::size_t>(got);
  }
}

void ThreadTimers::after(std::chrono::milliseconds delay, std::function<void()> work) {
  std::lock_guard lock(mutex_);
  threads_.emplace_back([this, delay, work = std::move(work)](std::stop_token stop) {
    {
      std::unique_lock wait(mutex_);
      // The predicate is always false, so the wait ends only at the delay or when the thread's
      // stop is requested, as the jthread's destructor does; the lock is released before work
      // runs.
      wake_.wait_for(wait, stop, delay, [] { return false; });
    }
    if (!stop.stop_requested()) work();
  });
}

std::optional<std::string> read_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

UserFolders resolve_user_folders(const EnvironmentReader& environment) {
  auto absolute_value = [&](const char* name) -> std::optional<std::filesystem::path> {
    auto value = environment(name);
    // Only absolute values count: unset, empty or relative ones such as cfg fall back.
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return std::filesystem::path(*value);
  };
  const std::filesystem::path home = absolute_value("HOME").value_or("/tmp");
  const auto config = absolute_value("XDG_CONFIG_HOME").value_or(home / ".config");
  const auto data = absolute_value("XDG_DATA_HOME").value_or(home / ".local" / "share");
  // For example HOME=/home/u with neither XDG variable set gives /home/u/.config and
  // /home/u/.local/share, each followed by the application identifier.
  return {config / kAppIdentifier, data / kAppIdentifier};
}

UserFolders user_folders_under(const std::filesystem::path& root) { return {root / "config", root / "data"}; }

std::string random_hex(Random& random, std::size_t count) {
  std::vector<std::byte> bytes(count);
  random.fill(bytes);
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (std::byte b : bytes) {
    const auto value = std::to_integer<unsigned>(b);
    // High nibble first, so the byte 0xA7 becomes a7.
    text += digits[value >> 4];
    text += digits[value & 15];
  }
  return text;
}

}  // namespace corvane::host

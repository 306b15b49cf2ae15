#pragma once
// A host on the headless backend over real temporary folders, with dialogs answered and timers run
// by the test.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/platform/headless/headless_platform.h"

namespace corvane::host::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() / ("corvane-host-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Answers every dialog with `answer` (nothing: cancelled) and keeps the requests.
class ScriptedDialogs final : public Dialogs {
 public:
  std::optional<std::filesystem::path> ask(const DialogRequest& request) override {
    std::lock_guard lock(mutex_);
    requests.push_back(request);
    return answer;
  }
  std::optional<fs::path> answer;
  std::vector<DialogRequest> requests;

 private:
  std::mutex mutex_;
};

// Timers that run only when the test says so.
class ManualTimers final : public Timers {
 public:
  void after(std::chrono::milliseconds delay, std::function<void()> work) override {
    waiting.push_back({delay, std::move(work)});
  }
  // Runs (and forgets) the waiting timers with this delay; how many ran.
  int run(std::chrono::milliseconds delay) {
    int ran = 0;
    for (auto it = waiting.begin(); it != waiting.end();) {
      if (it->delay != delay) {
        ++it;
        continue;
      }
      auto work = std::move(it->work);
      it = waiting.erase(it);
      work();
      ++ran;
    }
    return ran;
  }
  struct Waiting {
    std::chrono::milliseconds delay;
    std::function<void()> work;
  };
  std::vector<Waiting> waiting;
};

// The result of a command that had to succeed, or a record saying what came instead.
inline Json result_of(const commands::CommandOutcome& outcome) {
  if (auto* result = std::get_if<Json>(&outcome)) return *result;
  return Json{{"unexpected failure", commands::to_envelope(outcome)}};
}

// The CommandError of a command that had to fail with one, or a record saying what came instead.
inline Json command_error_of(const commands::CommandOutcome& outcome) {
  if (auto* failure = std::get_if<commands::CommandError>(&outcome)) return commands::to_json(*failure);
  return Json{{"unexpected answer", commands::to_envelope(outcome)}};
}

struct HostHarness {
  explicit HostHarness(const fs::path& root, ServiceConfig service = {}, const AssetSource* files = nullptr)
      : folders(user_folders_under(root)),
        platform{views, dialogs, opener, credentials, clock, random, timers, folders} {
    // The host's own commands: the online ones are tested against the local web service (OnlineHarness).
    host = std::make_unique<Host>(platform, table, std::move(service), nullptr, files);
  }

  commands::CommandOutcome call(std::string_view name, const Json& args = Json::object(), std::string_view caller = "main") {
    return table.call(name, args, caller);
  }
  // The result of a command that must succeed.
  Json ok(std::string_view name, const Json& args = Json::object()) { return result_of(call(name, args)); }
  // The CommandError of a command that must fail with one.
  Json error(std::string_view name, const Json& args = Json::object()) { return command_error_of(call(name, args)); }

  UserFolders folders;
  HeadlessViews views;
  ScriptedDialogs dialogs;
  RecordingOpener opener;
  MemoryCredentialStore credentials;
  SystemClock clock;
  SystemRandom random;
  ManualTimers timers;
  Platform platform;
  commands::CommandTable table;
  std::unique_ptr<Host> host;
};

inline Json error_json(const std::string& kind, const std::string& message) {
  return Json{{"kind", kind}, {"message", message}};
}

}  // namespace corvane::host::testing

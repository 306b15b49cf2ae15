#pragma once
// The headless backend: no windows, events kept for inspection, dialogs answered from the
// environment. It serves the tests, the command-line tool and the browser transport.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/platform/platform.h"
#include "host/platform/system_services.h"

namespace corvane::host {

struct EmittedEvent {
  std::string label;
  std::string event;
  Json payload;
};

class HeadlessViews final : public Views {
 public:
  void emit(std::string_view label, std::string_view event, const Json& payload) override;
  void present(std::string_view label) override;
  void close(std::string_view label) override;
  bool exists(std::string_view label) const override;

  // Windows that exist: "main" from the start; tests may open "splash".
  void open(std::string label);
  std::vector<EmittedEvent> events() const;
  std::vector<std::string> presented() const;
  std::vector<std::string> closed() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> open_{"main"};
  std::vector<EmittedEvent> events_;
  std::vector<std::string> presented_;
  std::vector<std::string> closed_;
};

// Answers every dialog with the path in CORVANE_DIALOG_ANSWER; unset or empty means the user
// cancelled.
class EnvironmentDialogs final : public Dialogs {
 public:
  explicit EnvironmentDialogs(EnvironmentReader environment) : environment_(std::move(environment)) {}
  std::optional<std::filesystem::path> ask(const DialogRequest& request) override;

 private:
  EnvironmentReader environment_;
};

// Remembers what it was asked to open instead of starting programs.
class RecordingOpener final : public Opener {
 public:
  bool open_uri(const std::string& uri) override;
  bool reveal(const std::filesystem::path& file) override;
  std::vector<std::string> opened() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

// Keeps the secret in memory for the run; never on disk.
class MemoryCredentialStore final : public CredentialStore {
 public:
  CredentialStatus read(std::string& secret) override;
  CredentialStatus write(std::string_view secret) override;
  CredentialStatus erase() override;

 private:
  std::mutex mutex_;
  std::optional<std::string> secret_;
};

// One headless backend with its folders.
class HeadlessPlatform {
 public:
  explicit HeadlessPlatform(UserFolders folders, EnvironmentReader environment = read_environment);
  // With the given timers instead of threads (tests that run timers by hand).
  HeadlessPlatform(UserFolders folders, EnvironmentReader environment, Timers& timers);
  Platform& platform() { return platform_; }
  HeadlessViews& views() { return views_; }
  RecordingOpener& opener() { return opener_; }

 private:
  HeadlessViews views_;
  EnvironmentDialogs dialogs_;
  RecordingOpener opener_;
  MemoryCredentialStore credentials_;
  SystemClock clock_;
  SystemRandom random_;
  ThreadTimers timers_;
  Platform platform_;
};

}  // namespace corvane::host

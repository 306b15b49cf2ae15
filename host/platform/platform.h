#pragma once
// The operating-system services the host uses, each behind a small interface. The Linux desktop
// backend (host/platform/linux) and the headless backend (host/platform/headless, for tests and the
// command-line tool) implement them; nothing outside host/platform talks to GTK or the system directly.
#include <cstddef>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"

namespace corvane::host {

// The per-user folders of the application, named after its identifier.
struct UserFolders {
  std::filesystem::path config;  // prefs.json, .window-state.json
  std::filesystem::path data;    // the studio store
};

// Windows and views, found by label ("main", "splash", "web").
class Views {
 public:
  virtual ~Views() = default;
  // Delivers an event to the page shown in the view labelled `label`; a missing view drops it.
  virtual void emit(std::string_view label, std::string_view event, const Json& payload) = 0;
  // Shows, unminimises and focuses the window.
  virtual void present(std::string_view label) = 0;
  virtual void close(std::string_view label) = 0;
  virtual bool exists(std::string_view label) const = 0;
};

enum class DialogKind { save_file, open_file, choose_folder };

struct DialogRequest {
  DialogKind kind = DialogKind::open_file;
  std::string title;
  std::filesystem::path start_folder;    // empty: the system's choice
  std::string suggested_name;            // save dialogs
  std::string filter_name;               // the one filter's name, for example "SVG file"
  std::vector<std::string> extensions;   // without dots; empty: any file
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen path, or nothing when the user cancelled. Blocks the calling (non-main) thread.
  virtual std::optional<std::filesystem::path> ask(const DialogRequest& request) = 0;
};

class Opener {
 public:
  virtual ~Opener() = default;
  // Opens an address in the system browser; false when no browser could be started.
  virtual bool open_uri(const std::string& uri) = 0;
  // Shows a file selected in the file manager; false when that failed.
  virtual bool reveal(const std::filesystem::path& file) = 0;
};

enum class CredentialStatus { ok, missing, unavailable, failed };

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual CredentialStatus read(std::string& secret) = 0;
  virtual CredentialStatus write(std::string_view secret) = 0;
  virtual CredentialStatus erase() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now_ms() const = 0;  // milliseconds since 1970-01-01 UTC
};

// Runs work once after a delay, on a thread of the backend's choosing (the GTK backend: the main
// thread). Work still waiting when the backend goes away is dropped.
class Timers {
 public:
  virtual ~Timers() = default;
  virtual void after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

class Random {
 public:
  virtual ~Random() = default;
  virtual void fill(std::span<std::byte> bytes) = 0;  // from the system's secure source
};

// The services of one backend, borrowed by everything that needs them.
struct Platform {
  Views& views;
  Dialogs& dialogs;
  Opener& opener;
  CredentialStore& credentials;
  Clock& clock;
  Random& random;
  Timers& timers;
  UserFolders folders;
};

}  // namespace corvane::host

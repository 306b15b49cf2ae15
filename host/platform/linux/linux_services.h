#pragma once
// The Linux desktop backend of the platform services: GTK windows and WebKitGTK views, native file
// choosers, the default browser and the file manager.
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "host/platform/headless/headless_platform.h"
#include "host/platform/platform.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace corvane::host {

// Windows by label. Safe to call from any thread: work is posted to the main thread.
class LinuxViews final : public Views {
 public:
  void attach(std::string label, GtkWidget* window, WebKitWebView* view);
  void detach(std::string_view label);
  void detach_all();
  // Told on the main thread about every window shown ("present") or closed ("close").
  void observe(std::function<void(std::string_view action, std::string_view label)> observer);

  void emit(std::string_view label, std::string_view event, const Json& payload) override;
  void present(std::string_view label) override;
  void close(std::string_view label) override;
  bool exists(std::string_view label) const override;

 private:
  struct Entry {
    GtkWidget* window;
    WebKitWebView* view;
  };
  void notify(std::string_view action, std::string_view label);
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::function<void(std::string_view, std::string_view)> observer_;
};

// Timers on the GTK main loop: the work runs on the main thread.
class LinuxTimers final : public Timers {
 public:
  void after(std::chrono::milliseconds delay, std::function<void()> work) override;
};

// Native file choosers, shown on the main thread while the asking command thread waits.
class LinuxDialogs final : public Dialogs {
 public:
  std::optional<std::filesystem::path> ask(const DialogRequest& request) override;
  // The window that owns every dialog (the main window).
  void set_owner(GtkWidget* window) { owner_ = window; }

 private:
  GtkWidget* owner_ = nullptr;
};

class LinuxOpener final : public Opener {
 public:
  bool open_uri(const std::string& uri) override;
  bool reveal(const std::filesystem::path& file) override;
};

}  // namespace corvane::host

#pragma once
// The website view: the service's own pages in a child view of the main window, signed in with the
// desktop session, with its navigation rule, page events, downloads and the file hand-off.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "account/account_service.h"
#include "studio/document/commands/command_table.h"
#include "host/platform/platform.h"
#include "webview/site_rules.h"

namespace corvane::webview {

// A file waiting for the site's editor page.
struct HandOff {
  std::string name;
  std::string data;  // standard Base64
};

// What the host keeps about the view. `wanted` (on screen) is an atomic flag: web_open sets it
// first, web_hide and sign-out clear it, so a hide during a slow open wins. The rest has one lock.
struct WebsiteState {
  struct Fields {
    Bounds bounds;
    std::optional<std::int64_t> last_automatic_sign_in_ms;
    std::optional<HandOff> hand_off;
    std::map<std::uint64_t, std::filesystem::path> downloads;  // by download, to its claimed target
  };
  std::atomic<bool> wanted{false};
  std::mutex mutex;
  Fields fields;
};

// The native child view, implemented by the desktop backend. Callable from any thread; the backend
// runs each call on its main thread and waits for it.
class NativeWebView {
 public:
  virtual ~NativeWebView() = default;
  virtual bool main_window_ready() = 0;
  virtual bool exists() = 0;
  virtual bool create(const std::string& address, const Bounds& bounds) = 0;
  virtual bool navigate(const std::string& address) = 0;
  virtual void place(const Bounds& bounds) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool run_script(const std::string& script) = 0;
  virtual bool reload() = 0;
  virtual std::optional<std::string> address() = 0;
};

// Where website downloads go, provided by the host's file service.
class DownloadTargets {
 public:
  virtual ~DownloadTargets() = default;
  // Claims (creates empty) a free path for a download the view suggested saving as `suggested`;
  // nothing when its name is not one Corvane saves or there is no folder for it.
  virtual std::optional<std::filesystem::path> claim(const std::filesystem::path& suggested) = 0;
  // A finished download: trusted for reveal_file, and shown in the file manager when asked.
  virtual void saved(const std::filesystem::path& path) = 0;
  // An unfinished download's claimed file is removed again.
  virtual void abandoned(const std::filesystem::path& path) = 0;
};

struct WebsiteServices {
  account::AccountService& account;
  host::Opener& opener;
  host::Views& views;
  host::Clock& clock;
  DownloadTargets& downloads;
};

class WebsiteController {
 public:
  WebsiteController(WebsiteState& state, WebsiteServices services);
  ~WebsiteController();  // waits for background sign-ins

  // The desktop backend's view; none in a headless run. Set before commands run.
  void attach(NativeWebView* view) { view_.store(view); }

  std::optional<commands::CommandError> open(const std::optional<std::string>& path, Bounds bounds);
  void place(Bounds bounds);
  void hide();
  std::optional<commands::CommandError> action(const std::string& name);
  std::optional<commands::CommandError> open_in_browser(const std::string& page);
  // Keeps a file for the editor page; the page's site path to show.
  std::string hand_off(HandOff file);
  // After the application signed out: the view is no longer wanted, the throttle is forgotten and
  // the site is signed out in the view.
  void signed_out();

  // Told by the native view, on the main thread.
  bool allow_navigation(const std::string& address);  // false: cancelled
  void load_started(const std::string& address);
  void load_finished(const std::string& address);
  void title_changed(const std::string& address, const std::string& title);
  std::optional<std::filesystem::path> download_requested(std::uint64_t id, const std::string& address,
                                                          const std::filesystem::path& suggested);
  void download_finished(std::uint64_t id, const std::optional<std::filesystem::path>& final_path, bool ok);

 private:
  std::string base() const { return services_.account.client().settings().base; }
  // The address that arrives signed in at `site_path` (the plain address without a session).
  std::string signed_in_address(const std::string& site_path);
  // Starts the automatic web sign-in when the last one was a minute ago or more; false otherwise.
  bool automatic_sign_in(const std::string& address);
  void emit_page(const std::string& address, const Json& title, bool loading);

  WebsiteState& state_;
  WebsiteServices services_;
  std::atomic<NativeWebView*> view_{nullptr};
  std::mutex tasks_mutex_;
  std::vector<std::jthread> tasks_;  // last: joined first
};

}  // namespace corvane::webview

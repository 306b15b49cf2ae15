/*
 * Turns the app's commands (open, place, hide, action, hand_off, signed_out) and the native view's
 * callbacks into calls on the attached NativeWebView and into "web-*" events for the "main" view.
 * Shared state lives in WebsiteState: `wanted` is read and written without the lock, and every
 * other field is changed only under its mutex. The automatic sign-in timestamp is shared by open,
 * allow_navigation, automatic_sign_in and signed_out, and together they allow at most one
 * automatic sign-in per minute. Downloads are claimed in download_requested, remembered by id, and
 * settled in download_finished.
 */
#include "webview/website.h"

#include "account/service_base.h"

namespace corvane::webview {
namespace {

using commands::CommandError;

// Errors returned from more than one command.
const CommandError kUnknownPage{"invalid", "Unknown page."};
const CommandError kNoResponse{"io", "The website view did not respond."};

// Every event has the same four keys. On failure, path and name are null, and `blocked` tells
// apart a download refused at the start (true) from one that failed later (false).
Json download_event(const std::optional<std::filesystem::path>& saved, bool blocked) {
  if (!saved) return Json{{"ok", false}, {"path", nullptr}, {"name", nullptr}, {"blocked", blocked}};
  return Json{{"ok", true}, {"path", saved->string()}, {"name", saved->filename().string()}, {"blocked", false}};
}

}  // namespace

// Only references are kept, so the state and every service must outlive the controller.
WebsiteController::WebsiteController(WebsiteState& state, WebsiteServices services)
    : state_(state), services_(services) {}

// Clearing the vector joins each jthread, so background sign-ins finish before view_ and services_
// go away.
WebsiteController::~WebsiteController() {
  std::lock_guard lock(tasks_mutex_);
  tasks_.clear();
}

// Each failure falls back one step. An invalid site_path gives the bare base, no session path
// gives the plain address, and an invalid session path also gives the plain address.
std::string WebsiteController::signed_in_address(const std::string& site_path) {
  const std::string plain = site_address(base(), site_path).value_or(base());
  const auto path = services_.account.web_session_path(site_path);
  if (!path) return plain;
  return site_address(base(), *path).value_or(plain);
}

// An invalid path is refused before any state changes. `wanted` is set first so that a hide
// arriving during a slow create still wins.
std::optional<CommandError> WebsiteController::open(const std::optional<std::string>& path, Bounds bounds) {
  std::optional<std::string> address;
  if (path && !(address = site_address(base(), *path))) return kUnknownPage;
  state_.wanted.store(true);
  {
    std::lock_guard lock(state_.mutex);
    state_.fields.bounds = bounds;
  }
  NativeWebView* view = view_.load();
  if (view != nullptr && view->exists()) {
    // An existing view navigates only when a path was given; otherwise it only moves and shows.
    if (address && !view->navigate(*address)) return CommandError{"io", "Could not open the page."};
    // This is re-read because hide() on another thread may have cleared it during navigate.
    if (state_.wanted.load()) {
      view->place(clamp_bounds(bounds));
      view->show();
    }
    return std::nullopt;
  }
  // A view is created only once the main window can host it.
  if (view == nullptr || !view->main_window_ready()) return CommandError{"io", "The app window is not ready."};
  {
    std::lock_guard lock(state_.mutex);
    // The start address is already signed in, so stamping the throttle keeps allow_navigation from
    // starting a second sign-in within 60 seconds.
    state_.fields.last_automatic_sign_in_ms = services_.clock.now_ms();
  }
  const std::string start = signed_in_address(path.value_or("/home"));
  if (!view->create(start, clamp_bounds(bounds))) return CommandError{"io", "Could not open the website view."};
  // This catches a hide that came in while create was running.
  if (!state_.wanted.load()) view->hide();
  return std::nullopt;
}

// The raw bounds are stored even without a view; they are clamped only when handed to it.
void WebsiteController::place(Bounds bounds) {
  {
    std::lock_guard lock(state_.mutex);
    state_.fields.bounds = bounds;
  }
  if (NativeWebView* view = view_.load(); view != nullptr && view->exists()) view->place(clamp_bounds(bounds));
}

void WebsiteController::hide() {
  state_.wanted.store(false);
  if (NativeWebView* view = view_.load(); view != nullptr && view->exists()) view->hide();
}

// The name is checked first, so an unknown action is "invalid" even when no view is open.
std::optional<CommandError> WebsiteController::action(const std::string& name) {
  if (name != "back" && name != "forward" && name != "reload" && name != "browser")
    return CommandError{"invalid", "Unknown action."};
  NativeWebView* view = view_.load();
  if (view == nullptr || !view->exists()) return CommandError{"not_found", "The website view is not open."};
  if (name == "back") return view->run_script("history.back()") ? std::nullopt : std::optional(kNoResponse);
  if (name == "forward") return view->run_script("history.forward()") ? std::nullopt : std::optional(kNoResponse);
  if (name == "reload") return view->reload() ? std::nullopt : std::optional(kNoResponse);
  const auto address = view->address();
  if (!address) return CommandError{"io", "Could not read the page address."};
  // about:blank and own blob: addresses count as own but are not web pages, so they are refused
  // here.
  const bool web_page = address->starts_with("https:") || address->starts_with("http:");
  if (!web_page || classify_address(base(), *address) != AddressClass::own)
    return CommandError{"invalid", "This page cannot be opened in the browser."};
  if (!services_.opener.open_uri(*address)) return CommandError{"io", "Could not open your web browser."};
  return std::nullopt;
}

std::optional<CommandError> WebsiteController::open_in_browser(const std::string& page) {
  const auto path = named_page(page);
  const auto address = path ? account::service_address(base(), *path) : std::nullopt;
  if (!address) return kUnknownPage;
  if (!services_.opener.open_uri(*address)) return CommandError{"io", "Could not open your web browser."};
  return std::nullopt;
}

// This replaces any file still pending, so only the latest is delivered. load_finished passes it
// on once the returned path has loaded.
std::string WebsiteController::hand_off(HandOff file) {
  std::lock_guard lock(state_.mutex);
  state_.fields.hand_off = std::move(file);
  return kHandOffPath;
}

void WebsiteController::signed_out() {
  state_.wanted.store(false);
  {
    std::lock_guard lock(state_.mutex);
    // Forgetting the timestamp lets the next sign-in page start an automatic sign-in at once.
    state_.fields.last_automatic_sign_in_ms.reset();
  }
  NativeWebView* view = view_.load();
  if (view == nullptr || !view->exists()) return;
  view->hide();
  view->run_script(kSiteSignOutScript);
}

// The check and the new stamp happen under one lock, so concurrent callers start only one sign-in.
// Example: last at 10,000 ms and now at 50,000 ms gives 40,000 < 60,000, so the call returns
// false.
bool WebsiteController::automatic_sign_in(const std::string& address) {
  {
    std::lock_guard lock(state_.mutex);
    const auto now = services_.clock.now_ms();
    const auto& last = state_.fields.last_automatic_sign_in_ms;
    if (last && now - *last < kAutomaticSignInPauseMs) return false;
    state_.fields.last_automatic_sign_in_ms = now;
  }
  const std::string target = sign_in_target(base(), address);
  // The web session is a network request: never on the main thread that told us.
  std::lock_guard lock(tasks_mutex_);
  // The task captures `this`, which is why the destructor joins the task threads.
  tasks_.emplace_back([this, target] {
    const std::string signed_in = signed_in_address(target);
    if (NativeWebView* view = view_.load(); view != nullptr) view->navigate(signed_in);
  });
  return true;
}

// `due` uses the same test as automatic_sign_in but stamps nothing; automatic_sign_in checks again
// under its lock.
bool WebsiteController::allow_navigation(const std::string& address) {
  bool due = false;
  {
    std::lock_guard lock(state_.mutex);
    const auto& last = state_.fields.last_automatic_sign_in_ms;
    due = !last || services_.clock.now_ms() - *last >= kAutomaticSignInPauseMs;
  }
  switch (decide_navigation(base(), address, due)) {
    case Navigation::proceed:
      return true;
    case Navigation::cancel:
      return false;
    case Navigation::open_in_browser:
      services_.opener.open_uri(address);  // a failure leaves the view where it was
      return false;
    case Navigation::sign_out:
      services_.views.emit("main", "web-sign-out", Json(nullptr));
      return false;
    case Navigation::automatic_sign_in:
      // The view is cancelled when a sign-in started, because the task navigates it; when
      // throttled, the sign-in page loads normally.
      return !automatic_sign_in(address);
  }
  // Reached only for a value outside the listed enumerators.
  return false;
}

void WebsiteController::emit_page(const std::string& address, const Json& title, bool loading) {
  // Only the path and query are sent, never the origin.
  services_.views.emit("main", "web-page", Json{{"path", path_and_query(address)}, {"title", title}, {"loading", loading}});
}

void WebsiteController::load_started(const std::string& address) { emit_page(address, nullptr, true); }

void WebsiteController::load_finished(const std::string& address) {
  emit_page(address, nullptr, false);
  if (!is_hand_off_page(base(), address)) return;
  std::optional<HandOff> file;
  {
    std::lock_guard lock(state_.mutex);
    // The exchange takes the file out, so a later reload of the hand-off page delivers nothing.
    file = std::exchange(state_.fields.hand_off, std::nullopt);
  }
  if (!file) return;
  if (NativeWebView* view = view_.load(); view != nullptr) view->run_script(hand_off_script(file->data, file->name));
}

void WebsiteController::title_changed(const std::string& address, const std::string& title) {
  // A sign-in page seen here also starts the throttled sign-in; its result is ignored.
  if (is_sign_in_page(base(), address)) automatic_sign_in(address);
  emit_page(address, event_title(title), false);
}

std::optional<std::filesystem::path> WebsiteController::download_requested(std::uint64_t id, const std::string& address,
                                                                           const std::filesystem::path& suggested) {
  std::optional<std::filesystem::path> target;
  // Only own-origin downloads may claim a target. Refused or unclaimable ones report blocked=true,
  // and the view gets no path.
  if (classify_address(base(), address) == AddressClass::own) target = services_.downloads.claim(suggested);
  if (!target) {
    services_.views.emit("main", "web-download", download_event(std::nullopt, true));
    return std::nullopt;
  }
  std::lock_guard lock(state_.mutex);
  state_.fields.downloads[id] = *target;
  return target;
}

void WebsiteController::download_finished(std::uint64_t id, const std::optional<std::filesystem::path>& final_path,
                                          bool ok) {
  std::optional<std::filesystem::path> target;
  {
    std::lock_guard lock(state_.mutex);
    const auto found = state_.fields.downloads.find(id);
    // Ids never claimed, or already settled, are ignored.
    if (found == state_.fields.downloads.end()) return;
    target = found->second;
    state_.fields.downloads.erase(found);
  }
  if (!ok) {
    // A failed download's claimed file is removed; the event reports blocked=false.
    services_.downloads.abandoned(*target);
    services_.views.emit("main", "web-download", download_event(std::nullopt, false));
    return;
  }
  // The view's final path is preferred over the claimed target.
  const std::filesystem::path saved = final_path.value_or(*target);
  services_.downloads.saved(saved);
  services_.views.emit("main", "web-download", download_event(saved, false));
}

}  // namespace corvane::webview

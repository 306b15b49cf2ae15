/*
 * Drives a WebKitGTK view laid over the main window's GtkOverlay on behalf of a WebsiteController.
 * Every public method may be called from any thread: on_main hands the work to the GTK main loop
 * and blocks until it has run, so view_ and context_ are touched only there. create must come
 * first; until it succeeds the other methods do nothing and report false or nothing. WebKit
 * signals flow back the other way: policy decisions ask the controller whether a navigation is
 * allowed, load and title changes are reported to it, and each download gets a numbered ticket so
 * the controller picks its destination and hears its outcome.
 */
#include "host/platform/linux/website_view.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <future>

namespace corvane::host {
namespace {

// Runs work on the main thread and waits for its answer (at once when already there).
template <typename Work>
auto on_main(Work work) -> decltype(work()) {
  using Result = decltype(work());
  // The task and its future live on the caller's stack; that holds because answer.get() below
  // blocks until the main loop has run the task, so the pointer handed to GLib is not used after
  // this frame ends.
  std::packaged_task<Result()> task(std::move(work));
  auto answer = task.get_future();
  // With the default context, GLib calls the function directly when the calling thread owns that
  // context, so calls made from the main thread, including ones from inside signal handlers, run
  // at once instead of waiting on themselves.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::packaged_task<Result()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      &task, nullptr);
  // An exception thrown by work is stored in the task and rethrown here, on the calling thread.
  return answer.get();
}

// An empty string stands for a view with no address yet; address() checks for null itself so it
// can tell that case apart.
std::string uri_of(WebKitWebView* view) {
  const gchar* uri = webkit_web_view_get_uri(view);
  return uri != nullptr ? uri : "";
}

// Returning TRUE means this handler settled the decision; FALSE leaves it to WebKit's default
// handling.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto* website = static_cast<GtkWebsiteView*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the view cannot show is a download: let WebKit start it, our download rules decide.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    // A response the view can show gets WebKit's default handling.
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(navigation));
  const std::string address = webkit_uri_request_get_uri(request);
  // Ordinary navigations and new-window requests both go through the controller's rule, and a
  // refused address is ignored in either case.
  const bool allowed = website->controller().allow_navigation(address);
  // A page's new window opens in this view when it is allowed at all.
  if (allowed && type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // This runs on the main thread, so the on_main inside navigate starts the load at once.
    website->navigate(address);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (!allowed) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  webkit_policy_decision_use(decision);
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* website = static_cast<GtkWebsiteView*>(data);
  // Only the start and the finish are reported; redirects and commits are dropped. Both send the
  // view's current address, which may be empty.
  if (event == WEBKIT_LOAD_STARTED) website->controller().load_started(uri_of(view));
  if (event == WEBKIT_LOAD_FINISHED) website->controller().load_finished(uri_of(view));
}

// A missing title is sent as an empty string, together with the current address.
void on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
  const gchar* title = webkit_web_view_get_title(view);
  static_cast<GtkWebsiteView*>(data)->controller().title_changed(uri_of(view), title != nullptr ? title : "");
}

// Ties one download to its view and the id it got from next_download_id; failed is set by the
// download's failed signal and read when it finishes, so the controller is told whether it
// succeeded.
struct DownloadTicket {
  GtkWebsiteView* website;
  std::uint64_t id;
  bool failed = false;
};

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* ticket = static_cast<DownloadTicket*>(data);
  WebKitURIRequest* request = webkit_download_get_request(download);
  const std::string address = request != nullptr ? webkit_uri_request_get_uri(request) : "";
  const gchar* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  // The suggested name goes in the user's download folder, or the home folder when none is set: a
  // suggested report.pdf with no download folder proposes $HOME/report.pdf. The controller may
  // answer with another path, or with nothing to cancel the download.
  const std::filesystem::path proposed = std::filesystem::path(downloads != nullptr ? downloads : g_get_home_dir()) /
                                         (suggested != nullptr ? suggested : "");
  const auto target = ticket->website->controller().download_requested(ticket->id, address, proposed);
  if (!target) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // WebKit takes the destination as a URI, so the chosen path is turned into one.
  gchar* uri = g_filename_to_uri(target->c_str(), nullptr, nullptr);
  webkit_download_set_allow_overwrite(download, TRUE);  // the empty file claimed for it
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* website = static_cast<GtkWebsiteView*>(data);
  // The ticket is shared by three handlers but owned by the finished connection, whose destroy
  // notifier deletes it when that connection goes away.
  auto* ticket = new DownloadTicket{website, website->next_download_id()};
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), ticket);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError*, gpointer p) {
                     static_cast<DownloadTicket*>(p)->failed = true;
                   }),
                   ticket);
  g_signal_connect_data(
      download, "finished", G_CALLBACK(+[](WebKitDownload* finished, gpointer p) {
        auto* t = static_cast<DownloadTicket*>(p);
        // saved stays empty when the download has no destination or it is not a local file URI.
        std::optional<std::filesystem::path> saved;
        if (const gchar* destination = webkit_download_get_destination(finished)) {
          if (gchar* file = g_filename_from_uri(destination, nullptr, nullptr)) {
            saved = std::filesystem::path(file);
            g_free(file);
          }
        }
        t->website->controller().download_finished(t->id, saved, !t->failed);
      }),
      ticket, [](gpointer p, GClosure*) { delete static_cast<DownloadTicket*>(p); }, G_CONNECT_DEFAULT);
}

}  // namespace

GtkWebsiteView::GtkWebsiteView(GtkWidget* overlay, webview::WebsiteController& controller, std::filesystem::path data_folder)
    : overlay_(overlay), controller_(controller), data_folder_(std::move(data_folder)) {}

GtkWebsiteView::~GtkWebsiteView() {
  // Releases the reference taken when create made the context; it stays null when create never
  // ran.
  if (context_ != nullptr) g_object_unref(context_);
}

bool GtkWebsiteView::main_window_ready() {
  // True when the overlay is set and gtk_widget_get_toplevel returns a widget for it, checked on
  // the main thread like every GTK call here.
  return on_main([this] { return overlay_ != nullptr && gtk_widget_get_toplevel(overlay_) != nullptr; });
}

bool GtkWebsiteView::exists() {
  return on_main([this] { return view_ != nullptr; });
}

// Margins place the view and the size request sizes it, which works because create aligns the view
// to the overlay's top-left corner. Callers must already be on the main thread with a view
// present.
void GtkWebsiteView::place_on_main(const webview::Bounds& bounds) {
  gtk_widget_set_margin_start(GTK_WIDGET(view_), static_cast<gint>(bounds.x));
  gtk_widget_set_margin_top(GTK_WIDGET(view_), static_cast<gint>(bounds.y));
  gtk_widget_set_size_request(GTK_WIDGET(view_), static_cast<gint>(bounds.width), static_cast<gint>(bounds.height));
}

bool GtkWebsiteView::create(const std::string& address, const webview::Bounds& bounds) {
  return on_main([this, &address, &bounds] {
    // A second call keeps the first view, ignoring the new address and bounds, and reports
    // success.
    if (view_ != nullptr) return true;
    // The site's own storage: cookies persist across runs so its web session holds.
    const std::string data = (data_folder_ / "web").string();
    const std::string cache = (data_folder_ / "web-cache").string();
    WebKitWebsiteDataManager* manager =
        webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    const std::string cookies = (data_folder_ / "web" / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager), cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    // The context keeps its own reference to the manager, so this one is released.
    g_object_unref(manager);
    // Downloads are announced by the context, not the view, so that signal is connected here.
    g_signal_connect(context_, "download-started", G_CALLBACK(on_download_started), this);

    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context_));
    if (view_ == nullptr) return false;
    // Start alignment makes the margins set by place_on_main act as the x and y position.
    gtk_widget_set_halign(GTK_WIDGET(view_), GTK_ALIGN_START);
    gtk_widget_set_valign(GTK_WIDGET(view_), GTK_ALIGN_START);
    place_on_main(bounds);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));
    // The first load starts only after the policy handler is connected, so the initial address
    // also passes the controller's rule.
    webkit_web_view_load_uri(view_, address.c_str());
    return true;
  });
}

bool GtkWebsiteView::navigate(const std::string& address) {
  return on_main([this, &address] {
    if (view_ == nullptr) return false;
    webkit_web_view_load_uri(view_, address.c_str());
    return true;
  });
}

void GtkWebsiteView::place(const webview::Bounds& bounds) {
  on_main([this, &bounds] {
    if (view_ != nullptr) place_on_main(bounds);
  });
}

void GtkWebsiteView::show() {
  on_main([this] {
    if (view_ != nullptr) gtk_widget_show(GTK_WIDGET(view_));
  });
}

void GtkWebsiteView::hide() {
  on_main([this] {
    if (view_ != nullptr) gtk_widget_hide(GTK_WIDGET(view_));
  });
}

bool GtkWebsiteView::run_script(const std::string& script) {
  return on_main([this, &script] {
    if (view_ == nullptr) return false;
    // Evaluation runs without a callback, so its result and any script error are dropped; true
    // only means the script was handed to WebKit.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    return true;
  });
}

bool GtkWebsiteView::reload() {
  return on_main([this] {
    if (view_ == nullptr) return false;
    webkit_web_view_reload(view_);
    return true;
  });
}

std::optional<std::string> GtkWebsiteView::address() {
  return on_main([this]() -> std::optional<std::string> {
    // Nothing, rather than an empty string, when there is no view or it has no address yet.
    if (view_ == nullptr || webkit_web_view_get_uri(view_) == nullptr) return std::nullopt;
    return uri_of(view_);
  });
}

}  // namespace corvane::host

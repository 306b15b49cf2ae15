/*
 * Bridges the platform service interfaces to GTK, WebKitGTK and GIO on Linux. LinuxViews keeps a
 * mutex-guarded map from label to window and web view, which the desktop code fills with attach
 * and empties with detach. Any thread may call emit, present or close: each one posts its GTK work
 * to the main loop through on_main_thread and looks up the label only when that work runs.
 * LinuxDialogs blocks the calling thread until the main thread returns the chooser's answer, and
 * LinuxOpener hands URIs and files to the desktop's default handlers.
 */
#include "host/platform/linux/linux_services.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <future>

namespace corvane::host {
namespace {

// Runs work on the main thread (at once when already there) without waiting for it.
void on_main_thread(std::function<void()> work) {
  // With a null context this targets the default main context, so the work runs inline if the
  // caller already owns that context and is queued otherwise. The heap copy of the function is
  // deleted by the destroy notify after its single run.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        // Removing the source makes each posted job run exactly once.
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)), [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

}  // namespace

void LinuxViews::attach(std::string label, GtkWidget* window, WebKitWebView* view) {
  std::lock_guard lock(mutex_);
  entries_[std::move(label)] = {window, view};
}

void LinuxViews::detach(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto found = entries_.find(label); found != entries_.end()) entries_.erase(found);
}

void LinuxViews::observe(std::function<void(std::string_view, std::string_view)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

void LinuxViews::notify(std::string_view action, std::string_view label) {
  std::function<void(std::string_view, std::string_view)> observer;
  {
    std::lock_guard lock(mutex_);
    // The observer is copied under the lock and called outside it, so an observer that calls back
    // into this object does not deadlock on the non-recursive mutex.
    observer = observer_;
  }
  if (observer) observer(action, label);
}

void LinuxTimers::after(std::chrono::milliseconds delay, std::function<void()> work) {
  // The delay is handed to GLib in whole milliseconds, and the callback returns G_SOURCE_REMOVE,
  // so the work fires once. The destroy notify then frees the heap copy of the function.
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)), [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

void LinuxViews::detach_all() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

void LinuxViews::emit(std::string_view label, std::string_view event, const Json& payload) {
  // ASCII-only JSON is a valid script literal whatever the payload holds.
  std::string script = "window.__corvaneEvents && window.__corvaneEvents.dispatch(" +
                       Json(event).dump(-1, ' ', true) + ", " + payload.dump(-1, ' ', true) + ");";
  // The lookup happens later on the main thread, so a label detached or closed before then is
  // silently skipped. The guard in the script also turns the call into a no-op when the page has
  // not installed its dispatcher yet.
  on_main_thread([this, label = std::string(label), script = std::move(script)] {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(label);
    if (found == entries_.end() || found->second.view == nullptr) return;
    // The result callback is null, so nothing waits on or reports the script's result.
    webkit_web_view_evaluate_javascript(found->second.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
  });
}

void LinuxViews::present(std::string_view label) {
  on_main_thread([this, label = std::string(label)] {
    GtkWidget* window = nullptr;
    {
      std::lock_guard lock(mutex_);
      auto found = entries_.find(label);
      if (found == entries_.end()) return;
      // Only the pointer is read under the lock, and the GTK calls run after it is released.
      window = found->second.window;
    }
    gtk_window_deiconify(GTK_WINDOW(window));
    gtk_window_present(GTK_WINDOW(window));
    notify("present", label);
  });
}

void LinuxViews::close(std::string_view label) {
  on_main_thread([this, label = std::string(label)] {
    GtkWidget* window = nullptr;
    {
      std::lock_guard lock(mutex_);
      auto found = entries_.find(label);
      if (found == entries_.end()) return;
      window = found->second.window;
      // The entry is erased before the window is closed, so exists reports false for this label
      // from this point on.
      entries_.erase(found);
    }
    gtk_window_close(GTK_WINDOW(window));
    notify("close", label);
  });
}

bool LinuxViews::exists(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return entries_.find(label) != entries_.end();
}

std::optional<std::filesystem::path> LinuxDialogs::ask(const DialogRequest& request) {
  std::promise<std::optional<std::filesystem::path>> answer;
  auto chosen = answer.get_future();
  // Capturing request and answer by reference is valid because ask stays blocked on the future
  // until set_value has run.
  on_main_thread([this, &request, &answer] {
    const GtkFileChooserAction action = request.kind == DialogKind::save_file     ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : request.kind == DialogKind::choose_folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(request.title.c_str(), owner_ ? GTK_WINDOW(owner_) : nullptr, action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (request.kind == DialogKind::save_file) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
    }
    if (!request.start_folder.empty()) gtk_file_chooser_set_current_folder(chooser, request.start_folder.c_str());
    if (!request.extensions.empty()) {
      GtkFileFilter* filter = gtk_file_filter_new();
      for (const std::string& extension : request.extensions) {
        // Each extension is added in lower and upper case: "png" gives "*.png" and "*.PNG", so
        // both a.png and B.PNG match.
        gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
        std::string upper = extension;
        for (char& c : upper) c = static_cast<char>(g_ascii_toupper(c));
        gtk_file_filter_add_pattern(filter, ("*." + upper).c_str());
      }
      if (!request.filter_name.empty()) gtk_file_filter_set_name(filter, request.filter_name.c_str());
      gtk_file_chooser_add_filter(chooser, filter);
    }
    std::optional<std::filesystem::path> result;
    // The native dialog runs modally on the main thread. A cancel, or a choice with no local
    // filename, leaves result empty.
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
      if (gchar* file = gtk_file_chooser_get_filename(chooser)) {
        result = std::filesystem::path(file);
        g_free(file);
      }
    }
    g_object_unref(dialog);
    answer.set_value(std::move(result));
  });
  // This blocks the command thread until the main thread has produced an answer.
  return chosen.get();
}

bool LinuxOpener::open_uri(const std::string& uri) {
  return g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr) != FALSE;
}

bool LinuxOpener::reveal(const std::filesystem::path& file) {
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  if (uri == nullptr) return false;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  bool shown = false;
  if (bus != nullptr) {
    const gchar* uris[] = {uri, nullptr};
    // Asks the session's file manager to show the item selected, with an empty startup id and a
    // five-second timeout. Any non-null reply counts as success.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    shown = reply != nullptr;
    if (reply != nullptr) g_variant_unref(reply);
    g_object_unref(bus);
  }
  g_free(uri);
  // Without a file manager service, open the folder itself.
  if (!shown && file.has_parent_path()) {
    gchar* folder = g_filename_to_uri(file.parent_path().c_str(), nullptr, nullptr);
    if (folder != nullptr) {
      shown = open_uri(folder);
      g_free(folder);
    }
  }
  return shown;
}

}  // namespace corvane::host

#include "host/platform/linux/desktop_app.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/app_identity.h"
#include "host/host.h"
#include "host/platform/linux/linux_services.h"
#include "host/platform/linux/secret_store.h"
#include "host/platform/linux/website_view.h"
#include "host/online_commands.h"
#include "host/online_services.h"
#include "host/platform/system_services.h"
#include "host/splash/splash.h"
#include "host/startup/open_requests.h"
#include "host/startup/window_state.h"
#include "studio/workers/thread_pool.h"
#include "studio/document/json_text.h"

namespace corvane::host {
namespace {

constexpr const char* kScheme = "corvane";
constexpr const char* kOrigin = "corvane://app/";
constexpr const char* kMessageChannel = "corvane";

// Commands that wait on a person (dialogs) or the network (sign-in waits up to five minutes, an update
// downloads) run on threads of their own, so however many of them wait, the page's other commands
// still find a free thread.
constexpr unsigned kWaitingThreads = 16;
// Commands not listed here run on the four-thread pool made in start_studio.
constexpr std::array<std::string_view, 11> kWaitingCommands{
    "sign_in", "sign_out", "me", "api_request", "update_check", "update_install",
    "save_file", "open_file", "choose_export_folder", "choose_project_folder", "web_open_file"};

bool waits_long(std::string_view command) {
  return std::find(kWaitingCommands.begin(), kWaitingCommands.end(), command) != kWaitingCommands.end();
}

// Test hook (CORVANE_TEST_LOG): one line per window shown or closed and per command answered, so
// an end-to-end test can follow the start-up and the hand-over of files.
class TestLog {
 public:
  // Appends, so several runs can share one log. Without open, line writes nothing.
  void open(const std::string& path) { out_.open(path, std::ios::app); }
  // Locked because command answers are logged from pool threads; endl flushes each line as it is
  // written.
  void line(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (out_.is_open()) out_ << text << std::endl;
  }

 private:
  std::mutex mutex_;
  std::ofstream out_;
};

// A view of the studio's own pages that may call commands, and as whom.
struct PageView {
  // Back-pointer to the owning Desktop; a PageView's address is the user data of its command
  // signal, so it must stay where it is.
  struct Desktop* desktop;
  std::string label;  // "main" or "splash"
  WebKitWebView* view = nullptr;
};

// Everything the running desktop studio owns; lives as long as the GTK application.
struct Desktop {
  // Set in run_desktop before the application runs; the scheme handler reads assets from it.
  const AssetSource* assets = nullptr;
  LinuxViews views;
  LinuxDialogs dialogs;
  LinuxOpener opener;
  KeyringCredentialStore credentials;
  SystemClock clock;
  SystemRandom random;
  LinuxTimers timers;
  // Built in start_studio from the members above, which it refers to.
  std::unique_ptr<Platform> platform;
  commands::CommandTable table;
  // Null until the first command line arrives, which is how on_command_line tells the first launch
  // from later ones.
  std::unique_ptr<Host> host;
  std::unique_ptr<GtkWebsiteView> website;  // a build with a web service only
  std::unique_ptr<workers::ThreadPool> command_threads;
  std::unique_ptr<workers::ThreadPool> waiting_threads;  // commands that wait on a person or the network
  WebKitWebContext* web_context = nullptr;
  GtkWidget* main_window = nullptr;
  // Each page is built with this Desktop's address, so a Desktop must not be copied or moved once
  // made.
  PageView main_page{this, "main"};
  PageView splash_page{this, "splash"};
  WindowStates window_states;
  // Kept current by on_main_configure and saved instead of the live size, so a maximised window
  // still stores its normal size.
  int normal_width = 1360;   // the main window's size when neither maximised nor full screen
  int normal_height = 860;
  std::string snapshot_path;  // set by CORVANE_SNAPSHOT: write a picture of the loaded page and quit
  TestLog test_log;
};

bool is_own_page(const char* uri) { return uri != nullptr && g_str_has_prefix(uri, kOrigin); }

// Answers each corvane: request from the asset table; an unknown path fails with
// G_IO_ERROR_NOT_FOUND.
void serve_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* desktop = static_cast<Desktop*>(data);
  auto asset = find_asset(*desktop->assets, webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found.");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The bytes move to the heap and the GBytes free function deletes them, so the stream may still
  // be read after this function returns.
  auto* bytes = new std::string(std::move(asset->bytes));
  GBytes* body = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                            [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The headers given here replace the response's own, content type included.
  soup_message_headers_append(headers, "Content-Type", asset->content_type.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // Only HTML assets get the content security policy header.
  if (asset->is_html) soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy().c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request holds what it needs; these drop this function's own references.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

// A command from the page: run it on a worker thread and reply on the main thread.
gboolean on_command(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  // Runs on the GTK main thread. Returning TRUE tells WebKit that this handler answers the
  // message, either at once or later through reply.
  auto* page = static_cast<PageView*>(data);
  auto* desktop = page->desktop;
  JSCContext* context = jsc_value_get_context(value);
  // Builds a JS string in the page's context, replies with it, then drops this handler's
  // reference.
  const auto reply_with = [reply, context](const Json& envelope) {
    JSCValue* answer = jsc_value_new_string(context, write_json_text(envelope).c_str());
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
  };
  // Only the studio's own pages may call commands, never a page the view was led to.
  if (!is_own_page(webkit_web_view_get_uri(page->view)) || !jsc_value_is_string(value)) {
    reply_with(Json{{"failure", "This request is not allowed."}});
    return TRUE;
  }
  // The message is JSON text; only depth and size problems get their own sentence, and every other
  // reading problem falls to the check below.
  gchar* text = jsc_value_to_string(value);
  JsonReading reading = read_json_text(text);
  g_free(text);
  if (reading.problem == JsonProblem::too_deep || reading.problem == JsonProblem::too_large) {
    reply_with(Json{{"failure", json_problem_sentence(reading.problem, "")}});
    return TRUE;
  }
  Json message = std::move(reading.value);
  if (message.is_discarded() || !message.is_object() || !message.contains("command") ||
      !message["command"].is_string()) {
    reply_with(Json{{"failure", "The command could not be read."}});
    return TRUE;
  }
  // The reply and the context must outlive this handler, because the answer is sent later from the
  // main loop; the idle callback below releases both.
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  // The command name decides the pool; e.g. "open_file" goes to the waiting threads, and a name
  // not in the list goes to the command threads.
  const bool waits = waits_long(message["command"].get<std::string>());
  (waits ? desktop->waiting_threads : desktop->command_threads)->post([desktop, caller = page->label, reply, context, message = std::move(message)] {
    // Missing args are passed as an empty object. caller carries the view's label, "main" or
    // "splash", into the call.
    const Json args = message.contains("args") ? message["args"] : Json::object();
    const std::string name = message["command"].get<std::string>();
    // The call runs and the envelope text is made on the pool thread; only the JS value is built
    // on the main loop.
    auto* envelope = new std::string(write_json_text(commands::to_envelope(desktop->table.call(name, args, caller))));
    desktop->test_log.line("command " + caller + " " + name + " " + *envelope);
    struct Answer {
      WebKitScriptMessageReply* reply;
      JSCContext* context;
      std::string* envelope;
    };
    // g_idle_add_full runs the callback on the default main context, where reply and context may
    // be used.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          // The unique_ptr frees the Answer itself; the envelope string and both references are
          // released by hand below.
          std::unique_ptr<Answer> answer(static_cast<Answer*>(p));
          JSCValue* reply_value = jsc_value_new_string(answer->context, answer->envelope->c_str());
          webkit_script_message_reply_return_value(answer->reply, reply_value);
          g_object_unref(reply_value);
          webkit_script_message_reply_unref(answer->reply);
          g_object_unref(answer->context);
          delete answer->envelope;
          return G_SOURCE_REMOVE;
        },
        new Answer{reply, context, envelope}, nullptr);
  });
  // The reply comes later from the idle callback, so TRUE is returned at once.
  return TRUE;
}

// The main view shows the studio's own pages only; anything else is refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Response decisions are left to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(navigation));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !is_own_page(webkit_uri_request_get_uri(request))) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

void write_snapshot(Desktop* desktop) {
  // Asynchronous: the callback writes the PNG, reports on stdout or stderr, and quits the
  // application either way.
  webkit_web_view_get_snapshot(
      desktop->main_page.view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* d = static_cast<Desktop*>(data);
        GError* error = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (surface != nullptr && cairo_surface_write_to_png(surface, d->snapshot_path.c_str()) == CAIRO_STATUS_SUCCESS) {
          std::cout << "snapshot written to " << d->snapshot_path << std::endl;
        } else {
          std::cerr << "The snapshot could not be written." << std::endl;
        }
        if (surface != nullptr) cairo_surface_destroy(surface);
        if (error != nullptr) g_error_free(error);
        g_application_quit(g_application_get_default());
      },
      desktop);
}

// Waits until the page shows the version it asked the host for, then takes the snapshot.
gboolean poll_page_ready(gpointer data) {
  auto* desktop = static_cast<Desktop*>(data);
  // Reads the page's data-version mark; an empty string means the page has not set it yet.
  webkit_web_view_evaluate_javascript(
      desktop->main_page.view, "document.body.dataset.version || ''", -1, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer d) {
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        bool ready = false;
        if (value != nullptr) {
          gchar* text = jsc_value_to_string(value);
          ready = text != nullptr && text[0] != '\0';
          g_free(text);
          g_object_unref(value);
        }
        // The picture is taken once the page has drawn and the splash has handed over to the window.
        ready = ready && gtk_widget_get_visible(static_cast<Desktop*>(d)->main_window);
        if (ready) {
          // A little later, so the drawn page is in the snapshot.
          g_timeout_add(300, [](gpointer p) -> gboolean { write_snapshot(static_cast<Desktop*>(p)); return G_SOURCE_REMOVE; }, d);
        } else {
          g_timeout_add(100, poll_page_ready, d);
        }
      },
      desktop);
  // The timeout ends here, because each round schedules the next one itself from the callback.
  return G_SOURCE_REMOVE;
}

void on_main_loaded(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* desktop = static_cast<Desktop*>(data);
  // Only a finished load counts; the earlier load events are ignored.
  if (event != WEBKIT_LOAD_FINISHED) return;
  // Without a splash nothing else would show the window; with one, the studio's app_ready does.
  if (!desktop->views.exists("splash")) finish_splash(desktop->host->state(), *desktop->platform);
  // Polling starts only when CORVANE_SNAPSHOT gave a path.
  if (!desktop->snapshot_path.empty()) g_timeout_add(100, poll_page_ready, desktop);
}

// A view of the studio's own pages with the command channel, in the shared web context.
WebKitWebView* create_page_view(Desktop* desktop, PageView& page) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The channel name must match the detail of the signal connected below; the page posts its
  // messages under "corvane".
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageChannel, nullptr);
  // &page, not desktop, is the user data, so on_command knows which view called and under which
  // label.
  g_signal_connect(content, "script-message-with-reply-received::corvane", G_CALLBACK(on_command), &page);
  page.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", desktop->web_context,
                                           "user-content-manager", content, nullptr));
  // The view keeps its own reference to the content manager.
  g_object_unref(content);
  // Both the main view and the splash get the same navigation rule.
  g_signal_connect(page.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  return page.view;
}

void create_web_context(Desktop* desktop) {
  desktop->web_context = webkit_web_context_new();
  // The scheme handler gets desktop as its data, so it can reach the asset table.
  webkit_web_context_register_uri_scheme(desktop->web_context, kScheme, serve_scheme_request, desktop, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(desktop->web_context);
  // corvane: is registered as a secure scheme that allows cross-origin requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

// The splash: frameless, transparent around the card its page paints, centred, 880 x 540.
bool create_splash_window(GtkApplication* app, Desktop* desktop) {
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), kProductName);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 880, 540);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
  GdkScreen* screen = gtk_widget_get_screen(window);
  // The transparent background works only where the screen offers an RGBA visual; otherwise the
  // window stays opaque.
  if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window, visual);
  gtk_widget_set_app_paintable(window, TRUE);

  WebKitWebView* view = create_page_view(desktop, desktop->splash_page);
  const GdkRGBA transparent{0, 0, 0, 0};
  webkit_web_view_set_background_color(view, &transparent);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* d = static_cast<Desktop*>(data);
                     // Once the splash window is gone, views no longer report "splash", and the
                     // page no longer has a view.
                     d->views.detach("splash");
                     d->splash_page.view = nullptr;
                   }),
                   desktop);
  desktop->views.attach("splash", window, view);
  webkit_web_view_load_uri(view, (std::string(kOrigin) + "splash.html").c_str());
  gtk_widget_show_all(window);
  desktop->test_log.line("shown splash");
  // Always true.
  return true;
}

void remember_main_window_state(Desktop* desktop) {
  GtkWindow* window = GTK_WINDOW(desktop->main_window);
  GdkWindow* surface = gtk_widget_get_window(desktop->main_window);
  // Before the window is realised there is no GdkWindow, and the state counts as none.
  const GdkWindowState state = surface != nullptr ? gdk_window_get_state(surface) : GdkWindowState{};
  WindowGeometry geometry;
  gtk_window_get_position(window, &geometry.x, &geometry.y);
  // The stored size is the last normal size, not the current one, so maximised or full-screen
  // windows still restore to a usable size.
  geometry.width = desktop->normal_width;
  geometry.height = desktop->normal_height;
  geometry.maximized = gtk_window_is_maximized(window);
  geometry.decorated = gtk_window_get_decorated(window);
  geometry.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  desktop->window_states["main"] = geometry;
  // All known window states are written together to the config folder.
  store_window_states(window_state_file(desktop->platform->folders.config), desktop->window_states);
}

gboolean on_main_configure(GtkWidget* window, GdkEvent*, gpointer data) {
  auto* desktop = static_cast<Desktop*>(data);
  GdkWindow* surface = gtk_widget_get_window(window);
  const bool normal = surface != nullptr &&
                      (gdk_window_get_state(surface) & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) == 0;
  // Sizes are taken only while the window is neither maximised nor full screen.
  if (normal) gtk_window_get_size(GTK_WINDOW(window), &desktop->normal_width, &desktop->normal_height);
  // FALSE lets other handlers of the event run too.
  return FALSE;
}

void restore_main_window_state(Desktop* desktop) {
  GtkWindow* window = GTK_WINDOW(desktop->main_window);
  desktop->window_states = load_window_states(window_state_file(desktop->platform->folders.config));
  const auto found = desktop->window_states.find("main");
  // Without a saved entry the defaults of create_main_window stay.
  if (found == desktop->window_states.end()) return;
  const WindowGeometry& geometry = found->second;
  // Clamped to the minimum size set in create_main_window; e.g. a stored 800 x 500 becomes 960 x
  // 620.
  desktop->normal_width = std::max(geometry.width, 960);
  desktop->normal_height = std::max(geometry.height, 620);
  gtk_window_set_default_size(window, desktop->normal_width, desktop->normal_height);
  gtk_window_move(window, geometry.x, geometry.y);
  gtk_window_set_decorated(window, geometry.decorated);
  if (geometry.maximized) gtk_window_maximize(window);
  if (geometry.fullscreen) gtk_window_fullscreen(window);
}

// Files dropped on the window: the first project file is queued as an open request.
void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer user) {
  auto* desktop = static_cast<Desktop*>(user);
  gchar** uris = gtk_selection_data_get_uris(data);
  if (uris == nullptr) return;
  std::vector<std::string> paths;
  for (gchar** uri = uris; *uri != nullptr; ++uri) {
    // URIs that are not local files are skipped.
    if (gchar* file = g_filename_from_uri(*uri, nullptr, nullptr)) {
      paths.emplace_back(file);
      g_free(file);
    }
  }
  g_strfreev(uris);
  accept_dropped_files(desktop->host->state(), desktop->views, paths);
}

void create_main_window(GtkApplication* app, Desktop* desktop) {
  WebKitWebView* view = create_page_view(desktop, desktop->main_page);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_main_loaded), desktop);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), desktop);

  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), kProductName);
  gtk_window_set_default_size(GTK_WINDOW(window), 1360, 860);
  GdkGeometry minimum{};
  minimum.min_width = 960;
  minimum.min_height = 620;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
  // The studio fills the window; the website view, when there is one, lies over it.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  gtk_container_add(GTK_CONTAINER(window), overlay);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_show(overlay);
  // The website view exists only when the online commands created state.online.
  if (const auto online = desktop->host->state().online) {
    desktop->website = std::make_unique<GtkWebsiteView>(overlay, online->website, desktop->platform->folders.data);
    online->website.attach(desktop->website.get());
  }
  desktop->main_window = window;
  // Dialogs open over the main window.
  desktop->dialogs.set_owner(window);
  desktop->views.attach("main", window, view);
  // Restoring reads the config folder, so the platform must already exist.
  restore_main_window_state(desktop);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_main_configure), desktop);
  // The state is saved when a close is requested; returning FALSE lets the close go on.
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     remember_main_window_state(static_cast<Desktop*>(data));
                     return FALSE;
                   }),
                   desktop);
  // Closing the main window ends the studio, the splash with it.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* d = static_cast<Desktop*>(data);
                     d->views.detach("main");
                     g_application_quit(g_application_get_default());
                   }),
                   desktop);

  // Created hidden; the splash sequence shows it.
  webkit_web_view_load_uri(view, (std::string(kOrigin) + "index.html").c_str());
}

std::vector<std::string> arguments_after_program(GApplicationCommandLine* command_line) {
  gint count = 0;
  gchar** argv = g_application_command_line_get_arguments(command_line, &count);
  std::vector<std::string> arguments;
  // Index 0 is the program, which take_command_line and accept_second_launch do not expect.
  for (gint i = 1; i < count; ++i) arguments.emplace_back(argv[i]);
  g_strfreev(argv);
  return arguments;
}

void start_studio(GtkApplication* app, Desktop* desktop, const std::vector<std::string>& arguments,
                  const std::filesystem::path& working_folder) {
  desktop->platform = std::make_unique<Platform>(Platform{desktop->views, desktop->dialogs, desktop->opener,
                                                          desktop->credentials, desktop->clock, desktop->random,
                                                          desktop->timers, resolve_user_folders(read_environment)});
  // built_in_service may end the process here when the address is refused, before any window is
  // made.
  desktop->host = std::make_unique<Host>(*desktop->platform, desktop->table, built_in_service(), register_online_commands,
                                         desktop->assets);
  // The project argument is queued before any page exists to ask for it.
  desktop->host->take_command_line(arguments, working_folder);
  desktop->command_threads = std::make_unique<workers::ThreadPool>(4);
  desktop->waiting_threads = std::make_unique<workers::ThreadPool>(kWaitingThreads);
  // Every present and close of a view is written to the test log as "shown" or "closed".
  desktop->views.observe([desktop](std::string_view action, std::string_view label) {
    desktop->test_log.line((action == "present" ? "shown " : "closed ") + std::string(label));
  });
  // The web context must exist before the views, because create_page_view puts every view in it.
  create_web_context(desktop);
  create_splash_window(app, desktop);
  create_main_window(app, desktop);
}

// The first launch starts the studio; every later launch of the same user (the session bus is the
// user's own) arrives here with its arguments and working folder, and then exits.
int on_command_line(GApplication* application, GApplicationCommandLine* command_line, gpointer data) {
  auto* desktop = static_cast<Desktop*>(data);
  const std::vector<std::string> arguments = arguments_after_program(command_line);
  const gchar* cwd = g_application_command_line_get_cwd(command_line);
  // Without a reported working folder, this process's current folder is used.
  const std::filesystem::path working_folder = cwd != nullptr ? std::filesystem::path(cwd) : std::filesystem::current_path();
  if (desktop->host == nullptr) {
    start_studio(GTK_APPLICATION(application), desktop, arguments, working_folder);
  } else {
    accept_second_launch(desktop->host->state(), desktop->views, arguments, working_folder);
  }
  // Each launch's command line ends with status 0.
  return 0;
}

}  // namespace

int run_desktop(int argc, char** argv, const AssetSource& assets) {
  // Without a display GTK cannot start, and the run ends with status 1.
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "error while running Corvane" << std::endl;
    return 1;
  }
  Desktop desktop;
  desktop.assets = &assets;
  if (auto path = read_environment("CORVANE_SNAPSHOT")) desktop.snapshot_path = *path;
  if (auto path = read_environment("CORVANE_TEST_LOG")) desktop.test_log.open(*path);

  // G_APPLICATION_HANDLES_COMMAND_LINE sends every launch, the first included, through
  // on_command_line.
  GtkApplication* app = gtk_application_new(kAppIdentifier, G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(app, "command-line", G_CALLBACK(on_command_line), &desktop);
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  desktop.command_threads.reset();  // running commands finish before what they use goes away
  desktop.waiting_threads.reset();
  // The controller lets go of the GTK website view before that view is destroyed.
  if (desktop.host != nullptr && desktop.host->state().online) desktop.host->state().online->website.attach(nullptr);
  desktop.website.reset();
  // The views forget their windows before the web context and the application are released.
  desktop.views.detach_all();
  if (desktop.web_context != nullptr) g_object_unref(desktop.web_context);
  g_object_unref(app);
  return status;
}

}  // namespace corvane::host

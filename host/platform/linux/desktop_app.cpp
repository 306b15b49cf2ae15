#include "host/platform/linux/desktop_app.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "host/app_identity.h"
#include "host/host.h"
#include "host/platform/linux/linux_services.h"
#include "host/platform/system_services.h"
#include "studio/workers/thread_pool.h"

namespace corvane::host {
namespace {

constexpr const char* kScheme = "corvane";
constexpr const char* kOrigin = "corvane://app/";
constexpr const char* kMessageChannel = "corvane";

// Everything the running desktop studio owns; lives as long as the GTK application.
struct Desktop {
  const AssetSource* assets = nullptr;
  LinuxViews views;
  LinuxDialogs dialogs;
  LinuxOpener opener;
  MemoryCredentialStore credentials;
  SystemClock clock;
  SystemRandom random;
  std::unique_ptr<Platform> platform;
  commands::CommandTable table;
  std::unique_ptr<Host> host;
  std::unique_ptr<workers::ThreadPool> command_threads;
  GtkWidget* main_window = nullptr;
  WebKitWebView* main_view = nullptr;
  std::string snapshot_path;  // set by CORVANE_SNAPSHOT: write a picture of the loaded page and quit
};

bool is_own_page(const char* uri) { return uri != nullptr && g_str_has_prefix(uri, kOrigin); }

void serve_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* desktop = static_cast<Desktop*>(data);
  auto asset = find_asset(*desktop->assets, webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found.");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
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
  if (asset->is_html) soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy().c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

// A command from the page: run it on a worker thread and reply on the main thread.
gboolean on_command(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* desktop = static_cast<Desktop*>(data);
  JSCContext* context = jsc_value_get_context(value);
  const auto reply_with = [reply, context](const Json& envelope) {
    JSCValue* answer = jsc_value_new_string(context, envelope.dump().c_str());
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
  };
  // Only the studio's own pages may call commands, never a page the view was led to.
  if (!is_own_page(webkit_web_view_get_uri(desktop->main_view)) || !jsc_value_is_string(value)) {
    reply_with(Json{{"failure", "This request is not allowed."}});
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  Json message = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  g_free(text);
  if (message.is_discarded() || !message.is_object() || !message.contains("command") ||
      !message["command"].is_string()) {
    reply_with(Json{{"failure", "The command could not be read."}});
    return TRUE;
  }
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  desktop->command_threads->post([desktop, reply, context, message = std::move(message)] {
    const Json args = message.contains("args") ? message["args"] : Json::object();
    auto* envelope = new std::string(
        commands::to_envelope(desktop->table.call(message["command"].get<std::string>(), args, "main")).dump());
    struct Answer {
      WebKitScriptMessageReply* reply;
      JSCContext* context;
      std::string* envelope;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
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
  return TRUE;
}

// The main view shows the studio's own pages only; anything else is refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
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
  webkit_web_view_get_snapshot(
      desktop->main_view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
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
  webkit_web_view_evaluate_javascript(
      desktop->main_view, "document.body.dataset.version || ''", -1, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer d) {
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        bool ready = false;
        if (value != nullptr) {
          gchar* text = jsc_value_to_string(value);
          ready = text != nullptr && text[0] != '\0';
          g_free(text);
          g_object_unref(value);
        }
        if (ready) {
          // A little later, so the drawn page is in the snapshot.
          g_timeout_add(300, [](gpointer p) -> gboolean { write_snapshot(static_cast<Desktop*>(p)); return G_SOURCE_REMOVE; }, d);
        } else {
          g_timeout_add(100, poll_page_ready, d);
        }
      },
      desktop);
  return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* desktop = static_cast<Desktop*>(data);
  if (event != WEBKIT_LOAD_FINISHED) return;
  gtk_widget_show_all(desktop->main_window);
  gtk_window_present(GTK_WINDOW(desktop->main_window));
  if (!desktop->snapshot_path.empty()) g_timeout_add(100, poll_page_ready, desktop);
}

void create_main_window(GtkApplication* app, Desktop* desktop) {
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, kScheme, serve_scheme_request, desktop, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageChannel, nullptr);
  g_signal_connect(content, "script-message-with-reply-received::corvane", G_CALLBACK(on_command), desktop);

  desktop->main_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                    "user-content-manager", content, nullptr));
  g_object_unref(context);
  g_object_unref(content);
  g_signal_connect(desktop->main_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(desktop->main_view, "load-changed", G_CALLBACK(on_load_changed), desktop);

  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), kProductName);
  gtk_window_set_default_size(GTK_WINDOW(window), 1360, 860);
  GdkGeometry minimum{};
  minimum.min_width = 960;
  minimum.min_height = 620;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(desktop->main_view));
  desktop->main_window = window;
  desktop->views.attach("main", window, desktop->main_view);

  // Created hidden; shown once its page has loaded.
  webkit_web_view_load_uri(desktop->main_view, (std::string(kOrigin) + "index.html").c_str());
}

void on_activate(GtkApplication* app, gpointer data) {
  auto* desktop = static_cast<Desktop*>(data);
  if (desktop->main_window != nullptr) {
    gtk_window_present(GTK_WINDOW(desktop->main_window));
    return;
  }
  desktop->platform = std::make_unique<Platform>(Platform{desktop->views, desktop->dialogs, desktop->opener,
                                                          desktop->credentials, desktop->clock, desktop->random,
                                                          resolve_user_folders(read_environment)});
  desktop->host = std::make_unique<Host>(*desktop->platform, desktop->table, built_in_service());
  desktop->command_threads = std::make_unique<workers::ThreadPool>(4);
  create_main_window(app, desktop);
}

}  // namespace

int run_desktop(int argc, char** argv, const AssetSource& assets) {
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "error while running Corvane" << std::endl;
    return 1;
  }
  Desktop desktop;
  desktop.assets = &assets;
  if (auto path = read_environment("CORVANE_SNAPSHOT")) desktop.snapshot_path = *path;

  GtkApplication* app = gtk_application_new(kAppIdentifier, G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &desktop);
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  desktop.command_threads.reset();  // running commands finish before what they use goes away
  desktop.views.detach_all();
  g_object_unref(app);
  return status;
}

}  // namespace corvane::host

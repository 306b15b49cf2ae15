// A GTK module that desktop_online_test loads into the real desktop program (GTK_MODULES) of the
// service test build. It uses the studio the way its page does: commands go through the main view's
// message channel and the host's events to the page are recorded there. It opens the website view,
// looks into it, writes what it saw to CORVANE_DRIVER_REPORT (JSON) and closes the studio. The test
// outside plays the system browser and checks the report, the service and the disk.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "studio/document/json.h"

namespace {

using corvane::Json;
using namespace std::chrono_literals;

// The studio's main view, or the website view that lies over it.
enum class View { studio, website };

bool is_view(WebKitWebView* view, View which) {
  const gchar* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr) return false;
  return which == View::studio ? g_str_has_prefix(uri, "corvane://app/index.html") : g_str_has_prefix(uri, "http");
}

WebKitWebView* find_view(GtkWidget* widget, View which) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return is_view(WEBKIT_WEB_VIEW(widget), which) ? WEBKIT_WEB_VIEW(widget) : nullptr;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  WebKitWebView* found = nullptr;
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
    found = find_view(GTK_WIDGET(child->data), which);
  g_list_free(children);
  return found;
}

WebKitWebView* find_view(View which) {
  GList* windows = gtk_window_list_toplevels();
  WebKitWebView* found = nullptr;
  for (GList* window = windows; window != nullptr && found == nullptr; window = window->next)
    found = find_view(GTK_WIDGET(window->data), which);
  g_list_free(windows);
  return found;
}

// One script for one view, run on the main thread; its answer goes to the waiting driver.
struct ScriptCall {
  View view;
  std::string body;
  std::promise<std::optional<Json>> answer;
};

void script_finished(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  std::optional<Json> answer;
  if (value != nullptr) {
    gchar* text = jsc_value_to_json(value, 0);
    answer = text != nullptr ? Json::parse(text, nullptr, false) : Json(nullptr);
    g_free(text);
    g_object_unref(value);
  }
  if (error != nullptr) g_error_free(error);
  call->answer.set_value(std::move(answer));
}

gboolean start_script(gpointer data) {
  auto* call = static_cast<ScriptCall*>(data);
  WebKitWebView* view = find_view(call->view);
  if (view == nullptr) {
    call->answer.set_value(std::nullopt);
    delete call;
    return G_SOURCE_REMOVE;
  }
  webkit_web_view_call_async_javascript_function(view, call->body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 script_finished, call);
  return G_SOURCE_REMOVE;
}

// Runs `body` as the body of an async function in the view; its JSON result, or nothing when the view
// is not there, the script failed or gave no answer within a minute.
std::optional<Json> run_script(View view, std::string body) {
  auto* call = new ScriptCall{view, std::move(body), {}};
  auto answer = call->answer.get_future();
  g_idle_add(start_script, call);
  if (answer.wait_for(60s) != std::future_status::ready) return std::nullopt;
  return answer.get();
}

// A command of the studio's table, sent as the page sends it; its answer envelope.
Json command(const std::string& name, const Json& args = Json::object()) {
  const std::string message = Json{{"command", name}, {"args", args}}.dump();
  const auto reply = run_script(View::studio, "return await window.webkit.messageHandlers.corvane.postMessage(" +
                                                  Json(message).dump(-1, ' ', true) + ");");
  if (!reply || !reply->is_string()) return Json{{"driver", "no answer to " + name}};
  return Json::parse(reply->get<std::string>(), nullptr, false);
}

// Keeps every event the host sends to the page in window.__driverEvents; false until the page's
// event entry exists.
constexpr const char* kRecordEvents = R"(
  const events = window.__corvaneEvents;
  if (!events) return false;
  if (!window.__driverEvents) {
    window.__driverEvents = [];
    const deliver = events.dispatch;
    events.dispatch = (name, payload) => {
      window.__driverEvents.push({name, payload});
      return deliver.call(events, name, payload);
    };
  }
  return true;)";

// What a page of the website view can reach: its address, its title and the studio's command channel.
constexpr const char* kLookIntoTheWebsite = R"(
  const handlers = window.webkit && window.webkit.messageHandlers;
  let channel = 'none';
  if (handlers && handlers.corvane) {
    try {
      channel = 'answered ' + await handlers.corvane.postMessage(JSON.stringify({command: 'app_info', args: {}}));
    } catch (error) {
      channel = 'refused ' + error;
    }
  }
  return {address: location.href, title: document.title, commandChannel: channel};)";

bool wait_for(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

Json recorded_events() { return run_script(View::studio, "return window.__driverEvents || [];").value_or(Json::array()); }

// The member `key` of a JSON object; null when it has none.
Json member(const Json& object, const char* key) {
  return object.is_object() && object.contains(key) ? object[key] : Json(nullptr);
}

// The payloads of the recorded events that match.
Json payloads(const Json& events, const std::function<bool(const Json&)>& matches) {
  Json found = Json::array();
  for (const Json& event : events)
    if (matches(event)) found.push_back(member(event, "payload"));
  return found;
}

bool is_download(const Json& event) { return member(event, "name") == "web-download"; }

// A "web-page" event of `path` that finished loading, with a title or without.
auto page_loaded(const char* path, bool titled) {
  return [path, titled](const Json& event) {
    const Json payload = member(event, "payload");
    return member(event, "name") == "web-page" && member(payload, "path") == path &&
           member(payload, "loading") == false && member(payload, "title").is_string() == titled;
  };
}

// The whole visit; each step waits for what the studio shows before the next.
Json drive() {
  Json report = Json::object();
  const auto failed = [&report](const char* step) {
    report["failed"] = step;
    report["events"] = recorded_events();
    return report;
  };
  if (!wait_for([] { return run_script(View::studio, kRecordEvents) == Json(true); }, 90s))
    return failed("the studio's page never came up");

  report["signIn"] = command("sign_in");
  report["appInfo"] = command("app_info");
  const Json bounds{{"x", 0}, {"y", 48}, {"width", 1200}, {"height", 700}};
  report["open"] = command("web_open", Json{{"path", "/app"}, {"bounds", bounds}});
  const bool arrived = wait_for([] {
    const Json events = recorded_events();
    return !payloads(events, page_loaded("/app", false)).empty() && !payloads(events, page_loaded("/app", true)).empty();
  }, 60s);
  if (!arrived) return failed("the website view never showed /app");
  report["site"] = run_script(View::website, kLookIntoTheWebsite).value_or(Json(nullptr));

  // A cut file, then a program: one lands in the export folder, the other is blocked.
  std::size_t expected = 0;
  for (const char* path : {"/files/Box%20plate.SVG", "/files/tool.exe"}) {
    report["downloadOpened"].push_back(command("web_open", Json{{"path", path}, {"bounds", bounds}}));
    ++expected;
    if (!wait_for([expected] { return payloads(recorded_events(), is_download).size() >= expected; }, 60s))
      return failed("a download was never reported");
  }
  report["events"] = recorded_events();
  report["downloads"] = payloads(report["events"], is_download);
  return report;
}

void drive_and_close(std::string report_path) {
  const Json report = drive();
  std::ofstream(report_path) << report.dump(2) << "\n";
  g_idle_add(
      [](gpointer) -> gboolean {
        if (GApplication* application = g_application_get_default()) g_application_quit(application);
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

}  // namespace

// GTK calls this when it loads the module, inside gtk_init of every GTK program started with
// GTK_MODULES set; only the studio itself is driven, and nothing it starts loads the module again.
extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
  const char* report = g_getenv("CORVANE_DRIVER_REPORT");
  if (report == nullptr || g_strcmp0(g_get_prgname(), "corvane") != 0) return;
  std::string report_path = report;
  g_unsetenv("GTK_MODULES");
  g_unsetenv("CORVANE_DRIVER_REPORT");
  std::thread(drive_and_close, std::move(report_path)).detach();
}

#include "host/serve/http_bridge.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>

namespace corvane::host {
namespace {

constexpr std::size_t kMaxCommandBody = 128u * 1024 * 1024;  // the largest save request fits
constexpr auto kEventPing = std::chrono::seconds(15);

// One open event stream.
struct EventQueue {
  std::deque<std::string> pending;
  bool closed = false;
};

// Answers go out uncompressed: on the loopback, compressing an editor answer costs several times
// what it saves. The server library compresses only the bare compressible types, so naming the
// charset keeps them plain (the bridge test holds this).
void answer_json(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(body.dump(), "application/json; charset=utf-8");
}

}  // namespace

bool tokens_match(std::string_view given, std::string_view expected) {
  unsigned char difference = given.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < given.size(); ++i)
    difference |= static_cast<unsigned char>(given[i] ^ expected[i % (expected.empty() ? 1 : expected.size())]);
  return difference == 0 && !expected.empty();
}

struct HttpBridge::Impl {
  const commands::CommandTable& table;
  const AssetSource& assets;
  HttpBridgeOptions options;
  httplib::Server server;
  int port = 0;

  std::mutex events_mutex;
  std::condition_variable events_changed;
  std::list<std::shared_ptr<EventQueue>> queues;
  bool stopping = false;

  Impl(const commands::CommandTable& t, const AssetSource& a, HttpBridgeOptions o)
      : table(t), assets(a), options(std::move(o)) {}

  // Requests must name this server by its loopback address, so a page of another site that
  // re-points a host name at 127.0.0.1 cannot reach it.
  bool host_allowed(const httplib::Request& request) const {
    const std::string host = request.get_header_value("Host");
    const std::string suffix = ":" + std::to_string(port);
    return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
  }

  bool origin_allowed(const httplib::Request& request) const {
    if (!request.has_header("Origin")) return true;  // not sent by a browser page
    const std::string origin = request.get_header_value("Origin");
    const std::string suffix = ":" + std::to_string(port);
    return origin == "http://127.0.0.1" + suffix || origin == "http://localhost" + suffix;
  }

  void serve_asset(const httplib::Request& request, httplib::Response& response) {
    if (!host_allowed(request)) return answer_json(response, 403, Json{{"failure", "This request is not allowed."}});
    auto asset = find_asset(assets, request.path);
    if (!asset) {
      response.status = 404;
      response.set_content("Not found.", "text/plain; charset=utf-8");
      return;
    }
    if (asset->is_html) {
      response.set_header("Content-Security-Policy", content_security_policy());
      response.set_header("Cache-Control", "no-store");
    }
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_content(std::move(asset->bytes), asset->content_type.c_str());
  }

  void run_command(const httplib::Request& request, httplib::Response& response) {
    if (!host_allowed(request) || !origin_allowed(request) ||
        !tokens_match(request.get_header_value("X-Corvane-Token"), options.token))
      return answer_json(response, 403, Json{{"failure", "This request is not allowed."}});
    Json args = Json::parse(request.body, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded())
      return answer_json(response, 400, Json{{"failure", "The command's arguments are not valid JSON."}});
    const std::string name = request.matches[1];
    answer_json(response, 200, commands::to_envelope(table.call(name, args, "main")));
  }

  void open_event_stream(const httplib::Request& request, httplib::Response& response) {
    if (!host_allowed(request) || !origin_allowed(request) ||
        !tokens_match(request.get_param_value("token"), options.token))
      return answer_json(response, 403, Json{{"failure", "This request is not allowed."}});
    auto queue = std::make_shared<EventQueue>();
    {
      std::lock_guard lock(events_mutex);
      queues.push_back(queue);
    }
    response.set_header("Cache-Control", "no-store");
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, queue](std::size_t, httplib::DataSink& sink) {
          std::string chunk;
          {
            std::unique_lock lock(events_mutex);
            events_changed.wait_for(lock, kEventPing, [&] { return stopping || !queue->pending.empty(); });
            if (stopping) return false;
            while (!queue->pending.empty()) {
              chunk += "data: " + queue->pending.front() + "\n\n";
              queue->pending.pop_front();
            }
          }
          if (chunk.empty()) chunk = ": ping\n\n";  // finds closed connections
          return sink.write(chunk.data(), chunk.size());
        },
        [this, queue](bool) {
          std::lock_guard lock(events_mutex);
          queues.remove(queue);
        });
  }
};

HttpBridge::HttpBridge(const commands::CommandTable& table, const AssetSource& assets, HttpBridgeOptions options)
    : impl_(std::make_unique<Impl>(table, assets, std::move(options))) {
  auto& server = impl_->server;
  server.set_payload_max_length(kMaxCommandBody);
  // Small answers would otherwise wait for the peer's delayed acknowledgement (about 40 ms).
  server.set_tcp_nodelay(true);
  server.Post(R"(/command/([A-Za-z0-9_]+))",
              [this](const httplib::Request& rq, httplib::Response& rs) { impl_->run_command(rq, rs); });
  server.Get("/events", [this](const httplib::Request& rq, httplib::Response& rs) { impl_->open_event_stream(rq, rs); });
  server.Get(R"(/.*)", [this](const httplib::Request& rq, httplib::Response& rs) { impl_->serve_asset(rq, rs); });
}

HttpBridge::~HttpBridge() { stop(); }

bool HttpBridge::bind() {
  auto& server = impl_->server;
  if (impl_->options.port == 0) {
    impl_->port = server.bind_to_any_port("127.0.0.1");
    return impl_->port > 0;
  }
  if (!server.bind_to_port("127.0.0.1", impl_->options.port)) return false;
  impl_->port = impl_->options.port;
  return true;
}

int HttpBridge::port() const { return impl_->port; }

std::string HttpBridge::address() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->options.token;
}

void HttpBridge::serve() { impl_->server.listen_after_bind(); }

void HttpBridge::stop() {
  {
    std::lock_guard lock(impl_->events_mutex);
    impl_->stopping = true;
  }
  impl_->events_changed.notify_all();
  impl_->server.stop();
}

void HttpBridge::emit(std::string_view label, std::string_view event, const Json& payload) {
  if (label != "main") return;
  const std::string message = Json{{"event", event}, {"payload", payload}}.dump();
  {
    std::lock_guard lock(impl_->events_mutex);
    for (auto& queue : impl_->queues) queue->pending.push_back(message);
  }
  impl_->events_changed.notify_all();
}

void HttpBridge::present(std::string_view) {}
void HttpBridge::close(std::string_view) {}
bool HttpBridge::exists(std::string_view label) const { return label == "main"; }

}  // namespace corvane::host

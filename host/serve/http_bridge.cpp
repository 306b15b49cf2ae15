/*
 * Runs the browser transport on one serving thread that polls the listener, an eventfd and every
 * connection, and moves each connection through phases: a head is read and routed, a command body
 * is collected, and the command runs on a worker pool. Workers and emit() never touch connections.
 * They queue completions or event messages under the mutex and write the eventfd, and the serving
 * thread appends those bytes to the right connections. Timeouts, event pings and the connection
 * cap are enforced by the serving thread between polls. bind() must succeed before serve() does
 * anything, and stop() ends the loop from any thread.
 */
#include "host/serve/http_bridge.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "host/serve/http_request.h"
#include "studio/workers/thread_pool.h"
#include "studio/document/json_text.h"

namespace corvane::host {
namespace {

using SteadyClock = std::chrono::steady_clock;

// One thread waits on every connection, so connections that are idle, slow or streaming events cost
// a socket each and no thread; only commands of a client that showed the token reach the workers.
constexpr unsigned kCommandThreads = 8;
// When this many connections are open, a new one replaces the connection that has waited longest
// for a head, or is closed if no connection is waiting for a head.
constexpr std::size_t kMaxConnections = 1024;
constexpr auto kHeadLimit = std::chrono::seconds(10);     // a whole request head, from the first wait
constexpr auto kBodyQuietLimit = std::chrono::seconds(10);  // a body that stops arriving
constexpr auto kClosingLimit = std::chrono::seconds(2);    // reading what a refused client still sends
// A closing connection is dropped once it has sent this many more bytes, even if kClosingLimit has
// not passed.
constexpr std::size_t kClosingDiscard = 1024 * 1024;
// One recv reads at most this much into a stack buffer; while a head is being read, read_from
// reads less.
constexpr std::size_t kReadSize = 64 * 1024;
constexpr std::size_t kMaxEventBacklog = 16 * 1024 * 1024;  // an event stream that is not being read
constexpr auto kEventPing = std::chrono::seconds(15);

// Any status not listed keeps its number but takes the text "Internal Server Error"; for example,
// a 500 goes out as "500 Internal Server Error".
const char* status_text(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 505: return "HTTP Version Not Supported";
    default: return "Internal Server Error";
  }
}

// Statuses 400, 501 and 505 all fall through to the general sentence.
std::string refusal_sentence(int status) {
  if (status == 413) return "The request is too large.";
  if (status == 431) return "The request's headers are too large.";
  if (status == 403) return "This request is not allowed.";
  return "The request could not be read.";
}

// An answer not yet written. close adds "Connection: close" and makes answer() move the connection
// to closing after the write.
struct Answer {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool close = false;
};

// Answers go out uncompressed: on the loopback, compressing an editor answer costs several times what
// it saves.
Answer json_answer(int status, const Json& body) {
  return {status, "application/json; charset=utf-8", write_json_text(body), {{"Cache-Control", "no-store"}}, false};
}

// Every refusal closes the connection, so whatever the refused client sent after its head is
// discarded and never read as another request.
Answer refusal(int status) {
  Answer answer = json_answer(status, Json{{"failure", refusal_sentence(status)}});
  answer.close = true;
  return answer;
}

// Content-Length always counts the whole body, even when head_only leaves the body out. A HEAD
// answer for a 12-byte asset therefore says "Content-Length: 12" and carries no body.
std::string serialise(const Answer& answer, bool head_only) {
  std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + status_text(answer.status) + "\r\n";
  if (!answer.content_type.empty()) out += "Content-Type: " + answer.content_type + "\r\n";
  out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
  for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
  if (answer.close) out += "Connection: close\r\n";
  out += "\r\n";
  if (!head_only) out += answer.body;
  return out;
}

// Only ASCII letters, digits and '_' are accepted, so a name cannot carry '/', '.' or '%'.
// "/command/" with nothing after it fails here and is answered 404.
bool is_command_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// head → body → running → head again for commands; head straight back to head for assets; closing
// after a refusal or a close request; streaming only for /events, which never leaves that phase.
enum class Phase { head, body, running, streaming, closing };

struct Connection {
  std::uint64_t id = 0;
  int socket = -1;
  Phase phase = Phase::head;
  SteadyClock::time_point since;     // when the current phase began waiting (heads are timed as a whole)
  SteadyClock::time_point deadline;  // past it the connection is dropped
  std::string in;
  std::size_t scanned = 0;  // bytes of `in` already searched for the end of a head
  std::string out;
  std::size_t out_sent = 0;  // bytes of `out` already written
  // Bytes read and dropped while closing, counted against kClosingDiscard.
  std::size_t discarded = 0;
  RequestHead request;
  std::string body;
  // Present only while reading a chunked body; when it is empty, content_length alone frames the
  // body.
  std::optional<ChunkedBody> chunked;
  // Once out is fully written, the write side is shut down.
  bool close_after_write = false;
};

// A finished command's answer travelling back to the connection that asked.
struct Completion {
  // The connection's id rather than a reference, because the connection may be erased while the
  // worker runs. Ids are never reused, so a late completion finds nothing and is dropped.
  std::uint64_t connection;
  std::string bytes;
  bool close;
};

}  // namespace

// Every byte of `given` is compared whatever the first difference, and a length mismatch only sets
// a bit. Example: "abc" against "abd" gives 'c'^'d' = 7, so false. An empty `expected` never
// matches.
bool tokens_match(std::string_view given, std::string_view expected) {
  unsigned char difference = given.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < given.size(); ++i)
    difference |= static_cast<unsigned char>(given[i] ^ expected[i % (expected.empty() ? 1 : expected.size())]);
  return difference == 0 && !expected.empty();
}

// Holds table and assets by reference, so both must outlive the bridge.
struct HttpBridge::Impl {
  const commands::CommandTable& table;
  const AssetSource& assets;
  HttpBridgeOptions options;
  HttpLimits limits;
  // -1 until bind() succeeds.
  int listener = -1;
  // An eventfd made nonblocking in the constructor; if it could not be made it stays -1 and
  // serve() does nothing.
  int wake = -1;
  // 0 until bind() reads back the port the system actually gave.
  int port = 0;
  // Set by stop() on any thread and checked once per poll round.
  std::atomic<bool> stopping{false};

  // Owned by the serving thread.
  std::map<std::uint64_t, Connection> connections;
  std::uint64_t next_id = 1;
  SteadyClock::time_point next_ping;

  // Shared with workers and emitters.
  std::mutex mutex;
  // Both queues are filled by other threads and emptied only by take_completions, always under
  // `mutex`.
  std::deque<Completion> completions;
  std::vector<std::string> pending_events;

  std::unique_ptr<workers::ThreadPool> workers;  // last: joined before the rest goes

  Impl(const commands::CommandTable& t, const AssetSource& a, HttpBridgeOptions o)
      : table(t), assets(a), options(std::move(o)), wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

  // The workers are joined first, so no running command can push to `completions` or touch a
  // socket while the rest is destroyed.
  ~Impl() {
    workers.reset();
    for (auto& [id, connection] : connections) ::close(connection.socket);
    if (listener >= 0) ::close(listener);
    if (wake >= 0) ::close(wake);
  }

  // Adds one to the eventfd counter, which makes it readable and wakes poll(); take_completions
  // resets it. A failed write is ignored, since an already nonzero counter still wakes poll().
  void notify() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake, &one, sizeof one);
  }

  // Requests must name this server by its loopback address, so a page of another site that
  // re-points a host name at 127.0.0.1 cannot reach it.
  bool host_allowed(const RequestHead& request) const {
    const std::string suffix = ":" + std::to_string(port);
    const auto host = request.header("host");
    return host && (*host == "127.0.0.1" + suffix || *host == "localhost" + suffix);
  }

  bool origin_allowed(const RequestHead& request) const {
    const auto origin = request.header("origin");
    if (!origin) return true;  // not sent by a browser page
    const std::string suffix = ":" + std::to_string(port);
    return *origin == "http://127.0.0.1" + suffix || *origin == "http://localhost" + suffix;
  }

  bool caller_allowed(const RequestHead& request, std::string_view token) const {
    return host_allowed(request) && origin_allowed(request) && tokens_match(token, options.token);
  }

  // A HEAD request gets the head alone. wait_for_head clears the request, so this must run after
  // serialise has read request.method.
  void answer(Connection& connection, const Answer& reply) {
    connection.out += serialise(reply, connection.request.method == "HEAD");
    if (reply.close || connection.request.close_after) begin_closing(connection);
    else wait_for_head(connection);
  }

  // After its answer a refused connection reads (and drops) what is still on its way for a moment, so
  // the client reads the answer instead of a reset.
  void begin_closing(Connection& connection) {
    // write_to shuts down the write side once the answer is out, while reads continue until the
    // deadline, end of input or the discard cap.
    connection.close_after_write = true;
    connection.phase = Phase::closing;
    connection.deadline = SteadyClock::now() + kClosingLimit;
  }

  // Clears everything left from the previous request and starts a new head clock.
  void wait_for_head(Connection& connection) {
    connection.phase = Phase::head;
    connection.request = {};
    connection.body.clear();
    connection.chunked.reset();
    connection.scanned = 0;
    connection.since = SteadyClock::now();
    connection.deadline = connection.since + kHeadLimit;
  }

  // Assets check only the Host, not the token or Origin. An asset request's body is never read, so
  // the connection is closed after the answer rather than have that body parsed as the next head.
  Answer asset_answer(const RequestHead& request) const {
    if (!host_allowed(request)) return refusal(403);
    auto asset = find_asset(assets, std::string(request.path()));
    if (!asset) return {404, "text/plain; charset=utf-8", "Not found.", {}, request.has_body()};
    Answer reply{200, asset->content_type, std::move(asset->bytes), {}, request.has_body()};
    if (asset->is_html) {
      reply.headers.emplace_back("Content-Security-Policy", content_security_policy());
      reply.headers.emplace_back("Cache-Control", "no-store");
    }
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    reply.headers.emplace_back("Referrer-Policy", "no-referrer");
    return reply;
  }

  // The head has no Content-Length, so the stream lasts until the connection closes. Messages and
  // pings are appended to out later by take_completions and drop_expired.
  void open_event_stream(Connection& connection) {
    connection.phase = Phase::streaming;
    connection.out +=
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
        "Connection: close\r\n\r\n";
  }

  // The head is in: everything about the caller is decided here, before any body is read.
  void route(Connection& connection) {
    const RequestHead& request = connection.request;
    const std::string_view path = request.path();
    if (request.method == "GET" && path == "/events") {
      // The event stream takes its token from the query string, while commands take it from a
      // header.
      if (!caller_allowed(request, request.query_value("token").value_or(""))) return answer(connection, refusal(403));
      return open_event_stream(connection);
    }
    if (request.method == "POST" && path.starts_with("/command/")) {
      if (!caller_allowed(request, request.header("x-corvane-token").value_or("")))
        return answer(connection, refusal(403));
      // Offset 9 skips "/command/", which is nine characters long.
      if (!is_command_name(path.substr(9))) return answer(connection, refusal(404));
      // This is sent only after the caller has passed its checks, so a refused client is never
      // invited to send its body.
      if (request.expects_continue) connection.out += "HTTP/1.1 100 Continue\r\n\r\n";
      if (request.chunked) connection.chunked.emplace(limits);
      connection.phase = Phase::body;
      // read_from pushes this deadline forward on every arrival, so only a body that goes quiet
      // times out.
      connection.deadline = SteadyClock::now() + kBodyQuietLimit;
      // Body bytes that arrived with the head are already in `in`; they are consumed now rather
      // than waiting for the next read.
      return read_body(connection);
    }
    if (request.method == "GET" || request.method == "HEAD") return answer(connection, asset_answer(request));
    // Any other method or path gets 404, closing when a body follows, for the same reason as for
    // assets.
    Answer missing{404, "text/plain; charset=utf-8", "Not found.", {}, request.has_body()};
    answer(connection, missing);
  }

  void read_head(Connection& connection) {
    // Blank lines before a request are allowed and mean nothing.
    const std::size_t start = connection.in.find_first_not_of("\r\n");
    if (start == std::string::npos) connection.in.clear();
    else if (start > 0) connection.in.erase(0, start);
    if (connection.in.empty()) return;
    // The search resumes at `scanned` rather than rescanning the whole buffer; find_head_end still
    // looks back at earlier bytes.
    const std::size_t end = find_head_end(connection.in, connection.scanned);
    if (end == std::string::npos) {
      // read_from never lets a head buffer grow past head_bytes + 1, so a missing blank line is
      // refused as soon as that one extra byte arrives.
      if (connection.in.size() > limits.head_bytes) return answer(connection, refusal(431));
      // Example: after "GET / HTTP/1.1\r\n\r" (17 bytes) scanned becomes 14. When "\n" arrives, it
      // is found at 17, bytes 16 and 15 are "\r" and "\n", and the head ends at 18.
      connection.scanned = connection.in.size() < 3 ? 0 : connection.in.size() - 3;
      return;
    }
    HeadParse parsed = parse_request_head(std::string_view(connection.in).substr(0, end), limits);
    // What follows the head stays in `in`; it may be this request's body or the next request.
    connection.in.erase(0, end);
    if (!parsed.head) return answer(connection, refusal(parsed.refusal));
    connection.request = std::move(*parsed.head);
    route(connection);
  }

  void read_body(Connection& connection) {
    if (connection.chunked) {
      // feed stops at the end of the body, so any bytes after it stay in `in` for the next
      // request.
      const std::size_t used = connection.chunked->feed(connection.in, connection.body);
      connection.in.erase(0, used);
      if (connection.chunked->refusal()) return answer(connection, refusal(connection.chunked->refusal()));
      if (!connection.chunked->done()) return;
    } else {
      // Example: content_length 10 with 4 bytes collected and 20 waiting in `in` takes 6 bytes and
      // leaves 14.
      const std::size_t take = std::min(connection.request.content_length - connection.body.size(), connection.in.size());
      connection.body.append(connection.in, 0, take);
      connection.in.erase(0, take);
      if (connection.body.size() < connection.request.content_length) return;
    }
    // In the running phase, handle_input and serve() stop reading this connection until its
    // completion arrives.
    connection.phase = Phase::running;
    run_command(connection);
  }

  void run_command(Connection& connection);
  void handle_input(Connection& connection);
  bool read_from(Connection& connection);
  bool write_to(Connection& connection);
  void accept_all();
  void take_completions();
  void drop_expired();
  void serve();
};

// The task captures the id, name, close flag and moved body by value, never the Connection, which
// may be erased before the task runs.
void HttpBridge::Impl::run_command(Connection& connection) {
  const std::uint64_t id = connection.id;
  const std::string name(connection.request.path().substr(9));
  const bool close = connection.request.close_after;
  workers->post([this, id, name, close, body = std::move(connection.body)] {
    Answer reply;
    try {
      const JsonReading args = read_json_text(body);
      if (!args.ok())
        reply = json_answer(400, Json{{"failure", json_problem_sentence(args.problem, "The command's arguments are not valid JSON.")}});
      else
        reply = json_answer(200, commands::to_envelope(table.call(name, args.value, "main")));
    } catch (...) {
      // Nothing about the failure leaves the process: no exception text in a header or a body.
      reply = json_answer(500, Json{{"failure", "Something went wrong."}});
    }
    // Adds "Connection: close" when the client asked for it; the completion's own flag makes the
    // serving thread close afterwards.
    reply.close = close;
    {
      std::lock_guard lock(mutex);
      // The answer is serialised on the worker, so the serving thread only appends bytes.
      completions.push_back({id, serialise(reply, false), close});
    }
    notify();
  });
  // The body was moved into the task; clearing leaves it in a known empty state.
  connection.body.clear();
}

void HttpBridge::Impl::handle_input(Connection& connection) {
  // One request at a time: the next one waits in `in` until this one is answered.
  for (Phase before = Phase::running; before != connection.phase;) {
    before = connection.phase;
    if (connection.phase == Phase::head) read_head(connection);
    else if (connection.phase == Phase::body) read_body(connection);
    else if (connection.phase == Phase::streaming) connection.in.clear();  // nothing is expected from it
  }
}

// False when the connection is finished.
bool HttpBridge::Impl::read_from(Connection& connection) {
  // Returns false on end of input, on a receive error other than a retryable one, or once a
  // closing connection passes kClosingDiscard.
  char buffer[kReadSize];
  // A head is never buffered past its limit, whatever the client sends.
  const std::size_t room = connection.phase == Phase::head && connection.in.size() <= limits.head_bytes
                               ? std::min(sizeof buffer, limits.head_bytes + 1 - connection.in.size())
                               : sizeof buffer;
  const ssize_t got = ::recv(connection.socket, buffer, room, 0);
  // EAGAIN, EWOULDBLOCK and EINTR only mean nothing is readable now; any other error ends the
  // connection.
  if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  if (got == 0) return false;
  if (connection.phase == Phase::closing) {
    connection.discarded += static_cast<std::size_t>(got);
    return connection.discarded < kClosingDiscard;
  }
  connection.in.append(buffer, static_cast<std::size_t>(got));
  // Only the body's deadline moves with new bytes; a head is timed from its first wait however
  // slowly it trickles in.
  if (connection.phase == Phase::body) connection.deadline = SteadyClock::now() + kBodyQuietLimit;
  handle_input(connection);
  return true;
}

bool HttpBridge::Impl::write_to(Connection& connection) {
  // Keeps sending until everything is written or the socket would block; in that case the unsent
  // rest waits for the next POLLOUT.
  while (connection.out_sent < connection.out.size()) {
    // MSG_NOSIGNAL turns a write to a vanished peer into an error return instead of a SIGPIPE.
    const ssize_t sent = ::send(connection.socket, connection.out.data() + connection.out_sent,
                                connection.out.size() - connection.out_sent, MSG_NOSIGNAL);
    if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    connection.out_sent += static_cast<std::size_t>(sent);
  }
  // The answer is now fully out, so the head clock restarts here; drop_expired ignored it while
  // the answer was being written.
  if (!connection.out.empty() && connection.phase == Phase::head && connection.in.empty()) wait_for_head(connection);
  connection.out.clear();
  connection.out_sent = 0;
  if (connection.close_after_write) ::shutdown(connection.socket, SHUT_WR);
  return true;
}

void HttpBridge::Impl::accept_all() {
  for (;;) {
    // Accepts until accept4 fails, normally because no connection is pending on the nonblocking
    // listener.
    const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (socket < 0) return;
    const int on = 1;
    // Small answers would otherwise wait for the peer's delayed acknowledgement (about 40 ms).
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (connections.size() >= kMaxConnections) {
      // Full: the connection that has waited longest for a head makes room (a legitimate client sends
      // its head at once).
      auto oldest = connections.end();
      for (auto it = connections.begin(); it != connections.end(); ++it)
        if (it->second.phase == Phase::head && (oldest == connections.end() || it->second.since < oldest->second.since))
          oldest = it;
      // Every connection is busy or streaming, so the newcomer is the one turned away.
      if (oldest == connections.end()) {
        ::close(socket);
        continue;
      }
      ::close(oldest->second.socket);
      connections.erase(oldest);
    }
    // next_id only grows, so an id is never given to two connections.
    Connection& connection = connections[next_id];
    connection.id = next_id++;
    connection.socket = socket;
    wait_for_head(connection);
  }
}

void HttpBridge::Impl::take_completions() {
  std::uint64_t count = 0;
  // Reading resets the eventfd counter so the next poll blocks again; the count itself is not
  // used.
  [[maybe_unused]] const ssize_t ignored = ::read(wake, &count, sizeof count);
  std::deque<Completion> done;
  std::vector<std::string> events;
  {
    std::lock_guard lock(mutex);
    // Swapping holds the lock only for an instant; sockets and buffers are handled after it is
    // released.
    done.swap(completions);
    events.swap(pending_events);
  }
  for (Completion& completion : done) {
    const auto it = connections.find(completion.connection);
    if (it == connections.end()) continue;  // the client went away meanwhile
    it->second.out += completion.bytes;
    if (completion.close) begin_closing(it->second);
    else wait_for_head(it->second);
    handle_input(it->second);  // a request that arrived behind this one
  }
  if (events.empty()) return;
  std::string chunk;
  // Server-sent event framing: each message becomes "data: <json>" followed by a blank line, and
  // one chunk goes to every streaming connection.
  for (const std::string& message : events) chunk += "data: " + message + "\n\n";
  for (auto& [id, connection] : connections)
    if (connection.phase == Phase::streaming) connection.out += chunk;
}

void HttpBridge::Impl::drop_expired() {
  const auto now = SteadyClock::now();
  // Pings go out at most once per kEventPing, whatever the poll rate.
  const bool ping = now >= next_ping;
  if (ping) next_ping = now + kEventPing;
  for (auto it = connections.begin(); it != connections.end();) {
    Connection& connection = it->second;
    if (ping && connection.phase == Phase::streaming) connection.out += ": ping\n\n";  // finds closed connections
    // An answer still being written is not idleness: the head's clock runs once it is out.
    const bool writing = connection.phase == Phase::head && connection.out_sent < connection.out.size();
    // Only head (while not writing), body and closing are timed; running and streaming connections
    // never expire.
    const bool timed = connection.phase != Phase::running && connection.phase != Phase::streaming && !writing;
    // A stream whose unsent backlog passes 16 MiB is dropped, since its reader has stopped
    // reading.
    const bool unread = connection.phase == Phase::streaming && connection.out.size() > kMaxEventBacklog;
    if ((timed && now >= connection.deadline) || unread) {
      ::close(connection.socket);
      it = connections.erase(it);
    } else {
      ++it;
    }
  }
}

void HttpBridge::Impl::serve() {
  // The pool is made on this thread and reset before serve() returns.
  workers = std::make_unique<workers::ThreadPool>(kCommandThreads);
  next_ping = SteadyClock::now() + kEventPing;
  std::vector<pollfd> polled;
  std::vector<std::uint64_t> ids;
  while (!stopping.load()) {
    // Slot 0 is the listener and slot 1 the eventfd; connection slots start at 2, matched by
    // position with `ids`.
    polled.assign({{listener, POLLIN, 0}, {wake, POLLIN, 0}});
    ids.clear();
    for (auto& [id, connection] : connections) {
      short events = connection.out.empty() ? 0 : POLLOUT;
      // A running connection is not polled for input, so whatever it sends waits in the socket;
      // poll still reports POLLHUP and POLLERR.
      if (connection.phase != Phase::running) events |= POLLIN;
      polled.push_back({connection.socket, events, 0});
      ids.push_back(id);
    }
    // The one-second timeout makes drop_expired run about once a second even when nothing happens.
    if (::poll(polled.data(), polled.size(), 1000) < 0 && errno != EINTR) break;
    // Completions are taken before sockets are handled, so a finished answer can be written in
    // this same round.
    if (polled[1].revents) take_completions();
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (!polled[i + 2].revents) continue;
      const auto it = connections.find(ids[i]);
      if (it == connections.end()) continue;
      Connection& connection = it->second;
      bool open = true;
      // POLLHUP and POLLERR also go to read_from, where recv reports end of input or the error and
      // the connection is closed.
      if (polled[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) open = read_from(connection);
      if (open) open = write_to(connection);
      if (!open) {
        ::close(connection.socket);
        connections.erase(it);
      }
    }
    // New connections are accepted after the existing ones are handled and are first polled next
    // round.
    if (polled[0].revents) accept_all();
    drop_expired();
  }
  // Commands still running finish before the state they use can go.
  workers.reset();
}

HttpBridge::HttpBridge(const commands::CommandTable& table, const AssetSource& assets, HttpBridgeOptions options)
    : impl_(std::make_unique<Impl>(table, assets, std::move(options))) {}

HttpBridge::~HttpBridge() = default;

bool HttpBridge::bind() {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) return false;
  const int on = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A port of 0 lets the system choose a free one; getsockname below reads back the one chosen.
  address.sin_port = htons(static_cast<std::uint16_t>(impl_->options.port));
  socklen_t length = sizeof address;
  // The largest backlog the system allows: a burst of connections waits instead of being refused.
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, SOMAXCONN) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(socket);
    return false;
  }
  impl_->listener = socket;
  impl_->port = ntohs(address.sin_port);
  return true;
}

int HttpBridge::port() const { return impl_->port; }

// The token goes in the query of the page's address.
std::string HttpBridge::address() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->options.token;
}

void HttpBridge::serve() {
  if (impl_->listener >= 0 && impl_->wake >= 0) impl_->serve();
}

void HttpBridge::stop() {
  // The flag alone would be seen only at the next poll return; notify() makes that happen at once.
  impl_->stopping = true;
  impl_->notify();
}

void HttpBridge::emit(std::string_view label, std::string_view event, const Json& payload) {
  // Only the "main" label is served; events for any other label are dropped.
  if (label != "main") return;
  const std::string message = write_json_text(Json{{"event", event}, {"payload", payload}});
  {
    std::lock_guard lock(impl_->mutex);
    impl_->pending_events.push_back(message);
  }
  impl_->notify();
}

// The page cannot be brought forward or closed from here, so these do nothing; only "main" exists.
void HttpBridge::present(std::string_view) {}
void HttpBridge::close(std::string_view) {}
bool HttpBridge::exists(std::string_view label) const { return label == "main"; }

}  // namespace corvane::host

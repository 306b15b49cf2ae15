/*
 * Accepts the browser's connection back to the program on a loopback TCP port chosen by the system
 * and reads one request head from it. open binds and listens, accept_within waits with poll and
 * hands out a Connection owning the accepted socket, and read_head and write_all then work on that
 * socket. Both destructors close what they own; moved-from objects hold -1 and close nothing.
 */
#include "account/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace corvane::account {
namespace {

// Retries when a signal interrupts poll; a timeout or any other error gives false.
bool wait_readable(int socket, std::chrono::milliseconds wait) {
  pollfd entry{socket, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, static_cast<int>(wait.count()));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace

Connection::~Connection() {
  if (socket_ >= 0) ::close(socket_);
}

std::optional<std::string> Connection::read_head(std::size_t limit, std::chrono::milliseconds read_limit,
                                                 const std::function<bool()>& keep_waiting) {
  constexpr std::chrono::milliseconds kSlice{100};
  std::string head;
  char buffer[1024];
  // Reset after each readable wait, so read_limit bounds one silence, not the whole read.
  auto quiet_until = std::chrono::steady_clock::now() + read_limit;
  // Both CRLF CRLF and bare LF LF end the head.
  while (head.find("\r\n\r\n") == std::string::npos && head.find("\n\n") == std::string::npos) {
    if (head.size() >= limit || !keep_waiting()) return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    if (now >= quiet_until) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(quiet_until - now);
    // With 2 500 ms left it waits 100 ms, so keep_waiting is asked again soon.
    if (!wait_readable(socket_, std::min(left, kSlice))) continue;
    quiet_until = std::chrono::steady_clock::now() + read_limit;
    // Never reading past limit means a head that reaches it without a blank line is refused on the
    // next pass.
    const std::size_t room = std::min(sizeof buffer, limit - head.size());
    const ssize_t got = ::recv(socket_, buffer, room, 0);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the browser closed the connection.
    if (got <= 0) return std::nullopt;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  return head;
}

void Connection::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return rather than SIGPIPE.
    const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;  // the browser went away; nothing to tell it
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::optional<LoopbackListener> LoopbackListener::open() {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick; getsockname reads the chosen port back.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, 8) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(socket);
    return std::nullopt;
  }
  return LoopbackListener(socket, ntohs(address.sin_port));
}

LoopbackListener::LoopbackListener(LoopbackListener&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)), port_(other.port_) {}

LoopbackListener::~LoopbackListener() {
  if (socket_ >= 0) ::close(socket_);
}

std::optional<Connection> LoopbackListener::accept_within(std::chrono::milliseconds wait) {
  if (!wait_readable(socket_, wait)) return std::nullopt;
  // SOCK_CLOEXEC keeps the accepted socket out of programs started with exec.
  const int connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
  if (connection < 0) return std::nullopt;
  return Connection(connection);
}

}  // namespace corvane::account

#pragma once
// A listening socket on 127.0.0.1 that takes one connection at a time: the browser's way back to
// the program after signing in.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace corvane::account {

class Connection {
 public:
  explicit Connection(int socket) : socket_(socket) {}
  Connection(Connection&& other) noexcept : socket_(std::exchange(other.socket_, -1)) {}
  Connection& operator=(Connection&&) = delete;
  ~Connection();

  // The request up to and including the blank line that ends its header block; nothing when the
  // client sent more than `limit` bytes first, went quiet for `read_limit`, closed, or `keep_waiting`
  // (asked at least every tenth of a second) answered false.
  std::optional<std::string> read_head(std::size_t limit, std::chrono::milliseconds read_limit,
                                       const std::function<bool()>& keep_waiting);
  void write_all(std::string_view bytes);

 private:
  int socket_;
};

class LoopbackListener {
 public:
  // Binds 127.0.0.1 on a port the system picks; nothing when that failed.
  static std::optional<LoopbackListener> open();
  LoopbackListener(LoopbackListener&& other) noexcept;
  LoopbackListener& operator=(LoopbackListener&&) = delete;
  ~LoopbackListener();

  std::uint16_t port() const { return port_; }
  // A connection that arrived within `wait`, or nothing.
  std::optional<Connection> accept_within(std::chrono::milliseconds wait);

 private:
  LoopbackListener(int socket, std::uint16_t port) : socket_(socket), port_(port) {}
  int socket_;
  std::uint16_t port_;
};

}  // namespace corvane::account

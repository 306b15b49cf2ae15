#pragma once
// Reading HTTP/1.1 requests from bytes as they arrive, within fixed limits: the part of the bridge that
// any program on this computer can send anything to. Pure functions over bytes, no sockets.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::host {

struct HttpLimits {
  std::size_t head_bytes = 32 * 1024;  // the request line and every header together
  std::size_t header_count = 100;
  std::size_t body_bytes = 128u * 1024 * 1024;  // the largest save request fits
};

struct RequestHead {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  bool chunked = false;
  std::size_t content_length = 0;
  bool close_after = false;       // "Connection: close", or HTTP/1.0 without keep-alive
  bool expects_continue = false;  // the client waits for "100 Continue" before its body

  // The first header of that name (lower case), or nothing.
  std::optional<std::string_view> header(std::string_view name) const;
  std::string_view path() const;
  // The raw value of one query parameter, or nothing.
  std::optional<std::string_view> query_value(std::string_view key) const;
  bool has_body() const { return chunked || content_length > 0; }
};

// Where the head at the start of `bytes` ends (just past its blank line), or npos while it has not
// all arrived. Searching resumes at `from`, so a head arriving a byte at a time is scanned once.
std::size_t find_head_end(std::string_view bytes, std::size_t from = 0);

// The head, or the status that refuses it: 400 (malformed), 413 (declared body too large), 431 (too
// many or too large headers), 501 (a transfer coding other than chunked), 505 (not HTTP/1.x).
struct HeadParse {
  std::optional<RequestHead> head;
  int refusal = 0;
};
// `head` is a complete head as find_head_end delimits it.
HeadParse parse_request_head(std::string_view head, const HttpLimits& limits);

// A chunked body decoded as its bytes arrive; it refuses a body past its limit as soon as a chunk
// size says so, before the chunk's bytes are read.
class ChunkedBody {
 public:
  explicit ChunkedBody(const HttpLimits& limits) : limits_(limits) {}
  // Decodes from the start of `input` into `body`; how many bytes of `input` were used. Stops at the
  // body's end: what follows belongs to the next request.
  std::size_t feed(std::string_view input, std::string& body);
  bool done() const { return state_ == State::done; }
  int refusal() const { return refusal_; }  // 0, 400 or 413

 private:
  enum class State { size_line, data, data_end, trailer, done, refused };
  std::size_t take_line(std::string_view input, std::size_t limit, std::optional<std::string>& line);
  void on_size_line(std::string_view line, std::size_t body_size);
  void refuse(int status);

  HttpLimits limits_;
  State state_ = State::size_line;
  std::string line_;
  std::size_t remaining_ = 0;
  std::size_t trailer_bytes_ = 0;
  int refusal_ = 0;
};

}  // namespace corvane::host

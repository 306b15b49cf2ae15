/*
 * Reads HTTP/1.x request heads and chunked bodies. find_head_end locates the blank line that ends
 * a head, and parse_request_head checks the request line and each header, then lets read_framing
 * decide the body's length and whether the connection closes. Each result is either a RequestHead
 * or an HTTP status to refuse with. ChunkedBody decodes a chunked body fed in arbitrary pieces. It
 * keeps a partial line in line_ between calls and moves through size line, data, data end and
 * trailer states until it reaches done or refused.
 */
#include "host/serve/http_request.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <tuple>

namespace corvane::host {
namespace {

// The most bytes a chunk-size line may take, line end and any extensions included.
constexpr std::size_t kLargestChunkLine = 1024;

// The token characters of HTTP: letters, digits and the listed punctuation; a header name or
// method with any other byte is refused.
bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_case(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), lower);
  return result;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// True when one of the comma-separated elements of `value` is `token` (in any letter case).
bool lists_token(std::string_view value, std::string_view token) {
  // Example: "keep-alive, Close" with token "close" matches on its second element after trimming
  // and case folding.
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    if (equal_ignoring_case(trim(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

// Splits `text` at its first line end (LF, with or without CR before it).
std::pair<std::string_view, std::string_view> first_line(std::string_view text) {
  // A text with no LF is returned whole as the line, with an empty rest.
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return {line, end == std::string_view::npos ? std::string_view() : text.substr(end + 1)};
}

// Horizontal tab is the only control character allowed, so CR, LF, NUL and DEL inside a value or
// target are refused.
bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
  });
}

// "METHOD SP target SP HTTP/1.x"; 0 when accepted.
int read_request_line(std::string_view line, RequestHead& head, bool& http_1_0) {
  // The line is split only at its first two spaces. With a third space, "GET / HTTP/1.1 x" leaves
  // "HTTP/1.1 x" as the version and is answered 505.
  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos) return 400;
  const std::string_view method = line.substr(0, first);
  const std::string_view target = line.substr(first + 1, second - first - 1);
  const std::string_view version = line.substr(second + 1);
  // The target must start with '/', so forms such as "*" or a full URL are refused with 400.
  if (!is_token(method) || target.empty() || target.front() != '/' || has_control_character(target)) return 400;
  if (!version.starts_with("HTTP/")) return 400;
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return 505;
  head.method = method;
  head.target = target;
  http_1_0 = version == "HTTP/1.0";
  return 0;
}

// Content-Length: digits only, and every copy the same.
int read_content_length(std::string_view value, std::optional<std::size_t>& length) {
  std::size_t parsed = 0;
  // Nineteen decimal digits always fit in 64 bits; a longer value, a sign or a space is refused
  // with 400.
  if (value.empty() || value.size() > 19) return 400;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  if (error != std::errc() || end != value.data() + value.size()) return 400;
  // Repeated Content-Length headers are accepted only when they agree, for example "5" twice; "5"
  // and "6" are refused.
  if (length && *length != parsed) return 400;
  length = parsed;
  return 0;
}

// What the headers say about the body and the connection; 0 when accepted.
int read_framing(RequestHead& head, bool http_1_0, const HttpLimits& limits) {
  std::optional<std::size_t> length;
  bool keep_alive = false;
  int transfer_codings = 0;
  for (const auto& [name, value] : head.headers) {
    if (name == "content-length") {
      if (const int refusal = read_content_length(value, length)) return refusal;
    } else if (name == "transfer-encoding") {
      // Only a single, bare "chunked" is supported; "gzip, chunked" or a second Transfer-Encoding
      // header gives 501.
      if (!equal_ignoring_case(value, "chunked") || ++transfer_codings > 1) return 501;
      head.chunked = true;
    } else if (name == "connection") {
      // Tokens gather across all Connection headers, so "close" anywhere makes the connection
      // close.
      head.close_after = head.close_after || lists_token(value, "close");
      keep_alive = keep_alive || lists_token(value, "keep-alive");
    } else if (name == "expect") {
      // With several Expect headers the last one decides.
      head.expects_continue = equal_ignoring_case(value, "100-continue");
    }
  }
  // Both framings at once is how requests are smuggled past a proxy: refuse it.
  if (head.chunked && (length || http_1_0)) return 400;
  // HTTP/1.0 closes by default unless keep-alive was asked for.
  if (http_1_0 && !keep_alive) head.close_after = true;
  head.content_length = length.value_or(0);
  // An oversized declared body is refused here, before any of it is read; a chunked body has
  // length 0 here and is checked per chunk instead.
  if (head.content_length > limits.body_bytes) return 413;
  return 0;
}

}  // namespace

// Names are stored lower-cased, so `name` must be lower case to match; the first of repeated
// headers is returned.
std::optional<std::string_view> RequestHead::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (key == name) return std::string_view(value);
  return std::nullopt;
}

std::string_view RequestHead::path() const {
  const std::string_view all(target);
  // Everything before the first '?', with no percent-decoding.
  return all.substr(0, all.find('?'));
}

std::optional<std::string_view> RequestHead::query_value(std::string_view key) const {
  const std::string_view all(target);
  const std::size_t question = all.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = all.substr(question + 1);
  // Returns the first pair whose key matches exactly, without decoding. "?a=1&token=x" gives "x",
  // and a bare "token" gives an empty value.
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t equals = pair.find('=');
    if (pair.substr(0, equals) == key) return equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::size_t find_head_end(std::string_view bytes, std::size_t from) {
  // A head ends at "\n\n" or "\n\r\n"; the result is the offset just past it. In "A\r\n\r\n" the
  // final LF at 4 has "\r" at 3 and "\n" at 2, so the result is 5.
  for (std::size_t i = bytes.find('\n', from); i != std::string_view::npos; i = bytes.find('\n', i + 1)) {
    if (i >= 1 && bytes[i - 1] == '\n') return i + 1;
    if (i >= 2 && bytes[i - 1] == '\r' && bytes[i - 2] == '\n') return i + 1;
  }
  return std::string_view::npos;
}

HeadParse parse_request_head(std::string_view text, const HttpLimits& limits) {
  if (text.size() > limits.head_bytes) return {std::nullopt, 431};
  RequestHead head;
  bool http_1_0 = false;
  auto [line, rest] = first_line(text);
  if (const int refusal = read_request_line(line, head, http_1_0)) return {std::nullopt, refusal};
  for (;;) {
    std::tie(line, rest) = first_line(rest);
    // The empty line ends the headers; text with no blank line ends here too, once rest is used
    // up.
    if (line.empty()) break;
    // A line that starts with white space continues the previous one: obsolete, and refused.
    const std::size_t colon = line.find(':');
    // A folded continuation line begins with white space, which is not a token character, so it
    // fails here with 400.
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) return {std::nullopt, 400};
    const std::string_view value = trim(line.substr(colon + 1));
    if (has_control_character(value)) return {std::nullopt, 400};
    // A head with one header more than header_count is refused with 431.
    if (head.headers.size() == limits.header_count) return {std::nullopt, 431};
    head.headers.emplace_back(lower_case(line.substr(0, colon)), std::string(value));
  }
  if (const int refusal = read_framing(head, http_1_0, limits)) return {std::nullopt, refusal};
  return {std::move(head), 0};
}

void ChunkedBody::refuse(int status) {
  state_ = State::refused;
  refusal_ = status;
}

// Collects one line into line_; `line` is set once its end arrived. Bytes used.
std::size_t ChunkedBody::take_line(std::string_view input, std::size_t limit, std::optional<std::string>& line) {
  // `limit` counts the bytes of the line end too; bytes of an unfinished line stay in line_ for
  // the next feed.
  const std::size_t end = input.find('\n');
  const std::size_t used = end == std::string_view::npos ? input.size() : end + 1;
  // A line over its limit refuses the body with 400, and the bytes seen are still reported as
  // used.
  if (line_.size() + used > limit) {
    refuse(400);
    return used;
  }
  line_.append(input.substr(0, used));
  if (end != std::string_view::npos) {
    // The finished line is handed out without its LF or CR LF, and line_ starts empty for the next
    // line.
    line = std::move(line_);
    line_.clear();
    line->pop_back();
    if (!line->empty() && line->back() == '\r') line->pop_back();
  }
  return used;
}

void ChunkedBody::on_size_line(std::string_view line, std::size_t body_size) {
  // hex digits, then optional extensions after ';' that mean nothing here
  std::size_t digits = 0;
  while (digits < line.size() && std::isxdigit(static_cast<unsigned char>(line[digits]))) ++digits;
  const std::string_view rest = trim(line.substr(digits));
  // At most 15 hex digits, so the size always fits in 64 bits; after the digits only white space
  // or an extension after ';' may follow.
  if (digits == 0 || digits > 15 || !(rest.empty() || rest.front() == ';')) return refuse(400);
  std::size_t size = 0;
  std::from_chars(line.data(), line.data() + digits, size, 16);
  // Example: with body_bytes 1000 and 900 bytes collected, a size line "c8" (200) exceeds the 100
  // left and gives 413.
  if (size > limits_.body_bytes - body_size) return refuse(413);
  remaining_ = size;
  state_ = size == 0 ? State::trailer : State::data;
}

// Consumes bytes until the body is done or refused, or the input runs out, and returns how many it
// used; bytes after the final blank line belong to the next request and are left unused.
std::size_t ChunkedBody::feed(std::string_view input, std::string& body) {
  std::size_t used = 0;
  while (used < input.size() && state_ != State::done && state_ != State::refused) {
    const std::string_view rest = input.substr(used);
    std::optional<std::string> line;
    switch (state_) {
      case State::size_line:
        used += take_line(rest, kLargestChunkLine, line);
        if (line) on_size_line(*line, body.size());
        break;
      case State::data: {
        const std::size_t take = std::min(remaining_, rest.size());
        body.append(rest.substr(0, take));
        used += take;
        remaining_ -= take;
        if (remaining_ == 0) state_ = State::data_end;
        break;
      }
      case State::data_end:
        // The limit of 2 admits only "\r\n" or "\n" after a chunk's data; anything longer or
        // nonempty is refused with 400.
        used += take_line(rest, 2, line);
        if (line) {
          if (!line->empty()) refuse(400);
          else state_ = State::size_line;
        }
        break;
      case State::trailer: {
        // Trailer lines are discarded, but all of them together, the final blank line included,
        // may use at most head_bytes.
        const std::size_t taken = take_line(rest, limits_.head_bytes - std::min(trailer_bytes_, limits_.head_bytes), line);
        trailer_bytes_ += taken;
        used += taken;
        if (line && line->empty()) state_ = State::done;
        break;
      }
      case State::done:
      case State::refused:
        break;
    }
  }
  return used;
}

}  // namespace corvane::host

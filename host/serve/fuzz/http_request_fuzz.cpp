// Any bytes as one connection's input: the head found a piece at a time must be the head found at
// once, and a body never passes its limit nor uses bytes it was not given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/serve/http_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane::host;
  if (size < 2) return 0;
  // The first byte sets how the bytes arrive, the second how small the limits are.
  const std::size_t piece = 1 + data[0] % 64;
  const HttpLimits limits{64 + std::size_t{data[1]} * 64, 1 + std::size_t{data[1]} % 16, std::size_t{data[1]} * 97};
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  std::size_t end = std::string_view::npos;
  std::size_t scanned = 0;
  for (std::size_t arrived = 0; arrived < bytes.size() && end == std::string_view::npos;) {
    arrived = std::min(bytes.size(), arrived + piece);
    end = find_head_end(bytes.substr(0, arrived), scanned);
    scanned = arrived < 3 ? 0 : arrived - 3;
  }
  if (end != find_head_end(bytes)) std::abort();
  if (end == std::string_view::npos) return 0;

  const HeadParse parsed = parse_request_head(bytes.substr(0, end), limits);
  if (parsed.head.has_value() == (parsed.refusal != 0)) std::abort();
  if (!parsed.head) return 0;
  (void)parsed.head->query_value("token");
  (void)parsed.head->path();
  if (parsed.head->content_length > limits.body_bytes) std::abort();

  ChunkedBody chunked(limits);
  std::string body;
  std::string_view rest = bytes.substr(end);
  while (!rest.empty() && !chunked.done() && chunked.refusal() == 0) {
    const std::string_view part = rest.substr(0, piece);
    const std::size_t used = chunked.feed(part, body);
    if (used > part.size() || (used == 0 && !chunked.done() && chunked.refusal() == 0)) std::abort();
    rest.remove_prefix(used);
  }
  if (body.size() > limits.body_bytes) std::abort();
  return 0;
}

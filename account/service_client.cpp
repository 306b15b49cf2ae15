#include "account/service_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>

#include "account/service_base.h"

namespace corvane::account {
namespace {

struct EasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Received {
  CURL* curl = nullptr;
  const HttpRequest* request = nullptr;
  bool started = false;
  std::string body;
  std::size_t cap = 0;
  bool over_cap = false;
  std::optional<std::string> content_type;
  std::optional<std::string> retry_after;
};

std::size_t take_body(char* data, std::size_t size, std::size_t count, void* target) {
  auto& received = *static_cast<Received*>(target);
  const std::size_t length = size * count;
  if (received.body.size() + length > received.cap) {
    received.over_cap = true;
    return 0;  // stops the transfer
  }
  if (!received.started && received.request->on_body_start) {
    curl_off_t announced = -1;
    curl_easy_getinfo(received.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    received.request->on_body_start(announced >= 0 ? std::optional<std::uint64_t>(announced) : std::nullopt);
  }
  received.started = true;
  received.body.append(data, length);
  if (received.request->on_body_piece) received.request->on_body_piece(length);
  return length;
}

bool header_named(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  return std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

std::string header_value(std::string_view line, std::size_t name_length) {
  std::string_view value = line.substr(name_length + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' || value.back() == '\t'))
    value.remove_suffix(1);
  return std::string(value);
}

std::size_t take_header(char* data, std::size_t size, std::size_t count, void* target) {
  auto& received = *static_cast<Received*>(target);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {  // a new answer's headers begin (after a 100 Continue)
    received.content_type.reset();
    received.retry_after.reset();
  } else if (header_named(line, "content-type")) {
    received.content_type = header_value(line, 12);
  } else if (header_named(line, "retry-after")) {
    received.retry_after = header_value(line, 11);
  }
  return size * count;
}

void initialise_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

ServiceClient::ServiceClient(ClientSettings settings) : settings_(std::move(settings)) { initialise_curl_once(); }

std::string ServiceClient::user_agent() const { return "Corvane-Desktop/" + settings_.version + " (Linux)"; }

HttpOutcome ServiceClient::send(const HttpRequest& request) const {
  const commands::CommandError unreachable{"network", "Can't reach Corvane. Check your internet connection."};
  const auto address = service_address(settings_.base, request.path);
  std::unique_ptr<CURL, EasyCleanup> handle(curl_easy_init());
  if (!address || !handle) return unreachable;
  CURL* curl = handle.get();

  std::unique_ptr<curl_slist, ListCleanup> headers;
  const auto add_header = [&headers](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown != nullptr) {
      (void)headers.release();
      headers.reset(grown);
    }
  };
  add_header("x-corvane-client: desktop/" + settings_.version);
  if (request.bearer) add_header("Authorization: Bearer " + *request.bearer);
  add_header("Expect:");  // no 100-continue round trip for larger bodies

  Received received;
  received.curl = curl;
  received.request = &request;
  received.cap = request.answer_cap.value_or(settings_.answer_cap);
  const std::string agent = user_agent();
  const auto limit = std::min(settings_.request_limit, request.time_limit.value_or(settings_.request_limit));

  curl_easy_setopt(curl, CURLOPT_URL, address->c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connect_limit.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(received.cap));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, take_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &received);
  if (request.method == "POST") {
    const std::string_view body = request.body ? std::string_view(*request.body) : std::string_view("");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // "Content-Type:" with nothing after it keeps curl from sending its own form type.
    add_header(request.content_type ? "Content-Type: " + *request.content_type : std::string("Content-Type:"));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (received.over_cap || code == CURLE_FILESIZE_EXCEEDED)
    return commands::CommandError{"server", "The answer is too large.", static_cast<int>(status)};
  if (code == CURLE_OPERATION_TIMEDOUT)
    return commands::CommandError{"network", "The server took too long to answer. Check your connection and try again."};
  if (code != CURLE_OK) return unreachable;
  return HttpAnswer{static_cast<int>(status), std::move(received.body), std::move(received.content_type),
                    std::move(received.retry_after)};
}

}  // namespace corvane::account

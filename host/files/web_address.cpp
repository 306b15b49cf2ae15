#include "host/files/web_address.h"

#include <curl/curl.h>

#include <memory>
#include <optional>

#include "host/files/path_rules.h"

namespace corvane::host {
namespace {

struct UrlHandle {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlHandle>;

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

struct Origin {
  std::optional<std::string> scheme, host, port;
  bool operator==(const Origin& other) const {
    const auto same = [](const std::optional<std::string>& a, const std::optional<std::string>& b) {
      return a && b && equal_ignoring_ascii_case(*a, *b);
    };
    return same(scheme, other.scheme) && same(host, other.host) && same(port, other.port);
  }
};

Origin origin_of(CURLU* url) {
  return {part(url, CURLUPART_SCHEME), part(url, CURLUPART_HOST), part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

}  // namespace

std::variant<std::string, commands::CommandError> own_page_address(std::string_view base, std::string_view url) {
  const commands::CommandError unknown{"invalid", "Unknown page."};
  const commands::CommandError not_ours{"invalid", "Corvane opens its own pages only."};
  Url base_url(curl_url());
  Url address(curl_url());
  if (!base_url || !address) return unknown;
  const std::string base_text(base);
  const bool has_base = !base_text.empty() && curl_url_set(base_url.get(), CURLUPART_URL, base_text.c_str(), 0) == CURLUE_OK;
  // Setting a second address on a handle resolves it against the first.
  if (has_base && curl_url_set(address.get(), CURLUPART_URL, base_text.c_str(), 0) != CURLUE_OK) return unknown;
  if (curl_url_set(address.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return unknown;

  if (!has_base || part(address.get(), CURLUPART_USER) || part(address.get(), CURLUPART_PASSWORD) ||
      !(origin_of(address.get()) == origin_of(base_url.get())))
    return not_ours;
  // Judged as the server will read it: decoded and in any letter case.
  const auto decoded_path = part(address.get(), CURLUPART_PATH, CURLU_URLDECODE);
  if (!decoded_path) return unknown;
  const std::string path = ascii_lower(*decoded_path);
  if (path.starts_with("/api/") || path == "/api") return not_ours;
  auto written = part(address.get(), CURLUPART_URL);
  if (!written) return unknown;
  return *written;
}

}  // namespace corvane::host

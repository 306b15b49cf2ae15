#include "account/service_base.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace corvane::account {
namespace {

struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlCleanup>;

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

Url parse(std::string_view address) {
  Url url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(), 0) != CURLUE_OK) return nullptr;
  return url;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

}  // namespace

std::optional<std::string> base_address_problem(std::string_view base, LoopbackHttp loopback) {
  const Url url = parse(base);
  if (!url) return "CORVANE_API_BASE must be a URL";
  const auto scheme = part(url.get(), CURLUPART_SCHEME);
  const auto host = part(url.get(), CURLUPART_HOST);
  const bool credentials = part(url.get(), CURLUPART_USER) || part(url.get(), CURLUPART_PASSWORD);
  const bool https = scheme && lower(*scheme) == "https" && host && !host->empty();
  const bool test_loopback =
      loopback == LoopbackHttp::accepted && scheme && lower(*scheme) == "http" && host && *host == "127.0.0.1";
  if (credentials || !(https || test_loopback))
    return "CORVANE_API_BASE must be https (http only to 127.0.0.1 in test builds)";
  return std::nullopt;
}

std::optional<std::string> service_address(std::string_view base, std::string_view path) {
  Url url = parse(base);
  // Setting a second address on a handle resolves it against the first.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(path).c_str(), 0) != CURLUE_OK) return std::nullopt;
  return part(url.get(), CURLUPART_URL);
}

std::optional<Origin> origin_of(std::string_view address) {
  const Url url = parse(address);
  if (!url) return std::nullopt;
  auto scheme = part(url.get(), CURLUPART_SCHEME);
  auto host = part(url.get(), CURLUPART_HOST);
  auto port = part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || host->empty() || !port) return std::nullopt;
  return Origin{lower(*scheme), lower(*host), *port};
}

}  // namespace corvane::account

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

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form decoding of one query component: "+" is a space, "%XY" a byte; a broken escape stays as is.
std::string form_decode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

}  // namespace

std::optional<std::string> query_value(std::string_view query, std::string_view name) {
  std::optional<std::string> found;
  while (!query.empty()) {
    const std::string_view pair = query.substr(0, query.find('&'));
    query.remove_prefix(std::min(query.size(), pair.size() + 1));
    const auto equals = pair.find('=');
    if (form_decode(pair.substr(0, equals)) != name) continue;
    found = equals == std::string_view::npos ? std::string() : form_decode(pair.substr(equals + 1));
  }
  return found;
}

std::optional<AddressParts> address_parts(std::string_view address) {
  const Url url = parse(address);
  if (!url) return std::nullopt;
  auto written = part(url.get(), CURLUPART_URL);
  if (!written) return std::nullopt;
  AddressParts parts;
  parts.origin.scheme = lower(part(url.get(), CURLUPART_SCHEME).value_or(""));
  parts.origin.host = lower(part(url.get(), CURLUPART_HOST).value_or(""));
  parts.origin.port = part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("");
  parts.has_credentials = part(url.get(), CURLUPART_USER) || part(url.get(), CURLUPART_PASSWORD);
  parts.path = part(url.get(), CURLUPART_PATH).value_or("/");
  parts.decoded_path = part(url.get(), CURLUPART_PATH, CURLU_URLDECODE);
  parts.query = part(url.get(), CURLUPART_QUERY);
  parts.written = std::move(*written);
  return parts;
}

std::optional<std::string> base_address_problem(std::string_view base, LoopbackHttp loopback) {
  const auto parts = address_parts(base);
  if (!parts) return "CORVANE_API_BASE must be a URL";
  const Origin& origin = parts->origin;
  const bool https = origin.scheme == "https" && !origin.host.empty();
  const bool test_loopback = loopback == LoopbackHttp::accepted && origin.scheme == "http" && origin.host == "127.0.0.1";
  if (parts->has_credentials || !(https || test_loopback))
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
  auto parts = address_parts(address);
  if (!parts || parts->origin.host.empty() || parts->origin.port.empty()) return std::nullopt;
  return std::move(parts->origin);
}

}  // namespace corvane::account

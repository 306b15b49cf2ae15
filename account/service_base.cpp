#include "account/service_base.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace corvane::account {
namespace {

// The schemes an address may have, with the port each implies. Any other scheme does not parse.
struct SchemePort {
  std::string_view scheme, port;
};
constexpr std::array<SchemePort, 6> kSchemes{{
    {"http", "80"}, {"https", "443"}, {"ws", "80"}, {"wss", "443"}, {"ftp", "21"}, {"file", ""}}};

// An absolute address split into its parts, as written except where noted.
struct Url {
  std::string scheme;  // lower-cased
  std::optional<std::string> userinfo;
  std::string host;
  std::optional<std::string> port;  // digits, without leading zeros
  std::string path;                 // dot segments removed, bytes above 127 escaped; "/" at least
  std::optional<std::string> query, fragment;
};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The scheme before the first ":" ("" when the text does not start with one), as written.
std::string_view scheme_part(std::string_view address) {
  const auto colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(address[0])) return {};
  const std::string_view scheme = address.substr(0, colon);
  const bool valid = std::all_of(scheme.begin(), scheme.end(),
                                 [](char c) { return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.'; });
  return valid ? scheme : std::string_view{};
}

// Control characters, spaces and DEL never appear in an address.
bool has_junk(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
}

// Bytes above 127 as lower-case %xx escapes; everything else as written.
std::string escape_high_bytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// "." and ".." segments resolved away; a ".." above the root stays at the root.
std::string without_dot_segments(std::string_view path) {
  std::vector<std::string_view> kept;
  bool ends_in_folder = false;
  std::size_t at = 1;  // after the leading "/"
  while (at <= path.size()) {
    const auto slash = std::min(path.find('/', at), path.size());
    const std::string_view segment = path.substr(at, slash - at);
    ends_in_folder = segment == "." || segment == "..";
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (segment != ".") {
      kept.push_back(segment);
    }
    at = slash + 1;
  }
  std::string out;
  for (const std::string_view segment : kept) {
    out += '/';
    out += segment;
  }
  if (out.empty() || ends_in_folder) out += '/';
  return out;
}

bool valid_host(std::string_view host) {
  if (host.starts_with('[')) {
    // An IPv6 literal: hexadecimal digits, colons and dots (an embedded IPv4 address).
    return host.size() > 2 && host.ends_with(']') &&
           std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
             return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
           });
  }
  return std::all_of(host.begin(), host.end(),
                     [](char c) { return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_'; });
}

// The port's digits without leading zeros; nothing when it is not a number from 0 to 65535.
std::optional<std::string> read_port(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text.size() > 5 || error != std::errc{} || end != text.data() + text.size() || value > 65535)
    return std::nullopt;
  return std::to_string(value);
}

// User name and password: unreserved characters, sub-delimiters, escapes and the ":" between them.
bool valid_userinfo(std::string_view userinfo) {
  constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:%";
  return std::all_of(userinfo.begin(), userinfo.end(),
                     [&](char c) { return is_alpha(c) || is_digit(c) || kAllowed.find(c) != std::string_view::npos; });
}

bool read_authority(std::string_view authority, Url& url) {
  const auto at = authority.rfind('@');
  if (at != std::string_view::npos) {
    url.userinfo = std::string(authority.substr(0, at));
    if (!valid_userinfo(*url.userinfo)) return false;
    authority.remove_prefix(at + 1);
  }
  // The port follows the last ":" that is outside an IPv6 literal.
  const auto colon = authority.rfind(':');
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    url.port = read_port(authority.substr(colon + 1));
    if (!url.port) return false;
    authority = authority.substr(0, colon);
  }
  url.host = std::string(authority);
  if (!valid_host(url.host)) return false;
  return url.scheme == "file" ? url.host.empty() || url.host == "localhost" : !url.host.empty();
}

// Strict: a scheme of kSchemes, "//", a host (none only for file), an optional port, then path,
// query and fragment without spaces or control characters.
std::optional<Url> parse(std::string_view address) {
  const std::string_view scheme = scheme_part(address);
  if (scheme.empty() || has_junk(address)) return std::nullopt;
  Url url;
  url.scheme = lower(std::string(scheme));
  if (std::none_of(kSchemes.begin(), kSchemes.end(), [&](const SchemePort& s) { return s.scheme == url.scheme; }))
    return std::nullopt;
  std::string_view rest = address.substr(scheme.size() + 1);
  if (!rest.starts_with("//")) return std::nullopt;
  rest.remove_prefix(2);
  const auto authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  if (!read_authority(rest.substr(0, authority_end), url)) return std::nullopt;
  rest.remove_prefix(authority_end);
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = escape_high_bytes(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    url.query = escape_high_bytes(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  url.path = without_dot_segments(escape_high_bytes(rest.empty() ? "/" : rest));
  return url;
}

std::string written(const Url& url) {
  std::string out = url.scheme + "://";
  if (url.userinfo) out += *url.userinfo + "@";
  out += url.host;
  if (url.port) out += ":" + *url.port;
  out += url.path;
  if (url.query) out += "?" + *url.query;
  if (url.fragment) out += "#" + *url.fragment;
  return out;
}

std::string default_port(std::string_view scheme) {
  for (const SchemePort& s : kSchemes)
    if (s.scheme == scheme) return std::string(s.port);
  return {};
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XY" as the byte it escapes, and in a form "+" as a space; a broken escape stays as is.
std::string decode(std::string_view text, bool form) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (form && text[i] == '+') {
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

// A path percent-decoded; nothing when that yields a control character (a NUL among them).
std::optional<std::string> percent_decoded(std::string_view path) {
  std::string decoded = decode(path, false);
  if (std::any_of(decoded.begin(), decoded.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
    return std::nullopt;
  return decoded;
}

}  // namespace

std::optional<std::string> query_value(std::string_view query, std::string_view name) {
  std::optional<std::string> found;
  while (!query.empty()) {
    const std::string_view pair = query.substr(0, query.find('&'));
    query.remove_prefix(std::min(query.size(), pair.size() + 1));
    const auto equals = pair.find('=');
    if (decode(pair.substr(0, equals), true) != name) continue;
    found = equals == std::string_view::npos ? std::string() : decode(pair.substr(equals + 1), true);
  }
  return found;
}

std::optional<AddressParts> address_parts(std::string_view address) {
  const std::optional<Url> url = parse(address);
  if (!url) return std::nullopt;
  AddressParts parts;
  parts.origin.scheme = url->scheme;
  parts.origin.host = lower(url->host);
  parts.origin.port = url->port.value_or(default_port(url->scheme));
  parts.has_credentials = url->userinfo.has_value();
  parts.path = url->path;
  parts.decoded_path = percent_decoded(url->path);
  parts.query = url->query;
  parts.written = written(*url);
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
  const std::optional<Url> url = parse(base);
  if (!url) return std::nullopt;
  if (!scheme_part(path).empty()) {
    const auto absolute = parse(path);
    return absolute ? std::optional(written(*absolute)) : std::nullopt;
  }
  // Resolved as a browser resolves a link on the base page.
  std::string target = url->scheme + ":";
  if (path.starts_with("//")) {
    target += path;
  } else {
    target += "//" + (url->userinfo ? *url->userinfo + "@" : "") + url->host + (url->port ? ":" + *url->port : "");
    if (path.starts_with('/')) {
      target += path;
    } else if (path.empty() || path.starts_with('?') || path.starts_with('#')) {
      const bool same_query = !path.starts_with('?') && url->query;
      target += url->path + (same_query ? "?" + *url->query : "") + std::string(path);
    } else {
      target += url->path.substr(0, url->path.rfind('/') + 1) + std::string(path);
    }
  }
  const auto resolved = parse(target);
  return resolved ? std::optional(written(*resolved)) : std::nullopt;
}

std::optional<Origin> origin_of(std::string_view address) {
  auto parts = address_parts(address);
  if (!parts || parts->origin.host.empty() || parts->origin.port.empty()) return std::nullopt;
  return std::move(parts->origin);
}

}  // namespace corvane::account

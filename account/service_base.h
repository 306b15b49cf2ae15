#pragma once
// The web service's base address and the addresses of its paths.
#include <optional>
#include <string>
#include <string_view>

namespace corvane::account {

// Whether plain http to 127.0.0.1 is accepted as a base address: only test builds compile it in.
enum class LoopbackHttp { refused, accepted };

// The start-up message for a base address that cannot be used, or nothing when it is usable:
// "CORVANE_API_BASE must be a URL" or "CORVANE_API_BASE must be https (http only to 127.0.0.1 in
// test builds)".
std::optional<std::string> base_address_problem(std::string_view base, LoopbackHttp loopback);

// `path` (starting with "/") resolved against the base address; nothing when it does not resolve.
std::optional<std::string> service_address(std::string_view base, std::string_view path);

// Scheme, host and port of an address (the port filled in from the scheme), lower-cased.
struct Origin {
  std::string scheme, host, port;
  bool operator==(const Origin&) const = default;
};

// An absolute address as the URL parser reads it: the one reading every rule about addresses uses.
struct AddressParts {
  Origin origin;  // the host empty when the address has none (file:///x)
  bool has_credentials = false;              // a user name or a password
  std::string path;                          // as written; "/" for an empty path
  std::optional<std::string> decoded_path;   // percent-decoded; nothing when it does not decode
  std::optional<std::string> query;          // without the "?"
  std::string written;                       // the whole address as the parser writes it out again
};
// Nothing when the address does not parse.
std::optional<AddressParts> address_parts(std::string_view address);

// The origin of an address with a host; nothing when it does not parse or has no host.
std::optional<Origin> origin_of(std::string_view address);

// The value of the last `name` parameter of a query ("a=1&b=2"), form-decoded; nothing when absent.
std::optional<std::string> query_value(std::string_view query, std::string_view name);

}  // namespace corvane::account

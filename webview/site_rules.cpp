/*
 * Decides, relative to the site's base address, whether the embedded web view may load an address,
 * should open it in the external browser, or must block it, and builds site addresses from paths.
 * Parsing is left to account::address_parts, origin_of and service_address; the code here compares
 * schemes, origins and paths. classify_address feeds is_sign_in_page and decide_navigation, and
 * site_address both builds addresses and vets the next parameter for sign_in_target. The hand-off
 * helpers recognise the local editor page and produce the script that passes it a document.
 */
#include "webview/site_rules.h"

#include <algorithm>
#include <cmath>

#include "account/service_base.h"
#include "studio/document/json.h"
#include "studio/document/model/text_util.h"

namespace corvane::webview {
namespace {

// Paths longer than 512 bytes are refused by site_address.
constexpr std::size_t kLongestSitePath = 512;

std::optional<std::string> query_of(std::string_view address) {
  auto parts = account::address_parts(address);
  return parts ? std::move(parts->query) : std::nullopt;
}

// Code points below 32 and from 127 to 159 (the latter are C2 80..C2 9F in UTF-8).
bool has_control_character(std::string_view text) {
  // Example: "é" (C3 A9) passes, while C2 85 is flagged. A C2 as the very last byte is not
  // flagged.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 32 || byte == 127) return true;
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

std::string lower(std::string_view text) {
  // Changes ASCII letters only; bytes of 128 and above pass through, so UTF-8 text is left intact.
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return out;
}

bool is_api_path(std::string_view path) {
  const std::string lowered = lower(path);
  // "/API/x" and "/api" match; "/apis" does not.
  return lowered == "/api" || lowered.starts_with("/api/");
}

// The scheme of an address ("https", "mailto"), lower-cased; empty when it has none.
std::string scheme_of(std::string_view address) {
  const auto colon = address.find(':');
  // A leading colon, or no colon at all, means no scheme.
  if (colon == std::string_view::npos || colon == 0) return {};
  const std::string_view scheme = address.substr(0, colon);
  const bool valid = std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
  // The first character must be a letter: "1x:y" has no scheme.
  return valid && std::isalpha(static_cast<unsigned char>(scheme.front())) ? lower(scheme) : std::string();
}

bool same_origin(std::string_view base, std::string_view address) {
  const auto ours = account::origin_of(base);
  const auto theirs = account::origin_of(address);
  // An address that does not parse is never the same origin.
  return ours && theirs && *ours == *theirs;
}

}  // namespace

std::optional<std::string> site_address(std::string_view base, std::string_view path) {
  // Refuses relative paths, "//host" paths that would name another host, and overlong paths.
  if (!path.starts_with('/') || path.starts_with("//") || path.size() > kLongestSitePath) return std::nullopt;
  // This check is case-sensitive and runs before dot segments are resolved; is_api_path repeats
  // it, lower-cased, on the resolved address.
  if (path.starts_with("/api/") || path.find('\\') != std::string_view::npos || has_control_character(path))
    return std::nullopt;
  auto address = account::service_address(base, path);
  // Dot segments are resolved by now: "/x/../api/..." must not reach the programming interface.
  if (!address || !same_origin(base, *address) || is_api_path(path_of(*address))) return std::nullopt;
  return address;
}

AddressClass classify_address(std::string_view base, std::string_view address) {
  const std::string scheme = scheme_of(address);
  // Only about:blank counts as the site's own; any other about: address is blocked.
  if (scheme == "about") return lower(address) == "about:blank" ? AddressClass::own : AddressClass::blocked;
  if (scheme == "blob")
    return same_origin(base, address.substr(5)) ? AddressClass::own : AddressClass::blocked;
  if (scheme == "mailto") return AddressClass::external;
  if (scheme != "https" && scheme != "http") return AddressClass::blocked;
  if (same_origin(base, address)) return AddressClass::own;
  const auto parts = account::address_parts(address);
  // Any other http or https address with a host opens outside; without a host it is blocked.
  return parts && !parts->origin.host.empty() ? AddressClass::external : AddressClass::blocked;
}

std::string path_of(std::string_view address) {
  const auto parts = account::address_parts(address);
  // An address that does not parse gives "/".
  return parts ? parts->path : "/";
}

std::string path_and_query(std::string_view address) {
  const auto parts = account::address_parts(address);
  if (!parts) return "/";
  return parts->query ? parts->path + "?" + *parts->query : parts->path;
}

std::optional<std::string> named_page(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kPages[] = {
      {"home", "/"}, {"help", "/help"}, {"terms", "/terms"}, {"privacy", "/privacy"}, {"account", "/account"}, {"signup", "/signup"}};
  for (const auto& [page, path] : kPages)
    if (page == name) return std::string(path);
  return std::nullopt;
}

Bounds clamp_bounds(Bounds bounds) {
  // Non-finite values take the minimum. Example: x = -5 becomes 0 and width = NaN becomes 1.
  const auto at_least = [](double value, double minimum) { return std::isfinite(value) ? std::max(value, minimum) : minimum; };
  return {at_least(bounds.x, 0), at_least(bounds.y, 0), at_least(bounds.width, 1), at_least(bounds.height, 1)};
}

bool is_sign_in_page(std::string_view base, std::string_view address) {
  // about:blank and blob addresses count as the site's own but are never sign-in pages.
  if (classify_address(base, address) != AddressClass::own || scheme_of(address) == "about" || scheme_of(address) == "blob")
    return false;
  const std::string path = path_of(address);
  return path == "/signin" || path == "/login";
}

Navigation decide_navigation(std::string_view base, std::string_view address, bool sign_in_due) {
  switch (classify_address(base, address)) {
    case AddressClass::external:
      return Navigation::open_in_browser;
    case AddressClass::blocked:
      return Navigation::cancel;
    case AddressClass::own:
      break;
  }
  if (scheme_of(address) == "about" || scheme_of(address) == "blob") return Navigation::proceed;
  if (path_of(address) == "/auth/signout") return Navigation::sign_out;
  // A sign-in page starts an automatic sign-in only when one is due; otherwise it just loads.
  if (is_sign_in_page(base, address)) return sign_in_due ? Navigation::automatic_sign_in : Navigation::proceed;
  return Navigation::proceed;
}

std::string sign_in_target(std::string_view base, std::string_view address) {
  const auto query = query_of(address);
  const auto next = query ? account::query_value(*query, "next") : std::nullopt;
  // next must pass site_address, so "/api/x", "//other" or a full address fall back to "/home".
  if (next && site_address(base, *next)) return *next;
  return "/home";
}

bool is_hand_off_page(std::string_view base, std::string_view address) {
  if (!same_origin(base, address) || path_of(address) != "/app/editor/local") return false;
  const auto query = query_of(address);
  return query && account::query_value(*query, "desktop-open") == "1";
}

std::string hand_off_script(std::string_view data, std::string_view name) {
  const auto encode = [](std::string_view text) {
    // The dump gives a quoted string literal that can go straight into the script; invalid UTF-8
    // is replaced instead of throwing.
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
  };
  // Calls corvaneDesktopOpen as soon as the page defines it, retrying every 100 ms up to 100
  // times, about ten seconds.
  return "(function(){var d=" + encode(data) + ",n=" + encode(name) +
         ",t=0;(function go(){if(typeof window.corvaneDesktopOpen==='function'){window.corvaneDesktopOpen(d,n)}"
         "else if(t++<100){setTimeout(go,100)}})()})()";
}

// Window titles are cut to their first 200 characters by model::first_characters.
std::string event_title(std::string_view title) { return std::string(model::first_characters(title, 200)); }

}  // namespace corvane::webview

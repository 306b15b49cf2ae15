#pragma once
// The website view's rules as pure functions: which site paths exist, which addresses are the
// service's own, what happens to a navigation, and the small texts the view is given.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::webview {

// The resolved address of a site path: starts with "/", at most 512 characters, not "//" or "/api/",
// no backslash and no control characters, and on the service's origin. Nothing otherwise.
std::optional<std::string> site_address(std::string_view base, std::string_view path);

enum class AddressClass { own, external, blocked };
// own: the service's origin, "about:blank", a "blob:" address of the service's origin;
// external: https elsewhere, http with a host, mailto; blocked: everything else.
AddressClass classify_address(std::string_view base, std::string_view address);

// The path and query of an address ("/app?x=1"); "/" when it has none.
std::string path_and_query(std::string_view address);
// The path alone, without query or fragment.
std::string path_of(std::string_view address);

// The site path of a page name of open_web ("home", "help", ...), or nothing.
std::optional<std::string> named_page(std::string_view name);

struct Bounds {
  double x = 0, y = 0, width = 1, height = 1;
};
// x and y at least 0, width and height at least 1; non-finite values count as their minimum.
Bounds clamp_bounds(Bounds bounds);

enum class Navigation { proceed, cancel, open_in_browser, sign_out, automatic_sign_in };

// The decision for a navigation the view starts. `sign_in_due` says whether the last automatic web
// sign-in was at least 60 seconds ago (or never).
Navigation decide_navigation(std::string_view base, std::string_view address, bool sign_in_due);

// Whether the address is the site's sign-in or login page.
bool is_sign_in_page(std::string_view base, std::string_view address);

// The `next` query parameter of a sign-in page when it is a valid site path, else "/home".
std::string sign_in_target(std::string_view base, std::string_view address);

inline constexpr std::int64_t kAutomaticSignInPauseMs = 60'000;

// The hand-off page ("/app/editor/local" with desktop-open=1) and the script that delivers a file to
// it: the page's corvaneDesktopOpen(data, name) is called as soon as it exists, for about ten
// seconds. Both texts are JSON-encoded into the script.
inline constexpr const char* kHandOffPath = "/app/editor/local?desktop-open=1";
bool is_hand_off_page(std::string_view base, std::string_view address);
std::string hand_off_script(std::string_view data, std::string_view name);

// The script that signs the site out in the view.
inline constexpr const char* kSiteSignOutScript =
    "fetch('/auth/signout',{method:'POST',credentials:'same-origin',redirect:'manual'}).catch(()=>{})";

// The title a "web-page" event carries: its first 200 characters.
std::string event_title(std::string_view title);

}  // namespace corvane::webview

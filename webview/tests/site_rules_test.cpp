// The website view's rules: site paths, address classes, navigation decisions and the hand-off
// script.
#include <gtest/gtest.h>

#include "studio/document/json.h"
#include "webview/site_rules.h"

namespace corvane::webview {
namespace {

const std::string kBase = "https://corvane.example";

TEST(SitePath, OnlyPagesOfTheServiceItself) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/home", "https://corvane.example/home"},
      {"/app?tab=2", "https://corvane.example/app?tab=2"},
      {"/", "https://corvane.example/"},
      {"/api/desktop/me", std::nullopt},
      {"//evil.example/x", std::nullopt},
      {"/a\\b", std::nullopt},
      {"home", std::nullopt},
      {"", std::nullopt},
      {"https://corvane.example/home", std::nullopt},
      {"/x/../api/desktop/me", std::nullopt},
      {"/API/desktop/me", std::nullopt},
      {"/a\tb", std::nullopt},
      {"/a\x7f", std::nullopt},
      {"/a\xc2\x85", std::nullopt},   // U+0085, a C1 control
      {"/caf\xc3\xa9", "https://corvane.example/caf%c3%a9"},
      {"/" + std::string(511, 'a'), kBase + "/" + std::string(511, 'a')},
      {"/" + std::string(512, 'a'), std::nullopt},
  };
  for (const auto& [path, address] : cases) EXPECT_EQ(site_address(kBase, path), address) << path;
}

TEST(AddressClass, OwnExternalOrBlocked) {
  const std::pair<const char*, AddressClass> cases[] = {
      {"https://corvane.example/app", AddressClass::own},
      {"https://CORVANE.example:443/app", AddressClass::own},
      {"about:blank", AddressClass::own},
      {"blob:https://corvane.example/5d1c", AddressClass::own},
      {"blob:https://other.example/5d1c", AddressClass::blocked},
      {"about:srcdoc", AddressClass::blocked},
      {"https://corvane.example:8443/app", AddressClass::external},
      {"http://corvane.example/app", AddressClass::external},
      {"https://other.example/", AddressClass::external},
      {"mailto:help@corvane.example", AddressClass::external},
      {"file:///etc/passwd", AddressClass::blocked},
      {"data:text/html,hi", AddressClass::blocked},
      {"javascript:alert(1)", AddressClass::blocked},
      {"corvane://app/index.html", AddressClass::blocked},
  };
  for (const auto& [address, expected] : cases) EXPECT_EQ(classify_address(kBase, address), expected) << address;
}

TEST(Navigation, DecisionsOfTheView) {
  struct Case {
    const char* address;
    bool sign_in_due;
    Navigation decision;
  };
  const Case cases[] = {
      {"https://corvane.example/app", true, Navigation::proceed},
      {"https://other.example/", true, Navigation::open_in_browser},
      {"file:///tmp/x", true, Navigation::cancel},
      {"https://corvane.example/auth/signout", true, Navigation::sign_out},
      {"https://corvane.example/signin?next=/app", true, Navigation::automatic_sign_in},
      {"https://corvane.example/login", true, Navigation::automatic_sign_in},
      {"https://corvane.example/signin?next=/app", false, Navigation::proceed},
      {"https://other.example/signin", true, Navigation::open_in_browser},
      {"about:blank", true, Navigation::proceed},
  };
  for (const auto& c : cases) EXPECT_EQ(decide_navigation(kBase, c.address, c.sign_in_due), c.decision) << c.address;
}

TEST(Navigation, TheSignInTargetIsTheNextSitePathOrHome) {
  EXPECT_EQ(sign_in_target(kBase, "https://corvane.example/signin?next=/app"), "/app");
  EXPECT_EQ(sign_in_target(kBase, "https://corvane.example/signin?next=%2Fapp%3Fx%3D1"), "/app?x=1");
  EXPECT_EQ(sign_in_target(kBase, "https://corvane.example/signin?next=//evil.example"), "/home");
  EXPECT_EQ(sign_in_target(kBase, "https://corvane.example/signin?next=/api/desktop/me"), "/home");
  EXPECT_EQ(sign_in_target(kBase, "https://corvane.example/signin"), "/home");
}

TEST(Bounds, ClampedToTheWindow) {
  const Bounds clamped = clamp_bounds({-5, 3, 0, -2});
  EXPECT_EQ(clamped.x, 0);
  EXPECT_EQ(clamped.y, 3);
  EXPECT_EQ(clamped.width, 1);
  EXPECT_EQ(clamped.height, 1);
  EXPECT_EQ(clamp_bounds({std::nan(""), 1, 1e300 * 1e10, 5}).width, 1);
}

TEST(HandOff, TheHandOffPageAndItsScript) {
  EXPECT_TRUE(is_hand_off_page(kBase, "https://corvane.example/app/editor/local?desktop-open=1"));
  EXPECT_TRUE(is_hand_off_page(kBase, "https://corvane.example/app/editor/local?a=b&desktop-open=1"));
  EXPECT_FALSE(is_hand_off_page(kBase, "https://corvane.example/app/editor/local?desktop-open=0"));
  EXPECT_FALSE(is_hand_off_page(kBase, "https://corvane.example/app/editor/local"));
  EXPECT_FALSE(is_hand_off_page(kBase, "https://other.example/app/editor/local?desktop-open=1"));

  EXPECT_EQ(hand_off_script("UEsDBA==", "box.crvp"),
            "(function(){var d=\"UEsDBA==\",n=\"box.crvp\",t=0;(function go(){if(typeof window.corvaneDesktopOpen==='function')"
            "{window.corvaneDesktopOpen(d,n)}else if(t++<100){setTimeout(go,100)}})()})()");
  // A file name is text from the disk: it must never end the string it is written into.
  const std::string script = hand_off_script("AA==", "a\",alert(1),\"b\\.crvp");
  EXPECT_NE(script.find(R"(n="a\",alert(1),\"b\\.crvp")"), std::string::npos) << script;
}

TEST(PageNames, TheSixPagesOfOpenWeb) {
  EXPECT_EQ(named_page("home"), "/");
  EXPECT_EQ(named_page("signup"), "/signup");
  EXPECT_EQ(named_page("Home"), std::nullopt);
  EXPECT_EQ(named_page("/help"), std::nullopt);
}

}  // namespace
}  // namespace corvane::webview

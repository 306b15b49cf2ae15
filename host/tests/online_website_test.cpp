// The website view of a build with a web service: web_* commands over a fake native view, the
// navigation rule as the view reports it, downloads and the file hand-off.
#include <gtest/gtest.h>

#include "host/online_services.h"
#include "host/tests/online_harness.h"
#include "studio/document/model/base64.h"

namespace corvane::host::testing {
namespace {

// Stands in for the GTK view: remembers what it was told to do.
class FakeWebView final : public webview::NativeWebView {
 public:
  // Always reports ready, so the controller never waits for a main window.
  bool main_window_ready() override { return true; }
  bool exists() override { return created; }
  // The creating address counts as the first navigation, so the tests' navigation counts include
  // it.
  bool create(const std::string& address, const webview::Bounds& bounds) override {
    created = true;
    shown = true;
    navigations.push_back(address);
    placed = bounds;
    return true;
  }
  bool navigate(const std::string& address) override {
    // Navigations can arrive from a background thread, so this and wait_for_navigation share the
    // lock.
    std::lock_guard lock(mutex);
    navigations.push_back(address);
    return true;
  }
  void place(const webview::Bounds& bounds) override { placed = bounds; }
  void show() override { shown = true; }
  void hide() override { shown = false; }
  bool run_script(const std::string& script) override {
    scripts.push_back(script);
    return true;
  }
  bool reload() override { return true; }
  // Reports whatever the test put in current, standing for the page the view is on.
  std::optional<std::string> address() override { return current; }

  // The n-th navigation (1-based), waiting for a background one to arrive.
  std::string wait_for_navigation(std::size_t n) {
    // Polls up to 1000 times at 10 ms intervals, about ten seconds. On timeout it returns an empty
    // string, so the caller's check fails instead of hanging.
    for (int tries = 0; tries < 1000; ++tries) {
      {
        std::lock_guard lock(mutex);
        // The lookup uses n - 1 because n counts from 1.
        if (navigations.size() >= n) return navigations[n - 1];
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

  std::mutex mutex;
  bool created = false;
  bool shown = false;
  webview::Bounds placed;
  std::vector<std::string> navigations;
  std::vector<std::string> scripts;
  // Empty until a test sets it, so address() then reports no page.
  std::optional<std::string> current;
};

// The zero width is there so the open tests can see it raised to 1.
const Json kBounds{{"x", 10}, {"y", 20}, {"width", 0}, {"height", 300}};

class OnlineWebsite : public ::testing::Test {
 protected:
  // The fake view is attached before any command runs, so web_open creates and drives it.
  OnlineWebsite() { website().attach(&view); }
  webview::WebsiteController& website() { return online.host->state().online->website; }
  // Collects the harness's emitted events with the given name, in emission order.
  std::vector<EmittedEvent> events_named(const std::string& name) {
    std::vector<EmittedEvent> found;
    for (auto& event : online.views.events())
      if (event.event == name) found.push_back(event);
    return found;
  }

  TemporaryFolder root;
  // Declared after root, so the temporary folder exists before the harness is built on it.
  OnlineHarness online{root.path()};
  FakeWebView view;
};

TEST_F(OnlineWebsite, OnlyValidSitePathsOpen) {
  // Refused forms: an API path, a path starting with two slashes, one with a backslash, and one
  // without a leading slash. Each gets the same error, and no view is ever created.
  for (const char* path : {"/api/desktop/me", "//evil", "/a\\b", "home"})
    EXPECT_EQ(online.error("web_open", Json{{"path", path}, {"bounds", kBounds}}), error_json("invalid", "Unknown page.")) << path;
  EXPECT_FALSE(view.created);
}

TEST_F(OnlineWebsite, TheFirstOpenShowsHomeSignedInAndLaterOnesOnlyShowIt) {
  ASSERT_TRUE(online.sign_in().contains("ok"));
  // A null path means home. With a session, the first navigation goes through /auth/desktop with a
  // ticket and next set to the encoded "/home".
  EXPECT_EQ(online.ok("web_open", Json{{"path", nullptr}, {"bounds", kBounds}}), Json(nullptr));
  ASSERT_EQ(view.navigations.size(), 1u);
  EXPECT_TRUE(view.navigations[0].starts_with(online.service.base() + "/auth/desktop?ticket=")) << view.navigations[0];
  EXPECT_NE(view.navigations[0].find("next=%2Fhome"), std::string::npos) << view.navigations[0];
  EXPECT_EQ(view.placed.width, 1);  // clamped

  EXPECT_EQ(online.ok("web_hide"), Json(nullptr));
  EXPECT_FALSE(view.shown);
  // Once the view exists, opening only shows it again, with no second navigation.
  EXPECT_EQ(online.ok("web_open", Json{{"path", nullptr}, {"bounds", kBounds}}), Json(nullptr));
  EXPECT_TRUE(view.shown);
  EXPECT_EQ(view.navigations.size(), 1u);  // not reloaded
}

TEST_F(OnlineWebsite, WithoutASessionThePlainPageOpens) {
  EXPECT_EQ(online.ok("web_open", Json{{"path", "/app"}, {"bounds", kBounds}}), Json(nullptr));
  // Without a session, the address is the service base plus the path, with no ticket.
  EXPECT_EQ(view.navigations, std::vector<std::string>{online.service.base() + "/app"});
}

TEST_F(OnlineWebsite, ActionsNeedAViewAndAKnownName) {
  // The action name is checked before the view: "print" is refused as invalid even with no view
  // open, while "back" then gets not_found.
  EXPECT_EQ(online.error("web_action", Json{{"action", "back"}}), error_json("not_found", "The website view is not open."));
  EXPECT_EQ(online.error("web_action", Json{{"action", "print"}}), error_json("invalid", "Unknown action."));
  online.ok("web_open", Json{{"path", "/app"}, {"bounds", kBounds}});
  EXPECT_EQ(online.ok("web_action", Json{{"action", "back"}}), Json(nullptr));
  // "back" is carried out as a script run in the page.
  EXPECT_EQ(view.scripts.back(), "history.back()");
  // "browser" hands over only the view's current address. about:blank is refused, and a site
  // address goes to the opener unchanged, query included.
  view.current = "about:blank";
  EXPECT_EQ(online.error("web_action", Json{{"action", "browser"}}), error_json("invalid", "This page cannot be opened in the browser."));
  view.current = online.service.base() + "/app?x=1";
  EXPECT_EQ(online.ok("web_action", Json{{"action", "browser"}}), Json(nullptr));
  EXPECT_EQ(online.opener.opened().back(), online.service.base() + "/app?x=1");
}

TEST_F(OnlineWebsite, OpenWebKnowsSixPages) {
  // open_web goes to the system opener, not the view.
  EXPECT_EQ(online.ok("open_web", Json{{"page", "help"}}), Json(nullptr));
  EXPECT_EQ(online.opener.opened().back(), online.service.base() + "/help");
  EXPECT_EQ(online.error("open_web", Json{{"page", "admin"}}), error_json("invalid", "Unknown page."));
}

TEST_F(OnlineWebsite, ForeignLinksGoToTheBrowserAndTheSiteSignOutSignsTheAppOut) {
  // A foreign https link is refused in the view and handed to the opener.
  EXPECT_FALSE(website().allow_navigation("https://other.example/page"));
  EXPECT_EQ(online.opener.opened().back(), "https://other.example/page");
  EXPECT_FALSE(website().allow_navigation("file:///etc/passwd"));
  // The site's sign-out address is refused in the view and emits exactly one web-sign-out event,
  // so the app can sign out too.
  EXPECT_FALSE(website().allow_navigation(online.service.base() + "/auth/signout"));
  EXPECT_EQ(events_named("web-sign-out").size(), 1u);
  EXPECT_TRUE(website().allow_navigation(online.service.base() + "/app"));
}

TEST_F(OnlineWebsite, TheSiteSignInPageSignsTheViewInOnceAMinute) {
  ASSERT_TRUE(online.sign_in().contains("ok"));
  // Opening with a session records the time of the automatic sign-in.
  online.ok("web_open", Json{{"path", "/app"}, {"bounds", kBounds}});  // records an automatic sign-in now
  const std::string signin = online.service.base() + "/signin?next=%2Fapp";
  // Within a minute of that sign-in, the site's own sign-in page is allowed.
  EXPECT_TRUE(website().allow_navigation(signin));  // within the minute: the site's own page shows
  online.ok("sign_out");                            // forgets the time
  ASSERT_TRUE(online.sign_in().contains("ok"));
  // Once sign_out has cleared the time and a new sign-in has happened, the page is refused. A
  // ticket navigation back to /app is started in the background instead; it is navigation 2, after
  // the one from web_open.
  EXPECT_FALSE(website().allow_navigation(signin));
  const std::string signed_in = view.wait_for_navigation(2);  // the web session runs in the background
  EXPECT_NE(signed_in.find("/auth/desktop?ticket="), std::string::npos) << signed_in;
  EXPECT_NE(signed_in.find("next=%2Fapp"), std::string::npos) << signed_in;
}

TEST_F(OnlineWebsite, PageEventsCarryThePathAndTheTitle) {
  // Both calls emit web-page with the path and query relative to the service base. While loading,
  // the title is null.
  website().load_started(online.service.base() + "/app?x=1");
  website().title_changed(online.service.base() + "/app?x=1", std::string(250, 't'));
  const auto pages = events_named("web-page");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].payload, (Json{{"path", "/app?x=1"}, {"title", nullptr}, {"loading", true}}));
  // A 250-character title is cut to 200.
  EXPECT_EQ(pages[1].payload, (Json{{"path", "/app?x=1"}, {"title", std::string(200, 't')}, {"loading", false}}));
}

TEST_F(OnlineWebsite, DownloadsGoToTheExportFolderUnderFreeNames) {
  const fs::path exports = root.path() / "exports";
  fs::create_directories(exports);
  // Downloads land in the export folder taken from the prefs.
  online.host->state().prefs.with([&](PrefsSlot& slot) { slot.prefs.exportDir = exports.string(); });
  const std::string own = online.service.base() + "/files/a.svg";
  const auto first = website().download_requested(1, own, "/tmp/a.svg");
  // While the first download still holds "a.svg", the second gets the next free name, "a (2).svg".
  const auto second = website().download_requested(2, own, "/tmp/a.svg");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, exports / "a.svg");
  EXPECT_EQ(*second, exports / "a (2).svg");
  // The events follow the order of finishing, not of starting.
  website().download_finished(2, std::nullopt, true);
  website().download_finished(1, std::nullopt, false);
  const auto reported = events_named("web-download");
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].payload, (Json{{"ok", true}, {"path", (exports / "a (2).svg").string()}, {"name", "a (2).svg"}, {"blocked", false}}));
  // A failed download reports nulls, and its file is removed.
  EXPECT_EQ(reported[1].payload, (Json{{"ok", false}, {"path", nullptr}, {"name", nullptr}, {"blocked", false}}));
  EXPECT_FALSE(fs::exists(exports / "a.svg"));  // the failed one gave its name back
  // reveal_file accepts the path of the finished download.
  EXPECT_EQ(online.ok("reveal_file", Json{{"path", (exports / "a (2).svg").string()}}), Json(nullptr));
}

TEST_F(OnlineWebsite, ProgramsAndForeignDownloadsAreBlocked) {
  const fs::path exports = root.path() / "exports";
  fs::create_directories(exports);
  online.host->state().prefs.with([&](PrefsSlot& slot) { slot.prefs.exportDir = exports.string(); });
  // A program file from the site and any file from a foreign origin are refused at once. A blob:
  // address on the site's own origin is accepted.
  EXPECT_FALSE(website().download_requested(1, online.service.base() + "/files/tool.exe", "/tmp/tool.exe"));
  EXPECT_FALSE(website().download_requested(2, "https://other.example/a.svg", "/tmp/a.svg"));
  EXPECT_TRUE(website().download_requested(3, "blob:" + online.service.base() + "/9f2", "/tmp/b.svg"));
  const Json blocked{{"ok", false}, {"path", nullptr}, {"name", nullptr}, {"blocked", true}};
  const auto reported = events_named("web-download");
  // Only the two refusals report, at once, each with blocked set. The accepted one has not
  // finished, so it sends no event.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].payload, blocked);
  EXPECT_EQ(reported[1].payload, blocked);
  EXPECT_FALSE(fs::exists(exports / "tool.exe"));
}

TEST_F(OnlineWebsite, TheHandOffDeliversTheLatestFileOnce) {
  const fs::path first = root.path() / "first.crvp", second = root.path() / "second.crvp";
  write_file(first, R"({"a":1})");
  write_file(second, R"({"b":2})");
  // Only paths listed in session_files may be handed to the site. Any other path gets not_found.
  EXPECT_EQ(online.error("web_open_file", Json{{"path", first.string()}}), error_json("not_found", "Open that file with File > Open."));
  online.host->state().session_files.with([&](std::set<std::string>& files) {
    files.insert(first.string());
    files.insert(second.string());
  });
  // Both calls return the same editor page. The later file replaces the earlier one as the one
  // waiting.
  EXPECT_EQ(online.ok("web_open_file", Json{{"path", first.string()}}), "/app/editor/local?desktop-open=1");
  EXPECT_EQ(online.ok("web_open_file", Json{{"path", second.string()}}), "/app/editor/local?desktop-open=1");
  online.ok("web_open", Json{{"path", "/app/editor/local?desktop-open=1"}, {"bounds", kBounds}});
  const std::string page = online.service.base() + "/app/editor/local?desktop-open=1";
  website().load_finished(page);
  // The file waits until the page finishes loading, is delivered by one script, and is not
  // delivered again on a later load.
  website().load_finished(page);  // a reload delivers nothing again
  ASSERT_EQ(view.scripts.size(), 1u);
  // The script carries the file's content in base64 and its bare file name.
  EXPECT_NE(view.scripts[0].find("var d=\"" + model::base64_encode(R"({"b":2})") + "\",n=\"second.crvp\""), std::string::npos);
}

}  // namespace
}  // namespace corvane::host::testing

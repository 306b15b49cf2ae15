/*
 * Tests the start-up splash through host commands. splash_progress keeps a status cut to 60
 * characters and forwards it to the window labelled "splash". app_ready with a splash open sends
 * it "app-ready". It then waits for splash_done or the kSplashFallback timer before presenting
 * "main", and closes the splash after kSplashCloseDelay. Without a splash, app_ready presents
 * "main" at once. A caller labelled "splash" may reach only the splash commands.
 */
#include "host/splash/splash.h"

#include <gtest/gtest.h>

#include "host/tests/host_harness.h"

namespace corvane::host {
namespace {

using testing::HostHarness;
using testing::TemporaryFolder;

class Splash : public ::testing::Test {
 protected:
  TemporaryFolder root;
  HostHarness harness{root.path()};
  // Lists the names of the emitted events addressed to one window label, in emission order.
  std::vector<std::string> events_to(const std::string& label) {
    std::vector<std::string> names;
    for (const auto& event : harness.views.events())
      if (event.label == label) names.push_back(event.event);
    return names;
  }
};

TEST_F(Splash, ProgressIsKeptCutToSixtyCharactersAndForwarded) {
  // The cut counts characters, not bytes. 59 letters plus two two-byte characters keep 59 letters
  // and one accented character.
  const std::string accents = std::string(59, 'a') + "\xC3\xA9\xC3\xA9";  // 61 characters, 63 bytes
  const std::pair<std::string, std::string> cases[] = {
      {std::string(80, 'p'), std::string(60, 'p')},
      {"short", "short"},
      {accents, std::string(59, 'a') + "\xC3\xA9"},  // never inside a character
  };
  for (const auto& [text, kept] : cases) {
    harness.ok("splash_progress", {{"text", text}});
    // Before app_ready, splash_state reports not ready along with the kept status.
    EXPECT_EQ(harness.ok("splash_state"), (Json{{"ready", false}, {"status", kept}}));
    const auto events = harness.views.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().label, "splash");
    EXPECT_EQ(events.back().payload, kept);
  }
}

TEST_F(Splash, WithASplashTheFinishWaitsForItOrTheFallback) {
  harness.views.open("splash");
  harness.ok("app_ready");
  EXPECT_EQ(events_to("splash"), std::vector<std::string>{"app-ready"});
  EXPECT_TRUE(harness.views.presented().empty());
  EXPECT_EQ(harness.ok("splash_state")["ready"], true);  // a page that missed the event still learns it

  // Two splash_done calls and the late fallback timer still present "main" only once. The splash
  // closes only after the close delay has run.
  harness.ok("splash_done", Json::object());
  harness.ok("splash_done", Json::object());
  EXPECT_EQ(harness.timers.run(kSplashFallback), 1);  // late fallback: nothing more
  EXPECT_EQ(harness.views.presented(), std::vector<std::string>{"main"});
  EXPECT_TRUE(harness.views.closed().empty());
  EXPECT_EQ(harness.timers.run(kSplashCloseDelay), 1);
  EXPECT_EQ(harness.views.closed(), std::vector<std::string>{"splash"});
}

TEST_F(Splash, TheFallbackShowsTheMainWindowWhenTheSplashNeverAnswers) {
  harness.views.open("splash");
  harness.ok("app_ready");
  EXPECT_EQ(harness.timers.run(kSplashFallback), 1);
  EXPECT_EQ(harness.views.presented(), std::vector<std::string>{"main"});
}

TEST_F(Splash, WithoutASplashTheMainWindowShowsAtOnce) {
  // A repeated app_ready does not present the main window a second time.
  harness.ok("app_ready");
  harness.ok("app_ready");
  EXPECT_EQ(harness.views.presented(), std::vector<std::string>{"main"});
  EXPECT_TRUE(events_to("splash").empty());
}

TEST_F(Splash, TheSplashWindowReachesOnlyItsOwnCommands) {
  for (const char* allowed : {"splash_state", "splash_done"})
    EXPECT_TRUE(std::holds_alternative<Json>(harness.call(allowed, Json::object(), "splash"))) << allowed;
  EXPECT_TRUE(std::holds_alternative<Json>(harness.call("splash_progress", {{"text", "x"}}, "splash")));
  for (const char* refused : {"app_ready", "get_prefs", "save_file", "open_file", "app_info"})
    EXPECT_TRUE(std::holds_alternative<commands::PlainFailure>(harness.call(refused, Json::object(), "splash"))) << refused;
  // splash_state is refused from any other label, including the empty one.
  for (const char* caller : {"web", "", "other"})
    EXPECT_TRUE(std::holds_alternative<commands::PlainFailure>(harness.call("splash_state", Json::object(), caller))) << caller;
}

}  // namespace
}  // namespace corvane::host

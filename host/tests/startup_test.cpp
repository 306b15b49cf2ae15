/*
 * Tests how launch arguments and dropped files become open requests, how window geometry is saved
 * and read back, and what the host's command table holds. The OpenRequests fixture fills a work
 * folder with two project files whose extensions differ in case, an SVG, and a folder named like a
 * project file. It then drives accept_second_launch and accept_dropped_files against one
 * HostHarness. Results are read back through the harness: queued requests come from the
 * take_open_request command, and emitted events come from the recorded view events. The remaining
 * tests build their own harness or call the window-state parser directly.
 */
#include <gtest/gtest.h>

#include "host/startup/open_requests.h"
#include "host/startup/window_state.h"
#include "host/tests/host_harness.h"

namespace corvane::host {
namespace {

using testing::HostHarness;
using testing::TemporaryFolder;
using testing::write_file;
namespace fs = std::filesystem;

class OpenRequests : public ::testing::Test {
 protected:
  // The folder named like a project file lets the cases check that only regular files count. The
  // upper-case B.CRVP checks that the extension match ignores case.
  void SetUp() override {
    write_file(root.path() / "work" / "a.crvp", "{}");
    write_file(root.path() / "work" / "B.CRVP", "{}");
    write_file(root.path() / "work" / "drawing.svg", "<svg/>");
    fs::create_directories(root.path() / "work" / "folder.crvp");
  }
  // Counts open-file-request events sent to the view labelled main, ignoring other labels and
  // event names. Each matching event adds one through the bool-to-int conversion.
  int open_file_requests() const {
    int count = 0;
    for (const auto& event : harness.views.events()) count += event.label == "main" && event.event == "open-file-request";
    return count;
  }
  // root is declared before harness, so it is constructed first and the harness can be built on
  // its path.
  TemporaryFolder root;
  HostHarness harness{root.path()};
};

TEST_F(OpenRequests, TheFirstExistingProjectArgumentResolvedAgainstItsWorkingFolder) {
  const fs::path work = root.path() / "work";
  // Each case pairs the arguments with the expected path. Relative names resolve against work, and
  // the first argument that is an existing project file wins: the second case skips an SVG, a
  // missing file and a folder. Absolute paths pass through unchanged, while flags alone or no
  // arguments give nothing.
  const std::pair<std::vector<std::string>, std::optional<std::string>> cases[] = {
      {{"./a.crvp"}, (work / "a.crvp").string()},
      {{"drawing.svg", "missing.crvp", "folder.crvp", "B.CRVP", "a.crvp"}, (work / "B.CRVP").string()},
      {{(work / "a.crvp").string()}, (work / "a.crvp").string()},
      {{"--verbose", "drawing.svg"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [arguments, expected] : cases) EXPECT_EQ(find_project_argument(arguments, work), expected);
  // A relative path with a folder part, resolved from a different working folder, reaches the same
  // absolute file.
  EXPECT_EQ(find_project_argument(std::vector<std::string>{"work/a.crvp"}, root.path()), (work / "a.crvp").string());
}

TEST_F(OpenRequests, ASecondLaunchResolvesAgainstItsOwnWorkingFolder) {
  const std::vector<std::string> arguments{"./a.crvp"};
  // The request is queued in the host state and announced to the views; take_open_request then
  // hands back the absolute path.
  accept_second_launch(harness.host->state(), harness.views, arguments, root.path() / "work");
  EXPECT_EQ(harness.ok("take_open_request"), (root.path() / "work" / "a.crvp").string());
  EXPECT_EQ(open_file_requests(), 1);
}

TEST_F(OpenRequests, TheSameFileTwiceGivesOneEventAndALaterFileReplacesIt) {
  const fs::path work = root.path() / "work";
  const std::vector<std::string> same{"a.crvp"};
  // Sending the same file a second time must not emit a second event.
  accept_second_launch(harness.host->state(), harness.views, same, work);
  accept_second_launch(harness.host->state(), harness.views, same, work);
  EXPECT_EQ(open_file_requests(), 1);
  const std::vector<std::string> other{"B.CRVP"};
  // A different file replaces the queued one rather than adding to it, so one take returns B.CRVP
  // and the next returns null.
  accept_second_launch(harness.host->state(), harness.views, other, work);
  EXPECT_EQ(open_file_requests(), 2);
  EXPECT_EQ(harness.ok("take_open_request"), (work / "B.CRVP").string());
  EXPECT_EQ(harness.ok("take_open_request"), nullptr);
}

TEST_F(OpenRequests, ALaunchWithoutAFileOnlyBringsTheWindowForward) {
  // With no file argument no event goes out, but the main window is still presented.
  accept_second_launch(harness.host->state(), harness.views, std::vector<std::string>{}, root.path());
  EXPECT_EQ(open_file_requests(), 0);
  EXPECT_EQ(harness.views.presented(), std::vector<std::string>{"main"});
}

TEST_F(OpenRequests, ADropQueuesTheFirstProjectFile) {
  const fs::path work = root.path() / "work";
  // The drop lists an SVG and a project-named folder before two real project files, so a.crvp is
  // the first entry that qualifies.
  const std::vector<std::string> dropped{(work / "drawing.svg").string(), (work / "folder.crvp").string(),
                                         (work / "a.crvp").string(), (work / "B.CRVP").string()};
  accept_dropped_files(harness.host->state(), harness.views, dropped);
  EXPECT_EQ(harness.ok("take_open_request"), (work / "a.crvp").string());
  // A drop holding no project file sends no further event, so the count stays at one.
  accept_dropped_files(harness.host->state(), harness.views, std::vector<std::string>{(work / "drawing.svg").string()});
  EXPECT_EQ(open_file_requests(), 1);
}

// A serialise-then-parse round trip drops the splash entry. Any text that is empty, not an object,
// missing fields or carrying a zero width parses to no states at all.
TEST(WindowState, KeepsEveryWindowButTheSplash) {
  WindowStates states;
  states["main"] = {10, 20, 1400, 900, true, true, false};
  states["splash"] = {0, 0, 880, 540, false, false, false};
  const WindowStates read = parse_window_states(serialise_window_states(states));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.at("main").width, 1400);
  EXPECT_TRUE(read.at("main").maximized);
  EXPECT_TRUE(parse_window_states(R"({"splash":{"x":0,"y":0,"width":880,"height":540,"maximized":false,"decorated":false,"fullscreen":false}})").empty());
  // Each damaged text must give an empty map rather than a partial one: the third text lacks
  // fields and the fourth has a zero width.
  for (const char* damaged : {"", "[]", R"({"main":{"x":0}})", R"({"main":{"x":0,"y":0,"width":0,"height":540,"maximized":false,"decorated":true,"fullscreen":false}})"})
    EXPECT_TRUE(parse_window_states(damaged).empty()) << damaged;
}

// Checks by name that each of the 29 listed commands is in the harness table; it does not check
// for extra entries.
TEST(Commands, AllTwentyNineHostCommandsAreRegistered) {
  TemporaryFolder root;
  HostHarness harness(root.path());
  for (const char* name : {"app_info", "sign_in", "cancel_sign_in", "sign_out", "me", "api_request", "get_prefs",
                           "set_export_prefs", "set_project_prefs", "choose_export_folder", "choose_project_folder",
                           "recent_projects", "forget_recent", "save_file", "open_file", "peek_project", "reveal_file",
                           "take_open_request", "open_external", "open_web", "web_open", "web_bounds", "web_hide",
                           "web_action", "web_open_file", "splash_state", "splash_progress", "splash_done", "app_ready"})
    EXPECT_TRUE(harness.table.contains(name)) << name;
}

// With no service configured, commands that would reach the service fail with an io error carrying
// a fixed sentence. Those that only cancel, sign out, or move or hide the web view succeed with
// null.
TEST(Commands, WithoutAServiceTheOnlineCommandsSaySo) {
  TemporaryFolder root;
  HostHarness harness(root.path());
  const Json bounds{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}};
  const std::pair<const char*, Json> unavailable[] = {
      {"sign_in", Json::object()},
      {"me", Json::object()},
      {"api_request", {{"request", {{"method", "GET"}, {"path", "/api/x"}, {"contentType", nullptr}, {"body", nullptr}}}}},
      {"open_web", {{"page", "home"}}},
      {"web_open", {{"path", nullptr}, {"bounds", bounds}}},
      {"web_action", {{"action", "back"}}},
      {"web_open_file", {{"path", "/x.crvp"}}},
  };
  for (const auto& [name, args] : unavailable)
    EXPECT_EQ(harness.error(name, args), testing::error_json("io", "This build of Corvane has no online service.")) << name;
  for (const auto& [name, args] : {std::pair<const char*, Json>{"sign_out", Json::object()}, {"cancel_sign_in", Json::object()},
                                   {"web_bounds", {{"bounds", bounds}}}, {"web_hide", Json::object()}})
    EXPECT_EQ(harness.ok(name, args), nullptr) << name;
  // Arguments are read first, as in a build with a service.
  EXPECT_TRUE(std::holds_alternative<commands::PlainFailure>(harness.call("api_request", Json::object())));
}

}  // namespace
}  // namespace corvane::host

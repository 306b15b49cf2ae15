/*
 * Tests the settings file and the recent-projects list. The pure functions are tested directly:
 * serialise_prefs writes seven keys in a fixed order with two-space indents, and parse_prefs drops
 * the whole file to defaults on any defect. stored_recent_max and effective_recent_length clamp
 * the list length. Command tests start a HostHarness over a temporary folder. There,
 * config/prefs.json is the settings file, read at start and written on each change.
 */
#include "host/prefs/prefs.h"

#include <gtest/gtest.h>

#include <limits>

#include "host/tests/host_harness.h"

namespace corvane::host {
namespace {

using testing::HostHarness;
using testing::TemporaryFolder;

// A default Prefs dumped compactly. A recentMax of 0 here stands for the default length, which
// works out as 12.
constexpr const char* kDefaults =
    R"({"exportDir":null,"lastDir":null,"openAfterExport":false,"projectDir":null,"recentFiles":[],"homeDir":null,"recentMax":0})";

TEST(PrefsFile, WritesTheSevenKeysInOrderWithNullsAndTwoSpaces) {
  Prefs prefs;
  prefs.exportDir = "/home/ana/cuts";
  prefs.recentFiles = {"/home/ana/box.crvp"};
  prefs.recentMax = 20;
  EXPECT_EQ(serialise_prefs(prefs),
            "{\n"
            "  \"exportDir\": \"/home/ana/cuts\",\n"
            "  \"lastDir\": null,\n"
            "  \"openAfterExport\": false,\n"
            "  \"projectDir\": null,\n"
            "  \"recentFiles\": [\n"
            "    \"/home/ana/box.crvp\"\n"
            "  ],\n"
            "  \"homeDir\": null,\n"
            "  \"recentMax\": 20\n"
            "}");
  // Parsing the written text must give back the same values.
  EXPECT_EQ(to_json(parse_prefs(serialise_prefs(prefs))), to_json(prefs));
}

TEST(PrefsFile, AnyDefectGivesAllDefaults) {
  // Each entry has one defect: no JSON, not an object, a wrong type, a duplicate key, a mixed
  // array, a negative or fractional recentMax, a stray non-UTF-8 byte, or trailing text. Even with
  // a valid exportDir beside the defect, the result is all defaults.
  const char* damaged[] = {
      "",
      "not json",
      "[]",
      "null",
      R"({"exportDir":"/a","recentMax":"5"})",
      R"({"exportDir":"/a","exportDir":"/b"})",
      R"({"exportDir":"/a","recentFiles":["/x.crvp",3]})",
      R"({"exportDir":"/a","openAfterExport":"yes"})",
      R"({"exportDir":"/a","recentMax":-1})",
      R"({"exportDir":"/a","recentMax":5.5})",
      R"({"exportDir":7})",
      "{\"exportDir\":\"/a\xFF\"}",
      R"({"exportDir":"/a"} trailing)",
  };
  for (const char* text : damaged) EXPECT_EQ(to_json(parse_prefs(text)).dump(), kDefaults) << text;
}

TEST(PrefsFile, MissingKeysTakeDefaultsAndUnknownKeysAreIgnored) {
  // A leading byte-order mark is accepted, and the unknown "theme" object is skipped without
  // failing the parse.
  const Prefs prefs = parse_prefs("\xEF\xBB\xBF{\"homeDir\":\"/p\",\"theme\":{\"a\":1},\"recentMax\":8}");
  EXPECT_EQ(prefs.homeDir, "/p");
  EXPECT_EQ(prefs.recentMax, 8u);
  EXPECT_FALSE(prefs.exportDir);
}

TEST(RecentList, LengthRules) {
  // The stored length is clamped to 3..30. Worked values: 1 and -4 become 3, 31 becomes 30, and 0
  // becomes 12. effective_recent_length applies the same bounds to the value it is given.
  const std::pair<std::int64_t, std::uint64_t> stored[] = {{0, 12}, {1, 3}, {3, 3}, {20, 20}, {31, 30}, {-4, 3}};
  for (const auto& [requested, kept] : stored) EXPECT_EQ(stored_recent_max(requested), kept) << requested;
  EXPECT_EQ(effective_recent_length(0), 12u);
  EXPECT_EQ(effective_recent_length(2), 3u);
  EXPECT_EQ(effective_recent_length(99), 30u);
}

TEST(RecentList, OpeningMovesToTheFrontAndDropsTheOldest) {
  Prefs prefs;
  // Twelve opens fill the default length of 12, with the newest in front.
  for (int i = 1; i <= 12; ++i) record_opened_project(prefs, "/p/" + std::to_string(i) + ".crvp", PathStyle::posix);
  EXPECT_EQ(prefs.recentFiles.front(), "/p/12.crvp");
  // The thirteenth open drops the oldest, /p/1, so /p/2 is now last.
  record_opened_project(prefs, "/p/13.crvp", PathStyle::posix);
  ASSERT_EQ(prefs.recentFiles.size(), 12u);
  EXPECT_EQ(prefs.recentFiles.back(), "/p/2.crvp");
  // Reopening a listed file moves it to the front without a duplicate, and projectDir becomes that
  // file's folder.
  record_opened_project(prefs, "/p/5.crvp", PathStyle::posix);
  EXPECT_EQ(prefs.recentFiles.front(), "/p/5.crvp");
  EXPECT_EQ(std::count(prefs.recentFiles.begin(), prefs.recentFiles.end(), "/p/5.crvp"), 1);
  EXPECT_EQ(prefs.projectDir, "/p");
}

TEST(RecentList, LetterCaseFollowsTheSystemsRule) {
  Prefs windows;
  record_opened_project(windows, "C:\\Work\\Box.crvp", PathStyle::windows);
  record_opened_project(windows, "c:\\work\\box.CRVP", PathStyle::windows);
  // Under windows, the two spellings are one file, and the entry keeps the spelling opened last.
  EXPECT_EQ(windows.recentFiles, std::vector<std::string>{"c:\\work\\box.CRVP"});  // one entry, spelled as just opened

  Prefs linux_prefs;  // two files on a case-sensitive file system
  record_opened_project(linux_prefs, "/work/Box.crvp", PathStyle::posix);
  record_opened_project(linux_prefs, "/work/box.crvp", PathStyle::posix);
  EXPECT_EQ(linux_prefs.recentFiles.size(), 2u);
}

TEST(RecentList, ForgetComparesExactly) {
  Prefs prefs;
  prefs.recentFiles = {"/p/Box.crvp", "/p/a.crvp"};
  // forget_recent compares exactly, so a case-only difference removes nothing. std::nullopt clears
  // the whole list.
  forget_recent(prefs, std::string("/p/box.crvp"));
  EXPECT_EQ(prefs.recentFiles.size(), 2u);
  forget_recent(prefs, std::string("/p/Box.crvp"));
  EXPECT_EQ(prefs.recentFiles, std::vector<std::string>{"/p/a.crvp"});
  forget_recent(prefs, std::nullopt);
  EXPECT_TRUE(prefs.recentFiles.empty());
}

class PrefsCommands : public ::testing::Test {
 protected:
  TemporaryFolder root;
};

TEST_F(PrefsCommands, AFreshStartAnswersTheDefaults) {
  HostHarness harness(root.path());
  EXPECT_EQ(harness.ok("get_prefs").dump(), kDefaults);
  EXPECT_EQ(harness.ok("recent_projects").dump(), "[]");
}

TEST_F(PrefsCommands, ChangesAreWrittenAndReadBackNextRun) {
  {
    HostHarness harness(root.path());
    harness.ok("set_export_prefs", {{"clearFolder", false}, {"openAfterExport", true}});
    // A requested length of 1 is stored as 3, and openAfterExport survives from the earlier call.
    const Json prefs = harness.ok("set_project_prefs", {{"clearFolder", true}, {"recentMax", 1}});
    EXPECT_EQ(prefs["recentMax"], 3);
    EXPECT_EQ(prefs["openAfterExport"], true);
  }
  HostHarness next(root.path());
  EXPECT_EQ(next.ok("get_prefs")["recentMax"], 3);
}

TEST_F(PrefsCommands, ListLengthsOutsideTheRangeAreClampedToItsEnds) {
  HostHarness harness(root.path());
  // Values beyond the int64 range, up to the uint64 maximum, still clamp to 30 and do not wrap to
  // a negative length.
  const std::pair<Json, int> cases[] = {{Json(1), 3},
                                        {Json(0), 12},
                                        {Json(-5), 3},
                                        {Json(std::numeric_limits<std::uint64_t>::max()), 30},
                                        {Json(std::uint64_t{1} << 63), 30}};
  for (const auto& [requested, stored] : cases)
    EXPECT_EQ(harness.ok("set_project_prefs", {{"clearFolder", false}, {"recentMax", requested}})["recentMax"], stored)
        << requested;
}

TEST_F(PrefsCommands, ShorterListLengthCutsTheList) {
  Prefs stored;
  for (int i = 0; i < 10; ++i) stored.recentFiles.push_back("/p/" + std::to_string(i) + ".crvp");
  // The file is written before the harness starts, so it is loaded at start.
  testing::write_file(root.path() / "config" / "prefs.json", serialise_prefs(stored));
  HostHarness harness(root.path());
  // Cutting to 5 keeps the first five entries, which are the most recent.
  const Json prefs = harness.ok("set_project_prefs", {{"clearFolder", false}, {"recentMax", 5}});
  EXPECT_EQ(prefs["recentFiles"].size(), 5u);
  EXPECT_EQ(prefs["recentFiles"][0], "/p/0.crvp");
}

TEST_F(PrefsCommands, AFailedWriteIsReportedAndTheChangeKeptInMemory) {
  HostHarness harness(root.path());
  // The config folder cannot be created: a file stands in its place.
  testing::write_file(root.path() / "config", "not a folder");
  EXPECT_EQ(harness.error("set_export_prefs", {{"clearFolder", false}, {"openAfterExport", true}}),
            testing::error_json("io", "Could not save settings."));
  EXPECT_EQ(harness.error("forget_recent", {{"path", nullptr}}), testing::error_json("io", "Could not save settings."));
  EXPECT_EQ(harness.ok("get_prefs")["openAfterExport"], true);
}

TEST_F(PrefsCommands, FolderPickersTakeOnlyExistingFolders) {
  HostHarness harness(root.path());
  const auto cuts = root.path() / "cuts";
  std::filesystem::create_directories(cuts);
  // The fake dialog answers with a preset folder. The export picker gets an empty start folder.
  harness.dialogs.answer = cuts;
  EXPECT_EQ(harness.ok("choose_export_folder")["exportDir"], cuts.string());
  EXPECT_EQ(harness.dialogs.requests.back().title, "Choose the export folder");
  EXPECT_TRUE(harness.dialogs.requests.back().start_folder.empty());

  // A folder that does not exist, or a cancelled dialog, leaves homeDir null.
  harness.dialogs.answer = root.path() / "vanished";
  EXPECT_EQ(harness.ok("choose_project_folder")["homeDir"], nullptr);
  harness.dialogs.answer.reset();  // cancelled
  EXPECT_EQ(harness.ok("choose_project_folder")["homeDir"], nullptr);
  harness.dialogs.answer = cuts;
  EXPECT_EQ(harness.ok("choose_project_folder")["homeDir"], cuts.string());
  EXPECT_EQ(harness.dialogs.requests.back().title, "Choose the folder for project files");
  harness.ok("choose_project_folder");
  // Once homeDir is set, the next project dialog starts there.
  EXPECT_EQ(harness.dialogs.requests.back().start_folder, cuts);  // the start folder of project dialogs
}

TEST_F(PrefsCommands, RecentProjectsAreCheckedOnDisk) {
  // The list holds three entries: a real file, a folder with a project's name, and a missing path.
  // Only the real file counts as existing.
  const auto present = root.path() / "box.crvp";
  const auto folder = root.path() / "gone.crvp";
  testing::write_file(present, "{}");
  std::filesystem::create_directories(folder);  // a folder where the file was
  Prefs stored;
  stored.recentFiles = {present.string(), folder.string(), (root.path() / "missing.crvp").string()};
  testing::write_file(root.path() / "config" / "prefs.json", serialise_prefs(stored));
  HostHarness harness(root.path());
  const Json projects = harness.ok("recent_projects");
  ASSERT_EQ(projects.size(), 3u);
  EXPECT_EQ(projects[0]["name"], "box.crvp");
  EXPECT_EQ(projects[0]["exists"], true);
  // The size is 2, the byte length of "{}".
  EXPECT_EQ(projects[0]["size"], 2);
  EXPECT_TRUE(projects[0]["modified"].is_number_integer());
  for (int i : {1, 2}) {
    EXPECT_EQ(projects[i]["exists"], false);
    EXPECT_EQ(projects[i]["modified"], nullptr);
    EXPECT_EQ(projects[i]["size"], nullptr);
  }
}

}  // namespace
}  // namespace corvane::host

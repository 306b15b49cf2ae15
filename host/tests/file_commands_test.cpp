#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <thread>

#include "host/files/path_rules.h"
#include "host/files/project_files.h"
#include "studio/document/writers/drawing_import.h"
#include "host/tests/host_harness.h"
#include "studio/document/json_text.h"
#include "studio/document/model/base64.h"

namespace corvane::host {
namespace {

using testing::error_json;
using testing::HostHarness;
using testing::read_file;
using testing::TemporaryFolder;
using testing::write_file;
namespace fs = std::filesystem;

Json save_request(const std::string& name, const std::string& bytes, bool to_export_folder) {
  return Json{{"request",
               {{"name", name}, {"data", model::base64_encode(bytes)}, {"mime", "image/svg+xml"}, {"toExportFolder", to_export_folder}}}};
}

class FileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    exports = root.path() / "exports";
    fs::create_directories(exports);
  }
  void set_export_folder() {
    harness.dialogs.answer = exports;
    harness.ok("choose_export_folder");
    harness.dialogs.answer.reset();
  }
  TemporaryFolder root;
  HostHarness harness{root.path()};
  fs::path exports;
};

TEST_F(FileCommands, ExportsTakeTheNextFreeName) {
  set_export_folder();
  for (const char* expected : {"plate.svg", "plate (2).svg", "plate (3).svg"}) {
    const Json answer = harness.ok("save_file", save_request("plate.svg", expected, true));
    EXPECT_EQ(answer["path"], (exports / expected).string());
    EXPECT_EQ(read_file(exports / expected), expected);
  }
  EXPECT_TRUE(harness.dialogs.requests.size() == 1);  // only the folder picker: exports ask nothing
  EXPECT_EQ(harness.ok("get_prefs")["lastDir"], exports.string());
}

TEST_F(FileCommands, SimultaneousExportsNeverShareAName) {
  set_export_folder();
  constexpr int kSavers = 4;
  constexpr int kEach = 10;
  std::vector<std::thread> savers;
  for (int s = 0; s < kSavers; ++s)
    savers.emplace_back([&, s] {
      for (int i = 0; i < kEach; ++i) harness.call("save_file", save_request("plate.svg", "saver " + std::to_string(s) + " file " + std::to_string(i), true));
    });
  for (auto& saver : savers) saver.join();
  std::set<std::string> contents;
  for (const auto& entry : fs::directory_iterator(exports)) contents.insert(read_file(entry.path()));
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kSavers * kEach));  // every save kept its own file
}

TEST_F(FileCommands, TheDialogRouteProposesTheCleanName) {
  harness.dialogs.answer = exports / "chosen";
  const Json answer = harness.ok("save_file", save_request("a/b:c?.SVG", "<svg/>", false));
  EXPECT_EQ(answer["path"], (exports / "chosen.svg").string());
  const DialogRequest& asked = harness.dialogs.requests.back();
  EXPECT_EQ(asked.title, "Save");
  EXPECT_EQ(asked.suggested_name, "a b c.svg");
  EXPECT_EQ(asked.filter_name, "SVG file");
  EXPECT_EQ(asked.extensions, std::vector<std::string>{"svg"});

  harness.dialogs.answer = exports / "plate.SVG";  // typed with its own letter case
  EXPECT_EQ(harness.ok("save_file", save_request("plate.svg", "x", false))["path"], (exports / "plate.SVG").string());
  EXPECT_EQ(harness.dialogs.requests.back().start_folder, exports);  // lastDir

  harness.dialogs.answer.reset();
  EXPECT_EQ(harness.ok("save_file", save_request("plate.svg", "x", false)).dump(), R"({"path":null})");
  // toExportFolder without an export folder asks too.
  EXPECT_EQ(harness.ok("save_file", save_request("plate.svg", "x", true)).dump(), R"({"path":null})");
}

// File › Save writes the project file saved before again without asking; only a project file of this
// session or of the recent list can be named.
TEST_F(FileCommands, SaveWritesTheProjectFileAgainWithoutAsking) {
  harness.dialogs.answer = exports / "box.crvp";
  const Json first = harness.ok("save_file", save_request("box.crvp", "one", false));
  harness.dialogs.answer.reset();
  const std::size_t asked = harness.dialogs.requests.size();
  Json again = save_request("box.crvp", "two", false);
  again["request"]["path"] = first["path"];
  EXPECT_EQ(harness.ok("save_file", again)["path"], first["path"]);
  EXPECT_EQ(read_file(exports / "box.crvp"), "two");
  EXPECT_EQ(harness.dialogs.requests.size(), asked);

  write_file(exports / "other.crvp", "kept");
  write_file(exports / "plate.svg", "kept");
  for (const fs::path& stranger : {exports / "other.crvp", exports / "plate.svg"}) {
    Json refused = save_request("box.crvp", "three", false);
    refused["request"]["path"] = stranger.string();
    EXPECT_EQ(harness.error("save_file", refused), error_json("not_found", "Save that file with File > Save as."));
    EXPECT_EQ(read_file(stranger), "kept");
  }
}

TEST_F(FileCommands, RefusedSaves) {
  const auto fails = [&](const Json& args, const char* message) {
    EXPECT_EQ(harness.error("save_file", args), error_json("invalid", message)) << args.dump().substr(0, 200);
  };
  fails(save_request("plate.exe", "x", true), "Corvane saves drawings and project files only.");
  fails(save_request("plate", "x", true), "Corvane saves drawings and project files only.");
  Json too_large = save_request("plate.svg", "", true);
  too_large["request"]["data"] = std::string(89'478'490, 'A');
  fails(too_large, "This file is too large.");
  for (const char* bad : {"abc", "QUJD=", "QU=D", "QUJD\n", "QU JD", "Q===", "QUJ$"}) {
    Json request = save_request("plate.svg", "", true);
    request["request"]["data"] = bad;
    fails(request, "This file could not be saved.");
  }
  EXPECT_TRUE(harness.dialogs.requests.empty());
  EXPECT_TRUE(std::holds_alternative<commands::PlainFailure>(harness.call("save_file", Json::object())));
}

TEST_F(FileCommands, AFailedSaveNamesTheCauseAndChangesNothing) {
  harness.dialogs.answer = "/sys/corvane.svg";  // refused even to root
  EXPECT_EQ(harness.error("save_file", save_request("plate.svg", "x", false)),
            error_json("io", "Linux did not allow saving there. Pick another folder."));
  harness.dialogs.answer = exports / "missing-folder" / "plate.svg";
  EXPECT_EQ(harness.error("save_file", save_request("plate.svg", "x", false)), error_json("io", "The file could not be saved."));
  EXPECT_EQ(harness.ok("get_prefs")["lastDir"], nullptr);
  EXPECT_EQ(harness.error("reveal_file", {{"path", (exports / "missing-folder" / "plate.svg").string()}})["kind"], "not_found");
}

TEST_F(FileCommands, AnExportIsShownInTheFileManagerWhenAsked) {
  set_export_folder();
  harness.ok("set_export_prefs", {{"clearFolder", false}, {"openAfterExport", true}});
  const std::string path = harness.ok("save_file", save_request("plate.svg", "x", true))["path"];
  harness.dialogs.answer = exports / "other.svg";
  harness.ok("save_file", save_request("other.svg", "x", false));  // not an export: not shown
  EXPECT_EQ(harness.opener.opened(), std::vector<std::string>{"reveal:" + path});
}

// The process dies while writing (here: the file size limit kills it part-way); the file that was
// there before is whole.
TEST_F(FileCommands, AProcessKilledInTheMiddleOfASaveLeavesTheOldFileWhole) {
  const fs::path target = exports / "plate.svg";
  write_file(target, "the old drawing");
  harness.dialogs.answer = target;
  const Json large = save_request("plate.svg", std::string(4 << 20, 'n'), false);
  const auto save_past_the_size_limit = [&] {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 1 << 20;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    harness.call("save_file", large);
    std::_Exit(0);
  };
  EXPECT_EXIT(save_past_the_size_limit(), ::testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(read_file(target), "the old drawing");
}

TEST_F(FileCommands, OpenFileTrustsOnlySessionAndRecentPaths) {
  const fs::path project = exports / "box.crvp";
  write_file(project, "{\"section\":\"box\"}");
  EXPECT_EQ(harness.error("open_file", {{"path", project.string()}}), error_json("not_found", "Open that file with File > Open."));

  harness.dialogs.answer = project;
  const Json opened = harness.ok("open_file", {{"path", nullptr}});
  EXPECT_EQ(opened["path"], project.string());
  EXPECT_EQ(opened["name"], "box.crvp");
  EXPECT_EQ(opened["data"], model::base64_encode("{\"section\":\"box\"}"));
  EXPECT_EQ(harness.dialogs.requests.back().title, "Open project");
  EXPECT_EQ(harness.dialogs.requests.back().filter_name, "Corvane project");
  const Json prefs = harness.ok("get_prefs");
  EXPECT_EQ(prefs["recentFiles"], Json::array({project.string()}));
  EXPECT_EQ(prefs["projectDir"], exports.string());

  // A new run trusts the recent list, component by component with letter case counting.
  HostHarness next(root.path());
  EXPECT_EQ(next.error("peek_project", {{"path", (exports / "." / "box.crvp").string()}}),
            error_json("not_found", "That file is not on the list."));  // a peek compares bytes
  EXPECT_EQ(next.ok("peek_project", {{"path", project.string()}}), model::base64_encode("{\"section\":\"box\"}"));
  // A peek records nothing: the file was not opened in this run.
  EXPECT_EQ(next.error("reveal_file", {{"path", project.string()}}),
            error_json("not_found", "That file was not saved by Corvane in this session."));
  EXPECT_EQ(next.error("open_file", {{"path", (exports / "BOX.crvp").string()}})["kind"], "not_found");
  EXPECT_EQ(next.ok("open_file", {{"path", (exports / "." / "box.crvp").string()}})["name"], "box.crvp");
}

TEST_F(FileCommands, ProjectFilesAreCheckedBeforeTheyAreHandedOver) {
  std::string largest(kMaxProjectBytes, ' ');
  largest.front() = '{';
  largest.back() = '}';
  struct Case {
    std::string name;
    std::string content;
    Json expected;  // the error, or null for accepted
  };
  const Case cases[] = {
      {"bom.crvp", "\xEF\xBB\xBF \r\n{\"a\":1}\n", nullptr},
      {"studio.corvane", std::string("PK\x03\x04", 4) + "zip", nullptr},
      {"largest.json", largest, nullptr},
      {"too-large.crvp", largest + " ", error_json("invalid", "That file is too large to be a Corvane project (over 20 MB).")},
      {"empty.crvp", "", error_json("invalid", "That file is not a Corvane project.")},
      {"array.crvp", "[1]", error_json("invalid", "That file is not a Corvane project.")},
      {"drawing.svg", "{}", error_json("invalid", "Corvane opens project files (.crvp) only.")},
  };
  for (const Case& c : cases) {
    write_file(exports / c.name, c.content);
    harness.dialogs.answer = exports / c.name;
    const auto outcome = harness.call("open_file", {{"path", nullptr}});
    if (c.expected.is_null()) {
      EXPECT_TRUE(std::holds_alternative<Json>(outcome)) << c.name << commands::to_envelope(outcome).dump().substr(0, 200);
    } else {
      EXPECT_EQ(commands::to_envelope(outcome)["error"], c.expected) << c.name;
    }
  }
  fs::create_directories(exports / "folder.crvp");
  for (const fs::path& gone : {exports / "folder.crvp", exports / "missing.crvp"}) {
    harness.dialogs.answer = gone;
    EXPECT_EQ(harness.error("open_file", {{"path", nullptr}}), error_json("not_found", "That file is no longer there."));
  }
  harness.dialogs.answer.reset();
  EXPECT_EQ(harness.ok("open_file", {{"path", nullptr}}), nullptr);
}

TEST_F(FileCommands, ImportAlsoReadsDrawingsWithoutListingThem) {
  const std::string largest(writers::kMaxDrawingFile + 5, 'x');
  struct Case {
    std::string name, content;
    std::size_t read;  // bytes handed over
  };
  const Case cases[] = {
      {"plate.svg", "<svg/>", 6},
      {"PLAN.DXF", "0\nEOF\n", 6},
      {"photo.webp", "RIFF", 4},
      {"huge.svg", largest, writers::kMaxDrawingFile + 1},  // one byte past: the engine refuses it in its words
  };
  for (const Case& c : cases) {
    write_file(exports / c.name, c.content);
    harness.dialogs.answer = exports / c.name;
    const Json read = harness.ok("open_file", {{"path", nullptr}, {"import", true}});
    EXPECT_EQ(read["name"], c.name);
    EXPECT_EQ(model::base64_decode(read["data"].get<std::string>())->size(), c.read) << c.name;
    EXPECT_EQ(harness.dialogs.requests.back().title, "Import");
  }
  EXPECT_EQ(harness.ok("get_prefs")["recentFiles"], Json::array());
  // Open takes projects only, and Import a project as Open does.
  harness.dialogs.answer = exports / "plate.svg";
  EXPECT_EQ(harness.error("open_file", {{"path", nullptr}}), error_json("invalid", "Corvane opens project files (.crvp) only."));
  write_file(exports / "box.crvp", "{}");
  harness.dialogs.answer = exports / "box.crvp";
  EXPECT_EQ(harness.ok("open_file", {{"path", nullptr}, {"import", true}})["name"], "box.crvp");
  EXPECT_EQ(harness.ok("get_prefs")["recentFiles"], Json::array({(exports / "box.crvp").string()}));
}

TEST_F(FileCommands, RevealShowsOnlyFilesOfThisSession) {
  harness.dialogs.answer = exports / "plate.svg";
  const std::string path = harness.ok("save_file", save_request("plate.svg", "x", false))["path"];
  EXPECT_EQ(harness.ok("reveal_file", {{"path", path}}), nullptr);
  EXPECT_EQ(harness.opener.opened(), std::vector<std::string>{"reveal:" + path});
}

TEST_F(FileCommands, TheOpenRequestIsTakenOnceAndThenTrusted) {
  const fs::path project = exports / "handed.crvp";
  write_file(project, "{}");
  harness.host->take_command_line(std::vector<std::string>{project.string()}, root.path());
  EXPECT_TRUE(harness.views.events().empty());  // the page asks when it is ready
  EXPECT_EQ(harness.ok("take_open_request"), project.string());
  EXPECT_EQ(harness.ok("take_open_request"), nullptr);
  EXPECT_EQ(harness.ok("open_file", {{"path", project.string()}})["name"], "handed.crvp");
}

TEST_F(FileCommands, NamesThatAreNotUtf8TravelLosslesslyThroughEveryPathCommand) {
  const fs::path project = exports / "caf\xe9.crvp";  // Latin-1 bytes: legal on Linux, not UTF-8
  write_file(project, "{}");
  harness.host->take_command_line(std::vector<std::string>{project.string()}, root.path());
  const std::string marked = path_text(project.string());
  const std::string drawing = (exports / "plan\xff.svg").string();

  struct Step {
    const char* command;
    Json args;
  };
  harness.dialogs.answer = project;
  const Step steps[] = {
      {"take_open_request", Json::object()},
      {"open_file", {{"path", nullptr}}},
      {"open_file", {{"path", marked}}},
      {"peek_project", {{"path", marked}}},
      {"recent_projects", Json::object()},
      {"get_prefs", Json::object()},
      {"set_project_prefs", {{"clearFolder", false}, {"recentMax", 5}}},
      {"choose_project_folder", Json::object()},
      {"save_file", save_request("x.svg", "<svg/>", false)},
      {"reveal_file", {{"path", path_text(drawing)}}},
      {"forget_recent", {{"path", marked}}},
      {"recent_projects", Json::object()},
  };
  int ran = 0;
  for (const Step& step : steps) {
    if (std::string_view(step.command) == "choose_project_folder") harness.dialogs.answer = exports / "f\xe9";
    if (std::string_view(step.command) == "save_file") harness.dialogs.answer = drawing;
    fs::create_directories(exports / "f\xe9");
    const commands::CommandOutcome outcome = harness.call(step.command, step.args);
    ASSERT_TRUE(std::holds_alternative<Json>(outcome)) << step.command << ": " << write_json_text(commands::to_envelope(outcome));
    EXPECT_NO_THROW((void)std::get<Json>(outcome).dump()) << step.command;  // valid UTF-8 throughout
    ++ran;
  }
  EXPECT_EQ(ran, 12);
  EXPECT_EQ(harness.ok("open_file", {{"path", marked}})["path"], marked);
  EXPECT_EQ(harness.ok("open_file", {{"path", marked}})["name"], "caf\uFFFD.crvp");
  EXPECT_EQ(harness.ok("recent_projects").at(0)["path"], marked);
  EXPECT_EQ(harness.ok("get_prefs")["homeDir"], path_text((exports / "f\xe9").string()));
  EXPECT_TRUE(fs::exists(drawing));
  // The next run reads the same bytes back from its preferences file.
  HostHarness next(root.path());
  EXPECT_EQ(next.ok("recent_projects").at(0)["path"], marked);
  EXPECT_EQ(next.ok("peek_project", {{"path", marked}}), model::base64_encode("{}"));
}

TEST_F(FileCommands, ALongNameInAnyScriptSavesShortenedToFit) {
  set_export_folder();
  std::string cjk;
  for (int i = 0; i < 120; ++i) cjk += "\xE5\x9B\xBE";  // 図: 120 characters, 360 bytes
  const Json saved = harness.ok("save_file", save_request(cjk + ".crvp", "{}", true));
  const std::string path = saved["path"];
  EXPECT_EQ(fs::path(path).filename().string(), cjk.substr(0, 228) + ".crvp");
  EXPECT_EQ(read_file(path), "{}");
}

// A project names its generator by id: a known one goes to that generator's editor under its name,
// any other product is one a newer version made.
TEST(ProjectOpen, OnlyTheRegistrysGeneratorsTakeAProject) {
  TemporaryFolder root;
  HostHarness harness(root.path());
  const auto open = [&](const char* product) {
    const std::string text = std::string(R"({"app":"Corvane","product":")") + product + R"(","version":1,"params":{}})";
    return harness.call("project_open", {{"fileName", "a.crvp"}, {"section", "hinge"}, {"data", model::base64_encode(text)}});
  };
  const auto known = open("keychain");
  ASSERT_TRUE(std::holds_alternative<Json>(known));
  EXPECT_EQ(std::get<Json>(known)["message"], "Opening a.crvp in Keychain\u2026");
  for (const char* unknown : {"future-thing", "keychain2"}) {
    const auto refused = open(unknown);
    ASSERT_TRUE(std::holds_alternative<commands::CommandError>(refused)) << unknown;
    EXPECT_EQ(std::get<commands::CommandError>(refused).message,
              "That project was made with a newer version of Corvane. Update the app to open it.");
  }
}

TEST(OpenExternal, OnlyTheServicesOwnPagesReachTheBrowser) {
  TemporaryFolder root;
  HostHarness harness(root.path(), ServiceConfig{"https://corvane.example"});
  const std::pair<const char*, const char*> opened[] = {
      {"/help", "https://corvane.example/help"},
      {"https://corvane.example/app?tab=1#top", "https://corvane.example/app?tab=1#top"},
      {"https://CORVANE.example:443/studio", "https://CORVANE.example:443/studio"},
      {"/a/../pricing", "https://corvane.example/pricing"},
  };
  for (const auto& [url, address] : opened) {
    EXPECT_EQ(harness.ok("open_external", {{"url", url}}), nullptr) << url;
    EXPECT_EQ(harness.opener.opened().back(), address) << url;
  }
  const std::pair<const char*, const char*> refused[] = {
      {"https://elsewhere.example/", "Corvane opens its own pages only."},
      {"http://corvane.example/help", "Corvane opens its own pages only."},
      {"https://corvane.example:8443/", "Corvane opens its own pages only."},
      {"https://ana:secret@corvane.example/", "Corvane opens its own pages only."},
      {"https://ana@corvane.example/", "Corvane opens its own pages only."},
      {"/api/desktop/token", "Corvane opens its own pages only."},
      {"/API/desktop/me", "Corvane opens its own pages only."},
      {"/%61pi/export", "Corvane opens its own pages only."},
      {"https://corvane.example.evil.example/", "Corvane opens its own pages only."},
      {"https://corvane.example/a b", "Unknown page."},
      {"https://corvane.example/\n", "Unknown page."},
  };
  for (const auto& [url, message] : refused)
    EXPECT_EQ(harness.error("open_external", {{"url", url}}), error_json("invalid", message)) << url;
  EXPECT_EQ(harness.opener.opened().size(), std::size(opened));
}

TEST(OpenExternal, ALocalBuildHasNoPagesToOpen) {
  TemporaryFolder root;
  HostHarness harness(root.path());
  EXPECT_EQ(harness.error("open_external", {{"url", "https://corvane.example/help"}})["kind"], "invalid");
  EXPECT_EQ(harness.error("open_external", {{"url", "/help"}})["kind"], "invalid");
  EXPECT_TRUE(harness.opener.opened().empty());
}

}  // namespace
}  // namespace corvane::host

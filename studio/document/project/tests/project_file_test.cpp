/*
 * Tests the single-file project format and its surroundings. recognise_project sorts bytes into a
 * section or a refusal sentence, save_name cleans names, project_text writes a file with uploaded
 * fonts embedded, and restore_project_assets brings those fonts back without overwriting. Also
 * covered are the short-lived handoff between sections, the project_open command and the info
 * subcommand of the CLI. Store tests share the ProjectStore fixture, whose temporary store and
 * counting random source give every run the same sequence of random values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "studio/document/model/base64.h"
#include "studio/document/project/handoff.h"
#include "studio/document/project/project_cli.h"
#include "studio/document/project/project_commands.h"
#include "studio/document/project/project_file.h"
#include "studio/document/text/uploads.h"
#include "studio/document/store/tests/temporary_store.h"

namespace corvane::project {
namespace {

// Reads a fixture file whole from TEXT_FIXTURES_DIR in binary mode, so font bytes compare exactly.
std::string fixture(const char* name) {
  std::ifstream in(std::filesystem::path(TEXT_FIXTURES_DIR) / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Recognise, EveryKindOfFile) {
  struct Case {
    std::string bytes;
    std::string section;
    std::string error;
  };
  // Any bytes starting "PK" count as a studio archive even when too short to be a zip; the damage
  // only shows when opening. A leading UTF-8 BOM is skipped, a file without a product goes to
  // hinge, and "hinge-box" also maps to hinge. A non-object root, missing or non-object params,
  // invalid UTF-8, broken or empty JSON and 300-deep nesting all give kNotAProject. Removed
  // products get their own sentences, and the unknown "Hyper Box!" gets kNewerVersion.
  const std::vector<Case> cases{
      {"PK\x03\x04 whatever", "studio", ""},
      {"PK", "studio", ""},
      {"\xEF\xBB\xBF{\"params\":{}}", "hinge", ""},
      {R"({"product":"hinge-box","params":{}})", "hinge", ""},
      {R"({"product":"letters","params":{"a":1}})", "letters", ""},
      {R"({"product":"cake-topper","params":{}})", "cake-topper", ""},
      {R"([{"params":{}}])", "", std::string(kNotAProject)},
      {R"({"product":"letters"})", "", std::string(kNotAProject)},
      {R"({"params":[]})", "", std::string(kNotAProject)},
      {"{\"params\":{\"x\":\"\xff\"}}", "", std::string(kNotAProject)},
      {"{nope", "", std::string(kNotAProject)},
      {"", "", std::string(kNotAProject)},
      {R"({"product":"photoproduct","params":{}})", "", std::string(kPhotoProductRemoved)},
      {R"({"product":"testcard","params":{}})", "", std::string(kTestCardsRemoved)},
      {R"({"product":"Hyper Box!","params":{}})", "", std::string(kNewerVersion)},
      {std::string(300, '[') + std::string(300, ']'), "", std::string(kNotAProject)},
  };
  for (const auto& c : cases) {
    const auto r = recognise_project(c.bytes, model::is_generator_id_form);
    EXPECT_EQ(r.error, c.error) << c.bytes.substr(0, 40);
    if (c.error.empty()) {
      EXPECT_EQ(r.section, c.section) << c.bytes.substr(0, 40);
    }
  }
  // A version given as a string is not used and reads as 1; a numeric version is kept.
  EXPECT_EQ(recognise_project(R"({"version":"2","params":{}})", model::is_generator_id_form).version, 1);
  EXPECT_EQ(recognise_project(R"({"version":3,"params":{}})", model::is_generator_id_form).version, 3);
}

TEST(SaveName, ReplacesUnsafeCharactersAndKnownExtensions) {
  struct Case {
    std::string base, name;
  };
  // Characters such as ':', '?', tab, '<', '>', '|' and '*' each become '-'. Surrounding spaces
  // and trailing dots are dropped, and a known project extension in any case is replaced by
  // ".crvp". An empty or all-dot base becomes "Untitled", and a 200-character base is cut to 120
  // before the extension.
  for (const auto& c : std::initializer_list<Case>{{"Box: v2?", "Box- v2-.crvp"},
                                                   {"", "Untitled.crvp"},
                                                   {"x.corvane.json", "x.crvp"},
                                                   {"x.CRVP", "x.crvp"},
                                                   {"  dots...  ", "dots.crvp"},
                                                   {"a\tb<c>|*", "a-b-c---.crvp"},
                                                   {"...", "Untitled.crvp"},
                                                   {std::string(200, 'y'), std::string(120, 'y') + ".crvp"}})
    EXPECT_EQ(save_name(c.base), c.name) << c.base;
  // The extension test ignores case, and a plain zip name is not a project name.
  EXPECT_TRUE(is_project_file_name("a.Corvane"));
  EXPECT_FALSE(is_project_file_name("a.zip"));
}

// Each test gets its own temporary store; SetUp stops the test when the store could not be opened.
class ProjectStore : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(store_.get()) << store_.error(); }
  // Stores a fixture font at time `at`, fails the test on any error and returns the new upload id.
  std::string add_font(const char* file, std::int64_t at) {
    auto added = text::add_font_file(*store_, file, fixture(file), at, random_);
    EXPECT_TRUE(added.error.empty()) << added.error;
    return added.id;
  }
  store::testing::TemporaryStore store_{"project"};
  std::uint64_t next_ = 11;
  // Each call multiplies the next counter value (11, 12, ...) by a fixed odd constant, so values
  // differ between calls yet repeat on every run.
  model::RandomSource random_ = [this] { return next_++ * 0x9E3779B97F4A7C15ull; };
};

// The file starts with app, product, version and params in that order, and the params keep their
// own insertion order ("name" first). With no uploaded fonts there is no assets key. Recognising
// the text and writing it again must reproduce it character for character.
TEST_F(ProjectStore, ProjectTextKeepsKeyOrderAndRoundTripsByteForByte) {
  const Json params{{"name", "Box"}, {"w", 100.5}, {"font", "fredoka"}, {"list", {1, 2}}};
  const std::string text = project_text({"hinge-box", 1}, params, store_.get());
  EXPECT_TRUE(text.starts_with("{\n  \"app\": \"Corvane\",\n  \"product\": \"hinge-box\",\n  \"version\": 1,\n  \"params\": {\n    \"name\""));
  EXPECT_EQ(text.find("assets"), std::string::npos);
  const auto opened = recognise_project(text, model::is_generator_id_form);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(project_text({"hinge-box", opened.version}, opened.params, store_.get()), text);
}

TEST_F(ProjectStore, EmbedsTheFirstEightUploadedFontsMet) {
  Json params = Json::object();
  std::vector<std::string> ids;
  // Ten uploads of one font file, each added at a different time, so each gets its own id.
  for (int i = 0; i < 10; ++i) ids.push_back(add_font("ascii-only.ttf", i));
  params["lines"] = Json::array();
  // Params meet the fonts in reverse order, from ids[9] down to ids[0]. ids[9] is repeated once,
  // and "upload:gone" is not in the store. The embedded list therefore holds the first eight
  // distinct ids met, ids[9] through ids[2]; the repeat and the missing id are not embedded.
  for (int i = 9; i >= 0; --i) params["lines"].push_back({{"font", ids[std::size_t(i)]}});
  params["again"] = ids[9];
  params["missing"] = "upload:gone";
  const Json file = Json::parse(project_text({"letters", 1}, params, store_.get()));
  const auto& fonts = file["assets"]["fonts"];
  ASSERT_EQ(fonts.size(), 8u);
  EXPECT_EQ(fonts[0]["id"], ids[9]);
  EXPECT_EQ(fonts[7]["id"], ids[2]);
  EXPECT_EQ(fonts[0]["fileName"], "ascii-only.ttf");
  // Embedded data is the font file's exact bytes in base64.
  EXPECT_EQ(model::base64_decode(fonts[0]["data"].get<std::string>()), fixture("ascii-only.ttf"));

  // On this device every font is stored already with the same bytes: none is added.
  EXPECT_EQ(restore_project_assets(*store_, file, file["params"], 5, random_).added, 0);
}

// Only two entries are stored. "upload:new-one" is stored under its own id, with its name trimmed
// and a file name made from that name. The entry whose id this store already holds with other
// bytes goes under a fresh id. The rest are skipped: an id with a space, data that is not base64,
// data too short to be a font, a WOFF file, an "OTTO" body that does not parse, and a bare string.
TEST_F(ProjectStore, RestoringFontsSkipsBadEntriesAndNeverOverwritesAnotherFont) {
  const std::string here = add_font("ascii-only-2048.ttf", 1);
  const std::string ttf = model::base64_encode(fixture("ascii-only.ttf"));
  const Json file{{"assets",
                   {{"fonts",
                     {{{"id", "upload:new-one"}, {"name", "  New  "}, {"data", ttf}},
                      {{"id", here}, {"name", "Same id, other bytes"}, {"fileName", "other.ttf"}, {"data", ttf}},
                      {{"id", "upload:bad id"}, {"data", ttf}},
                      {{"id", "upload:not-base64"}, {"data", "***"}},
                      {{"id", "upload:short"}, {"data", model::base64_encode("OTTO1234")}},
                      {{"id", "upload:woff"}, {"data", model::base64_encode(fixture("ascii-only.woff"))}},
                      {{"id", "upload:broken"}, {"data", model::base64_encode("OTTO" + std::string(60, 'x'))}},
                      "not an object"}}}}};
  const Json params{{"a", here}, {"b", {{"c", "upload:new-one"}}}};
  const auto restored = restore_project_assets(*store_, file, params, 9, random_);
  EXPECT_EQ(restored.added, 2);
  EXPECT_EQ(restored.params["b"]["c"], "upload:new-one");
  // Params naming the colliding id are rewritten to the fresh id, while the nested reference to
  // the new font keeps its id.
  const std::string moved = restored.params["a"];
  EXPECT_NE(moved, here);
  // The font that was already here keeps its bytes; nothing is overwritten.
  EXPECT_EQ(text::read_uploaded_font(*store_, here)->bytes, fixture("ascii-only-2048.ttf"));
  EXPECT_EQ(text::read_uploaded_font(*store_, moved)->bytes, fixture("ascii-only.ttf"));
  EXPECT_EQ(text::read_uploaded_font(*store_, "upload:new-one")->record.name, "New");
  EXPECT_EQ(text::read_uploaded_font(*store_, "upload:new-one")->record.fileName, "New.ttf");
}

// A handoff put at 1000 ms for hinge is not given to letters. Hinge takes it once, and the preset
// id is "file-" plus the put time. A second take finds nothing, and a new handoff taken 60 000 ms
// after it was put is refused as stale.
TEST_F(ProjectStore, HandoffIsTakenOnceByItsSectionWithinAMinute) {
  ASSERT_TRUE(put_handoff(*store_, {"hinge", Json{{"w", 1}}, 1, "box.crvp", nullptr, 1000}));
  EXPECT_FALSE(take_handoff(*store_, "letters", 2000));
  const auto taken = take_handoff(*store_, "hinge", 2000);
  ASSERT_TRUE(taken);
  EXPECT_EQ(handoff_preset(*taken)["id"], "file-1000");
  EXPECT_EQ(handoff_preset(*taken)["file"]["name"], "box.crvp");
  EXPECT_FALSE(take_handoff(*store_, "hinge", 2000));
  ASSERT_TRUE(put_handoff(*store_, {"hinge", Json::object(), 1, "old.crvp", nullptr, 1000}));
  EXPECT_FALSE(take_handoff(*store_, "hinge", 61'000));
}

TEST_F(ProjectStore, OpenCommandSendsFilesToTheirSection) {
  commands::CommandTable table;
  // The clock always returns 5000 ms, so a handoff left by the command can be taken at that same
  // time.
  register_project_commands(table, *store_, {[] { return std::int64_t(5000); }, random_, {}, {}});
  // Sends the bytes base64-encoded under a fixed file name, as if opened from the given section.
  const auto open = [&](std::string bytes, std::string section) {
    return table.call("project_open", Json{{"fileName", "f.crvp"}, {"data", model::base64_encode(bytes)}, {"section", section}});
  };
  // A file for the asking section comes back as params. A file for another section comes back as a
  // message naming that section's display name and leaves a handoff for it. A removed product and
  // a bare "PK" header come back as CommandError sentences.
  const auto same = open(R"({"product":"letters","params":{"t":"A"}})", "letters");
  ASSERT_TRUE(std::holds_alternative<Json>(same));
  EXPECT_EQ(std::get<Json>(same)["params"]["t"], "A");
  const auto other = open(R"({"product":"hinge-box","params":{}})", "letters");
  EXPECT_EQ(std::get<Json>(other)["message"], "Opening f.crvp in Hinge Box\u2026");
  EXPECT_TRUE(take_handoff(*store_, "hinge", 5000));
  const auto refused = open(R"({"product":"testcard","params":{}})", "letters");
  EXPECT_EQ(std::get<commands::CommandError>(refused).message, kTestCardsRemoved);
  const auto damaged = open("PK\x03\x04", "letters");
  EXPECT_EQ(std::get<commands::CommandError>(damaged).message, "This project file is damaged.");
}

// info prints four lines to stdout and exits 0. A refused product prints its sentence to stderr
// and exits 1. Each std::ofstream(file) truncates, so the second write replaces the first file.
TEST(ProjectCli, InfoPrintsTheSectionOrTheRefusal) {
  const store::testing::TemporaryFolder folder("project-cli");
  const auto file = folder / "letters.crvp";
  std::ofstream(file) << R"({"product":"letters","version":2,"params":{}})";
  std::ostringstream out, err;
  EXPECT_EQ(run_project_cli({"info", file.string()}, out, err), 0);
  EXPECT_EQ(out.str(), "section letters\nproduct letters\nversion 2\nfonts 0\n");
  std::ofstream(file) << R"({"product":"testcard","params":{}})";
  std::ostringstream out2, err2;
  EXPECT_EQ(run_project_cli({"info", file.string()}, out2, err2), 1);
  EXPECT_EQ(err2.str(), std::string(kTestCardsRemoved) + "\n");
}

// Each wrong shape of arguments exits 2 with the one-line usage on stderr and nothing on stdout.
// An unknown option gets its own sentence instead. "--help" exits 0 and prints the longer
// capitalised usage on stdout, checked here only as a prefix.
TEST(ProjectCli, BadArgumentsGetTheUsageOrOneSentence) {
  const std::string usage = "usage: corvane-cli project info FILE\n";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, usage},
      {{"show", "a.crvp"}, usage},
      {{"info"}, usage},
      {{"info", "a.crvp", "b.crvp"}, usage},
      {{"info", "--all", "a.crvp"}, "Unknown option --all for project info.\n"},
  };
  for (const auto& [args, sentence] : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(run_project_cli(args, out, err), 2);
    EXPECT_EQ(err.str(), sentence);
    EXPECT_EQ(out.str(), "");
  }
  std::ostringstream out, err;
  EXPECT_EQ(run_project_cli({"info", "--help"}, out, err), 0);
  EXPECT_EQ(out.str().rfind("Usage: corvane-cli project info FILE\n", 0), 0u) << out.str();
}

}  // namespace
}  // namespace corvane::project

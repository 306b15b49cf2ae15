/*
 * Exercises the command-line entry points for nest, arrange and parts-list, and the commands
 * registered by register_arrange_commands. Each test gets a fresh directory under the system temp
 * path holding parts.json: two 20 x 80 legs and a 300 x 200 top with a 100 x 100 hole. run calls
 * an entry point with the argument list and the fixture's two string streams, which it clears
 * first so every assertion sees the output of one call only. Exit code 0 means success, 2 a usage
 * error and 1 a failure such as a missing file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "studio/document/commands/command_table.h"
#include "studio/document/files/atomic_file.h"
#include "studio/fabrication/arrange/arrange_commands.h"
#include "studio/fabrication/arrange/cli/fabrication_cli.h"

namespace corvane::arrange {
namespace {

namespace fs = std::filesystem;

class FabricationCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the directory name keeps test processes that run at the same time from
    // sharing files.
    dir_ = fs::temp_directory_path() / ("corvane-fab-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Every test starts from this part list; the top's hole is the only room left for the legs on
    // a small sheet.
    write("parts.json", R"([
      {"id": "leg1", "name": "Leg 1", "outer": [[0,0],[20,0],[20,80],[0,80]]},
      {"id": "leg2", "name": "Leg 2", "outer": [[0,0],[20,0],[20,80],[0,80]]},
      {"id": "top", "name": "Top", "outer": [[0,0],[300,0],[300,200],[0,200]],
       "holes": [[[100,50],[200,50],[200,150],[100,150]]]}
    ])");
  }
  // Removes the directory and everything the test wrote into it.
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Takes any of the three entry points, which share one signature: arguments, output stream,
  // error stream.
  int run(int (*cli)(const std::vector<std::string>&, std::ostream&, std::ostream&), std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    return cli(args, out_, err_);
  }

  fs::path dir_;
  std::ostringstream out_, err_;
};

// The same layout is checked through nest and through arrange, with box and outline nesting and
// the --tighter option.
TEST_F(FabricationCli, NestPlacesSmallPartsInsideAHole) {
  // Beside the top there is no room for a leg: one sheet means both legs lie in its 100 x 100 hole.
  struct Case {
    bool arrange;
    std::vector<std::string> options;
  } cases[] = {
      {false, {}},
      {false, {"--tighter"}},
      {true, {"--nest", "outline"}},
      {true, {"--tighter"}},
  };
  for (const Case& c : cases) {
    // A 320 x 220 sheet with a 1 mm gap and JSON output; each case appends its own options.
    std::vector<std::string> args{path("parts.json"), "--sheet", "320x220", "--gap", "1", "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(run(c.arrange ? run_arrange_cli : run_nest_cli, args), 0) << err_.str();
    Json result = Json::parse(out_.str());
    ASSERT_EQ(result["sheets"].size(), 1u) << (c.arrange ? "arrange " : "nest ") << c.options.back();
    // arrange reports its items under lay, nest under each sheet, so the item list is looked up in
    // different places.
    EXPECT_EQ((c.arrange ? result["lay"] : result["sheets"][0])["items"].size(), 3u);
  }
}

// The 300 x 200 top is larger than a 200 x 150 sheet, so fitting to one sheet must scale the parts
// below 1.
TEST_F(FabricationCli, ArrangeFitsToOneSheet) {
  ASSERT_EQ(run(run_arrange_cli, {path("parts.json"), "--sheet", "200x150", "--fit", "sheets:1", "--kerf", "0",
                                  "--json"}),
            0)
      << err_.str();
  Json answer = Json::parse(out_.str());
  EXPECT_EQ(answer["fit"]["sheets"], 1);
  EXPECT_TRUE(answer["fit"]["fits"].get<bool>());
  EXPECT_LT(answer["fit"]["scale"].get<double>(), 1);
  // Without --json the answer is text, and without a fit the oversized top is reported as TOO_BIG.
  ASSERT_EQ(run(run_arrange_cli, {path("parts.json"), "--sheet", "200x150", "--copies", "2"}), 0);
  EXPECT_NE(out_.str().find("Sheet 1 of"), std::string::npos);
  EXPECT_NE(out_.str().find("TOO_BIG: A part is larger than the sheet."), std::string::npos);
}

// The JSON that arrange prints is saved and used as the layout input of parts-list.
TEST_F(FabricationCli, PartsListWritesTheCsvOfALayout) {
  ASSERT_EQ(run(run_arrange_cli, {path("parts.json"), "--json"}), 0);
  write("layout.json", out_.str());
  ASSERT_EQ(run(run_parts_list_cli, {path("layout.json"), "-o", path("parts.csv"), "--title", "Table",
                                     "--material", "Oak", "--thickness", "6"}),
            0)
      << err_.str();
  // read_whole_file returns an empty optional when the file cannot be read.
  auto csv = files::read_whole_file(path("parts.csv"));
  ASSERT_TRUE(csv);
  // The CSV opens with comment lines for the title and the material, and ends every line with CR
  // LF.
  EXPECT_EQ(csv->substr(0, csv->find("Part,Qty")), "# Table\r\n# Material: Oak, 6 mm. Sizes are before kerf.\r\n");
  // Leg 1 and Leg 2 become one Leg row with quantity 2; 16 matches 20 x 80 = 1600 mm² in cm², and
  // 200 matches the 2 x (20 + 80) mm outline.
  EXPECT_NE(csv->find("\r\nLeg,2,20,80,6,16,200,0,0,no\r\n"), std::string::npos);
  // For the top, 500 matches 300 x 200 minus the 100 x 100 hole in cm², and 1400 matches the 1000
  // mm outline plus the 400 mm hole.
  EXPECT_NE(csv->find("\r\nTop,1,300,200,6,500,1400,0,1,no\r\n"), std::string::npos);
}

// Each case pairs bad arguments with the exit code and the single line expected on the error
// stream.
TEST_F(FabricationCli, BadArgumentsGiveOneSentence) {
  using Cli = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);
  struct Case {
    Cli cli;
    std::vector<std::string> args;
    int code;
    const char* sentence;
  } cases[] = {
      {run_nest_cli, {}, 2, "nest needs an input file.\n"},
      {run_nest_cli, {"parts.json", "--sheet", "600"}, 2,
       "The sheet must be given as WIDTHxHEIGHT in millimetres, for example 600x400.\n"},
      {run_nest_cli, {"parts.json", "--rotate", "some"}, 2, "The rotation must be all, half or none.\n"},
      {run_nest_cli, {"parts.json", "--gap", "wide"}, 2, "The option --gap needs a number, not \"wide\".\n"},
      {run_arrange_cli, {"parts.json", "--fit", "sheets:0"}, 2, "The fit must be auto or sheets:N with N from 1 to 20.\n"},
      {run_arrange_cli, {"parts.json", "--gap", "-1"}, 2,
       "Use finite settings, positive thickness and sheet dimensions, and non-negative kerf and part spacing.\n"},
      {run_arrange_cli, {"missing.json"}, 1, nullptr},
      {run_parts_list_cli, {"parts.json"}, 2, "parts-list needs -o FILE.csv.\n"},
      {run_parts_list_cli, {"parts.json", "-o", "x.csv", "--thickness", "0"}, 2,
       "The thickness must be a positive length in millimetres.\n"},
      {run_nest_cli, {"parts.json", "--bogus"}, 2, "Unknown option --bogus for nest.\n"},
      {run_nest_cli, {"parts.json", "--cell", "0"}, 2,
       "The gap and margin must not be negative and the cell must be positive.\n"},
      {run_arrange_cli, {"parts.json", "--kerf"}, 2, "The option --kerf needs a value.\n"},
      {run_arrange_cli, {"parts.json", "--nest", "grid"}, 2, "The nesting must be box or outline.\n"},
      {run_arrange_cli, {"parts.json", "--rotate", "some"}, 2, "The rotation must be all, half or none.\n"},
  };
  // The cases are taken by non-const reference because their file names are rewritten in place.
  for (Case& c : cases) {
    // Bare .json names point into the test directory, so missing.json names a file that is not
    // there.
    for (std::string& arg : c.args)
      if (arg.ends_with(".json")) arg = path(arg);
    EXPECT_EQ(run(c.cli, c.args), c.code) << err_.str();
    // A null sentence skips the message check, as for the missing file.
    if (c.sentence) {
      EXPECT_EQ(err_.str(), c.sentence);
    }
  }
}

TEST_F(FabricationCli, HelpListsTheDeclaredOptions) {
  using Cli = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);
  // Each usage line starts with the input file and lists the options declared for that command.
  const std::pair<Cli, std::string> cases[] = {
      {run_nest_cli, "Usage: corvane-cli nest PARTS.json [--sheet WxH] [--gap G]"},
      {run_arrange_cli, "Usage: corvane-cli arrange PARTS.json [--sheet WxH] [--gap G] [--kerf K]"},
      {run_parts_list_cli, "Usage: corvane-cli parts-list LAYOUT.json -o FILE.csv"},
  };
  for (const auto& [cli, usage] : cases) {
    EXPECT_EQ(run(cli, {"--help"}), 0);
    // rfind from position 0 matches only at the start, so the help text must begin with the usage
    // line.
    EXPECT_EQ(out_.str().rfind(usage, 0), 0u) << out_.str();
    EXPECT_EQ(err_.str(), "");
  }
}

// Calls the registered commands directly with JSON arguments instead of going through the command
// line.
TEST(ArrangeCommands, ArrangeAndPartsListAnswerJson) {
  commands::CommandTable table;
  register_arrange_commands(table);
  Json parts = Json::parse(R"([{"id":"a","name":"Leg 1","outer":[[0,0],[10,0],[10,10],[0,10]]},
                               {"id":"b","name":"Leg 2","outer":[[0,0],[10,0],[10,10],[0,10]]}])");
  // Two 10 x 10 parts with zero kerf on a 100 x 100 bed fit one sheet.
  auto arranged = table.call("arrange_parts", Json{{"parts", parts}, {"params", {{"K", 0}, {"bedW", 100}, {"bedH", 100}}}});
  ASSERT_TRUE(std::holds_alternative<Json>(arranged));
  EXPECT_EQ(std::get<Json>(arranged)["sheets"][0]["label"], "Sheet 1 of 1");
  // A negative thickness makes the call return a CommandError instead of JSON.
  auto bad = table.call("arrange_parts", Json{{"parts", parts}, {"params", {{"T", -1}}}});
  ASSERT_TRUE(std::holds_alternative<commands::CommandError>(bad));
  auto listed = table.call("parts_list", Json{{"parts", parts}, {"material", {{"name", "Felt"}, {"T", 3}}}});
  ASSERT_TRUE(std::holds_alternative<Json>(listed));
  // 100 mm² is 1 cm², and 40 is the outline length of a 10 mm square.
  EXPECT_NE(std::get<Json>(listed)["csv"].get<std::string>().find("Leg,2,10,10,3,1,40,0,0,no\r\n"), std::string::npos);
  // The layout from arrange_parts feeds fabrication_summary, which counts the two parts.
  auto summary = table.call("fabrication_summary", Json{{"layout", std::get<Json>(arranged)["lay"]}});
  ASSERT_TRUE(std::holds_alternative<Json>(summary));
  EXPECT_EQ(std::get<Json>(summary)["usedSize"]["parts"], 2);
}

}  // namespace
}  // namespace corvane::arrange

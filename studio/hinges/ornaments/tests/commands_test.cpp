// The catalogue as the page and the command line get it: the command, `corvane-cli ornaments` and the
// preview drawings. Goldens are rewritten on purpose with CORVANE_UPDATE_GOLDEN=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "studio/hinges/ornaments/catalogue_cli.h"
#include "studio/hinges/ornaments/catalogue_commands.h"
#include "studio/hinges/ornaments/catalogue_files.h"

namespace corvane::hinges {
namespace {

TEST(OrnamentCommand, AnswersTheCatalogueWithItsOrders) {
  commands::CommandTable table;
  register_ornament_commands(table);
  const commands::CommandOutcome outcome = table.call("ornament_catalogue", Json::object());
  // The outcome is a variant; the catalogue answer is its Json alternative.
  ASSERT_TRUE(std::holds_alternative<Json>(outcome));
  const Json& answer = std::get<Json>(outcome);
  EXPECT_EQ(answer["version"], 1);
  EXPECT_EQ(answer["count"], 141);
  ASSERT_EQ(answer["ornaments"].size(), 141u);
  ASSERT_EQ(answer["categories"].size(), 17u);
  EXPECT_EQ(answer["categories"][0], "persian-boteh");
  ASSERT_EQ(answer["featured"].size(), 26u);
  EXPECT_EQ(answer["featured"][9], "girih-eight-star-interlace");
  const Json& first = answer["ornaments"][0];
  std::vector<std::string> keys;
  // Keys are gathered in iteration order, so the comparison below pins their order as well as
  // their names.
  for (const auto& [key, value] : first.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "category", "style", "role", "tags", "aspect", "minSize", "op",
                                            "stroke", "complexity", "source", "validation"}));
  EXPECT_EQ(first["id"], "arch-greek-key");
  EXPECT_EQ(first["source"], (Json{{"author", "Corvane"}, {"license", "Original artwork, Corvane licence"}}));
  EXPECT_EQ(first["validation"]["status"], "ok");
}

// Exit code 0 means the text went to `out`; 2 means a usage problem whose message went to `err`. A
// plain list prints one tab-separated line per ornament: 141 in all, or 6 for the thai category.
TEST(OrnamentCli, ListsTheLibraryOrSaysWhyNot) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::size_t lines;       // of the output
    std::string_view start;  // of the output, or of the error when the code is not 0
  } cases[] = {
      {{"list"}, 0, 141, "arch-greek-key\tGreek key\tarchitectural\tborder\t"},
      {{"list", "--category", "thai"}, 0, 6, "thai-lotus-bud\tLotus bud\tthai\tmotif\t"},
      {{"list", "--category", "tiles", "--json"}, 0, 0, "{\n  \"version\": 1,\n  \"count\": 10,"},
      {{"list", "--category", "gothic"}, 2, 0, "There is no ornament category \"gothic\".\n"},
      {{}, 2, 0, "Name what to do with the ornaments: list.\n"},
      {{"show"}, 2, 0, "Name what to do with the ornaments: list.\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(run_ornaments_cli(c.args, out, err), c.code) << c.start;
    const std::string said = c.code == 0 ? out.str() : err.str();
    EXPECT_EQ(said.substr(0, c.start.size()), c.start);
    // A line count of zero skips this check, as for the errors and for the --json form.
    if (c.lines > 0) {
      EXPECT_EQ(static_cast<std::size_t>(std::count(said.begin(), said.end(), '\n')), c.lines);
    }
  }
}

// Each preview must match its stored golden SVG byte for byte. Files are opened in binary, so line
// endings are not translated.
TEST(OrnamentPreview, DrawsLinesAndFillsAsBefore) {
  int checked = 0;
  for (const std::string id : {"islamic-five-star", "stencil-heart-petals"}) {
    const std::string svg = ornament_preview_svg(*ornament_art(id));
    const std::filesystem::path golden = std::filesystem::path(ORNAMENT_GOLDEN_DIR) / (id + ".svg");
    // With the variable set, the golden is rewritten before it is read, so the comparison then
    // checks the fresh output against itself.
    if (std::getenv("CORVANE_UPDATE_GOLDEN") != nullptr) std::ofstream(golden, std::ios::binary) << svg;
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << golden << " is missing; see the top of this file.";
    std::stringstream expected;
    expected << in.rdbuf();
    // Comparing inside EXPECT_TRUE limits a failure to this message instead of printing both
    // drawings.
    EXPECT_TRUE(svg == expected.str()) << id << "'s preview changed. If that is intended, regenerate " << golden;
    ++checked;
  }
  EXPECT_EQ(checked, 2);
  // A preview's file is its id with .svg, under decor/.
  EXPECT_EQ(ornament_preview_file("jp-sakura"), "decor/jp-sakura.svg");
}

}  // namespace
}  // namespace corvane::hinges

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "host/engine_commands.h"
#include "studio/document/text/fonts.h"
#include "studio/document/text/text_cli.h"

namespace corvane::text {
namespace {

TEST(TextCli, PrintsTheSizeAndMissingCharactersAndWritesAnSvg) {
  const auto fonts = font_folder_reader(CORVANE_SOURCE_FONTS_DIR);
  std::ostringstream out, err;
  const auto svg = std::filesystem::temp_directory_path() / "corvane-text-cli.svg";
  ASSERT_EQ(run_text_cli({"--font", "fredoka", "--size", "10", "HITE", "-o", svg.string()}, out, err, fonts), 0)
      << err.str();
  const auto at = out.str().find("height ");
  ASSERT_NE(at, std::string::npos) << out.str();
  EXPECT_NEAR(std::stod(out.str().substr(at + 7)), 10, 0.02) << out.str();
  EXPECT_NE(out.str().find("missing\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::file_size(svg) > 100);
  std::filesystem::remove(svg);
  std::ostringstream bad;
  EXPECT_EQ(run_text_cli({"--size", "ten", "x"}, out, bad, fonts), 2);
  EXPECT_EQ(run_text_cli({"--size", "20000", "x"}, out, bad, fonts), 2);
  EXPECT_EQ(run_text_cli({"--font", "nope", "x"}, out, bad, fonts), 1);
  std::ostringstream list;
  EXPECT_EQ(run_fonts_cli({"list"}, list, err), 0);
  const std::string listing = list.str();
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 32);
}

// The program's own files as the page build lays them out: the fonts under "fonts/".
class ProgramFiles final : public host::AssetSource {
 public:
  std::optional<std::string> read(std::string_view key) const override {
    const auto found = files.find(std::string(key));
    return found == files.end() ? std::nullopt : std::optional(found->second);
  }
  std::map<std::string, std::string> files;
};

TEST(TextCli, SetsTextInTheFontsPackedIntoTheProgram) {
  ProgramFiles program;
  program.files["fonts/Fredoka-Bold.ttf"] = *font_folder_reader(CORVANE_SOURCE_FONTS_DIR)("Fredoka-Bold.ttf");
  std::ostringstream out, err;
  EXPECT_EQ(run_text_cli({"--font", "fredoka", "--size", "10", "HITE"}, out, err, host::embedded_font_reader(program)), 0)
      << err.str();
  std::ostringstream absent;
  EXPECT_EQ(run_text_cli({"--font", "anton", "HITE"}, out, absent, host::embedded_font_reader(program)), 1);
  EXPECT_EQ(absent.str(), "Could not load Anton (404).\n");
}

}  // namespace
}  // namespace corvane::text

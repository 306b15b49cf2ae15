#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "studio/document/text/text_cli.h"

namespace corvane::text {
namespace {

TEST(TextCli, PrintsTheSizeAndMissingCharactersAndWritesAnSvg) {
  std::ostringstream out, err;
  const auto svg = std::filesystem::temp_directory_path() / "corvane-text-cli.svg";
  ASSERT_EQ(run_text_cli({"--font", "fredoka", "--size", "10", "HITE", "-o", svg.string()}, out, err), 0) << err.str();
  const auto at = out.str().find("height ");
  ASSERT_NE(at, std::string::npos) << out.str();
  EXPECT_NEAR(std::stod(out.str().substr(at + 7)), 10, 0.02) << out.str();
  EXPECT_NE(out.str().find("missing\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::file_size(svg) > 100);
  std::filesystem::remove(svg);
  std::ostringstream bad;
  EXPECT_EQ(run_text_cli({"--size", "ten", "x"}, out, bad), 2);
  EXPECT_EQ(run_text_cli({"--font", "nope", "x"}, out, bad), 1);
  std::ostringstream list;
  EXPECT_EQ(run_fonts_cli({"list"}, list, err), 0);
  const std::string listing = list.str();
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 32);
}

}  // namespace
}  // namespace corvane::text

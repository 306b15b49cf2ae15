/*
 * Tests the command-line `text` and `fonts` subcommands: exit codes, what goes to the output and
 * error streams, and SVG output. `run_text_cli` takes its arguments, the two streams and a font
 * reader, so each test can catch everything it prints. Exit code 0 means success, 2 bad arguments
 * and 1 a font that cannot be set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "studio/document/store/tests/temporary_folder.h"
#include "studio/document/text/fonts.h"
#include "studio/document/text/layout.h"
#include "studio/document/text/text_cli.h"

namespace corvane::text {
namespace {

TEST(TextCli, PrintsTheSizeAndMissingCharactersAndWritesAnSvg) {
  const auto fonts = font_folder_reader(CORVANE_SOURCE_FONTS_DIR);
  std::ostringstream out, err;
  const store::testing::TemporaryFolder folder("text-cli");
  const auto svg = folder / "hite.svg";
  ASSERT_EQ(run_text_cli({"--font", "fredoka", "--size", "10", "HITE", "-o", svg.string()}, out, err, fonts), 0)
      << err.str();
  // The height is read as the number after "height ", which is seven characters long.
  const auto at = out.str().find("height ");
  ASSERT_NE(at, std::string::npos) << out.str();
  EXPECT_NEAR(std::stod(out.str().substr(at + 7)), 10, 0.02) << out.str();
  // "missing" followed directly by a line break means no character is missing.
  EXPECT_NE(out.str().find("missing\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::file_size(svg) > 100);
  std::ostringstream bad;
  // A size that is not a number, or above the limit, is a usage error (2). An unknown font exits
  // with 1.
  EXPECT_EQ(run_text_cli({"--size", "ten", "x"}, out, bad, fonts), 2);
  EXPECT_EQ(run_text_cli({"--size", "20000", "x"}, out, bad, fonts), 2);
  EXPECT_EQ(run_text_cli({"--font", "nope", "x"}, out, bad, fonts), 1);
  std::ostringstream list;
  EXPECT_EQ(run_fonts_cli({"list"}, list, err), 0);
  const std::string listing = list.str();
  // The list prints 32 lines, matching the 32 fonts the catalogue returns.
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 32);
}

TEST(TextCli, BadArgumentsGetOneSentenceAndTheUsage) {
  const auto fonts = font_folder_reader(CORVANE_SOURCE_FONTS_DIR);
  const std::string usage =
      "usage: corvane-cli text TEXT [--font ID] [--size MM] [--style JSON] [--fonts DIR] [-o out.svg]\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{}, "Give the text to lay out.\n" + usage},
      {{"HI", "THERE"}, "Give the text as one argument (quote it).\n" + usage},
      {{"HI", "--font"}, "The option --font needs a value.\n" + usage},
      {{"HI", "--bogus"}, "Unknown option --bogus for text.\n" + usage},
      {{"--size", "ten", "x"}, std::string(kTextSizeProblem) + "\n" + usage},
      {{"--size", "0", "x"}, std::string(kTextSizeProblem) + "\n" + usage},
      {{"--style", "[1]", "x"}, "The style must be a JSON object.\n" + usage},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    // Every bad case exits with 2, writes one sentence plus the usage line to the error stream and
    // writes nothing to the output.
    EXPECT_EQ(run_text_cli(c.args, out, err, fonts), 2) << c.err;
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(out.str(), "");
  }
  // Words that start with a dash are text after "--" or when they are numbers.
  std::ostringstream out, err;
  EXPECT_EQ(run_text_cli({"--font", "fredoka", "--", "-HI-"}, out, err, fonts), 0) << err.str();
  // "-5" is a number, so it is taken as the text and not as an option.
  EXPECT_EQ(run_text_cli({"-5"}, out, err, fonts), 0) << err.str();
}

TEST(TextCli, HelpComesFromTheDeclaredOptions) {
  const auto fonts = font_folder_reader(CORVANE_SOURCE_FONTS_DIR);
  std::ostringstream out, err;
  EXPECT_EQ(run_text_cli({"--help"}, out, err, fonts), 0);
  // Help goes to the output with exit code 0 and starts with a capital "Usage:". The usage line
  // after an error starts with a lower-case "usage:".
  EXPECT_EQ(out.str().rfind("Usage: corvane-cli text TEXT [--font ID]", 0), 0u) << out.str();
  EXPECT_NE(out.str().find("\n  --size MM             the size in millimetres; 10 unless given\n"), std::string::npos)
      << out.str();
  std::ostringstream listed;
  EXPECT_EQ(run_fonts_cli({"--help"}, listed, err), 0);
  EXPECT_EQ(listed.str().rfind("Usage: corvane-cli fonts list\n", 0), 0u) << listed.str();
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // With no subcommand or an unknown one, only the usage line is printed. An extra word after
  // `list` gets a sentence instead.
  const Case cases[] = {{{}, "usage: corvane-cli fonts list\n"},
                        {{"show"}, "usage: corvane-cli fonts list\n"},
                        {{"list", "all"}, "Unknown option all for fonts list.\n"}};
  for (const Case& c : cases) {
    std::ostringstream bad;
    EXPECT_EQ(run_fonts_cli(c.args, out, bad), 2);
    EXPECT_EQ(bad.str(), c.err);
  }
  // Neither help request wrote anything to the error stream.
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace corvane::text

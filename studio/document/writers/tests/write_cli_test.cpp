// `corvane-cli write`: what it says to arguments it cannot use.
#include "studio/document/writers/write_cli.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corvane::writers {
namespace {

TEST(WriteCli, BadArgumentsGetOneSentenceOrTheUsage) {
  const std::string usage = "Use: write LAYOUT.json [--format svg|dxf|pdf|lbrn2|png|jpg] [--split] [--dpi N] -o OUT\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {{}, 2, usage},
      {{"layout.json"}, 2, usage},
      {{"-o", "out.svg"}, 2, usage},
      {{"layout.json", "-o"}, 2, "The option -o needs a value.\n"},
      {{"layout.json", "--zip", "-o", "out.svg"}, 2, "Unknown option --zip for write.\n"},
      {{"layout.json", "more.json", "-o", "out.svg"}, 2, "Unknown option more.json for write.\n"},
      {{"layout.json", "-o", "out.png", "--dpi", "96.5"}, 2,
       "The option --dpi needs a whole number from 1 to 2400, not \"96.5\".\n"},
      {{"layout.json", "-o", "out.png", "--dpi", "0"}, 2, "The option --dpi needs a whole number from 1 to 2400, not \"0\".\n"},
      {{"layout.json", "-o", "out.stl", "--format", "stl"}, 2, "The format must be svg, dxf, pdf, lbrn2, png or jpg, not \"stl\".\n"},
      {{"/nonexistent/layout.json", "-o", "out.svg"}, 1, "The layout file /nonexistent/layout.json cannot be read.\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(run_write_cli(c.args, out, err), c.code) << c.err;
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(out.str(), "");
  }
  std::ostringstream out, err;
  EXPECT_EQ(run_write_cli({"--help"}, out, err), 0);
  EXPECT_EQ(out.str().rfind("Usage: corvane-cli " + usage.substr(5), 0), 0u) << out.str();
  EXPECT_NE(out.str().find("\n  -o OUT                where the file goes (required)\n"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace corvane::writers

// `corvane-cli build hinge` and `export hinge` set the text under the box with the built-in fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "studio/document/store/tests/temporary_folder.h"
#include "studio/generators/hinge-box/cli.h"

namespace corvane::hingebox {
namespace {

// Reads fonts from the font folder of the source tree; every test shares this reader, so text is
// set with the built-in fonts.
const text::FontFileReader kFonts = text::font_folder_reader(CORVANE_SOURCE_FONTS_DIR);

TEST(HingeBoxCli, BuildsTheTextUnderTheBoxWithTheBuiltInFonts) {
  std::ostringstream out, err;
  // The stencil font lacks "Ā", yet the build still exits with 0; the output must hold the
  // MISSING_GLYPHS line followed by an indented "fix:" line offering another font, marked safe.
  ASSERT_EQ(run_build_hinge_cli({"--set", "baseText=\u0100ja", "--set", "baseTextFont=allerta-stencil"}, out, err, kFonts), 0) << err.str();
  EXPECT_NE(out.str().find("MISSING_GLYPHS error: The font has no \u201c\u0100\u201d.\n  fix: Use Fredoka (safe)\n"),
            std::string::npos)
      << out.str();
  // The missing glyph must be reported only as MISSING_GLYPHS, never also as something left out.
  EXPECT_EQ(out.str().find("left out"), std::string::npos) << out.str();

  const store::testing::TemporaryFolder folder("hingebox-cli");
  const std::filesystem::path file = folder / "tea.svg";
  std::ostringstream written;
  // Exports to the path given with -o; the written SVG must contain an engrave group, which shows
  // that the base text reached the cut file.
  ASSERT_EQ(run_export_hinge_cli({"--set", "baseText=Tea", "--format", "svg", "-o", file.string()}, written, err, kFonts), 0)
      << err.str();
  std::ifstream in(file);
  const std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(svg.find("<g id=\"engrave\""), std::string::npos);
}

TEST(HingeBoxCli, BadArgumentsGetOneSentenceAndCodeTwo) {
  using Cli = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&, const text::FontFileReader&);
  // Each case pairs one CLI entry point with its arguments and the exact stderr text it must
  // produce.
  struct Case {
    Cli cli;
    std::vector<std::string> args;
    std::string err;
  };
  // The cases cover an option with no value, unknown preset and size ids, giving both --preset and
  // --size, a --set without "=", options the command does not know, a missing -o or --format, and
  // an unsupported format; --output is the long form of -o.
  const Case cases[] = {
      {run_build_hinge_cli, {"--preset"}, "The option --preset needs a value.\n"},
      {run_build_hinge_cli, {"--preset", "nope"}, "There is no hinge box preset \"nope\".\n"},
      {run_build_hinge_cli, {"--size", "nope"}, "There is no standard size \"nope\".\n"},
      {run_build_hinge_cli, {"--size", "tissue-cube", "--preset", "nope"}, "Use only one of --preset and --size.\n"},
      {run_build_hinge_cli, {"--set", "W"}, "Use --set KEY=VALUE, for example --set W=160.\n"},
      {run_build_hinge_cli, {"--split"}, "Unknown option --split for build hinge.\n"},
      {run_export_hinge_cli, {"--json"}, "Unknown option --json for export hinge.\n"},
      {run_export_hinge_cli, {"-o", "box.svg"}, "Use export hinge [options] --format svg|dxf|pdf|lbrn2|png|jpg -o OUT.\n"},
      {run_export_hinge_cli, {"--format", "svg"}, "Use export hinge [options] --format svg|dxf|pdf|lbrn2|png|jpg -o OUT.\n"},
      {run_export_hinge_cli, {"--format", "stl", "--output", "box.stl"}, "The format must be svg, dxf, pdf, lbrn2, png or jpg.\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    // Every bad call must return 2, write exactly the one sentence to stderr and nothing to
    // stdout; streaming c.err names the case that failed.
    EXPECT_EQ(c.cli(c.args, out, err, kFonts), 2) << c.err;
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(out.str(), "");
  }
  std::ostringstream out, err;
  // --help exits with 0 and writes usage to stdout; rfind with position 0 only matches when the
  // output starts with the usage line.
  EXPECT_EQ(run_export_hinge_cli({"--help"}, out, err, kFonts), 0);
  EXPECT_EQ(out.str().rfind("Usage: corvane-cli export hinge [--preset ID] [--size ID] [--params FILE]", 0), 0u)
      << out.str();
  EXPECT_NE(out.str().find("\n  -o, --output OUT      where the file goes (required)\n"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace corvane::hingebox

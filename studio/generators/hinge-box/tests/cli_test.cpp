// `corvane-cli build hinge` and `export hinge` set the text under the box with the built-in fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "studio/generators/hinge-box/cli.h"

namespace corvane::hingebox {
namespace {

const text::FontFileReader kFonts = text::font_folder_reader(CORVANE_SOURCE_FONTS_DIR);

TEST(HingeBoxCli, BuildsTheTextUnderTheBoxWithTheBuiltInFonts) {
  std::ostringstream out, err;
  ASSERT_EQ(run_build_hinge_cli({"--set", "baseText=\u010caj"}, out, err, kFonts), 0) << err.str();
  EXPECT_NE(out.str().find("MISSING_GLYPHS error: The font has no \u201c\u010c\u201d.\n  fix: Use Fredoka (safe)\n"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find("left out"), std::string::npos) << out.str();

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "hingebox-cli-text.svg";
  std::ostringstream written;
  ASSERT_EQ(run_export_hinge_cli({"--set", "baseText=Tea", "--format", "svg", "-o", file.string()}, written, err, kFonts), 0)
      << err.str();
  std::ifstream in(file);
  const std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(svg.find("<g id=\"engrave\""), std::string::npos);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace corvane::hingebox

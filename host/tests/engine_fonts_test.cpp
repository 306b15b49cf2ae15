// The engine commands and the text command line set text in the fonts read from the program's own files.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "host/assets/asset_table.h"
#include "host/engine_commands.h"
#include "host/tests/host_harness.h"
#include "studio/document/text/font_file.h"
#include "studio/document/text/text_cli.h"

namespace corvane::host {
namespace {

using testing::HostHarness;
using testing::TemporaryFolder;
namespace fs = std::filesystem;

// The program's files as the page build lays them out: the built-in fonts under "fonts/".
class SourceFonts final : public AssetSource {
 public:
  // Keys outside "fonts/" are unknown; for the rest, the part after the six-character prefix names
  // a file in the source font folder, which is read in binary so the font bytes are unchanged.
  std::optional<std::string> read(std::string_view key) const override {
    if (!key.starts_with("fonts/")) return std::nullopt;
    std::ifstream in(fs::path(CORVANE_SOURCE_FONTS_DIR) / key.substr(6), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

// True when any issue's message contains the words; an issue without a message counts as empty
// text.
bool mentions(const Json& issues, std::string_view words) {
  for (const Json& issue : issues)
    if (issue.value("message", std::string()).find(words) != std::string::npos) return true;
  return false;
}

TEST(EngineFonts, TheTextUnderTheBoxIsSetInTheProgramsOwnFonts) {
  const SourceFonts files;
  const Json box{{"params", {{"baseText", "Oak"}}}};
  // The issue text that shows the build could not set the base text.
  const char* left_out = "The text under the box was left out";
  {
    TemporaryFolder root;
    // With the font source, the build must not report the text as left out, and laying out "Oak"
    // in fredoka must give a positive width.
    HostHarness harness(root.path(), {}, &files);
    const Json built = harness.ok("hingebox_build", box);
    ASSERT_TRUE(built.contains("issues")) << built.dump();
    EXPECT_FALSE(mentions(built["issues"], left_out)) << built["issues"].dump();
    const Json laid = harness.ok("text_layout", {{"text", "Oak"}, {"font", "fredoka"}, {"size", 10}});
    EXPECT_GT(laid.value("width", 0.0), 0.0) << laid.dump();
  }
  {
    TemporaryFolder root;
    // With no asset source, the same build reports the text as left out, so the checks above
    // depend on the fonts being supplied.
    HostHarness harness(root.path());
    EXPECT_TRUE(mentions(harness.ok("hingebox_build", box)["issues"], left_out));
  }
}

// The program's own files as the page build lays them out: the fonts under "fonts/".
class ProgramFiles final : public AssetSource {
 public:
  std::optional<std::string> read(std::string_view key) const override {
    const auto found = files.find(std::string(key));
    // std::optional(found->second) deduces optional<string>, so both branches of the conditional
    // share one type.
    return found == files.end() ? std::nullopt : std::optional(found->second);
  }
  std::map<std::string, std::string> files;
};

TEST(EngineFonts, TheTextCommandLineSetsTextInTheFontsPackedIntoTheProgram) {
  ProgramFiles program;
  // Copies the real Fredoka Bold bytes from the source folder into the in-memory program files,
  // under "fonts/".
  program.files["fonts/Fredoka-Bold.ttf"] = *text::font_folder_reader(CORVANE_SOURCE_FONTS_DIR)("Fredoka-Bold.ttf");
  std::ostringstream out, err;
  // Exit code 0 means the text was set; on failure the test message shows err.
  EXPECT_EQ(text::run_text_cli({"--font", "fredoka", "--size", "10", "HITE"}, out, err, embedded_font_reader(program)), 0)
      << err.str();
  std::ostringstream absent;
  // No file for anton is packed, so the run exits with 1 and reports the font's display name with
  // 404.
  EXPECT_EQ(text::run_text_cli({"--font", "anton", "HITE"}, out, absent, embedded_font_reader(program)), 1);
  EXPECT_EQ(absent.str(), "Could not load Anton (404).\n");
}

}  // namespace
}  // namespace corvane::host

/*
 * Drives the generator command-line entry points end to end: listing the registry, building one
 * generator from presets or KEY=VALUE sets, and exporting either one file or a zip for a list of
 * names. Each test passes string streams in place of stdout and stderr, then checks the exit code
 * and the text written to the stream that code should use. Fonts are read from the source font
 * folder, so text layout works without an installed font library.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "studio/generators/registry/cli.h"

namespace corvane::generators {
namespace {

// The captured result of one CLI call: its exit code and everything written to each of the two
// streams.
struct CliRun {
  int code = 0;
  std::string out, err;
};

// Chooses the entry point by verb: "build" runs the build command and any other verb runs export.
// Each call gets fresh streams, so no output from an earlier run reaches a later check.
CliRun run(std::string_view verb, std::string_view id, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const text::FontFileReader fonts = text::font_folder_reader(CORVANE_SOURCE_FONTS_DIR);
  const int code = verb == "build" ? run_build_generator_cli(id, args, out, err, fonts)
                                   : run_export_generator_cli(id, args, out, err, fonts);
  return {code, out.str(), err.str()};
}

TEST(GeneratorCli, ListsTheRegistry) {
  std::ostringstream out, err;
  EXPECT_EQ(run_generators_cli({}, out, err), 0);
  const std::string text = out.str();
  // Each registry entry prints exactly one line, so twenty newlines means twenty entries. Each
  // line is a tab-separated id, name and build state.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20);
  EXPECT_NE(text.find("keychain\tKeychain\tbuilt\n"), std::string::npos);
  EXPECT_NE(text.find("clock\tClock\tnot made yet\n"), std::string::npos);
}

TEST(GeneratorCli, BuildsWithPresetsAndSetsOrSaysWhy) {
  struct Case {
    std::string_view id;
    std::vector<std::string> args;
    int code;
    std::string_view said;
  } cases[] = {
      {"keychain", {"--preset", "pet-tag"}, 0, "Keychain keychain-rex-round\n"},
      {"keychain", {"--set", "shape=heart", "--set", "text=Mia"}, 0, "Keychain keychain-mia-heart\n"},
      {"keychain", {"--set", "ringWall=1"}, 0, "RING_WALL warn: The ring hole needs more surrounding material.\n"},
      {"keychain", {"--preset", "nope"}, 2, "There is no Keychain preset \"nope\".\n"},
      {"keychain", {"--set", "=1"}, 2, "Use --set KEY=VALUE, for example --set W=60.\n"},
      {"clock", {}, 2, "Clock is not made yet.\n"},
  };
  // Every failing case here exits with code 2, whether the preset is unknown, a --set has no key
  // or the generator is not built.
  for (const Case& c : cases) {
    const CliRun r = run("build", c.id, c.args);
    EXPECT_EQ(r.code, c.code) << c.said;
    // On success the expected text is looked for on stdout, otherwise on stderr. Both streams are
    // printed when the check fails.
    EXPECT_NE((r.code == 0 ? r.out : r.err).find(c.said), std::string::npos) << r.out << r.err;
  }
}

TEST(GeneratorCli, ExportsOneFileOrABatchZip) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "corvane-generator-cli-test";
  std::filesystem::create_directories(dir);
  const CliRun one = run("export", "keychain", {"--format", "svg", "-o", (dir / "k.svg").string()});
  ASSERT_EQ(one.code, 0) << one.err;
  // A header row plus two names, so the batch should report 2 of 2 rows.
  std::ofstream(dir / "names.csv") << "name\nAnn\nBo\n";
  const CliRun batch = run("export", "keychain", {"--names", (dir / "names.csv").string(), "--format", "svg", "-o", (dir / "k.zip").string()});
  ASSERT_EQ(batch.code, 0) << batch.err;
  EXPECT_NE(batch.out.find("2 of 2 rows"), std::string::npos) << batch.out;
  // The zip must hold more than an empty archive would, so something was actually written into it.
  EXPECT_GT(std::filesystem::file_size(dir / "k.zip"), 100u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvane::generators

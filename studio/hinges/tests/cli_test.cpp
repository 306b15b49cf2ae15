/*
 * Drives the hinge command line in-process through run_hinge_cli and captures the exit code,
 * standard output and error output of each argument list. Successful divide, bend and fit runs
 * must print one exact line of figures with an empty error stream. Bad input must give code 2, one
 * sentence on the error stream and nothing on standard output. Help text is checked against the
 * options each command declares. The strip tests write SVG files into a per-process temporary
 * folder that SetUp creates and TearDown removes.
 */
#include "studio/hinges/hinge_cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "studio/hinges/tests/rsvg.h"

namespace corvane::hinges {
namespace {

// What one CLI call returned: the exit code and both streams as text, so tests can compare them
// whole.
struct CliRun {
  int code;
  std::string out;
  std::string err;
};

// Passes string streams in place of the console, so every test sees exactly what the command wrote
// and nothing reaches the terminal.
CliRun run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = run_hinge_cli(args, out, err);
  return {code, out.str(), err.str()};
}

// Each expected line is compared byte for byte, so changing rounding, field order or spacing
// breaks it. With length 5 the single closed span is [3,2], whose end lies below its start, and Lp
// is -1; the line still prints it that way with code 0.
TEST(HingeCli, PrintsTheEngineFiguresOnOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"divide", "--length", "54", "--slit", "28", "--bridge", "3"},
       "n 2 Lp 22.5 closed [[3,25.5],[28.5,51]] open [[-0.4,12.75],[15.75,38.25],[41.25,54.4]]\n"},
      {{"divide", "--length", "5"}, "n 1 Lp -1 closed [[3,2]] open [[-0.4,1],[4,5.4]]\n"},
      {{"bend", "--length", "54", "--radius", "20"},
       "rMin 18.162 ratio 1.101 verdict warn barLen 9.75 barW 1.7 Lp 22.5 nSeg 2 gamma 0.02\n"},
      {{"bend", "--cut-style", "line", "--length", "54", "--radius", "20"},
       "rMin 25.107 ratio 0.797 verdict err barLen 9.75 barW 2.35 Lp 22.5 nSeg 2 gamma 0.02\n"},
      {{"fit", "--radius", "22.5"},
       "ok true pitch 2.75 bridge 2.25 slit 23 slotW 0.8 rMin 16.943 ratio 1.328 verdict ok barLen 13.188 barW 1.95 "
       "Lp 28.625 nSeg 2 gamma 0.02\n"},
      {{"fit", "--pattern", "honeycomb", "--radius", "60", "--length", "64"},
       "ok true pitch 5.25 bridge 7.448 slit 10.739 slotW 9.3 rMin 46.042 ratio 1.303 verdict ok barLen 5.701 barW 1.2 "
       "Lp 11.403 nSeg 3 gamma 0.02\n"},
  };
  for (const Case& c : cases) {
    const CliRun r = run(c.args);
    // Streaming r.err shows the command's own complaint if a case unexpectedly fails.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

// A gamma of 0 is replaced by the generic 0.018 rather than rejected: the run still succeeds, the
// figures use 0.018, and the substitution is reported as a warning.
TEST(HingeCli, AnUnusableMaterialStrainIsNamedOnTheErrorStream) {
  const CliRun r = run({"bend", "--material", "my-oak", "--gamma", "0", "--length", "54", "--radius", "20"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("gamma 0.018"), std::string::npos);
  EXPECT_EQ(r.err, "The material's bend strain (gamma) must be above 0, so the estimate uses the generic 0.018.\n");
}

// Usage errors exit with 2, which the strip write failure below (code 1) keeps distinct.
TEST(HingeCli, BadArgumentsGetOneSentenceAndCodeTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // An empty -o value counts as missing, a bare number such as 54 is reported as an unknown
  // option, and a 30 mm strip is refused because its two 15 mm uncut ends leave no room for cuts.
  const Case cases[] = {
      {{}, "Use: hinge divide|bend|fit|strip, for example hinge bend --length 54 --radius 20.\n"},
      {{"fold"}, "Unknown hinge command \"fold\". Use: hinge divide|bend|fit|strip, for example hinge bend --length 54 "
                 "--radius 20.\n"},
      {{"divide", "--pitch", "2"}, "Unknown option --pitch for hinge divide.\n"},
      {{"divide", "--length"}, "The option --length needs a value.\n"},
      {{"divide", "--length", "12mm"}, "The option --length needs a number, not \"12mm\".\n"},
      {{"divide", "--length", "nan"}, "The option --length needs a number, not \"nan\".\n"},
      {{"divide", "--length", "-4"}, "The option --length must be a positive length in millimetres.\n"},
      {{"divide", "--length", "54", "--bridge", "0"}, "The slit and the bridge must be positive lengths.\n"},
      {{"bend", "--length", "54"}, "hinge bend needs --radius.\n"},
      {{"bend", "--pattern", "zigzag", "--length", "54", "--radius", "20"},
       "The pattern must be straight, wave, relief, serpentine or honeycomb.\n"},
      {{"bend", "--cut-style", "dots", "--length", "54", "--radius", "20"}, "The cut style must be slot or line.\n"},
      {{"bend", "--slot-width", "0.18", "--length", "54", "--radius", "20"},
       "Slot width must be at least 0.05 mm wider than the kerf.\n"},
      {{"fit", "--pattern", "serpentine", "--radius", "20", "--length", "9"},
       "The wall is too short for serpentine cuts with this bridge size.\n"},
      {{"strip", "--width", "80", "--height", "64"}, "hinge strip needs -o FILE.svg.\n"},
      {{"strip", "--width", "30", "--height", "64", "-o", "x.svg"},
       "The strip must be wider than 30 mm: 15 mm at each end stay uncut.\n"},
      {{"strip", "--width", "80", "--height", "64", "-o", ""}, "hinge strip needs -o FILE.svg.\n"},
      {{"divide", "54"}, "Unknown option 54 for hinge divide.\n"},
      {{"fit", "--radius", "20", "--length", "0"}, "The option --length must be a positive length in millimetres.\n"},
      {{"bend", "--length", "54", "--radius", "20", "--kerf-y", "thin"}, "The option --kerf-y needs a number, not \"thin\".\n"},
  };
  for (const Case& c : cases) {
    const CliRun r = run(c.args);
    // Streaming c.err names the failing case, since several cases share a command.
    EXPECT_EQ(r.code, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

// The first case (top-level --help) must begin with the divide usage, listed first. A --help
// placed after other options, as in the strip case, still prints help with code 0.
TEST(HingeCli, HelpComesFromTheDeclaredOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string start;
  };
  const Case cases[] = {
      {{"--help"}, "  hinge divide --length L [--slit S] [--bridge B]\n        the closed and open spans"},
      {{"divide", "--help"}, "Usage: corvane-cli hinge divide --length L [--slit S] [--bridge B]\n"},
      {{"strip", "--width", "80", "--help"}, "Usage: corvane-cli hinge strip --width W --height H -o FILE.svg"},
  };
  for (const Case& c : cases) {
    const CliRun r = run(c.args);
    EXPECT_EQ(r.code, 0);
    // rfind at position 0 matches only at the start, so this checks that the output begins with
    // the expected text.
    EXPECT_EQ(r.out.rfind(c.start, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  // Every setting is in the help of the commands that take it.
  const CliRun bend = run({"bend", "--help"});
  // Each option must open its own line with a two-space indent in the bend help.
  for (const char* option : {"--pattern NAME", "--cut-style slot|line", "--kerf-y KY", "--min-feature M"})
    EXPECT_NE(bend.out.find(std::string("\n  ") + option), std::string::npos) << option;
}

class HingeCliStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test runs in parallel processes from sharing or
    // deleting each other's files.
    folder_ = std::filesystem::temp_directory_path() / ("corvane-hinge-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  // remove_all runs even after a failed assertion, so no test leaves files in the temporary
  // directory.
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(HingeCliStrip, WritesAStripThatRenders) {
  CORVANE_REQUIRE_RSVG();
  for (const char* pattern : {"straight", "wave", "relief", "serpentine", "honeycomb"}) {
    const std::filesystem::path file = folder_ / (std::string(pattern) + ".svg");
    const CliRun r = run({"strip", "--pattern", pattern, "--width", "80", "--height", "64", "-o", file.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // Only the start of the line is fixed because the column count after it differs per pattern.
    EXPECT_EQ(r.out.rfind("file " + file.string() + " width 80 height 64 columns ", 0), 0u) << r.out;
    expect_renders_file(file);
  }
  // Only the finished file is left in the folder.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++entries;
  // Five entries, one per pattern: any extra file left from writing would raise the count.
  EXPECT_EQ(entries, 5u);
}

// The target's parent folder does not exist, so the write fails. That is code 1, not a usage
// error, and no file may appear.
TEST_F(HingeCliStrip, AnUnwritableTargetLeavesNothingBehind) {
  const std::filesystem::path file = folder_ / "missing" / "strip.svg";
  const CliRun r = run({"strip", "--width", "80", "--height", "64", "-o", file.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.rfind("Could not write " + file.string() + ": ", 0), 0u) << r.err;
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace corvane::hinges

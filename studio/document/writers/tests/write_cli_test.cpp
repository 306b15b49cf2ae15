// `corvane-cli write`: what it says to arguments it cannot use; `corvane-cli import`: what it reads.
#include "studio/document/writers/write_cli.h"
#include "studio/document/writers/import_cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace corvane::writers {
namespace {

TEST(WriteCli, BadArgumentsGetOneSentenceOrTheUsage) {
  // The line printed for a missing operand or a missing -o. Its first five characters, "Use: ",
  // are swapped below for "Usage: corvane-cli " to check that --help starts with the same
  // synopsis.
  const std::string usage = "Use: write LAYOUT.json [--format svg|dxf|pdf|lbrn2|png|jpg] [--split] [--dpi N] -o OUT\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  // Argument faults exit 2 and an unreadable layout exits 1. A second operand is reported as an
  // unknown option, and "96.5" fails because the whole text must be a whole number.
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
    // The expected sentence is streamed into the failure message so a failing row can be told
    // apart.
    EXPECT_EQ(run_write_cli(c.args, out, err), c.code) << c.err;
    EXPECT_EQ(err.str(), c.err);
    // No case may print anything to standard output.
    EXPECT_EQ(out.str(), "");
  }
  std::ostringstream out, err;
  EXPECT_EQ(run_write_cli({"--help"}, out, err), 0);
  // rfind from position 0 is a starts-with check; --help goes to standard output with exit 0.
  EXPECT_EQ(out.str().rfind("Usage: corvane-cli " + usage.substr(5), 0), 0u) << out.str();
  EXPECT_NE(out.str().find("\n  -o OUT                where the file goes (required)\n"), std::string::npos) << out.str();
}

// `corvane-cli import`: a DXF's paths, size, units and warnings, and one sentence for a bad file.
TEST(ImportCli, SaysWhatTheDrawingHolds) {
  // The process id keeps the directory apart from other runs of the test.
  const auto dir = std::filesystem::temp_directory_path() / ("corvane-import-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The upper-case extension is still expected to be read as DXF.
  const std::string good = (dir / "plate.DXF").string(), bad = (dir / "bad.dxf").string();
  // A header with a units code, one LINE from (0,0) to (2000,10) and one TEXT. The expected output
  // counts the line as a path, skips the TEXT and warns about the declared units.
  std::ofstream(good) << "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n6\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                         "0\nLINE\n10\n0\n20\n0\n11\n2000\n21\n10\n0\nTEXT\n1\nhi\n0\nENDSEC\n0\nEOF\n";
  // Text without DXF group codes, expected to be refused with one sentence.
  std::ofstream(bad) << "SECTION\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out, err;
  };
  // --json reports the same facts as one line of JSON, adding the layer list.
  const Case cases[] = {
      {{good}, 0,
       "Read " + good + ": 1 paths, 2000 x 10 (mm).\nSkipped: 1 TEXT.\nThe file says its units are m, but that would "
       "make it 2000 m wide, so it was read in millimetres.\n", ""},
      {{good, "--json"}, 0,
       R"({"kind":"dxf","paths":1,"width":2000.0,"height":10.0,"units":"mm","layers":[{"name":"0","colour":"#FF0000",)"
       R"("paths":1}],"skipped":{"TEXT":1},"warnings":["The file says its units are m, but that would make it 2000 m )"
       R"(wide, so it was read in millimetres."]})" "\n", ""},
      {{bad}, 1, "", "This is not an ASCII DXF file.\n"},
      {{(dir / "missing.svg").string()}, 1, "", "The file " + (dir / "missing.svg").string() + " cannot be read.\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(run_import_cli(c.args, out, err), c.code) << c.args[0];
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvane::writers

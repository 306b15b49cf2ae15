#include <gtest/gtest.h>

#include "host/files/project_files.h"

namespace corvane::host {
namespace {

TEST(SaveName, CleansRequestedNamesStepByStep) {
  const std::string long_stem(130, 'x');
  std::string accented_stem;
  for (int i = 0; i < 125; ++i) accented_stem += "\xC3\xA9";  // é, two bytes each
  std::string accented_100;
  for (int i = 0; i < 100; ++i) accented_100 += "\xC3\xA9";
  // The stem fits 255 bytes with its extension, its temporary twin and the longest number:
  // 228 bytes beside ".lbrn2", 229 beside ".crvp".
  const std::string accented_114 = accented_100 + accented_100.substr(0, 28);
  std::string cjk_120;
  for (int i = 0; i < 120; ++i) cjk_120 += "\xE5\x9B\xBE";  // 図, three bytes each
  const std::string cjk_76 = cjk_120.substr(0, 228);
  const std::pair<std::string, std::string> cases[] = {
      {"plate.svg", "plate.svg"},
      {"con.svg", "con-download.svg"},
      {"Con.Part.svg", "Con.Part-download.svg"},
      {"LPT9.txt", "LPT9-download.txt"},
      {"com10.txt", "com10.txt"},  // only com1..com9 are devices
      {"../../x..dxf", "x.dxf"},
      {"a/b:c?.SVG", "a b c.svg"},
      {"a<b>c\"d|e*f\\g.png", "a b c d e f g.png"},
      {"a\tb\x7F.txt", "a b.txt"},
      {"a\xC2\x85" "b.txt", "a b.txt"},  // U+0085 is a control character
      {"report. PDF ", "report.pdf"},
      {"  ...plan....crvp  ", "plan.crvp"},
      {". \xC2\xA0.svg", "download.svg"},  // nothing but white space before the dot
      {"na\xC3\xAFve caf\xC3\xA9.jpeg", "na\xC3\xAFve caf\xC3\xA9.jpeg"},
      {long_stem + ".csv", std::string(120, 'x') + ".csv"},
      {accented_stem + ".lbrn2", accented_114 + ".lbrn2"},  // cut on a character boundary
      {cjk_120 + ".crvp", cjk_76 + ".crvp"},
      {cjk_120.substr(0, 225) + "  \xE5\x9B\xBE.crvp", cjk_120.substr(0, 225) + ".crvp"},  // no space left at the end
  };
  int ran = 0;
  for (const auto& [requested, expected] : cases) {
    const auto name = clean_save_name(requested);
    ASSERT_TRUE(name) << requested;
    EXPECT_EQ(name->file_name(), expected) << requested;
    EXPECT_LE(("." + name->numbered(9'999'999'999) + ".XXXXXX").size(), 255u) << requested;
    ++ran;
  }
  EXPECT_EQ(ran, 18);
}

TEST(SaveName, RefusesNamesWithoutAnAllowedExtension) {
  for (const char* requested : {".svg", "plate", "plate.exe", "plate.svg.exe", "", "...", " . ", "a/.."})
    EXPECT_FALSE(clean_save_name(requested)) << requested;
}

TEST(SaveName, TheDialogsPathGetsTheExtensionUnlessItHasIt) {
  const SaveName svg{"plate", "svg"};
  EXPECT_EQ(with_save_extension("/d/plate", svg), "/d/plate.svg");
  EXPECT_EQ(with_save_extension("/d/plate.SVG", svg), "/d/plate.SVG");
  EXPECT_EQ(with_save_extension("/d/plate.png", svg), "/d/plate.png.svg");
  EXPECT_EQ(svg.numbered(2), "plate (2).svg");
}

TEST(ProjectShape, AcceptsZipsAndJsonObjectsOnly) {
  EXPECT_TRUE(looks_like_project(std::string("PK\x03\x04rest", 8)));
  EXPECT_TRUE(looks_like_project("\xEF\xBB\xBF \t\r\n{\"a\":1}\n"));
  EXPECT_TRUE(looks_like_project("{}"));
  for (const char* bad : {"", "   ", "[1]", "{", "}", "\xEF\xBB\xBF", "PK\x03", "x{}", "{} x"})
    EXPECT_FALSE(looks_like_project(bad)) << bad;
}

}  // namespace
}  // namespace corvane::host

/*
 * Checks the path helpers: equality under each PathStyle in two strengths, the project-extension
 * test, splitting into folder and name, and the lossless text form of raw path bytes.
 * same_file_path follows the system's rule. Under posix, "//" and "." steps are ignored, but
 * letter case and a backslash still make a different path. Under windows, either separator matches
 * and ASCII letters fold. same_path_components also demands equal letter case.
 */
#include "host/files/path_rules.h"

#include <gtest/gtest.h>

#include "studio/document/json.h"

namespace corvane::host {
namespace {

struct PathCase {
  const char* a;
  const char* b;
  PathStyle style;
  bool same_file;        // the system's rule
  bool same_components;  // letter case counts
};

TEST(PathRules, EachSystemHasItsOwnEquality) {
  const PathCase cases[] = {
      {"/home/ana/box.crvp", "/home/ana/box.crvp", PathStyle::posix, true, true},
      {"/home/ana//./box.crvp", "/home/ana/box.crvp", PathStyle::posix, true, true},
      {"/home/ana/Box.crvp", "/home/ana/box.crvp", PathStyle::posix, false, false},
      {"home/ana/box.crvp", "/home/ana/box.crvp", PathStyle::posix, false, false},
      {"/home/ana\\box.crvp", "/home/ana/box.crvp", PathStyle::posix, false, false},
      {"C:\\Users\\Ana\\Box.CRVP", "c:/users/ana/box.crvp", PathStyle::windows, true, false},
      {"C:\\Users\\Ana\\box.crvp", "C:/Users/Ana/box.crvp", PathStyle::windows, true, true},
      {"C:\\Users\\Ana\\box.crvp", "C:\\Users\\Anna\\box.crvp", PathStyle::windows, false, false},
      // Only ASCII letters fold: Ä and ä stay different files.
      {"C:\\\xC3\x84.crvp", "C:\\\xC3\xA4.crvp", PathStyle::windows, false, false},
  };
  // Every case checks both functions, and a failure prints the two paths it compared.
  for (const auto& c : cases) {
    EXPECT_EQ(same_file_path(c.a, c.b, c.style), c.same_file) << c.a << " | " << c.b;
    EXPECT_EQ(same_path_components(c.a, c.b, c.style), c.same_components) << c.a << " | " << c.b;
  }
}

// The extension is matched in any letter case and only as the last extension of the last
// component, so "a.crvp.bak", "/d.crvp/file" and a bare "crvp" all fail.
TEST(PathRules, ProjectExtensionsInAnyCase) {
  for (const char* path : {"a.crvp", "/x/a.CRVP", "a.Corvane", "a.json", "./b/c.JSON"})
    EXPECT_TRUE(has_project_extension(path)) << path;
  for (const char* path : {"a.svg", "crvp", "a.crvp.bak", "/d.crvp/file", "a.crv"})
    EXPECT_FALSE(has_project_extension(path)) << path;
}

TEST(PathRules, FolderAndNameParts) {
  // folder_of keeps "/" for a file in the root and gives "" for a bare name.
  EXPECT_EQ(folder_of("/home/ana/box.crvp"), "/home/ana");
  EXPECT_EQ(folder_of("/box.crvp"), "/");
  EXPECT_EQ(folder_of("box.crvp"), "");
  EXPECT_EQ(file_name_of("/home/ana/box.crvp"), "box.crvp");
  EXPECT_EQ(file_name_of("box.crvp"), "box.crvp");
}

TEST(PathText, CarriesAnyBytesLosslesslyAsUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;  // as it travels
    std::string shown;
  };
  const Case cases[] = {
      {"UTF-8", "/home/a/caf\xC3\xA9.crvp", "/home/a/caf\xC3\xA9.crvp", "/home/a/caf\xC3\xA9.crvp"},
      {"Latin-1 byte", "/a/caf\xE9.crvp", "/a/caf\xEF\x9F\xA9.crvp", "/a/caf\xEF\xBF\xBD.crvp"},
      {"cut sequence", "/a/\xE5\x9B", "/a/\xEF\x9F\xA5\xEF\x9E\x9B", "/a/\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong slash", "/a\xC0\xAF", "/a\xEF\x9F\x80\xEF\x9E\xAF", "/a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a marker itself", "/a/\xEF\x9F\xA9", "/a/\xEF\x9F\xAF\xEF\x9E\x9F\xEF\x9E\xA9", "/a/\xEF\x9F\xA9"},
  };
  int ran = 0;
  // For each case, path_text gives the form that travels, path_bytes must turn it back into the
  // exact original bytes, and path_display gives the form shown to people.
  for (const Case& c : cases) {
    EXPECT_EQ(path_text(c.bytes), c.text) << c.what;
    EXPECT_EQ(path_bytes(path_text(c.bytes)), c.bytes) << c.what;
    EXPECT_EQ(path_display(c.bytes), c.shown) << c.what;
    // The travelling form must go into a Json string and dump without throwing, whatever bytes the
    // path held.
    EXPECT_NO_THROW((void)Json(path_text(c.bytes)).dump()) << c.what;
    ++ran;
  }
  // The counter confirms that all five cases ran.
  EXPECT_EQ(ran, 5);
}

}  // namespace
}  // namespace corvane::host

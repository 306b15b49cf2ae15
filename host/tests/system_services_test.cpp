/*
 * Tests the user-folder and random-hex helpers. Folders are derived from an injected environment
 * reader, so no real variables are read, and random_hex output is checked for length, alphabet and
 * variation.
 */
#include "host/platform/system_services.h"

#include <gtest/gtest.h>

#include <map>

namespace corvane::host {
namespace {

// Builds an EnvironmentReader from a fixed map; a name absent from the map reads as unset.
EnvironmentReader environment(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> std::optional<std::string> {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(UserFolders, FollowTheXdgRules) {
  auto folders = resolve_user_folders(environment({{"HOME", "/home/ada"}}));
  EXPECT_EQ(folders.config, "/home/ada/.config/app.corvane.desktop");
  EXPECT_EQ(folders.data, "/home/ada/.local/share/app.corvane.desktop");

  // Absolute XDG variables replace the HOME-based defaults for both folders.
  folders = resolve_user_folders(
      environment({{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}}));
  EXPECT_EQ(folders.config, "/cfg/app.corvane.desktop");
  EXPECT_EQ(folders.data, "/data/app.corvane.desktop");

  // Relative or empty values are not to be used.
  folders = resolve_user_folders(environment({{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", "rel"}, {"XDG_DATA_HOME", ""}}));
  EXPECT_EQ(folders.config, "/home/ada/.config/app.corvane.desktop");
  EXPECT_EQ(folders.data, "/home/ada/.local/share/app.corvane.desktop");

  // user_folders_under puts config directly under the given root, with no application folder name
  // in between.
  EXPECT_EQ(user_folders_under("/tmp/x").config, "/tmp/x/config");
}

TEST(RandomHex, GivesTwoDigitsPerByteAndDiffersEachTime) {
  SystemRandom random;
  const std::string a = random_hex(random, 32), b = random_hex(random, 32);
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Two 32-byte draws could match only by chance, so inequality is expected.
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace corvane::host

/*
 * Checks app_info in local mode, and how ServiceConfig derives the server name from a base
 * address.
 */
#include "host/app_commands.h"

#include <gtest/gtest.h>

namespace corvane::host {
namespace {

TEST(AppInfo, LocalModeHasNoServerAndNoSession) {
  commands::CommandTable table;
  register_app_commands(table, ServiceConfig{});
  const auto outcome = table.call("app_info", Json::object());
  ASSERT_TRUE(std::holds_alternative<Json>(outcome));
  // An empty ServiceConfig reports an empty server and no session; dump() gives compact JSON, so
  // the expected text has no spaces.
  EXPECT_EQ(std::get<Json>(outcome).dump(), R"({"version":"1.39.46","server":"","signedIn":false})");
}

TEST(ServiceConfig, TheServerIsTheHostNameOfTheBaseAddress) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"https://corvane.example", "corvane.example"},
      {"https://corvane.example/", "corvane.example"},
      {"http://127.0.0.1:8123/api?x#y", "127.0.0.1:8123"},
      {"https://user@studio.example/path", "studio.example"},
  };
  // The cases cover an empty address, a trailing slash, a port with a path, query and fragment,
  // and user info; each is reduced to its host and port alone.
  for (const auto& [base, server] : cases) EXPECT_EQ(ServiceConfig{base}.server_name(), server) << base;
}

}  // namespace
}  // namespace corvane::host

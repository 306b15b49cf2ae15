#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "studio/document/model/base64.h"
#include "studio/document/text/text_commands.h"

namespace corvane::text {
namespace {

class TextCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("corvane-text-commands-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    store_ = std::move(*store::StudioStore::open(folder_ / "studio.sqlite3").value);
    register_text_commands(table_, *store_, {[] { return std::int64_t(1000); }, [] { return std::uint64_t(7); }, {}});
  }
  void TearDown() override {
    store_.reset();
    std::filesystem::remove_all(folder_);
  }
  Json ok(std::string_view name, const Json& args) {
    auto outcome = table_.call(name, args);
    EXPECT_TRUE(std::holds_alternative<Json>(outcome)) << commands::to_envelope(outcome).dump();
    return std::holds_alternative<Json>(outcome) ? std::get<Json>(outcome) : Json();
  }
  std::filesystem::path folder_;
  std::unique_ptr<store::StudioStore> store_;
  commands::CommandTable table_;
};

TEST_F(TextCommands, CatalogueCategoriesAndSearch) {
  const auto catalogue = ok("font_catalogue", Json::object());
  EXPECT_EQ(catalogue["fonts"].size(), 32u);
  EXPECT_EQ(catalogue["fonts"][23]["thin"], true);
  EXPECT_EQ(catalogue["retired"]["amiri"], "playfair-display");
  EXPECT_EQ(ok("font_categories", Json::object()).size(), 7u);
  EXPECT_EQ(ok("font_search", Json{{"query", "brush"}})["ids"], (Json{"kaushan-script", "caveat-brush", "alex-brush"}));
}

TEST_F(TextCommands, UploadListAndDelete) {
  std::ifstream in(std::filesystem::path(TEXT_FIXTURES_DIR) / "ascii-only.woff", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const auto added = ok("font_upload", Json{{"fileName", "mine.woff"}, {"data", model::base64_encode(bytes.str())}});
  EXPECT_EQ(added["message"], "Added Fredoka Bold on this device");
  const auto listed = ok("font_list", Json::object());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["added"], 1000);
  ok("font_delete", Json{{"id", added["id"]}});
  EXPECT_TRUE(ok("font_list", Json::object()).empty());

  const auto refused = table_.call("font_upload", Json{{"fileName", "web.woff2"}, {"data", model::base64_encode("wOF2xxxx")}});
  ASSERT_TRUE(std::holds_alternative<commands::CommandError>(refused));
  EXPECT_EQ(std::get<commands::CommandError>(refused).message,
            "WOFF2 fonts cannot be read yet. Use the .ttf, .otf or .woff version of the font.");
}

}  // namespace
}  // namespace corvane::text

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "studio/document/text/fonts.h"

namespace corvane::text {
namespace {

TEST(FontCatalogue, HasThirtyTwoFontsInOrderWithTheirFiles) {
  ASSERT_EQ(FONT_CATALOGUE.size(), 32u);
  EXPECT_EQ(FONT_CATALOGUE.front().id, "fredoka");
  EXPECT_EQ(FONT_CATALOGUE[15].id, "playfair-display");
  EXPECT_EQ(FONT_CATALOGUE.back().id, "allerta-stencil");
  std::set<std::string_view> ids, categories;
  for (const auto& c : FONT_CATEGORIES) categories.insert(c.id);
  for (const auto& entry : FONT_CATALOGUE) {
    EXPECT_TRUE(ids.insert(entry.id).second) << entry.id;
    EXPECT_TRUE(categories.count(entry.category)) << entry.id;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(CORVANE_SOURCE_FONTS_DIR) / entry.file))
        << entry.file;
    const auto stem = std::string(entry.file.substr(0, entry.file.rfind('.')));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(CORVANE_SOURCE_FONTS_DIR) / "licenses" /
                                                 (stem + "-OFL.txt")))
        << stem;
  }
  ASSERT_EQ(FONT_CATEGORIES.size(), 7u);
  EXPECT_EQ(FONT_CATEGORIES.front().label, "Sans");
  EXPECT_EQ(FONT_CATEGORIES.back().label, "Calligraphy");
}

TEST(FontCatalogue, RetiredIdsResolveToFontsOfTheCatalogue) {
  EXPECT_EQ(resolve_font_id("amiri"), "playfair-display");
  EXPECT_EQ(resolve_font_id("vazirmatn-regular"), "poppins");
  EXPECT_EQ(resolve_font_id("fredoka"), "fredoka");
  EXPECT_EQ(resolve_font_id("upload:abc"), "upload:abc");
  for (const auto& retired : RETIRED_FONTS) EXPECT_NE(find_font(retired.id), nullptr) << retired.id;
  EXPECT_EQ(find_font("aref-ruqaa")->id, "lobster");
  EXPECT_EQ(find_font("upload:abc"), nullptr);
  EXPECT_EQ(find_font("comic-sans"), nullptr);
}

TEST(FontCatalogue, SearchMatchesNameNoteAndCategory) {
  struct Case {
    std::string_view query, category;
    std::size_t count;
  };
  for (const auto& c : std::initializer_list<Case>{{"", "", 32},
                                                   {"STENCIL", "", 3},
                                                   {"wedding", "", 1},
                                                   {"rounded heavy", "", 1},
                                                   {"", "script", 9},
                                                   {"", "calligraphy", 0},
                                                   {"zzz", "", 0}})
    EXPECT_EQ(search_fonts(c.query, c.category).size(), c.count) << c.query << "/" << c.category;
}

TEST(FontCatalogue, PreviewFamilyNamesKeepOnlySafeCharacters) {
  EXPECT_EQ(preview_family_name("fredoka"), "crv-fredoka");
  EXPECT_EQ(preview_family_name("upload:a_b c"), "crv-upload-a-b-c");
}

}  // namespace
}  // namespace corvane::text
